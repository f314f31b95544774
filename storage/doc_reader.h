// The reader of native documents (versions 3.00, 2.10 and 2.00): it builds the new document aside
// -- paragraphs with their line tables, shapes and code payloads, styles, page set-up, summary,
// kept extra blocks and embedded data -- and puts it into the current window only when the whole
// file was read, so a damaged file never leaves a half-read document behind.
#pragma once

#include "storage/doc_format.h"

#include <cstdint>

namespace qel {

struct ParaNode;

// Loads a document into the current window. Mode kLoadOpen replaces the window's document,
// kLoadInsert inserts its paragraphs after the cursor paragraph, kLoadStyles takes only the styles
// of a style file, kLoadSilent opens without questions (a protected or foreign file ends the load,
// missing fonts are not registered), kLoadRecover opens an auto-saved copy; kLoadNoReadOnlyNotice
// may be or-ed in. 1 on success, 0 on failure with the error code telling why (71 damaged, 93
// damaged compression, 64 wrong password, 197 cancelled); the window is then as it was.
int loadDocFile(const char* name, int mode);

// The paragraph n steps after `node` in the current window's ring, stopping at its last.
ParaNode* getNthPara(ParaNode* node, int n);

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
