// Batch printing to PostScript checked against Ghostscript: every page of the output must render
// without an error and match our own band-device rendering of the same page, with glyphs defined
// once for the job and, when the printer's memory is small, the fonts made anew.
#include "core/line_breaker.h"
#include "tests/support/oracle.h"
#include "tests/support/picture_doc_support.h"
#include "tests/support/print_fixture.h"

// g++ 12 reports std::regex internals as maybe uninitialized in sanitizer builds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace qel::test {
namespace {

// What the pages do with the glyph fonts, read back in the order of the output: the fonts made
// ("NF", with the byte strings name them by), the glyphs defined ("A"), the fonts dropped
// ("undefinefont") or all made anew ("restore"), and the glyphs the strings show: pairs of a font
// byte and a code through the composite font ("T"), or codes of the one font a string names ("F").
// Bitmaps' ASCII85 data is passed over.
struct GlyphUses {
    int pages = 0;
    int restarts = 0;
    int shown = 0;             // glyphs shown
    int spacers = 0;           // spacer codes among them
    int pullBacks = 0;         // spacers that move the pen back
    int strings = 0;           // strings shown
    int undefined = 0;         // glyphs shown through a font byte or code not standing
    int fontsMadeTwice = 0;    // font numbers made more than once
    std::vector<bool> reshows; // by page: shows a glyph an earlier page defined
};

GlyphUses readGlyphUses(const std::string& ps) {
    GlyphUses uses;
    const std::regex token(
        "\\n%%Page: |\\nrestore(?=\\n)|/QG([0-9]+) ([0-9]+) NF|\\n([0-9]+) \\[(?:<~[^~]*~>|[^\\]])*\\] /QG([0-9]+) "
        "A|/QG([0-9]+) undefinefont|\\(((?:[^\\\\)]|\\\\.|\\\\\\n)*)\\)(?: T|([0-9]+) F)|<~[^~]*~>");
    const std::string body = ps.substr(0, ps.find("%%Trailer"));
    std::map<int, int> fontOfByte;             // the standing fonts by their byte
    std::map<std::pair<int, int>, int> pageOf; // the page that defined each standing glyph
    std::set<int> made;
    const auto fontStanding = [&](int font) {
        return std::any_of(fontOfByte.begin(), fontOfByte.end(), [font](const auto& e) { return e.second == font; });
    };
    const auto show = [&](int fontByte, int code) {
        ++uses.shown;
        if (fontByte == ' ') {
            ++uses.spacers;
            uses.pullBacks += code < 'O' ? 1 : 0;
            return;
        }
        const auto font = fontOfByte.find(fontByte);
        const auto defined = font == fontOfByte.end() ? pageOf.end() : pageOf.find({font->second, code});
        if (defined == pageOf.end())
            ++uses.undefined;
        else if (defined->second < uses.pages)
            uses.reshows.back() = true;
    };
    for (std::sregex_iterator it(body.begin(), body.end(), token), end; it != end; ++it) {
        const std::smatch& m = *it;
        const std::string whole = m[0];
        if (whole == "\n%%Page: ") {
            ++uses.pages;
            uses.reshows.push_back(false);
        } else if (whole == "\nrestore") {
            ++uses.restarts;
            fontOfByte.clear();
            pageOf.clear();
        } else if (m[1].matched) {
            fontOfByte[std::stoi(m[2])] = std::stoi(m[1]);
            uses.fontsMadeTwice += made.insert(std::stoi(m[1])).second ? 0 : 1;
        } else if (m[4].matched) {
            if (fontStanding(std::stoi(m[4])))
                pageOf[{std::stoi(m[4]), std::stoi(m[3])}] = uses.pages;
            else
                ++uses.undefined;
        } else if (whole.starts_with("<~")) {
            continue; // a bitmap's data, whose characters may look like a string's
        } else if (m[5].matched) {
            ++uses.restarts;
            const int font = std::stoi(m[5]);
            std::erase_if(fontOfByte, [font](const auto& e) { return e.second == font; });
            std::erase_if(pageOf, [font](const auto& e) { return e.first.first == font; });
        } else {
            ++uses.strings;
            std::vector<int> bytes;
            const std::string text = m[6];
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\\' && text[i + 1] == '\n')
                    ++i;
                else
                    bytes.push_back(static_cast<unsigned char>(text[i] == '\\' ? text[++i] : text[i]));
            }
            if (m[7].matched) {
                for (int code : bytes)
                    show(std::stoi(m[7]), code);
            } else {
                for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                    show(bytes[i], bytes[i + 1]);
            }
        }
    }
    return uses;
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
    // the fonts are never made anew or dropped and every page after the first shows glyphs an
    // earlier page defined. Every glyph shown is defined, in a font standing, before it is shown.
    const GlyphUses uses = readGlyphUses(ps);
    ASSERT_EQ(uses.pages, pageCount);
    EXPECT_EQ(uses.undefined, 0);
    EXPECT_EQ(uses.fontsMadeTwice, 0);
    EXPECT_EQ(uses.restarts > 0, printer.arrayFills);
    for (int page = 1; page < pageCount && !printer.arrayFills; ++page)
        EXPECT_TRUE(uses.reshows[static_cast<std::size_t>(page)]) << "page " << page + 1;
    // Text goes out in runs: a string shows the glyphs of a line, placed by their fonts' advances
    // and the spacers between them, which move the pen on over word spaces and back where a glyph's
    // advance rounds the other way.
    ASSERT_GT(uses.strings, 0);
    EXPECT_GT(uses.pullBacks, 0);
    EXPECT_GT(uses.spacers - uses.pullBacks, 0);
    EXPECT_GE(uses.shown - uses.spacers, 4 * uses.strings) << "strings of several glyphs";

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

// A page of everything a page holds besides text: a table with a shaded cell, a text box, a
// photograph that dithering turns into noise, and an equation. Ghostscript renders it as the band
// device does at both language levels, Level 2 taking its pictures in every coding it has.
class MixedPagePrintTest : public PrintTest, public ::testing::WithParamInterface<PsCase> {
protected:
    // A photograph of 240 x 180 pixels as a 24-bit BMP written by netpbm: shading across it with
    // noise on every pixel, as a scanned photograph has.
    std::string makePhotoFile() {
        constexpr int kWidth = 240, kHeight = 180;
        const std::filesystem::path ppm = m_user / "photo.ppm", bmp = m_user / "photo.bmp";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
            uint32_t noise = 7;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        noise = noise * 1103515245u + 12345u;
                        const int value =
                            (x * 255 / kWidth + y * 255 / kHeight) / 2 + static_cast<int>(noise >> 27) - 16;
                        out.put(static_cast<char>(std::clamp(value + c * 10, 0, 255)));
                    }
        }
        const std::string command = "ppmtobmp '" + ppm.string() + "' > '" + bmp.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return bmp.string();
    }
};

TEST_P(MixedPagePrintTest, GhostscriptRendersItAsTheBandDeviceDoes) {
    if (std::system("gs --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("Ghostscript (package ghostscript) is not installed");
    if (std::system("ppmtobmp --version > /dev/null 2>&1") != 0)
        QEL_SKIP_WITHOUT_ORACLE("netpbm is not installed");
    const PsCase& printer = GetParam();
    buildPrintDoc(false, 2);
    ParaNode* last = g_editState.curText->prev;
    ASSERT_NE(insertEquation(last, 2, unitsOf("x = {-b +- sqrt {b^2 - 4ac}} over {2a}")), nullptr);
    relayoutPara(last, 0);
    ASSERT_NE(insertPictureBefore(last, newPictureFrame(makePhotoFile(), 100, 100, 1440, 1080)), nullptr);
    addPrintObjects();
    const std::vector<PageRaster> reference = renderThroughBands(false);
    ASSERT_FALSE(reference.empty());

    const std::filesystem::path psFile = printToFile(printer.name, printer.driver, printer.options);
    if (std::string_view(printer.driver) == "ps2.pds") {
        // The page's bitmaps take every coding: a tall glyph of the equation fax-coded, the shade
        // run-length coded and the photograph plain.
        const std::string ps = readFile(psFile);
        for (const char* coded : {" DF M R\n", " DR M R\n", "~> 240 180 M R\n"})
            EXPECT_NE(ps.find(coded), std::string::npos) << coded;
    }
    const std::vector<PageRaster> rendered = renderWithGhostscript(psFile);
    // The equation's slanted strokes may fall a dot apart in the two rasterisers; the photograph's
    // dots and the shade's must match to the dot.
    expectGhostscriptMatchesBands(reference, rendered, 199);
}

INSTANTIATE_TEST_SUITE_P(Levels, MixedPagePrintTest, ::testing::Values(kPsCases[0], kPsCases[1]),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qel::test
