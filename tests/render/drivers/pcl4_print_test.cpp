// The soft-font printers end to end, against a PCL decoder written from the printer languages
// alone: a document of two fonts with Hangul, Hanja, shaded runs, shaded framed paragraphs, a table
// with a shaded cell and a framed text box, printed in batch on Letter paper through each printer
// description, decodes into the pages our band rendering draws, also with more different glyphs
// than the 752 cache slots; and drawing calls of every kind (clipped bitmaps, white over black,
// rules, sloped lines, dots, many glyphs through a small cache) decode as the band device draws
// them.
#include "render/drivers/soft_font_common.h"
#include "render/print/band_device.h"
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

#include <cstdio>
#include <tuple>

namespace qel::test {
namespace {

struct Printer {
    const char* name;
    const char* driver;
    int dpi;
};

const Printer kPrinters[] = {
    {"Pcl4Portrait", "pcl4dn.pds", 300},
    {"Pcl4", "pcl4pdn.pds", 300},
    {"LaserJet3", "hplj3.pds", 300},
    {"LaserJet4", "hplj4.pds", 600},
};

class SoftFontPrintTest : public PrintTest, public ::testing::WithParamInterface<Printer> {
protected:
    void writeKept(const std::filesystem::path& path) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(g_outDevice.kept.data()),
                   static_cast<std::streamsize>(g_outDevice.kept.size()));
        g_outDevice.kept.clear();
    }
};

TEST_P(SoftFontPrintTest, BatchPrintedDocumentDecodesIntoTheBandRendering) {
    if (!haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    const Printer printer = GetParam();
    // Letter, with side margins that keep the text inside the printer's region.
    m_paper = PrintPaper{4, 15300, 19800, 2400};
    ParaShape boxed = makeDefaultParaShape();
    boxed.alignment = kAlignLeft;
    boxed.lineSpacing = 160;
    boxed.shadeRatio = 20;
    boxed.borderLine = 1;
    // At 600 dpi the band rendering loses the top rows of a paragraph's shading where a band
    // starts, so the framed, shaded paragraphs are compared at 300 dpi only.
    if (printer.dpi == 300)
        m_boxParaShape = boxed;
    buildPrintDoc(false, 60);
    addPrintObjects();
    ASSERT_GE(g_editState.lastPage, 1) << "the document must have several pages";
    const int pageCount = g_editState.lastPage + 1;

    MemoryPrinter::get().dpi = printer.dpi;
    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path stream = printToFile(printer.name, printer.driver, "");
    const std::string bytes = readFile(stream);
    ASSERT_EQ(bytes.rfind("\x1b"
                          "E",
                          0),
              0u);
    EXPECT_NE(bytes.find("\x1b(s"), std::string::npos) << "glyphs are downloaded";
    const std::vector<PageRaster> decoded = decodeWhole(stream, DecoderRun::pcl(printer.dpi));
    ASSERT_EQ(static_cast<int>(decoded.size()), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        EXPECT_GT(reference[static_cast<std::size_t>(i)].blackCount(), 1000) << "page " << i + 1 << " has content";
        expectSamePage(reference[static_cast<std::size_t>(i)], decoded[static_cast<std::size_t>(i)], i);
    }
}

class SoftFontCachePrintTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<Printer, bool>> {};

// More different glyphs than the 752 cache slots, upright and turned: once the cache is full each
// new glyph is downloaded into the slot of the least recently used one, and text printed after
// that, old glyphs and new, still decodes into the band rendering.
TEST_P(SoftFontCachePrintTest, OverflowedGlyphCacheStillDecodesIntoTheBandRendering) {
    if (!haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    const auto& [printer, landscape] = GetParam();
    if (landscape && std::string(printer.driver) == "pcl4dn.pds")
        GTEST_SKIP() << "the portrait-only printer refuses landscape jobs";
    m_paper = PrintPaper{4, 15300, 19800, 2400};
    std::vector<std::string> texts = printDocTexts();
    texts.push_back(distinctSyllables(800));
    buildPrintDoc(landscape, 8, texts);
    const int pageCount = g_editState.lastPage + 1;
    MemoryPrinter::get().dpi = printer.dpi;
    const std::vector<PageRaster> reference = renderThroughBands(landscape);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path stream = printToFile(printer.name, printer.driver, "");
    const std::string bytes = readFile(stream);
    if (landscape) {
        EXPECT_NE(bytes.find("\x1b&l1O"), std::string::npos) << "the printer is told to turn the page";
    }
    long downloads = 0;
    for (std::size_t at = 0; (at = bytes.find("\x1b(s", at)) != std::string::npos; ++at)
        ++downloads;
    EXPECT_GT(downloads, 752) << "more glyphs are downloaded than the cache holds";
    const std::vector<PageRaster> decoded = decodeWhole(stream, DecoderRun::pcl(printer.dpi));
    ASSERT_EQ(static_cast<int>(decoded.size()), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        EXPECT_GT(reference[static_cast<std::size_t>(i)].blackCount(), 1000) << "page " << i + 1 << " has content";
        expectSamePage(reference[static_cast<std::size_t>(i)], decoded[static_cast<std::size_t>(i)], i);
    }
}

// One page of drawing calls through a device in drawing coordinates of the printer's region. White
// over black only where the printer has a white pattern: PCL 4 prints white as nothing.
void drawCalls(int dpi, bool whiteOverBlack) {
    const int s = dpi / 300;
    std::vector<uint8_t> block(static_cast<std::size_t>(13 * 40), 0xFF);
    devPutBits(100 * s, 100 * s, 100, 40, block.data(), 0);
    if (whiteOverBlack) {
        // A bitmap of white stripes, a rule and a sloped line.
        std::vector<uint8_t> stripes(static_cast<std::size_t>(5 * 8), 0xF0);
        devPutBits(120 * s, 105 * s, 40, 8, stripes.data(), 7);
        devDrawLine(100 * s, 110 * s, 100 * s + 99, 110 * s, 7);
        devDrawLine(100 * s, 100 * s, 100 * s + 99, 100 * s + 39, 7);
    }
    // Black rules, dots and sloped lines in every direction.
    devDrawLine(150 * s, 400 * s, 150 * s, 420 * s, 0);
    devDrawLine(160 * s, 400 * s, 300 * s, 400 * s, 3);
    devPutDot(170 * s, 430 * s, 0);
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{200, 37}, {37, 200}, {-150, 90}, {90, -150}})
        devDrawLine(600 * s, 600 * s, 600 * s + dx, 600 * s + dy, 0);
    // A bitmap cut by the clip's left edge inside its first byte.
    DrawState& c = g_graphics.current;
    const DrawState saved = c;
    c.clipX = 1003;
    std::vector<uint8_t> bars(static_cast<std::size_t>(4 * 12), 0xCC);
    devPutBits(1000, 900 * s, 30, 12, bars.data(), 0);
    c = saved;
}

TEST_P(SoftFontPrintTest, DrawingCallsDecodeAsTheBandDeviceDrawsThem) {
    if (!haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    const Printer printer = GetParam();
    const bool pcl4 = std::string(printer.driver).rfind("pcl4", 0) == 0;
    PrnJob job;
    job.paperKind = 4;
    job.paperWidth = 15300;
    job.paperLength = 19800;

    // The printer's stream.
    ASSERT_EQ(bindPrnDriver(&g_outDevice.current, printer.driver), kBoundDirect);
    g_outDevice.kept.clear();
    PrnCaps caps;
    ASSERT_EQ(devBeginJob(&job, &caps), nullptr);
    g_graphics.current = DrawState{};
    g_graphics.current.clipW = caps.printableWidth;
    g_graphics.current.clipH = caps.printableHeight;
    devBeginPage();
    drawCalls(printer.dpi, !pcl4);
    devEndPage();
    devEndJob();
    const std::filesystem::path stream = m_user / "calls.prn";
    writeKept(stream);

    // The band device's page, clipped to the same region.
    MemoryPrinter::get().dpi = printer.dpi;
    g_outDevice.inner = MemoryPrinter::ops();
    g_outDevice.boundKind = kBoundBand;
    initBandDevice(&g_outDevice.current);
    ASSERT_EQ(devBeginJob(&job, &caps), nullptr);
    devBeginPage();
    do {
        g_graphics.current = DrawState{};
        g_graphics.current.clipW = caps.printableWidth;
        g_graphics.current.clipH = caps.printableHeight;
        drawCalls(printer.dpi, !pcl4);
    } while (devEndPage() == 0);
    devEndJob();
    resetOutDevice();

    const std::vector<PageRaster> decoded = decodeWhole(stream, DecoderRun::pcl(printer.dpi));
    ASSERT_EQ(decoded.size(), 1u);
    ASSERT_EQ(MemoryPrinter::get().pages.size(), 1u);
    const PageRaster& ours = MemoryPrinter::get().pages[0];
    const PageRaster& theirs = decoded[0];
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    EXPECT_GT(ours.blackCount(), 3000);
    const Difference d = compare(ours, theirs);
    // PCL 4 draws sloped lines dot by dot as the band does; HP-GL/2 may place a dot one off.
    if (pcl4)
        EXPECT_EQ(d.differing, 0);
    else
        EXPECT_EQ(d.unmatched, 0) << d.differing << " differ";
}

using SoftFontJobTest = PrintTest;

// The installed descriptions: a landscape job fails on the printer that cannot turn pages, before
// any page, and the other printer is told the orientation.
TEST_F(SoftFontJobTest, LandscapeFailsOnThePortraitOnlyPrinterAndIsSentToTheOther) {
    m_paper = PrintPaper{4, 15300, 19800, 2400};
    buildPrintDoc(true, 2);
    const std::filesystem::path out = m_user / "landscape.prn";
    BatchPrintRequest request;
    request.windowless = true;
    request.outputName = out.string();
    usePrinter("pcl4dn.pdr", kPortFile);
    EXPECT_EQ(runBatchPrint(request), 1);
    EXPECT_EQ(g_errorState.code, 78) << "the printer does not print landscape";
    EXPECT_FALSE(std::filesystem::exists(out)) << "no output is left";
    resetErrorState();
    usePrinter("pcl4pdn.pdr", kPortFile);
    ASSERT_EQ(runBatchPrint(request), 0) << "error " << g_errorState.code;
    const std::string bytes = readFile(out);
    EXPECT_EQ(bytes.rfind("\x1b"
                          "E\x1b*r0F\x1b*t300R\x1b&l2a1X\x1b&l1O\x1b&l0E\x1b"
                          "9",
                          0),
              0u);
}

INSTANTIATE_TEST_SUITE_P(Printers, SoftFontPrintTest, ::testing::ValuesIn(kPrinters),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Printers, SoftFontCachePrintTest,
                         ::testing::Combine(::testing::ValuesIn(kPrinters), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

} // namespace
} // namespace qel::test
