// The on-disk halves of payload transfer: reading a code's payload from the document stream and
// writing it there, and the same for a payload's text ring. The document stream provides them;
// until it exists every call fails and changes nothing.
#pragma once

#include "base/text_code.h"

namespace qel {

struct ParaNode;

// Reads the payload of the code at `code` (whose units 1-2 hold the stored length) and leaves
// its new handle there.
bool readCodePayload(TextCode* code);
bool writeCodePayload(const TextCode* code);
// Reads a ring up to the list end mark.
bool readParaList(ParaNode** ring);
bool writeParaList(const ParaNode* ring);
// The ring's plain text for the text export: "\r\n{{\r\n", each paragraph, "}}\r\n".
bool writeParaListText(const ParaNode* ring);

} // namespace qel
