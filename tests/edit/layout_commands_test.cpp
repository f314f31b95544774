// The layout menu's paragraph commands and the date typed as text, chosen as a user chooses them
// (F10, the menu's digit, the item and sub-item with Down and Enter, or their hot keys): breaks at
// the cursor, number codes, block and widow/orphan protection over marked paragraphs.
#include "base/clock.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "render/page_setup.h"
#include "tests/support/main_loop_fixture.h"
#include "tests/support/subprocess.h"
#include "ui/menus/menu_bar.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_commands.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

using test::LoopShot;

class LayoutCommandsTest : public test::MainLoopTest {
protected:
    void SetUp() override {
        test::MainLoopTest::SetUp();
        setCurrentKeyboard(kKbdEnglish);
        g_editorModes.settings.shortMenus = false;
    }
    // The keys that choose a command from its pull-down: F10, the menu's digit, Down over the
    // visible and enabled items before it, Enter, and the same in its sub-menu.
    void chooseFromMenu(MenuCmd cmd) {
        updateMenuStates(true);
        const MenuPlace place = menuPlaceOf(cmd);
        int downs = 0;
        for (int item = 0; item < place.item; ++item) {
            const std::string text =
                g_menuBar.itemTexts[static_cast<std::size_t>(globalItemNumber(place.menu, item))].data();
            if (isMenuItemVisible(place.menu, item) && isMenuItemEnabled(place.menu, item) && text != "-")
                ++downs;
        }
        keys().key(XK_F10).text(std::to_string((place.menu + 1) % 10)).key(XK_Home);
        for (int d = 0; d < downs; ++d)
            keys().key(XK_Down);
        keys().key(XK_Return);
        if (place.sub >= 0) {
            keys().key(XK_Home);
            for (int d = 0; d < place.sub; ++d)
                keys().key(XK_Down);
            keys().key(XK_Return);
        }
    }
    static std::vector<ParaNode*> paras() {
        std::vector<ParaNode*> out;
        ParaNode* head = g_editState.curText;
        ParaNode* p = head;
        do {
            out.push_back(p);
            p = p->next;
        } while (p != head);
        return out;
    }
    static std::vector<int> protection() {
        std::vector<int> out;
        for (ParaNode* p : paras())
            out.push_back(p->flags & (kParaProtFirst | kParaProtInside | kParaProtLast | kParaWidowOrphan));
        return out;
    }
    // Chooses the command over the marked paragraphs; the loop ends when the layout menu's
    // command has run (quitting is not offered while a block is marked).
    void chooseOverBlock(MenuCmd cmd) {
        static MenuHandler real;
        real = g_menuHandlers[5];
        g_menuHandlers[5] = [] {
            real();
            g_mainLoop.quit = true;
        };
        chooseFromMenu(cmd);
        g_mainLoop.quit = false;
        mainLoop();
        g_menuHandlers[5] = real;
        EXPECT_TRUE(keys().empty()) << keys().pending() << " keys left";
        g_editState.blockMode = kBlockNone;
    }
    static void markParas(int first, int last) {
        const std::vector<ParaNode*> all = paras();
        EditState& e = g_editState;
        e.blockMode = kBlockOrdinary;
        e.blockStartPara = all[static_cast<std::size_t>(first)];
        e.blockEndPara = all[static_cast<std::size_t>(last)];
        e.blockStartIndex = 0;
        e.blockEndIndex = 1;
    }
};

// A page or column break sets its bit on the paragraph before the cursor, a layout break on the one
// after it; the cursor starts the second part. Inside a protected block nothing happens.
TEST_F(LayoutCommandsTest, BreaksSplitTheParagraphAtTheCursor) {
    const struct {
        MenuCmd cmd;
        int firstFlags;
        int secondFlags;
    } cases[] = {{MenuCmd::kPageBreak, kParaPageBreak, 0},
                 {MenuCmd::kColumnBreak, kParaColumnBreak, 0},
                 {MenuCmd::kLayoutBreak, 0, kParaLayoutBreak}};
    for (const auto& c : cases) {
        installDoc({"abcdef"});
        setCursor(g_editState.curText, 3);
        chooseFromMenu(c.cmd);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docText(0), "abc\ndef");
        const std::vector<ParaNode*> all = paras();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0]->flags & 0x07, c.firstFlags);
        EXPECT_EQ(all[1]->flags & 0x07, c.secondFlags);
        EXPECT_EQ(g_editState.cursorPara, all[1]);
        EXPECT_EQ(g_editState.cursorIndex, 0);
    }
    // Ctrl+Enter is the page break's hot key.
    installDoc({"abcdef"});
    setCursor(g_editState.curText, 2);
    keys().key(XK_Return, kModCtrl);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(docText(0), "ab\ncdef");
    EXPECT_EQ(paras()[0]->flags & kParaPageBreak, kParaPageBreak);

    installDoc({"abcdef"});
    g_editState.curText->flags |= kParaProtInside;
    setCursor(g_editState.curText, 2);
    keys().key(XK_Return, kModCtrl);
    runThenQuit();
    EXPECT_EQ(docText(0), "abcdef") << "no break inside a protected block";
}

// Block protection over marked paragraphs: a new range, a range joining one it overlaps, and taking
// the middle out of a range leaving two; widow/orphan protection on and off.
TEST_F(LayoutCommandsTest, ProtectionRangesJoinAndSplit) {
    constexpr int F = kParaProtFirst, I = kParaProtInside, L = kParaProtLast, W = kParaWidowOrphan;
    installDoc({"p0", "p1", "p2", "p3", "p4", "p5"});
    markParas(1, 2);
    chooseOverBlock(MenuCmd::kProtectBlock);
    EXPECT_EQ(protection(), (std::vector<int>{0, F | I, I | L, 0, 0, 0}));

    markParas(2, 4);
    chooseOverBlock(MenuCmd::kProtectBlock);
    EXPECT_EQ(protection(), (std::vector<int>{0, F | I, I, I, I | L, 0})) << "the ranges join";

    markParas(2, 3);
    chooseOverBlock(MenuCmd::kUnprotectBlock);
    EXPECT_EQ(protection(), (std::vector<int>{0, F | I | L, 0, 0, I | F | L, 0})) << "two ranges are left";

    markParas(0, 1);
    chooseOverBlock(MenuCmd::kProtectWidows);
    EXPECT_EQ(protection()[0], W);
    EXPECT_EQ(protection()[1], F | I | L | W);
    markParas(1, 1);
    chooseOverBlock(MenuCmd::kUnprotectWidows);
    EXPECT_EQ(protection()[0], W);
    EXPECT_EQ(protection()[1], F | I | L);
}

// Each number code of the menu goes in at the cursor with its kind.
TEST_F(LayoutCommandsTest, NumberCodesCarryTheirKind) {
    const MenuCmd cmds[] = {MenuCmd::kNumberPage,    MenuCmd::kNumberFootnote, MenuCmd::kNumberEndnote,
                            MenuCmd::kNumberPicture, MenuCmd::kNumberTable,    MenuCmd::kNumberEquation};
    for (int kind = 0; kind < 6; ++kind) {
        installDoc({"ab"});
        setCursor(g_editState.curText, 1);
        chooseFromMenu(cmds[kind]);
        quitAnswering(1);
        runLoop();
        const TextCode* text = paraText(g_editState.curText);
        ASSERT_EQ(text[1], kCodeAutoNumber) << kind;
        EXPECT_EQ(text[2], kind);
    }
}

// Ctrl+K D types the clock's date as text in the default format, or in the format of a date-format
// code before the cursor (here the list's second, with the weekday, put there by Ctrl+K F); no
// code is added to the text. The dates as python3's datetime writes them.
TEST_F(LayoutCommandsTest, DateAsTextFollowsTheFormatBeforeTheCursor) {
    const char* script = R"(
import datetime
kor = '월화수목금토일'
for y, mo, d in [(1994, 3, 21), (2005, 1, 2), (1999, 12, 31), (2024, 2, 29), (2010, 7, 4)]:
    t = datetime.date(y, mo, d)
    print(y, mo, t.isoweekday() % 7, d)
    print(f'{y:04d}년 {mo}월 {d}일')
    print(f'{y:04d}년 {mo}월 {d}일 ({kor[t.weekday()]})')
)";
    const test::ProgramResult python =
        test::runProgram({"env", "LC_ALL=C", "PYTHONIOENCODING=utf-8", "python3", "-c", script});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    std::istringstream lines(python.output);
    std::string line, plain, withWeekday;
    int dates = 0;
    while (std::getline(lines, line) && std::getline(lines, plain) && std::getline(lines, withWeekday)) {
        SCOPED_TRACE(line);
        WallTime time;
        std::istringstream fields(line);
        fields >> time.year >> time.month >> time.weekday >> time.day;
        setWallTime(time);

        installDoc({"x"});
        keys().key(XK_k, kModCtrl).key(XK_d);
        quitAnswering(1);
        runLoop();
        EXPECT_EQ(docUtf8(), plain + "x");
        const ParaNode* para = g_editState.curText;
        for (int i = 0; i < para->length - 1; ++i)
            EXPECT_FALSE(isCtrlCode(paraText(para)[i])) << i;

        installDoc({"x"});
        keys().key(XK_k, kModCtrl).key(XK_f).pause(kSettleMs).key(XK_Down).key(XK_Return);
        keys().pause(kSettleMs).key(XK_k, kModCtrl).key(XK_d);
        quitAnswering(1);
        runLoop();
        const TextCode* text = paraText(g_editState.curText);
        ASSERT_EQ(text[0], kCodeDateFormat);
        const int codeLength = getCodeLength(text[0]);
        EXPECT_EQ(textToUtf8(text + codeLength, static_cast<std::size_t>(g_editState.curText->length - 1 - codeLength)),
                  withWeekday + "x");
        ++dates;
    }
    EXPECT_EQ(dates, 5);
}

// The widest gap between `count` columns of at least a quarter inch on the current page: what is
// left across the text width after the narrowest columns, shared by the gaps.
int widestGap(int count) {
    if (count < 2)
        return 0;
    const PageSetup& setup = curDocSlot().pageSetup;
    const int width = setup.landscape ? setup.paperLength : setup.paperWidth;
    const int across = width - setup.margins[kMarginLeft] - setup.margins[kMarginRight] - setup.margins[kMarginBinding];
    return std::max((across - 360 * count) / (count - 1), 0);
}

// The columns dialog through 5,10: the count typed in its prompt, the gap (in units, "b"), the
// divider picked from its list, applied by its last row; the gap the dialog keeps for each count.
TEST_F(LayoutCommandsTest, ColumnsDialogSetsTheLayoutsColumnsAndItsGapTable) {
    const struct {
        const char* what;
        const char* count; // typed in the count prompt, or null
        const char* gap;   // typed in the gap prompt after it, or null
        int dividerDowns;  // Down presses in the line list, -1: not opened
        int expectCount;
        int expectGap; // -1: the widest gap there is room for
        int expectDivider;
    } cases[] = {
        {"two columns take the default gap", "2", nullptr, -1, 2, 355, 0},
        {"a gap typed in units", "3", "1000b", 1, 3, 1000, 1},
        {"a wide gap kept while two columns have room for it", "2", "9000b", 4, 2, 9000, 4},
        {"one column has no gap", "1", nullptr, -1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        installDoc({"first", "second"});
        setCursor(g_editState.curText->next, 2);
        chooseFromMenu(MenuCmd::kColumns);
        keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text(std::string(c.count) + "\r");
        if (c.gap)
            keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return).pause(kSettleMs).text(std::string(c.gap) +
                                                                                                   "\r");
        if (c.dividerDowns >= 0) {
            keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return).pause(kSettleMs);
            keys().key(XK_Home);
            for (int d = 0; d < c.dividerDowns; ++d)
                keys().key(XK_Down);
            keys().key(XK_Return);
        }
        keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
        quitAnswering(1);
        runLoop();
        const ParaShape& shape = getParaShapeOf(g_editState.curText);
        EXPECT_EQ(shape.columns, c.expectCount);
        EXPECT_EQ(shape.columnGap, c.expectGap < 0 ? widestGap(c.expectCount) : c.expectGap);
        EXPECT_EQ(shape.columnDivider, c.expectDivider);
        EXPECT_EQ(getPageColumnCount(0), c.expectCount);
        EXPECT_EQ(curDocSlot().modified, kDocModified);
        g_mainLoop.quit = false;
    }

    // Eight columns after a gap wider than their room: the gap shown and kept is the widest left.
    installDoc({"text"});
    chooseFromMenu(MenuCmd::kColumns);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("2\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return).pause(kSettleMs).text("5000b\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("8\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    quitAnswering(1);
    runLoop();
    ASSERT_LT(widestGap(8), 5000);
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columns, 8);
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columnGap, widestGap(8));

    // One column forces the gap to 0 (two columns after it start from the default gap again);
    // the divider picked while there is one column is kept for the two chosen after it.
    installDoc({"text"});
    chooseFromMenu(MenuCmd::kColumns);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("2\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return).pause(kSettleMs).text("1000b\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("1\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return).pause(kSettleMs);
    keys().key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("2\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columns, 2);
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columnGap, 355);
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columnDivider, 2);

    // Esc leaves everything as it was.
    installDoc({"text"});
    chooseFromMenu(MenuCmd::kColumns);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("4\r").pause(kSettleMs).key(XK_Escape);
    runThenQuit();
    EXPECT_EQ(getParaShapeOf(g_editState.curText).columns, 1);
}

// Only the layout from the last layout break before the cursor takes the columns.
TEST_F(LayoutCommandsTest, ColumnsStartAtTheLayoutBreakBeforeTheCursor) {
    installDoc({"one", "two", "three"});
    paras()[1]->flags |= kParaLayoutBreak;
    setCursor(paras()[2], 1);
    chooseFromMenu(MenuCmd::kColumns);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("2\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(getParaShapeOf(paras()[0]).columns, 1);
    EXPECT_EQ(getParaShapeOf(paras()[1]).columns, 2);
}

// The footnote layout through 5,2,2: a gap typed in units, the number shape flipped, the
// separator picked; each is kept in the window's page set-up as it is chosen.
TEST_F(LayoutCommandsTest, FootnoteLayoutDialogStoresEachChoice) {
    installDoc({"text"});
    PageSetup& setup = curDocSlot().pageSetup;
    setup.footnoteSuffix = 0;
    setup.footnoteSeparator = 0;
    chooseFromMenu(MenuCmd::kNoteOptions);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Return).pause(kSettleMs).text("300b\r");
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    runLoop();
    EXPECT_EQ(setup.footnoteGaps[1], 300);
    EXPECT_EQ(setup.footnoteSuffix, ')');
    EXPECT_EQ(setup.footnoteSeparator, 2);
    EXPECT_EQ(curDocSlot().modified, kDocModified);

    // A gap past its range is refused and the prompt left with Esc keeps the old value; the
    // number shape flips back.
    std::vector<std::string>& notices = watchNotices();
    const int16_t textGap = setup.footnoteGaps[0];
    chooseFromMenu(MenuCmd::kNoteOptions);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Return).pause(kSettleMs).text("2000b\r");
    keys().pause(kSettleMs).key(XK_Escape).pause(kSettleMs).key(XK_Escape);
    keys().pause(kSettleMs).key(XK_Home).key(XK_Down).key(XK_Down).key(XK_Down).key(XK_Return);
    keys().pause(kSettleMs).key(XK_Escape);
    quitAnswering(1);
    g_mainLoop.quit = false;
    runLoop();
    EXPECT_EQ(setup.footnoteGaps[0], textGap);
    EXPECT_EQ(setup.footnoteSuffix, 0);
    EXPECT_FALSE(notices.empty()) << "the entry out of range was refused";
}

// The two dialogs as they are drawn when they open.
TEST_F(LayoutCommandsTest, LayoutDialogsOnTheScreen) {
    const struct {
        MenuCmd cmd;
        const char* golden;
    } cases[] = {{MenuCmd::kColumns, "columns_dialog"}, {MenuCmd::kNoteOptions, "footnote_layout_dialog"}};
    for (const auto& c : cases) {
        installDoc({"text"});
        PageSetup& setup = curDocSlot().pageSetup;
        setup = makeBuiltinPageSetup();
        setup.footnoteGaps = {850, 300, 200};
        setup.footnoteSuffix = ')';
        setup.footnoteSeparator = 2;
        redrawScreen();
        chooseFromMenu(c.cmd);
        shotOfOpenBox();
        ASSERT_TRUE(LoopShot::image.has_value());
        EXPECT_TRUE(test::matchesGolden(*LoopShot::image, c.golden, "tests/edit/golden"));
        g_mainLoop.quit = false;
    }
}

} // namespace
} // namespace qel
