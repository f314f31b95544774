#include "edit/command_dispatch.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/scrap.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "core/style_table.h"
#include "edit/code_commands.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/line_draw_mode.h"
#include "edit/main_loop.h"
#include "edit/options_commands.h"
#include "edit/sub_text.h"
#include "edit/table_edit.h"
#include "edit/text_tools.h"
#include "edit/typing.h"
#include "objects/frame_obj.h"
#include "objects/table_rows.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "tools/office_services.h"
#include "tools/text_echo.h"
#include "ui/codes/code_editors.h"
#include "ui/files/doc_commands.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_manager.h"
#include "ui/format/border_dialog.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/format/outline_dialog.h"
#include "ui/format/para_shape_dialog.h"
#include "ui/format/quick_shape.h"
#include "ui/format/style_dialog.h"
#include "ui/format/tab_editor.h"
#include "ui/help/about_box.h"
#include "ui/help/help_topics.h"
#include "ui/help/help_viewer.h"
#include "ui/help/manual.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_dialogs.h"
#include "ui/lang/tips_window.h"
#include "ui/macros/macro_editor.h"
#include "ui/menus/menu_bar.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/options/option_dialogs.h"
#include "ui/print/fax_dialog.h"
#include "ui/print/page_setup_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_many_dialog.h"
#include "ui/print/printer_setup.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/search/search_commands.h"
#include "ui/tools/addon_dialogs.h"
#include "ui/tools/calculator_box.h"
#include "ui/tools/doc_stats_box.h"

#include <array>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

const MenuHandlerTable kDefaultMenuHandlers = {
    programMenuCmd, fileMenuCmd,   editMenuCmd,  inputMenuCmd,   shapeMenuCmd,  layoutMenuCmd,
    frameMenuCmd,   windowMenuCmd, toolsMenuCmd, optionsMenuCmd, hiddenMenuCmd,
};

// A separator or an item past the menu's end reaching a handler does nothing.
bool isCommandItem() {
    const MenuChoice& c = g_menuChoice;
    const int n = globalItemNumber(c.menu, c.item);
    return n >= 0 && std::strcmp(g_menuBar.itemTexts[static_cast<std::size_t>(n)].data(), "-") != 0;
}

// Runs a service another module installs, or reports that the command is not there.
void runHook(void (*hook)()) {
    if (hook)
        hook();
    else
        reportCmdNotAvailable();
}

// The sub-item of "새번호로" after the six number kinds.
constexpr int kOddPageSubItem = 6;

void notAvailableMenuCmd() {
    if (isCommandItem())
        reportCmdNotAvailable();
}

} // namespace

const MenuHandlerTable& defaultMenuHandlers() {
    return kDefaultMenuHandlers;
}

void resetCommandDispatch() {
    g_menuChoice = MenuChoice{};
    g_menuHandlers = kDefaultMenuHandlers;
}

bool runCmdKey(KeyCode key) {
    if (runMenuBar(key)) {
        const int menu = g_menuChoice.menu;
        if (menu >= 0 && menu < static_cast<int>(g_menuHandlers.size()) &&
            g_menuHandlers[static_cast<std::size_t>(menu)])
            g_menuHandlers[static_cast<std::size_t>(menu)]();
        redrawStatusLine();
        return true;
    }
    if (key >= kFirstStyleKey && key <= kLastStyleKey) {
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
    if (key == kKeyMousePress && clickMouseZone())
        return true;
    return false;
}

void programMenuCmd() {
    if (!isCommandItem())
        return;
    switch (g_menuChoice.item) {
    case 0:
        showAboutBox();
        break;
    case 1:
        // The contents page: the topic on top of the stack is 0 while the viewer opens.
        pushHelpTopic(0);
        runHelpViewer(0);
        popHelpTopic();
        break;
    case 2:
        runManual();
        break;
    case 3:
        programInfoDlg();
        break;
    case 4:
        showTips(true);
        break;
    case 5:
        runHook(g_inputMethod.hooks.showKeyboardMap);
        break;
    case 6:
        getTodayDate(1, nullptr, nullptr);
        break;
    case 7:
        runCalculator();
        break;
    case 9:
        pickAndRunAddon();
        break;
    case 11:
        keyboardFilesDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

// Document protection: turning it on offers to save first, and Esc there leaves it off.
void toggleDocProtection() {
    if (isMailMode())
        return;
    DocSlot& slot = curDocSlot();
    const bool on = slot.pageSetup.readOnly == 0;
    slot.pageSetup.readOnly = on ? 1 : 0;
    if (on && !confirmSaveDoc()) {
        slot.pageSetup.readOnly = 0;
        return;
    }
    slot.readOnly = on || slot.notWritable;
    setReadOnlyMode(slot.readOnly);
}

namespace {

// A date code at the cursor, showing the date in the format of the date-format code before it.
void insDateCodeCmd() {
    if (!insCodeAtCursor(kCodeDate))
        return;
    renumberDoc();
    refreshAfterCodeEdit(true);
}

} // namespace

// The code pass over the text being edited with the given flags, and the pages laid out again.
void refreshTextCodes(int flags) {
    ParaNode* top = g_editState.curText;
    if (!top)
        return;
    refreshCodes(top, flags, kTextTopLevel, 0);
    markPagesDirty(top, 0);
    invalidateView(kRepaintView, nullptr, 0);
}

void fileMenuCmd() {
    if (!isCommandItem())
        return;
    switch (g_menuChoice.item) {
    case 0:
        closeDocCmd();
        break;
    case 1:
        openDocCmd(nullptr);
        break;
    case 2:
        runBlockCmd(5);
        break;
    case 3:
        if (g_editState.blockMode != kBlockNone)
            runBlockCmd(6);
        else
            saveDocCmd(kSaveHowPlain);
        break;
    case 4:
        saveDocCmd(kSaveHowAs);
        break;
    case 6:
        if (g_menuChoice.sub == 0)
            docSummaryCmd();
        else if (g_menuChoice.sub == 1)
            setDocPasswordCmd();
        else if (g_menuChoice.sub == 2)
            showDocStats();
        else if (g_menuChoice.sub == 3)
            toggleDocProtection();
        else
            reportCmdNotAvailable();
        break;
    case 8:
        fileManagerCmd();
        break;
    case 11:
        printDlg(0);
        break;
    case 12:
        printManyDlg();
        break;
    case 13:
        printerSetupDlg();
        break;
    case 14:
        leaveSubText(false);
        faxSendDlg();
        break;
    case 15:
        quitCmd();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void editMenuCmd() {
    if (!isCommandItem())
        return;
    switch (g_menuChoice.item) {
    case 6:
        findReplaceCmd(kFindMode);
        break;
    case 7:
        findReplaceCmd(kReplaceMode);
        break;
    case 8:
        findReplaceCmd(kQuickFindMode);
        break;
    case 9:
        findReplaceCmd(kQuickReplaceMode);
        break;
    case 10:
        runSearch(true);
        break;
    case 12:
        gotoLineCmd();
        break;
    case 13:
        gotoPageCmd();
        break;
    case 14:
        findReplaceCmd(kCodeFindMode);
        break;
    default:
        if (g_menuChoice.item <= 4)
            runBlockCmd(g_menuChoice.item);
        else
            reportCmdNotAvailable();
    }
}

void inputMenuCmd() {
    if (!isCommandItem())
        return;
    const MenuChoice& c = g_menuChoice;
    if (c.item == 0)
        keyboardChoiceDlg(0, 0, nullptr);
    else if (c.item == 1)
        keyboardAssignDlg();
    else if (c.item == 2)
        glossaryCmd(kGlossaryListKey);
    else if (c.item == 3)
        glossaryCmd(0);
    else if (c.item == 4 && (c.sub == 0 || c.sub == 1))
        macroCmd(c.sub);
    else if (c.item == 4 && c.sub == 2)
        editMacrosCmd();
    else if (c.item == 6 && c.sub == 0)
        runLineDrawMode();
    else if (c.item == 6 && c.sub == 1)
        flipRuledLineGuard();
    else if (c.item == 7)
        codeTableInsertCmd();
    else if (c.item == 8)
        editOverlapChars(true);
    else if (c.item == 9)
        caseConvCmd();
    else if (c.item == 11)
        outlineNumCmd(c.sub);
    else if (c.item == 12 && c.sub == 1)
        insDateCodeCmd();
    else if (c.item == 12 && c.sub == 2)
        editDateFormat(true);
    else if (c.item == 12 && c.sub == 3)
        refreshTextCodes(kPassForce | kPassRefreshDates);
    else if (c.item == 12 && c.sub == 4)
        insFileNameCode();
    else
        reportCmdNotAvailable();
}

void shapeMenuCmd() {
    if (!isCommandItem())
        return;
    const MenuChoice& c = g_menuChoice;
    const bool block = g_editState.blockMode != kBlockNone;
    switch (c.item) {
    case 0:
        block ? setBlockCharShape() : setCursorCharShape();
        break;
    case 1:
        block ? blockParaShapeCmd() : paraShapeCmd();
        break;
    case 2:
        tabSetCmd();
        break;
    case 3:
        pageSetupCmd();
        break;
    case 5:
    case 6:
        borderCmd(c.item - 5);
        break;
    case 7:
        charAttrCmd(c.sub);
        break;
    case 8:
        paraAttrCmd(c.sub);
        break;
    case 9:
        shapeCopyCmd();
        break;
    case 10:
        styleDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void layoutMenuCmd() {
    if (!isCommandItem())
        return;
    const MenuChoice& c = g_menuChoice;
    if (c.item == 0 || c.item == 1)
        editHeaderFooter(c.item, true);
    else if (c.item == 2 && (c.sub == 0 || c.sub == 1))
        editFootnote(c.sub, true);
    else if (c.item == 2 && c.sub == 3)
        refreshTextCodes(kPassForce | kPassSwapNotes);
    else if (c.item == 2 && c.sub == 5) {
        if (g_docWindows.editCtx == kEditMainText)
            editHiddenComment(true);
    } else if (c.item == 4 && c.sub == kOddPageSubItem)
        editHideCode(kOddPageStart, true);
    else if (c.item == 4)
        editNewNumber(c.sub, true);
    else if (c.item == 5)
        editPageNumPos(true);
    else if (c.item == 6)
        editHideCode(kHideOnPage, true);
    else
        reportCmdNotAvailable();
}

namespace {

// The objects menu 6 makes: its items 0-5 by code and box kind.
struct NewFrameItem {
    int code;
    int kind;
};
constexpr std::array<NewFrameItem, 6> kNewFrameItems = {{
    {kCodePicture, -1},
    {kCodeBox, kBoxTable},
    {kCodeBox, kBoxEquation},
    {kCodeLine, -1},
    {kCodeBox, kBoxTextBox},
    {kCodeBox, kBoxTextButton},
}};

} // namespace

void frameMenuCmd() {
    const int item = g_menuChoice.item;
    if (isCommandItem() && item >= 0 && item < static_cast<int>(kNewFrameItems.size())) {
        const NewFrameItem& made = kNewFrameItems[static_cast<std::size_t>(item)];
        editFrame(nullptr, made.code, made.kind);
    } else if (isCommandItem() && g_menuChoice.item == 7)
        editCodeAtCursor();
    else if (isCommandItem() && g_menuChoice.item == 8)
        runTableEdit();
    else if (isCommandItem() && g_menuChoice.item == 9)
        splitTableAtRow();
    else if (isCommandItem() && g_menuChoice.item == 10)
        joinNextTable();
    else
        notAvailableMenuCmd();
}

void windowMenuCmd() {
    if (!isCommandItem())
        return;
    // The first four change what the current window shows; the others the whole screen's layout.
    bool wholeScreen = true;
    switch (g_menuChoice.item) {
    case 0:
        splitWindow(kSplitLeft);
        wholeScreen = false;
        break;
    case 1:
        splitWindow(kSplitTop);
        wholeScreen = false;
        break;
    case 2:
        closeWindow();
        wholeScreen = false;
        break;
    case 3:
        switchWindow();
        wholeScreen = false;
        break;
    case 4:
        flipSplit();
        break;
    case 5:
        resizeSplit();
        break;
    case 6:
        zoomWindow(!g_docWindows.winZoomed);
        break;
    default:
        return;
    }
    if (wholeScreen)
        redrawScreen();
    else
        redrawCurWin();
    calcCursorLineNo(false);
}

void toolsMenuCmd() {
    const MenuChoice& c = g_menuChoice;
    if (isCommandItem() && c.item == 8 && c.sub == 0)
        editIndexMark(true);
    else if (isCommandItem() && c.item == 9 && c.sub == 0)
        editMergeField(true);
    else
        notAvailableMenuCmd();
}

void optionsMenuCmd() {
    if (!isCommandItem())
        return;
    runOptionsItem(g_menuChoice.item, g_menuChoice.sub);
}

void hiddenMenuCmd() {
    if (isCommandItem() && g_menuChoice.item == 1)
        findAgainReverse();
    else if (isCommandItem() && g_menuChoice.item == 10)
        setEditScreenOnly(!(g_config.get(cfg::kScreenElements) & kCfgElementsHidden));
    else if (isCommandItem() && g_menuChoice.item == 11)
        codeInputInsertCmd();
    else
        notAvailableMenuCmd();
}

} // namespace qel
