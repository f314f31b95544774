// Batch printing to PostScript checked against Ghostscript: every page of the output must render
// without an error and match our own band-device rendering of the same page, with glyphs defined
// once for the job and, when the printer's glyph array is small, slots defined again.
#include "tests/support/print_fixture.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

#include <cstring>
#include <map>
#include <set>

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

// What each page does with the glyph array, in the order of the output: the slot it defines
// ("C") or shows by number ("D").
struct SlotUse {
    int slot;
    bool defines;
};

std::vector<std::vector<SlotUse>> readSlotUses(const std::string& ps) {
    std::vector<std::vector<SlotUse>> pages;
    std::istringstream lines(ps);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("%%Page: ", 0) == 0) {
            pages.emplace_back();
            continue;
        }
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (pages.empty() || words.empty())
            continue;
        if (words.size() == 6 && words[5] == "<") // slot x y width height, the bits and "C" follow
            pages.back().push_back({std::stoi(words[0]), true});
        else if (words.size() == 4 && words[3] == "D") // x y slot
            pages.back().push_back({std::stoi(words[2]), false});
    }
    return pages;
}

struct PsCase {
    const char* name;
    const char* driver;
    const char* options;
    bool arrayFills; // the document has more glyphs than the array slots
};

class PsPrintTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<PsCase, bool>> {};

TEST_P(PsPrintTest, GhostscriptRendersEveryPageAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (package ghostscript) is not installed";
    const auto [printer, landscape] = GetParam();
    // Besides the fixture's texts, one of 200 different syllables: more glyphs than a small array
    // holds.
    std::vector<std::string> texts = printDocTexts();
    std::string syllables;
    for (char32_t c = U'가'; c < U'가' + 7 * 200; c += 7) {
        syllables += static_cast<char>(0xE0 | c >> 12);
        syllables += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        syllables += static_cast<char>(0x80 | (c & 0x3F));
    }
    texts.push_back(syllables);
    buildPrintDoc(landscape, 16, texts);
    ASSERT_GE(g_editState.lastPage, 1) << "the document must have several pages";
    const int pageCount = g_editState.lastPage + 1;

    const std::vector<PageRaster> reference = renderThroughBands(landscape);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    // The printer description of the case, in a driver directory of the test's own.
    const std::filesystem::path drivers = m_user / "drv";
    std::filesystem::create_directories(drivers);
    PrnDescription desc;
    desc.description = printer.name;
    desc.driverName = printer.driver;
    desc.options.assign(printer.options, printer.options + std::strlen(printer.options));
    const std::vector<uint8_t> descBytes = makePrnDescription(desc);
    std::ofstream(drivers / "case.pdr", std::ios::binary)
        .write(reinterpret_cast<const char*>(descBytes.data()), static_cast<std::streamsize>(descBytes.size()));
    g_dirTable.dirs[kDirDriver] = drivers.string() + "/";

    const std::filesystem::path psFile = m_user / "out.ps";
    usePrinter("case.pdr", kPortFile);
    BatchPrintRequest request;
    request.windowless = true;
    request.outputName = psFile.string();
    ASSERT_EQ(runBatchPrint(request), 0) << "error " << g_errorState.code;

    const std::string ps = readFile(psFile);
    // Pages show glyphs that earlier pages defined: the output must not claim to be a document
    // whose pages can be taken apart.
    ASSERT_EQ(ps.rfind("%!\n", 0), 0u);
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

    // A glyph crosses the wire once while its slot holds it: with room for every glyph, every page
    // after the first shows glyphs defined before it; only a full array defines a slot again.
    const std::vector<std::vector<SlotUse>> uses = readSlotUses(ps);
    ASSERT_EQ(static_cast<int>(uses.size()), pageCount);
    std::map<int, int> definitions;
    std::map<int, int> definedOnPage; // each slot's latest definition
    for (int page = 0; page < pageCount; ++page) {
        bool showsEarlierGlyph = false;
        for (const SlotUse& use : uses[static_cast<std::size_t>(page)]) {
            if (use.defines) {
                ++definitions[use.slot];
                definedOnPage[use.slot] = page;
            } else {
                const auto defined = definedOnPage.find(use.slot);
                ASSERT_NE(defined, definedOnPage.end()) << "page " << page + 1 << " shows an undefined slot";
                showsEarlierGlyph = showsEarlierGlyph || defined->second < page;
            }
        }
        if (page > 0 && !printer.arrayFills) {
            EXPECT_TRUE(showsEarlierGlyph) << "page " << page + 1 << " shows no glyph of an earlier page";
        }
    }
    const bool slotDefinedAgain =
        std::any_of(definitions.begin(), definitions.end(), [](const auto& entry) { return entry.second > 1; });
    EXPECT_EQ(slotDefinedAgain, printer.arrayFills) << definitions.size() << " slots defined";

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

// 300 dpi; 2 MB of printer memory holds 2048 slots, 128 KB 277 (Level 2) or 138 (Level 1).
const PsCase kPsCases[] = {
    {"Level1", "ps1.pds", "-r0 -m4", false},
    {"Level2", "ps2.pds", "-r0 -m4", false},
    {"Level1SmallArray", "ps1.pds", "-r0 -m0", true},
    {"Level2SmallArray", "ps2.pds", "-r0 -m0", true},
};

INSTANTIATE_TEST_SUITE_P(Levels, PsPrintTest, ::testing::Combine(::testing::ValuesIn(kPsCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Landscape" : "Portrait");
                         });

} // namespace
} // namespace qel::test
