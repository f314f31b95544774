/*
 * Holds the one live editing state and answers questions about its marked block. Functions that
 * need a range use the block when a mode and both end paragraphs are set, and otherwise fall back
 * to the cursor.
 */
#include "core/edit_state.h"

#include "core/cursor.h"
#include "core/para_node.h"

#include <algorithm>

namespace qel {

EditState g_editState;

void resetEditState() {
    g_editState = EditState{};
}

void getBlockParas(ParaNode*& first, ParaNode*& last) {
    const EditState& state = g_editState;
    if (state.blockMode != kBlockNone && state.blockStartPara && state.blockEndPara) {
        first = state.blockStartPara;
        last = state.blockEndPara;
    } else {
        first = last = state.cursorPara;
    }
}

bool getBlockSpanInPara(ParaNode* para, int* from, int* to) {
    const EditState& state = g_editState;
    *from = *to = 0;
    const ParaNode* first = state.blockStartPara;
    const ParaNode* last = state.blockEndPara;
    // Paragraph numbers decide what lies between the marks, so they must be up to date and
    // ascending along the ring.
    if (!first || !last || !para || para->number < first->number || para->number > last->number)
        return false;
    if (state.blockMode == kBlockArea) {
        *from = findIndexAtX(para, 0, state.areaLeftX);
        *to = std::max(*from, findIndexAtX(para, 0, state.areaRightX));
    } else {
        *from = para == first ? state.blockStartIndex : 0;
        *to = para == last ? state.blockEndIndex : para->length;
    }
    // With marks at index 5 of paragraph 3 and index 0 of paragraph 4, paragraph 3 gives [5,
    // length) but paragraph 4 gives [0, 0), which counts as not covered.
    return *from < *to;
}

void clearBlockMark() {
    g_editState.blockMark = BlockMark{};
}

bool isPastBlockMark(int paraNumber, int line) {
    const BlockMark& mark = g_editState.blockMark;
    return paraNumber > mark.paraNumber || (paraNumber == mark.paraNumber && line > mark.line);
}

ConvRange blockOrRunAtCursor(bool (*inRun)(TextCode)) {
    const EditState& state = g_editState;
    if (state.blockMode != kBlockNone && state.blockStartPara && state.blockEndPara)
        return {state.blockStartPara, state.blockStartIndex, state.blockEndPara, state.blockEndIndex, true};
    // The code at the cursor is taken without asking inRun. With the cursor at 5 and codes 2 to 4
    // accepted, the range is [2, 6).
    ConvRange range{state.cursorPara, state.cursorIndex, state.cursorPara, state.cursorIndex + 1, false};
    const TextCode* text = paraText(range.para);
    while (range.index > 0 && inRun(text[range.index - 1]))
        --range.index;
    return range;
}

} // namespace qel
