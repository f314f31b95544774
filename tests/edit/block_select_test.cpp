/*
 * Drives block and area marking, drag selection and column jumps over three short paragraphs, then
 * checks the shared edit state they leave behind. The marking calls read their own input, so a
 * test queues all its keys or mouse events first and then makes the call. Each queued sequence has
 * to end with something that makes the call return, such as Esc, Del or a button release. The
 * block's end points are still readable after marking has ended.
 */
#include "gfx/input_queue.h"
#include "ui/toolkit/win_frame.h"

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
    // Left goes from 4 to 3 and Up to index 3 of the first paragraph. The cursor ends before the
    // anchor, so the two ends are stored in text order: start (0, 3), end (1, 4).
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
    // Saved before the keys run, because caretX moves with the cursor.
    int anchorX = g_editState.caretX;
    script({XK_Down, XK_Left, XK_Left, XK_Left, XK_Left, XK_Escape});
    areaKey();
    EXPECT_EQ(g_editState.areaLeftX, anchorX - 4 * 125);
    EXPECT_EQ(g_editState.areaRightX, anchorX);
}

TEST_F(BlockSelectTest, DelDeletesTheBlockIntoTheBuffers) {
    placeAt(paraAt(0), 2);
    // Three Rights from index 2 mark 2 to 5, so Del takes "cde".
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
    // The first number decides and the second breaks ties; the mark's own position does not count
    // as past it.
    EXPECT_TRUE(isPastBlockMark(1, 1));
    EXPECT_TRUE(isPastBlockMark(2, 0));
    EXPECT_FALSE(isPastBlockMark(1, 0));
}

TEST_F(BlockSelectTest, DragStartsMarkingOnlyBeyondTenPixels) {
    calcTextWin();
    placeAt(paraAt(0), 1);
    Rect caret;
    ASSERT_TRUE(getTextCaretRect(kCaretText, caret));
    const int x = caret.x + 1; // just right of the caret: within the second letter
    const int y = caret.y + caret.h / 2;
    // 10 pixels away in both directions is not yet a drag.
    m_ui->keys.mouse(kEvButton1Press, x, y).mouse(kEvDrag1, x + 10, y + 10).mouse(kEvButton1Release, x + 10, y + 10);
    // Takes the press off the queue, leaving the drag events for dragSelect.
    ASSERT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
    EXPECT_EQ(dragSelect(false), kKeyMouseRelease);
    EXPECT_EQ(g_editState.blockMode, kBlockNone);
    EXPECT_EQ(g_undelete.count, 0);
    EXPECT_EQ(g_editState.cursorIndex, 1) << "the press put the cursor where it was pressed";

    // Eleven pixels to the right along the line: the block runs from the press to the pointer.
    m_ui->keys.mouse(kEvButton1Press, x, y).mouse(kEvDrag1, x + 11, y);
    // No release is queued here: Esc ends the marking, hence the result 0 instead of
    // kKeyMouseRelease.
    m_ui->keys.key(XK_Escape);
    ASSERT_EQ(getKey(0, 0, kCaretNone), kKeyMousePress);
    EXPECT_EQ(dragSelect(false), 0);
    EXPECT_EQ(g_editState.blockStartPara, paraAt(0));
    EXPECT_EQ(g_editState.blockStartIndex, 1);
    EXPECT_GT(g_editState.blockEndIndex, 1) << "the drag placed the cursor under the pointer";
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
