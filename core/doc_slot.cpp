#include "core/doc_slot.h"

#include "core/edit_state.h"
#include "core/para_node.h"

namespace qel {

DocWindows g_docWindows;

void resetDocWindows() {
    for (DocSlot& slot : g_docWindows.slots)
        freeParaList(slot.paraList, kOwnerNone);
    g_docWindows = DocWindows{};
}

DocSlot& curDocSlot() {
    return g_docWindows.slots[g_docWindows.curWin];
}

void setDocModified(int state) {
    curDocSlot().modified = static_cast<uint8_t>(state);
}

void useParaList(ParaNode* head) {
    g_editState.curText = head;
    g_docWindows.title = curDocSlot().fileName.data();
}

std::string docWinFileName(int win) {
    if (win < 0 || win > 1)
        return {};
    return g_docWindows.slots[static_cast<std::size_t>(win)].fileName.data();
}

} // namespace qel
