// The decoder of native documents (versions 3.00, 2.10 and 2.00): the bytes of the file being
// read become the records of a document built aside -- paragraphs with their line tables, shapes
// and code payloads, styles, page set-up, summary, kept extra blocks and embedded data. Opening a
// file (doc_load) puts it into the current window (doc_install) only when the whole file was read,
// so a damaged file never leaves a half-read document behind.
#pragma once

#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/doc_summary.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct ParaNode;

// The document being read, built aside until it is complete.
struct LoadedDoc {
    std::array<uint8_t, kInfoBlockSize> info{};
    int extraLength = 0;
    uint16_t passwordWord = 0;
    bool compressed = false;
    bool relayout = false;
    DocPassword password;
    DocSummary summary;
    std::vector<uint8_t> keptBlocks;
    ParaNode* ring = nullptr;
    std::string dataFileName;
    bool dataFileMade = false;

    LoadedDoc() = default;
    LoadedDoc(const LoadedDoc&) = delete;
    LoadedDoc& operator=(const LoadedDoc&) = delete;
    // Frees whatever the window did not take.
    ~LoadedDoc();
};

// The probe the picture module installs: whether a picture's file is found and what it is (1 a
// black-and-white raster picture, 0 another or an unknown one, -1 missing). The reader probes each
// picture named by a file and keeps the answer in the payload's memory; null (the start): no probe.
using PictureFileProbe = int (*)(std::string_view name);
void setPictureFileProbe(PictureFileProbe probe);

// Marks the file being read damaged (71) unless an error is set already; false.
bool markDocDamaged();

// What follows the information block: the summary, the extra information blocks (kept as they
// came), the start of decompression and deciphering, the font tables and the styles.
bool readDocBodyHead(LoadedDoc& doc);
// The paragraphs up to the end record (`before` is the paragraph the first one follows, for its
// same-shape flag; null when none), then a version 3.00 file's embedded data, whose data records
// go into a temporary file of their own. `name` is the document's, for its link records.
bool readDocContents(LoadedDoc& doc, const ParaNode* before, const char* name);

// Reads one paragraph record of the file being read into a new node (not linked anywhere);
// `previous` is the paragraph before it (its paragraph shape serves the same-shape flag), null
// for the first. 1 read, 2 the end record, 0 error (71 unless another error came first).
int readPara(const ParaNode* previous, ParaNode** out);

// The head of an extra information block through the input stream; subtracts its 4 bytes from
// `remaining`. False when the read fails.
bool readInfoBlockHead(uint16_t& id, uint16_t& length, long& remaining);

// The first bytes of the file being read, to decide about a file that is not a current document.
inline constexpr std::size_t kOpenAsHeadSize = 128;

} // namespace qel
