/*
 * Walks the current text a line at a time and measures how far each line lies from the start, with
 * pages stacked one below another. Stepping changes only the paragraph and line; placeLine must
 * then fill in page, column and y before they are read.
 */
#include "core/line_steps.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "render/page_setup.h"

namespace qel {

namespace {

bool stepLine(LinePos& pos, bool down) {
    const ParaNode* head = getCurText();
    if (down)
        return nextLineInRing(pos.para, pos.line, head);
    if (pos.line > 0) {
        --pos.line;
        return true;
    }
    if (pos.para == head)
        return false;
    pos.para = pos.para->prev;
    pos.line = static_cast<int16_t>(pos.para->lineCount - 1);
    return true;
}

// The page stride of the view, so that distances match what the view scrolls.
int paperLength() {
    return g_pageGeom.pageLength;
}

void findLine(LinePos& pos, int distance, bool nextOnly, bool down) {
    if (!pos.para)
        return;
    LinePos start = pos;
    int startY = placeLine(start);
    LinePos line = start;
    LinePos best = start;
    while (stepLine(line, down)) {
        int y = placeLine(line);
        if (nextOnly) {
            pos = line;
            return;
        }
        int columns = getPageColumnCount(line.page);
        // From start column 2, a page with two columns is matched by its column 1.
        bool inColumn = line.column == start.column || (start.column >= columns && line.column == columns - 1);
        if (!inColumn)
            continue;
        int moved = down ? y - startY : startY - y;
        if (moved <= 0)
            continue;
        // Kept even when short of the distance, so running out of text still yields the farthest
        // line found.
        best = line;
        if (moved >= distance)
            break;
    }
    pos = best;
}

} // namespace

int placeLine(LinePos& pos) {
    findPosPage(pos);
    pos.y = getLineRec(pos.para, pos.line)->y;
    return pos.page * paperLength() + pos.y;
}

void findLineBelow(LinePos& pos, int distance, bool nextOnly) {
    findLine(pos, distance, nextOnly, true);
}

void findLineAbove(LinePos& pos, int distance, bool nextOnly) {
    findLine(pos, distance, nextOnly, false);
}

} // namespace qel
