/*
 * Answers questions about the editor's state, mostly by handing a slot of g_editorModes.queries
 * and a fixed default to ask. getKeyHelpMode and getCursorPlace test their slots themselves, since
 * their fallbacks are worked out from live state. The toolbox, read-only and mail answers bypass
 * the queries and read flags directly. No answer is kept here between calls.
 */
#include "ui/screen/mode_answers.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/print/print_dialog.h"
#include "ui/toolkit/popup_box.h"

namespace qel {

namespace {

const EditorModeQueries& queries() {
    return g_editorModes.queries;
}

// The fallback alone fixes the return type, and the query's answer is converted to it; hence the
// cast of kBoxNone to int in getBoxKind.
template <typename Result, typename Query, typename... Args>
Result ask(Query query, Result fallback, Args... args) {
    return query ? query(args...) : fallback;
}

} // namespace

int getBlockMode() {
    return ask(queries().blockMode, 0);
}

bool isInsertMode() {
    return ask(queries().insertMode, true);
}

bool isLineProtected() {
    return ask(queries().lineProtected, false);
}

bool canUndelete() {
    return ask(queries().canUndelete, false);
}

int getTempKeyboard() {
    // The status line takes 0 and up as a keyboard that replaces the current one, so "none" must
    // be negative.
    return ask(queries().tempKeyboard, -1);
}

int getKeyHelpMode() {
    // A held help outranks even an open print dialog.
    if (g_editorModes.heldKeyHelp != kKeyHelpNone)
        return g_editorModes.heldKeyHelp;
    if (printDlgOpen != 0)
        return kKeyHelpKeepRow; // the print dialogs and the preview keep the status row to themselves
    // An installed query has the last word: even if it answers kKeyHelpNone, open popups are not
    // counted.
    if (queries().keyHelpMode)
        return queries().keyHelpMode();
    return openPopupCount() > 0 ? kKeyHelpDialog : kKeyHelpNone;
}

int getBoxKind() {
    return ask(queries().boxKind, static_cast<int>(kBoxNone));
}

bool isCellBlockMarked() {
    return ask(queries().cellBlockMarked, false);
}

bool isBottomPaneOpen() {
    return ask(queries().bottomPaneOpen, false);
}

bool isWindowZoomed() {
    return ask(queries().windowZoomed, false);
}

bool isDictionaryInstalled(int kind) {
    return ask(queries().dictionaryInstalled, false, kind);
}

int getOptionChecked(int menu, int item, int sub) {
    return ask(queries().optionChecked, -1, menu, item, sub);
}

bool isToolboxEditing() {
    return g_menuBar.toolboxEditing;
}

CursorPlace getCursorPlace() {
    CursorPlace place;
    if (queries().cursorPlace) {
        queries().cursorPlace(place);
        return place;
    }
    const LinePos& pos = g_editState.cursorPos;
    place.page = pos.page;
    place.column = pos.column;
    place.y = pos.y;
    place.lineNumber = g_editState.cursorLine + 1;
    const std::vector<PageRec>& pages = curDocSlot().pageTable;
    // A page not paginated yet carries no number: its place in the table stands for it.
    const bool numbered = pos.page >= 0 && static_cast<std::size_t>(pos.page) < pages.size() &&
                          pages[static_cast<std::size_t>(pos.page)].pageNumber > 0;
    // With pos.page 2, an entry numbered 7 gives 7; an entry numbered 0, or a table of two pages,
    // gives 3.
    place.pageNumber = numbered ? pages[static_cast<std::size_t>(pos.page)].pageNumber : pos.page + 1;
    return place;
}

bool isReadOnlyState() {
    return g_editorModes.settings.viewOnly || curDocSlot().readOnly || g_editorModes.readOnlyWindow;
}

bool isMailMode() {
    return g_keyInput.options.mailMode;
}

} // namespace qel
