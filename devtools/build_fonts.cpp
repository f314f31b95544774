// Our font builder: writes the unified font files of the installation from openly licensed Debian
// fonts and the font configuration "kvofont.ini" from its readable UTF-8 source.
//
//   qel_font_builder MAP OWN_GLYPHS RECIPE CONFIG_SOURCE FONT_DIR CONFIG_OUT
//
// MAP is the code table that devtools/dump_unicode_map prints from the program's one TextCode <->
// Unicode map. OWN_GLYPHS (data/fonts/own_glyphs.src) names codes the map has no character for
// that the program still draws (outline bullets), each with the character whose outline it takes. RECIPE
// (data/fonts/fonts.src) lists one font file a line: file name, script group, family name, font name, scrambling (none,
// A or B) and the source fonts, tried in order for each character, or "placeholder" for a font of frames that marks
// codes no open font draws. Each triple CODES SHAPED FONT that follows lists codes that no single character shows,
// a line "code language" each (the Hangul codes of old syllables, the tone-marked vowels), and SHAPED, line for line,
// the glyphs hb-shape composes their letters and marks from in FONT; every font of a code's script group draws it
// with those glyphs. Outlines keep their curves: quadratic pieces become the cubics of the same curve, in design
// units six times finer than the source's so that their control points stay exact.
#include "devtools/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qel;
using namespace qel::fontwriter;
using namespace qel::fontfile;

constexpr int kUserLanguage = 6;
// Finer design units keep converted curves exact; coarser ones are the fallback for glyphs whose
// programs would otherwise not fit.
constexpr int kDesignFactors[] = {6, 3, 2, 1};
// Every outline group goes into one size class; its pixel size only orders classes.
constexpr uint16_t kOutlineClassSize = 256;
// The placeholder font: its em, its frame's edges, and the stored size kept resident.
constexpr uint16_t kPlaceholderEm = 1000;
constexpr int kPlaceholderBitmapSize = 16;
constexpr uint16_t kPlaceholderBitmapCodes = 256;

struct CodeChar {
    uint16_t code;
    char32_t ch;
    int language;
};

struct Recipe {
    std::string file;
    int language = 0;
    std::string family; // UTF-8
    std::string fontName;
    std::string scramble; // none, A, B
    std::vector<std::string> sources;
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

std::vector<CodeChar> readMap(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::vector<CodeChar> map;
    unsigned code, ch;
    int language;
    std::string line;
    while (std::getline(in, line)) {
        if (std::sscanf(line.c_str(), "%x %x %d", &code, &ch, &language) != 3)
            fail("bad map line: " + line);
        map.push_back({static_cast<uint16_t>(code), static_cast<char32_t>(ch), language});
    }
    return map;
}

std::vector<std::string> splitTabs(const std::string& line);

// The codes of OWN_GLYPHS join the map's: a code the map already names is refused, so a glyph is
// never given two characters.
void addOwnGlyphs(const std::string& path, std::vector<CodeChar>& map) {
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = splitTabs(line);
        if (f.size() != 4)
            fail("own glyph line needs 4 tab-separated fields: " + line);
        const CodeChar own{static_cast<uint16_t>(std::stoul(f[0], nullptr, 16)),
                           static_cast<char32_t>(std::stoul(f[1], nullptr, 16)), std::stoi(f[2])};
        if (std::any_of(map.begin(), map.end(), [&](const CodeChar& c) { return c.code == own.code; }))
            fail("own glyph for a code the map names: " + f[0]);
        map.push_back(own);
    }
    std::sort(map.begin(), map.end(), [](const CodeChar& a, const CodeChar& b) { return a.code < b.code; });
}

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        if (!field.empty())
            fields.push_back(field);
    return fields;
}

std::vector<Recipe> readRecipe(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::vector<Recipe> recipes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto f = splitTabs(line);
        if (f.size() != 6)
            fail("recipe line needs 6 tab-separated fields: " + line);
        Recipe r{f[0], std::stoi(f[1]), f[2], f[3], f[4], {}};
        std::stringstream sources(f[5]);
        std::string source;
        while (std::getline(sources, source, ','))
            r.sources.push_back(source);
        recipes.push_back(r);
    }
    return recipes;
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
        if (i + static_cast<std::size_t>(length) > text.size())
            fail("truncated UTF-8");
        for (int k = 1; k < length; ++k)
            ch = ch << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += ch;
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// Text in the form the program keeps interface texts: ASCII, and Hangul as its two-byte code
// (high byte first) from the code table.
class JohabText {
public:
    explicit JohabText(const std::vector<CodeChar>& map) {
        for (const CodeChar& c : map)
            if (c.code & 0x8000)
                m_hangul.emplace(c.ch, c.code);
    }
    std::string convert(const std::string& utf8) const {
        std::string out;
        for (char32_t ch : decodeUtf8(utf8)) {
            if (ch < 0x80) {
                out += static_cast<char>(ch);
                continue;
            }
            auto it = m_hangul.find(ch);
            if (it == m_hangul.end())
                fail("no Hangul code for a character of: " + utf8);
            out += static_cast<char>(it->second >> 8);
            out += static_cast<char>(it->second & 0xFF);
        }
        return out;
    }

private:
    std::map<char32_t, uint16_t> m_hangul;
};

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

struct Point {
    double x;
    double y;
};

// Turns a FreeType outline in font units into a glyph program in units `factor` times finer.
class ProgramBuilder {
public:
    explicit ProgramBuilder(int factor) : m_factor(factor) {}

    bool build(const FT_Outline& outline) {
        int first = 0;
        for (int c = 0; c < outline.n_contours; ++c) {
            const int last = outline.contours[c];
            if (!contour(outline, first, last))
                return false;
            first = last + 1;
        }
        m_program.end();
        return m_ok && m_program.bytes().size() <= kMaxOutlineProgram;
    }
    const std::vector<uint8_t>& bytes() const { return m_program.bytes(); }

private:
    int scaled(double v) {
        const double s = std::round(v * m_factor);
        if (std::fabs(s) > 32000)
            m_ok = false;
        return static_cast<int>(s);
    }

    static Point pointAt(const FT_Outline& o, int i) {
        return {static_cast<double>(o.points[i].x), static_cast<double>(o.points[i].y)};
    }
    static int tagAt(const FT_Outline& o, int i) { return FT_CURVE_TAG(o.tags[i]); }

    void moveTo(Point p) {
        const int x = scaled(p.x), y = scaled(p.y);
        m_program.moveBy(x - m_x, y - m_y);
        m_x = m_startX = x;
        m_y = m_startY = y;
        m_exact = p;
    }
    void lineTo(Point p) {
        const int x = scaled(p.x), y = scaled(p.y);
        m_program.lineBy(x - m_x, y - m_y);
        m_x = x;
        m_y = y;
        m_exact = p;
    }
    void cubicTo(Point c1, Point c2, Point p) {
        const int x1 = scaled(c1.x), y1 = scaled(c1.y), x2 = scaled(c2.x), y2 = scaled(c2.y);
        const int x3 = scaled(p.x), y3 = scaled(p.y);
        m_program.curveBy(x1 - m_x, y1 - m_y, x2 - x1, y2 - y1, x3 - x2, y3 - y2);
        m_x = x3;
        m_y = y3;
        m_exact = p;
    }
    // The quadratic from the current point through control c to p is the cubic with control
    // points two thirds of the way from each end to c.
    void conicTo(Point c, Point p) {
        const Point p0 = m_exact;
        cubicTo({p0.x + 2.0 * (c.x - p0.x) / 3.0, p0.y + 2.0 * (c.y - p0.y) / 3.0},
                {p.x + 2.0 * (c.x - p.x) / 3.0, p.y + 2.0 * (c.y - p.y) / 3.0}, p);
    }

    // Walks one contour as FreeType's own decomposition does: implied on-curve points halfway
    // between two quadratic controls, a contour may start on a control point.
    bool contour(const FT_Outline& o, int first, int limit) {
        if (limit < first)
            return true;
        Point start = pointAt(o, first);
        int i = first;
        if (tagAt(o, first) == FT_CURVE_TAG_CUBIC)
            return false;
        if (tagAt(o, first) == FT_CURVE_TAG_CONIC) {
            const Point last = pointAt(o, limit);
            if (tagAt(o, limit) == FT_CURVE_TAG_ON) {
                start = last;
                --limit;
            } else {
                start = {(start.x + last.x) / 2, (start.y + last.y) / 2};
            }
            --i;
        }
        moveTo(start);
        bool closedByCurve = false;
        while (i < limit && !closedByCurve) {
            ++i;
            const int tag = tagAt(o, i);
            if (tag == FT_CURVE_TAG_ON) {
                lineTo(pointAt(o, i));
            } else if (tag == FT_CURVE_TAG_CONIC) {
                Point control = pointAt(o, i);
                for (;;) {
                    if (i >= limit) {
                        conicTo(control, start);
                        closedByCurve = true;
                        break;
                    }
                    ++i;
                    const Point next = pointAt(o, i);
                    if (tagAt(o, i) == FT_CURVE_TAG_ON) {
                        conicTo(control, next);
                        break;
                    }
                    if (tagAt(o, i) != FT_CURVE_TAG_CONIC)
                        return false;
                    conicTo(control, {(control.x + next.x) / 2, (control.y + next.y) / 2});
                    control = next;
                }
            } else {
                if (i + 1 > limit || tagAt(o, i + 1) != FT_CURVE_TAG_CUBIC)
                    return false;
                const Point c1 = pointAt(o, i), c2 = pointAt(o, i + 1);
                i += 2;
                if (i <= limit) {
                    cubicTo(c1, c2, pointAt(o, i));
                } else {
                    cubicTo(c1, c2, start);
                    closedByCurve = true;
                }
            }
        }
        m_program.close();
        m_x = m_startX;
        m_y = m_startY;
        m_exact = start;
        return true;
    }

    const int m_factor;
    OutlineProgram m_program;
    int m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
    Point m_exact{0, 0};
    bool m_ok = true;
};

struct OutlineGlyph {
    uint16_t code;
    Glyph glyph;
};

struct GroupKey {
    std::size_t source;
    int factor;
    bool operator<(const GroupKey& o) const { return source != o.source ? source < o.source : factor < o.factor; }
};

int16_t toI16(long v) {
    if (v < INT16_MIN || v > INT16_MAX)
        fail("value out of 16-bit range");
    return static_cast<int16_t>(v);
}

// Adds the glyph program of an outline in font units to the group of its source, in the finest design
// units it fits; false when it fits none.
bool addOutlineGlyph(std::map<GroupKey, std::vector<OutlineGlyph>>& groups, std::size_t source, int unitsPerEm,
                     uint16_t code, const FT_Outline& outline) {
    FT_BBox box{};
    FT_Outline_Get_CBox(&outline, &box);
    for (int factor : kDesignFactors) {
        if (unitsPerEm * factor > 0xFFFF)
            continue;
        ProgramBuilder program(factor);
        if (!program.build(outline))
            continue;
        OutlineGlyph g{code, {}};
        if (outline.n_points > 0) {
            const long left = box.xMin * factor, top = box.yMax * factor;
            g.glyph.box = {toI16(left), toI16(top), toI16(box.xMax * factor - left), toI16(top - box.yMin * factor)};
        }
        g.glyph.bytes = program.bytes();
        groups[{source, factor}].push_back(std::move(g));
        return true;
    }
    return false;
}

// One glyph of a shaped text: the glyph index, its offset from the pen and the advance after it,
// in font units.
struct ShapedGlyph {
    unsigned index = 0;
    long dx = 0, dy = 0, advance = 0;
};

// A code that no single character shows, with its script group and the glyphs the shaper composed
// its letters from.
struct ComposedCode {
    uint16_t code;
    int language;
    std::vector<ShapedGlyph> glyphs;
};

// One line of hb-shape's text output without glyph names: "[index=cluster@dx,dy+advance|...]",
// the offset part only where it is not zero.
std::vector<ShapedGlyph> parseShapedLine(const std::string& line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        fail("bad shaper line: " + line);
    std::vector<ShapedGlyph> glyphs;
    std::stringstream items(line.substr(1, line.size() - 2));
    for (std::string item; std::getline(items, item, '|');) {
        ShapedGlyph g;
        long cluster = 0;
        if (std::sscanf(item.c_str(), "%u=%ld@%ld,%ld+%ld", &g.index, &cluster, &g.dx, &g.dy, &g.advance) != 5) {
            g.dx = g.dy = 0;
            if (std::sscanf(item.c_str(), "%u=%ld+%ld", &g.index, &cluster, &g.advance) != 3)
                fail("bad shaped glyph: " + item);
        }
        if (g.index == 0)
            fail("the shaped font has no glyph for a letter of line: " + line);
        glyphs.push_back(g);
    }
    if (glyphs.empty())
        fail("empty shaper line");
    return glyphs;
}

// The composed codes: CODES lists the codes and their script groups, SHAPED the shaper's output for
// their letters, line for line.
std::vector<ComposedCode> readComposedCodes(const std::string& codesPath, const std::string& shapedPath) {
    std::ifstream codes(codesPath), shaped(shapedPath);
    if (!codes)
        fail("cannot read " + codesPath);
    if (!shaped)
        fail("cannot read " + shapedPath);
    std::vector<ComposedCode> composed;
    std::string codeLine, shapedLine;
    while (std::getline(codes, codeLine)) {
        if (!std::getline(shaped, shapedLine))
            fail(shapedPath + " has fewer lines than " + codesPath);
        unsigned code = 0;
        int language = 0;
        if (std::sscanf(codeLine.c_str(), "%x %d", &code, &language) != 2 || code > 0xFFFF)
            fail("bad code line in " + codesPath + ": " + codeLine);
        composed.push_back({static_cast<uint16_t>(code), language, parseShapedLine(shapedLine)});
    }
    if (std::getline(shaped, shapedLine))
        fail(shapedPath + " has more lines than " + codesPath);
    return composed;
}

// An outline assembled from glyphs of one face, each moved by its place on the line.
class ComposedOutline {
public:
    bool add(FT_Face face, const ShapedGlyph& g, long penX) {
        if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;
        const FT_Outline& o = face->glyph->outline;
        const auto base = static_cast<long>(m_points.size());
        for (int i = 0; i < o.n_points; ++i) {
            m_points.push_back({o.points[i].x + penX + g.dx, o.points[i].y + g.dy});
            m_tags.push_back(o.tags[i]);
        }
        for (int c = 0; c < o.n_contours; ++c)
            m_contours.push_back(static_cast<Contour>(o.contours[c] + base));
        return m_points.size() < 0x7FFF;
    }
    FT_Outline view() {
        FT_Outline o{};
        o.n_points = static_cast<decltype(o.n_points)>(m_points.size());
        o.n_contours = static_cast<decltype(o.n_contours)>(m_contours.size());
        o.points = m_points.data();
        o.tags = m_tags.data();
        o.contours = m_contours.data();
        return o;
    }

private:
    using Tag = std::remove_pointer_t<decltype(FT_Outline::tags)>;
    using Contour = std::remove_pointer_t<decltype(FT_Outline::contours)>;
    std::vector<FT_Vector> m_points;
    std::vector<Tag> m_tags;
    std::vector<Contour> m_contours;
};

// Adds the composed codes of a script group to its font from the font the shaper used, as one more
// source; their widths are the shaped advances.
void addComposedCodes(const std::vector<ComposedCode>& composed, int language, FT_Face shapedFace, std::size_t source,
                      uint16_t em, std::map<uint16_t, int>& widths,
                      std::map<GroupKey, std::vector<OutlineGlyph>>& groups, std::vector<uint16_t>& characterCodes) {
    for (const ComposedCode& c : composed) {
        if (c.language != language)
            continue;
        ComposedOutline outline;
        long pen = 0;
        for (const ShapedGlyph& g : c.glyphs) {
            if (!outline.add(shapedFace, g, pen))
                fail("cannot load a shaped glyph for code " + std::to_string(c.code));
            pen += g.advance;
        }
        const FT_Outline view = outline.view();
        if (!addOutlineGlyph(groups, source, shapedFace->units_per_EM, c.code, view))
            fail("composed glyph too complex for code " + std::to_string(c.code));
        widths[c.code] = static_cast<int>(std::lround(static_cast<double>(pen) * em / shapedFace->units_per_EM));
        characterCodes.push_back(c.code);
    }
}

// Width records: runs of codes whose glyphs exist, bridging only codes that stand for no
// character of the script group; a run of one width becomes a single-width record.
std::vector<WidthRecord> makeWidthRecords(const std::map<uint16_t, int>& widths,
                                          const std::vector<uint16_t>& characterCodes) {
    std::vector<WidthRecord> records;
    auto isCharacter = [&](uint16_t code) {
        return std::binary_search(characterCodes.begin(), characterCodes.end(), code);
    };
    auto flush = [&](std::vector<std::pair<uint16_t, int>>& run) {
        if (run.empty())
            return;
        WidthRecord r;
        r.first = run.front().first;
        r.last = run.back().first;
        const bool single =
            std::all_of(run.begin(), run.end(), [&](const auto& p) { return p.second == run[0].second; });
        if (single) {
            r.kind = 0;
            r.widths = {toI16(run[0].second)};
        } else {
            r.kind = 1;
            int current = run[0].second;
            std::size_t k = 0;
            for (uint32_t code = r.first; code <= r.last; ++code) {
                if (k < run.size() && run[k].first == code)
                    current = run[k++].second;
                r.widths.push_back(toI16(current));
            }
        }
        records.push_back(std::move(r));
        run.clear();
    };
    std::vector<std::pair<uint16_t, int>> run;
    for (const auto& [code, width] : widths) {
        if (!run.empty()) {
            bool bridged = true;
            for (uint32_t between = run.back().first + 1u; between < code && bridged; ++between)
                bridged = !isCharacter(static_cast<uint16_t>(between));
            if (!bridged)
                flush(run);
        }
        run.emplace_back(code, width);
    }
    flush(run);
    return records;
}

// Codes no single character shows and the font whose glyphs compose them.
struct ComposedSource {
    std::string fontPath;
    std::vector<ComposedCode> codes;
};

FontDescription describeOutlineFont(FT_Library library, const Recipe& recipe, const std::vector<CodeChar>& map,
                                    const JohabText& johab, const std::vector<ComposedSource>& composed) {
    std::vector<FacePtr> faces;
    for (const std::string& path : recipe.sources) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            fail("cannot open the source font " + path);
        faces.emplace_back(face);
    }
    FontDescription font;
    font.familyName = johab.convert(recipe.family);
    font.fontName = recipe.fontName;
    font.languageMask = static_cast<uint16_t>(1u << recipe.language);
    font.em = static_cast<uint16_t>(faces[0]->units_per_EM);
    FT_Face main = faces[0].get();
    font.firstBox = {
        toI16(main->bbox.xMin * font.em / main->units_per_EM), toI16(main->bbox.yMin * font.em / main->units_per_EM),
        toI16(main->bbox.xMax * font.em / main->units_per_EM), toI16(main->bbox.yMax * font.em / main->units_per_EM)};
    font.secondBox = {0, toI16(main->descender * font.em / main->units_per_EM),
                      toI16(main->max_advance_width * font.em / main->units_per_EM),
                      toI16(main->ascender * font.em / main->units_per_EM)};

    std::map<uint16_t, int> widths;
    std::map<GroupKey, std::vector<OutlineGlyph>> groups;
    std::vector<uint16_t> characterCodes;
    int skipped = 0;
    for (const CodeChar& c : map) {
        if (c.language != recipe.language)
            continue;
        characterCodes.push_back(c.code);
        for (std::size_t s = 0; s < faces.size(); ++s) {
            FT_Face face = faces[s].get();
            const FT_UInt index = FT_Get_Char_Index(face, c.ch);
            if (index == 0)
                continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            widths[c.code] = static_cast<int>(
                std::lround(static_cast<double>(face->glyph->advance.x) * font.em / face->units_per_EM));
            // The blank is never drawn: it needs only its width.
            if (c.code == 32)
                break;
            if (!addOutlineGlyph(groups, s, face->units_per_EM, c.code, face->glyph->outline)) {
                ++skipped;
                widths.erase(c.code);
                continue;
            }
            break;
        }
    }
    for (const ComposedSource& source : composed) {
        if (std::none_of(source.codes.begin(), source.codes.end(),
                         [&](const ComposedCode& c) { return c.language == recipe.language; }))
            continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library, source.fontPath.c_str(), 0, &face) != 0)
            fail("cannot open the shaped font " + source.fontPath);
        faces.emplace_back(face);
        addComposedCodes(source.codes, recipe.language, face, faces.size() - 1, font.em, widths, groups,
                         characterCodes);
    }
    if (skipped)
        std::fprintf(stderr, "%s: %d glyphs too complex to convert\n", recipe.file.c_str(), skipped);
    std::sort(characterCodes.begin(), characterCodes.end());
    font.widths = makeWidthRecords(widths, characterCodes);
    if (font.widths.empty())
        fail(recipe.file + ": no glyph of script group " + std::to_string(recipe.language) + " in its sources");

    SizeClass outlines;
    outlines.pixelSize = kOutlineClassSize;
    outlines.kind = 1;
    int16_t tableNumber = 0;
    for (auto& [key, glyphs] : groups) {
        std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
        Group group;
        group.flags = kLookupCodeList | kGroupNoBaseline;
        group.first = glyphs.front().code;
        group.last = glyphs.back().code;
        group.em = static_cast<uint16_t>(faces[key.source]->units_per_EM * key.factor);
        group.tableNumber = tableNumber++;
        std::vector<uint16_t> codes;
        for (OutlineGlyph& g : glyphs) {
            codes.push_back(g.code);
            group.glyphs.push_back(std::move(g.glyph));
        }
        group.tableBody = codeListTable(codes);
        outlines.groups.push_back(std::move(group));
    }
    font.sizes.push_back(std::move(outlines));
    return font;
}

// A font of frames for the codes of a script group that no open font draws (user-defined
// characters and the foreign-script page): every code shows a square frame, from outlines at any
// size and from stored bitmaps at 16 pixels for the first 256 codes, small enough to stay resident.
FontDescription describePlaceholderFont(const Recipe& recipe, const JohabText& johab) {
    const uint16_t first = recipe.language == kUserLanguage ? 0x3800 : 0x0400;
    const uint16_t last = recipe.language == kUserLanguage ? 0x3FFF : 0x1EFF;
    FontDescription font;
    font.familyName = johab.convert(recipe.family);
    font.fontName = recipe.fontName;
    font.languageMask = static_cast<uint16_t>(1u << recipe.language);
    font.em = kPlaceholderEm;
    font.firstBox = {100, -100, 900, 700};
    font.secondBox = {0, -200, 1000, 800};
    font.widths.push_back({first, last, 0, {static_cast<int16_t>(kPlaceholderEm)}, 0, 0, {}, {}, {}});

    OutlineProgram frame;
    frame.moveBy(100, -100);
    frame.lineBy(800, 0);
    frame.lineBy(0, 800);
    frame.lineBy(-800, 0);
    frame.close();
    frame.moveBy(60, 60);
    frame.lineBy(0, 680);
    frame.lineBy(680, 0);
    frame.lineBy(0, -680);
    frame.close();
    frame.end();
    SizeClass outlines;
    outlines.pixelSize = kOutlineClassSize;
    outlines.kind = 1;
    Group group;
    group.flags = kLookupRange | kGroupCommonBox | kGroupNoBaseline;
    group.first = first;
    group.last = last;
    group.em = kPlaceholderEm;
    group.box = {100, 700, 800, 800};
    group.glyphs.assign(static_cast<std::size_t>(last - first + 1), Glyph{true, {}, frame.bytes()});
    outlines.groups.push_back(std::move(group));

    // The same frame at 16 pixels: 14 x 14 with its top 11 rows above the baseline.
    constexpr int side = 14;
    std::vector<uint8_t> rows(2 * side, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (x == 0 || y == 0 || x == side - 1 || y == side - 1)
                rows[static_cast<std::size_t>(y * 2 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    SizeClass bitmaps;
    bitmaps.pixelSize = kPlaceholderBitmapSize;
    bitmaps.kind = kSizeKindBitmap;
    Group stored;
    stored.flags = kLookupRange | kGroupCommonBox | kGroupNoBaseline;
    stored.first = first;
    stored.last = static_cast<uint16_t>(first + kPlaceholderBitmapCodes - 1);
    stored.box = {2, 11, side, side};
    stored.glyphs.assign(kPlaceholderBitmapCodes, Glyph{true, {}, rows});
    bitmaps.groups.push_back(std::move(stored));

    font.sizes.push_back(std::move(bitmaps));
    font.sizes.push_back(std::move(outlines));
    return font;
}

void writeFile(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            fail("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        fail("cannot rename " + temp);
}

int run(int argc, char** argv) {
    if (argc < 7 || (argc - 7) % 3 != 0) {
        std::fprintf(stderr,
                     "usage: %s MAP OWN_GLYPHS RECIPE CONFIG_SOURCE FONT_DIR CONFIG_OUT [CODES SHAPED FONT]...\n",
                     argv[0]);
        return 2;
    }
    std::vector<ComposedSource> composed;
    for (int i = 7; i < argc; i += 3)
        composed.push_back({argv[i + 2], readComposedCodes(argv[i], argv[i + 1])});
    std::vector<CodeChar> map = readMap(argv[1]);
    addOwnGlyphs(argv[2], map);
    const std::vector<Recipe> recipes = readRecipe(argv[3]);
    const JohabText johab(map);
    const std::string fontDir = std::string(argv[5]) + "/";

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        fail("cannot start FreeType");
    struct LibraryGuard {
        FT_Library library;
        ~LibraryGuard() { FT_Done_FreeType(library); }
    } guard{library};

    for (const Recipe& recipe : recipes) {
        FontDescription font = recipe.sources.size() == 1 && recipe.sources[0] == "placeholder"
                                   ? describePlaceholderFont(recipe, johab)
                                   : describeOutlineFont(library, recipe, map, johab, composed);
        if (recipe.scramble == "A") {
            font.scrambleName = kScrambleNameA;
            font.scramble = kScrambleA;
        } else if (recipe.scramble == "B") {
            font.scrambleName = kScrambleNameB;
            font.scramble = kScrambleB;
        } else if (recipe.scramble != "none") {
            fail(recipe.file + ": unknown scrambling " + recipe.scramble);
        }
        const std::vector<uint8_t> bytes = writeFontFile(font);
        writeFile(fontDir + recipe.file, std::string(bytes.begin(), bytes.end()));
    }

    std::ifstream source(argv[4], std::ios::binary);
    if (!source)
        fail(std::string("cannot read ") + argv[4]);
    std::stringstream text;
    text << source.rdbuf();
    writeFile(argv[6], johab.convert(text.str()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qel_font_builder: %s\n", e.what());
        return 1;
    }
}
