#include "core/edit_state.h"

#include "core/para_node.h"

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
