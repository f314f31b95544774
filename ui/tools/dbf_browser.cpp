/*
 * Shows the records of the open DBF table in a pop-up window where keys scroll, search, mark and
 * choose them. The state lives in g_dbfSource, not in Browser: current is the record, screenRow
 * its row in the window and firstColumn the leftmost column, and the drawing methods derive the
 * rest from these. run draws the window and passes keys to handle, which changes the state and
 * redraws until it has a result: 0 for Esc, 1 for Enter, 2 for a typed number. A phone book shows
 * its own column layout, a plain table its fields in order.
 */
#include "ui/tools/dbf_browser.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "storage/dbf_source.h"
#include "ui/files/choice_menu.h"
#include "ui/files/file_dialog.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kBoxWidth = 60 * 8 + 8;                // 488
constexpr int kBoxHeight = kDbfRowSetting * 16 + 85; // 245
constexpr int kInsideRight = kBoxWidth - 2;
constexpr int kTitleHeight = 20;
constexpr int kHeadingY = 24;
constexpr int kFooterRule = 226;
constexpr int kFooterY = 227;
constexpr int kDataX = 16;
// Columns are chosen against 60 characters, while cutRow draws just the 58 that fit between kDataX
// and the right edge.
constexpr int kWidthChars = 60;
constexpr int kShownStartLimit = 50;
constexpr int kCheckGlyph = 6;

// Row 1 would start at 31, inside the heading; row 2 starts at 47, the first clear of the double
// rule at 41 and 42.
int rowY(int row) {
    return row * 16 + 15;
}

int columnCount() {
    const DbfSource& s = g_dbfSource;
    return s.isPhoneBook() ? s.columnCount : s.fieldCount;
}

// Turns a column into a field number. In a plain table the two are the same, but a phone book's
// layout has its own order and choice of fields, so a column must not be used as an index into
// fields.
int columnField(int column) {
    const DbfSource& s = g_dbfSource;
    return s.isPhoneBook() ? s.columns[static_cast<std::size_t>(column)].field : column;
}

const DbfField& fieldOf(int column) {
    return g_dbfSource.fields[static_cast<std::size_t>(columnField(column))];
}

int valueWidth(int column) {
    const DbfSource& s = g_dbfSource;
    return s.isPhoneBook() ? s.columns[static_cast<std::size_t>(column)].width
                           : static_cast<int>(fieldOf(column).length);
}

const char* headingOf(int column) {
    const DbfSource& s = g_dbfSource;
    return s.isPhoneBook() ? s.columns[static_cast<std::size_t>(column)].label.data() : fieldOf(column).name.data();
}

// A shown column: its layout column and where it starts in characters from the data's left edge.
struct ShownColumn {
    int column;
    int start;
    int width; // the field's display width plus the blank after it
};

std::vector<ShownColumn> shownColumns() {
    std::vector<ShownColumn> shown;
    int start = 0;
    for (int c = g_dbfSource.firstColumn; c < columnCount(); ++c) {
        const int width = fieldOf(c).width + 1;
        // A column that starts before 50 is taken even if its end gets cut, so a wide one still
        // shows something. From 50 on it has to fit: at 52, a width of 8 ends at 60 and is taken,
        // while a width of 12 would end at 64 and is not.
        if (start >= kShownStartLimit && start + width > kWidthChars)
            break;
        shown.push_back({c, start, width});
        start += width;
        if (start >= kWidthChars)
            break;
    }
    return shown;
}

// Bytes cut to `width` characters; a lead byte left alone at the end becomes a blank, and so does
// a control byte (the check glyph too, unless `keepGlyph`).
std::string cutText(const char* text, std::size_t length, int width, bool keepGlyph = false) {
    std::string out;
    std::size_t i = 0;
    while (i < length && static_cast<int>(out.size()) < width) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte & 0x80) {
            // With a width of 5, two letters and a two-byte character fill four places; a second
            // such character would end at 6, so a blank takes the fifth place instead.
            if (i + 1 >= length || static_cast<int>(out.size()) + 2 > width) {
                out += ' ';
                break;
            }
            out.append(text + i, 2);
            i += 2;
        } else {
            // A zero byte turns into a blank as well; left in, it would end the row early where
            // drawRow passes it on as a C string.
            out += byte < 32 && !(keepGlyph && byte == kCheckGlyph) ? ' ' : static_cast<char>(byte);
            ++i;
        }
    }
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// Cuts a whole row of cells to the characters the window shows.
std::string cutRow(const std::string& row, bool keepGlyph = false) {
    // (486 - 16) / 8 gives 58 characters. The row goes through cutText again because a plain cut
    // at 58 could split a two-byte character.
    constexpr int kVisible = (kInsideRight - kDataX) / 8;
    return cutText(row.data(), row.size(), std::min<int>(kVisible, static_cast<int>(row.size())), keepGlyph);
}

const char* plainTitle(int mode) {
    switch (mode) {
    case kBrowsePhoneBook:
        return "전화 번호부"_jh;
    case kBrowseFaxSend:
        return "팩스 보내기"_jh;
    case kBrowseFaxMerge:
        return "팩스 머지"_jh;
    case kBrowseMailMerge:
        return "메일 머지"_jh;
    case kBrowseView:
        return "DBF파일 보기"_jh;
    default:
        return "";
    }
}

std::string keyHelp(int mode) {
    switch (mode) {
    case kBrowsePhoneBook:
        return "F2 ^L ^G 찾기  Tab 번호  Enter 실행"_jh;
    case kBrowseFaxSend:
        return "F2 ^L ^G 찾기  C U A 조건  SP 선택  Tab Enter"_jh;
    case kBrowseFaxMerge:
    case kBrowseMailMerge:
        return "F2 ^L ^G 찾기  C U A 조건  SP 선택  Enter 실행"_jh;
    case kBrowseView: {
        char text[128];
        // The name without its folder: a long path would push the key help out of the window.
        const std::string& path = g_dbfSource.fileName;
        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The format pads a short name to 35 places but does not shorten a longer one; snprintf
        // ends the whole text at 127 bytes.
        std::snprintf(text, sizeof text, "%-35s Esc 끝"_jh, name.c_str());
        return text;
    }
    default:
        return "F2 ^L ^G 찾기  T 필드선택  Enter 실행"_jh;
    }
}

// The tables are indexed by the mode's number and so depend on the order of the mode constants:
// mode 3 is the fax merge in both, at index 2 for a phone book and index 0 for a plain table. A
// mode outside the range gets topic 0.
int helpTopicOf(int mode) {
    if (g_dbfSource.isPhoneBook()) {
        static constexpr std::array<int, 4> kPhoneBook = {help_topic::kPhoneBookDial, help_topic::kPhoneBookFax,
                                                          help_topic::kPhoneBookFaxMerge,
                                                          help_topic::kPhoneBookMailMerge};
        return mode >= 1 && mode <= 4 ? kPhoneBook[static_cast<std::size_t>(mode - 1)] : 0;
    }
    static constexpr std::array<int, 4> kPlain = {help_topic::kDbfFaxMerge, help_topic::kDbfMailMerge,
                                                  help_topic::kDbfView, help_topic::kDbfLoad};
    return mode >= 3 && mode <= 6 ? kPlain[static_cast<std::size_t>(mode - 3)] : 0;
}

bool marksAllowed() {
    const int mode = g_dbfSource.mode;
    return mode != kBrowsePhoneBook && mode != kBrowseView;
}

// Whether `pattern` stands in the bytes at a character boundary.
bool containsText(const char* bytes, std::size_t length, const std::string& pattern) {
    // An empty pattern is found everywhere, so an empty condition value in markByCondition applies
    // to every record it reads.
    if (pattern.empty())
        return true;
    for (std::size_t i = 0; i + pattern.size() <= length;) {
        if (std::memcmp(bytes + i, pattern.data(), pattern.size()) == 0)
            return true;
        // Both bytes of a two-byte character are stepped over together, since the second can have
        // the value of an ASCII letter and would give a false match.
        i += (static_cast<unsigned char>(bytes[i]) & 0x80) && i + 1 < length ? 2 : 1;
    }
    return false;
}

// The drawing methods are static and work from g_dbfSource, so that the hook functions below can
// repaint without a Browser object; m_mode serves the key handling and the role questions.
class Browser {
public:
    explicit Browser(int mode) : m_mode(mode) {}

    int run() {
        DbfSource& s = g_dbfSource;
        s.mode = m_mode;
        // run leaves the window open when it returns, and closePopup is reached through the
        // closeView hook. A later run with viewOpen still set therefore draws into the same window
        // and does not stack a second one.
        if (!s.viewOpen) {
            openPopup(0, 0, kBoxWidth, kBoxHeight);
            s.viewOpen = true;
        }
        drawAll();
        HelpTopicGuard help(helpTopicOf(m_mode));
        for (;;) {
            const KeyCode key = waitKey();
            const int result = handle(key);
            if (result >= 0)
                return result;
        }
    }

    static void drawAll() {
        drawFrame();
        drawHeading();
        drawRows();
        drawFooter();
    }

    static void drawRow(int row) {
        const DbfSource& s = g_dbfSource;
        const int y = rowY(row);
        vdFillRect(1, y, kInsideRight, 16, g_graphics.current.bg);
        // The distance from screenRow gives the record: with record 7 on row 4, row 2 shows 5 and
        // row 6 shows 9. The sum is signed and 64 bits wide because rows above the first record
        // come out negative; those stay blank, as the fill above is already done.
        const int64_t record = static_cast<int64_t>(s.current) + row - s.screenRow;
        if (record < 0 || record >= static_cast<int64_t>(s.recordCount))
            return;
        const auto n = static_cast<uint32_t>(record);
        const char* bytes = getDbfRecord(n);
        if (!bytes)
            return;
        // A DBF record begins with its deletion flag, a blank or an asterisk, which belongs to no
        // field and gets a cell of its own.
        const char flag[2] = {bytes[0] < 32 && bytes[0] >= 0 ? ' ' : bytes[0], 0};
        drawStrAt(1, 8, y, 0, flag, 0);
        drawMarkCell(row, n);
        std::string text;
        for (const ShownColumn& c : shownColumns()) {
            const DbfField& f = fieldOf(c.column);
            const char* value = bytes + f.offset;
            std::string cell = f.type == 'M' ? cutText("Memo", 4, valueWidth(c.column))
                                             : cutText(value, f.length, valueWidth(c.column));
            // Each cell is brought to the column's full width so that it stays under its heading,
            // which drawHeading builds from the same widths.
            cell.resize(static_cast<std::size_t>(c.width), ' ');
            text += cell;
        }
        drawStrAt(kDataX, kInsideRight - 1, y, 0, cutRow(text).c_str(), 0);
        // The reversal comes last because it inverts what has been drawn. The fill at the start
        // wipes an earlier one, so painting the row twice does not cancel the bar.
        if (row == s.screenRow)
            vdXorRect(1, y, kInsideRight - 1, 16);
    }

    // record counts from 0, as isRecMarked takes it, while setRecMark is given numbers from 1.
    static void drawMarkCell(int row, uint32_t record) {
        const int y = rowY(row);
        vdFillRect(9, y, 8, 16, g_graphics.current.bg);
        if (isRecMarked(record))
            drawUiChar(kCheckGlyph, 0, 9, y + 15);
    }

    static void drawRows() {
        for (int row = kDbfTopRow; row <= kDbfBottomRow; ++row)
            drawRow(row);
    }

    static void drawFooter() {
        const DbfSource& s = g_dbfSource;
        char number[64];
        std::snprintf(number, sizeof number, "%lu/%lu", static_cast<unsigned long>(s.current + 1),
                      static_cast<unsigned long>(s.recordCount));
        const std::string help = keyHelp(s.mode);
        // The help ends at the right edge: 45 bytes take 360 pixels and start at 126.
        const int helpX = kInsideRight - 8 * static_cast<int>(help.size());
        // The counter is never cut: its two leading blanks give way first when the key help leaves
        // little room, and the help moves right of it when even that is too little.
        const int numberWidth = 8 * static_cast<int>(std::strlen(number));
        // Beside help starting at 126, the counter 100000/100000 is 104 wide and would need 129
        // with two blanks; with one it needs 121 and fits.
        int blanks = 2;
        while (blanks > 0 && 1 + 8 * blanks + numberWidth + 8 > helpX)
            --blanks;
        const std::string counter = std::string(static_cast<std::size_t>(blanks), ' ') + number;
        const int counterEnd = 1 + 8 * static_cast<int>(counter.size());
        vdFillRect(1, kFooterY, kInsideRight - 1, 16, g_graphics.current.bg);
        drawStrAt(1, counterEnd, kFooterY, 0, counter.c_str(), 0);
        drawStrAt(std::max(helpX, counterEnd + 8), kInsideRight - 1, kFooterY, 0, help.c_str(), 0);
    }

private:
    static void drawFrame() {
        const DbfSource& s = g_dbfSource;
        vdFillRect(1, 1, kInsideRight - 1, kBoxHeight - 3, g_graphics.current.bg);
        const char* base = s.isPhoneBook() ? s.title.c_str() : plainTitle(s.mode);
        const std::string title = "  " + std::string(base) + "  ";
        setTitleBarColors(true);
        vdFillRect(1, 1, kInsideRight - 1, kTitleHeight - 1, g_graphics.current.bg);
        drawStrCentered(1, kInsideRight, 2, 0, title.c_str());
        setTitleBarColors(false);
        vdLine(1, kTitleHeight, kInsideRight, kTitleHeight, 0);
        vdLine(1, 41, kInsideRight, 41, 0);
        vdLine(1, 42, kInsideRight, 42, 0);
        vdLine(1, kFooterRule, kInsideRight, kFooterRule, 0);
    }

    static void drawHeading() {
        const DbfSource& s = g_dbfSource;
        vdFillRect(1, kHeadingY, kInsideRight - 1, 16, g_graphics.current.bg);
        std::string text;
        for (const ShownColumn& c : shownColumns()) {
            std::string name = headingOf(c.column);
            if (s.mode == kBrowseLoad && fieldOf(c.column).load)
                name = std::string(1, static_cast<char>(kCheckGlyph)) + name;
            const int width = c.width - 1;
            std::string cell = cutText(name.data(), name.size(), width, true);
            // Headings of numeric fields are set to the right: AMT in a width of 6 gets three
            // blanks in front. A heading of blanks alone leaves trimmed empty, because npos + 1 is
            // 0.
            if (fieldOf(c.column).type == 'N') {
                std::string trimmed = cell.substr(0, cell.find_last_not_of(' ') + 1);
                cell = std::string(static_cast<std::size_t>(width) - trimmed.size(), ' ') + trimmed;
            }
            cell.resize(static_cast<std::size_t>(c.width), ' ');
            text += cell;
        }
        // The check glyph is an icon code below 32: draw the cells one character at a time.
        const std::string row = cutRow(text, true);
        int x = kDataX;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto byte = static_cast<unsigned char>(row[i]);
            if (byte == kCheckGlyph) {
                drawUiChar(kCheckGlyph, 0, x, kHeadingY + 15);
                x += 8;
                continue;
            }
            const std::size_t n = (byte & 0x80) && i + 1 < row.size() ? 2 : 1;
            const std::string one = row.substr(i, n);
            drawStrAt(x, x + 8 * static_cast<int>(n) - 1, kHeadingY, 0, one.c_str(), 0);
            x += 8 * static_cast<int>(n);
            i += n - 1;
        }
    }

    // -1 goes on; otherwise the browser's result.
    int handle(KeyCode key) {
        DbfSource& s = g_dbfSource;
        const int letter = key >= 'a' && key <= 'z' ? key - 32 : key;
        switch (letter) {
        case kKeyUp:
            moveBy(-1);
            break;
        case kKeyDown:
            moveBy(1);
            break;
        case kKeyPgUp:
            // With ten rows the limit is 18: record 19 moves to 9, which still has nine records
            // for the rows above it, while 18 or less goes to the start. screenRow stays, so the
            // bar keeps its place.
            if (s.current > static_cast<uint32_t>(2 * kDbfRowSetting - 2))
                s.current -= kDbfRowSetting;
            else
                s.current = 0, s.screenRow = kDbfTopRow;
            redraw();
            break;
        case kKeyPgDn:
            // The step is taken only if ten records still follow the new place: with 100 records,
            // 79 moves to 89, while 80 goes to the last one.
            if (s.recordCount > s.current + 2 * kDbfRowSetting)
                s.current += kDbfRowSetting;
            else
                toLast();
            redraw();
            break;
        case kKeyCtrlPgUp:
            s.current = 0, s.firstColumn = 0, s.screenRow = kDbfTopRow;
            redraw();
            break;
        case kKeyCtrlPgDn:
            s.firstColumn = 0;
            toLast();
            redraw();
            break;
        case kKeyLeft:
            s.firstColumn = std::max(0, s.firstColumn - 1);
            redraw();
            break;
        case kKeyRight:
            s.firstColumn = std::min(columnCount() - 1, s.firstColumn + 1);
            redraw();
            break;
        case kKeyHome:
            s.firstColumn = 0;
            redraw();
            break;
        case kKeyEnd:
            s.firstColumn = columnCount() - 1;
            redraw();
            break;
        case kKeyF2:
            if (askText("찾는 문자열은?"_jh, kDbfTextBytes, help_topic::kDbfFind, s.findText))
                findText(true);
            break;
        case kKeyCtrlL:
            if (!s.findText.empty())
                findText(false);
            break;
        case kKeyCtrlG:
            goToRecord();
            break;
        case kKeyTab:
            // A typed number takes the place of a chosen record; the result 2 tells the caller to
            // read it from typedNumber.
            if (m_mode == kBrowsePhoneBook || m_mode == kBrowseFaxSend) {
                std::string number;
                const char* prompt = m_mode == kBrowsePhoneBook ? "전화번호는?"_jh : "팩스번호는?"_jh;
                if (askText(prompt, kDbfNumberBytes, help_topic::kDbfTypedNumber, number)) {
                    s.typedNumber = number;
                    return 2;
                }
            }
            break;
        case kKeySpace:
            if (marksAllowed() && setRecMark(s.current + 1, 9)) {
                drawMarkCell(s.screenRow, s.current);
                moveBy(1);
            }
            break;
        case 'A':
            if (marksAllowed()) {
                // The first record's mark decides for the whole table: if it is set, the marks are
                // cleared, otherwise they are set. The loop counts from 1 for setRecMark and stops
                // at kDbfMarkLimit in a longer table.
                const bool clear = isRecMarked(0);
                const uint32_t last = std::min(s.recordCount, kDbfMarkLimit);
                for (uint32_t n = 1; n <= last; ++n)
                    setRecMark(n, clear ? 0 : 1);
                drawRows();
            }
            break;
        case 'C':
        case 'U':
            if (marksAllowed())
                markByCondition(letter == 'C');
            break;
        case 'T':
            if (m_mode == kBrowseLoad)
                chooseLoadFields();
            else if (!s.isPhoneBook())
                askRoles(true);
            break;
        case kKeyReturn:
            if (m_mode == kBrowseView)
                break;
            // Loading and phone books ask for no roles. Elsewhere a cancelled role question keeps
            // the browser open, so that the result 1 is not returned with a needed field unchosen.
            if (m_mode == kBrowseLoad || s.isPhoneBook() || askRoles(false))
                return 1;
            break;
        case kKeyEscape:
            return 0;
        default:
            break;
        }
        return -1;
    }

    static void redraw() {
        drawHeading();
        drawRows();
        drawFooter();
    }

    static void toLast() {
        DbfSource& s = g_dbfSource;
        // When the records fit into the window, the last one gets its own row under the others;
        // otherwise it goes to the bottom row, with the rows above it filled.
        s.current = s.recordCount - 1;
        s.screenRow = s.recordCount <= static_cast<uint32_t>(kDbfRowSetting) ? static_cast<int>(s.current) + kDbfTopRow
                                                                             : kDbfBottomRow;
    }

    // Inside the window just two rows are painted: current and screenRow change together, so the
    // other rows keep their records. At the edge screenRow stays as it is, and the records move by
    // one row under the bar instead.
    static void moveBy(int step) {
        DbfSource& s = g_dbfSource;
        if ((step < 0 && s.current == 0) || (step > 0 && s.current + 1 >= s.recordCount))
            return;
        const int oldRow = s.screenRow;
        s.current = step < 0 ? s.current - 1 : s.current + 1;
        const int row = oldRow + step;
        if (row < kDbfTopRow || row > kDbfBottomRow) {
            drawRows();
        } else {
            s.screenRow = row;
            drawRow(oldRow);
            drawRow(row);
        }
        drawFooter();
    }

    // Puts the current record on a screen row: its own row near the start, else the middle one.
    static void placeCurrent() {
        DbfSource& s = g_dbfSource;
        // With ten rows, records 0 to 4 keep their places from kDbfTopRow down, which leaves no
        // gap above them; later ones go to row 6.
        s.screenRow = s.current < static_cast<uint32_t>(kDbfRowSetting / 2) ? static_cast<int>(s.current) + kDbfTopRow
                                                                            : kDbfRowSetting / 2 + 1;
    }

    // Works on a copy and writes text only when the input is accepted, so Esc keeps the old value.
    // bytes has to stay below 64, the buffer's size, to leave room for the closing zero.
    bool askText(const char* prompt, int bytes, int helpTopic, std::string& text) const {
        std::array<char, 64> buffer{};
        text.copy(buffer.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(bytes)));
        const int x = (g_graphics.screen.width - 8 * bytes - 8) / 2;
        const int y = g_dbfSource.screenRow * 15 + 81;
        if (promptInput(prompt, kEditBytes, bytes, buffer.data(), x, y, helpTopic) == kKeyEscape)
            return false;
        text = buffer.data();
        return true;
    }

    void goToRecord() {
        DbfSource& s = g_dbfSource;
        std::string number = "1";
        if (!askText("찾는 레코드 번호는?"_jh, 10, 0, number))
            return;
        char* end = nullptr;
        // strtoul stops at the first character that is no digit, so 12x counts as 12. A text
        // without a number leaves end at its start and is ignored, as are 0 and numbers past the
        // table.
        const unsigned long value = std::strtoul(number.c_str(), &end, 10);
        if (end == number.c_str() || value < 1 || value > s.recordCount)
            return;
        s.current = static_cast<uint32_t>(value - 1);
        s.screenRow = kDbfTopRow;
        redraw();
    }

    // Searches the records from the current one (a new search starts at the field after the first
    // shown column, Ctrl+L at the next record) to the table's end, on character boundaries inside
    // whole records, so no window boundary hides a match.
    void findText(bool fromCurrent) {
        DbfSource& s = g_dbfSource;
        uint32_t record = s.current;
        int startField = 0;
        // F2 looks right of the first shown column in the current record. With no column to the
        // right, or for Ctrl+L, the search starts at the next record with field 0.
        if (fromCurrent && s.firstColumn + 1 < columnCount())
            startField = columnField(s.firstColumn + 1);
        else
            ++record;
        for (; record < s.recordCount; ++record, startField = 0) {
            const char* bytes = getDbfRecord(record);
            if (!bytes)
                break;
            const DbfField& first = s.fields[static_cast<std::size_t>(startField)];
            // The searched part runs to the record's end across the borders of fields: a record of
            // 80 bytes with the start field at 31 leaves 49.
            const auto length = static_cast<std::size_t>(s.recordLength) - first.offset;
            const int at = findInRecord(bytes + first.offset, length);
            if (at < 0)
                continue;
            s.current = record;
            const int field = fieldAtOffset(first.offset + static_cast<uint32_t>(at));
            s.firstColumn = columnShowing(field);
            placeCurrent();
            redraw();
            return;
        }
        msgBox("찾는 문자열이 없습니다."_jh, -1, -1, help_topic::kTextNotFound);
        getDbfRecord(s.current);
    }

    static int findInRecord(const char* bytes, std::size_t length) {
        const std::string& text = g_dbfSource.findText;
        for (std::size_t i = 0; i + text.size() <= length;) {
            if (std::memcmp(bytes + i, text.data(), text.size()) == 0)
                return static_cast<int>(i);
            i += (static_cast<unsigned char>(bytes[i]) & 0x80) ? 2 : 1;
        }
        return -1;
    }

    static int fieldAtOffset(uint32_t offset) {
        const DbfSource& s = g_dbfSource;
        // Going back from the last field, the first one that starts at or before the offset holds
        // it: with fields at 1, 11 and 31, offset 15 belongs to field 1. This needs offsets that
        // rise with the field number.
        for (int f = s.fieldCount - 1; f >= 0; --f)
            if (s.fields[static_cast<std::size_t>(f)].offset <= offset)
                return f;
        return 0;
    }

    static int columnShowing(int field) {
        const DbfSource& s = g_dbfSource;
        if (!s.isPhoneBook())
            return field;
        for (int c = 0; c < s.columnCount; ++c)
            if (s.columns[static_cast<std::size_t>(c)].field == field)
                return c;
        return s.firstColumn;
    }

    void markByCondition(bool select) {
        DbfSource& s = g_dbfSource;
        const char* title = select ? "선택할 조건 필드는?"_jh : "제외할 조건 필드는?"_jh;
        const int field = pickDbfField(title, s.firstColumn, help_topic::kDbfCondField);
        if (field < 0 || !askText("조건값"_jh, kDbfTextBytes, help_topic::kDbfCondValue, s.condText))
            return;
        const DbfField& f = s.fields[static_cast<std::size_t>(field)];
        const uint32_t last = std::min(s.recordCount, kDbfMarkLimit);
        for (uint32_t n = 0; n < last; ++n) {
            const char* bytes = getDbfRecord(n);
            if (!bytes)
                break;
            // Records that do not match keep their marks, so conditions combine: C on one field
            // and then U on another takes some of the chosen records out again.
            if (containsText(bytes + f.offset, f.length, s.condText))
                setRecMark(n + 1, select ? 1 : 0);
        }
        getDbfRecord(s.current);
        drawRows();
    }

    // The mode's role fields; all of them with `all`, else those not chosen yet. False when one
    // was cancelled.
    bool askRoles(bool all) const {
        DbfSource& s = g_dbfSource;
        struct Role {
            int index;
            const char* prompt;
        };
        std::vector<Role> roles;
        // The range test relies on the order of the mode constants. A mail merge adds no role, so
        // the loop is skipped and the answer is true.
        if (m_mode >= kBrowsePhoneBook && m_mode <= kBrowseFaxMerge)
            roles.push_back({0, "이름 필드는?"_jh});
        if (m_mode == kBrowsePhoneBook)
            roles.push_back({1, "전화번호 필드는?"_jh});
        if (m_mode == kBrowseFaxSend || m_mode == kBrowseFaxMerge)
            roles.push_back({2, "팩스번호 필드는?"_jh});
        for (const Role& role : roles) {
            int& field = s.roles[static_cast<std::size_t>(role.index)];
            // A value not below fieldCount stands for a role not chosen yet. Roles picked before a
            // cancelled question stay set, so the next Enter asks just for the rest.
            if (!all && field < s.fieldCount)
                continue;
            const int picked = pickDbfField(role.prompt, field < s.fieldCount ? field : 0, help_topic::kDbfRoleField);
            if (picked < 0)
                return false;
            field = picked;
            s.roleNames[static_cast<std::size_t>(role.index)] = s.fields[static_cast<std::size_t>(picked)].name.data();
        }
        return true;
    }

    static void chooseLoadFields() {
        DbfSource& s = g_dbfSource;
        int current = 0;
        for (;;) {
            std::vector<std::string> items;
            for (const DbfField& f : s.fields)
                items.push_back(std::string(1, f.load ? static_cast<char>(kCheckGlyph) : ' ') + f.name.data());
            const int picked = runPickList(nullptr, items, nullptr, current, 0, 0, 0);
            if (picked < 0)
                break;
            DbfField& f = s.fields[static_cast<std::size_t>(picked)];
            // Each pick flips one field and reopens the list on the next, going from the last back
            // to the first, until Esc ends it.
            f.load = !f.load;
            current = (picked + 1) % s.fieldCount;
        }
        drawHeading();
    }

    int m_mode;
};

void closeBrowserWindow() {
    closePopup();
}

void showCurrentRecord() {
    Browser::drawAll();
}

void redrawCurrentMarkCell() {
    Browser::drawMarkCell(g_dbfSource.screenRow, g_dbfSource.current);
}

} // namespace

int browseDbf(int mode) {
    if (!g_dbfSource.isOpen())
        return 0;
    return Browser(mode).run();
}

// Lists the shown columns but returns a field number, or a negative value when cancelled. current
// is a row of the list and thus a column; askRoles may pass a field number because handle calls it
// for plain tables only.
int pickDbfField(const char* title, int current, int helpTopic) {
    const DbfSource& s = g_dbfSource;
    std::vector<std::string> items;
    for (int c = 0; c < columnCount(); ++c)
        items.emplace_back(headingOf(c));
    if (s.isPhoneBook()) {
        const int picked = runPickList(title, items, nullptr, current, 0, 0, helpTopic);
        return picked < 0 ? -1 : s.columns[static_cast<std::size_t>(picked)].field;
    }
    return runPickList(title, items, nullptr, current, 0, 0, helpTopic);
}

void viewDbfFile() {
    std::string name;
    if (selectFileByExt("DBF파일 이름은?"_jh, ".dbf", help_topic::kDbfFileName, name) != 13)
        return;
    // A table keeps no word of its Hangul code: the user says it, as for a merge, and the code
    // set of text files is back afterwards.
    const int savedCode = g_codeConvState.extCodeKind;
    if (!pickExtCode(savedCode))
        return;
    if (openDbfFile(kDbfPlainTable, name.c_str())) {
        // The result is dropped because view mode has no other way out than Esc.
        browseDbf(kBrowseView);
        closeDbfFile();
    }
    // This also runs when the table did not open, since the code was picked before the attempt.
    setExtCode(savedCode);
}

// Lets users of g_dbfUiHooks close or repaint this window without knowing Browser; it has to run
// before they rely on the hooks.
void installDbfBrowserHooks() {
    g_dbfUiHooks.closeView = closeBrowserWindow;
    g_dbfUiHooks.showCurrentRec = showCurrentRecord;
    g_dbfUiHooks.redrawMarkCell = redrawCurrentMarkCell;
}

} // namespace qel
