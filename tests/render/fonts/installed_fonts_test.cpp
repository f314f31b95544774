// The fonts and kvofont.ini the build installs, read back through the program's own loader and
// drivers, and compared with FreeType's rendering of the Debian fonts they were made from.
#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "core/font_name_lists.h"
#include "render/fonts/font_config.h"
#include "render/fonts/font_file.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "tests/support/headless_editor.h"
#include "tests/support/private_dir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

using namespace literals;
namespace fs = std::filesystem;

struct RecipeLine {
    std::string file;
    int language = 0;
    std::vector<std::string> sources;
};

std::vector<RecipeLine> readRecipe() {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/fonts/fonts.src");
    std::vector<RecipeLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream fieldStream(line);
        for (std::string f; std::getline(fieldStream, f, '\t');)
            fields.push_back(f);
        RecipeLine r{fields.at(0), std::stoi(fields.at(1)), {}};
        std::stringstream sources(fields.at(5));
        for (std::string s; std::getline(sources, s, ',');)
            if (s != "placeholder")
                r.sources.push_back(s);
        lines.push_back(r);
    }
    return lines;
}

// A set pixel in baseline coordinates: x right of the pen, y the row counted upwards.
using Pixel = std::pair<int, int>;

std::set<Pixel> pixelsOf(const GlyphImage& g) {
    std::set<Pixel> out;
    const int rowBytes = (g.width + 7) / 8;
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
            if (g.bits[r * rowBytes + c / 8] & (0x80 >> (c % 8)))
                out.insert({g.xOffset + c, g.yOffset - r});
    return out;
}

std::set<Pixel> pixelsOf(const FT_Bitmap& b, int left, int top) {
    std::set<Pixel> out;
    for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c)
            if (b.buffer[static_cast<int>(r) * b.pitch + static_cast<int>(c / 8)] & (0x80 >> (c % 8)))
                out.insert({left + static_cast<int>(c), top - static_cast<int>(r)});
    return out;
}

double intersectionOverUnion(const std::set<Pixel>& a, const std::set<Pixel>& b) {
    std::size_t both = 0;
    for (const Pixel& p : a)
        both += b.count(p);
    const std::size_t either = a.size() + b.size() - both;
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

// The share of the pixels of either rendering that have a pixel of the other at most one pixel
// away (a stroke landing one pixel apart still matches; a glyph drawn wrongly does not).
double nearMatch(const std::set<Pixel>& a, const std::set<Pixel>& b) {
    auto near = [](const Pixel& p, const std::set<Pixel>& other) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (other.count({p.first + dx, p.second + dy}))
                    return true;
        return false;
    };
    std::size_t matched = 0;
    for (const Pixel& p : a)
        matched += near(p, b);
    for (const Pixel& p : b)
        matched += near(p, a);
    const std::size_t all = a.size() + b.size();
    return all == 0 ? 1.0 : static_cast<double>(matched) / static_cast<double>(all);
}

// The characters of a text that is one letter and its combining marks (U+0300-036F); empty for
// any other text.
std::vector<char32_t> lettersWithMarks(const std::string& utf8) {
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < utf8.size();)
        chars.push_back(decodeUtf8(utf8, i));
    const auto isMark = [](char32_t ch) { return ch >= 0x0300 && ch <= 0x036F; };
    if (chars.size() < 2 || isMark(chars[0]) || !std::all_of(chars.begin() + 1, chars.end(), isMark))
        chars.clear();
    return chars;
}

class InstalledFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_user = qel::test::makePrivateDir("installed-fonts");
        ASSERT_FALSE(m_user.empty());
        g_dirTable.dirs[kDirUser] = m_user.string() + "/";
        test::useInstalledFonts();
        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
    }
    void TearDown() override {
        for (auto& [path, face] : m_faces)
            FT_Done_Face(face);
        FT_Done_FreeType(m_library);
        qel::test::removePrivateDir(m_user.string());
    }

    FT_Face face(const std::string& path) {
        auto it = m_faces.find(path);
        if (it != m_faces.end())
            return it->second;
        FT_Face f = nullptr;
        EXPECT_EQ(FT_New_Face(m_library, path.c_str(), 0, &f), 0) << path;
        m_faces[path] = f;
        return f;
    }

    // The regular style file of a registered font's own family, opened.
    static FontStyle* regularStyle(int language, const char* name) {
        const int font = findFontIndex(name, language);
        if (font < 0 || !OpenFont0(font, language))
            return nullptr;
        FontFamily* family = getFontFamily(language, font);
        return family ? family->styles[kStyleRegular].get() : nullptr;
    }

    static const RecipeLine* recipeOf(const FontStyle* style) {
        static const std::vector<RecipeLine> recipe = readRecipe();
        for (const RecipeLine& r : recipe)
            if (r.file == style->fileName.data())
                return &r;
        return nullptr;
    }

    fs::path m_user;
    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
};

TEST_F(InstalledFontsTest, EveryGroupHasTheThreeStandardFaceNamesAndEveryStyleFileOpens) {
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(language);
        for (const char* name : {"신명조"_jh, "명조"_jh, "고딕"_jh})
            EXPECT_GE(findFontIndex(name, language), 0);
        for (int font = 0; font < getFontCount(language); ++font) {
            ASSERT_TRUE(OpenFont0(font, language));
            FontFamily* family = getFontFamily(language, font);
            ASSERT_NE(family, nullptr);
            EXPECT_NE(family->styles[kStyleRegular], nullptr) << family->name.data();
        }
        for (const auto& family : g_fontMgr.languages[static_cast<std::size_t>(language)].families)
            for (const auto& style : family->styles)
                if (style) {
                    EXPECT_GT(style->em, 0) << style->fileName.data();
                    EXPECT_FALSE(style->outlineSizes.empty()) << style->fileName.data();
                }
    }
    // Both built-in drivers serve the installation.
    EXPECT_NE(findFontDriver("kvo"), nullptr);
    EXPECT_NE(findFontDriver("kvoext"), nullptr);
}

// Every code of a script group whose character one of the source fonts draws has a glyph in the
// font file made from them. So has every code that no single character shows but a letter and its
// combining marks do (the tone-marked vowels), composed from glyphs a source font has for them.
TEST_F(InstalledFontsTest, EveryCodeWithASourceGlyphHasAGlyph) {
    for (int language = 0; language < kLanguageCount; ++language) {
        for (const char* name : {"신명조"_jh, "고딕"_jh}) {
            FontStyle* style = regularStyle(language, name);
            ASSERT_NE(style, nullptr);
            const RecipeLine* recipe = recipeOf(style);
            ASSERT_NE(recipe, nullptr) << style->fileName.data();
            int checked = 0, missing = 0;
            for (unsigned code = 33; code <= 0xFFFF; ++code) {
                if (getCodeLang(static_cast<TextCode>(code)) != language)
                    continue;
                const auto textCode = static_cast<TextCode>(code);
                std::vector<char32_t> chars{textCodeToUnicode(textCode)};
                if (chars[0] == kReplacementChar)
                    chars = lettersWithMarks(textToUtf8(&textCode, 1));
                if (chars.empty() || chars[0] == kReplacementChar)
                    continue;
                const bool inSource =
                    std::any_of(recipe->sources.begin(), recipe->sources.end(), [&](const std::string& s) {
                        return std::all_of(chars.begin(), chars.end(),
                                           [&](char32_t ch) { return FT_Get_Char_Index(face(s), ch) != 0; });
                    });
                if (!inSource)
                    continue;
                ++checked;
                GlyphComponents parts;
                if (!findGlyphComponents(style, true, 0, static_cast<TextCode>(code), parts) || parts.count != 1) {
                    if (++missing < 5)
                        ADD_FAILURE() << style->fileName.data() << " lacks code " << std::hex << code;
                }
            }
            EXPECT_EQ(missing, 0) << style->fileName.data() << " of " << checked;
        }
    }
    // The tone-marked vowels no single character shows: ê̄, i̇, u̇, ü̇ and ê̌.
    for (const TextCode code : std::vector<TextCode>{741, 1005, 1007, 1008, 1010}) {
        EXPECT_EQ(textCodeToUnicode(code), kReplacementChar) << code;
        for (const char* name : {"신명조"_jh, "고딕"_jh}) {
            FontStyle* style = regularStyle(getCodeLang(code), name);
            ASSERT_NE(style, nullptr);
            GlyphComponents parts;
            EXPECT_TRUE(findGlyphComponents(style, true, 0, code, parts) && parts.count == 1)
                << style->fileName.data() << " lacks code " << code;
        }
    }
}

// The equation family draws every Greek letter of the other-foreign area and every equation symbol
// the map names.
TEST_F(InstalledFontsTest, TheEquationFamilyDrawsGreekAndEveryEquationSymbol) {
    struct Range {
        int language;
        unsigned first, last;
    };
    for (const Range& r : {Range{kLangForeign, 0x0500, 0x058F}, Range{kLangSymbol, 0x2000, 0x2FFF}}) {
        FontStyle* style = regularStyle(r.language, "수식"_jh);
        ASSERT_NE(style, nullptr) << r.language;
        int checked = 0;
        for (unsigned code = r.first; code <= r.last; ++code) {
            if (textCodeToUnicode(static_cast<TextCode>(code)) == kReplacementChar)
                continue;
            ++checked;
            GlyphComponents parts;
            EXPECT_TRUE(findGlyphComponents(style, true, 0, static_cast<TextCode>(code), parts) && parts.count == 1)
                << style->fileName.data() << " lacks code " << std::hex << code;
        }
        EXPECT_GT(checked, 0);
    }
}

struct Sample {
    const char* text; // UTF-8 characters
};

TEST_F(InstalledFontsTest, OutlinesMatchFreeTypeRenderingOfTheSources) {
    const std::vector<std::pair<int, std::string>> samples = {
        {kLangHangul, "가각힣똠뷁한글읽쀍꽃"},
        // The last four are beyond KS X 1001 (0x5318, 0x5319, 0x6000, 0x7D97), drawn from the fallback
        // sources.
        {kLangHanja, "一龍漢字國鬱齒仮咖矈擷"},
        {kLangJapanese, "あアンゞヴ"},
        {kLangEnglish, "AgQ&é@Ωß"},
        {kLangSymbol, "※★→①㉠♣∑"},
    };
    struct Result {
        double iou;
        double near;
        std::string where;
    };
    // Per size: pixels set in both renderings and in either, over the whole sample.
    std::map<int, std::pair<std::size_t, std::size_t>> totals;
    std::vector<Result> results;
    for (const auto& [language, text] : samples) {
        for (const char* name : {"신명조"_jh, "고딕"_jh}) {
            FontStyle* style = regularStyle(language, name);
            ASSERT_NE(style, nullptr);
            const RecipeLine* recipe = recipeOf(style);
            ASSERT_NE(recipe, nullptr);
            for (TextCode code : utf8ToText(text)) {
                // Latin letters that KS X 1001 also holds convert to their symbol code; the Latin
                // page holds them by value.
                if (language == kLangEnglish)
                    code = static_cast<TextCode>(textCodeToUnicode(code));
                ASSERT_EQ(getCodeLang(code), language) << std::hex << code;
                const char32_t ch = textCodeToUnicode(code);
                FT_Face source = nullptr;
                for (const std::string& s : recipe->sources)
                    if (FT_Get_Char_Index(face(s), ch)) {
                        source = face(s);
                        break;
                    }
                ASSERT_NE(source, nullptr) << std::hex << code;
                for (int size : {16, 24, 48, 200}) {
                    GlyphImage ours;
                    int styleBits = 0, flags = 0;
                    ASSERT_TRUE(style->driver->renderGlyph(style, code, 0, size, 100, &styleBits, &ours, &flags))
                        << style->fileName.data() << " code " << std::hex << code << std::dec << " at " << size;
                    const std::set<Pixel> mine = pixelsOf(ours);
                    ASSERT_EQ(FT_Set_Pixel_Sizes(source, 0, static_cast<FT_UInt>(size)), 0);
                    ASSERT_EQ(FT_Load_Char(source, ch, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO), 0);
                    const FT_GlyphSlot slot = source->glyph;
                    // Both fill at pixel centres; a stroke that misses every centre keeps the
                    // pixel nearest its middle, in rows and in columns alike.
                    slot->outline.flags &= ~(FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_SINGLE_PASS);
                    slot->outline.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
                    ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0);
                    const std::set<Pixel> theirs = pixelsOf(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
                    std::ostringstream where;
                    where << style->fileName.data() << " U+" << std::hex << static_cast<unsigned>(ch) << std::dec
                          << " at " << size << " px (" << mine.size() << " vs " << theirs.size() << " pixels)";
                    results.push_back({intersectionOverUnion(mine, theirs), nearMatch(mine, theirs), where.str()});
                    std::size_t both = 0;
                    for (const Pixel& p : mine)
                        both += theirs.count(p);
                    totals[size].first += both;
                    totals[size].second += mine.size() + theirs.size() - both;
                }
            }
        }
    }
    std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.iou < b.iou; });
    std::printf("Worst matches of %zu glyphs:\n", results.size());
    for (std::size_t i = 0; i < std::min<std::size_t>(8, results.size()); ++i)
        std::printf("  IoU %.3f (%.3f within a pixel)  %s\n", results[i].iou, results[i].near,
                    results[i].where.c_str());
    for (const auto& [size, total] : totals) {
        const double iou = static_cast<double>(total.first) / static_cast<double>(total.second);
        std::printf("IoU of the sample at %d px: %.3f\n", size, iou);
        // At print sizes the rims where the two may differ are a small part of each glyph.
        EXPECT_GE(iou, size >= 200 ? 0.99 : 0.9) << size << " px";
    }
    // A thin stroke that misses every pixel centre may land one pixel apart in the two renderings;
    // a glyph drawn wrongly as a whole falls far below this. A small glyph of many hairline strokes
    // (the Myeongjo Hanja beyond KS X 1001) may have each stroke one pixel apart: then every pixel
    // must still have its counterpart next to it.
    for (const Result& r : results) {
        if (r.iou < 0.8) {
            EXPECT_GE(r.near, 0.97) << r.where << ", IoU " << r.iou;
        }
    }
}

// The codes data/fonts/own_glyphs.src gives a glyph although the code map names no character for
// them (the outline bullets, the strokes that extend line-drawing pieces, the thesaurus's marks
// and arrows): both symbol faces draw each, as FreeType
// draws the character the file names from the first source font that has it.
TEST_F(InstalledFontsTest, OwnGlyphsAreDrawnAsTheCharactersTheyTake) {
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/fonts/own_glyphs.src");
    ASSERT_TRUE(in);
    std::vector<TextCode> codes;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream fields(line);
        std::string code, character, language;
        std::getline(fields, code, '\t');
        std::getline(fields, character, '\t');
        std::getline(fields, language, '\t');
        const auto ours = static_cast<TextCode>(std::stoul(code, nullptr, 16));
        const auto ch = static_cast<char32_t>(std::stoul(character, nullptr, 16));
        codes.push_back(ours);
        SCOPED_TRACE(code);
        EXPECT_EQ(textCodeToUnicode(ours), kReplacementChar) << "the map names it: no own glyph needed";
        EXPECT_EQ(getCodeLang(ours), std::stoi(language));
        for (const char* name : {"신명조"_jh, "고딕"_jh}) {
            FontStyle* style = regularStyle(getCodeLang(ours), name);
            ASSERT_NE(style, nullptr);
            const RecipeLine* recipe = recipeOf(style);
            ASSERT_NE(recipe, nullptr);
            FT_Face source = nullptr;
            for (const std::string& s : recipe->sources)
                if (!source && FT_Get_Char_Index(face(s), ch))
                    source = face(s);
            ASSERT_NE(source, nullptr) << style->fileName.data() << ": no source draws U+" << character;
            GlyphImage glyph;
            int styleBits = 0, flags = 0;
            ASSERT_TRUE(style->driver->renderGlyph(style, ours, 0, 48, 100, &styleBits, &glyph, &flags))
                << style->fileName.data();
            ASSERT_EQ(FT_Set_Pixel_Sizes(source, 0, 48), 0);
            ASSERT_EQ(FT_Load_Char(source, ch, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO), 0);
            FT_GlyphSlot slot = source->glyph;
            slot->outline.flags &= ~(FT_OUTLINE_IGNORE_DROPOUTS | FT_OUTLINE_SINGLE_PASS);
            slot->outline.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
            ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0);
            const std::set<Pixel> mine = pixelsOf(glyph);
            EXPECT_FALSE(mine.empty());
            EXPECT_GE(intersectionOverUnion(mine, pixelsOf(slot->bitmap, slot->bitmap_left, slot->bitmap_top)), 0.8)
                << style->fileName.data();
        }
    }
    // The two outline bullets, the strokes that extend the line-drawing pieces of sets 0-6, then
    // the thesaurus list's heading mark, its help line's two arrows, the dictionary window's
    // field-end symbol, and the thesaurus list's sense mark, note brackets and kind marks A to H.
    std::vector<TextCode> expected = {0x3170, 0x2043};
    for (TextCode code = 0x3005; code <= 0x3012; ++code)
        expected.push_back(code);
    expected.insert(expected.end(), {0x2F17, 0x21F6, 0x21F8, 0x21E9, 0x2B5B, 0x321B, 0x321D, 0x2BBB, 0x2BB4, 0x2BD8,
                                     0x2BD6, 0x2BAA, 0x2BBE, 0x2BA7, 0x2BA6});
    EXPECT_EQ(codes, expected);
}

} // namespace
} // namespace qel
