#include "gfx/input_queue.h"

#include "tests/support/editing_test_support.h"

namespace qel::test {
namespace {

class BlockSelectTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        setDocParas({"abcdefghijkl", "mnopqrstuvwx", "yz"});
    }
    void script(std::initializer_list<unsigned> keysyms) {
        for (unsigned keysym : keysyms)
            m_ui->keys.key(keysym);
    }
};

TEST_F(BlockSelectTest, MarkingUpwardsPutsTheCursorAtTheStart) {
    placeAt(paraAt(1), 4);
    script({XK_Left, XK_Up, XK_Escape});
    blockKey();
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(g_editState.blockStartPara, paraAt(0));
    EXPECT_EQ(g_editState.blockStartIndex, 3);
    EXPECT_EQ(g_editState.blockEndPara, paraAt(1));
    EXPECT_EQ(g_editState.blockEndIndex, 4);
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abcdefghijkl", "mnopqrstuvwx", "yz"})) << "Esc changes nothing";
}

TEST_F(BlockSelectTest, AnAreaKeepsItsXRangeInOrder) {
    placeAt(paraAt(0), 8); // x 1000 + ...: eight letters of 125
    int anchorX = g_editState.caretX;
    script({XK_Down, XK_Left, XK_Left, XK_Left, XK_Left, XK_Escape});
    areaKey();
    EXPECT_EQ(g_editState.areaLeftX, anchorX - 4 * 125);
    EXPECT_EQ(g_editState.areaRightX, anchorX);
}

TEST_F(BlockSelectTest, DelDeletesTheBlockIntoTheBuffers) {
    placeAt(paraAt(0), 2);
    script({XK_Right, XK_Right, XK_Right, XK_Delete});
    blockKey();
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(docTexts(), (std::vector<std::string>{"abfghijkl", "mnopqrstuvwx", "yz"}));
    EXPECT_EQ(g_undelete.bufs[0].kind, kDeletedBlock);
}

TEST_F(BlockSelectTest, BlockMarkFollowsTheCursorLine) {
    placeAt(paraAt(0), 2);
    clearBlockMark();
    EXPECT_FALSE(isPastBlockMark(50, 3));
    g_editState.blockMark = BlockMark{1, 0};
    EXPECT_TRUE(isPastBlockMark(1, 1));
    EXPECT_TRUE(isPastBlockMark(2, 0));
    EXPECT_FALSE(isPastBlockMark(1, 0));
}

TEST_F(BlockSelectTest, DragStartsMarkingOnlyBeyondTenPixels) {
    static int s_places;
    s_places = 0;
    g_blockSelectHooks.placeCursorAtPointer = [](int, int) {
        ++s_places;
        return true;
    };
    g_graphics.docViewport.originY = 20;
    g_graphics.docViewport.clipH = 500;
    placeAt(paraAt(0), 1);
    // 10 pixels away in both directions is not yet a drag.
    m_ui->keys.mouse(kEvButton1Press, 100, 100).mouse(kEvDrag1, 110, 110).mouse(kEvButton1Release, 110, 110);
    ASSERT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
    EXPECT_EQ(dragSelect(false), kKeyMouseRelease);
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(g_undelete.count, 0);

    m_ui->keys.mouse(kEvButton1Press, 100, 100).mouse(kEvDrag1, 111, 100);
    m_ui->keys.key(XK_Right);
    m_ui->keys.key(XK_Escape);
    ASSERT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
    EXPECT_EQ(dragSelect(false), 0);
    EXPECT_EQ(g_editState.blockStartIndex, 1);
    EXPECT_EQ(g_editState.blockEndIndex, 2);
    EXPECT_GE(s_places, 3) << "the press and the drag placed the cursor";
}

TEST_F(BlockSelectTest, ColumnJumpStaysInsideThePagesColumns) {
    placeAt(paraAt(0), 3);
    columnJump(1);
    EXPECT_EQ(g_editState.cursorPara, paraAt(0));
    EXPECT_EQ(g_editState.cursorIndex, 3);
    columnJump(-1);
    EXPECT_EQ(g_editState.cursorIndex, 3);
}

} // namespace
} // namespace qel::test
