// The page-raster drivers end to end: the print document (two fonts, Hangul, Hanja, a shaded run,
// a table with a shaded cell and a framed text box) printed in batch through each driver, upright
// and turned, and read back by the independent decoder tests/support/pcl_decode.py; every decoded
// page must be our own band rendering of that page at the driver's resolution, pixel for pixel,
// wherever the driver prints.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

#include <tuple>

namespace qel::test {
namespace {

struct RasterCase {
    const char* name;
    const char* driver;
    std::string options;
    const char* language; // the decoder's language
    int dpi;
    int planes;
    int paperKind; // 0: the fixture's 7200 x 9000 paper
    int originX, originY;
    int marginRight, marginBottom; // besides the origin, the dots the driver leaves unprinted
};

const RasterCase kRasterCases[] = {
    {"PclRaw", "pcl4img.pds", "", "pcl", 300, 1, 0, 0, 0, 100, 100},
    {"PclDelta", "pcl5img2.pds", "l120 r10 t0 b5", "pcl", 300, 1, 0, 0, 0, 130, 5},
    {"DeskJetBlack", "dj500.pds", "", "pcl", 300, 1, 4, 0, 0, 75, 20},
    {"DeskJetColour", "dj500c.pds", "", "pcl", 300, 3, 3, 0, 0, 40, 20},
    {"DeskJetFourInk", "dj560.pds", "", "pcl", 300, 3, 5, 0, 0, 40, 10},
    {"Qnix", "qnix.pds", "", "qnix", 300, 1, 3, 148, 148, 148, 148},
    {"Qnix600", "qnix.pds", std::string("X\x02X\x02", 4), "qnix", 600, 1, 0, 295, 295, 295, 295},
    {"BubbleJet", "bjc600.pds", "", "bjc", 180, 3, 4, 0, 0, 40, 40},
    {"BubbleJetFine", "bjc600.pds", "h", "bjc", 360, 3, 0, 0, 0, 40, 40},
};

void PrintTo(const RasterCase& c, std::ostream* os) {
    *os << c.name;
}

class RasterDecodeTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<RasterCase, bool>> {};

TEST_P(RasterDecodeTest, EveryDecodedPageIsOurBandRendering) {
    if (!haveDecoder())
        QEL_SKIP_WITHOUT_ORACLE("the PCL decoder or python3 is missing");
    const auto& [c, landscape] = GetParam();
    buildPrintDoc(landscape, c.paperKind == 0 ? 10 : 64, printDocTexts(), printPaper(c.paperKind));
    addPrintObjects();
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 2);
    MemoryPrinter::get().planes = c.planes;
    const std::vector<PageRaster> reference = renderThroughBands(landscape, printPaper(c.paperKind), c.dpi);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path out = printToFile(c.name, c.driver, c.options.c_str());
    // The decoded pages, each on a paper of the reference's size. The decoder reports what it does
    // not understand: the ink-jets' ESC "*b0S" is outside the language it was written from, and
    // nothing else may be left over.
    const PageRaster& paper = reference.front();
    const DecodedStream decodedStream =
        decodeStream(out, {.language = c.language,
                           .dpi = c.dpi,
                           .page = std::to_string(paper.width) + "x" + std::to_string(paper.height),
                           .offset = std::to_string(c.originX) + "," + std::to_string(c.originY),
                           .colour = c.planes > 1});
    std::istringstream log(decodedStream.log);
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line, "unknown: b'\\x1b*b0S'");
    const std::vector<PageRaster>& decoded = decodedStream.pages;
    ASSERT_EQ(static_cast<int>(decoded.size()), pageCount);
    const int white = c.planes > 1 ? 7 : 0;
    for (int i = 0; i < pageCount; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const PageRaster& ours = reference[static_cast<std::size_t>(i)];
        const PageRaster& theirs = decoded[static_cast<std::size_t>(i)];
        // The decoder takes a named paper's size from its own table, which may round a dot apart.
        ASSERT_EQ(theirs.width, ours.width);
        ASSERT_LE(std::abs(theirs.height - ours.height), 1);
        // The driver prints its whole printable area; outside it, rows rounded up to whole bytes
        // may carry a few more dots of the page, and everything else stays white. The decoder
        // may place a PCL raster that starts before the page's cursor move one row lower (it
        // rounds the start and the move apart), so the best of the shifts 0 and 1 counts.
        const int right = ours.width - c.marginRight, bottom = ours.height - c.marginBottom;
        long best = -1, inked = 0;
        int bestShift = 0;
        for (const int shift : {0, 1}) {
            long differing = 0;
            for (int y = 0; y < std::min(ours.height, theirs.height); ++y)
                for (int x = 0; x < ours.width; ++x) {
                    const bool printable = x >= c.originX && x < right && y >= c.originY && y < bottom;
                    const int got = y + shift < theirs.height ? theirs.at(x, y + shift) : white;
                    if (shift == 0)
                        inked += got != white;
                    differing += got != ours.at(x, y) && (printable || got != white);
                }
            if (best < 0 || differing < best) {
                best = differing;
                bestShift = shift;
            }
        }
        if (best != 0 && std::getenv("QEL_DUMP")) {
            std::ofstream dump(std::string(std::getenv("QEL_DUMP")) + "/ours" + std::to_string(i) + ".pgm");
            dump << "P5 " << ours.width << " " << ours.height << " 7\n";
            for (uint8_t v : ours.pixels)
                dump.put(static_cast<char>(c.planes > 1 ? v : 7 - 7 * v));
            std::filesystem::copy(decodedStream.dir, std::string(std::getenv("QEL_DUMP")),
                                  std::filesystem::copy_options::overwrite_existing |
                                      std::filesystem::copy_options::recursive);
        }
        EXPECT_EQ(best, 0) << "at the shift " << bestShift;
        EXPECT_TRUE(bestShift == 0 || std::string(c.language) == "pcl");
        EXPECT_GT(inked, 1000) << "the page has content";
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RasterDecodeTest,
                         ::testing::Combine(::testing::ValuesIn(kRasterCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

} // namespace
} // namespace qel::test
