/*
 * Shows one macro at a time as a grid of key names and lets the user edit or record its keys.
 * editMacrosCmd copies the slots, opens the box and runs MacroEditor, whose loop passes keys to
 * editKey or, in record mode, hands over to recordKeys. Changes go to the working copy and set
 * m_changed; leave writes the copy back to g_macros on a yes. The current slot and the clipboard
 * live in g_macros.editor instead, so they outlast the editor whatever the answer. Drawing code
 * must hide the cursor before cells or the scroll position change.
 */
#include "ui/macros/macro_editor.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/macros/macro_dialogs.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace qel {

using namespace qel::literals;

namespace {

using MacroSlots = std::array<MacroRec, kMacroSlotCount>;

// The box and its grid, in pixels inside the box.
constexpr int kBoxWidth = 280;
constexpr int kBoxHeight = 200;
constexpr int kTitleBarHeight = 17;
constexpr int kBottomLineY = 180;
constexpr int kBottomRowY = 182;
constexpr int kGridX = 4;
// Ten rows of 16 pixels from y 19 end at 179, just above the line at 180, and five columns of 56
// fill the box width of 280. Changing one size means checking these sums.
constexpr int kGridY = 19;
constexpr int kColumnStep = 56;
constexpr int kCellWidth = 48;
constexpr int kRowHeight = 16;
constexpr int kKeysPerRow = 5;
constexpr int kShownRows = 10;
constexpr int kShownKeys = kKeysPerRow * kShownRows;
constexpr int kScrolledHeight = (kShownRows - 1) * kRowHeight;
constexpr int kCellChars = 6;

constexpr int kSlotLabelX = 8;
constexpr int kPositionX = 72;
constexpr int kRecordLabelX = 136;
constexpr int kModeLabelX = 240;

// The bit of a stored shift byte that stands for the Insert state.
constexpr uint8_t kInsertStateBit = 0x80;

// Indexed by slot number, so slot 9 shows as 0 and slot 10 as -.
constexpr char kSlotChars[kMacroSlotCount + 1] = "1234567890-";

// A key as its cell shows it, six characters: a printable character after two blanks, the blank
// as "Space", any other key by its name centred, a key without a name blank.
std::array<char, kCellChars + 1> cellText(KeyCode code) {
    std::array<char, kCellChars + 1> text{};
    std::fill_n(text.begin(), kCellChars, ' ');
    if (code > ' ' && code < 127) {
        text[2] = static_cast<char>(code);
        return text;
    }
    const char* name = code == ' ' ? "Space" : keyNameOf(code);
    if (name) {
        // Names longer than six characters are cut. A three-letter name starts at (6 - 3) / 2 = 1;
        // the seventh byte stays zero as the terminator.
        const std::size_t n = std::min<std::size_t>(std::strlen(name), kCellChars);
        std::copy_n(name, n, text.begin() + (kCellChars - static_cast<int>(n)) / 2);
    }
    return text;
}

class MacroEditor {
public:
    explicit MacroEditor(MacroSlots& work) : m_work(work) {}

    void run() {
        // The clip width is that of the popup editMacrosCmd has already opened, so the box must
        // exist before run is called.
        m_right = g_graphics.current.clipW - 1;
        drawFrame();
        resetView();
        HelpTopicGuard help(help_topic::kMacroEditor);
        while (!m_done) {
            if (m_record)
                recordKeys();
            else
                editKey(getKey(0, 0, kCaretNone));
        }
    }

private:
    // Looked up afresh because PgUp, PgDn and the Alt keys change the current slot during the run.
    MacroRec& slot() { return m_work[static_cast<std::size_t>(g_macros.editor.slot)]; }

    // The edit loop's keys.
    void editKey(KeyCode key) {
        MacroEditorMemory& memory = g_macros.editor;
        MacroRec& macro = slot();
        switch (key) {
        case kKeyLeft:
            if (m_cursor > 0)
                moveCursor(m_cursor - 1);
            break;
        case kKeyRight:
            // The cursor may stand one past the last key, where new keys are appended, but not
            // beyond the last place a macro has.
            if (m_cursor < macro.count && m_cursor < kMacroMaxKeys - 1)
                moveCursor(m_cursor + 1);
            break;
        case kKeyUp:
            moveCursor(std::max(m_cursor - kKeysPerRow, 0));
            break;
        case kKeyDown:
            // With 7 keys and the cursor on index 4, Down goes to min(9, 7, last place) = 7, the
            // append place, rather than into the empty cells.
            if (m_cursor < macro.count - 1)
                moveCursor(std::min({m_cursor + kKeysPerRow, static_cast<int>(macro.count), kMacroMaxKeys - 1}));
            break;
        case kKeyPgUp:
            showSlot((memory.slot + kMacroSlotCount - 1) % kMacroSlotCount);
            break;
        case kKeyPgDn:
            showSlot((memory.slot + 1) % kMacroSlotCount);
            break;
        case kKeyIns:
            m_insert = !m_insert;
            drawModeLabel();
            break;
        case kKeyDel:
            // At the append place there is no key to delete. Cells from the cursor on are redrawn
            // because the later keys move up by one.
            if (m_cursor < macro.count) {
                hideCursor();
                delMacroKey(macro, m_cursor);
                drawKeysFrom(m_cursor);
                drawPosition();
                showCursor();
                m_changed = true;
            }
            break;
        case kKeyAltB:
            m_record = true;
            drawRecordLabel();
            break;
        case kKeyCtrlC:
            // An empty macro is not copied, so it cannot wipe what the clipboard holds. The name
            // is copied along with the keys.
            if (macro.count > 0) {
                memory.clipboard = macro;
                memory.clipboardFull = true;
            }
            break;
        case kKeyCtrlX:
            if (macro.count > 0) {
                memory.clipboard = macro;
                memory.clipboardFull = true;
                macro = MacroRec{};
                changeWholeSlot();
            }
            break;
        case kKeyCtrlV:
            if (memory.clipboardFull) {
                macro = memory.clipboard;
                changeWholeSlot();
            }
            break;
        case '+':
        case '=':
            rename(macro);
            break;
        case kKeyAltN:
            macro = MacroRec{};
            changeWholeSlot();
            break;
        case kKeyAltO:
            if (loadMacroFileCmd(macro))
                changeWholeSlot();
            break;
        case kKeyAltS:
            saveMacroFileCmd(macro);
            break;
        case kKeyEscape:
            leave();
            break;
        default:
            // Relies on the codes from Alt+1 to Alt+- being consecutive in slot order.
            if (key >= kKeyAlt1 && key <= kKeyAltMinus)
                showSlot(key - kKeyAlt1);
            break;
        }
    }

    void rename(MacroRec& macro) {
        std::array<char, kEditLineCodes> name{};
        std::snprintf(name.data(), kMacroNameSize, "%s", macro.name.data());
        const KeyCode key = promptInput("새 매크로 이름은?"_jh, kEditBytes, kMacroNameSize - 1, name.data(), 0, 0,
                                        help_topic::kMacroName);
        if (key != kKeyReturn)
            return;
        setMacroName(macro, name.data());
        changeWholeSlot();
    }

    // Esc: the working copy replaces the program's macros only when the user says so; Esc on the
    // question stays in the editor.
    void leave() {
        if (m_changed) {
            // 0 is yes, a negative answer is Esc, and another value drops the working copy.
            const int answer = askYesNo("편집한 매크로를 등록할까요?"_jh, 0);
            if (answer < 0)
                return;
            if (answer == 0) {
                g_macros.slots = m_work;
                g_macros.changed = true;
            }
        }
        m_done = true;
    }

    // Record mode: keys come straight from the keyboard driver, so that neither the input method
    // nor a running macro sees them, until Alt+B.
    void recordKeys() {
        while (m_record) {
            if (!waitForDriverKey()) {
                setRecord(false);
                return;
            }
            const uint16_t word = kbdReadKey();
            if (word == 0)
                continue;
            const KeyCode code = keyWordToCode(word);
            // Alt+E and Alt+Z, the menu's keys for editing and repeating macros, and the slot keys
            // are skipped, so they cannot become part of a macro through recording.
            if (code == kKeyAltE || code == kKeyAltZ || (code >= kKeyAlt1 && code <= kKeyAltMinus))
                continue;
            if (code == kKeyAltB) {
                setRecord(false);
                return;
            }
            // Insert is recorded like other keys, but it first flips the state, so its own shift
            // byte already carries the new one.
            if (code == kKeyIns)
                m_insertState = !m_insertState;
            // The keyboard's own Insert bit is replaced by m_insertState, which starts off when
            // the editor opens, so a recorded macro does not depend on how the real key stood.
            const auto shiftByte =
                static_cast<uint8_t>((g_input.pcShiftByte & ~kInsertStateBit) | (m_insertState ? kInsertStateBit : 0));
            storeKey(word, shiftByte);
        }
    }

    // The driver's own key test: mouse events and keys pushed back for key input neither end the
    // wait nor come in as keys. False when no key can ever come.
    static bool waitForDriverKey() {
        while (!kbdKeyWaiting()) {
            if (!inputCanArrive())
                return false;
            copyBackExposed();
            waitForInput(-1);
        }
        return true;
    }

    // Puts a key at the cursor and steps on. Inserting makes room with insMacroKey, fills it and
    // redraws what follows; replacing redraws one cell. At the last place a macro has, the cursor
    // stays where it is.
    void storeKey(uint16_t word, uint8_t shiftByte) {
        MacroRec& macro = slot();
        hideCursor();
        if (m_insert || m_cursor >= macro.count - 1) {
            insMacroKey(macro, m_cursor);
            setMacroKey(macro, m_cursor, word, shiftByte);
            drawKeysFrom(m_cursor);
        } else {
            setMacroKey(macro, m_cursor, word, shiftByte);
            drawKey(m_cursor);
        }
        const int next = std::min(m_cursor + 1, kMacroMaxKeys - 1);
        while (next >= m_first + kShownKeys)
            scrollDown();
        m_cursor = next;
        drawPosition();
        showCursor();
        m_changed = true;
    }

    void showSlot(int index) {
        g_macros.editor.slot = index;
        resetView();
    }

    void changeWholeSlot() {
        m_changed = true;
        resetView();
    }

    // The view of a slot shown anew: cursor and first row at the start, record off, insert on.
    void resetView() {
        // Must come first: the inverted cell is found from the old m_cursor and m_first.
        hideCursor();
        m_cursor = 0;
        m_first = 0;
        m_record = false;
        m_insert = true;
        drawTitle();
        drawSlotLabel();
        drawPosition();
        drawRecordLabel();
        drawModeLabel();
        drawKeysFrom(0);
        showCursor();
    }

    void setRecord(bool on) {
        m_record = on;
        drawRecordLabel();
    }

    void moveCursor(int to) {
        hideCursor();
        // Going from index 49 to 50 with m_first 0 scrolls once: m_first becomes 5 and the new
        // cell lies in row (50 - 5) / 5 = 9, the last one shown.
        while (to < m_first)
            scrollUp();
        while (to >= m_first + kShownKeys)
            scrollDown();
        m_cursor = to;
        drawPosition();
        showCursor();
    }

    // The shown rows move by one; the row that comes into view is drawn.
    void scrollDown() {
        // The destination comes first: nine rows move up by 16 pixels. m_first must change before
        // drawRow, which works out its key indices from it.
        vdCopyArea(0, kGridY, 0, kGridY + kRowHeight, kBoxWidth, kScrolledHeight);
        m_first += kKeysPerRow;
        drawRow(kShownRows - 1);
    }
    void scrollUp() {
        vdCopyArea(0, kGridY + kRowHeight, 0, kGridY, kBoxWidth, kScrolledHeight);
        m_first -= kKeysPerRow;
        drawRow(0);
    }

    void drawFrame() {
        const int fg = g_graphics.current.fg;
        vdLine(0, kTitleBarHeight, m_right, kTitleBarHeight, fg);
        vdLine(0, kBottomLineY, m_right, kBottomLineY, fg);
    }

    void drawTitle() {
        const MacroRec& macro = slot();
        setTitleBarColors(true);
        vdFillRect(0, 0, m_right + 1, kTitleBarHeight, g_graphics.current.bg);
        drawStrCentered(0, m_right, 1, 0, macro.name[0] ? macro.name.data() : "이름 없음"_jh);
        setTitleBarColors(false);
    }

    void drawSlotLabel() {
        char text[8];
        std::snprintf(text, sizeof text, "Alt+%c", kSlotChars[g_macros.editor.slot]);
        drawStrAt(kSlotLabelX, kPositionX - 1, kBottomRowY, 0, text, 0);
    }
    void drawPosition() {
        char text[24];
        // On the append place the first number is one above the count, as in 8/7.
        std::snprintf(text, sizeof text, "%d/%d", m_cursor + 1, static_cast<int>(slot().count));
        drawStrAt(kPositionX, kRecordLabelX - 1, kBottomRowY, 0, text, 0);
    }
    void drawRecordLabel() {
        // The label names what Alt+B will do next, so it speaks of the end of input while
        // recording.
        drawStrAt(kRecordLabelX, kModeLabelX - 1, kBottomRowY, 0, m_record ? "@B 입력끝"_jh : "@B 입력시작"_jh, 0);
    }
    void drawModeLabel() { drawStrAt(kModeLabelX, m_right, kBottomRowY, 0, m_insert ? "삽입"_jh : "수정"_jh, 0); }

    // With m_first 5, index 13 is 8 places in: column 3 and row 1, so x is 4 + 3 * 56 = 172 and y
    // is 19 + 16 = 35.
    int cellX(int index) const { return kGridX + (index - m_first) % kKeysPerRow * kColumnStep; }
    int cellY(int index) const { return kGridY + (index - m_first) / kKeysPerRow * kRowHeight; }

    void drawKey(int index) {
        if (index < m_first || index >= m_first + kShownKeys)
            return;
        const MacroRec& macro = slot();
        std::array<char, kCellChars + 1> text{};
        std::fill_n(text.begin(), kCellChars, ' ');
        // Places past the count are drawn as blanks, which clears names left over from a deletion
        // or a longer macro.
        if (index < macro.count) {
            const auto at = static_cast<std::size_t>(index);
            text = cellText(storedKeyCode(macro.keys[at], macro.shiftBytes[at]));
        }
        drawStrAt(cellX(index), cellX(index) + kCellWidth - 1, cellY(index), 0, text.data(), 0);
    }
    void drawKeysFrom(int index) {
        for (int i = std::max(index, m_first); i < m_first + kShownKeys; ++i)
            drawKey(i);
    }
    void drawRow(int row) {
        for (int i = 0; i < kKeysPerRow; ++i)
            drawKey(m_first + row * kKeysPerRow + i);
    }

    void showCursor() {
        if (!m_cursorShown)
            flipCursor();
    }
    void hideCursor() {
        if (m_cursorShown)
            flipCursor();
    }
    void flipCursor() {
        // Inverting twice restores the cell, so m_cursorShown must tell exactly whether one
        // inversion is on the screen; drawing over an inverted cell without hideCursor would break
        // that.
        invertCell(cellX(m_cursor), cellY(m_cursor), kCellWidth);
        m_cursorShown = !m_cursorShown;
    }

    MacroSlots& m_work;
    int m_right = kBoxWidth - 2; // the last column inside the box
    int m_cursor = 0;            // key index 0-99
    int m_first = 0;             // the first key shown, a multiple of 5
    bool m_insert = true;        // new keys are inserted, else they replace
    bool m_record = false;
    bool m_changed = false;
    bool m_done = false;
    bool m_insertState = false; // the Insert state recorded keys carry
    bool m_cursorShown = false;
};

} // namespace

int editMacrosCmd() {
    MacroState& m = g_macros;
    if (m.mode != kMacroIdle)
        return 0;
    if (m.editor.slot < 0 || m.editor.slot >= kMacroSlotCount)
        m.editor.slot = 0;
    // Saved here and put back at the end together with the status line, on the failure path as
    // well.
    const int heldKeyHelp = g_editorModes.heldKeyHelp;
    g_editorModes.heldKeyHelp = kKeyHelpMacroEditor;
    redrawStatusLine();
    openPopup(0, 0, kBoxWidth, kBoxHeight);
    int result = 0;
    std::unique_ptr<MacroSlots> work(new (std::nothrow) MacroSlots(m.slots));
    if (work) {
        // While the editor runs the mode is not idle, so a second call returns at the test above.
        m.mode = kMacroInDialog;
        MacroEditor(*work).run();
        m.mode = kMacroIdle;
    } else {
        setError(kErrOutOfMemory);
        result = -1;
    }
    closePopup();
    g_editorModes.heldKeyHelp = heldKeyHelp;
    redrawStatusLine();
    return result;
}

} // namespace qel
