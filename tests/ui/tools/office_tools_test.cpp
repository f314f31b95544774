// The calculator, the calendar and the statistics as a user reaches them: the menu keys through
// the editing loop, the real bc, and the boxes on the memory screen against golden images.
#include "base/clock.h"
#include "base/johab_literal.h"
#include "objects/table_cells.h"
#include "tests/support/oracle.h"
#include "tests/support/python_oracle.h"
#include "tests/support/subprocess.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/calculator.h"
#include "tools/calendar.h"
#include "ui/help/help_viewer.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"
#include "ui/tools/doc_stats_box.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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
    // The answer line of the box, from its left end to its right one.
    static constexpr int kAnswerLeft = 16;
    static constexpr int kAnswerRight = 247;
    static constexpr int kAnswerTop = 49;

    void SetUp() override {
        OfficeToolsTest::SetUp();
        if (!runProgram({"bc", "--version"}).started)
            QEL_SKIP_WITHOUT_ORACLE("bc is not installed");
    }

    // The rows of the line that are its own: the row above it is the expression line's last, the
    // row below the field's first.
    static PixelImage answerRowOf(const PixelImage& image, int boxX, int boxY) {
        return image.crop(boxX + kAnswerLeft, boxY + kAnswerTop + 1, kAnswerRight + 1 - kAnswerLeft, kUiCharSize - 2);
    }

    // The answer line the box shows after the expression and Enter.
    PixelImage answerShownAfter(const std::string& expression) {
        installDoc({""});
        g_calculator.expression.clear();
        chooseMenu(0, 7);
        keys().text(expression + "\r");
        shotOfOpenBox();
        if (!LoopShot::image || LoopShot::popups.empty())
            return {};
        const PopupEntry& box = LoopShot::popups.back();
        return answerRowOf(*LoopShot::image, box.x, box.y);
    }

    // The same line of a box drawn with the text.
    PixelImage answerLineOf(const std::string& text) {
        openPopup(8, 8, 300, 130);
        const PopupEntry box = g_popups.entries[static_cast<std::size_t>(g_popups.depth)];
        drawStrAt(kAnswerLeft, kAnswerRight, kAnswerTop, 0, text.c_str(), kStrEllipsis);
        const PixelImage line = answerRowOf(ui->screen.image(), box.x, box.y);
        closePopup();
        return line;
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
        {"a fraction types its places", [](ScriptedKeyboard& k) { k.text("1/8").key(XK_Return, kModCtrl); }, "0.125"},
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

// The calculator against python3's decimal: each expression typed as a user types it and Enter;
// the answer line of the box is the line drawn with decimal's answer (to 20 places, cut off as bc
// cuts, trailing zeros dropped), bc's message for an error, and for an answer longer than the line
// its beginning with the ellipsis.
TEST_F(CalculatorTest, AnswersAreThoseOfDecimalArithmetic) {
    const std::string python = findPythonWith("decimal");
    if (python.empty())
        QEL_SKIP_WITHOUT_ORACLE("python3 with decimal is not installed");
    const std::vector<std::string> expressions = {
        "1/8",  "10/3", "1234.5*3.25+10/8", "2/3", "-7/4", "22/7", "(1+2)*3/4", "0.1+0.2", "1.50*2",  "100/4", "1/3*3",
        "2^10", "-1/8", "2^1000",           "1/0", "1+",   "7%3",  "17%5",      "-7%3",    "1/8+7%3", "7%3*2", "2*7%3"};
    const char* oracle = R"py(
import re, sys
from decimal import Decimal, getcontext, ROUND_DOWN
getcontext().prec = 400
for expression in sys.argv[1:]:
    code = re.sub(r"\d+\.?\d*|\.\d+", lambda m: "Decimal('%s')" % m.group(0), expression).replace("^", "**")
    try:
        value = eval(code)
    except ZeroDivisionError:
        print("Divide by zero")
        continue
    except SyntaxError:
        print("syntax error")
        continue
    text = format(value.quantize(Decimal(1).scaleb(-20), rounding=ROUND_DOWN), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    print("0" if text == "-0" else text)
)py";
    std::vector<std::string> argv = {python, "-c", oracle};
    argv.insert(argv.end(), expressions.begin(), expressions.end());
    const ProgramResult run = runProgram(argv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    constexpr std::size_t kLineCells = (kAnswerRight + 1 - kAnswerLeft) / 8;
    const std::string cutMark = {static_cast<char>(kJohabEllipsisMark >> 8),
                                 static_cast<char>(kJohabEllipsisMark & 0xFF)};
    for (const std::string& expression : expressions) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected)) << expression;
        if (expected.size() > kLineCells)
            expected = expected.substr(0, kLineCells - 2) + cutMark;
        SCOPED_TRACE(expression + " = " + expected);
        EXPECT_TRUE(answerShownAfter(expression) == answerLineOf(expected));
    }
}

// % gives the remainder of whole numbers as bc gives it at scale 0 (the sign of the dividend, the
// precedence of * and /, also in an assignment or a power); a % of a number with a fraction says
// so on the answer line.
TEST_F(CalculatorTest, TheRemainderIsBcsAtScaleZero) {
    const std::vector<std::string> whole = {"7%3",   "17%5",  "-7%3",  "7%-3",    "-7%-3",        "2*7%3", "7%3*2",
                                            "7%3%2", "2^7%3", "7%2^2", "10^25%7", "(10+7)%(2+3)", "7%0",   "x=17;x%5"};
    for (const std::string& expression : whole) {
        const ProgramResult bc = runProgram({"sh", "-c", "bc 2>&1"}, "scale=0\n" + expression + "\nquit\n");
        ASSERT_EQ(bc.exitCode, 0) << expression;
        std::string expected = bc.output.substr(0, bc.output.find('\n'));
        // A message without the place bc names in its program.
        if (const std::size_t colon = expected.find("): ");
            expected.starts_with("Runtime error") && colon != std::string::npos)
            expected = expected.substr(colon + 3);
        SCOPED_TRACE(expression + " = " + expected);
        EXPECT_TRUE(answerShownAfter(expression) == answerLineOf(expected));
    }
    for (const char* expression : {"7.5%2", "7%2.5", "(1/2)%3", "1+0.5%1"}) {
        SCOPED_TRACE(expression);
        EXPECT_TRUE(answerShownAfter(expression) == answerLineOf("%는 정수끼리만 됩니다"_jh));
    }
}

// The expression field takes 30 characters: each one typed past them is refused with the bell.
TEST_F(CalculatorTest, TypingPastTheFieldRingsTheBell) {
    installDoc({""});
    chooseMenu(0, 7);
    const int bells = ui->screen.bellCount();
    keys().text(std::string(30, '1') + "23").key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(g_calculator.expression, std::string(30, '1'));
    EXPECT_EQ(g_calculator.answer, std::string(30, '1'));
    EXPECT_EQ(ui->screen.bellCount() - bells, 2);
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

// The lunar dates of 2017 as Korea's calendar gives them: the new moon fell at 23:58 on
// 26 February, which begins the second month (정유 2월 1일), and PgDn and Right go on to
// 27 March, that month's thirtieth day (정유 2월 30일).
TEST_F(CalendarTest, TheDaysAfterTheNewMoonOf2017BeginTheSecondMonth) {
    setToday(2017, 2, 26);
    EXPECT_TRUE(matchesGolden(calendarAfter([](ScriptedKeyboard&) {}), "calendar_february_2017", kGoldenFolder));
    EXPECT_TRUE(matchesGolden(calendarAfter([](ScriptedKeyboard& k) { k.key(XK_Next).key(XK_Right); }),
                              "calendar_march_2017", kGoldenFolder));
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
