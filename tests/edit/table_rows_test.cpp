// Splitting a table, joining the next one to it and moving rows, driven as a user does it: the
// cursor keys into a table and the menu's hot keys Ctrl+N,A and Ctrl+N,Z through the editing loop.
// Every refusal must leave the document and the user's scrap exactly as they were.
#include "app/start_services.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "core/bridge/help_topic_ids.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/scrap.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "gfx/key_code.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "objects/table_rows.h"
#include "objects/table_struct.h"
#include "render/view_services.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"
#include "tests/support/doc_file_support.h"
#include "tests/support/private_dir.h"
#include "tests/support/table_loop_fixture.h"
#include "tests/support/window_fixture.h"
#include "tools/block_sort.h"
#include "ui/toolkit/message_box.h"

#include <X11/keysym.h>

#include <array>
#include <fstream>
#include <iterator>
// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#include <string>
#include <vector>

namespace qel::test {
namespace {

struct Shown {
    std::string text;
    int helpTopic = 0;
};
std::vector<Shown> g_shown;

// The engines' message box, recorded before it is shown and answered by the script's keys.
int recordAndShow(const char* text, int firstKey, int secondKey, int helpTopic) {
    g_shown.push_back({johabToUtf8(text), helpTopic});
    return msgBox(text, firstKey, secondKey, helpTopic);
}

// The same without the box, for commands run outside the editing loop.
int recordOnly(const char* text, int, int, int helpTopic) {
    g_shown.push_back({johabToUtf8(text), helpTopic});
    return kKeyEscape;
}

constexpr std::array<int32_t, 3> kThreeColumns = {1000, 1000, 1000};
constexpr std::array<int32_t, 2> kTwoColumns = {1000, 1000};

std::vector<TextCode> ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string cellText(const BoxObj* box, int cell) {
    const ParaNode* para = box->cells[cell].text;
    return para ? textOf(paraText(para), para->length - 1) : "?";
}

// The cells' texts in cell order, a row per string: "a|b|c".
std::vector<std::string> rowsOf(const BoxObj* box) {
    std::vector<std::string> rows;
    int y = -1;
    for (int i = 0; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        if (!cell.live)
            continue;
        if (cell.y != y) {
            rows.emplace_back();
            y = cell.y;
        } else {
            rows.back() += "|";
        }
        rows.back() += cellText(box, i);
    }
    return rows;
}

// The tables of the current text, one per paragraph that holds one.
std::vector<BoxObj*> tablesOfText() {
    std::vector<BoxObj*> tables;
    const ParaNode* para = g_editState.curText;
    do {
        const TextCode* units = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(units[i]))
            if (units[i] == kCodeBox)
                tables.push_back(getCodePayload<BoxObj>(units + i));
        para = para->next;
    } while (para != g_editState.curText);
    return tables;
}

std::string scrapText() {
    const ParaNode* ring = g_scrap.ring;
    if (!ring || ring->next == ring)
        return "";
    return textOf(paraText(ring->next), ring->next->length - 1);
}

// The document as dumpDoc describes it, without what moving the cursor changes: where the cursor
// is and the line records' layout figures.
std::string docContent() {
    static const std::regex cursorLine("\ncursor [^\n]*");
    static const std::regex lineRecords(" lines \\[[^\\]]*\\]");
    return std::regex_replace(std::regex_replace(dumpDoc(), cursorLine, ""), lineRecords, "");
}

// Where two files first differ, for a short message.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "equal";
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TableRowsTest : public TableLoopTest {
protected:
    void SetUp() override {
        TableLoopTest::SetUp();
        g_shown.clear();
        setMsgBoxHook(recordAndShow);
    }

    void TearDown() override {
        setMsgBoxHook(nullptr);
        TableLoopTest::TearDown();
    }

    // The paragraphs, then a table before each paragraph named by `before` (-1: at the end of the
    // last), all of `widths` columns, their cells lettered from `firstLetter` on in cell order.
    std::vector<BoxObj*> makeDoc(const std::vector<std::string>& paras, const std::vector<int>& before,
                                 const std::vector<int>& rows, std::span<const int32_t> widths,
                                 char firstLetter = 'a') {
        // The table context lets go of the last case's table before its document is freed.
        setCurBox(nullptr);
        setDocParas(paras);
        std::vector<BoxObj*> boxes;
        char letter = firstLetter;
        // From the last place on, so the earlier paragraphs keep their numbers.
        for (std::size_t k = before.size(); k-- > 0;) {
            if (before[k] < 0)
                setCursorParaEnd(g_editState.curText->prev);
            else
                setCursor(paraAt(before[k]), 0);
            BoxObj* box = insTableByWidths(rows[k], static_cast<int>(widths.size()), widths);
            EXPECT_NE(box, nullptr);
            if (!box)
                return {};
            boxes.insert(boxes.begin(), box);
        }
        for (BoxObj* box : boxes) {
            for (int i = 0; i < box->cellCount; ++i) {
                const std::vector<TextCode> text = ascii(std::string(1, letter++));
                fillCellFromText(box, i, text);
            }
            relayoutCellTexts(box);
        }
        setCursor(g_editState.curText, 0);
        relayoutAll();
        return boxes;
    }

    void ctrlN(uint32_t letter) {
        press(XK_n, kModCtrl);
        press(letter);
    }

    // The script, then Alt+X; the loop may run again afterwards.
    void runLoop() {
        keys().pause(10).key(XK_x, kModAlt);
        mainLoop();
        expectScriptUsed();
        g_mainLoop.quit = false;
    }

    // The whole view drawn as it stands: drawing places the tables on their pages.
    static void drawView() {
        calcTextWin();
        invalidateView(kRepaintView, nullptr, 0);
        repaintView(false);
    }

    // Enters the table whose code the cursor is on, from the left.
    void enterAt(ParaNode* para) {
        int index = 0;
        while (paraText(para)[index] != kCodeBox)
            index += getCodeLength(paraText(para)[index]);
        setCursor(para, index);
        ASSERT_TRUE(enterTableAtCursor(0, kKeyRight));
    }

    std::string save(const PrivateDir& dir, const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(saveDocFile(path.c_str(), kSaveDoc, kFileKindDocV300, false, false), 1);
        return fileBytes(path);
    }
};

TEST_F(TableRowsTest, SplitAtRowTwoAndJoinAgainGivesTheOriginalDocument) {
    PrivateDir dir("table-rows");
    ASSERT_TRUE(dir.made());
    const std::vector<BoxObj*> boxes = makeDoc({"above", "below"}, {1}, {3}, kThreeColumns);
    ASSERT_EQ(boxes.size(), 1u);
    const std::vector<TextCode> clip = ascii("clip");
    ASSERT_TRUE(setScrapText(clip.data(), static_cast<int>(clip.size())));
    g_scrap.pasteKind = kPasteAsArea;
    // Into the table and out again, the view drawn: the editor places the table on its page, as it
    // does for the join below.
    press(XK_Down);
    press(XK_Up);
    runLoop();
    setCursor(g_editState.curText, 0);
    relayoutAll();
    drawView();
    const std::string original = save(dir, "original.qel");
    const std::string originalContent = docContent();

    press(XK_Down); // into the top row
    press(XK_Down); // the second row
    ctrlN(XK_a);
    runLoop();
    EXPECT_TRUE(g_shown.empty()) << g_shown.front().text;
    const std::vector<BoxObj*> split = tablesOfText();
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(rowsOf(split[0]), (std::vector<std::string>{"a|b|c"}));
    EXPECT_EQ(rowsOf(split[1]), (std::vector<std::string>{"d|e|f", "g|h|i"}));
    EXPECT_EQ(split[1]->cells[0].y, 0);
    EXPECT_EQ(curTextParaTexts().size(), 4u) << "the new table in a paragraph of its own";
    EXPECT_EQ(textOf(paraText(paraAt(3)), paraAt(3)->length - 1), "below");
    EXPECT_EQ(scrapText(), "clip");
    EXPECT_EQ(g_scrap.pasteKind, kPasteAsArea);

    setCursor(g_editState.curText, 0);
    press(XK_Down);
    ctrlN(XK_z);
    runLoop();
    EXPECT_TRUE(g_shown.empty()) << g_shown.front().text;
    const std::vector<BoxObj*> joined = tablesOfText();
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(rowsOf(joined[0]), (std::vector<std::string>{"a|b|c", "d|e|f", "g|h|i"}));
    EXPECT_EQ(scrapText(), "clip");
    EXPECT_EQ(g_scrap.pasteKind, kPasteAsArea);
    setCursor(g_editState.curText, 0);
    relayoutAll();
    EXPECT_EQ(docContent(), originalContent);
    EXPECT_EQ(firstDifference(save(dir, "joined.qel"), original), "equal");
}

TEST_F(TableRowsTest, RefusalsShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> paras;
        std::vector<int> before; // where tables go
        bool mergeLastColumnTop; // a cell two rows high at the first table's top right
        int downs;               // Down presses from the text's start
        uint32_t command;        // Ctrl+N and this letter
        const char* message;
        int helpTopic;
    };
    const std::vector<Case> cases = {
        {"split in the first row",
         {"above", "below"},
         {1},
         false,
         1,
         XK_a,
         "첫 번째 줄에서는 나눌수가 없습니다.",
         help_topic::kSplitFirstRow},
        {"split across a cell reaching into the row above",
         {"above", "below"},
         {1},
         true,
         2,
         XK_a,
         "이 자리에서는 사각형으로 표를 나눌 수가 없습니다.",
         help_topic::kSplitNotRect},
        {"join with text between the tables",
         {"above", "mid", "below"},
         {1, 2},
         false,
         1,
         XK_z,
         "현재 표 이후에 다른 내용이 있습니다.",
         help_topic::kJoinOtherContent},
        {"join with only blank lines after",
         {"above", "  "},
         {1},
         false,
         1,
         XK_z,
         "현재 표 이후로, 붙이기할 표가 없습니다.",
         kNoHelpTopic},
        {"join of the text's last table: never with itself",
         {"above", "below"},
         {-1},
         false,
         2,
         XK_z,
         "현재 표 이후로, 붙이기할 표가 없습니다.",
         kNoHelpTopic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_shown.clear();
        std::vector<BoxObj*> boxes = makeDoc(c.paras, c.before, std::vector<int>(c.before.size(), 3), kThreeColumns);
        ASSERT_EQ(boxes.size(), c.before.size());
        if (c.mergeLastColumnTop) {
            // Cells 2 and 5 (the last column's two top cells) become one two rows high.
            BoxObj* saved = setCurBox(boxes[0]);
            g_tableCtx.blockActive = true;
            g_tableCtx.protectedReachable = true;
            g_tableCtx.curCell = 5;
            setBlockRect(2);
            markBlockCells();
            ASSERT_NE(mergeCells(), nullptr);
            clearBlockMarks(false);
            g_tableCtx.blockActive = false;
            g_tableCtx.protectedReachable = false;
            tidyCells();
            setCurBox(saved);
            relayoutAll();
        }
        const std::vector<TextCode> clip = ascii("clip");
        ASSERT_TRUE(setScrapText(clip.data(), static_cast<int>(clip.size())));
        drawView();
        const std::string before = docContent();
        const std::vector<std::vector<std::string>> rowsBefore = [&] {
            std::vector<std::vector<std::string>> all;
            for (BoxObj* box : tablesOfText())
                all.push_back(rowsOf(box));
            return all;
        }();

        for (int i = 0; i < c.downs; ++i)
            press(XK_Down);
        ctrlN(c.command);
        keys().pause(10);
        press(XK_Escape); // closes the message
        press(XK_Escape);
        runLoop();

        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0].text, c.message);
        EXPECT_EQ(g_shown[0].helpTopic, c.helpTopic);
        EXPECT_EQ(scrapText(), "clip");
        std::vector<std::vector<std::string>> rowsAfter;
        for (BoxObj* box : tablesOfText())
            rowsAfter.push_back(rowsOf(box));
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_EQ(docContent(), before);
    }
}

TEST_F(TableRowsTest, JoiningANarrowerTableAfterBlankLinesStretchesIt) {
    const std::vector<int32_t> narrow = {800, 900};
    setDocParas({"above", "  ", "", "below"});
    setCursor(paraAt(3), 0);
    BoxObj* second = insTableByWidths(2, 2, narrow);
    ASSERT_NE(second, nullptr);
    setCursor(paraAt(1), 0);
    BoxObj* first = insTableByWidths(1, 3, kThreeColumns);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 3; ++i)
        fillCellFromText(first, i, ascii(std::string(1, static_cast<char>('a' + i))));
    for (int i = 0; i < 4; ++i)
        fillCellFromText(second, i, ascii(std::string(1, static_cast<char>('p' + i))));
    relayoutCellTexts(first);
    relayoutCellTexts(second);
    setCursor(g_editState.curText, 0);
    relayoutAll();

    press(XK_Down);
    ctrlN(XK_z);
    runLoop();
    EXPECT_TRUE(g_shown.empty()) << g_shown.front().text;
    const std::vector<BoxObj*> tables = tablesOfText();
    ASSERT_EQ(tables.size(), 1u);
    BoxObj* box = tables[0];
    EXPECT_EQ(rowsOf(box), (std::vector<std::string>{"a|b|c", "p|q", "r|s"}));
    EXPECT_EQ(box->contentWidth, 3000);
    for (int i = 0; i < box->cellCount; ++i) {
        const CellRec& cell = box->cells[i];
        SCOPED_TRACE(cellText(box, i));
        if (cell.y == 0)
            continue;
        // The narrower table's left cells keep their widths, the right ones reach the right edge.
        if (cell.x == 0)
            EXPECT_EQ(cell.width, 800);
        else
            EXPECT_EQ(cell.x + cell.width, 3000);
    }
}

// The row operations of the block sort, run on a table entered as the sort enters it.
TEST_F(TableRowsTest, RowMovesForSorting) {
    setMsgBoxHook(recordOnly);
    const std::vector<BoxObj*> boxes = makeDoc({"above", "below"}, {1}, {3}, kThreeColumns);
    ASSERT_EQ(boxes.size(), 1u);
    BoxObj* box = boxes[0];
    const std::vector<TextCode> clip = ascii("clip");
    ASSERT_TRUE(setScrapText(clip.data(), static_cast<int>(clip.size())));
    enterAt(paraAt(1));
    ASSERT_EQ(g_docWindows.editCtx, kEditTable);

    EXPECT_EQ(gotoTableRow(0, 0), nullptr);
    CellRec* third = gotoTableRow(1, 3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(cellText(box, static_cast<int>(third - box->cells)), "h");

    EXPECT_TRUE(moveTableRow(0, 6, true)) << "a clean row";
    EXPECT_EQ(rowsOf(box), (std::vector<std::string>{"a|b|c", "d|e|f", "g|h|i"}));
    // The last row copied below the first, then its old place removed.
    ASSERT_TRUE(moveTableRow(0, 7, false));
    EXPECT_EQ(rowsOf(box), (std::vector<std::string>{"a|b|c", "g|h|i", "d|e|f", "g|h|i"}));
    EXPECT_EQ(scrapText(), "clip");
    ASSERT_TRUE(deleteCellRows(9, 11) == false) << "the last row has no row after it";
    EXPECT_EQ(box->cellCount, 12);
    const int rowHeight = box->cells[3].y;
    ASSERT_TRUE(deleteCellRows(6, 8));
    EXPECT_EQ(rowsOf(box), (std::vector<std::string>{"a|b|c", "g|h|i", "g|h|i"}));
    EXPECT_EQ(box->cells[8].y, 2 * rowHeight);
    EXPECT_EQ(box->contentHeight, 3 * rowHeight);
    EXPECT_TRUE(g_shown.empty());

    // A cell two rows high: its rows cannot be sorted.
    g_tableCtx.curCell = 4;
    g_tableCtx.blockActive = true;
    setBlockRect(7);
    markBlockCells();
    ASSERT_NE(mergeCells(), nullptr);
    clearBlockMarks(false);
    g_tableCtx.blockActive = false;
    tidyCells();
    const std::vector<std::string> rows = rowsOf(box);
    EXPECT_FALSE(moveTableRow(0, 3, true));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].text, "소트할 수 있는 모양의 도표가 아닙니다.");
    EXPECT_EQ(g_shown[0].helpTopic, help_topic::kTableNotSortable);
    EXPECT_EQ(rowsOf(box), rows);
    EXPECT_EQ(scrapText(), "clip");
}

// A row move that fails on its n-th real move (check-only calls pass through).
int g_movesBeforeFailure = -1;
bool failingMoveRow(int destCell, int srcCell, bool checkOnly) {
    if (!checkOnly && g_movesBeforeFailure-- == 0)
        return false;
    return moveTableRow(destCell, srcCell, checkOnly);
}

// The block sort on a one-column cell block, run as a user runs it: into the table, Shift+F5 and
// Down to mark the column's cells, the sort dialog from the tools menu and "시작". A move failing
// half-way leaves the table as it was, whether rows follow the block or not.
TEST_F(TableRowsTest, SortingACellBlockMovesWholeRows) {
    const struct {
        const char* what;
        int rows;
        int failAfter; // real moves before the injected failure, -1 none
        std::vector<std::string> expected;
    } cases[] = {
        {"sorted", 3, -1, {"a|2", "b|1", "c|3"}},
        {"sorted above a row left alone", 4, -1, {"a|2", "b|1", "c|3", "z|9"}},
        {"failing move, block at the bottom", 3, 1, {"b|1", "a|2", "c|3"}},
        {"failing move, a row below", 4, 2, {"b|1", "a|2", "c|3", "z|9"}},
        {"failing first move", 3, 0, {"b|1", "a|2", "c|3"}},
    };
    const char* texts[] = {"b", "1", "a", "2", "c", "3", "z", "9"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetBlockSort();
        g_movesBeforeFailure = c.failAfter;
        if (c.failAfter >= 0)
            g_blockSort.moveRow = failingMoveRow;
        const std::vector<BoxObj*> boxes = makeDoc({"above", "below"}, {1}, {c.rows}, kTwoColumns);
        ASSERT_EQ(boxes.size(), 1u);
        BoxObj* box = boxes[0];
        for (int i = 0; i < box->cellCount; ++i) {
            const std::vector<TextCode> text = ascii(texts[i]);
            fillCellFromText(box, i, text);
        }
        relayoutCellTexts(box);
        enterAt(paraAt(1));
        ASSERT_EQ(g_docWindows.editCtx, kEditTable);
        g_keyInput.options.menuBarShown = true;
        press(XK_F5, kModShift);
        down(2);
        keys().key(XK_F10).key(XK_9).key(XK_End).key(XK_Return);
        afterPause(XK_Return);
        afterPause(XK_Escape);
        runLoop();
        g_keyInput.options.menuBarShown = false;
        const std::vector<BoxObj*> tables = tablesOfText();
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(rowsOf(tables[0]), c.expected);
        EXPECT_TRUE(g_shown.empty()) << g_shown.front().text;
        leaveSubText(true);
    }
}

// The block calculation over a cell block: Shift+F5 and Down mark a column's cells, the tools
// menu's block calculation (the item above the sort) sums the numbers of those cells only, and the
// result, grouped as the cells were, goes to the scrap.
TEST_F(TableRowsTest, BlockSumOfACellBlockAddsTheMarkedCellsOnly) {
    const std::vector<BoxObj*> boxes = makeDoc({"above", "below"}, {1}, {3}, kTwoColumns);
    ASSERT_EQ(boxes.size(), 1u);
    const char* texts[] = {"1,000", "100", "2 (9)", "200", "3.5", "300"};
    for (int i = 0; i < boxes[0]->cellCount; ++i)
        fillCellFromText(boxes[0], i, ascii(texts[i]));
    relayoutCellTexts(boxes[0]);
    enterAt(paraAt(1));
    ASSERT_EQ(g_docWindows.editCtx, kEditTable);
    g_keyInput.options.menuBarShown = true;
    press(XK_F5, kModShift);
    down(2);
    keys().key(XK_F10).key(XK_9).key(XK_End).key(XK_Up).key(XK_Return).key(XK_Home).key(XK_Return);
    afterPause(XK_Escape);
    runLoop();
    g_keyInput.options.menuBarShown = false;
    ASSERT_FALSE(isScrapEmpty());
    const ParaNode* result = g_scrap.ring->next;
    EXPECT_EQ(textOf(paraText(result), result->length - 1), "1,005.5");
    leaveSubText(true);
}

} // namespace
} // namespace qel::test
