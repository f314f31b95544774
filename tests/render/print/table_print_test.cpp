// A table printed through the Level 2 PostScript driver: Ghostscript's rendering of every page
// matches our band rendering to a dot, borders, shades and diagonals included.
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

namespace qel::test {
namespace {

class TablePrintTest : public PrintTest {
protected:
    void TearDown() override {
        setCurBox(nullptr);
        PrintTest::TearDown();
    }
};

TEST_F(TablePrintTest, GhostscriptRendersATableAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    buildPrintDoc(false, 3);
    const int32_t widths[] = {1500, 1200, 1800};
    BoxObj* box = insTableByWidths(3, 3, widths);
    ASSERT_NE(box, nullptr);
    setCurBox(box);
    dropCell(1);
    box->cells[0].width = 2700;
    g_tableCtx.needsTidy = true;
    tidyCells();
    for (int i = 0; i < box->cellCount; ++i)
        box->cells[i].borders = {static_cast<uint8_t>(1 + i % 4), static_cast<uint8_t>(1 + (i + 1) % 4),
                                 static_cast<uint8_t>(1 + (i + 2) % 4), static_cast<uint8_t>(1 + (i + 3) % 4)};
    box->cells[1].shading = 30;
    box->cells[5].shading = 100;
    box->cells[7].diagonals = 0x03;
    setCurBox(nullptr);
    layoutWholeDoc();

    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_FALSE(reference.empty());
    const std::filesystem::path psFile = printToFile("Level2", "ps2.pds", "-r0 -m4");
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    // Diagonals and dotted bands may fall a dot apart in the two rasterisers: every differing pixel
    // must have its like within a dot.
    expectGhostscriptMatchesBands(reference, rendered);
}

} // namespace
} // namespace qel::test
