// The one place that fills the question tables: what the engines (and a few interface modules)
// ask of the floors above them, answered with the toolkit's boxes and prompts, the status line,
// key input, the editing state, the renderer and the window code.
#include "app/shut_down.h"
#include "app/start_services.h"
#include "app/start_up.h"
#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/file_system.h"
#include "base/file_ui_hooks.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_chars.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/search.h"
#include "core/style_table.h"
#include "core/typing_state.h"
#include "core/undelete.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "edit/sub_text.h"
#include "edit/text_tools.h"
#include "edit/typing.h"
#include "gfx/graphics.h"
#include "gfx/popup_stack.h"
#include "lang/dict/jajun_entry.h"
#include "lang/dict/thesaurus.h"
#include "lang/quick_correct.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "render/frame_draw.h"
#include "render/print/fax_device.h"
#include "render/print/pic_out_device.h"
#include "render/print/print_ui_hooks.h"
#include "storage/dbf_source.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/table_import.h"
#include "tools/addons.h"
#include "tools/generated_docs_hooks.h"
#include "tools/hyperlinks.h"
#include "tools/office_ui_hooks.h"
#include "tools/text_echo.h"
#include "ui/files/choice_menu.h"
#include "ui/files/doc_commands.h"
#include "ui/format/style_dialog.h"
#include "ui/input/auto_switch.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_dialogs.h"
#include "ui/input/keyboard_map.h"
#include "ui/lang/hanja_list.h"
#include "ui/lang/qcorr_dialogs.h"
#include "ui/lang/spell_check.h"
#include "ui/lang/spell_dialogs.h"
#include "ui/lang/tips_window.h"
#include "ui/macros/macro_dialogs.h"
#include "ui/menus/menu_choice.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/options/screen_options.h"
#include "ui/print/page_setup_dialog.h"
#include "ui/print/pic_out_dialog.h"
#include "ui/print/print_dialog.h"
#include "ui/print/print_preview.h"
#include "ui/print/printer_setup.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/services/service_table.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"
#include "ui/tools/calendar_box.h"
#include "ui/tools/dbf_browser.h"
#include "ui/tools/generated_docs_dialogs.h"
#include "ui/tools/phone_book.h"
#include "ui/x11/x_front_end.h"
#include "ui/x11/x_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include <cstdio>

namespace qel {

using namespace literals;

namespace {

void showRecordProgress(uint32_t done, uint32_t total) {
    char text[64];
    std::snprintf(text, sizeof text, " %lu/%lu 읽는중 "_jh, static_cast<unsigned long>(done),
                  static_cast<unsigned long>(total));
    drawStatusRight(text);
}

// A database table is shown for choosing its records and fields while the window still holds its
// document; a worksheet needs no choice.
int chooseImportedPart(const OpenAsInfo& info) {
    if (info.kind == kOpenAsWorksheet)
        return 1;
    setExtCode(info.codeSet);
    if (!openDbfFile(kDbfPlainTable, info.source.c_str()))
        return 0;
    markAllRecs();
    if (browseDbf(kBrowseLoad) != 1) {
        closeDbfFile();
        return setError(kErrCancelled), 0;
    }
    closeDbfView();
    return 1;
}

// A worksheet becomes a table at the cursor; the chosen records of the open database table become
// one paragraph each.
int importOtherFile(const OpenAsInfo& info, int mode) {
    if (info.kind == kOpenAsWorksheet)
        return importWorksheet(info.source.c_str());
    if (!g_dbfSource.isOpen())
        return setError(kErrCancelled), 0;
    const int result = importDbfRecords(mode == kLoadInsert, showRecordProgress);
    redrawStatusLine();
    return result;
}

constexpr int kDirPromptWidth = 50;
constexpr int kPasswordPromptWidth = 40;

int askFileYesNo(const std::string& question, int defaultItem) {
    return askYesNo(question.c_str(), defaultItem);
}

bool promptFileDir(const std::string& question, std::string& dir, int helpTopic) {
    std::string answer = dir;
    if (promptFileName(question.c_str(), kEditDir, kDirPromptWidth, answer, 0, 0, helpTopic) == kKeyEscape)
        return false;
    dir = answer;
    return true;
}

int promptPassword(void*, const char* prompt, TextCode* text, std::size_t maxLength) {
    const int width = static_cast<int>(std::min<std::size_t>(maxLength, kPasswordPromptWidth));
    return promptInput(prompt, kEditWide | kEditHidden, width, text, 0, 0, help_topic::kPassword);
}

int cursorIndex() {
    return g_editState.cursorPara ? g_editState.cursorIndex : -1;
}

int codeBeforeCursor() {
    const EditState& state = g_editState;
    if (!state.cursorPara || state.cursorIndex <= 0)
        return 0;
    return paraText(state.cursorPara)[state.cursorIndex - 1];
}

// The box whose cells the table editor or a cell-size mode works on; null outside them.
const BoxObj* cellModeBox() {
    return g_tableCtx.cellMode ? g_tableCtx.box : nullptr;
}

// The cursor paragraph's text from `start` up to the cursor, as the automatic Hangul/English
// switching compares it with the retyped word.
int textBeforeCursor(int start, TextCode* out, int max) {
    const EditState& state = g_editState;
    if (!state.cursorPara || start < 0)
        return 0;
    const TextCode* text = paraText(state.cursorPara);
    int n = 0;
    for (int i = start; i < state.cursorIndex && n < max; ++i)
        out[n++] = text[i];
    return n;
}

bool replaceBeforeCursor(int count, const TextCode* codes, int n) {
    EditState& state = g_editState;
    if (!state.cursorPara || count < 0 || count > state.cursorIndex)
        return false;
    return replaceParaText(state.cursorPara, state.cursorIndex - count, state.cursorIndex, codes, n);
}

// Alt+= retypes the last word: typing turns to insert mode and the word's codes go, so the
// replayed keys take their place.
bool deleteForRetype(int start, int count) {
    EditState& state = g_editState;
    if (!state.cursorPara || start < 0 || count < 0 || start + count > state.cursorPara->length - 1)
        return false;
    if (!(g_typing.mode & kTypingInsert)) {
        g_typing.mode |= kTypingInsert;
        redrawStatusLine();
    }
    setCursor(state.cursorPara, start);
    return count == 0 || delAtCursor(count, false, true, false);
}

// Quick correction where typing and the automatic Hangul/English switching ask for it, and the
// switching's view of the typed word.
void installQcorrHooks() {
    g_inputMethod.hooks.quickCorrAtCursor = quickCorrAtCursor;
    setQcorrKeyConverter(convKeysToHangul);
    AutoSwitchHooks& hooks = g_autoSwitch.hooks;
    hooks.textBeforeCursor = textBeforeCursor;
    hooks.replaceBeforeCursor = replaceBeforeCursor;
    hooks.deleteAt = deleteForRetype;
    hooks.lookupQcorrTail = [](const TextCode* text, int length, int& englishLength, int& koreanLength) {
        QcorrEntry rule;
        if (lookupQcorrTail(text, length, rule, 0) != 0)
            return -1;
        englishLength = rule.wrongLength;
        koreanLength = rule.rightLength;
        return 0;
    };
    hooks.lookupQcorrWord = [](const TextCode* text, int length) {
        int start = 0;
        int matched = 0;
        return lookupQcorrWord(text, length, start, matched) == 1 ? 0 : -1;
    };
    syncQcorrSettings();
}

int keyHelpMode() {
    if (g_qcorr.listOpen)
        return kKeyHelpQcorrList;
    if (openPopupCount() > 0)
        return kKeyHelpDialog;
    if (g_lineDraw.lineDrawMode)
        return kKeyHelpLineDraw;
    if (const BoxObj* box = cellModeBox()) {
        if (g_tableCtx.blockActive)
            return kKeyHelpCellBlock;
        switch (box->boxKind) {
        case kBoxTable:
            return kKeyHelpTable;
        case kBoxTextBox:
            return kKeyHelpTextBox;
        case kBoxTextButton:
        case kBoxHyperText:
            return kKeyHelpTextButton;
        default:
            return kKeyHelpOtherBox;
        }
    }
    return g_docWindows.editCtx == kEditTable ? kKeyHelpTable : kKeyHelpNone;
}

int boxKind() {
    if (const BoxObj* box = cellModeBox())
        return box->boxKind;
    return g_docWindows.editCtx == kEditTable ? kBoxTable : kBoxNone;
}

void cursorPlace(CursorPlace& out) {
    const EditState& state = g_editState;
    const LinePos& pos = state.cursorPos;
    out.page = pos.page;
    out.column = pos.column;
    out.y = pos.y;
    out.x = state.caretX;
    out.lineNumber = state.cursorLineNo;
    out.columnCount = getPageColumnCount(pos.page);
    const std::vector<PageRec>& pages = curDocSlot().pageTable;
    const bool numbered = pos.page >= 0 && static_cast<std::size_t>(pos.page) < pages.size() &&
                          pages[static_cast<std::size_t>(pos.page)].pageNumber > 0;
    out.pageNumber = numbered ? pages[static_cast<std::size_t>(pos.page)].pageNumber : pos.page + 1;
}

// The control code at the cursor other than the paragraph end, -1 when the cursor stands on text.
int codeAtCursor() {
    const EditState& state = g_editState;
    if (!state.cursorPara || state.cursorIndex < 0 || state.cursorIndex >= state.cursorPara->length)
        return -1;
    const TextCode code = paraText(state.cursorPara)[state.cursorIndex];
    return isCtrlCode(code) && code != kCodeParaEnd ? code : -1;
}

const char* cursorStyleName() {
    const ParaNode* para = g_editState.cursorPara;
    return para ? getStyle(para->style).name.data() : "";
}

// The name of the code at the cursor with its detail (a header's pages, a bookmark's end).
const char* cursorCodeName(int code) {
    static std::array<char, 64> name;
    name[0] = 0;
    if (codeAtCursor() == code)
        getCodeName(paraText(g_editState.cursorPara) + g_editState.cursorIndex, name.data(),
                    static_cast<int>(name.size()), kCodeNamePlain);
    return name.data();
}

void installModeQueries() {
    EditorModeQueries& q = g_editorModes.queries;
    q.blockMode = [] { return static_cast<int>(g_editState.blockMode); };
    q.insertMode = [] { return (g_typing.mode & kTypingInsert) != 0; };
    q.lineProtected = [] { return (g_typing.mode & kTypingProtected) != 0; };
    q.tempKeyboard = [] { return g_inputMethod.tempKeyboard; };
    q.codeAtCursor = codeAtCursor;
    q.styleName = cursorStyleName;
    q.codeName = cursorCodeName;
    q.windowZoomed = [] { return g_docWindows.winZoomed; };
    // The English-Korean dictionary window opened from the spelling prompt has the status row.
    q.bottomPaneOpen = [] {
        return g_docWindows.bottomPaneOpen && !(g_spellCheck.paneOpen && g_spellCheck.paneState == kPaneNone);
    };
    q.canUndelete = [] { return g_undelete.count > 0; };
    q.keyHelpMode = keyHelpMode;
    q.boxKind = boxKind;
    q.cellBlockMarked = [] { return cellModeBox() && g_tableCtx.blockActive; };
    q.cursorPlace = cursorPlace;
    q.optionChecked = optionCheckMark;
    q.dictionaryInstalled = [](int kind) {
        constexpr std::array<int, 4> kFileOfKind = {kDictFileSpelling, kDictFileThesaurus, kDictFileEngKor,
                                                    kDictFileHanja};
        return kind >= 0 && kind < static_cast<int>(kFileOfKind.size()) &&
               g_editorModes.dictPresent[static_cast<std::size_t>(kFileOfKind[static_cast<std::size_t>(kind)])];
    };
}

} // namespace

void installQuestionTables() {
    setMsgBoxHook(msgBox);

    DocUiHooks& doc = g_docUiHooks;
    doc.askYesNo = askYesNo;
    doc.chooseItem = runChoiceMenu;
    doc.chooseStyle = [](const char* title, int helpTopic, int current) {
        return styleListBox(title, nullptr, helpTopic, false, current);
    };
    doc.keyWaiting = kbdKeyWaiting;

    g_fileUiHooks.askYesNo = askFileYesNo;
    g_fileUiHooks.promptDir = promptFileDir;
    setPasswordUiHooks({promptPassword, nullptr});
    g_openAsHooks.chooseReadMethod = chooseReadMethod;
    g_openAsHooks.importFile = importOtherFile;
    g_openAsHooks.chooseImport = chooseImportedPart;
    g_openAsHooks.askCodeSet = [](int current) { return pickExtCode(current) ? int{g_codeConvState.extCodeKind} : -1; };
    g_openAsHooks.textImported = [](const OpenAsInfo& info) { noteTextImported(info.codeSet); };
    g_openAsHooks.untitledImported = noteUntitledImport;

    MacroDlgHooks macros;
    macros.pickSlot = pickMacroSlotDlg;
    macros.askRepeatCount = askMacroRepeatCount;
    setMacroDlgHooks(macros);

    OfficeUiHooks& office = g_officeUiHooks;
    office.runCalendar = runCalendarBox;
    office.repaintDoc = redrawScreen;
    installDbfBrowserHooks();
    installFaxBoxHooks();
    g_genUiHooks.chooseDestination = chooseGenDestination;
    g_genUiHooks.askFileName = askGenFileName;
    office.typeChar = [](TextCode code) { insCharAtCursor(code, kCompFinished); };
    office.escPressed = [] {
        if (!isKeyPending())
            return false;
        const KeyCode key = waitKeyNoHelp();
        if (key == kKeyEscape)
            return true;
        ungetKey(key);
        return false;
    };
    LinkUiHooks& links = g_links.hooks;
    links.openDoc = openDocByLink;
    // A document may come from anyone: its macro plays only when the user says so each time.
    links.allowMacro = [](const char* macroName) {
        using namespace literals;
        const std::string question = "매크로 \""_jh + std::string(macroName) + "\"를 실행할까요?"_jh;
        return askYesNo(question.c_str(), 1) == 0;
    };
    g_messageBox.hooks.echoMessage = echoMessage;
    // A notice of the document reader: one the user reads and closes, or one shown for a while.
    g_docFileUiHooks.showNotice = [](const char* text, int helpTopic, int seconds) {
        if (seconds > 0)
            showTimedNotice(text, seconds);
        else
            showMsgBox(text, kKeyEscape, kKeyReturn, helpTopic);
    };
    g_macros.hooks.addonRunning = [] { return g_addons.moduleRunning; };

    StatusLineHooks status;
    status.redraw = drawStatusLine;
    status.redrawRight = drawStatusStyle;
    status.drawClock = drawClockOnStatusLine;
    status.showInputText = showInputTextOnStatusLine;
    setStatusLineHooks(status);
}

void installEditorHooks() {
    installQcorrHooks();
    g_inputMethod.hooks.openQuoteBeforeCursor = openQuoteBeforeCursor;
    syncQuoteOptions();
    installSpellDialogs();
    KeyInputHooks& k = g_keyInput.hooks;
    k.cursorIndex = cursorIndex;
    k.codeBeforeCursor = codeBeforeCursor;
    k.pictureOutKey = [](KeyCode) { keyHookStub(); };
    k.trackHelpPress = [] {
        syncPointerWithMouseKey();
        const int width = g_graphics.screen.width;
        return trackPress(width - kHelpCornerWidth, 0, kHelpCornerWidth, kHelpCornerHeight) == 1;
    };
    installMouseZoneHooks();

    DocWindowHooks& w = g_docWindowHooks;
    w.leaveSubText = leaveSubText;
    w.calcTextWin = calcTextWin;
    w.drawRulersAtCursor = drawRulersAtCursor;
    w.refreshView = refreshView;
    w.moveCursorByKeys = [](int count) { return static_cast<int>(runKeyTableUntilOther(count)); };
    w.openBottomPane = openBottomPane;
    w.closeBottomPane = closeBottomPane;
    w.replaceAtCursor = [](const TextCode* text, int n) { return replStrAtCursor(text, n) != 0; };
    w.enterSubText = [](void* payload, int kind) { return enterSubText(payload, kind, kEnterExisting, true); };
    w.getSubTextLoc = getSubTextLoc;
    w.gotoSubTextLoc = gotoSubTextLoc;
    w.compareEditPos = compareEditPos;
    w.goOtherWindow = switchWindowRedraw;
    w.splitScreen = [] { return splitWindow(kSplitLeft); };

    g_tableEditHooks.enterBoxText = [](BoxObj* box, int kind) { return enterSubText(box, kind, kEnterExisting, true); };
    g_tableEditHooks.pushBackKey = [](int key) { ungetKey(key); };
    g_tableEditHooks.enterCaption = [](FrameObj* frame, int kind, bool isNew) {
        return enterSubText(frame, kind, isNew ? kEnterNew : kEnterExisting, false);
    };

    g_searchHooks.enterSubText = [](const SearchPlace& place) {
        SubTextPos loc;
        loc.kind = place.kind;
        loc.holderPara = place.holderPara;
        loc.holderIndex = place.holderIndex;
        gotoSubTextLoc(loc);
        return g_docWindows.editCtx == kEditSubText && g_docWindows.subText.kind == place.kind;
    };

    g_serviceTable.runBlockCmd = runBlockCmd;
    // The devices and the start directory belong to this floor; a module reads them here.
    setStartStateEntries(&g_devices.started, &g_shutDown.startDrive, &g_shutDown.startDir);

    installModeQueries();
    installKeyboardDialogs();
    installKeyboardMapHooks();
    installHanjaHooks();
    g_menuHandlers = defaultMenuHandlers();
    setXResizeHandler(handleWinResize);
}

// --- The renderer and printing -----------------------------------------------------------------
// The view repaint holds off while a dialog is open; printing and drawing read their stop keys,
// show their messages, run the picture-file set-up and the preview, and switch the window between
// the documents of a chain through the interface and the editor.

namespace {

// A fax or tips setting goes into the window settings at once, and into their file once one was read.
bool keepWindowSetting(std::string_view key, std::string_view value) {
    setXIniValue(key, value);
    return g_xSettings.userDir.empty() || saveXSettings();
}

bool readTipsSetting(std::string_view key, std::string& value) {
    return getXIniValue(key, value) && !value.empty();
}

} // namespace

void installRenderHooks() {
    PrintUiHooks& p = g_printUiHooks;
    p.readKey = waitKeyNoHelp;
    p.unreadKey = ungetKey;
    p.inputPending = isKeyPending;
    p.showProgress = drawPrintProgress;
    p.setUpPicOut = runPicOutDialog;
    p.askPrintFileName = askPrnFileName;
    p.runPreview = runPreview;
    p.confirmLeaveDoc = confirmSaveDoc;
    p.openDoc = openDocNamed;
    p.redrawScreen = redrawScreen;
    p.keepFaxSetting = keepWindowSetting;
    setPreviewHooks(PreviewHooks{pageSetupDlg, printerSetupDlg});
    // The equation pane's message line runs from x 8 to x 639 with its top at y 16.
    setEqnMessageDrawer([](const char* message) { drawStrAt(8, 639, 16, 0, message, 0); });
}

void takeFaxSettings() {
    FaxSettings& fax = g_faxState.settings;
    getXIniValue("faxcmd", fax.command);
    getXIniValue("faxphone", fax.phone);
    getXIniValue("faxetc", fax.extra);
}

void takeTipsSettings() {
    setTipsSettingsHooks(TipsSettingsHooks{readTipsSetting, keepWindowSetting});
}

} // namespace qel
