// Tables edited through the editing loop as a user does it: the cursor keys enter a table, move
// between its cells and leave it; typing in a cell grows its row and deleting shrinks it again;
// Shift+F5 starts the table key loop, where F7 and F8 mark a column or a row for a cell-block key.
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "edit/edit_ctx.h"
#include "objects/table_ctx.h"
#include "tests/support/table_loop_fixture.h"

#include <X11/keysym.h>

#include <array>
#include <cstring>

namespace qel::test {
namespace {

class TableEditTest : public TableLoopTest {
protected:
    static std::string cellText(const BoxObj* box, int cell) {
        const ParaNode* para = box->cells[cell].text;
        return para ? textOf(paraText(para), para->length - 1) : "?";
    }
};

TEST_F(TableEditTest, CursorKeysEnterMoveBetweenCellsAndLeave) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    press(XK_Down); // into the top row, at the cursor's column
    type("one");
    press(XK_Right); // at the text's end: the next cell
    type("two");
    press(XK_Down); // the cell below
    type("five");
    for (int i = 0; i < 5; ++i)
        press(XK_Left); // past the start of "five": the cell before, the cursor at its end
    type("4");
    press(XK_Down); // out of the bottom row onto the next line
    type("!");
    runLoop();
    EXPECT_EQ(cellText(box, 0), "one");
    EXPECT_EQ(cellText(box, 1), "two");
    EXPECT_EQ(cellText(box, 3), "4");
    EXPECT_EQ(cellText(box, 4), "five");
    EXPECT_EQ(g_docWindows.editCtx, kEditMainText);
    const ParaNode* last = g_editState.curText->prev;
    EXPECT_EQ(textOf(paraText(last), last->length - 1), "!below");
}

TEST_F(TableEditTest, LeftAtTheFirstCellLeavesAndRightEntersAgain) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    press(XK_Down);
    press(XK_Left);  // the top-left cell's start: out of the table, the cursor on its code
    press(XK_Right); // onto the code again: in from the left, at the top-left cell
    type("a");
    runLoop();
    EXPECT_EQ(cellText(box, 0), "a");
}

TEST_F(TableEditTest, TypingGrowsTheRowAndDeletingShrinksIt) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    const int rowHeight = box->cells[0].height;
    const int tableHeight = box->contentHeight;
    press(XK_Down);
    const char* longText = "aaaa aaaa aaaa aaaa aaaa";
    type(longText);
    runLoop();
    EXPECT_GT(box->cells[0].height, rowHeight) << "the text wrapped into more lines";
    EXPECT_EQ(box->cells[1].height, box->cells[0].height) << "the whole row grew";
    EXPECT_EQ(box->cells[3].y, box->cells[0].height) << "the row below moved down";
    EXPECT_GT(box->contentHeight, tableHeight);

    // Quitting was refused and left the table: Right enters it again at the top-left cell's start.
    g_mainLoop.quit = false;
    press(XK_Right);
    for (std::size_t i = 0; i < std::strlen(longText); ++i)
        press(XK_Delete);
    runLoop();
    EXPECT_EQ(cellText(box, 0), "");
    EXPECT_EQ(box->cells[0].height, rowHeight);
    EXPECT_EQ(box->cells[1].height, rowHeight);
    EXPECT_EQ(box->contentHeight, tableHeight);
}

TEST_F(TableEditTest, BlockKeysMarkAColumnOrARowForACellBlockKey) {
    struct Case {
        const char* what;
        uint32_t markKey;
        std::array<const char*, 6> expected;
    };
    const std::vector<Case> cases = {
        {"F7 marks the column", XK_F7, {"a", "", "c", "d", "", "f"}},
        {"F8 marks the row", XK_F8, {"a", "b", "c", "", "", ""}},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        // Every cell gets a letter, then from the middle cell of the bottom row the block key marks
        // and Ctrl+S clears the marked cells' contents.
        press(XK_Down);
        for (const char* letter : {"a", "b", "c", "d", "e", "f"}) {
            if (*letter != 'a')
                press(XK_Right);
            type(letter);
        }
        press(XK_Left);
        press(XK_Left); // back over f and into e's cell
        press(XK_F5, kModShift);
        press(c.markKey);
        press(XK_s, kModCtrl);
        press(XK_Escape);
        runLoop();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(cellText(box, i), c.expected[static_cast<std::size_t>(i)]) << c.what << ", cell " << i;
        EXPECT_FALSE(g_tableCtx.blockActive) << c.what;
        g_mainLoop.quit = false;
        leaveSubText(true);
    }
}

TEST_F(TableEditTest, AltUpAndDownMoveByCells) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    press(XK_Down);
    press(XK_Down, kModAlt);
    type("x");
    press(XK_Up, kModAlt);
    type("y");
    runLoop();
    EXPECT_EQ(cellText(box, 0), "y");
    EXPECT_EQ(cellText(box, 3), "x");
}

// Alt+Right and Alt+Left in a table go to the cell beside (Left to the end of its text, Right to the
// start); without a table they would jump to the page's next column, of which there is none here.
TEST_F(TableEditTest, AltLeftAndRightMoveByCells) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    press(XK_Down); // the top-left cell
    type("a");
    press(XK_Right, kModAlt);
    type("x");
    press(XK_Right, kModAlt);
    type("z");
    press(XK_Left, kModAlt);
    type("y");
    press(XK_Left, kModAlt);
    type("b");
    runLoop();
    EXPECT_EQ(cellText(box, 0), "ab");
    EXPECT_EQ(cellText(box, 1), "xy");
    EXPECT_EQ(cellText(box, 2), "z");
}

} // namespace
} // namespace qel::test
