// The block sort as a user runs it: a block marked with F3, the sort dialog from the tools menu,
// its items chosen with the arrow keys and Enter, key positions set by moving the cursor, and the
// dialog on the memory screen against its golden image.
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "tests/ui/tools/office_tools_fixture.h"
#include "tools/block_sort.h"
#include "ui/toolkit/message_box.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace qel::test {
namespace {

std::vector<std::string> g_sortMessages;

int recordSortMessage(const char* text, int firstKey, int secondKey, int helpTopic) {
    g_sortMessages.push_back(johabToUtf8(text));
    return msgBox(text, firstKey, secondKey, helpTopic);
}

// Dialog rows (0 start, 1-3 positions, 4-6 kinds, 7 as before, 8 order, 9 method, 10 direction).
constexpr int kRowFirstPosition = 1;
constexpr int kRowFirstKind = 4;
constexpr int kRowOrder = 8;
constexpr int kRowMethod = 9;

class BlockSortTest : public OfficeToolsTest {
protected:
    void SetUp() override {
        OfficeToolsTest::SetUp();
        g_sortMessages.clear();
        setMsgBoxHook(recordSortMessage);
    }
    void TearDown() override {
        setMsgBoxHook(nullptr);
        OfficeToolsTest::TearDown();
    }

    // A document of UTF-8 lines (each character one code), laid out, the cursor at its start.
    static void installUtf8Doc(const std::vector<std::string>& lines) {
        std::vector<std::vector<TextCode>> codes;
        std::vector<std::string> placeholders;
        for (const std::string& line : lines) {
            codes.push_back(utf8ToText(line));
            placeholders.emplace_back(codes.back().size(), 'x');
        }
        installDoc(placeholders);
        ParaNode* para = g_editState.curText;
        for (const std::vector<TextCode>& line : codes) {
            std::copy(line.begin(), line.end(), paraText(para));
            para = para->next;
        }
        relayoutCurText();
    }

    // F3 at the first line, Down to the last (and End to its end: the block marked from its start
    // to its end), and the sort dialog, the tools menu's last item.
    void openSortOnBlock(int lines, bool toTheEnd = false) {
        keys().key(XK_F3);
        for (int i = 1; i < lines; ++i)
            keys().key(XK_Down);
        if (toTheEnd)
            keys().key(XK_End);
        keys().key(XK_F10).key(XK_9).key(XK_End).key(XK_Return);
    }
    // Chooses a row of the dialog (it opens again on that row) and comes back to the first.
    void chooseRow(int row) {
        keys().pause(kSettleMs);
        for (int i = 0; i < row; ++i)
            keys().key(XK_Down);
        keys().key(XK_Return).pause(kSettleMs);
        for (int i = 0; i < row; ++i)
            keys().key(XK_Up);
    }
    // "시작", then Esc ends the block, and the quit.
    void startAndQuit() {
        keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape);
        runThenQuit();
    }
};

TEST_F(BlockSortTest, SortsTheParagraphsOfTheBlock) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<int> rows; // dialog rows chosen before "시작"
        const char* sorted;
    } cases[] = {
        {"ascending", {"b", "a", "c"}, {}, "a\nb\nc"},
        {"descending", {"b", "a", "c"}, {kRowOrder}, "c\nb\na"},
        {"by code, capitals first", {"banana", "Cherry", "apple"}, {}, "Cherry\napple\nbanana"},
        {"by dictionary, case ignored", {"banana", "Cherry", "apple"}, {kRowMethod}, "apple\nbanana\nCherry"},
        {"numbers by value", {"10", "9.5", "100"}, {kRowFirstKind}, "9.5\n10\n100"},
        {"signed and separated numbers by value",
         {"10", "9.5", "3", "-5", "1,234"},
         {kRowFirstKind},
         "-5\n3\n9.5\n10\n1,234"},
        {"Hangul by its letters", {"까", "각", "가"}, {}, "가\n각\n까"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetBlockSort();
        installUtf8Doc(c.lines);
        openSortOnBlock(static_cast<int>(c.lines.size()));
        for (int row : c.rows)
            chooseRow(row);
        startAndQuit();
        g_mainLoop.quit = false;
        EXPECT_EQ(docUtf8(), c.sorted);
        EXPECT_TRUE(g_sortMessages.empty());
    }
}

TEST_F(BlockSortTest, OneParagraphGivesTheMessageAndStaysAsItIs) {
    installDoc({"b a c", "second"});
    openSortOnBlock(1);
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Return).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(docUtf8(), "b a c\nsecond");
    ASSERT_EQ(g_sortMessages.size(), 1u);
    EXPECT_EQ(g_sortMessages[0], "두 줄이상을 블록으로 설정하고, 소팅해 주십시오.");
    EXPECT_EQ(curDocSlot().modified, kDocSaved);
}

// Key 1 set two characters to the right by moving the cursor and Enter sorts by what stands there;
// Esc while setting key 2 leaves it unset.
TEST_F(BlockSortTest, KeyPositionsAreSetByMovingTheCursor) {
    installDoc({"10b", "20a", "30c"}); // digits: equal widths
    openSortOnBlock(3);
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Right).key(XK_Right).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Right).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Up).key(XK_Up);
    startAndQuit();
    EXPECT_EQ(docUtf8(), "20a\n10b\n30c");
    EXPECT_GT(g_blockSort.keyX[0], 0);
    EXPECT_EQ(g_blockSort.keyX[1], -1);
    EXPECT_EQ(g_blockSort.keyX[2], -1);
}

// The block marked from its start to its end puts key 1 at the end of its last line: the lines that
// end left of it have nothing to be sorted by and keep their order, first as empty keys sort, and a
// notice after the sort says how many there are. The others are sorted by what stands at key 1
// (digits and the blank are one width, so key 1 is the second column).
TEST_F(BlockSortTest, LinesEndingLeftOfKeyOneAreCountedInANotice) {
    installDoc({"3 x", "1 y", "7", "2 z", "8"});
    openSortOnBlock(5, true);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Return);                  // 시작
    keys().pause(kSettleMs).key(XK_Return).pause(kSettleMs); // the notice
    keys().key(XK_Escape);                                   // the block ends
    runThenQuit();
    EXPECT_EQ(docUtf8(), "7\n8\n3 x\n1 y\n2 z");
    EXPECT_EQ(g_sortMessages, std::vector<std::string>{"위치1에 글자가 없어 순서를 정하지 못한 줄: 2개"});
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_FALSE(LoopShot::popups.empty());
    const PopupEntry& box = LoopShot::popups.back();
    EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), "sort_lines_without_key",
                              "tests/ui/tools/golden"));
}

TEST_F(BlockSortTest, DialogShowsTheSettings) {
    installDoc({"b", "a", "c"});
    openSortOnBlock(3);
    chooseRow(kRowFirstPosition + kRowFirstKind - 1); // kind of key 1: number
    chooseRow(kRowOrder);
    keys().pause(kSettleMs);
    LoopShot::arm(ui->screen, keys(), LoopShot::kLastWithBox);
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    ASSERT_TRUE(LoopShot::image.has_value());
    ASSERT_FALSE(LoopShot::popups.empty());
    const PopupEntry& box = LoopShot::popups.back();
    EXPECT_TRUE(matchesGolden(LoopShot::image->crop(box.x, box.y, box.width, box.height), "sort_dialog",
                              "tests/ui/tools/golden"));
    EXPECT_EQ(docUtf8(), "b\na\nc") << "Esc sorts nothing";
}

} // namespace
} // namespace qel::test
