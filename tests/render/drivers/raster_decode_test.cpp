// The page-raster drivers end to end: the print document (two fonts, Hangul, Hanja, a shaded run)
// printed in batch through each driver, upright and turned, and read back by the independent
// decoder tests/support/pcl_decode.py; every decoded page must be our own band rendering of that
// page at the driver's resolution, pixel for pixel, wherever the driver prints.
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

// A decoded page as our pages hold it: one plane 1 for black; colour the colour number, one bit
// per band plane (4 red, 2 green, 1 blue, 7 white).
bool readDecodedPage(const std::filesystem::path& path, bool colour, PageRaster& out) {
    std::ifstream file(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(data);
    std::string magic;
    int maxValue = 1;
    in >> magic >> out.width >> out.height;
    if (magic == "P6")
        in >> maxValue;
    in.get();
    if ((magic != "P4" && magic != "P6") || out.width <= 0 || out.height <= 0 || maxValue <= 0)
        return false;
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    const std::size_t w = static_cast<std::size_t>(out.width);
    const std::size_t rowBytes = magic == "P4" ? (w + 7) / 8 : 3 * w;
    if (data.size() < offset + rowBytes * static_cast<std::size_t>(out.height))
        return false;
    out.pixels.assign(w * static_cast<std::size_t>(out.height), 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(out.height); ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(data.data() + offset + y * rowBytes);
        for (std::size_t x = 0; x < w; ++x) {
            int value = 0;
            if (magic == "P4") {
                const bool black = (row[x / 8] >> (7 - x % 8)) & 1;
                value = colour ? (black ? 0 : 7) : black;
            } else {
                const int rgb = (row[3 * x] ? 4 : 0) | (row[3 * x + 1] ? 2 : 0) | (row[3 * x + 2] ? 1 : 0);
                value = colour ? rgb : rgb != 7;
            }
            out.pixels[y * w + x] = static_cast<uint8_t>(value);
        }
    }
    return true;
}

class RasterDecodeTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<RasterCase, bool>> {
protected:
    // The decoded pages of the print file, each on a paper of the reference's size.
    std::vector<PageRaster> decode(const std::filesystem::path& file, const RasterCase& c, const PageRaster& paper) {
        const std::filesystem::path pages = m_user / "decoded";
        std::filesystem::create_directories(pages);
        const std::string command = "python3 " + std::string(QEL_SOURCE_DIR) + "/tests/support/pcl_decode.py --lang " +
                                    c.language + " --dpi " + std::to_string(c.dpi) + " --page " +
                                    std::to_string(paper.width) + "x" + std::to_string(paper.height) + " --offset " +
                                    std::to_string(c.originX) + "," + std::to_string(c.originY) + " " + file.string() +
                                    " " + (pages / "p").string() + " > " + (m_user / "decode.log").string() + " 2>&1";
        // The decoder reports what it does not understand. The ink-jets' ESC "*b0S" is outside
        // the language it was written from; nothing else may be left over.
        std::system(command.c_str());
        std::istringstream log(readFile(m_user / "decode.log"));
        for (std::string line; std::getline(log, line);)
            EXPECT_EQ(line, "unknown: b'\\x1b*b0S'");
        std::vector<PageRaster> decoded;
        for (int i = 1;; ++i) {
            const std::filesystem::path pbm = pages / ("p-" + std::to_string(i) + ".pbm");
            const std::filesystem::path ppm = pages / ("p-" + std::to_string(i) + ".ppm");
            const std::filesystem::path& found = std::filesystem::exists(pbm) ? pbm : ppm;
            if (!std::filesystem::exists(found))
                break;
            PageRaster page;
            EXPECT_TRUE(readDecodedPage(found, c.planes > 1, page)) << found;
            decoded.push_back(page);
        }
        return decoded;
    }
};

TEST_P(RasterDecodeTest, EveryDecodedPageIsOurBandRendering) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const auto& [c, landscape] = GetParam();
    buildPrintDoc(landscape, c.paperKind == 0 ? 10 : 64, printDocTexts(), printPaper(c.paperKind));
    const int pageCount = g_editState.lastPage + 1;
    ASSERT_GE(pageCount, 2);
    MemoryPrinter::get().planes = c.planes;
    const std::vector<PageRaster> reference = renderThroughBands(landscape, printPaper(c.paperKind), c.dpi);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path out = printToFile(c.name, c.driver, c.options.c_str());
    const std::vector<PageRaster> decoded = decode(out, c, reference.front());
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
            std::filesystem::copy(m_user / "decoded", std::string(std::getenv("QEL_DUMP")),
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
