/*
 * Exchanges the live editing state with the one saved in the current window's slot and exchanges
 * them back on destruction, so curWin must be the same at both ends.
 */
#include "core/main_text_scope.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "objects/table_ctx.h"

#include <utility>

namespace qel {

BoxObj* getEditedBox() {
    const DocWindows& windows = g_docWindows;
    if (windows.editCtx == kEditTable)
        return g_tableCtx.box;
    if (windows.editCtx == kEditSubText && windows.subText.kind == kSubBoxCell)
        return static_cast<BoxObj*>(windows.subText.holder);
    return nullptr;
}

MainTextScope::MainTextScope() {
    DocWindows& windows = g_docWindows;
    if (!getEditedBox())
        return;
    std::swap(g_editState, windows.slots[static_cast<std::size_t>(windows.curWin)].savedState);
    m_context = windows.editCtx;
    // From here getEditedBox returns null, so a scope nested in this one switches nothing and
    // leaves both states alone.
    windows.editCtx = kEditMainText;
    m_switched = true;
}

MainTextScope::~MainTextScope() {
    if (!m_switched)
        return;
    DocWindows& windows = g_docWindows;
    std::swap(g_editState, windows.slots[static_cast<std::size_t>(windows.curWin)].savedState);
    windows.editCtx = m_context;
}

} // namespace qel
