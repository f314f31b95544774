#include "core/edit_state.h"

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

} // namespace qel
