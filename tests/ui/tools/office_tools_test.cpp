// The calculator, the calendar and the statistics as a user reaches them: the menu keys through
// the editing loop, the real bc, and the boxes on the memory screen against golden images.
#include "base/clock.h"
#include "base/johab_literal.h"
#include "objects/table_cells.h"
#include "tests/support/oracle.h"
#include "tests/support/subprocess.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "ui/help/help_viewer.h"
#include "ui/tools/doc_stats_box.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <array>
#include <fstream>
#include <functional>
#include <string>

namespace qel::test {
namespace {

using namespace literals;

constexpr const char* kGoldenFolder = "tests/ui/tools/golden";

// The screen of the box open last while the loop waited, cut to the box.
PixelImage lastBox() {
    EXPECT_TRUE(LoopShot::image.has_value());
    EXPECT_FALSE(LoopShot::popups.empty());
    if (!LoopShot::image || LoopShot::popups.empty())
        return {};
    const PopupEntry& box = LoopShot::popups.back();
    return LoopShot::image->crop(box.x, box.y, box.width, box.height);
}

class CalculatorTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        if (!runProgram({"bc", "--version"}).started)
            QEL_SKIP_WITHOUT_ORACLE("bc is not installed");
    }
};

// Each round goes to bc; Ctrl+Enter leaves and types the answer without blanks and at most 80
// bytes of it; Esc, an error and an expression stopped by the time limit type nothing.
TEST_F(CalculatorTest, CtrlEnterTypesTheAnswerOfBc) {
    g_calculator.timeoutMs = 500;
    struct Case {
        const char* what;
        std::function<void(ScriptedKeyboard&)> keys;
        std::string typed;
    };
    const Case cases[] = {
        {"2^10", [](ScriptedKeyboard& k) { k.text("2^10").key(XK_Return, kModCtrl); }, "1024"},
        {"a round, then another", [](ScriptedKeyboard& k) { k.text("7*6\r").text("2^10").key(XK_Return, kModCtrl); },
         "1024"},
        {"a 200-digit answer is cut at 80 bytes",
         [](ScriptedKeyboard& k) { k.text("10^199").key(XK_Return, kModCtrl); }, "1" + std::string(79, '0')},
        {"Esc types nothing", [](ScriptedKeyboard& k) { k.text("2^10\r").key(XK_Escape); }, ""},
        {"a bc error types nothing", [](ScriptedKeyboard& k) { k.text("1/0").key(XK_Return, kModCtrl); }, ""},
        {"the time limit stops bc", [](ScriptedKeyboard& k) { k.text("9^999999999").key(XK_Return, kModCtrl); }, ""},
    };
    for (const bool shortMenus : {true, false}) {
        g_editorModes.settings.shortMenus = shortMenus;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (shortMenus ? ", short menus" : ", full menus"));
            installDoc({""});
            g_calculator.expression.clear();
            chooseMenu(0, 7);
            c.keys(keys());
            runThenQuit();
            EXPECT_EQ(docText(0), c.typed);
        }
    }
}

TEST_F(CalculatorTest, NothingIsTypedIntoAProtectedDocument) {
    installDoc({""});
    curDocSlot().readOnly = true;
    chooseMenu(0, 7);
    keys().text("2^10").key(XK_Return, kModCtrl);
    runThenQuit();
    EXPECT_EQ(docText(0), "");
    EXPECT_EQ(g_calculator.answer, "1024");
}

TEST_F(CalculatorTest, TheBoxShowsExpressionAndAnswer) {
    installDoc({""});
    chooseMenu(0, 7);
    keys().text("2^10\r");
    shotOfOpenBox();
    EXPECT_TRUE(matchesGolden(lastBox(), "calculator", kGoldenFolder));
}

// A shorter answer drawn after a longer one (a long number, bc's error) leaves no ink of it: the
// box shows what it shows when the shorter answer is the first.
TEST_F(CalculatorTest, AShorterAnswerLeavesNothingOfTheLongerOne) {
    const auto boxAfter = [this](const std::string& rounds) {
        installDoc({""});
        g_calculator.expression.clear();
        chooseMenu(0, 7);
        keys().text(rounds);
        shotOfOpenBox();
        return lastBox();
    };
    const PixelImage alone = boxAfter("7*6\r");
    for (const char* first : {"10^28\r", "1/0\r", "(1+\r"}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(describeDifference(alone, boxAfter(std::string(first) + "7*6\r")), "");
    }
}

class CalendarTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        // A heading, an every-year date, lunar New Year for three days, a lunar 15 August for
        // three days, a leap-month date (lunar 1998 has a leap fifth month), a comment and a line
        // that is no date.
        std::ofstream(m_user / "date.txt", std::ios::binary) << "YYYYMMDD N NAME\n"
                                                             << "00000214 1 valentine\n"
                                                             << "-   0101 3 "
                                                             << "설날"_jh
                                                             << "\n"
                                                             << "-   0815 3 "
                                                             << "추석"_jh
                                                             << "\n"
                                                             << "-   8505 1 leap five\n"
                                                             << "* a comment line\n"
                                                             << "2000xx01 1 no date\n";
    }

    static void setToday(int year, int month, int day) {
        WallTime now;
        now.year = year;
        now.month = month;
        now.day = day;
        now.weekday = getWeekday({year, month, day});
        setWallTime(now);
    }

    // The calendar box after the keys, from the Program menu.
    PixelImage calendarAfter(const std::function<void(ScriptedKeyboard&)>& moves) {
        installDoc({""});
        chooseMenu(0, 6);
        moves(keys());
        shotOfOpenBox();
        return lastBox();
    }
};

// PgDn from 31 January 2000 shows February with the 29th selected: lunar New Year (5 February)
// marked with the days around it, 14 February marked, both listed with the month's solar terms.
TEST_F(CalendarTest, FebruaryOf2000WithItsAnniversaries) {
    setToday(2000, 1, 31);
    const PixelImage box = calendarAfter([](ScriptedKeyboard& k) { k.key(XK_Next); });
    EXPECT_TRUE(matchesGolden(box, "calendar_february_2000", kGoldenFolder));
}

TEST_F(CalendarTest, EnterComesBackToToday) {
    setToday(2000, 9, 12);
    const PixelImage today = calendarAfter([](ScriptedKeyboard&) {});
    EXPECT_TRUE(matchesGolden(today, "calendar_september_2000", kGoldenFolder));
    const PixelImage back = calendarAfter(
        [](ScriptedKeyboard& k) { k.key(XK_Prior).key(XK_End).key(XK_Left).key(XK_Down).key(XK_Home).key(XK_Return); });
    EXPECT_EQ(changedArea(today, back).w, 0);
}

// The box opens on today and shows its lunar date under the month: a day of this century, and a
// day of a leap month (lunar 2023 has a leap second month).
TEST_F(CalendarTest, TodayShowsItsLunarDate) {
    struct Case {
        CalDate today;
        const char* golden; // 병오 11월 9일; 계묘 윤2월 1일
    };
    const Case cases[] = {{{2026, 12, 17}, "calendar_december_2026"}, {{2023, 3, 22}, "calendar_march_2023"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        setToday(c.today.year, c.today.month, c.today.day);
        EXPECT_TRUE(matchesGolden(calendarAfter([](ScriptedKeyboard&) {}), c.golden, kGoldenFolder));
    }
}

// F1 while the calendar waits opens the help viewer on the calendar's own page.
TEST_F(CalendarTest, F1ShowsTheCalendarsHelpPage) {
    installHelpViewer();
    g_dirTable.dirs[kDirDict] = std::string(QEL_INSTALL_DIR) + "/lib/";
    setToday(2026, 12, 17);
    installDoc({""});
    chooseMenu(0, 6);
    LoopShot::arm(ui->screen, keys(), LoopShot::kDeepest);
    keys().pause(kSettleMs).key(XK_F1).pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_EQ(LoopShot::popups.size(), 2u) << "the help viewer over the calendar";
    EXPECT_TRUE(matchesGolden(lastBox(), "help_calendar", kGoldenFolder));
}

TEST(DocStatsFormat, ThousandsAreSeparated) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-12345, "-12,345"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(fmtThousands(value), text);
}

// The statistics box of "가나다 abc" (7 characters with the blank, 2 words), and of a table alone
// in its paragraph after a line of text (the table's paragraph not counted, one object).
TEST_F(OfficeToolsTest, StatisticsBoxShowsTheCounts) {
    struct Case {
        const char* golden;
        std::function<void()> makeDoc;
    };
    const Case cases[] = {
        {"statistics_text",
         [] {
             installDoc({"xxx abc"});
             TextCode* text = paraText(g_editState.curText);
             text[0] = unicodeToTextCode(U'가');
             text[1] = unicodeToTextCode(U'나');
             text[2] = unicodeToTextCode(U'다');
             relayoutCurText();
         }},
        {"statistics_table",
         [] {
             installDoc({"text", ""});
             setCursor(g_editState.curText->next, 0);
             ASSERT_NE(insTableByWidths(2, 2, std::array<int32_t, 2>{1000, 1000}), nullptr);
             setCursor(g_editState.curText, 0);
             relayoutCurText();
             scrollToCursor();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        c.makeDoc();
        chooseMenu(1, 6, 2);
        LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
        keys().pause(kSettleMs).key(XK_space);
        runThenQuit();
        EXPECT_TRUE(matchesGolden(lastBox(), c.golden, kGoldenFolder));
    }
}

} // namespace
} // namespace qel::test
