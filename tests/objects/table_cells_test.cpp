// New frames and tables: the defaults of each kind, the look taken over from the frame before,
// a table inserted at the cursor in a paragraph of its own (and nothing left when memory runs out
// at any step), cells filled from worksheet rows and copied between boxes.
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_transfer.h"
#include "tests/objects/table_fixture.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/failing_heap.h"

namespace qel::test {
namespace {

// Builds frames and tables in a small document and checks the fields, cells and paragraphs that
// result. The code under test works on shared state, so tests first set what it reads: the
// paragraphs, the cursor with its x position, and the current box. Inserted tables live in the
// text, while boxes made by newCellBlockBox stand outside it and are handed to keep(). Two tests
// repeat a call with a growing heap budget until it succeeds, so that the failure comes later each
// time.
class TableCellsTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        m_textWidth = calcPageColumns(0);
    }

    // The paragraph's length counts a closing code, which is left off here, so an empty cell reads
    // as an empty string. The cell must have its text.
    std::string cellText(const BoxObj& box, int cell) {
        const ParaNode* para = box.cells[cell].text;
        return textOf(paraText(para), para->length - 1);
    }

    int m_textWidth = 0;
};

// Outer margins 0 and 1 add to the width and 2 and 3 to the height: a table is 1800 + 35 + 35 =
// 1870 each way, an equation 1800 + 14 + 14 = 1828 wide and just the font size high.
TEST_F(TableCellsTest, NewFramesTakeTheDefaultsOfTheirKind) {
    struct Case {
        const char* what;
        int code;
        int kind;
        std::array<int16_t, 4> outer;
        std::array<int16_t, 4> cell;
        int width;
        int height;
        int number;
        int captionPos;
    };
    const int font = getPendingFontSize();
    const std::vector<Case> cases = {
        {"table", kCodeBox, kBoxTable, {35, 35, 35, 35}, {35, 35, 35, 35}, 1800, 1800, 1, 0},
        {"equation", kCodeBox, kBoxEquation, {14, 14, 0, 0}, {0, 0, 0, 0}, 1800, font, 1, 8},
        {"text button", kCodeBox, kBoxTextButton, {14, 14, 0, 0}, {14, 14, 0, 0}, 1800, font, 0, 0},
        {"hypertext button", kCodeBox, kBoxHyperText, {14, 14, 0, 0}, {0, 0, 0, 0}, 1800, font, 0, 0},
        {"picture", kCodePicture, -1, {213, 213, 213, 213}, {0, 0, 0, 0}, 1800, 1800, 1, 0},
    };
    for (const Case& c : cases) {
        BoxObj box;
        PictureObj picture;
        FrameObj* frame = c.code == kCodeBox ? static_cast<FrameObj*>(&box) : &picture;
        initNewFrame(frame, c.code, c.kind);
        EXPECT_EQ(frame->ownerCode, c.code) << c.what;
        EXPECT_EQ(frame->anchorKind, kAnchorChar) << c.what;
        EXPECT_EQ(frame->keepLineSpacing, 1) << c.what;
        EXPECT_EQ(frame->textGap, 213) << c.what;
        EXPECT_EQ(frame->outerMargins, c.outer) << c.what;
        EXPECT_EQ(frame->cellMargins, c.cell) << c.what;
        EXPECT_EQ(frame->contentWidth, c.width) << c.what;
        EXPECT_EQ(frame->contentHeight, c.height) << c.what;
        EXPECT_EQ(frame->number, c.number) << c.what;
        EXPECT_EQ(frame->captionPos, c.captionPos) << c.what;
        EXPECT_EQ(frame->outerWidth, c.width + c.outer[0] + c.outer[1]) << c.what;
        EXPECT_EQ(frame->outerHeight, c.height + c.outer[2] + c.outer[3]) << c.what;
        if (c.code == kCodeBox) {
            EXPECT_EQ(box.boxKind, c.kind) << c.what;
        }
    }
    // A bare picture has no flags, so the border found below was set by initNewFrame.
    EXPECT_TRUE(PictureObj{}.flags == 0);
    PictureObj picture;
    initNewFrame(&picture, kCodePicture, -1);
    EXPECT_TRUE(picture.flags & kFramePictureBorder);

    LineObj line;
    initNewFrame(&line, kCodeLine, -1);
    EXPECT_EQ(line.anchorKind, kAnchorPara);
    EXPECT_EQ(line.wrapKind, kFlowTransparent);
    EXPECT_EQ(line.textGap, 0);
    EXPECT_EQ(line.outerMargins, (std::array<int16_t, 4>{}));
    EXPECT_EQ(line.x1, 0);
    EXPECT_EQ(line.x2, m_textWidth - 1);
    EXPECT_EQ(line.thickness, 8);
    EXPECT_EQ(line.shade, 100);
}

TEST_F(TableCellsTest, ATextBoxTakesTheRoomLeftOnTheLine) {
    setDocParas({"abc"});
    // What a text box loses from the room on its line: the outer margin of 213 on either side and
    // 71 more, 497 together.
    const int sides = 213 + 213 + 71;
    struct Case {
        int cursorX;
        int width;
    };
    // With 600 left on the line only 600 - 497 = 103 would remain, under the limit of 2 * 213 =
    // 426. The width is then counted from the line's start, and the last sum comes to m_textWidth
    // - 497, the same as for a cursor at 0.
    const std::vector<Case> cases = {
        {0, m_textWidth - sides},
        {500, m_textWidth - 500 - sides},
        // Less room than twice the left margin: the room from the line's start.
        {m_textWidth - 600, 600 - sides + m_textWidth - 600},
    };
    for (const Case& c : cases) {
        g_editState.cursorX = c.cursorX;
        BoxObj box;
        initNewFrame(&box, kCodeBox, kBoxTextBox);
        EXPECT_EQ(box.contentWidth, c.width) << c.cursorX;
        EXPECT_EQ(box.contentHeight, 1800) << "at least an inch";
    }
}

// The look comes from the frame that stands before the cursor in the text, so a table is inserted
// and altered first and the cursor then put behind it.
TEST_F(TableCellsTest, ANewFrameTakesOverTheLookOfThePreviousOne) {
    ParaNode* head = setDocParas({"abcd", "efgh"});
    placeCursor(head, 0);
    const int32_t widths[] = {600, 600};
    BoxObj* first = insTableByWidths(1, 2, widths);
    ASSERT_NE(first, nullptr);
    first->anchorKind = kAnchorPara;
    first->wrapKind = kFlowWrap;
    first->hPos = kAlignFrameRight;
    first->outerMargins = {100, 110, 120, 130};
    first->innerMargins = {1, 2, 3, 4};
    first->captionPos = 6;
    first->sideCaptionWidth = 900;
    placeCursor(head->prev, 2); // "efgh", after the table's paragraph
    BoxObj table;
    initNewFrame(&table, kCodeBox, kBoxTable);
    EXPECT_EQ(table.anchorKind, kAnchorPara);
    EXPECT_EQ(table.wrapKind, kFlowWrap);
    EXPECT_EQ(table.hPos, kAlignFrameRight);
    EXPECT_EQ(table.outerMargins, first->outerMargins);
    EXPECT_EQ(table.innerMargins, first->innerMargins);
    EXPECT_EQ(table.captionPos, 6);
    EXPECT_EQ(table.sideCaptionWidth, 900);
    EXPECT_EQ(table.cellMargins, (std::array<int16_t, 4>{35, 35, 35, 35})) << "cell margins stay the defaults";
    BoxObj textBox;
    initNewFrame(&textBox, kCodeBox, kBoxTextBox);
    EXPECT_EQ(textBox.anchorKind, kAnchorChar) << "a box of another kind takes nothing over";
    EXPECT_EQ(textBox.outerMargins[0], 213);
}

// Index 2 splits the paragraph around the table, while 0 and 4 put the table's paragraph before or
// after it and leave no empty one. The table's code shows as <10> in the text.
TEST_F(TableCellsTest, ATableArrivesInAParagraphOfItsOwn) {
    struct Case {
        int index;
        std::vector<std::string> paras;
    };
    const std::vector<Case> cases = {
        {2, {"ab", "<10>", "cd"}},
        {0, {"<10>", "abcd"}},
        {4, {"abcd", "<10>"}},
    };
    for (const Case& c : cases) {
        ParaNode* head = setDocParas({"abcd"});
        placeCursor(head, c.index);
        const int32_t widths[] = {400, 500, 600};
        BoxObj* box = insTableByWidths(2, 3, widths);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(curTextParaTexts(), c.paras) << c.index;
        EXPECT_EQ(box->cellCount, 6);
        EXPECT_EQ(box->contentWidth, 1500);
        // A row is as high as the font size plus the cell margins of 35 above and below.
        const int row = getPendingFontSize() + 70;
        EXPECT_EQ(box->contentHeight, 2 * row);
        // Cells are counted along the rows: with three columns cell 4 is the second of the second
        // row, right of the 400 column and one row down.
        EXPECT_EQ(box->cells[4].x, 400);
        EXPECT_EQ(box->cells[4].y, row);
        EXPECT_EQ(box->cells[5].width, 600);
        for (int i = 0; i < box->cellCount; ++i) {
            EXPECT_EQ(box->cells[i].live, 1);
            EXPECT_EQ(box->cells[i].centred, 1);
            EXPECT_NE(box->cells[i].text, nullptr);
        }
        EXPECT_EQ(box->anchorKind, kAnchorChar);
        EXPECT_EQ(box->placement, -1);
        EXPECT_NE(box->caption, nullptr);
        EXPECT_EQ(box->number, 1);
        EXPECT_EQ(curDocSlot().modified, kDocModified);
    }
}

// Just 100 units are left on the line, so the three columns fall back to their least width of 35 +
// 35 + 71 = 141 and the table grows to 423, past the room it had.
TEST_F(TableCellsTest, ANewTableNearTheRightMarginStillGetsItsNarrowestColumns) {
    ParaNode* head = setDocParas({"abcd"});
    placeCursor(head, 4);
    g_editState.cursorX = m_textWidth - 100;
    BoxObj built;
    initNewFrame(&built, kCodeBox, kBoxTable);
    // The box returned is the one in the code's payload; work on it from here, as built has given
    // its cells away.
    BoxObj* box = initBoxCells(built, kBoxTable, 2, 3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->cells[0].width, 35 + 35 + 71);
    EXPECT_EQ(box->contentWidth, 3 * (35 + 35 + 71));
    EXPECT_EQ(built.cells, nullptr) << "the cells moved into the code's payload";
}

// Index 2 makes the insertion split the first paragraph, so a failure after the split has to join
// it again as well as drop the table.
TEST_F(TableCellsTest, ATableThatCannotBeMadeLeavesTheTextAsItWas) {
    bool made = false;
    for (int budget = 0; !made && budget < 200; ++budget) {
        ParaNode* head = setDocParas({"abcd", "efgh"});
        placeCursor(head, 2);
        const std::vector<std::string> before = curTextParaTexts();
        const int32_t widths[] = {400, 500};
        BoxObj* box = withHeapBudget(budget, [&] { return insTableByWidths(2, 2, widths); });
        made = box != nullptr;
        if (!made) {
            EXPECT_EQ(curTextParaTexts(), before) << "budget " << budget;
            // The text alone would not show a payload left behind without its code.
            EXPECT_EQ(countLivePayloads(), 0) << "budget " << budget;
        }
    }
    // Without this the loop could use up its 200 budgets without one success and still pass.
    EXPECT_TRUE(made);
}

TEST_F(TableCellsTest, WorksheetRowsFillOneCellPerColumn) {
    const std::string longPiece(200, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<SheetTabInfo> tabs;
        std::vector<std::string> cells;
    };
    // Pieces are parted by tabs, and the entry at index i of tabs goes with piece i, so {true,
    // 300} at index 1 puts a tab code in front of the 2. An empty piece still uses up its column,
    // so c stays in the third cell, and it gets no tab code either.
    const std::vector<Case> cases = {
        {"three pieces", "aa\tbb\tcc", {}, {"aa", "bb", "cc"}},
        {"a piece over 160 units keeps to its column", longPiece + "\tb\tc", {}, {longPiece, "b", "c"}},
        {"a tab code where asked", "1\t2\t3", {{}, {true, 300}, {}}, {"1", "<t>2", "3"}},
        {"an empty piece leaves the cell", "a\t\tc", {}, {"a", "", "c"}},
        {"only the tab code is empty too", "a\t\tc", {{}, {true, 300}, {}}, {"a", "", "c"}},
        {"filling stops where the text ends", "a", {}, {"a", "", ""}},
    };
    for (const Case& c : cases) {
        // newCellBlockBox takes its cell margins from the current box, so none is left current
        // here.
        setCurBox(nullptr);
        BoxObj* box = newCellBlockBox(3);
        keep(box);
        Units units = unitsOf(c.text);
        std::vector<TextCode> text(units.begin(), units.end());
        ASSERT_TRUE(fillCellRowFromText(box, 0, 3, text, c.tabs)) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cellText(*box, i), c.cells[static_cast<std::size_t>(i)]) << c.what << " cell " << i;
    }
}

TEST_F(TableCellsTest, CopyingACellTakesItsTextAndLook) {
    setCurBox(nullptr);
    BoxObj* source = newCellBlockBox(1);
    keep(source);
    Units units = unitsOf("hello");
    std::vector<TextCode> text(units.begin(), units.end());
    ASSERT_TRUE(fillCellFromText(source, 0, text));
    CellRec& from = source->cells[0];
    from.borders = {4, 4, 2, 3};
    from.shading = 30;
    from.colour = 5;
    from.diagonals = 3;
    from.centred = 0;
    BoxObj* target = newCellBlockBox(1);
    keep(target);
    target->cells[0].width = 600;
    target->cells[0].live = 1;

    // Without memory the target keeps what it had.
    EXPECT_FALSE(withHeapBudget(0, [&] { return copyCellContent(target, 0, from, 600, kCopyIntoText); }));
    // A failed copy must not leave the source's look on a cell without its text, so the shading is
    // checked as well.
    EXPECT_EQ(cellText(*target, 0), "");
    EXPECT_EQ(target->cells[0].shading, 0);

    ASSERT_TRUE(copyCellContent(target, 0, from, 600, kCopyIntoText));
    const CellRec& to = target->cells[0];
    EXPECT_EQ(cellText(*target, 0), "hello");
    // The target gets a paragraph of its own; a shared one would change in both boxes at once.
    EXPECT_NE(to.text, from.text);
    EXPECT_EQ(to.borders, from.borders);
    EXPECT_EQ(to.shading, 30);
    EXPECT_EQ(to.colour, 5);
    EXPECT_EQ(to.diagonals, 3);
    EXPECT_EQ(to.centred, 0);
    EXPECT_EQ(to.marks & kCellMarkForRedraw, kCellMarkForRedraw);
}

TEST_F(TableCellsTest, ACellBlockBoxIsFreedWhenAnyAllocationFails) {
    BoxObj* current = makeGrid({500}, {400});
    // Four different values, none of them the default 35, so that a match below points to the
    // current box as their source.
    current->cellMargins = {10, 20, 30, 40};
    bool made = false;
    for (int budget = 0; !made && budget < 50; ++budget) {
        BoxObj* box = withHeapBudget(budget, [] { return newCellBlockBox(4); });
        made = box != nullptr;
        if (made) {
            keep(box);
            EXPECT_EQ(box->cellCount, 4);
            EXPECT_EQ(box->cellMargins, current->cellMargins);
            EXPECT_EQ(box->boxKind, kBoxTable);
            for (int i = 0; i < 4; ++i)
                EXPECT_NE(box->cells[i].text, nullptr);
        }
    }
    EXPECT_TRUE(made);
}

// The text is too long for one line of a 600 unit cell and wraps, while cell 1 stays empty and
// serves as the measure for the height.
TEST_F(TableCellsTest, RelayingOutCellTextsSetsTheirHeights) {
    BoxObj* box = makeGrid({600, 600}, {400});
    Units units = unitsOf("one two three four five six seven eight nine ten");
    std::vector<TextCode> text(units.begin(), units.end());
    ASSERT_TRUE(fillCellFromText(box, 0, text));
    // makeGrid makes its box current; clearing that lets the check below tell whether the call
    // puts back what was there or leaves its own box behind.
    setCurBox(nullptr);
    relayoutCellTexts(box);
    EXPECT_EQ(g_tableCtx.box, nullptr) << "the current box is restored";
    EXPECT_GT(box->cells[0].text->lineCount, 1) << "laid out at the cell width less its margins";
    EXPECT_GT(box->cells[0].contentHeight, box->cells[1].contentHeight);
    EXPECT_TRUE(box->cells[0].needsRelayout);
}

} // namespace
} // namespace qel::test
