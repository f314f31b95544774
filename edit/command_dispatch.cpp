#include "edit/command_dispatch.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/block_calc.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/layout_commands.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "core/search.h"
#include "core/sel_text.h"
#include "core/style_table.h"
#include "edit/block_select.h"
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
#include "gfx/graphics.h"
#include "objects/frame_obj.h"
#include "objects/table_rows.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "tools/bookmarks.h"
#include "tools/gen_output.h"
#include "tools/hyperlinks.h"
#include "tools/text_echo.h"
#include "ui/codes/code_editors.h"
#include "ui/files/doc_commands.h"
#include "ui/files/doc_info_dialogs.h"
#include "ui/files/file_manager.h"
#include "ui/files/terminal_cmd.h"
#include "ui/format/border_dialog.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/format/layout_dialogs.h"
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
#include "ui/lang/dict_window.h"
#include "ui/lang/hanja_char_window.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/thesaurus_window.h"
#include "ui/lang/tips_window.h"
#include "ui/macros/macro_editor.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_commands.h"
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
#include "ui/toolkit/win_frame.h"
#include "ui/tools/addon_dialogs.h"
#include "ui/tools/bookmark_dialogs.h"
#include "ui/tools/calculator_box.h"
#include "ui/tools/cross_ref_dialogs.h"
#include "ui/tools/dbf_browser.h"
#include "ui/tools/doc_finder_dlg.h"
#include "ui/tools/doc_stats_box.h"
#include "ui/tools/merge_dialog.h"
#include "ui/tools/phone_book.h"
#include "ui/tools/sort_dialog.h"

#include <array>
#include <cstring>
#include <optional>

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

// The command g_menuChoice names.
MenuCmd chosenCmd() {
    const MenuChoice& c = g_menuChoice;
    return menuCmdAt(c.menu, c.item, c.sub);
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

void inputMenuCmd() {
    if (!isCommandItem())
        return;
    const int sub = g_menuChoice.sub;
    switch (chosenCmd()) {
    case MenuCmd::kChooseKeyboard:
        keyboardChoiceDlg(0, 0, nullptr);
        break;
    case MenuCmd::kAssignKeyboard:
        keyboardAssignDlg();
        break;
    case MenuCmd::kGlossaryList:
        glossaryCmd(kGlossaryListKey);
        break;
    case MenuCmd::kGlossaryRun:
        // With a block marked the command collects the block as a new entry instead.
        if (isBlockMarked()) {
            addBlockToGlossary();
            endBlockMode();
        } else {
            glossaryCmd(0);
        }
        break;
    case MenuCmd::kMacroDefine:
    case MenuCmd::kMacroPlay:
        macroCmd(sub);
        break;
    case MenuCmd::kMacroEdit:
        editMacrosCmd();
        break;
    case MenuCmd::kLineDraw:
        runLineDrawMode();
        break;
    case MenuCmd::kRuledLineGuard:
        flipRuledLineGuard();
        break;
    case MenuCmd::kCodeTable:
        codeTableInsertCmd();
        break;
    case MenuCmd::kOverlapChars:
        editOverlapChars(true);
        break;
    case MenuCmd::kCaseConv:
        caseConvCmd();
        break;
    case MenuCmd::kOutlineShape:
    case MenuCmd::kOutlineInsert:
    case MenuCmd::kOutlineDeeper:
    case MenuCmd::kOutlineShallower:
    case MenuCmd::kOutlineTab:
        outlineNumCmd(sub);
        break;
    case MenuCmd::kDateText:
        if (!isReadOnlyState())
            insDateText();
        break;
    case MenuCmd::kDateCode:
        insDateCodeCmd();
        break;
    case MenuCmd::kDateFormat:
        editDateFormat(true);
        break;
    case MenuCmd::kDateRefresh:
        refreshTextCodes(kPassForce | kPassRefreshDates);
        break;
    case MenuCmd::kFileNameCode:
        insFileNameCode();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void shapeMenuCmd() {
    if (!isCommandItem())
        return;
    const int sub = g_menuChoice.sub;
    const bool block = g_editState.blockMode != kBlockNone;
    switch (chosenCmd()) {
    case MenuCmd::kCharShape:
        block ? setBlockCharShape() : setCursorCharShape();
        break;
    case MenuCmd::kParaShape:
        block ? blockParaShapeCmd() : paraShapeCmd();
        break;
    case MenuCmd::kTabStops:
        tabSetCmd();
        break;
    case MenuCmd::kPageSetup:
        pageSetupCmd();
        break;
    case MenuCmd::kParaBorder:
        borderCmd(false);
        break;
    case MenuCmd::kPageBorder:
        borderCmd(true);
        break;
    case MenuCmd::kItalic:
    case MenuCmd::kBold:
    case MenuCmd::kUnderline:
    case MenuCmd::kSuperscript:
    case MenuCmd::kSubscript:
    case MenuCmd::kPlainChars:
    case MenuCmd::kLarger:
    case MenuCmd::kSmaller:
    case MenuCmd::kTaller:
    case MenuCmd::kFlatter:
    case MenuCmd::kWiderSpacing:
    case MenuCmd::kNarrowerSpacing:
        charAttrCmd(sub);
        break;
    case MenuCmd::kQuickHangingIndent:
    case MenuCmd::kLeftMarginLess:
    case MenuCmd::kLeftMarginMore:
    case MenuCmd::kRightMarginMore:
    case MenuCmd::kRightMarginLess:
    case MenuCmd::kFirstLineOutdent:
    case MenuCmd::kFirstLineIndent:
    case MenuCmd::kBothMarginsMore:
    case MenuCmd::kBothMarginsLess:
    case MenuCmd::kLineSpacingLess:
    case MenuCmd::kLineSpacingMore:
        paraAttrCmd(sub);
        break;
    case MenuCmd::kShapeCopy:
        shapeCopyCmd();
        break;
    case MenuCmd::kStyles:
        styleDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void layoutMenuCmd() {
    if (!isCommandItem())
        return;
    const int sub = g_menuChoice.sub;
    switch (chosenCmd()) {
    case MenuCmd::kHeader:
        editHeaderFooter(kHeaderKind, true);
        break;
    case MenuCmd::kFooter:
        editHeaderFooter(kFooterKind, true);
        break;
    case MenuCmd::kFootnote:
    case MenuCmd::kEndnote:
        editFootnote(sub, true);
        break;
    case MenuCmd::kSwapNotes:
        refreshTextCodes(kPassForce | kPassSwapNotes);
        break;
    case MenuCmd::kSaveNotes:
        saveNotesList();
        break;
    case MenuCmd::kHiddenComment:
        if (g_docWindows.editCtx == kEditMainText)
            editHiddenComment(true);
        break;
    case MenuCmd::kNewPageNumber:
    case MenuCmd::kNewFootnoteNumber:
    case MenuCmd::kNewEndnoteNumber:
    case MenuCmd::kNewPictureNumber:
    case MenuCmd::kNewTableNumber:
    case MenuCmd::kNewEquationNumber:
        editNewNumber(sub, true);
        break;
    case MenuCmd::kOddPageStart:
        editHideCode(kOddPageStart, true);
        break;
    case MenuCmd::kPageNumPos:
        editPageNumPos(true);
        break;
    case MenuCmd::kHideOnPage:
        editHideCode(kHideOnPage, true);
        break;
    case MenuCmd::kNumberPage:
    case MenuCmd::kNumberFootnote:
    case MenuCmd::kNumberEndnote:
    case MenuCmd::kNumberPicture:
    case MenuCmd::kNumberTable:
    case MenuCmd::kNumberEquation:
        insNumberCode(sub);
        break;
    case MenuCmd::kProtectBlock:
        protectBlockParas(0);
        break;
    case MenuCmd::kUnprotectBlock:
        unprotectBlockParas(0);
        break;
    case MenuCmd::kProtectWidows:
        protectBlockParas(1);
        break;
    case MenuCmd::kUnprotectWidows:
        unprotectBlockParas(1);
        break;
    case MenuCmd::kPageBreak:
        insParaBreak(kParaPageBreak);
        break;
    case MenuCmd::kColumnBreak:
        insParaBreak(kParaColumnBreak);
        break;
    case MenuCmd::kLayoutBreak:
        insParaBreak(kParaLayoutBreak);
        break;
    case MenuCmd::kNoteOptions:
        footnoteLayoutDlg();
        break;
    case MenuCmd::kColumns:
        columnsDlg();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void frameMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kPicture:
        editFrame(nullptr, kCodePicture, -1);
        break;
    case MenuCmd::kTable:
        editFrame(nullptr, kCodeBox, kBoxTable);
        break;
    case MenuCmd::kEquation:
        editFrame(nullptr, kCodeBox, kBoxEquation);
        break;
    case MenuCmd::kLine:
        editFrame(nullptr, kCodeLine, -1);
        break;
    case MenuCmd::kTextBox:
        editFrame(nullptr, kCodeBox, kBoxTextBox);
        break;
    case MenuCmd::kTextButton:
        editFrame(nullptr, kCodeBox, kBoxTextButton);
        break;
    case MenuCmd::kEditObject:
        editCodeAtCursor();
        break;
    case MenuCmd::kEditCells:
        runTableEdit();
        break;
    case MenuCmd::kSplitTable:
        splitTableAtRow();
        break;
    case MenuCmd::kJoinTables:
        joinNextTable();
        break;
    default:
        reportCmdNotAvailable();
    }
}

void windowMenuCmd() {
    if (!isCommandItem())
        return;
    // The first four change what the current window shows; the others the whole screen's layout.
    bool wholeScreen = true;
    switch (chosenCmd()) {
    case MenuCmd::kSplitVertical:
        splitWindow(kSplitLeft);
        wholeScreen = false;
        break;
    case MenuCmd::kSplitHorizontal:
        splitWindow(kSplitTop);
        wholeScreen = false;
        break;
    case MenuCmd::kCloseWindow:
        closeWindow();
        wholeScreen = false;
        break;
    case MenuCmd::kNextWindow:
        switchWindow();
        wholeScreen = false;
        break;
    case MenuCmd::kFlipSplit:
        flipSplit();
        break;
    case MenuCmd::kResizeSplit:
        resizeSplit();
        break;
    case MenuCmd::kZoomWindow:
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
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kSpellCheck:
    case MenuCmd::kSpellLanguage:
    case MenuCmd::kSpellMethod:
    case MenuCmd::kSpellDictionary:
    case MenuCmd::kUserDictionary:
    case MenuCmd::kExtraDictionaries:
    case MenuCmd::kSpellSymbols: {
        // The pane's key help needs the status row: a hidden status line shows meanwhile.
        const bool hidden = !g_graphics.statusLineShown;
        std::optional<StatusLineShown> shown;
        if (hidden) {
            shown.emplace();
            calcTextWin();
            redrawScreen();
        }
        runSpellMenu();
        if (hidden) {
            shown.reset();
            calcTextWin();
            redrawScreen();
        }
        break;
    }
    case MenuCmd::kMarkHeadingContents:
    case MenuCmd::kMarkTableContents:
    case MenuCmd::kMarkPictureContents:
        insContentsMark(g_menuChoice.sub);
        break;
    case MenuCmd::kMakeHeadingContents:
    case MenuCmd::kMakeTableContents:
    case MenuCmd::kMakePictureContents:
        makeContents(g_menuChoice.sub);
        break;
    case MenuCmd::kIndexMark:
        editIndexMark(true);
        break;
    case MenuCmd::kMakeIndex:
        makeIndex();
        break;
    case MenuCmd::kMergeField:
        editMergeField(true);
        break;
    case MenuCmd::kLinkMake:
        if (!isReadOnlyState() && g_docWindows.editCtx == kEditMainText)
            editFrame(nullptr, kCodeBox, kBoxHyperText);
        break;
    case MenuCmd::kLinkFollow: {
        FrameObj* frame = nullptr;
        if (findCodeToEdit(&frame) == kCodeBox && frame && frame->ownerCode == kCodeBox)
            followLink(static_cast<BoxObj*>(frame));
        invalidateView(kRepaintView, nullptr, 0);
        break;
    }
    case MenuCmd::kLinkBack:
        goLinkBack();
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kLinkEditMode:
        g_links.followingOn = !g_links.followingOn;
        break;
    case MenuCmd::kRefTargetMake:
        insCrossRef(0);
        break;
    case MenuCmd::kRefTargets:
        browseRefTargets();
        break;
    case MenuCmd::kRefMake:
        insCrossRef(1);
        break;
    case MenuCmd::kRefUpdate:
        makeCrossRefs();
        break;
    case MenuCmd::kSort:
        if (!isReadOnlyState())
            runSortDlg();
        break;
    case MenuCmd::kBlockSum:
    case MenuCmd::kBlockAverage:
        blockCalcCmd(g_menuChoice.sub);
        if (isBlockMarked())
            endBlockMode();
        break;
    case MenuCmd::kMakeMerge:
        if (g_docWindows.editCtx == kEditMainText)
            runMergeDlg();
        break;
    case MenuCmd::kDbfView:
        viewDbfFile();
        break;
    case MenuCmd::kQuickCorrectList:
    case MenuCmd::kQuickCorrectBeep:
    case MenuCmd::kQuickCorrectOn:
    case MenuCmd::kQuickCorrectSwitch:
        runQcorrMenu(g_menuChoice.sub);
        break;
    case MenuCmd::kEnglishDictionary:
        engKorDictCmd();
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kHanjaDictionary:
        hanjaCharCmd();
        break;
    case MenuCmd::kThesaurusLookup:
    case MenuCmd::kThesaurusSetup:
        runThesaurus(g_menuChoice.sub);
        break;
    default:
        reportCmdNotAvailable();
    }
}

void optionsMenuCmd() {
    if (!isCommandItem())
        return;
    runOptionsItem(g_menuChoice.item, g_menuChoice.sub);
}

void hiddenMenuCmd() {
    if (!isCommandItem())
        return;
    switch (chosenCmd()) {
    case MenuCmd::kFindBackward:
        findAgainReverse();
        break;
    case MenuCmd::kPreviousPlace:
        goSavedPos(0);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kGoToPlace1:
    case MenuCmd::kGoToPlace2:
    case MenuCmd::kGoToPlace3:
    case MenuCmd::kGoToPlace4:
        goQuickMark(static_cast<int>(chosenCmd()) - static_cast<int>(MenuCmd::kGoToPlace1) + 1);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kRememberPlace1:
    case MenuCmd::kRememberPlace2:
    case MenuCmd::kRememberPlace3:
    case MenuCmd::kRememberPlace4:
        setQuickMark(static_cast<int>(chosenCmd()) - static_cast<int>(MenuCmd::kRememberPlace1) + 1);
        invalidateView(kRepaintView, nullptr, 0);
        break;
    case MenuCmd::kEditScreenOnly:
        setEditScreenOnly(!(g_config.get(cfg::kScreenElements) & kCfgElementsHidden));
        break;
    case MenuCmd::kCodePage:
        codeInputInsertCmd();
        break;
    default:
        reportCmdNotAvailable();
    }
}

} // namespace qel
