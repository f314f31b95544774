// Batch printing to PostScript checked against Ghostscript: every page of the output must render
// without an error and match our own band-device rendering of the same page, with glyphs defined
// once for the job and, when the printer's glyph array is small, slots defined again.
#include "tests/support/oracle.h"
#include "tests/support/print_fixture.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <cstring>
#include <map>
#include <set>

namespace qel::test {
namespace {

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

    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    ASSERT_EQ(static_cast<int>(rendered.size()), pageCount);
    for (int i = 0; i < pageCount; ++i) {
        const PageRaster& ours = reference[static_cast<std::size_t>(i)];
        EXPECT_GT(ours.blackCount(), 1000) << "page " << i + 1 << " has content";
        expectSamePage(ours, rendered[static_cast<std::size_t>(i)], i);
    }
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
