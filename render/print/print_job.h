// Print job control: the printer description files, the job from opening the output to handing
// the finished file to the spooler command, copies, chained documents, and the batch print entry
// that batch mode calls.
#pragma once

#include "base/error_state.h"
#include "render/print/out_device.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// Output ports of the printer set-up.
enum OutputPort : int { kPortLp = 0, kPortLpr = 1, kPortCommand = 2, kPortDevice = 3, kPortFile = 4 };

inline constexpr int kPrnDescHeadSize = 146;
inline constexpr int kPrnDescVersion = 2;
inline constexpr int kDriverNameSize = 13;
inline constexpr int kPrnDescTextSize = 92;
// The part of a description file the printer list reads: signature, version and description.
inline constexpr int kPrnDescListHeadSize = 128;

// A printer description file (".pdr") as read.
struct PrnDescription {
    std::string description;
    std::string driverName; // the built-in driver's ".pds" name
    std::vector<uint8_t> options;
};

// The description of a file head of `size` bytes when its first 128 bytes carry the signature and
// version 2; false for anything else (shorter, another signature or version).
bool readPrnDescHead(const uint8_t* head, std::size_t size, std::string& description);
// Reads a description file; false with error 65 (missing) or 71 (not a description file, or cut
// short) and the file name set.
bool readPrnDescription(const std::string& path, PrnDescription& out);
// The bytes of a description file, as the build writes them.
std::vector<uint8_t> makePrnDescription(const PrnDescription& desc);

struct PrintJobState {
    int mode = 0;            // PrintMode
    bool batch = false;      // started from the command line
    bool windowless = false; // no display
    int boundKind = 0;
    PrnCaps caps;
    int bandsPerPage = 1;
    std::string outputName;  // the printer output file of the running job
    std::string lastCommand; // the spooler command line last run, for the record
    // The pictures of the running job that could not be read (missing, not a picture file): their
    // frames print as the window shows them, and the job ends with an error naming them.
    std::vector<std::string> picturesNotPrinted;
    // Why the chain of the running job ended before its last document, said when the job is done.
    ErrorState chainCut;
};

// One per program: one print job runs at a time, and the printer, preview and fax dialogs follow it.
extern PrintJobState g_printJob;
void resetPrintJob();

// Notes a picture the running job could not read, by the name the user knows it by (each name
// once).
void notePictureNotPrinted(const std::string& name);

// Runs the print command for the current mode; afterwards the mode is 0 and the screen scale is
// back. True when no error is left.
bool runPrintJob();
// Outputs the current document and the documents it chains to, each once (see doc_chain.h); each
// takes its start numbers from the one before it, in memory only. Afterwards the first document is
// in the window again with the start numbers it had, unless the preview was left at a page of
// another one. A print that reaches a document again, or in a batch run a next file that is
// missing, keeps the pages it made and names that document when the job ends.
bool outputDocChain(int mode);
// Prints (print true) or previews a named file as a whole, asking first to save the current
// document, which is open again afterwards (one the user chose not to save, untitled or not, comes
// back with its unsaved changes); true when no error is left (also when the user chose not to
// leave the current document).
bool printDocFile(const std::string& name, bool print);
// Prints the documents in turn, each whole and once, until one fails (a document that does not
// open fails too); copies and range are kept, and the document open before is open again
// afterwards. True when no error is left.
bool printDocList(const std::vector<std::string>& names);
// Without dialogs: lays the whole document out and prints it in printer mode.
bool printDocNow();
// Reduces a ratio by the greatest common divisor, then while both exceed 1000 by tens.
void reduceRatio(int a, int b, int* num, int* den);

struct BatchPrintRequest {
    int level = 1;           // 1 printer data; 2 page images
    bool windowless = false; // "--b"
    std::string picOption;   // the text after "--b="
    std::string outputName;  // "--p": a fixed print output file, empty for a temporary one
};

// The batch print of batch mode, for the document that is open: 0 when the job ran without error,
// else 1 (the error is left set for the caller to report).
int runBatchPrint(const BatchPrintRequest& request);

} // namespace qel
