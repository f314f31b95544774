// What the document core asks of the embedded-objects module: freeing a box's cell texts and a
// picture's render caches, the table relayout, picture render counters and the line-drawing piece
// test. The bodies here are the least the core needs until tables, pictures and line drawing exist.
#pragma once

#include "core/text_code.h"

namespace qel {

struct BoxObj;
struct PictureObj;

// Frees the paragraph rings of the first n cells and, when asked, the cell array.
void freeCellTexts(BoxObj* box, int n, bool freeArray, int owner);
// Frees the picture's three render-cache slots.
void freePicCache(PictureObj* picture);
// Resets the picture render counters for a new document.
void resetPicCounters();
// Recomputes a pending table relayout; returns its argument (no table relayout is ever pending yet).
int relayoutTable(int value);

} // namespace qel
