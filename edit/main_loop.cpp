#include "edit/main_loop.h"

#include "base/current_dir.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/kana_command.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "core/sel_text.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "core/undelete.h"
#include "edit/block_select.h"
#include "edit/command_dispatch.h"
#include "edit/doc_windows.h"
#include "edit/edit_ctx.h"
#include "edit/hanja_commands.h"
#include "edit/options_commands.h"
#include "edit/pointer_pick.h"
#include "edit/table_edit.h"
#include "edit/typing.h"
#include "edit/undelete_cycle.h"
#include "edit/win_bars.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "objects/object_services.h"
#include "objects/table_ctx.h"
#include "render/frame_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tools/addons.h"
#include "ui/files/choice_menu.h"
#include "ui/files/doc_commands.h"
#include "ui/files/quick_jump.h"
#include "ui/format/quick_shape.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/win_frame.h"
#include "ui/tools/addon_dialogs.h"

#include <algorithm>
#include <array>
#include <string>

namespace qel {

using namespace literals;

MainLoopState g_mainLoop;

void resetMainLoop() {
    g_mainLoop = MainLoopState{};
}

namespace {

constexpr int kFileNameCells = 50;

// Shift+F5 in a table starts the table key loop with a cell block.
void tableEditKey() {
    startCellBlockKey();
}

// Enter, F9 and Del are active in a read-only text so that Enter can follow a hypertext link; the
// edits themselves are refused here.
void enterTableKey() {
    if (followLinkAtCursor()) {
        invalidateView(kRepaintView, nullptr, 0);
        return;
    }
    if (!isReadOnlyState())
        enterKey();
}

void pasteAskKey() {
    if (!isReadOnlyState())
        pasteScrap(true, nullptr, nullptr);
}

void deleteKey() {
    if (!isReadOnlyState())
        deleteChar();
}

void columnJumpLeft() {
    columnJump(-1);
}

void columnJumpRight() {
    columnJump(1);
}

// Ctrl+A: plain, superscript, subscript, plain again, stepping from the shape typing would use;
// interned at the next insertion.
void cycleSuperSub() {
    EditState& state = g_editState;
    if (state.pendingCharShapeIdx >= 0)
        state.pendingCharShape = getCharShape(state.pendingCharShapeIdx);
    uint8_t& attributes = state.pendingCharShape.attributes;
    const uint8_t script = attributes & (kAttrSuperscript | kAttrSubscript);
    attributes &= static_cast<uint8_t>(~(kAttrSuperscript | kAttrSubscript));
    if (script == 0)
        attributes |= kAttrSuperscript;
    else if (script == kAttrSuperscript)
        attributes |= kAttrSubscript;
    state.pendingCharShapeIdx = -1;
}

} // namespace

const std::array<EditKey, kEditKeyCount + 1> EditKeyTable = {{
    {331, moveCharLeft},         // Left
    {333, moveCharRight},        // Right
    {328, moveLineUp},           // Up
    {336, moveLineDown},         // Down
    {551, moveWordLeft},         // Ctrl+Left
    {553, moveWordRight},        // Ctrl+Right
    {552, moveWordEnd},          // Ctrl+keypad centre
    {329, pageUpKey},            // PgUp
    {337, pageDownKey},          // PgDn
    {547, moveViewTop},          // Ctrl+Home
    {555, moveViewBottom},       // Ctrl+End
    {549, moveDocTop},           // Ctrl+PgUp
    {557, moveDocEnd},           // Ctrl+PgDn
    {327, moveLineStart},        // Home
    {335, moveLineEnd},          // End
    {519, scrollViewLeft},       // Shift+Left
    {521, scrollViewRight},      // Shift+Right
    {516, scrollViewUp},         // Shift+Up
    {524, scrollViewDown},       // Shift+Down
    {515, moveParaStart},        // Shift+Home
    {523, moveParaEnd},          // Shift+End
    {517, shiftPageUpKey},       // Shift+PgUp
    {525, shiftPageDownKey},     // Shift+PgDn
    {579, columnJumpLeft},       // Alt+Home
    {587, columnJumpRight},      // Alt+End
    {548, moveLineUp},           // Ctrl+Up
    {556, moveLineDown},         // Ctrl+Down
    {13, enterTableKey},         // Enter
    {323, convCharAtCursor},     // F9
    {339, deleteKey},            // Del
    {8, backspaceChar},          // Backspace
    {20, deleteWordRight},       // Ctrl+T
    {559, deleteWordRight},      // Ctrl+Del
    {127, deleteWordLeft},       // Ctrl+Backspace
    {277, deleteToLineEnd},      // Alt+Y
    {25, deleteLine},            // Ctrl+Y
    {1, cycleSuperSub},          // Ctrl+A
    {9, tabKey},                 // Tab
    {338, insertKey},            // Ins
    {526, toggleInsertMode},     // Shift+Ins
    {317, blockKey},             // F3
    {318, areaKey},              // F4
    {368, registerHanjaWordCmd}, // Alt+F9: add a Hanja word
    {2, pasteAskKey},            // Ctrl+B: paste asking block or area
    {584, pointerModeCmd},       // Alt+keypad centre: pointer mode
    {344, tableEditKey},         // Shift+F5: table cell editing
    {358, insHanjaByRadical},    // Ctrl+F9: Hanja by radical
    {577, toolboxListCmd},       // Alt+Esc: toolbox list
    {0, nullptr},
}};

const EditKey* findEditKey(KeyCode key, int count) {
    count = std::clamp(count, 0, kEditKeyCount);
    const auto low = static_cast<uint16_t>(key);
    for (int i = 0; i < count; ++i) {
        const EditKey& entry = EditKeyTable[static_cast<std::size_t>(i)];
        if (static_cast<uint16_t>(entry.key) == low)
            return &entry;
    }
    return nullptr;
}

bool runKeyTable(KeyCode key, int count) {
    const EditKey* entry = findEditKey(key, count);
    EditState& state = g_editState;
    if (!entry || !state.cursorPara)
        return false;
    if (state.blockMode != kBlockNone)
        invalidateView(kRepaintPending, state.cursorPara, state.cursorLine);
    entry->handler();
    return true;
}

KeyCode runKeyTableUntilOther(int count) {
    for (;;) {
        scrollToCursor();
        const KeyCode key = getInputKey(0, 0, kCaretText);
        if (!runKeyTable(key, count))
            return key;
    }
}

int activeKeyCount() {
    return g_editorModes.readOnlyWindow ? kReadOnlyKeyCount : kEditKeyCount;
}

namespace {

void saveBlockAsFile() {
    std::string name;
    if (promptFileName("블록을 저장할 파일이름은?"_jh, kEditFileWrite, kFileNameCells, name, 0, 0,
                       help_topic::kSaveBlock) != kKeyEscape &&
        !name.empty())
        saveDocFile(name.c_str(), kSaveBlock, kFileKindDocV300, true, false);
    g_fileSysState.fileListChanged = true;
}

} // namespace

void runBlockCmd(int n) {
    switch (n) {
    case kBlockUndelete:
        restoreDeleted();
        break;
    case kBlockCopy:
    case kBlockCut:
        if (copyCutBlock(n == kBlockCopy ? kScrapCopy : kScrapCut))
            offerScrapToClipboard();
        break;
    case kBlockPaste:
        pasteScrap(false, nullptr, nullptr);
        break;
    case kBlockDelete:
        deleteBlockToBuffers();
        break;
    case kBlockInsertFile:
        if (!isReadOnlyState())
            insertDocFileCmd();
        break;
    case kBlockSaveAsFile:
        saveBlockAsFile();
        break;
    case kBlockCopyLine:
    case kBlockCutLine:
        if (!isReadOnlyState() || n == kBlockCopyLine) {
            if (copyCutLine(n == kBlockCopyLine ? kScrapCopy : kScrapCut))
                offerScrapToClipboard();
        }
        break;
    default:
        break;
    }
}

void quitCmd() {
    if (confirmQuit())
        g_mainLoop.quit = true;
}

void handleWinResize(int width, int height) {
    leaveSubText(true);
    resizeScreen(width, height);
    GraphicsState& g = g_graphics;
    g.statusLineTop = g.statusLineShown ? height - 15 : height + 1;
    setSplitPos(width / 2, height / 2);
    redrawScreen();
}

bool runMouseRightZones(KeyCode key) {
    // A right-button press reaches the loop as Esc; the event it came from tells it from the key.
    if (!isRightButtonEscape(key))
        return false;
    const int rows = getToolboxRows();
    if (g_config.get(cfg::kToolbox) && rows > 0) {
        const int top = g_keyInput.options.menuBarShown ? kMenuBarRows : 0;
        const int y = g_keyInput.mouseY;
        const int right = std::min(g_docWindows.toolboxButtons, std::max(getScreenWidth() / kToolboxButtonWidth, 1)) *
                          kToolboxButtonWidth;
        if (y >= top && y < top + rows * kToolboxRowHeight && g_keyInput.mouseX < right) {
            if (editToolbox())
                redrawScreen();
            return true;
        }
    }
    if (!addonList(kAddonPrograms).empty() && isOnAddonBar(g_keyInput.mouseX, g_keyInput.mouseY)) {
        pickAndRunAddon();
        return true;
    }
    return false;
}

namespace {

// Inserts one of the blank and hyphen codes the loop types itself and steps over it.
void insertLoopCode(int code) {
    EditState& state = g_editState;
    if (isReadOnlyState() || !state.cursorPara)
        return;
    if (!insCodeAtCursor(code))
        return;
    relayoutPara(state.cursorPara, state.cursorLine);
    setCursor(state.cursorPara, state.cursorIndex + CtrlCodeLengths[code]);
}

// Alt+A: the typing shape becomes the paragraph style's, or style 0's when it already is that.
void typingShapeFromStyle() {
    EditState& state = g_editState;
    if (!state.cursorPara)
        return;
    int shape = getStyle(state.cursorPara->style).charShape;
    if (state.pendingCharShape == getCharShape(shape))
        shape = getStyle(0).charShape;
    state.pendingCharShape = getCharShape(shape);
    state.pendingCharShapeIdx = static_cast<int16_t>(shape);
}

void runQuickJumpKey() {
    std::string drive = g_curDirState.curDriveStr;
    std::string dir;
    getCurDir(drive, dir);
    std::string ext;
    if (runQuickJumpDlg(drive, dir, &ext))
        openDocCmd(("*" + ext).c_str());
}

// A press in the rows of the horizontal ruler, which the quick paragraph adjustments handle.
constexpr int kRulerRows = 18;

bool isPressOnRuler() {
    const int y = g_keyInput.mouseY;
    return !isReadOnlyState() && (g_config.get(cfg::kRulers) & kCfgHorizontalRuler) && y < g_docView.y &&
           y >= g_docView.y - kRulerRows;
}

bool isPressInView() {
    const int x = g_keyInput.mouseX;
    const int y = g_keyInput.mouseY;
    return x >= g_docView.x && x < g_docView.x + g_docView.width && y >= g_docView.y &&
           y < g_docView.y + g_docView.height;
}

// A press in the current window: on its ruler it adjusts the paragraph, outside the view it goes to
// the status line and the scroll arrows, and elsewhere it places the cursor or starts a block.
void pressInWindow() {
    if (isPressOnRuler()) {
        paraAttrCmd(0, kKeyMousePress);
        return;
    }
    if (!isPressInView() && clickWinBars())
        return;
    if (KeyCode unused = dragSelect(false))
        ungetKey(unused);
}

// Presses on the hot regions (the toolbox buttons among them) run them and presses on the menu bar
// go to the menus; a press in the other window of a split screen makes it current as it is shown
// and is then handled there like every other press.
void mousePress() {
    if (clickMouseZone())
        return;
    if (!isPressOnRuler() && g_keyInput.options.menuBarShown && g_keyInput.mouseY < kMenuBarRows) {
        runCmdKey(kKeyMousePress);
        return;
    }
    if (isInOtherWindow(g_keyInput.mouseX, g_keyInput.mouseY))
        switchWindowAsShown();
    pressInWindow();
}

bool isMainText() {
    return g_docWindows.editCtx == kEditMainText;
}

// The keys the loop handles itself; false when the key is none of them.
bool runLoopKey(KeyCode key) {
    switch (key) {
    case kKeyCtrlD:
        runBlockCmd(kBlockCutLine);
        return true;
    case kKeyCtrlF:
        runBlockCmd(kBlockCopyLine);
        return true;
    case kKeyCtrlR:
        relayoutDoc();
        invalidateView(kRepaintView, nullptr, 0);
        return true;
    case kKeyCtrlS:
        emptyScrap();
        return true;
    case kKeyCtrlMinus:
        insertLoopCode(kCodeSoftHyphen);
        return true;
    case kKeyCtrlSpace:
        insertLoopCode(kCodeNoBreakBlank);
        return true;
    case kKeyAltSpace:
        insertLoopCode(kCodeFixedBlank);
        return true;
    case kKeyAltQ:
        runQuickJumpKey();
        return true;
    case kKeyAltR:
        discardInput();
        redrawScreen();
        repaintEqnPreview();
        return true;
    case kKeyAltA:
        typingShapeFromStyle();
        return true;
    case kKeyAltF3:
    case kKeyAltF4:
        if (isMainText())
            openRecentFileCmd(key == kKeyAltF3);
        return true;
    case kKeyShiftEsc:
    case kKeyCtrlEsc:
        if (!isMainText())
            leaveSubText(false);
        return true;
    case kKeyShiftPadMinus:
    case kKeyShiftPadPlus:
        stepZoom(key);
        return true;
    case kKeyAltUp:
    case kKeyAltDown:
        moveCellKey(key == kKeyAltUp ? kKeyUp : kKeyDown);
        return true;
    case kKeyAltLeft:
        // In a table the cell on the left; elsewhere the previous column of the page.
        if (!moveCellKey(kKeyLeft))
            columnJump(-1);
        return true;
    case kKeyAltRight:
        if (!moveCellKey(kKeyRight))
            columnJump(1);
        return true;
    case kKeyMousePress:
        mousePress();
        return true;
    case kKeyMouseRelease:
    case kKeyMouseDrag:
        // A marker taken on the ruler follows the pointer; the scroll bars and the status line
        // would take the others, but the window bars are not drawn yet.
        if (isRulerDragOn())
            paraAttrCmd(0, key);
        return true;
    case kKeySelectionReady:
        pasteSelText();
        return true;
    default:
        return false;
    }
}

void handleCommandKey(KeyCode key) {
    if (key == kKeyLeft) {
        moveCharLeftEx();
        return;
    }
    if (key == kKeyRight) {
        moveCharRightEx();
        return;
    }
    if (runKeyTable(key, activeKeyCount()) || runLoopKey(key) || runMouseRightZones(key))
        return;
    if (key == kKeyShiftF6)
        key = kKeyF12;
    else if (key == kKeyCtrlF4)
        key = kKeyF11;
    runCmdKey(key);
}

} // namespace

void mainLoop() {
    MainLoopState& loop = g_mainLoop;
    loop.quit = false;
    EditorModes& modes = g_editorModes;
    if (modes.settings.viewOnly)
        modes.readOnlyWindow = true;
    while (!loop.quit) {
        // The row heights follow what the last key did to the edited cell's text.
        if (g_docWindows.editCtx == kEditTable && g_tableCtx.box) {
            updateCellHeight(g_tableCtx.box, g_tableCtx.curCell);
            relayoutTable(0);
            followEditedBoxSize();
        }
        const KeyCode key = getInputKey(0, 0, kCaretText);
        const int state = g_keyInput.compState;
        if (state != kCompCommand) {
            if (!modes.readOnlyWindow)
                insCharAtCursor(static_cast<TextCode>(key), state);
            else
                handleCommandKey(key);
            continue;
        }
        handleCommandKey(key);
    }
}

} // namespace qel
