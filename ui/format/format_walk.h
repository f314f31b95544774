// What the paragraph formatting commands share: the walk over the block's paragraphs, repeated
// for each selected cell of a cell block, the width of the cursor's column, and the marks a
// changed paragraph shape leaves.
#pragma once

#include "base/error_state.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "objects/object_services.h"

namespace qel {

// Runs `work` once, or once for each selected cell of a cell block (each marked as the block).
template <class Work>
void forEachSelectedCell(Work work) {
    CellWalk walk;
    if (!selectNextCell(walk)) {
        work();
        return;
    }
    do
        work();
    while (selectNextCell(walk));
}

// Visits each paragraph from the block's first to its last (the cursor's without a block) while
// `visit` answers true and no error is set.
template <class Visit>
void forEachBlockPara(Visit visit) {
    ParaNode* first = nullptr;
    ParaNode* last = nullptr;
    getBlockParas(first, last);
    for (ParaNode* para = first; para; para = para->next) {
        if (!visit(para) || g_errorState.code != kErrNone)
            return;
        if (para == last || para->next == getCurText())
            return;
    }
}

// The text width of a column of the cursor's page (or of the sub-text being edited).
int getCursorColumnWidth();
// The status line and the rulers show the cursor paragraph's shape again.
void noteParaShapeChanged();
// A paragraph whose shapes changed: the document is modified and the paragraph laid out anew.
void relayoutChangedPara(ParaNode* para);

} // namespace qel
