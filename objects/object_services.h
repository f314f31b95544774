// What the document core asks of the embedded-objects module: freeing a box's cell texts and a
// picture's render caches, the table relayout, picture render counters and the line-drawing piece
// test. The bodies here are the least the core needs until tables, pictures and line drawing exist.
#pragma once

#include "base/text_code.h"

namespace qel {

struct BoxObj;
struct FrameObj;
struct ParaNode;
struct PictureObj;

// A walk over the selected cells of the current table (selectNextCell).
struct CellWalk {
    int state = 0; // 0 before the first cell
    int startCell = 0;
};

// Enters the next selected cell and marks its whole text as the block: true; with none left it
// enters the start cell again: false. Outside the table editor there is nothing to walk.
bool selectNextCell(CellWalk& walk);

// A box is being freed: when it is the current table, or the one parked by the last switch, the
// table context lets it go, so nothing later reaches the freed cells.
void forgetTableBox(const BoxObj* box);
// Frees the paragraph rings of the first n cells and, when asked, the cell array.
void freeCellTexts(BoxObj* box, int n, bool freeArray, int owner);
// Frees the picture's three render-cache slots (their rows and the slot records).
void freePicCache(PictureObj* picture);
// Resets the picture render counters for a new document.
void resetPicCounters();
// When the current table needs it, recomputes its row heights (a growing pass, then a shrinking
// pass where a row could not shrink) and its size; returns its argument.
int relayoutTable(int value);
// A cell's content height: its text's height (250 for an empty or dropped cell) plus the box's top
// and bottom cell margins; a change marks the cell for redraw and the table for relayout.
void updateCellHeight(BoxObj* box, int cell);
// For an equation box placed as a character (and not shown as a paragraph), its height above the
// baseline (the baseline and the top margins) and below it (the rest of its outer height).
bool getInlineEqnMetrics(const TextCode* code, int* ascent, int* descent);
// Ascent and total height of `count` units of a line from `first`: characters and objects rise
// 85 % of their height above the baseline, inline equations by their own metrics.
void measureRunHeight(const ParaNode* para, const TextCode* first, int count, int* ascent, int* height);

} // namespace qel
