// Batch printing to PostScript checked against Ghostscript: every page of the output must render
// without an error and match our own band-device rendering of the same page, with glyphs defined
// once for the job and, when the printer's memory is small, the fonts made anew.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace qel::test {
namespace {

// What each page does with the glyph fonts, in the order of the output: makes one ("NF"), adds a
// glyph to one ("A"), selects one to show text ("Z"), drops one ("undefinefont") or makes them all
// anew ("restore").
struct FontUse {
    enum Kind { kMake, kAdd, kSelect, kDrop, kRestart } kind;
    int font;
};

std::vector<std::vector<FontUse>> readFontUses(const std::string& ps) {
    std::vector<std::vector<FontUse>> pages;
    const std::regex fontOp("^(?:>\\}\\] )?/QG([0-9]+) (NF|A|Z|undefinefont)$");
    std::istringstream lines(ps);
    for (std::string line; std::getline(lines, line) && line != "%%Trailer";) {
        if (line.rfind("%%Page: ", 0) == 0) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty())
            continue;
        std::smatch match;
        if (line == "restore")
            pages.back().push_back({FontUse::kRestart, 0});
        else if (std::regex_match(line, match, fontOp))
            pages.back().push_back({match[2] == "NF"  ? FontUse::kMake
                                    : match[2] == "A" ? FontUse::kAdd
                                    : match[2] == "Z" ? FontUse::kSelect
                                                      : FontUse::kDrop,
                                    std::stoi(match[1])});
    }
    return pages;
}

struct PsCase {
    const char* name;
    const char* driver;
    const char* options;
    bool arrayFills; // the document has more glyphs than the printer's memory holds
};

class PsPrintTest : public PrintTest, public ::testing::WithParamInterface<std::tuple<PsCase, bool>> {};

TEST_P(PsPrintTest, GhostscriptRendersEveryPageAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    const auto [printer, landscape] = GetParam();
    // Besides the fixture's texts, one of 200 different syllables: more glyphs than a small array
    // holds.
    std::vector<std::string> texts = printDocTexts();
    texts.push_back(distinctSyllables(200));
    buildPrintDoc(landscape, 16, texts);
    ASSERT_GE(g_editState.lastPage, 1) << "the document must have several pages";
    const int pageCount = g_editState.lastPage + 1;

    const std::vector<PageRaster> reference = renderThroughBands(landscape);
    ASSERT_EQ(static_cast<int>(reference.size()), pageCount);

    const std::filesystem::path psFile = printToFile(printer.name, printer.driver, printer.options);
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

    // A glyph crosses the wire once while the printer's memory holds it: with room for every glyph,
    // the fonts are never made anew or dropped and every page after the first shows text through a
    // font an earlier page made; a font is used only while it stands (made, and not restored away
    // or dropped since).
    const std::vector<std::vector<FontUse>> uses = readFontUses(ps);
    ASSERT_EQ(static_cast<int>(uses.size()), pageCount);
    std::map<int, int> madeOnPage; // the fonts standing, by the page that made them
    std::set<int> everMade;
    int restarts = 0;
    for (int page = 0; page < pageCount; ++page) {
        bool showsEarlierFont = false;
        for (const FontUse& use : uses[static_cast<std::size_t>(page)]) {
            switch (use.kind) {
            case FontUse::kRestart:
                ++restarts;
                madeOnPage.clear();
                break;
            case FontUse::kDrop:
                ++restarts;
                EXPECT_EQ(madeOnPage.erase(use.font), 1u) << "font " << use.font << " dropped";
                break;
            case FontUse::kMake:
                EXPECT_TRUE(everMade.insert(use.font).second) << "font " << use.font << " made twice";
                madeOnPage[use.font] = page;
                break;
            case FontUse::kAdd:
            case FontUse::kSelect: {
                const auto made = madeOnPage.find(use.font);
                ASSERT_NE(made, madeOnPage.end()) << "page " << page + 1 << " uses font " << use.font;
                showsEarlierFont = showsEarlierFont || (use.kind == FontUse::kSelect && made->second < page);
                break;
            }
            }
        }
        if (page > 0 && !printer.arrayFills) {
            EXPECT_TRUE(showsEarlierFont) << "page " << page + 1 << " shows no glyph of an earlier page";
        }
    }
    EXPECT_EQ(restarts > 0, printer.arrayFills) << everMade.size() << " fonts made";
    // Text goes out in runs: a string shows the glyphs of a line that follow each other at the
    // advances their fonts carry.
    const std::regex show("\\n[0-9]+ [0-9]+ \\(");
    const std::ptrdiff_t shows =
        std::distance(std::sregex_iterator(ps.begin(), ps.end(), show), std::sregex_iterator());
    std::size_t shownBytes = 0;
    for (std::size_t at = ps.find(") T\n"); at != std::string::npos; at = ps.find(") T\n", at + 1))
        shownBytes += at - ps.rfind(" (", at);
    ASSERT_GT(shows, 0);
    EXPECT_GE(shownBytes, 4u * static_cast<std::size_t>(shows)) << "runs of several glyphs";

    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    ASSERT_EQ(static_cast<int>(rendered.size()), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        const PageRaster& ours = reference[static_cast<std::size_t>(i)];
        EXPECT_GT(ours.blackCount(), 1000) << "page " << i + 1 << " has content";
        expectSamePage(ours, rendered[static_cast<std::size_t>(i)], i);
    }

    // A spooler printing pages k to the end sends the prolog and set-up, the glyph definitions of
    // the pages before k (they draw nothing), and the pages themselves.
    const int first = pageCount / 2 + 1;
    std::vector<std::size_t> pageStarts;
    for (std::size_t at = ps.find("%%Page: "); at != std::string::npos; at = ps.find("\n%%Page: ", at + 1))
        pageStarts.push_back(ps[at] == '\n' ? at + 1 : at);
    ASSERT_EQ(static_cast<int>(pageStarts.size()), pageCount);
    const std::size_t skippedFrom = pageStarts.front(), keptFrom = pageStarts[static_cast<std::size_t>(first - 1)];
    std::string range = ps.substr(0, skippedFrom);
    const std::string begin = "%%BeginResource: procset QelGlyphs\n", end = "%%EndResource\n";
    for (std::size_t at = ps.find(begin, skippedFrom); at != std::string::npos && at < keptFrom;
         at = ps.find(begin, at + 1))
        range += ps.substr(at, ps.find(end, at) + end.size() - at);
    range += ps.substr(keptFrom);
    const std::filesystem::path rangeFile = psFile.parent_path() / "range.ps";
    std::ofstream(rangeFile, std::ios::binary) << range;
    std::filesystem::remove_all(m_user / "gs");
    const std::vector<PageRaster> printedRange = renderWithGhostscript(rangeFile);
    ASSERT_EQ(static_cast<int>(printedRange.size()), pageCount - first + 1);
    for (int i = first - 1; i < pageCount; ++i)
        expectSamePage(reference[static_cast<std::size_t>(i)], printedRange[static_cast<std::size_t>(i - first + 1)],
                       i);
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
