// Saving a document as plain text: each paragraph line by line with the indentation as blanks
// ("아스키 파일") or as one line ("입력기 파일"), its characters in the chosen Hangul code, or
// as raw 16-bit units (the two-byte format).
#pragma once

#include "base/text_code.h"
#include "storage/ks_text_export.h"

namespace qel {

struct ParaNode;

// How a text save writes.
struct TextWriteMode {
    bool lineLayout = false; // one output line per laid-out line, indents and gaps as blanks
    bool twoByte = false;    // 16-bit little-endian units, lines ending in 13 10
    // When set, nothing is written: the characters the external code has no place for are
    // counted here instead.
    int* standIns = nullptr;
};

// Writes one paragraph (and the texts its codes hold) to the current output file of the document
// stream, characters through the selected external code; a character the code has no place for
// (hasExtForm) is written as kKsStandIn. False once a write failed.
bool writeParaText(const ParaNode* node, const TextWriteMode& mode);
// Writes a zero-terminated 16-bit string, one byte per unit (two bytes, low first, in two-byte mode).
bool writeTextUnits(const TextCode* text, const TextWriteMode& mode);

// Saves the current window's text as plain text in `codeSet` (an ExtCodeKind; the two-byte kind
// writes 16-bit units) through a temporary that replaces `name` only when every byte was written;
// `askOverwrite` asks before an existing file is replaced. When characters are to be written as
// kKsStandIn, `confirmStandIns` (when given) is asked first, before anything is written; false from
// it writes nothing (error kErrCancelled). Except for the simultaneous second copy the file enters
// the recent-files history. The document's modified state stays as it was. 1 on success, 0 with
// the error set.
int saveTextFile(const char* name, bool lineLayout, int codeSet, bool askOverwrite, bool secondCopy,
                 const KsStandInConfirm& confirmStandIns = {});

} // namespace qel
