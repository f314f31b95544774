// The table menu and its dialogs as a user reaches them: cursor keys into a table, Shift+F5 for
// the table key loop, then the menu key T or an entry's own key, the answers typed after the
// question or dialog has opened.
#include "app/start_services.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "edit/edit_ctx.h"
#include "edit/main_loop.h"
#include "gfx/popup_stack.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "tests/support/table_loop_fixture.h"
#include "ui/objects/cell_dialogs.h"
#include "ui/objects/table_menu.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace qel::test {
namespace {

constexpr const char* kGoldenFolder = "tests/ui/objects/golden";

// The idle waits with a box open: what the table menu would list then, and the screen cut to the
// open boxes.
struct BoxProbe {
    static inline std::vector<int> listed;
    static inline std::optional<PixelImage> shot;
    static inline ScriptedKeyboard* keys = nullptr;
    static inline MemoryVideo* screen = nullptr;
    static void arm(ScriptedKeyboard& keyboard, MemoryVideo& video) {
        listed.clear();
        shot.reset();
        keys = &keyboard;
        screen = &video;
        g_graphics.frontEnd.waitForInput = [](void*, int timeoutMs) {
            if (openPopupCount() > 0) {
                listed = listTableMenu();
                shot = openBoxesImage(*screen);
            }
            return keys->wait(timeoutMs);
        };
    }
};

class TableMenuTest : public TableLoopTest {
protected:
    // Down into the top-left cell and the table key loop without a cell block.
    void enterLoop() {
        press(XK_Down);
        press(XK_F5, kModShift);
        press(XK_F5);
    }

    // The next key after the box that the keys before it opened is drawn.
    void answer(uint32_t keysym, unsigned modifiers = 0) {
        keys().pause(10);
        press(keysym, modifiers);
    }

    // The script, then Alt+X; the next case starts with the program running.
    void runLoop() {
        TableLoopTest::runLoop();
        g_mainLoop.quit = false;
    }

    static int liveCells(const BoxObj* box) {
        return static_cast<int>(
            std::count_if(box->cells, box->cells + box->cellCount, [](const CellRec& cell) { return cell.live != 0; }));
    }
    // The live cell whose top-left corner is (x, y); null when none.
    static const CellRec* cellAt(const BoxObj* box, int x, int y) {
        for (int i = 0; i < box->cellCount; ++i)
            if (box->cells[i].live && box->cells[i].x == x && box->cells[i].y == y)
                return &box->cells[i];
        return nullptr;
    }
    static std::vector<std::string> cellParas(const CellRec* cell) {
        std::vector<std::string> texts;
        const ParaNode* para = cell ? cell->text : nullptr;
        for (const ParaNode* p = para; p; p = p->next == para ? nullptr : p->next)
            texts.push_back(textOf(paraText(p), p->length - 1));
        return texts;
    }
};

using Entries = std::vector<int>;

// The menu lists an entry only while its conditions hold: the block, a rectangle, the box's size
// protection and kind.
TEST_F(TableMenuTest, MenuListsTheEntriesAllowedNow) {
    struct Case {
        const char* what;
        uint8_t boxKind;
        bool sizeProtected;
        std::function<void()> keysToMenu;
        Entries expected;
    };
    auto noBlock = [this]() { enterLoop(); };
    auto rowBlock = [this]() {
        press(XK_Down);
        press(XK_F5, kModShift);
        press(XK_Right);
    };
    // The two left cells of the bottom row merged first; then a block from the bottom right cell
    // to the top middle cell takes in the merged cell, which reaches out of the block's left edge.
    auto ragged = [this]() {
        press(XK_Down);
        press(XK_Down);
        press(XK_F5, kModShift);
        press(XK_Right);
        press(XK_m); // merge: the loop ends in the merged cell
        press(XK_Right);
        press(XK_F5, kModShift);
        press(XK_Up);
        press(XK_Left);
    };
    const std::vector<Case> cases = {
        {"table without a block", kBoxTable, false, noBlock, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"table with a rectangular block", kBoxTable, false, rowBlock, {0, 1, 2, 3, 7, 8, 9, 12, 13}},
        {"block that is no rectangle", kBoxTable, false, ragged, {0, 1, 7, 8, 9, 12, 13}},
        {"size-protected table", kBoxTable, true, noBlock, {0, 1, 2, 7, 8, 9, 10, 11, 12, 13}},
        {"size-protected table with a block", kBoxTable, true, rowBlock, {0, 1, 2, 7, 8, 9, 12, 13}},
        // F3 starts no cell block in a text box: it runs as the text's own block key.
        {"text box",
         kBoxTextBox,
         false,
         [this]() {
             press(XK_Down);
             press(XK_F5, kModShift);
         },
         {0, 1}},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        box->boxKind = c.boxKind;
        box->sizeProtected = c.sizeProtected ? 1 : 0;
        c.keysToMenu();
        BoxProbe::arm(keys(), m_ui->screen);
        press(XK_t);
        answer(XK_Escape); // the menu
        press(XK_Escape);  // the loop
        runLoop();
        ASSERT_TRUE(BoxProbe::shot.has_value()) << c.what;
        EXPECT_EQ(BoxProbe::listed, c.expected) << c.what;
        leaveSubText(true);
    }
}

// Each structure command by its key from the top-left cell, the question answered after it opened;
// each ends the table key loop.
TEST_F(TableMenuTest, StructureCommandsByTheirKeys) {
    struct Case {
        const char* what;
        std::function<void()> script;
        std::function<void(const BoxObj*)> check;
    };
    const std::vector<Case> cases = {
        {"S, rows, 2 pieces",
         [this]() {
             press(XK_s);
             answer(XK_r);
             answer(XK_Return);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 7);
             const CellRec* first = cellAt(box, 0, 0);
             ASSERT_NE(first, nullptr);
             const CellRec* second = cellAt(box, 0, first->height);
             ASSERT_NE(second, nullptr) << "the second piece under the first";
             EXPECT_EQ(second->width, 1000);
             EXPECT_EQ(cellAt(box, 1000, 0)->height, first->height + second->height) << "the row beside spans both";
         }},
        {"S, columns, 3 pieces",
         [this]() {
             press(XK_s);
             answer(XK_c);
             answer(XK_BackSpace);
             type("3");
             press(XK_Return);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 8);
             // Narrower than three least pieces, the column first grows across the whole table.
             const int grown = std::max(1000, 3 * (g_tableCtx.marginWidth + 71));
             const int piece = grown / 3;
             const CellRec* first = cellAt(box, 0, 0);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->width, grown - 2 * piece);
             ASSERT_NE(cellAt(box, first->width, 0), nullptr);
             ASSERT_NE(cellAt(box, first->width + piece, 0), nullptr);
             EXPECT_EQ(box->contentWidth, 2000 + grown);
             EXPECT_EQ(cellAt(box, 0, first->height)->width, grown) << "the cell below widened with the column";
         }},
        {"Del, a row",
         [this]() {
             press(XK_Delete);
             answer(XK_r);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 3);
             EXPECT_EQ(box->contentHeight, cellAt(box, 0, 0)->height);
         }},
        {"Del, a column",
         [this]() {
             press(XK_Delete);
             answer(XK_c);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 4);
             EXPECT_EQ(box->contentWidth, 2000);
         }},
        {"Ins, a column before",
         [this]() {
             press(XK_Insert);
             answer(XK_c);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 8);
             EXPECT_EQ(box->contentWidth, 4000);
             EXPECT_NE(cellAt(box, 3000, 0), nullptr) << "the old columns moved right";
         }},
        {"Shift+Ins, a row at the end",
         [this]() {
             press(XK_Insert, kModShift);
             answer(XK_r);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(liveCells(box), 9);
             const CellRec* last = cellAt(box, 0, cellAt(box, 0, 0)->height * 2);
             ASSERT_NE(last, nullptr);
             EXPECT_EQ(box->contentHeight, last->y + last->height);
         }},
        {"Del answered with Esc",
         [this]() {
             press(XK_Delete);
             answer(XK_Escape);
         },
         [](const BoxObj* box) { EXPECT_EQ(liveCells(box), 6); }},
        {"Ctrl+Right widens the cell's column",
         [this]() {
             press(XK_Right, kModCtrl);
             press(XK_Escape);
         },
         [](const BoxObj* box) {
             EXPECT_EQ(cellAt(box, 0, 0)->width, 1071);
             EXPECT_EQ(box->contentWidth, 3071);
         }},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        enterLoop();
        c.script();
        type("z"); // the loop has ended: the letter goes into the current cell's text
        runLoop();
        c.check(box);
        int typedInto = 0;
        for (int i = 0; i < box->cellCount; ++i)
            typedInto += box->cells[i].live && cellParas(&box->cells[i]) == std::vector<std::string>{"z"};
        EXPECT_EQ(typedInto, 1) << c.what;
        leaveSubText(true);
    }
}

// In a size-protected box the resize keys and the structure keys change nothing; a resize key ends
// the loop with the protection's message.
TEST_F(TableMenuTest, SizeProtectedBoxRefusesChanges) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    box->sizeProtected = 1;
    enterLoop();
    press(XK_Delete);  // not listed: the key goes on to the loop, which refuses it
    answer(XK_Escape); // the message
    press(XK_F5, kModShift);
    press(XK_F5);
    press(XK_Right, kModCtrl);
    answer(XK_Escape);
    type("z");
    runLoop();
    EXPECT_EQ(liveCells(box), 6);
    EXPECT_EQ(cellAt(box, 0, 0)->width, 1000);
    EXPECT_EQ(box->contentWidth, 3000);
    EXPECT_EQ(cellParas(cellAt(box, 0, 0)), std::vector<std::string>{"z"}) << "the loop ended";
}

TEST_F(TableMenuTest, MergeJoinsTheMarkedCellsTexts) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    press(XK_Down);
    type("a");
    press(XK_Right);
    type("b");
    press(XK_Left);
    press(XK_Left); // the end of "a"
    press(XK_F5, kModShift);
    press(XK_Right);
    press(XK_m);
    runLoop();
    EXPECT_EQ(liveCells(box), 5);
    const CellRec* merged = cellAt(box, 0, 0);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->width, 2000);
    EXPECT_EQ(cellParas(merged), (std::vector<std::string>{"a", "b"}));
}

// The menu runs the entry at the chosen row among the listed ones, and an entry's key that is no
// letter of the menu ends the menu and runs that entry.
TEST_F(TableMenuTest, MenuRunsTheChosenListedEntry) {
    struct Case {
        const char* what;
        bool block;
        std::vector<uint32_t> menuKeys;
        unsigned lastKeyModifiers;
        std::vector<uint32_t> answers; // each typed after its box opened
        int liveAfter;
    };
    const std::vector<Case> cases = {
        {"fourth row without a block: delete", false, {XK_Down, XK_Down, XK_Down, XK_Return}, 0, {XK_r}, 3},
        {"fourth row with a block: merge", true, {XK_Down, XK_Down, XK_Down, XK_Return}, 0, {}, 5},
        {"Ins in the menu: insert", false, {XK_Insert}, 0, {XK_c}, 8},
        {"Shift+Ins in the menu: add", false, {XK_Insert}, kModShift, {XK_r}, 9},
        {"letter S: split", false, {XK_s}, 0, {XK_r, XK_Return}, 7},
        {"Esc closes the menu", false, {XK_Escape}, 0, {XK_Escape}, 6},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        if (c.block) {
            press(XK_Down);
            press(XK_F5, kModShift);
            press(XK_Right);
        } else {
            enterLoop();
        }
        press(XK_t);
        keys().pause(10);
        for (std::size_t k = 0; k < c.menuKeys.size(); ++k)
            press(c.menuKeys[k], k + 1 == c.menuKeys.size() ? c.lastKeyModifiers : 0);
        for (uint32_t key : c.answers)
            answer(key);
        runLoop();
        EXPECT_EQ(liveCells(box), c.liveAfter) << c.what;
        leaveSubText(true);
    }
}

// Done applies only the items changed in the dialog, each diagonal on its own, to every marked cell;
// Esc applies nothing.
TEST_F(TableMenuTest, CellShapeAppliesOnlyTheChangedItems) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    box->cells[0].shading = 30;
    box->cells[0].colour = 5;
    box->cells[1].shading = 70;
    box->cells[1].diagonals = 0x02;
    press(XK_Down);
    press(XK_F5, kModShift);
    press(XK_Right); // the block over cells 0 and 1, cell 1 current: the dialog starts from it
    press(XK_c);
    answer(XK_Down);
    press(XK_Down);
    press(XK_Down);
    press(XK_Return); // the back diagonal on
    answer(XK_Up);
    press(XK_Return); // the colour list
    answer(XK_Down);
    press(XK_Return); // the second colour
    for (int i = 0; i < 4; ++i)
        answer(XK_Down);
    answer(XK_Return); // done
    press(XK_Escape);
    runLoop();
    EXPECT_EQ(box->cells[0].diagonals, 0x01) << "only the back diagonal was changed";
    EXPECT_EQ(box->cells[1].diagonals, 0x03);
    EXPECT_EQ(box->cells[0].colour, 1);
    EXPECT_EQ(box->cells[1].colour, 1);
    EXPECT_EQ(box->cells[0].shading, 30) << "the shade was not changed";
    EXPECT_EQ(box->cells[1].shading, 70);
    EXPECT_EQ(box->cells[2].colour, 0) << "outside the block";
    EXPECT_EQ(box->cells[2].diagonals, 0);
}

TEST_F(TableMenuTest, CellShapeOnTheCurrentCellAndEsc) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        uint8_t shading;
        uint8_t centred;
    };
    const std::vector<Case> cases = {
        {"the shade typed, then done",
         {XK_Down, XK_Return, XK_BackSpace, XK_BackSpace, XK_4, XK_5, XK_Return, XK_Down, XK_Down, XK_Down, XK_Down,
          XK_Down, XK_Return},
         45,
         0},
        {"centring changed, then Esc", {XK_Return, XK_Escape}, 0, 0},
        {"centring changed, then done",
         {XK_Return, XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Down, XK_Return},
         0,
         1},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        box->cells[0].centred = 0;
        enterLoop();
        press(XK_c);
        for (uint32_t key : c.keys)
            answer(key);
        press(XK_Escape);
        runLoop();
        EXPECT_EQ(box->cells[0].shading, c.shading) << c.what;
        EXPECT_EQ(box->cells[0].centred, c.centred) << c.what;
        EXPECT_EQ(box->cells[1].shading, 0) << c.what;
        leaveSubText(true);
    }
}

// The line directions over a block or a single cell, on both sides of each line they name.
TEST_F(TableMenuTest, BorderDirectionsSetTheNamedEdges) {
    constexpr int kKind = 3;
    enum { L, R, T, B };
    struct Edge {
        int cell;
        int side;
    };
    struct Case {
        const char* what;
        int direction;
        int anchor; // -1: no block
        int current;
        std::vector<Edge> changed;
    };
    const std::vector<Case> cases = {
        {"inside of one cell", 5, -1, 4, {}},
        {"outside of one cell", 4, -1, 4, {{4, L}, {4, R}, {4, T}, {4, B}, {3, R}, {5, L}, {1, B}}},
        {"top of the first two cells", 0, 0, 1, {{0, T}, {1, T}}},
        {"bottom of the first two cells", 1, 0, 1, {{0, B}, {1, B}, {3, T}, {4, T}}},
        {"left of the middle column", 2, 1, 4, {{1, L}, {4, L}, {0, R}, {3, R}}},
        {"right of the middle column", 3, 1, 4, {{1, R}, {4, R}, {2, L}, {5, L}}},
        {"inside of four cells", 5, 0, 4, {{0, R}, {1, L}, {3, R}, {4, L}, {0, B}, {3, T}, {1, B}, {4, T}}},
        {"all of four cells",
         6,
         0,
         4,
         {{0, L},
          {0, R},
          {0, T},
          {0, B},
          {1, L},
          {1, R},
          {1, T},
          {1, B},
          {3, L},
          {3, R},
          {3, T},
          {3, B},
          {4, L},
          {4, R},
          {4, T},
          {4, B},
          {2, L},
          {5, L}}},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeDocWithTable();
        ASSERT_NE(box, nullptr);
        setCurBox(box);
        TableCtx& table = g_tableCtx;
        table.curCell = c.current;
        table.blockActive = c.anchor >= 0;
        setBlockRect(c.anchor >= 0 ? c.anchor : c.current);
        std::vector<std::array<uint8_t, 4>> expected;
        for (int i = 0; i < box->cellCount; ++i)
            expected.push_back(box->cells[i].borders);
        for (const Edge& e : c.changed)
            expected[static_cast<std::size_t>(e.cell)][static_cast<std::size_t>(e.side)] = kKind;
        setBlockBorders(kBorderDirectionTable[static_cast<std::size_t>(c.direction)], kKind);
        for (int i = 0; i < box->cellCount; ++i)
            EXPECT_EQ(box->cells[i].borders, expected[static_cast<std::size_t>(i)]) << c.what << ", cell " << i;
        table.blockActive = false;
        setCurBox(nullptr);
    }
}

TEST_F(TableMenuTest, BorderDialogByKeysRepeatsUntilEsc) {
    BoxObj* box = makeDocWithTable();
    ASSERT_NE(box, nullptr);
    enterLoop();
    press(XK_l);
    for (int i = 0; i < 4; ++i)
        answer(XK_Down);
    press(XK_Return); // outside
    answer(XK_Down);
    press(XK_Down);
    press(XK_Return);  // the second kind
    answer(XK_Escape); // the dialog again: Esc ends it
    press(XK_Escape);
    runLoop();
    EXPECT_EQ(box->cells[0].borders, (std::array<uint8_t, 4>{2, 2, 2, 2}));
    EXPECT_EQ(box->cells[1].borders[0], 2);
}

TEST_F(TableMenuTest, GoldenTableMenu) {
    useInstalledFonts();
    ASSERT_NE(makeDocWithTable(), nullptr);
    enterLoop();
    BoxProbe::arm(keys(), m_ui->screen);
    press(XK_t);
    answer(XK_Escape);
    press(XK_Escape);
    runLoop();
    ASSERT_TRUE(BoxProbe::shot.has_value());
    EXPECT_TRUE(matchesGolden(*BoxProbe::shot, "table_menu", kGoldenFolder));
}

// With a cell block an item already changed shows the check mark in its first column.
TEST_F(TableMenuTest, GoldenCellShapeDialog) {
    useInstalledFonts();
    ASSERT_NE(makeDocWithTable(), nullptr);
    press(XK_Down);
    press(XK_F5, kModShift);
    press(XK_Right);
    BoxProbe::arm(keys(), m_ui->screen);
    press(XK_c);
    answer(XK_Return); // centring
    answer(XK_Escape);
    press(XK_Escape);
    runLoop();
    ASSERT_TRUE(BoxProbe::shot.has_value());
    EXPECT_TRUE(matchesGolden(*BoxProbe::shot, "cell_shape_dialog", kGoldenFolder));
}

TEST_F(TableMenuTest, GoldenBorderDialog) {
    useInstalledFonts();
    ASSERT_NE(makeDocWithTable(), nullptr);
    enterLoop();
    BoxProbe::arm(keys(), m_ui->screen);
    press(XK_l);
    answer(XK_Down);
    press(XK_Return); // the line kinds beside the directions
    answer(XK_Escape);
    press(XK_Escape);
    runLoop();
    ASSERT_TRUE(BoxProbe::shot.has_value());
    EXPECT_TRUE(matchesGolden(*BoxProbe::shot, "border_dialog", kGoldenFolder));
}

} // namespace
} // namespace qel::test
