// The page output loop on the memory printer behind the band device: crop marks around a page
// smaller than the paper, an enlarged page split over several sheets, and the pauses between
// sheets with the prompt answered by scripted keys.
#include "core/bridge/error_report.h"
#include "tests/support/print_fixture.h"

#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/message_box.h"

namespace qel::test {
namespace {

constexpr uint16_t kWordEnter = 0x1C0D;
constexpr uint16_t kWordEsc = 0x011B;

class PageOutputTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        setMsgBoxHook(msgBox); // the prompt for the next sheet is the engines' message box
        buildPrintDoc(false, 30);
        ASSERT_GE(g_editState.lastPage + 1, 5);
    }

    // Prints the chosen pages on paper of the size at the print scale; the sheets as the printer
    // got them, and whether the output succeeded.
    std::vector<PageRaster> printSheets(int paperWidth, int paperLength, int scale, bool* ok = nullptr) {
        MemoryPrinter::get().pages.clear();
        g_config.set(cfg::kPrinterPaperWidth, paperWidth);
        g_config.set(cfg::kPrinterPaperLength, paperLength);
        g_pageGeom.printScaleX = g_pageGeom.printScaleY = scale;
        g_printOptions.scaleX = g_printOptions.scaleY = scale;
        EXPECT_TRUE(loadPageSetup());
        g_outDevice.inner = MemoryPrinter::ops();
        g_outDevice.boundKind = kBoundBand;
        initBandDevice(&g_outDevice.current);
        PrnJob job;
        job.paperWidth = paperWidth;
        job.paperLength = paperLength;
        const bool done = outputThroughDevice(kPrintPrinter, job, scale);
        if (ok)
            *ok = done;
        resetOutDevice();
        return MemoryPrinter::get().pages;
    }

    static void onlyPages(int first, int last) {
        g_printOptions.rangeFirst = first;
        g_printOptions.rangeLast = last;
    }

    // Black within one dot of the place (lines of 8 units are one or two dots thick).
    static bool blackNear(const PageRaster& page, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < page.width && py < page.height && page.at(px, py))
                    return true;
            }
        return false;
    }
};

TEST_F(PageOutputTest, CropMarksCrossTheCornersOfAPageSmallerThanThePaper) {
    onlyPages(1, 1);
    const std::vector<PageRaster> plain = printSheets(9000, 10800, 100);
    g_printOptions.flags = kFlagCropMarks;
    const std::vector<PageRaster> marked = printSheets(9000, 10800, 100);
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(marked.size(), 1u);
    const PageRaster& page = marked[0];
    // 300 dots an inch: the 7200 x 9000 page is 1200 x 1500 dots, an odd page at the paper's right
    // end (300 dots in) and centred down (150 dots in); a mark reaches 709 units (118 dots) each
    // way from the corner. The right corners lie on the paper's edge: their marks keep the half of
    // the across line on the paper and no down line.
    for (const int cx : {300, 1500})
        for (const int cy : {150, 1650}) {
            SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy));
            const bool onEdge = cx == page.width;
            for (const int d : {-115, -60, 60, 115}) {
                EXPECT_EQ(blackNear(page, cx + d, cy), d < 0 || !onEdge);
                EXPECT_EQ(blackNear(page, cx, cy + d), !onEdge);
                EXPECT_FALSE(blackNear(plain[0], cx + d, cy));
            }
            EXPECT_FALSE(blackNear(page, cx - 122, cy));
            EXPECT_FALSE(blackNear(page, cx + 122, cy));
            EXPECT_FALSE(blackNear(page, cx, cy - 122));
            EXPECT_FALSE(blackNear(page, cx, cy + 122));
        }
    // Nothing but the marks was added.
    long added = 0;
    for (std::size_t i = 0; i < page.pixels.size(); ++i)
        added += page.pixels[i] != plain[0].pixels[i];
    // Four lines of 236 dots and two of 118, one or two dots thick, crossing at the corners.
    EXPECT_GT(added, 5 * 230);
    EXPECT_LT(added, 5 * 240 * 2);
}

TEST_F(PageOutputTest, APageAsWideAsThePaperGetsOnlyTheAcrossLinesOfItsMarks) {
    onlyPages(1, 1);
    g_printOptions.flags = kFlagCropMarks;
    const std::vector<PageRaster> sheets = printSheets(7200, 10800, 100);
    ASSERT_EQ(sheets.size(), 1u);
    const PageRaster& page = sheets[0];
    // Centred down only: 150 dots from the top; the corners lie on the paper's left edge.
    for (const int cy : {150, 1650}) {
        EXPECT_TRUE(blackNear(page, 60, cy));
        EXPECT_TRUE(blackNear(page, 1140, cy));
        EXPECT_FALSE(blackNear(page, 1, cy - 60));
        EXPECT_FALSE(blackNear(page, 1, cy + 60));
    }
}

TEST_F(PageOutputTest, TilesOfAnEnlargedPageMakeUpThePage) {
    onlyPages(1, 1);
    // At 200 % the page is 14400 x 18000 units: whole on paper of that size ...
    const std::vector<PageRaster> whole = printSheets(14400, 18000, 200);
    ASSERT_EQ(whole.size(), 1u);
    // ... and over 3 x 3 sheets of the page's own size, each overlapping the last by 1418 units.
    g_printOptions.split = true;
    const std::vector<PageRaster> tiles = printSheets(7200, 9000, 200);
    ASSERT_EQ(g_pageGeom.sheetsAcross, 3);
    ASSERT_EQ(g_pageGeom.sheetsDown, 3);
    ASSERT_EQ(tiles.size(), 9u);
    const PageRaster& big = whole[0];
    ASSERT_GT(big.blackCount(), 1000);
    std::vector<uint8_t> covered(big.pixels.size(), 0);
    std::vector<uint8_t> assembled(big.pixels.size(), 0);
    for (int t = 0; t < 9; ++t) {
        const PageRaster& sheet = tiles[static_cast<std::size_t>(t)];
        const int offsetX = (t % 3) * (7200 - 1418) * 300 / 1800;
        const int offsetY = (t / 3) * (9000 - 1418) * 300 / 1800;
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const int bx = x + offsetX, by = y + offsetY;
                if (bx >= big.width || by >= big.height) {
                    EXPECT_EQ(sheet.at(x, y), 0) << "beyond the page on sheet " << t;
                    continue;
                }
                const std::size_t i = static_cast<std::size_t>(by) * big.width + bx;
                covered[i] = 1;
                assembled[i] = static_cast<uint8_t>(assembled[i] | sheet.at(x, y));
            }
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 0), 0) << "every pixel of the page is on a sheet";
    EXPECT_EQ(assembled, big.pixels);
}

struct PauseCase {
    const char* name;
    bool singleSheets;
    int pauseEvery;
    int lastPage;
    std::vector<uint16_t> answers; // one per prompt, each after a pause so it is typed at the prompt
    std::size_t sheets;
    int error;
};

TEST_F(PageOutputTest, ThePromptForTheNextSheetComesEveryNSheetsButNotAfterTheLast) {
    const std::vector<PauseCase> cases = {
        {"Esc at the first prompt, after sheet 2", false, 2, 5, {kWordEsc}, 2, kErrCancelled},
        {"Esc at the second prompt, after sheet 4", false, 2, 5, {kWordEnter, kWordEsc}, 4, kErrCancelled},
        {"five sheets: prompts after 2 and 4 only", false, 2, 5, {kWordEnter, kWordEnter}, 5, 0},
        {"four sheets: one prompt", false, 2, 4, {kWordEnter}, 4, 0},
        {"single sheets: after every sheet but the last", true, 0, 3, {kWordEnter, kWordEnter}, 3, 0},
        {"no pauses", false, 0, 3, {}, 3, 0},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetErrorState();
        ui->keys.clear();
        for (const uint16_t answer : c.answers)
            ui->keys.pause(10).word(answer);
        const int overruns = ui->keys.overruns();
        resetPrintOptions();
        onlyPages(1, c.lastPage);
        g_printOptions.singleSheets = c.singleSheets;
        g_printOptions.pauseEvery = c.pauseEvery;
        bool ok = false;
        const std::vector<PageRaster> sheets = printSheets(7200, 9000, 100, &ok);
        EXPECT_EQ(sheets.size(), c.sheets);
        EXPECT_EQ(g_errorState.code, c.error);
        EXPECT_EQ(ok, c.error == 0);
        EXPECT_TRUE(ui->keys.empty());
        EXPECT_EQ(ui->keys.overruns(), overruns) << "a prompt more than expected";
    }
}

TEST_F(PageOutputTest, TheProgressFieldIsShownAtTheLeftOfTheStatusLine) {
    onlyPages(1, 1);
    // The screen's colours as the program sets them; the field is seen as the first page begins,
    // before the progress bar grows over it.
    g_graphics.defaultState.fg = 0;
    g_graphics.defaultState.bg = 15;
    const int top = g_graphics.statusLineTop;
    vdFillRect(0, top, kStatusLineX, 15, 0);
    std::vector<uint32_t> shown;
    MemoryPrinter::get().onBeginPage = [&] {
        if (shown.empty())
            for (int y = top; y < top + 15; ++y)
                for (int x = 0; x < kStatusLineX; ++x)
                    shown.push_back(ui->screen.pixel(x, y));
    };
    printSheets(7200, 9000, 100);
    MemoryPrinter::get().onBeginPage = nullptr;
    pushScreenCtx();
    drawStrAt(0, kStatusLineX - 1, top, 0, " 0%", kStrResetState);
    popDrawCtx(0);
    std::vector<uint32_t> expected;
    for (int y = top; y < top + 15; ++y)
        for (int x = 0; x < kStatusLineX; ++x)
            expected.push_back(ui->screen.pixel(x, y));
    EXPECT_EQ(shown, expected);
    long ink = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        ink += shown[i] != shown[0];
    EXPECT_GT(ink, 10);
}

} // namespace
} // namespace qel::test
