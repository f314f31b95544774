/*
 * Shows a month calendar with the marked anniversaries beside it and the lunar date of the
 * selected day below. Each round draws what the selection needs, highlights the selected day,
 * waits for a key and turns that key into a new date. The whole box is redrawn only when the
 * selection leaves the shown month; otherwise the days, their frames and the two date lines are
 * enough.
 */
#include "ui/tools/calendar_box.h"

#include "base/clock.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "tools/anniversaries.h"
#include "tools/calendar.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"

#include <string>

namespace qel {

using namespace literals;

namespace {

constexpr int kBoxWidth = 374;
constexpr int kBoxHeight = 164;
// The inside of the box, where everything is drawn (the frame takes a pixel on each side).
constexpr int kInsideRight = kBoxWidth - 2;
constexpr int kInsideBottom = kBoxHeight - 2;
constexpr int kListX = 230;
constexpr int kFirstListLine = 2;
constexpr int kLastListLine = 10;

// A number as "%2d" writes it.
std::string twoWide(int value) {
    // Only short numbers are padded: 5 becomes " 5", while a year such as 2024 keeps its four
    // digits.
    std::string text = std::to_string(value);
    return text.size() < 2 ? " " + text : text;
}

int dayColumnX(int weekday) {
    return 8 + 32 * weekday;
}

// The cell of a day of the shown month.
void dayCell(const CalDate& date, int& x, int& y) {
    const int weekday = getWeekday(date);
    x = dayColumnX(weekday);
    // day - weekday is the same for a whole week and is at least -5, so adding 5 keeps the
    // division from going negative. With the 1st on a Wednesday (3), Saturday the 4th gives 6 / 7
    // = 0 and Sunday the 5th gives 10 / 7 = 1, the next row.
    y = 56 + 16 * ((date.day - weekday + 5) / 7);
}

// m_selected is the day the user stands on, m_shown the month on the screen, and m_marks belongs
// to m_shown, so those two must change together.
class CalendarBox {
public:
    explicit CalendarBox(const CalDate& today) : m_today(today), m_selected(today), m_entries(loadAnniversaries()) {}

    void run() {
        for (;;) {
            // m_shown starts as all zeros, which matches no real month, so the first round draws
            // everything.
            if (m_selected.year != m_shown.year || m_selected.month != m_shown.month)
                drawMonth();
            else
                drawMarks();
            drawTitle();
            int x = 0, y = 0;
            dayCell(m_selected, x, y);
            invertCell(x, y, 16);
            KeyCode key;
            {
                // The guard lives only in this block, so the calendar's help topic holds just
                // while a key is awaited.
                HelpTopicGuard help(help_topic::kCalendar);
                key = waitKey();
            }
            // The same inversion a second time takes the highlight off before the selection moves.
            invertCell(x, y, 16);
            if (key == kKeyEscape)
                return;
            m_selected = stepped(key);
        }
    }

private:
    CalDate stepped(KeyCode key) const {
        switch (key) {
        case kKeyLeft:
            return addDays(m_selected, -1);
        case kKeyRight:
            return addDays(m_selected, 1);
        case kKeyUp:
            return addDays(m_selected, -7);
        case kKeyDown:
            return addDays(m_selected, 7);
        case kKeyPgUp:
            return addMonths(m_selected, -1);
        case kKeyPgDn:
            return addMonths(m_selected, 1);
        case kKeyHome:
            return addYears(m_selected, -1);
        case kKeyEnd:
            return addYears(m_selected, 1);
        case kKeyReturn:
            return m_today;
        default:
            // Any other key keeps the date, and the loop just goes round again.
            return m_selected;
        }
    }

    void drawMonth() {
        // This comes first because drawMarks takes its year and month from m_shown; likewise
        // m_marks must be filled before it is called.
        m_shown = m_selected;
        vdFillRect(1, 1, kInsideRight - 1, kInsideBottom - 1, g_graphics.current.bg);
        drawStrAt(8, 240, 34, 0, "일  월  화  수  목  금  토"_jh, 0);
        m_marks = markMonthAnniversaries(m_entries, m_shown.year, m_shown.month);
        drawMarks();
        for (int line = kFirstListLine; line <= kLastListLine; ++line) {
            const std::size_t index = static_cast<std::size_t>(line - kFirstListLine);
            std::string text = "      ";
            if (index < m_marks.lines.size()) {
                const MonthListLine& entry = m_marks.lines[index];
                // The six blanks are as wide as a written day such as " 25일 ", so a name without a
                // day of its own still lines up with the others.
                text = entry.day ? " " + twoWide(entry.day) + "일 "_jh : text;
                text += entry.name;
            }
            drawStrAt(kListX, kInsideRight - 1, 16 * line - 14, 0, text.c_str(), 0);
        }
    }

    // Every day of the month, a marked one framed.
    void drawMarks() {
        const int days = daysInMonth(m_shown.year, m_shown.month);
        const int fg = g_graphics.current.fg;
        const int bg = g_graphics.current.bg;
        for (int d = 1; d <= days; ++d) {
            int x = 0, y = 0;
            dayCell({m_shown.year, m_shown.month, d}, x, y);
            drawStrAt(x, x + 15, y, 0, twoWide(d).c_str(), 0);
            // An unmarked day gets its frame in the background colour, so it shows none. The list
            // of marks is indexed by the day itself, from 1.
            drawRect(x - 2, y, 20, 16, m_marks.marked[static_cast<std::size_t>(d)] ? fg : bg);
        }
    }

    void drawTitle() {
        const std::string title = twoWide(m_selected.year) + "년 "_jh + twoWide(m_selected.month) + "월"_jh;
        drawStrAt(64, 160, 12, 0, title.c_str(), 0);
        std::string lunarText;
        if (const std::optional<CalDate> lunar = solarToLunar(m_selected)) {
            // A negative month means a leap month: -4 is written as 4 with "윤" before it, and an
            // ordinary month gets two blanks there to keep the width.
            const int month = lunar->month < 0 ? -lunar->month : lunar->month;
            lunarText = getGanjiName(lunar->year) + " " + (lunar->month < 0 ? "윤"_jh : "  ") + twoWide(month) +
                        "월 "_jh + twoWide(lunar->day) + "일"_jh;
        }
        // When there is no lunar date the text is empty. The line starts at x 88, clear of a sixth
        // week, which can hold only Sunday and Monday at x 8 and 40.
        drawStrAt(88, 232, 140, 0, lunarText.c_str(), 0);
    }

    CalDate m_today;
    CalDate m_selected;
    CalDate m_shown{0, 0, 0};
    std::vector<Anniversary> m_entries;
    MonthMarks m_marks;
};

} // namespace

void runCalendarBox() {
    const WallTime now = currentTime();
    CalDate today{now.year, now.month, now.day};
    today = addDays(today, 0); // a clock outside 1900..2099 starts at the nearer end
    openPopup(0, 0, kBoxWidth, kBoxHeight);
    CalendarBox(today).run();
    closePopup();
}

} // namespace qel
