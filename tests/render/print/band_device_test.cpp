// The band device in front of a memory raster printer: band sizes within the memory limit, the
// last band trimmed to the line group, turning pages only for devices that cannot, clearing.
#include "tests/support/print_fixture.h"

namespace qel::test {
namespace {

class BandDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryPrinter::get() = MemoryPrinter{};
        g_graphics.current = DrawState{};
        g_graphics.current.clipW = 100000;
        g_graphics.current.clipH = 100000;
        g_outDevice.inner = MemoryPrinter::ops();
        initBandDevice(&m_band);
    }

    // Begins a job on paper of the given size in DocUnits; the caps as reported.
    PrnCaps begin(int width, int length, bool landscape = false) {
        PrnJob job;
        job.paperWidth = width;
        job.paperLength = length;
        job.landscape = landscape ? 1 : 0;
        PrnCaps caps;
        EXPECT_EQ(m_band.beginJob(m_band.ctx, &job, &caps), nullptr);
        return caps;
    }

    // Runs one page, drawing nothing; the number of passes the device asked for.
    int runPage() {
        m_band.beginPage(m_band.ctx);
        int passes = 1;
        while (m_band.endPage(m_band.ctx) == 0)
            ++passes;
        return passes;
    }

    OutDeviceOps m_band;
};

TEST_F(BandDeviceTest, APageOfWholeBandsHasNoEmptyLastBand) {
    MemoryPrinter::get().lineGroup = 5;
    const PrnCaps caps = begin(7200, 41940); // 1200 x 6990 dots: bands of 524288 / 150 = 3495 rows
    EXPECT_EQ(g_band.bandH, 3495);
    EXPECT_EQ(caps.lineGroup, 2) << "bands per page";
    EXPECT_EQ(runPage(), 2);
    const std::vector<std::pair<int, int>> expected = {{0, 3495}, {3495, 3495}};
    EXPECT_EQ(MemoryPrinter::get().images, expected);
}

TEST_F(BandDeviceTest, TheLastBandIsTrimmedToTheLineGroup) {
    MemoryPrinter::get().lineGroup = 8;
    begin(7200, 20946); // 3491 rows: one band of 3488, then 3 rows, less than a group
    EXPECT_EQ(g_band.bandH, 3488);
    EXPECT_EQ(runPage(), 2);
    const std::vector<std::pair<int, int>> expected = {{0, 3488}};
    EXPECT_EQ(MemoryPrinter::get().images, expected);
}

TEST_F(BandDeviceTest, LandscapeIsTurnedOnlyForDevicesThatCannot) {
    MemoryPrinter::get().turnsPages = true;
    PrnCaps caps = begin(7200, 9000, true);
    EXPECT_FALSE(g_band.rotate);
    EXPECT_EQ(g_band.pageW, 1500);
    resetBandDevice();
    MemoryPrinter::get() = MemoryPrinter{};
    MemoryPrinter::get().lineGroup = 3;
    g_outDevice.inner = MemoryPrinter::ops();
    initBandDevice(&m_band);
    caps = begin(7200, 9000, true);
    EXPECT_TRUE(g_band.rotate);
    EXPECT_EQ(caps.landscapeByDevice, 1);
    EXPECT_EQ(g_band.lineGroup, 24) << "a group of 3 becomes a multiple of 8";
    EXPECT_EQ(g_band.bandH, 1200);
    EXPECT_EQ(g_band.bandW % 24, 0);
}

// A turned page goes out in strips of a multiple of 8 rows, which only the turning needs: the last
// strip keeps every row the device can take, all of them for a group of 1, whole groups of 3 for
// a group of 3.
TEST_F(BandDeviceTest, TheLastTurnedStripLosesOnlyARemainderOfTheDevicesOwnGroup) {
    struct Case {
        int group;
        int rowsHandedOn;
    };
    // 14400 x 18003 units at 300 dpi: the turned page is 3001 rows long, in strips of up to 1747.
    for (const Case& c : {Case{1, 3001}, Case{3, 3000}}) {
        SCOPED_TRACE(c.group);
        resetBandDevice();
        MemoryPrinter::get() = MemoryPrinter{};
        MemoryPrinter::get().lineGroup = c.group;
        g_outDevice.inner = MemoryPrinter::ops();
        initBandDevice(&m_band);
        begin(14400, 18003, true);
        ASSERT_TRUE(g_band.rotate);
        ASSERT_EQ(g_band.height, 3001);
        ASSERT_GT(g_band.total, g_band.bandW) << "several strips";
        runPage();
        int rows = 0;
        for (const auto& [y, height] : MemoryPrinter::get().images) {
            EXPECT_EQ(y, rows) << "strips follow each other";
            rows += height;
        }
        EXPECT_EQ(rows, c.rowsHandedOn);
    }
}

TEST_F(BandDeviceTest, BandsStartClearAfterEveryOutput) {
    for (const int planes : {1, 4}) {
        resetBandDevice();
        MemoryPrinter::get() = MemoryPrinter{};
        MemoryPrinter::get().planes = planes;
        g_outDevice.inner = MemoryPrinter::ops();
        initBandDevice(&m_band);
        begin(7200, 9000);
        const uint8_t fill = planes == 1 ? 0 : 255;
        const auto isClear = [&] {
            const Bitmap* band = g_band.band;
            for (int p = 0; p < band->planes; ++p) {
                const uint8_t* bytes = bitmapPlane(band, p);
                const std::size_t n = static_cast<std::size_t>(band->bytesPerRow) * band->height;
                if (std::any_of(bytes, bytes + n, [&](uint8_t b) { return b != fill; }))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(isClear()) << planes;
        m_band.beginPage(m_band.ctx);
        const uint8_t bits[2] = {0xFF, 0xFF};
        m_band.putBits(m_band.ctx, 10, 10, 16, 1, bits, 0);
        m_band.drawLine(m_band.ctx, 0, 0, 50, 50, 0);
        EXPECT_FALSE(isClear()) << planes;
        while (m_band.endPage(m_band.ctx) == 0) {
        }
        EXPECT_TRUE(isClear()) << planes;
        m_band.endJob(m_band.ctx);
    }
}

TEST_F(BandDeviceTest, APageTooWideForTheMemoryIsRefused) {
    PrnJob job;
    job.paperWidth = 3200000;
    job.paperLength = 9000;
    MemoryPrinter::get().planes = 8; // 533334 dots of 8 planes: not one row fits
    PrnCaps caps;
    EXPECT_NE(m_band.beginJob(m_band.ctx, &job, &caps), nullptr);
    EXPECT_EQ(g_band.band, nullptr);
}

TEST_F(BandDeviceTest, WhiteClearsAndOtherColoursSetOnOnePlane) {
    begin(7200, 9000);
    m_band.beginPage(m_band.ctx);
    const uint8_t bits[1] = {0xFF};
    m_band.putBits(m_band.ctx, 0, 0, 8, 1, bits, 3);
    EXPECT_EQ(bitmapPlane(g_band.band, 0)[0], 0xFF);
    const uint8_t some[1] = {0x0F};
    m_band.putBits(m_band.ctx, 0, 0, 8, 1, some, 7);
    EXPECT_EQ(bitmapPlane(g_band.band, 0)[0], 0xF0);
}

} // namespace
} // namespace qel::test
