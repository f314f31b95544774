// Batch printing to PostScript checked against Ghostscript: every page of the output must render
// without an error and match our own band-device rendering of the same page.
#include "tests/support/print_fixture.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace qel::test {
namespace {

// Reads a binary PBM ("P4") file.
bool readPbm(const std::filesystem::path& path, PageRaster& out) {
    const std::string data = PrintTest::readFile(path);
    std::istringstream in(data);
    std::string magic;
    in >> magic >> std::ws;
    while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
    }
    in >> out.width >> out.height;
    if (magic != "P4" || out.width <= 0 || out.height <= 0)
        return false;
    in.get();
    const std::size_t offset = static_cast<std::size_t>(in.tellg());
    const int rowBytes = (out.width + 7) / 8;
    if (data.size() < offset + static_cast<std::size_t>(rowBytes) * out.height)
        return false;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                (static_cast<uint8_t>(data[offset + static_cast<std::size_t>(y) * rowBytes + x / 8]) >> (7 - x % 8)) &
                1;
    return true;
}

// Pixels that differ, and of them those with no equal pixel within one dot in the other image.
struct Difference {
    long differing = 0;
    long unmatched = 0;
};

Difference compare(const PageRaster& a, const PageRaster& b) {
    Difference d;
    const auto near = [](const PageRaster& image, int x, int y, int value) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && image.at(nx, ny) == value)
                    return true;
            }
        return false;
    };
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                ++d.differing;
                if (!near(b, x, y, a.at(x, y)))
                    ++d.unmatched;
            }
    return d;
}

class PsPrintTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(PsPrintTest, GhostscriptRendersEveryPageAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (package ghostscript) is not installed";
    const auto [pdr, landscape] = GetParam();
    buildPrintDoc(landscape, 16);
    ASSERT_GE(g_editState.lastPage, 1) << "the document must have several pages";
    const int pageCount = g_editState.lastPage + 1;

    const std::vector<PageRaster> reference = renderThroughBands(landscape);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path psFile = m_user / "out.ps";
    usePrinter(pdr, kPortFile);
    BatchPrintRequest request;
    request.windowless = true;
    request.outputName = psFile.string();
    ASSERT_EQ(runBatchPrint(request), 0) << "error " << g_errorState.code;

    const std::string ps = readFile(psFile);
    ASSERT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(ps.find("%%Pages: " + std::to_string(pageCount) + "\n%%EOF\n"), std::string::npos);
    std::size_t longest = 0;
    std::istringstream lines(ps);
    for (std::string line; std::getline(lines, line);)
        longest = std::max(longest, line.size());
    EXPECT_LE(longest, 255u) << "document-structure lines are at most 255 characters";
    const std::regex pageComment("\n%%Page: ");
    const std::ptrdiff_t pageComments =
        std::distance(std::sregex_iterator(ps.begin(), ps.end(), pageComment), std::sregex_iterator());
    EXPECT_EQ(pageComments, pageCount);

    const std::filesystem::path pages = m_user / "gs";
    std::filesystem::create_directories(pages);
    const std::string command =
        "gs -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r300 -sOutputFile=" + (pages / "p%03d.pbm").string() + " " +
        psFile.string() + " > " + (m_user / "gs.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(m_user / "gs.log");
    EXPECT_EQ(readFile(m_user / "gs.log").find("Error"), std::string::npos) << readFile(m_user / "gs.log");

    for (int i = 0; i < pageCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.pbm", i + 1);
        PageRaster rendered;
        ASSERT_TRUE(readPbm(pages / name, rendered)) << name;
        const PageRaster& ours = reference[static_cast<std::size_t>(i)];
        ASSERT_EQ(rendered.width, ours.width) << name;
        ASSERT_EQ(rendered.height, ours.height) << name;
        EXPECT_GT(ours.blackCount(), 1000) << "page " << i + 1 << " has content";
        const Difference d = compare(ours, rendered);
        EXPECT_EQ(d.differing, 0) << "page " << i + 1 << ": " << d.unmatched << " of them not within a dot";
    }
    EXPECT_FALSE(std::filesystem::exists(pages / "p999.pbm"));
}

INSTANTIATE_TEST_SUITE_P(Levels, PsPrintTest,
                         ::testing::Combine(::testing::Values("ps1.pdr", "ps2.pdr"), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)[2] == '1' ? "Level1" : "Level2") +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

} // namespace
} // namespace qel::test
