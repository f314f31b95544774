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

void getBlockSpanInPara(ParaNode* para, int& from, int& to) {
    const EditState& state = g_editState;
    if (state.blockMode == kBlockArea) {
        from = findIndexAtX(para, 0, state.areaLeftX);
        to = std::max(from, findIndexAtX(para, 0, state.areaRightX));
        return;
    }
    from = para == state.blockStartPara ? state.blockStartIndex : 0;
    to = para == state.blockEndPara ? state.blockEndIndex : para->length - 1;
}

ConvRange blockOrRunAtCursor(bool (*inRun)(TextCode)) {
    const EditState& state = g_editState;
    if (state.blockMode != kBlockNone && state.blockStartPara && state.blockEndPara)
        return {state.blockStartPara, state.blockStartIndex, state.blockEndPara, state.blockEndIndex, true};
    ConvRange range{state.cursorPara, state.cursorIndex, state.cursorPara, state.cursorIndex + 1, false};
    const TextCode* text = paraText(range.para);
    while (range.index > 0 && inRun(text[range.index - 1]))
        --range.index;
    return range;
}

} // namespace qel
