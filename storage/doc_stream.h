// The document file stream: the one buffered byte channel of the document reader and writer, the
// record serializer, code payloads, text import and export, pictures and printer output. It owns
// the current input and output files, the stack of open files with their buffers, and the hooks
// where document bodies pass through the deflate codec and the password cipher.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qel {

// Buffer size of document and text files.
inline constexpr std::size_t kStreamBufferSize = 24576;
// Open files the stack holds at once.
inline constexpr int kStreamStackSize = 6;
// What the byte and word readers return at the end of the data or on failure: no byte has it.
inline constexpr int kStreamEnd = 0x2020;
// Piece size of skips.
inline constexpr std::size_t kStreamSkipPiece = 4096;

enum class StreamCodec : uint8_t {
    None = 0,
    Compressing = 1,   // every buffer-full of output passes through the compressor
    Decompressing = 2, // every refill of input comes from the decompressor
};

// One open file of the stack with its own buffer, so that a nested file never disturbs the bytes
// the outer file has buffered, and reading one file while writing another never mixes them.
struct StreamFrame {
    int fd = -1;
    bool output = false;
    uint8_t* buffer = nullptr; // from the scratch arena, taken by the push and given back by the pop
    std::size_t count = 0;     // reading: bytes in the buffer; writing: bytes filled
    std::size_t readPos = 0;   // reading: next unread byte
    // Sticky: some operation on this file failed. Nothing clears it but closing the file, so a
    // save never commits a file with lost bytes, whatever cleared the error code meanwhile.
    bool failed = false;
    // A file replacement: the temporary written (synced to the disk before it is closed) and the
    // file its commit replaces, in the file system's form; both empty for a file written in place.
    std::string temp;
    std::string target;
    // Reading: the file's size, taken once when it is opened (-1: unknown), and the descriptor's
    // offset as the stream moved it (-1: not known, asked of the descriptor when needed).
    off_t size = -1;
    off_t position = -1;
};

struct DocStream {
    int inFd = -1;  // current input file
    int outFd = -1; // current output file
    // Entry 0 is the sentinel; entries 1 to depth are the open files, the last one on top.
    std::array<StreamFrame, kStreamStackSize + 1> stack{};
    int depth = 0;
    std::size_t bufferSize = 0; // fixed by the push that finds the stack empty
    StreamCodec codec = StreamCodec::None;
    int codecDepth = 0; // the stack entry whose file the codec runs on
};

// One per program: one document file is read or written at a time, through this stack of open files.
extern DocStream g_docStream;
// Closes every file of the stack, gives the buffers back and forgets the codec state.
void resetDocStream();

// Opening and closing. Directory and name are joined with no separator (the directory ends in '/'
// or is empty); the path becomes the error file name. With a buffer size the file becomes the input
// file and is pushed; with 0 the descriptor is only returned. -1 with the error code set on failure;
// a name that is no regular file (a FIFO, a device) is refused at once (openRegularFile).
int openInFile(std::string_view dir, std::string_view name, std::size_t bufferSize);
// Creates the output file and pushes it. A createName other than finalName is the temporary that
// is to replace finalName (see file_replace.h): created exclusively, never through a link, with the
// permissions of permissionsOf (finalName when empty). When finalName is a symbolic link, the file
// it names is replaced instead, through a temporary beside that file (findReplacementPlace), so the
// link stays. Without a temporary, finalName is created directly (mode 0666). With `ask`, an
// existing finalName is overwritten only when the user says yes; -1 without an error otherwise.
int createOutFile(std::string_view finalName, std::string_view createName, bool ask,
                  std::string_view permissionsOf = {});
// The same for a file only its user may read or write (mode 0600), whatever the permissions of
// the file it replaces or stands for: createName is the temporary that is to replace finalName.
int createPrivateOutFile(std::string_view finalName, std::string_view createName);
// Ends decompression when it runs on this file (checking the trailer), pops the file. True when
// every read of the file and the trailer check succeeded; true when no input file is open.
bool closeInFile();
// Flushes, ends compression when it runs on this file (writing the trailer), pops and closes the
// file. True only when every write, the codec's end and the close succeeded, whatever cleared the
// error code meanwhile: the one test a writer makes before committing.
bool closeOutFile();
// The file the commit of the current output file replaces, in the file system's form: finalName,
// or the file it names through symbolic links. Empty when the output file replaces nothing.
const std::string& outFileTarget();
// Closes the output file written under createName and, only when closeOutFile reports it whole
// (synced to the disk), renames it over finalName (outFileTarget) in one step, the old file first
// becoming `backup` when one is named (the file system's form; see commitReplacement). Otherwise
// the temporary is removed and finalName is left untouched. True when finalName now holds the new
// file.
bool commitOutFile(std::string_view createName, std::string_view finalName, const std::string& backup = {});

// The stack under the operations above; files close in the reverse order of opening. Push takes
// the file's buffer (the size of the first file on the stack; false with error 50 without memory
// or 24 when six files are open). Pop closes the top file (a failed close, or buffered bytes that
// never went out, mark it failed) and returns the descriptor now on top, -1 from the sentinel.
bool pushStreamFile(std::size_t bufferSize, int fd, bool output);
int popStreamFile();
// Whether an operation on the current input or output file failed since it was opened.
bool streamFailed();

// Buffered reading of the current input file. Once the error code is set or the file failed they
// read nothing.
int readInByte(); // 0..255, or kStreamEnd
uint16_t readInWord();
// Copies n bytes; false when the data ends first (the bytes before the end are stored).
bool readInBytes(void* destination, std::size_t n);
bool readInWords(uint16_t* destination, std::size_t n);
// Reads little-endian words into `destination` until n are read or one below `stop` is (that one
// is stored too). The number stored; -1 when the data ends first.
long readInWordsUntilBelow(uint16_t* destination, std::size_t n, uint16_t stop);
bool skipInBytes(std::size_t n);
// An upper bound of the bytes the current input can still deliver: exact for a plain file, the
// most the rest of the compressed data can inflate to while decompressing. Readers of outside
// bytes test a declared count against it before they allocate anything for it.
uint64_t inputRemainingBound();
// Empty the buffer and move the input descriptor; the new offset, or -1.
off_t seekInFile(off_t offset);
off_t seekInFileFrom(off_t offset, int whence);

// Buffered writing of the current output file. Any failure sets error 53 unless another error came first;
// once the error code is set or the file failed they write nothing and return false.
bool writeOutBytes(const void* source, std::size_t n);
// Writes the filled bytes; an empty buffer writes nothing.
bool flushOutBytes();
bool writeOutWord(uint16_t value);
// The write under the buffer: through the compressor while compressing, else to the descriptor.
bool writeOutDirect(const uint8_t* source, std::size_t n);

// Raw operations on the current input and output descriptors, past the buffer (which may be
// serving the other direction). Records are the aligned images of numbered layouts.
bool readInByteRaw();
bool readInBytesRaw(void* destination, std::size_t n);
bool writeOutBytesRaw(const void* source, std::size_t n);
bool readInRecRaw(std::span<uint8_t> record, int layoutId);
bool readInRecsRaw(std::span<uint8_t> records, int layoutId, std::size_t count);
bool writeOutRecRaw(std::span<const uint8_t> record, int layoutId);
bool writeOutRecsRaw(std::span<const uint8_t> records, int layoutId, std::size_t count);
bool skipInBytesRaw(std::size_t n);

// Codec hooks: start decompressing the input (bytes still unread in its buffer are read again
// through the decompressor) or compressing the output (flushing first). Only one codec runs at a
// time; starting a second fails.
bool startStreamCodec(bool input);
// Ends the codec of that direction; true when it ended cleanly or none was running. A failed
// trailer check sets error 93.
bool endStreamCodec(bool input);
// The compressor's output callback: n bytes to the file, enciphered at protection levels 2 and 3
// (padded to whole blocks and added to the check value). n, or -1 when the write or the cipher
// failed; the body never reaches the file in the clear when it is to be enciphered.
long writeCodecOutput(const uint8_t* data, std::size_t n);
// The decompressor's input callback: up to n bytes, whole blocks deciphered at levels 2 and 3.
long readCodecInput(uint8_t* buffer, std::size_t n);

// Writer of a protected body, right after compression started: sets the key from the password,
// resets the check value and writes the random block through the stream.
bool startDocCipher(const TextCode* password);
// Writer, once compression has ended: the check block with the marker and the check value.
bool writeCheckBlock();

} // namespace qel
