// The block calculation as a user runs it: the block marked with F3 and Ctrl+PgDn, the tools
// menu's sum or average chosen with F10 and the menu keys; the result is what the scrap holds
// afterwards. Random blocks are checked against python3's decimal module.
#include "core/block_calc.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/scrap.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/menu_keys.h"
#include "tests/support/python_oracle.h"
#include "tests/support/subprocess.h"
#include "ui/menus/menu_commands.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <sstream>
#include <string>
#include <vector>

namespace qel::test {
namespace {

constexpr int kToolsMenu = 8;
constexpr int kBlockCalcItem = 13;
constexpr int kSum = 0;
constexpr int kAverage = 1;

class BlockCalcTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        showMenuBar();
    }

    static std::string scrapText() {
        if (isScrapEmpty())
            return "";
        const ParaNode* para = g_scrap.ring->next;
        return textOf(paraText(para), para->length - 1);
    }

    // Marks the whole document as the block with F3 and Ctrl+PgDn and chooses the sum or the
    // average; the command ends the block, so Alt+X then quits (no question: nothing changed).
    void calcWholeDoc(int sub, bool reported = false) {
        keys().key(XK_F3).key(XK_Next, kModCtrl);
        // The menu keys counted as the menus stand while a block is marked.
        g_editState.blockMode = kBlockOrdinary;
        pressMenuChoice(keys(), kToolsMenu, kBlockCalcItem, sub);
        g_editState.blockMode = kBlockNone;
        if (reported)
            keys().pause(kSettleMs).key(XK_Escape);
        runThenQuit();
    }
};

// Edge cases by table: groups in parentheses skipped, thousands separators kept in the result
// only when the block used them, a sign glued to the previous number, fractions, no numbers.
TEST_F(BlockCalcTest, SumsAndAveragesOfTheBlockGoToTheScrap) {
    const struct {
        std::vector<std::string> lines;
        int sub;
        const char* expected;
    } cases[] = {
        {{"12 (3) 4"}, kSum, "16"},
        {{"1,000 2"}, kSum, "1,002"},
        {{"1000 2"}, kSum, "1002"},
        {{"-1,000 -23"}, kSum, "-1,023"},
        {{"-1,000 -200"}, kAverage, "-600"},
        {{"-100,000 -23"}, kSum, "-100,023"},
        {{"3-2"}, kSum, "1"},
        {{"no numbers here"}, kSum, "0"},
        {{"no numbers here"}, kAverage, "0"},
        {{"5 (6 7", "8"}, kSum, "13"},
        {{"1 2", "4"}, kAverage, "2.3333"},
        {{"1.5 2.25"}, kSum, "3.75"},
        {{"1.50 1.5"}, kAverage, "1.5"},
        {{"7 -7.000"}, kSum, "0.000"},
        {{"12(30)+4"}, kSum, "16"},
        {{"price 1,234,567.891 and .109"}, kSum, "1,234,568.000"},
        {{"-(5) 2"}, kSum, "2"},
        {{"10 20", "30 40"}, kAverage, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        installDoc(c.lines);
        const std::string docBefore = docText(0);
        calcWholeDoc(c.sub);
        EXPECT_EQ(scrapText(), c.expected);
        EXPECT_EQ(docText(0), docBefore) << "nothing is typed into the document";
        EXPECT_EQ(curDocSlot().modified, kDocSaved) << "the scrap is not the document";
        EXPECT_EQ(g_editState.blockMode, kBlockNone);
        g_mainLoop.quit = false;
    }
}

// A number of more digits than are kept, or a sum past the integer digits, is reported and the
// scrap keeps what it held.
TEST_F(BlockCalcTest, OverLongNumbersAndOverflowingSumsAreReported) {
    const std::string nines(38, '9');
    const std::vector<std::string> hundredAndOne(101, nines);
    const struct {
        const char* what;
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {"39 integer digits", {"1 " + std::string(39, '1')}, "블록에 너무 긴 숫자가 있어 계산하지 못했습니다."},
        {"39 fraction digits", {"0." + std::string(39, '5')}, "블록에 너무 긴 숫자가 있어 계산하지 못했습니다."},
        {"101 sums of 38 nines", hundredAndOne, "블록의 합계가 너무 커서 계산하지 못했습니다."},
    };
    const TextCode old[] = {'o', 'l', 'd'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc(c.lines);
        ASSERT_TRUE(setScrapText(old, 3));
        std::vector<std::string>& notices = watchNotices();
        calcWholeDoc(kSum, true);
        EXPECT_EQ(scrapText(), "old");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], c.message);
        EXPECT_EQ(curDocSlot().modified, kDocSaved);
        g_mainLoop.quit = false;
    }
    // 38 digits of each part are kept whole.
    installDoc({nines + "." + nines, "1"});
    calcWholeDoc(kSum);
    EXPECT_EQ(scrapText(), "1" + std::string(38, '0') + "." + nines);
}

// Random blocks of signed numbers, fractions, thousands separators, words, groups in parentheses
// and an unclosed "(" at a line's end: the sum is python's exact decimal sum, the average its
// quotient cut after four places (fewer when it comes out even), both grouped by format(x, ',f')
// when a counted number was written with separators.
TEST_F(BlockCalcTest, RandomBlocksAgreeWithPythonDecimal) {
    const std::string python = findPythonWith("decimal");
    ASSERT_FALSE(python.empty());
    const char* script = R"PY(
import random
from decimal import Decimal, ROUND_DOWN, getcontext
getcontext().prec = 200
r = random.Random(72)
words = ['abc', 'total', 'x', '=', ':', 'and']

def number():
    digits = r.randint(0, 14)
    ip = str(r.randint(0, 10 ** digits)) if digits else str(r.randint(0, 9))
    frac = ''.join(r.choice('0123456789') for _ in range(r.choice([0, 0, 0, 1, 2, 5])))
    sign = r.choice(['', '', '', '-', '+'])
    grouped = r.random() < 0.3 and len(ip) > 3
    ipText = format(int(ip), ',') if grouped else ip
    if frac and ip == '0' and r.random() < 0.3:
        ipText = ''
    text = sign + ipText + ('.' + frac if frac else '')
    return text, Decimal(sign + ip + ('.' + frac if frac else '')), grouped

def fmt(value, grouped):
    if value == 0:
        value = abs(value)
    return format(value, ',f' if grouped else 'f')

for case in range(40):
    lines, total, count, grouped = [], Decimal(0), 0, False
    for _ in range(r.randint(1, 3)):
        parts = []
        for _ in range(r.randint(1, 6)):
            kind = r.random()
            if kind < 0.6:
                text, value, g = number()
                glued = parts and parts[-1][1] and text[0] in '+-' and r.random() < 0.5
                if glued:
                    parts[-1] = (parts[-1][0] + text, True)
                else:
                    parts.append((text, True))
                total += value
                count += 1
                grouped = grouped or g
            elif kind < 0.8:
                parts.append((r.choice(words), False))
            else:
                inside = ' '.join(number()[0] for _ in range(r.randint(0, 3)))
                parts.append(('(' + inside + ')', False))
        if r.random() < 0.2:
            parts.append(('(' + ' '.join(number()[0] for _ in range(2)), False))
        lines.append(' '.join(p[0] for p in parts))
    average = Decimal(0)
    if count:
        exact = total / count
        cut = exact.quantize(Decimal('0.0001'), rounding=ROUND_DOWN)
        if cut == exact:
            places = max(0, -exact.normalize().as_tuple().exponent)
            cut = exact.quantize(Decimal(1).scaleb(-places))
        average = cut
    print('\t'.join([fmt(total, grouped), fmt(average, grouped)] + lines))
)PY";
    const ProgramResult result = runProgram({python, "-c", script});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream rows(result.output);
    std::string row;
    int checked = 0;
    while (std::getline(rows, row)) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        ASSERT_GE(fields.size(), 3u) << row;
        const std::vector<std::string> lines(fields.begin() + 2, fields.end());
        for (int sub : {kSum, kAverage}) {
            SCOPED_TRACE(row);
            installDoc(lines);
            calcWholeDoc(sub);
            EXPECT_EQ(scrapText(), fields[static_cast<std::size_t>(sub)]) << (sub == kSum ? "sum" : "average");
            g_mainLoop.quit = false;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 40) << "python wrote every block";
}

// Grouping in thousands by itself: signs, fractions and short numbers.
TEST(ThousandsSeparators, GroupTheIntegerDigitsOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"0", "0"},
                 {"999", "999"},
                 {"1000", "1,000"},
                 {"-100000", "-100,000"},
                 {"-1234.5678", "-1,234.5678"},
                 {"1234567", "1,234,567"},
                 {"123456.000001", "123,456.000001"}};
    for (const auto& c : cases) {
        std::string number = c.in;
        insThousandsSeps(number);
        EXPECT_EQ(number, c.out);
    }
}

} // namespace
} // namespace qel::test
