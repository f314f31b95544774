#include "core/editor_services.h"

#include "core/doc_slot.h"
#include "core/para_node.h"

namespace qel {

void refreshEquationSize(BoxObj*) {}

void calcFrameTextSize(FrameObj*) {}

void leaveSubText(bool) {
    if (g_docWindows.editCtx == kEditSubText || g_docWindows.editCtx == kEditTable) {
        g_docWindows.editCtx = kEditMainText;
        useParaList(curDocSlot().paraList);
    }
}

void calcTextWin() {}

void drawRulersAtCursor() {}

void setReadOnlyMode(bool) {}

void forgetCurFrame() {}

bool openLineDrawRow() {
    return false;
}

bool stepOutlineNum(ParaNode*, TextCode*) {
    return false;
}

int getOutlineNumWidth(const TextCode*, const CharShape&) {
    return 0;
}

} // namespace qel
