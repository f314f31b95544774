/*
 * Edits one or more lines of text inside a caller's buffer, directly in a field or in a small
 * popup with a title. The text is copied into working lines of TextCodes, and a loop draws them,
 * reads a key and either puts a character in or carries out a command. The buffer is written back
 * when an ending key is accepted, and not after Esc, so a cancelled edit leaves it as it was.
 * File-name fields are checked and completed before that. The hooks in g_lineEditor and the
 * composition state in g_keyInput are shared with the rest of the program and steer how keys are
 * read and understood.
 */
#include "ui/toolkit/line_editor.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/path_parts.h"
#include "base/text_bytes.h"
#include "base/wide_string.h"
#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "storage/file_names.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/toolkit_hooks.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qel {

// Holds the module's key hook and the dialogs that F9, Ctrl+F9, Ctrl+F10, Shift+F10 and Alt+Q
// call. While one of these hooks is null its key does nothing.
LineEditorState g_lineEditor;

namespace {

using Line = std::vector<TextCode>;

// Relies on the file modes being numbered in one run from kEditFileWrite to kEditDir; a mode added
// between them counts as a file mode.
bool isFileMode(int mode) {
    return mode >= kEditFileWrite && mode <= kEditDir;
}

class LineEdit {
public:
    // The flags store the number of lines less one, so 0 there means one line and 2 means three.
    // File names may be longer than kEditMaxCells, which caps the other modes; the working lines
    // grow to match.
    LineEdit(EditField& field, int x, int y, int helpTopic)
        : m_f(field), m_x(x), m_y(y), m_help(helpTopic), m_mode(field.flags & kEditModeMask),
          m_lineCount(std::clamp((field.flags >> kEditLinesShift) + 1, 1, kEditMaxLines)),
          m_maximum(isFileMode(m_mode) ? std::max(field.maximum, 0) : std::clamp(field.maximum, 0, kEditMaxCells)),
          m_width(std::max(field.width, 1)) {
        // A working line holds every code the field may hold, and never less than the hooks'
        // working line.
        for (Line& line : m_lines)
            line.assign(static_cast<std::size_t>(std::max(m_maximum + 1, kEditLineCodes)), 0);
    }

    // A display-only field is drawn once and returns 0 without reading a key or touching the
    // keyboard layout. Otherwise the layout is switched before the loop and put back after it,
    // whichever key ended the edit.
    KeyCode run() {
        load();
        const bool displayOnly = (m_f.flags & kEditDisplayOnly) != 0;
        // While the line is selected, the first character typed replaces all of it; a command key
        // other than a mouse event drops the selection and keeps the text.
        m_selected = !(m_f.flags & kEditNoSelect) && !displayOnly;
        enterLine(0);
        if (displayOnly) {
            drawLines();
            return 0;
        }
        switchKeyboard();
        redrawStatusLine();
        KeyCode key = loop();
        restoreKeyboard();
        if (toolkitHooks().setLastDialogKey)
            toolkitHooks().setLastDialogKey(key);
        return key;
    }

private:
    bool wide() const { return m_mode == kEditWide; }
    bool fileMode() const { return isFileMode(m_mode); }
    // Such fields read plain keys with getKey instead of going through the getInputKey hook.
    bool rawKeys() const {
        if (m_mode == kEditNumeric)
            return true;
        return fileMode() && g_fileSysState.hangulNameMode == kHangulNamesOff;
    }
    // Counts up to the first zero code, so each change to a working line has to leave a terminator
    // behind.
    int length(int line) const { return getWstrLen(m_lines[static_cast<std::size_t>(line)].data()); }
    int lineRoom() const { return static_cast<int>(m_lines[0].size()); }
    Line& cur() { return m_lines[static_cast<std::size_t>(m_line)]; }
    int& first() { return m_first[static_cast<std::size_t>(m_line)]; }

    int cellsBetween(int line, int from, int to) const {
        int cells = 0;
        for (int i = from; i < to; ++i)
            cells += getScreenCharCells(m_lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(i)]);
        return cells;
    }
    int pixelsBetween(int from, int to) const {
        int px = 0;
        for (int i = from; i < to; ++i)
            px += getScreenCharWidth(m_lines[static_cast<std::size_t>(m_line)][static_cast<std::size_t>(i)]);
        return px;
    }

    char* byteLine(int line) const {
        return static_cast<char*>(m_f.text) + static_cast<std::ptrdiff_t>(m_f.maximum + 1) * line;
    }
    TextCode* wideLine(int line) const {
        return static_cast<TextCode*>(m_f.text) + static_cast<std::ptrdiff_t>(m_f.maximum + 1) * line;
    }

    void load() {
        for (int i = 0; i < m_lineCount; ++i) {
            Line& line = m_lines[static_cast<std::size_t>(i)];
            // Clearing the whole line first gives the copied text its terminator and keeps zeros
            // after it, which insertCode depends on.
            std::fill(line.begin(), line.end(), 0);
            if (wide()) {
                const TextCode* from = wideLine(i);
                for (int k = 0; k < kEditMaxCells && from[k]; ++k)
                    line[static_cast<std::size_t>(k)] = from[k];
            } else {
                bytesToWstr(byteLine(i), line.data(), lineRoom());
            }
        }
    }

    void store() {
        for (int i = 0; i < m_lineCount; ++i) {
            const Line& line = m_lines[static_cast<std::size_t>(i)];
            if (wide()) {
                TextCode* to = wideLine(i);
                // At most maximum codes are copied, so the terminator falls at index maximum at
                // the latest, the last place of that line in the buffer.
                int n = std::min(length(i), m_f.maximum);
                std::copy_n(line.begin(), n, to);
                to[n] = 0;
            } else {
                wstrToBytes(line.data(), byteLine(i), m_f.maximum + 1);
            }
        }
    }

    // Applies to kEditNumeric and the modes numbered after it, and needs all three hooks.
    // m_switched is set only when the layout really changed, so restoreKeyboard leaves an already
    // English keyboard alone.
    void switchKeyboard() {
        const ToolkitHooks& hooks = toolkitHooks();
        if (m_mode < kEditNumeric || !hooks.currentKeyboard || !hooks.setCurrentKeyboard || !hooks.englishKeyboard)
            return;
        const int english = hooks.englishKeyboard();
        m_previousKeyboard = hooks.currentKeyboard();
        if (m_previousKeyboard != english) {
            hooks.setCurrentKeyboard(english);
            m_switched = true;
        }
    }
    void restoreKeyboard() {
        if (!m_switched)
            return;
        toolkitHooks().setCurrentKeyboard(m_previousKeyboard);
        redrawStatusLine();
    }

    // Entering a line the cursor goes onto the last character that fits in the width.
    void enterLine(int line) {
        m_line = line;
        const int len = length(line);
        int cells = 0;
        int cursor = first();
        while (cursor < len) {
            cells += getScreenCharCells(cur()[static_cast<std::size_t>(cursor)]);
            if (cells > m_width)
                break;
            ++cursor;
        }
        // With a width of 10 and 15 one-cell characters from first() 0, the sum passes the width
        // at index 10 and the cursor goes to 9. When everything fits it stands after the last
        // character.
        m_cursor = cursor < len ? std::max(cursor - 1, first()) : len;
    }

    // The view follows the cursor; the cursor at the end of the text needs no cell.
    void keepCursorInView() {
        if (m_cursor < first())
            first() = m_cursor;
        const int len = length(m_line);
        auto needed = [&] {
            const int own = m_cursor < len ? getScreenCharCells(cur()[static_cast<std::size_t>(m_cursor)]) : 0;
            return cellsBetween(m_line, first(), m_cursor) + own;
        };
        // With a width of 10 and 15 one-cell characters, a cursor at 10 needs 11 cells and moves
        // first() to 1; a cursor at the end, 15, needs none of its own and moves it to 5.
        while (first() < m_cursor && needed() > m_width)
            ++first();
    }

    void drawLines() {
        // A hidden field draws nothing, and readKey keeps its caret at the left edge, so that
        // neither shows how much was typed.
        if (m_f.flags & kEditHidden)
            return;
        for (int j = 0; j < m_lineCount; ++j) {
            const Line& line = m_lines[static_cast<std::size_t>(j)];
            const int attr = m_selected && j == m_line ? kUiAttrHighlight : 0;
            const TextCode* shown = line.data() + m_first[static_cast<std::size_t>(j)];
            const int right = m_x + 8 * m_width - 1;
            if (m_f.flags & kEditDisplayOnly) {
                drawRestingLine(shown, right, m_y + 16 * j);
                continue;
            }
            drawStrAt(m_x, right, m_y + 16 * j, attr, shown, kStrWide | kStrFillRow);
        }
    }

    // A field not being edited shows a text wider than itself cut before the ellipsis, so that
    // nobody takes the part shown for the whole.
    void drawRestingLine(const TextCode* text, int right, int top) const {
        int pixels = 0; // up to the last character that is not a blank
        for (int i = 0, run = 0; text[i]; ++i) {
            run += getScreenCharWidth(text[i]);
            if (text[i] != ' ')
                pixels = run;
        }
        if (pixels <= 8 * m_width) {
            drawStrAt(m_x, right, top, 0, text, kStrWide | kStrFillRow);
            return;
        }
        std::vector<TextCode> cut;
        int used = 0;
        // Room for the ellipsis is taken off first: a width of 10 is 80 pixels, which leaves 64,
        // or eight characters of 8 pixels. The mark then follows directly after them.
        for (std::size_t i = 0; text[i] && used + getScreenCharWidth(text[i]) <= 8 * m_width - kEllipsisSize; ++i) {
            cut.push_back(text[i]);
            used += getScreenCharWidth(text[i]);
        }
        cut.push_back(0);
        drawStrAt(m_x, right, top, 0, cut.data(), kStrWide | kStrFillRow);
        drawStrAt(m_x + used, right, top, 0, kEllipsisMarkText, kStrEllipsis);
    }

    KeyCode readKey() {
        int caretX = m_x;
        // The caret is as wide as the character it stands on, and 8 pixels at the end of the text.
        int caretWidth = 8;
        if (!(m_f.flags & kEditHidden)) {
            caretX += pixelsBetween(first(), m_cursor);
            if (m_cursor < length(m_line))
                caretWidth = getScreenCharWidth(cur()[static_cast<std::size_t>(m_cursor)]);
        }
        const int caretY = m_y + 16 * m_line;
        ToolkitHelpTopic help(m_help);
        // A module's hook takes precedence over both ways of reading the keyboard and also
        // receives the field.
        if (g_lineEditor.moduleKeyHook)
            return g_lineEditor.moduleKeyHook(caretX, caretY, &m_f);
        if (rawKeys() || !toolkitHooks().getInputKey)
            return getKey(caretX, caretY, caretWidth);
        return toolkitHooks().getInputKey(caretX, caretY, caretWidth);
    }

    // Two limits apply: the codes with their terminator must fit the working line, and the cells
    // must not exceed m_maximum. With 20 cells allowed and 19 used, a two-cell character is
    // refused. Returns false with the line unchanged.
    bool insertCode(TextCode code) {
        const int len = length(m_line);
        if (len + 1 >= lineRoom() || cellsBetween(m_line, 0, len) + getScreenCharCells(code) > m_maximum)
            return false;
        Line& line = cur();
        // Moving the tail up by one overwrites the old terminator; the zero already lying after it
        // becomes the new one.
        std::copy_backward(line.begin() + m_cursor, line.begin() + len, line.begin() + len + 1);
        line[static_cast<std::size_t>(m_cursor)] = code;
        return true;
    }

    // Swaps the character under the cursor, as a syllable being composed changes form. The old
    // one's cells are taken off before the limit is checked, so a full line still accepts a
    // replacement of the same width.
    bool replaceCode(TextCode code) {
        const int len = length(m_line);
        if (m_cursor >= len)
            return insertCode(code);
        const TextCode old = cur()[static_cast<std::size_t>(m_cursor)];
        if (cellsBetween(m_line, 0, len) - getScreenCharCells(old) + getScreenCharCells(code) > m_maximum)
            return false;
        cur()[static_cast<std::size_t>(m_cursor)] = code;
        return true;
    }

    void deleteAtCursor() {
        const int len = length(m_line);
        if (m_cursor >= len)
            return;
        Line& line = cur();
        // The range includes the terminator, so the line closes up and ends one code earlier.
        std::copy(line.begin() + m_cursor + 1, line.begin() + len + 1, line.begin() + m_cursor);
    }

    // Follows a syllable through its composition. When started it is inserted and the cursor stays
    // on it, each change replaces it in place, and its end replaces it a last time and steps over
    // it. A finished character is simply inserted.
    void takeCharacter(TextCode code, int state) {
        if (m_selected) {
            std::fill(cur().begin(), cur().end(), 0);
            m_cursor = 0;
            first() = 0;
            m_selected = false;
        }
        switch (state) {
        case kCompStarted:
            if (insertCode(code))
                m_composing = true;
            else
                ringBell(0);
            g_keyInput.compState = kCompComposing;
            break;
        case kCompChanged:
            // Without a syllable of its own under the cursor, a change would overwrite a
            // neighbouring character.
            if (m_composing)
                replaceCode(code);
            break;
        case kCompComposing:
        case kCompEnded:
            if (m_composing && replaceCode(code))
                ++m_cursor;
            m_composing = false;
            break;
        default:
            // A full field refuses the character aloud rather than losing it unnoticed.
            if (insertCode(code))
                ++m_cursor;
            else
                ringBell(0);
            m_composing = false;
            break;
        }
        keepCursorInView();
    }

    // Shift+F10 or Alt+Q in a file-name field: the chosen directory with the typed name.
    void chooseDirectory(bool (*chooser)(std::string&)) {
        if (!chooser)
            return;
        std::string dir;
        if (!chooser(dir))
            return;
        PathParts parts;
        splitPath(lineBytes(), parts);
        const std::string joined = mergePath("", dir, parts.name, parts.ext);
        // A path that does not fit is refused before the line is touched, so the typed name
        // remains.
        if (static_cast<int>(joined.size()) > m_maximum) {
            setError(kErrBadFileName);
            return;
        }
        setLineBytes(joined);
        m_cursor = length(m_line);
        first() = 0;
        keepCursorInView();
        m_selected = true;
    }

    // The current line as a byte text, and a byte text put in its place.
    std::string lineBytes() const {
        const Line& line = m_lines[static_cast<std::size_t>(m_line)];
        // Room for two bytes per code and a terminator.
        std::vector<char> bytes(2 * line.size() + 1);
        wstrToBytes(line.data(), bytes.data(), static_cast<int>(bytes.size()));
        return bytes.data();
    }
    void setLineBytes(const std::string& bytes) {
        std::fill(cur().begin(), cur().end(), 0);
        bytesToWstr(bytes.c_str(), cur().data(), lineRoom());
    }

    // Checks a file-name field before it is accepted; false keeps the user editing. A name that
    // the checks made longer than the field holds is refused rather than cut.
    bool acceptFileName() {
        std::string field = lineBytes();
        if (toolkitHooks().checkPathInput && !toolkitHooks().checkPathInput(field, m_mode)) {
            setError(kErrBadFileName);
            return false;
        }
        if (m_mode == kEditFileWrite || m_mode == kEditFileOpen) {
            PathParts parts;
            const int found = splitPath(field, parts);
            if ((found & kPathName) && !(found & kPathExt) && !(found & kPathWildcard)) {
                std::string completed = field + g_fileNameState.dlgDefaultExt;
                struct stat info {};
                // For writing, the default extension is added at once; for opening, only if
                // statFile finds the completed name. With ".txt" as default, "letter" is saved as
                // "letter.txt", but is opened as "letter" when no letter.txt is found. The
                // extension is appended as it stands, so it must bring its own dot.
                if (m_mode == kEditFileWrite || statFile(completed, info))
                    field = completed;
            }
        }
        if (static_cast<int>(field.size()) > m_maximum) {
            setError(kErrBadFileName);
            return false;
        }
        setLineBytes(field);
        return true;
    }

    // Ends on this key unless the field refuses its text; returns whether it ended.
    bool finishOn(KeyCode key) {
        // The check comes before store because it may rewrite the working line. Esc skips both, so
        // a bad name never keeps the user from cancelling.
        if (key != kKeyEscape && fileMode() && !acceptFileName())
            return false;
        if (key != kKeyEscape)
            store();
        return true;
    }

    // One command key; returns the ending key, or 0 to go on editing.
    KeyCode command(KeyCode key) {
        const int len = length(m_line);
        const bool lastLine = m_line == m_lineCount - 1;
        switch (key) {
        case kKeyLeft:
        case kKeyBackspace:
            if (m_cursor > 0) {
                --m_cursor;
                if (key == kKeyBackspace)
                    deleteAtCursor();
            }
            break;
        case kKeyDel:
            deleteAtCursor();
            break;
        case kKeyRight:
            if (m_cursor < len)
                ++m_cursor;
            break;
        case kKeyHome:
            m_cursor = first() = 0;
            break;
        case kKeyEnd: {
            m_cursor = len;
            int start = len;
            // Walks back from the end while the tail still fits: with a width of 10 and 15
            // one-cell characters the view starts at 5.
            while (start > 0 && cellsBetween(m_line, start - 1, len) <= m_width)
                --start;
            first() = start;
            break;
        }
        case kKeyUp:
        case kKeyDown: {
            const int next = m_line + (key == kKeyUp ? -1 : 1);
            if (next < 0 || next >= m_lineCount)
                return (m_f.flags & kEditUpDownLeave) ? key : 0;
            enterLine(next);
            break;
        }
        case kKeyCtrlEnter:
            if (!(m_f.flags & kEditCtrlEnter))
                break;
            [[fallthrough]];
        case kKeyReturn:
            // Enter ends the edit on the last line; on earlier lines it goes down one.
            if (lastLine)
                return key;
            enterLine(m_line + 1);
            break;
        case kKeyEscape:
            return key;
        case kKeyTab:
            // The help topic also decides which of Tab, Shift+Tab and Alt+H leave the field, so
            // giving a field another topic can change its keys.
            if (m_help == help_topic::kTabLeavesField || m_help == help_topic::kTabAltHLeavesField)
                return key;
            break;
        case kKeyShiftTab:
            if (m_help == help_topic::kTabLeavesField)
                return key;
            break;
        case kKeyAltH:
            if (m_help == help_topic::kTabAltHLeavesField)
                return key;
            break;
        case kKeyF9:
            if (m_mode == kEditWide && g_lineEditor.hooks.pickHanjaForWord) {
                const int end = g_lineEditor.hooks.pickHanjaForWord(cur().data(), m_cursor);
                // The hook works directly on the line's codes, so a terminator is set again before
                // length is asked for. A negative result leaves the cursor where it was.
                cur()[kEditMaxCells] = 0;
                if (end >= 0)
                    m_cursor = std::min(end, length(m_line));
            }
            break;
        case kKeyCtrlF9:
        case kKeyCtrlF10:
            if (m_mode == kEditWide) {
                auto hook = key == kKeyCtrlF9 ? g_lineEditor.hooks.pickHanjaByRadical : g_lineEditor.hooks.inputCodeDlg;
                if (TextCode code = hook ? hook() : 0)
                    takeCharacter(code, kCompFinished);
            }
            break;
        case kKeyAltF1:
            if (auto hook = toolkitHooks().showKeyboardMap)
                hook();
            break;
        case kKeyShiftF10:
            if (fileMode())
                chooseDirectory(g_lineEditor.hooks.runFileManager);
            break;
        case kKeyAltQ:
            // The field with the quick-jump topic does not open that dialog from itself, and
            // runPrompt leaves @Q out of its title to match.
            if (fileMode() && m_help != help_topic::kQuickJumpPath)
                chooseDirectory(g_lineEditor.hooks.runQuickJumpDlg);
            break;
        case kKeyMousePress:
            // A mouse press counts as Enter but ends the edit from whichever line the cursor is
            // on.
            return kKeyReturn;
        default:
            break;
        }
        keepCursorInView();
        return 0;
    }

    KeyCode loop() {
        for (;;) {
            drawLines();
            const KeyCode key = readKey();
            const int state = g_keyInput.compState;
            // The key value alone cannot tell text from commands: Shift+F10 is 349, inside the
            // range of character codes, so the composition state decides. Enter (13) and Esc (27)
            // lie below 32 and are commands in any state.
            if (state != kCompCommand && key > 0 && key < 0x10000 && key >= 32) {
                takeCharacter(static_cast<TextCode>(key), state);
                continue;
            }
            // A command key ends the composition: the cursor steps over the syllable, except for
            // the Del with which the input method takes back a syllable undone to nothing.
            if (m_composing && key != kKeyDel && key != kKeyBackspace)
                ++m_cursor;
            m_composing = false;
            const bool keepSelection = key == kKeyMouseRelease;
            const KeyCode end = command(key);
            if (!keepSelection && key != kKeyMousePress)
                m_selected = false;
            // When finishOn refuses a file name, the loop simply goes on with the text as typed.
            if (end != 0 && finishOn(end))
                return end;
        }
    }

    EditField& m_f;
    int m_x;
    int m_y;
    int m_help;
    // Has to stay declared before m_maximum, whose initializer reads it.
    int m_mode;
    int m_lineCount;
    int m_maximum;
    int m_width;
    std::array<Line, kEditMaxLines> m_lines{};
    // The first code shown of each line, kept when the cursor leaves the line so that it does not
    // scroll back.
    std::array<int, kEditMaxLines> m_first{};
    int m_line = 0;
    int m_cursor = 0;
    bool m_selected = false;
    // True while the code under the cursor is a syllable not yet finished.
    bool m_composing = false;
    bool m_switched = false;
    int m_previousKeyboard = 0;
};

} // namespace

// Clears the hooks as well, so whoever installed them has to do so again afterwards.
void resetLineEditor() {
    g_lineEditor = LineEditorState{};
}

KeyCode editLine(EditField& field, int x, int y, int helpTopic) {
    return LineEdit(field, x, y, helpTopic).run();
}

namespace {

// Width is the number of cells shown and maximum the longest text, so a long file name scrolls
// inside a short field. Returns the key that ended the edit, after closing the box.
KeyCode runPrompt(const char* prompt, int mode, int width, int maximum, void* buffer, int x, int y, int helpTopic) {
    std::string title = prompt;
    const int inputMode = mode & kEditModeMask;
    if (inputMode == kEditFileWrite || inputMode == kEditDir)
        title += helpTopic == help_topic::kQuickJumpPath ? "  (~F10)" : "  (~F10, @Q)";
    const GraphicsState& g = g_graphics;
    // The box is never narrower than its title: a short field under a long question keeps the
    // whole question readable.
    const int titleCells = (getStrScreenWidth(title.c_str(), 0) + 7) / 8 + 1;
    // A title of 200 pixels gives 26 cells and widens a field of 10 to 26; on a screen 640 pixels
    // wide the limit is 78 cells.
    width = std::min(std::max(width, titleCells), (g.screen.width - 11) / 8);
    if (x == 0 && y == 0) {
        x = (g.screen.width - 8 * width - 8) / 2;
        y = (g.screen.height - 35) / 2;
    }
    openPopup(x - 3, y, x + 8 * width + 8, y + 35);
    setTitleBarColors(true);
    vdFillRect(0, 0, 8 * width + 11, 17, g_graphics.current.bg);
    drawStrCentered(1, 8 * width + 11, 1, 0, title.c_str());
    setTitleBarColors(false);
    vdLine(0, 17, 8 * width + 11, 17, 0);
    EditField field{buffer, maximum, width, mode};
    // Positions are counted from the box's corner: the field starts just below the line drawn at
    // 17.
    const KeyCode key = editLine(field, 3, 18, helpTopic);
    closePopup();
    return key;
}

} // namespace

// The width is also the longest text, so the buffer must hold width + 1 bytes, or as many
// TextCodes in wide mode.
KeyCode promptInput(const char* prompt, int mode, int width, void* buffer, int x, int y, int helpTopic) {
    // A module's key hooks answer only its own fields: the prompt reads the keyboard itself.
    const ModuleLineKeyHook lineHook = std::exchange(g_lineEditor.moduleKeyHook, nullptr);
    const auto pendingHook = std::exchange(g_keyInput.hooks.moduleKeyPending, nullptr);
    const KeyCode key = runPrompt(prompt, mode, width, width, buffer, x, y, helpTopic);
    // Both hooks go back once the prompt has ended, so the module's own field gets its keys again.
    g_lineEditor.moduleKeyHook = lineHook;
    g_keyInput.hooks.moduleKeyPending = pendingHook;
    return key;
}

KeyCode promptFileName(const char* prompt, int mode, int width, std::string& name, int x, int y, int helpTopic) {
    // A name already longer than kEditPathCells sets the limit itself, so it is not cut on the way
    // in. The extra zeroed byte of the buffer is its terminator.
    const std::size_t maximum = std::max(name.size(), static_cast<std::size_t>(kEditPathCells));
    std::vector<char> buffer(maximum + 1, 0);
    std::copy(name.begin(), name.end(), buffer.begin());
    const KeyCode key = runPrompt(prompt, mode, width, static_cast<int>(maximum), buffer.data(), x, y, helpTopic);
    if (key != kKeyEscape)
        name = buffer.data();
    return key;
}

} // namespace qel
