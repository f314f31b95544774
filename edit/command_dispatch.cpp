/*
 * Turns a key into a command. runCmdKey offers the key to the menu bar first, and a choice made
 * there is left in g_menuChoice and carried out by the handler in g_menuHandlers at that menu's
 * number. Keys the bar does not take are tried as style, echo, selection, toolbox and mouse zone
 * keys. The menu handlers take no arguments: they check the chosen place with isCommandItem, read
 * the command with chosenCmd and switch on it, so g_menuChoice has to be set before one is called.
 */
#include "edit/command_dispatch.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_edit.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "core/style_table.h"
#include "edit/block_select.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/options_commands.h"
#include "edit/typing.h"
#include "objects/frame_obj.h"
#include "tools/text_echo.h"
#include "ui/files/doc_commands.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_manager.h"
#include "ui/files/terminal_cmd.h"
#include "ui/format/quick_shape.h"
#include "ui/help/about_box.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/help/manual.h"
#include "ui/input/input_method.h"
#include "ui/input/keyboard_dialogs.h"
#include "ui/lang/dict_window.h"
#include "ui/lang/hanja_char_window.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/tips_window.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/options/option_dialogs.h"
#include "ui/print/fax_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_many_dialog.h"
#include "ui/print/printer_setup.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/search/search_commands.h"
#include "ui/tools/addon_dialogs.h"
#include "ui/tools/bookmark_dialogs.h"
#include "ui/tools/calculator_box.h"
#include "ui/tools/doc_finder_dlg.h"
#include "ui/tools/doc_stats_box.h"
#include "ui/tools/phone_book.h"

#include <cstring>

namespace qel {

using namespace literals;

namespace {

// The position in this table is the menu number in g_menuChoice.menu, so the order has to match
// the order of the menus: menu 0 runs programMenuCmd and menu 2 runs editMenuCmd.
const MenuHandlerTable kDefaultMenuHandlers = {
    programMenuCmd, fileMenuCmd,   editMenuCmd,  inputMenuCmd,   shapeMenuCmd,  layoutMenuCmd,
    frameMenuCmd,   windowMenuCmd, toolsMenuCmd, optionsMenuCmd, hiddenMenuCmd,
};

} // namespace

// A separator or an item past the menu's end reaching a handler does nothing.
bool isCommandItem() {
    const MenuChoice& c = g_menuChoice;
    const int n = globalItemNumber(c.menu, c.item);
    // A negative number means the place holds no item, and it has to be ruled out before the
    // number indexes itemTexts. A text of just "-" is a separator.
    return n >= 0 && std::strcmp(g_menuBar.itemTexts[static_cast<std::size_t>(n)].data(), "-") != 0;
}

// The command g_menuChoice names.
MenuCmd chosenCmd() {
    const MenuChoice& c = g_menuChoice;
    return menuCmdAt(c.menu, c.item, c.sub);
}

const MenuHandlerTable& defaultMenuHandlers() {
    return kDefaultMenuHandlers;
}

// Forgets the last choice and puts the default handlers back over any entries replaced in
// g_menuHandlers.
void resetCommandDispatch() {
    g_menuChoice = MenuChoice{};
    g_menuHandlers = kDefaultMenuHandlers;
}

// The order of the tests is the order of precedence: a key that the menu bar takes never reaches
// the style keys or the mouse zones. True means the key is used up, even when it changed nothing,
// and the calling loop must not act on it again.
bool runCmdKey(KeyCode key) {
    if (runMenuBar(key)) {
        const int menu = g_menuChoice.menu;
        // A menu number outside the table or an empty entry runs nothing, but the key still counts
        // as used and the status line is still drawn again.
        if (menu >= 0 && menu < static_cast<int>(g_menuHandlers.size()) &&
            g_menuHandlers[static_cast<std::size_t>(menu)])
            g_menuHandlers[static_cast<std::size_t>(menu)]();
        redrawStatusLine();
        return true;
    }
    // The style number is the distance from the first style key, so kFirstStyleKey itself gives
    // style 0 and the key two codes later gives style 2. This needs the key codes of the range to
    // be consecutive.
    if (key >= kFirstStyleKey && key <= kLastStyleKey) {
        // In a read-only state the style key is swallowed here, so it cannot fall through and be
        // taken for something else.
        if (!isReadOnlyState())
            applyStyle(key - kFirstStyleKey, false, false, true);
        return true;
    }
    if (key == kEchoKey) {
        echoDocText();
        return true;
    }
    if (key == kKeySelectionReady) {
        pasteSelText();
        return true;
    }
    if (key == kToolboxListKey) {
        toolboxListCmd();
        return true;
    }
    // A press outside the mouse zones is not used up: it goes back to the caller as false, which
    // can then treat it as a press in the text.
    if (key == kKeyMousePress && clickMouseZone())
        return true;
    return false;
}

void programMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kAbout:
        showAboutBox();
        break;
    case MenuCmd::kHelp:
        // The contents page: the topic on top of the stack is 0 while the viewer opens.
        pushHelpTopic(0);
        runHelpViewer(0);
        popHelpTopic();
        break;
    case MenuCmd::kManual:
        runManual();
        break;
    case MenuCmd::kProgramInfo:
        programInfoDlg();
        break;
    case MenuCmd::kTutorial:
        showTips(true);
        break;
    case MenuCmd::kKeyboardMap:
        keyboardMapCmd();
        break;
    case MenuCmd::kCalendar:
        getTodayDate(1, nullptr, nullptr);
        break;
    case MenuCmd::kCalculator:
        runCalculator();
        break;
    case MenuCmd::kAddons:
        pickAndRunAddon();
        break;
    case MenuCmd::kEnvironment:
        keyboardFilesDlg();
        break;
    case MenuCmd::kPhoneBook:
        openPhoneBook();
        break;
    default:
        reportCmdNotAvailable();
    }
}

namespace {

// Document protection: turning it on offers to save first, and Esc there leaves it off.
void toggleDocProtection() {
    if (isMailMode())
        return;
    DocSlot& slot = curDocSlot();
    // The new state is the opposite of the flag in the page setup, not of slot.readOnly, which may
    // also be set because the file is not writable.
    const bool on = slot.pageSetup.readOnly == 0;
    slot.pageSetup.readOnly = on ? 1 : 0;
    // The flag is already set while confirmSaveDoc runs, so a save made there sees the document as
    // protected. Turning protection off asks nothing. On a refusal only the flag has to go back,
    // since slot.readOnly has not been touched yet.
    if (on && !confirmSaveDoc()) {
        slot.pageSetup.readOnly = 0;
        return;
    }
    // Without protection the document still stays read-only when it is not writable: with on false
    // and notWritable true, readOnly remains true.
    slot.readOnly = on || slot.notWritable;
    setReadOnlyMode(slot.readOnly);
}

} // namespace

void fileMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kNewDoc:
        closeDocCmd();
        break;
    case MenuCmd::kOpenDoc:
        openDocCmd(nullptr);
        break;
    case MenuCmd::kInsertDoc:
        runBlockCmd(kBlockInsertFile);
        break;
    case MenuCmd::kSaveDoc:
        // While a block is being marked the same command saves the block instead of the document.
        if (g_editState.blockMode != kBlockNone)
            runBlockCmd(kBlockSaveAsFile);
        else
            saveDocCmd(kSaveHowPlain);
        break;
    case MenuCmd::kSaveDocAs:
        saveDocCmd(kSaveHowAs);
        break;
    case MenuCmd::kDocSummary:
        docSummaryCmd();
        break;
    case MenuCmd::kDocPassword:
        setDocPasswordCmd();
        break;
    case MenuCmd::kDocStats:
        showDocStats();
        break;
    case MenuCmd::kDocProtection:
        toggleDocProtection();
        break;
    case MenuCmd::kQuickJump:
        // Any open sub-text is left before the finder takes over, as it is before the fax dialog
        // and the terminal below.
        leaveSubText(false);
        runDocFinder();
        break;
    case MenuCmd::kFileManager:
        fileManagerCmd();
        break;
    case MenuCmd::kPrint:
        printDlg(0);
        break;
    case MenuCmd::kPrintMany:
        printManyDlg();
        break;
    case MenuCmd::kPrinterSetup:
        printerSetupDlg();
        break;
    case MenuCmd::kSendFax:
        leaveSubText(false);
        faxSendDlg();
        break;
    case MenuCmd::kTerminal:
        leaveSubText(false);
        runTerminal();
        break;
    case MenuCmd::kQuit:
        quitCmd();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void editMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kBookmark: {
        // Going to a block bookmark marks its text, which is then shown selected.
        const bool marked = isBlockMarked();
        runBookmarkDlg(false);
        // Only a block that the dialog itself marked starts the marking loop. If one was marked
        // beforehand, starting the loop here could nest it inside the one already running.
        // selectMarkedBlock returns only when marking ends, so this command lasts as long as the
        // selection does.
        if (!marked && isBlockMarked())
            selectMarkedBlock();
        break;
    }
    case MenuCmd::kUndelete:
        runBlockCmd(kBlockUndelete);
        break;
    case MenuCmd::kCopy:
        runBlockCmd(kBlockCopy);
        break;
    case MenuCmd::kCut:
        runBlockCmd(kBlockCut);
        break;
    case MenuCmd::kPaste:
        runBlockCmd(kBlockPaste);
        break;
    case MenuCmd::kDelete:
        runBlockCmd(kBlockDelete);
        break;
    case MenuCmd::kFind:
        findReplaceCmd(kFindMode);
        break;
    case MenuCmd::kReplace:
        findReplaceCmd(kReplaceMode);
        break;
    case MenuCmd::kQuickFind:
        findReplaceCmd(kQuickFindMode);
        break;
    case MenuCmd::kQuickReplace:
        findReplaceCmd(kQuickReplaceMode);
        break;
    case MenuCmd::kFindAgain:
        runSearch(true);
        break;
    case MenuCmd::kGoToLine:
        gotoLineCmd();
        break;
    case MenuCmd::kGoToPage:
        gotoPageCmd();
        break;
    case MenuCmd::kFindCode:
        findReplaceCmd(kCodeFindMode);
        break;
    default:
        reportCmdNotAvailable();
    }
}

} // namespace qel
