/*
 * Switches and updates the window records in g_docWindows together with g_editState, the live
 * editing state. withDocWindow swaps both for the length of a callback and then puts them back.
 */
#include "core/doc_slot.h"

#include "core/bridge/editor_modes.h"
#include "core/bridge/status_line_hooks.h"
#include "core/edit_state.h"
#include "core/para_node.h"

namespace qel {

DocWindows g_docWindows;

void resetDocWindows() {
    for (DocSlot& slot : g_docWindows.slots)
        freeParaList(slot.paraList, kOwnerNone);
    // The rings are freed first, because this assignment drops the slots' list heads.
    g_docWindows = DocWindows{};
}

void setDocModified(int state) {
    // A view-only run never counts as changed, so nothing asks to save on the way out.
    if (g_editorModes.settings.viewOnly)
        return;
    DocSlot& slot = curDocSlot();
    // An unchanged state stops here, so repeated edits do not redraw the status line each time.
    if (slot.modified == state)
        return;
    slot.modified = static_cast<uint8_t>(state);
    redrawStatusLine();
}

void useParaList(ParaNode* head) {
    g_editState.curText = head;
    g_docWindows.title = curDocSlot().fileName;
}

void withDocWindow(int win, const std::function<void()>& body) {
    DocWindows& windows = g_docWindows;
    const int self = windows.curWin;
    const EditState current = g_editState;
    const uint8_t ctx = windows.editCtx;
    const std::string title = windows.title;
    windows.curWin = win;
    windows.editCtx = kEditMainText;
    g_editState = windows.slots[static_cast<std::size_t>(win)].savedState;
    body();
    // Taken before g_editState is restored below, or the cursor and view that body left would be
    // lost.
    windows.slots[static_cast<std::size_t>(win)].savedState = g_editState;
    windows.curWin = self;
    windows.editCtx = ctx;
    g_editState = current;
    windows.title = title;
}

std::string docWinFileName(int win) {
    // Slot 2 is no window, so it yields an empty name like any other number out of range.
    if (win < 0 || win > 1)
        return {};
    return g_docWindows.slots[static_cast<std::size_t>(win)].fileName;
}

} // namespace qel
