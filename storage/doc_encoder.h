// The encoder of native documents: the head (signature, information block, summary, extra blocks,
// fonts and styles), the paragraph records and the embedded data of the current window's document
// in the layout the save mode asks for, written through the output stream.
#pragma once

namespace qel {

struct ParaNode;

// The whole file of a save mode (DocSaveMode) after the signature kind `kind`, for the document
// named docName (its link targets are written relative to its directory); false when a write
// failed or an error is set.
bool writeDocBody(int mode, int kind, const char* docName);

// The steps of it.
bool writeDocHead(int mode, int kind, bool compressAllowed);
// One paragraph record; `notFirst` when the paragraph before it was written just before it.
bool writePara(const ParaNode* node, bool notFirst);
bool writeDocEnd(bool native);
bool writeEmbeddedData(const char* name, int mode);

} // namespace qel
