// Copying the payloads of control codes, and the seam through which they are read from and
// written to the document stream. A copied code gets a payload of its own, deep: texts, cells,
// picture data and a picture's temporary file are duplicated, never shared.
#pragma once

#include "base/text_code.h"

namespace qel {

struct ParaNode;

enum PayloadOp : int { kPayloadCopy = 0, kPayloadRead = 1, kPayloadWrite = 2, kPayloadText = 3 };
// Where a copy goes: into a text (bookmarks and cross-reference targets join the document's
// tables) or into the scrap (they do not).
enum CopyDirection : int { kCopyIntoText = 0, kCopyIntoScrap = 1 };

// Copies (op 0) the payload of the code at `src` into a new one whose handle goes into dst's
// units 1-2, reads it (op 1, into `dst`) or writes it (op 2, from `src`). A code without payload
// needs nothing. False with what was built freed and dst holding no handle.
bool transferCodePayload(const TextCode* src, TextCode* dst, int op, int direction);
// Gives every code copied from src's units [from, to) to dst (from `at`) its own payload and sets
// dst's code mask. When a payload cannot be copied the rest of the copied range is blanked and the
// result is false.
bool copyRangePayloads(const ParaNode* src, int from, int to, ParaNode* dst, int at, int direction);
// A deep copy of a whole ring; null with error 50 or 51 and nothing left behind.
ParaNode* copyParaRing(const ParaNode* ring, int direction);
// Copies (op 0, into *copy), reads (op 1, into *copy), writes (op 2) or exports the text of (op 3)
// a ring owned by a payload.
bool transferParaList(const ParaNode* ring, int op, int direction, ParaNode** copy);

} // namespace qel
