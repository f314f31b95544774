// Drawing tables: a side shared by two cells on the screen and on paper, counted through recording
// drivers, and the strip a narrowed table leaves on the memory screen.
#include "core/char_metrics.h"
#include "gfx/graphics.h"
#include "gfx/memory_video.h"
#include "objects/table_draw.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/print/out_device.h"
#include "render/view_state.h"
#include "storage/config.h"
#include "tests/objects/table_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_editor.h"
#include "tests/support/headless_ui.h"

#include <memory>

namespace qel::test {
namespace {

// Solid black fills that reach the video driver or the printer.
int g_blackFills = 0;
int (*g_realFill)(void*, const DrawState*, int, int, int, int, int) = nullptr;

class TableDrawTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        m_ui = std::make_unique<HeadlessUi>(400, 300);
        g_blackFills = 0;
        g_config.set(cfg::kGuideLines, 0);
        g_docView.width = 400;
        g_docView.height = 300;
        g_graphics.current.fg = 0;
        g_graphics.current.bg = 15;
    }

    void TearDown() override {
        g_devScaleSource.mode = kPrintNone;
        setDevScale();
        m_ui.reset();
        TableTest::TearDown();
    }

    static void onScreen(int unitsPerPixel) {
        g_graphics.unitsPerPixel = unitsPerPixel;
        g_devScaleSource.mode = kPrintNone;
        setDevScale();
    }

    static void countScreenFills() {
        g_realFill = g_graphics.video.vdFillRect;
        g_graphics.video.vdFillRect = [](void* ctx, const DrawState* st, int x, int y, int w, int h, int colour) {
            if (colour == docColourPixel(0) && w > 0 && h > 0) // empty fills only send the clip
                ++g_blackFills;
            return g_realFill(ctx, st, x, y, w, h, colour);
        };
    }

    static void onPaper() {
        OutDeviceOps ops;
        ops.putBits = [](void*, int, int, int, int, const uint8_t*, int) { ++g_blackFills; };
        ops.isRectVisible = [](void*, int, int, int, int) { return true; };
        setOutDevice(ops);
        g_devScaleSource.mode = kPrintPrinter;
        g_devScaleSource.dpiX = g_devScaleSource.dpiY = 300;
        setDevScale();
    }

    static void setCellText(BoxObj* box, int cell, const std::string& text) {
        Units units = unitsOf(text);
        std::vector<TextCode> codes(units.begin(), units.end());
        ASSERT_TRUE(fillCellFromText(box, cell, codes));
    }

    // Two cells side by side whose only border is the thick side they share.
    BoxObj* makeSharedThickSide() {
        BoxObj* box = makeGrid({600, 600}, {400});
        box->cells[0].borders = {0, 2, 0, 0};
        box->cells[1].borders = {2, 0, 0, 0};
        return box;
    }

    std::unique_ptr<HeadlessUi> m_ui;
};

class TableGoldenTest : public TableDrawTest {
protected:
    // A table with a cell spanning two columns, every border kind, a double border all round whose
    // lines meet at the corners, both diagonals, a borderless cell with guide lines and three
    // shades, two of them under a text.
    BoxObj* makeFixtureTable() {
        BoxObj* box = makeGrid({1500, 1200, 1800}, {900, 900, 900});
        dropCell(1);
        box->cells[0].width = 2700;
        tidyCells();
        // Cells: 0 spans (0,0)-(2700,900), 1 (2700,0), 2-4 the middle row, 5-7 the bottom row.
        for (int i = 0; i < box->cellCount; ++i) {
            CellRec& cell = box->cells[i];
            const uint8_t left = cell.x == 0 ? 4 : 1;
            const uint8_t right = cell.x + cell.width == box->contentWidth ? 4 : 1;
            const uint8_t top = cell.y == 0 ? 4 : 1;
            const uint8_t bottom = cell.y + cell.height == box->contentHeight ? 4 : 1;
            cell.borders = {left, right, top, bottom};
        }
        box->cells[2].borders[1] = 2; // thick, shared with cell 3
        box->cells[3].borders[0] = 2;
        box->cells[3].borders[3] = 3; // dotted, shared with cell 6
        box->cells[6].borders[2] = 3;
        box->cells[4].borders = {0, 4, 0, 0}; // only the table's double edge: guide lines elsewhere
        box->cells[7].diagonals = 0x03;
        box->cells[1].shading = 30; // shades under a text, up to the cell's borders
        box->cells[5].shading = 60;
        box->cells[2].shading = 100;
        setCellText(box, 1, "Shade");
        setCellText(box, 5, "Shade");
        relayoutCellTexts(box);
        return box;
    }
};

TEST_F(TableGoldenTest, AFixtureTableAt100And200Percent) {
    struct Case {
        const char* name;
        int unitsPerPixel;
    };
    g_config.set(cfg::kGuideLines, 1);
    // The cell texts are measured and drawn with the fonts a user sees.
    useInstalledFonts();
    setGlyphWidthFunction(nullptr);
    for (const Case& c : std::vector<Case>{{"table_100", 15}, {"table_200", 7}}) {
        m_ui.reset();
        const int width = 4500 / c.unitsPerPixel + 60;
        const int height = 2700 / c.unitsPerPixel + 60;
        m_ui = std::make_unique<HeadlessUi>(width, height);
        g_graphics.current.fg = 0;
        g_graphics.current.bg = 15;
        g_docView.width = width;
        g_docView.height = height;
        onScreen(c.unitsPerPixel);
        vdFillRect(0, 0, width, height, 15);
        BoxObj* box = makeFixtureTable();
        drawTable(box, 30 * c.unitsPerPixel, 30 * c.unitsPerPixel, false, kTableDrawAll);
        EXPECT_TRUE(matchesGolden(m_ui->screen.image(), c.name, "tests/objects/golden")) << c.name;
    }
}

TEST_F(TableDrawTest, AThickSharedSideIsDrawnOnceOnTheScreenAndTwiceOnPaper) {
    BoxObj* box = makeSharedThickSide();
    onScreen(4);
    countScreenFills();
    EXPECT_EQ(drawTable(box, 100, 100, false, kTableDrawAll), 0);
    g_graphics.video.vdFillRect = g_realFill;
    EXPECT_EQ(g_blackFills, 1) << "on the screen the right cell's left side draws it";

    g_blackFills = 0;
    onPaper();
    drawTable(box, 100, 100, false, kTableDrawAll);
    EXPECT_EQ(g_blackFills, 2) << "on paper both cells draw their side";
}

TEST_F(TableDrawTest, AShadedCellKeepsItsShadeBesideAndBelowItsText) {
    struct Case {
        const char* what;
        int shading;
        int screenBefore;
        int mode;
        int expected;
    };
    // An unshaded cell over stale ink: its text clears what its lines and the space below them
    // cover, whether the cell is repainted or only changed.
    const std::vector<Case> cases = {
        {"solid shade repainted", 100, 15, kTableDrawAll, 0},
        {"solid shade of a changed cell", 100, 15, kTableDrawChanged, 0},
        {"unshaded repainted", 0, 0, kTableDrawAll, 15},
        {"unshaded current cell", 0, 0, kTableDrawChanged, 15},
    };
    for (const Case& c : cases) {
        BoxObj* box = makeGrid({1200}, {1000});
        box->cells[0].shading = static_cast<uint8_t>(c.shading);
        setCellText(box, 0, "ab");
        relayoutCellTexts(box);
        if (c.mode == kTableDrawChanged)
            box->cells[0].marks = 0; // drawn only as the current cell, with nothing marked to clear
        onScreen(4);
        vdFillRect(0, 0, 400, 300, c.screenBefore);
        vdFillRect(399, 299, 1, 1, c.expected); // a sample of the expected colour, outside the table
        const uint32_t expected = m_ui->screen.pixel(399, 299);
        drawTable(box, 100, 100, false, c.mode);
        // Right of the text on its line, and low in the cell far below the text.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1100, 160}, {700, 900}})
            EXPECT_EQ(m_ui->screen.pixel((100 + x) / 4, (100 + y) / 4), expected) << c.what << " at " << x << "," << y;
    }
}

TEST_F(TableDrawTest, CellsWithoutBordersShowGuideLinesOnlyOnTheScreen) {
    BoxObj* box = makeGrid({600}, {400});
    box->cells[0].borders = {0, 0, 0, 0};
    g_config.set(cfg::kGuideLines, 1);
    onScreen(4);
    vdFillRect(0, 0, 400, 300, g_graphics.current.bg);
    const uint32_t background = m_ui->screen.pixel(0, 0);
    drawTable(box, 100, 100, false, kTableDrawAll);
    long ink = 0;
    const auto& image = m_ui->screen.image();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            ink += image.at(x, y) != background;
    EXPECT_GT(ink, 0) << "dotted guide lines on the screen";

    g_blackFills = 0;
    onPaper();
    drawTable(box, 100, 100, false, kTableDrawAll);
    EXPECT_EQ(g_blackFills, 0) << "nothing on paper";
}

TEST_F(TableDrawTest, ANarrowedTableLeavesNoRemains) {
    BoxObj* box = makeGrid({600, 600}, {400});
    box->cells[1].shading = 100; // the right column is solid black
    onScreen(4);
    vdFillRect(0, 0, 400, 300, g_graphics.current.bg);
    const uint32_t background = m_ui->screen.pixel(0, 0);
    g_tableCtx.cellMode = true;
    drawTable(box, 100, 100, false, kTableDrawAll);
    const auto inkRightOf = [&](int fromPixel) {
        const auto& image = m_ui->screen.image();
        long ink = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = fromPixel; x < 400; ++x)
                ink += image.at(x, y) != background;
        return ink;
    };
    const int newRight = (100 + 600) / 4 + 2;
    ASSERT_GT(inkRightOf(newRight), 1000);

    ASSERT_TRUE(removeStripChecked(0, 600, 600, false));
    tidyCells();
    updateTableSize();
    ASSERT_EQ(box->contentWidth, 600);
    drawTable(box, 100, 100, false, kTableDrawChanged);
    EXPECT_EQ(inkRightOf(newRight), 0);
}

} // namespace
} // namespace qel::test
