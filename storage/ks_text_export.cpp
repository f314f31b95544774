#include "storage/ks_text_export.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/file_replace.h"
#include "base/johab_literal.h"
#include "base/ks_tables.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "render/fonts/font_manager.h"
#include "render/paper_sizes.h"
#include "storage/doc_stream.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Lines and characters per line of paper codes 0 to 7.
struct FixedGeometry {
    int lines;
    int chars;
};
constexpr std::array<FixedGeometry, 8> kFixedGeometries = {{
    {42, 144},
    {62, 96},
    {52, 160},
    {76, 128},
    {36, 128},
    {52, 96},
    {66, 80},
    {66, 160},
}};
constexpr int kComputedPaperCode = 8;

// Paper code by paper kind: portrait, landscape.
constexpr std::array<std::array<uint8_t, 2>, kPaperKinds> kPaperCodes = {{
    {6, 0},
    {7, 2},
    {1, 0},
    {1, 0},
    {5, 4},
    {3, 2},
    {1, 0},
    {8, 8},
    {8, 8},
}};

// The header: 198 bytes of fields, then the word slots of the page lengths; slot 0 stays empty.
constexpr LayoutRun kHeaderLayout[] = {{RunKind::Bytes, kKsPageLengthsAt}, {RunKind::Words, kKsMaxPages + 1}};
constexpr std::size_t kTitleFieldSize = 35;
constexpr std::size_t kTitleMoreSize = 20;

// The 77 line-drawing codes: seven line styles of eleven shapes, each shape one byte.
constexpr TextCode kFirstLineDrawing = 0x3013;
constexpr TextCode kLastLineDrawing = 0x305F;
constexpr std::array<uint8_t, 11> kLineDrawingBytes = {1, 22, 2, 25, 16, 23, 3, 21, 4, 6, 5};

// Attribute classes of an output byte.
enum KsAttr : uint8_t {
    kKsBold = 0x02,
    kKsUnderline = 0x04,
    kKsSmall = 0x08,
    kKsLarge = 0x10,
    kKsShade = 0x20,
    kKsGothic = 0x40,
    kKsReverse = 0x80,
};
constexpr uint8_t kKsAllAttrs = 0xFE;

struct AttrEscape {
    uint8_t bit;
    const char* start;
    const char* end;
    uint16_t markerStart; // KS marker pair that may stand in the blanks around the run; 0: none
    uint16_t markerEnd;
};
// In the order runs are turned into escapes.
constexpr std::array<AttrEscape, 7> kEscapes = {{
    {kKsShade, "@z1", "@z0", 0xA1E5, 0xA1E4},
    {kKsUnderline, "@-1", "@-0", 0xA1F6, 0xA1F7},
    {kKsGothic, "@m1", "@m0", 0xA1F4, 0xA1F5},
    {kKsBold, "@E", "@F", 0, 0},
    {kKsReverse, "@r1", "@r0", 0, 0},
    {kKsSmall, "@s-", "@s0", 0, 0},
    {kKsLarge, "@s1", "@s0", 0, 0},
}};

constexpr uint8_t kDoubleMark = 0x0B;     // a character written double, and its upper half above
constexpr uint8_t kTallMark = 0x12;       // the upper half of a narrow 20-point character
constexpr uint8_t kBoxDrawingLead = 0xA6; // KS row of the box-drawing characters
constexpr int kUnitsPerPoint = 25;
constexpr int kDoublePoints = 20;
constexpr int kNarrowRatio = 55;
constexpr int kReverseColour = 7;

constexpr uint16_t kKsFullWidthBlank = 0xA1A1;

// Whether the KS C 5601 form of a character is that character. The conversion stands in for those it
// cannot hold: a syllable outside the 2350 by its first jamo, and most other characters by a blank;
// those the export writes as kKsStandIn instead. A lone jamo is its own compatibility jamo, and the
// quotes, brackets and line pieces of the system's own symbol pages keep their ASCII likeness.
bool hasKsForm(TextCode code) {
    if (code >= kFirstHangulCode) {
        if (isKsSyllable(code))
            return true;
        const int unfilled = ((code >> 10 & 0x1F) != 1) + ((code >> 5 & 0x1F) != 2) + ((code & 0x1F) != 1);
        return unfilled == 1 && intToKs(code) != kKsFullWidthBlank;
    }
    const std::size_t hanja = code - kFirstHanjaCode;
    if (code >= kFirstHanjaCode)
        return hanja < ks_tables::kHanjaCount;
    // The symbol and kana rows: the cells that hold a character.
    const std::size_t symbol = code - ks_tables::kFirstSymbol;
    if (code >= ks_tables::kFirstSymbol && symbol < ks_tables::kSymbolCount)
        return ks_tables::kSymbolUnicode[symbol] != 0;
    const std::size_t kana = code - ks_tables::kFirstKana;
    if (code >= ks_tables::kFirstKana && kana < ks_tables::kKanaCount)
        return ks_tables::kKanaUnicode[kana] != 0;
    const uint16_t ks = intToKs(code);
    return (ks != ' ' && ks != kKsFullWidthBlank) || code == ' ';
}

bool isBlank(const std::string& bytes, std::size_t at) {
    return at >= bytes.size() || bytes[at] == ' ';
}

// Whether the character starting at `at` is a box-drawing character; `at` must be a character start.
bool isBoxDrawingAt(const std::string& bytes, std::size_t at) {
    return at + 1 < bytes.size() && static_cast<uint8_t>(bytes[at]) == kBoxDrawingLead;
}

// Whether a Johab name holds the word, starting on a character boundary.
bool containsWord(const char* name, const char* word) {
    const std::size_t n = std::strlen(word);
    for (const char* at = name; *at; at += static_cast<uint8_t>(*at) >= 0x80 && at[1] ? 2 : 1)
        if (std::strncmp(at, word, n) == 0)
            return true;
    return false;
}

// Where each character of a line starts: a byte of 0x80 and above leads a two-byte KS character.
std::vector<bool> charStarts(const std::string& bytes) {
    std::vector<bool> starts(bytes.size(), false);
    for (std::size_t i = 0; i < bytes.size();) {
        starts[i] = true;
        i += static_cast<uint8_t>(bytes[i]) >= 0x80 && i + 1 < bytes.size() ? 2 : 1;
    }
    return starts;
}

class KsWriter {
public:
    KsWriter(const KsPageGeometry& geometry) : m_geometry(geometry) {
        const int fonts = getFontCount(0);
        for (int font = 0; font < fonts; ++font) {
            const char* name = getFontName(font, 0);
            m_gothicFonts.push_back(name && containsWord(name, "고딕"_jh));
        }
    }

    void writeDoc(const ParaNode* head) {
        const ParaNode* para = head;
        do {
            const int lines = std::max<int>(para->lineCount, 1);
            for (int line = 0; line < lines; ++line) {
                const int from = line < para->lineCount ? getLineRec(para, line)->start : 0;
                const int to = line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length;
                writeLine(para, from, to);
            }
            // A break after the paragraph ends the page (the export has no columns).
            if ((para->flags & (kParaColumnBreak | kParaPageBreak)) && m_linesOnPage > 0)
                endPage();
            para = para->next;
        } while (para && para != head);
        if (m_linesOnPage > 0)
            endPage();
    }

    const std::string& body() const { return m_body; }
    const std::vector<uint16_t>& pageLengths() const { return m_pageLengths; }
    int pageCount() const { return m_pageCount; }
    int standIns() const { return m_standIns; }

private:
    void writeLine(const ParaNode* para, int from, int to) {
        m_bytes.clear();
        m_attrs.clear();
        m_heldMarked = false;
        const TextCode* text = paraText(para);
        to = std::min<int>(to, para->length);
        for (int i = std::max(from, 0); i < to; i += getCodeLength(text[i]))
            if (!isCtrlCode(text[i]))
                appendChar(text[i], getCharShape(getCharShapeAt(para, i)));
        cleanAttrs();
        insertEscapes();
        m_bytes += "\r\n";
        handToPage();
    }

    uint8_t attrsOf(const CharShape& shape) const {
        uint8_t attrs = 0;
        if (shape.shadeRatio != 0 && shape.shadeRatio != 100)
            attrs |= kKsShade;
        if (shape.attributes & kAttrUnderline)
            attrs |= kKsUnderline;
        const std::size_t font = shape.fonts[0];
        if (font < m_gothicFonts.size() && m_gothicFonts[font])
            attrs |= kKsGothic;
        if (shape.attributes & kAttrBold)
            attrs |= kKsBold;
        if (shape.charColour == kReverseColour || shape.shadeRatio == 100)
            attrs |= kKsReverse;
        const int points = shape.size / kUnitsPerPoint;
        const int ratio = shape.widthRatios[0];
        if (points < 9 || (points <= 10 && ratio < 80) || (points > 10 && ratio < 50))
            attrs |= kKsSmall;
        if (points >= 14 && points <= 17)
            attrs |= kKsLarge;
        return attrs;
    }

    void appendChar(TextCode code, const CharShape& shape) {
        char bytes[2];
        std::size_t count = 0;
        if (code >= kFirstLineDrawing && code <= kLastLineDrawing) {
            bytes[count++] = static_cast<char>(kLineDrawingBytes[(code - kFirstLineDrawing) % 11]);
        } else {
            const bool held = hasKsForm(code);
            if (!held)
                ++m_standIns;
            const uint16_t ks = convCharToExtOf(held ? code : kKsStandIn, kExtCodeKs);
            if (ks > 0xFF)
                bytes[count++] = static_cast<char>(ks >> 8);
            bytes[count++] = static_cast<char>(ks);
        }
        if (count == 1 && bytes[0] == '@')
            bytes[count++] = '@';
        const uint8_t attrs = attrsOf(shape);
        if (shape.size / kUnitsPerPoint >= kDoublePoints) {
            const std::size_t column = m_bytes.size();
            if (shape.widthRatios[0] > kNarrowRatio) {
                append(std::string(count, static_cast<char>(kDoubleMark)), attrs);
                markAbove(column, 2 * count, kDoubleMark);
            } else if (code != ' ') {
                markAbove(column, count, kTallMark);
            }
        }
        append(std::string(bytes, count), attrs);
    }

    void append(const std::string& bytes, uint8_t attrs) {
        m_bytes += bytes;
        m_attrs.insert(m_attrs.end(), bytes.size(), attrs);
    }

    // Marks the upper half of a 20-point character in the line held back above it. The first line
    // of a page has no line above on its page: its marks are dropped.
    void markAbove(std::size_t column, std::size_t width, uint8_t mark) {
        if (!m_haveHeld)
            return;
        std::string& above = m_held;
        above.resize(above.size() - 2); // without its CR LF
        const std::size_t need =
            std::max<std::size_t>(column + width, static_cast<std::size_t>(m_geometry.charsPerLine));
        if (above.size() < need)
            above.resize(need, ' ');
        std::fill_n(above.begin() + static_cast<std::ptrdiff_t>(column), width, static_cast<char>(mark));
        above += "\r\n";
        m_heldMarked = true;
    }

    void cleanAttrs() {
        const bool allBlank = std::all_of(m_bytes.begin(), m_bytes.end(), [](char c) { return c == ' '; });
        const bool anyBold = std::any_of(m_attrs.begin(), m_attrs.end(), [](uint8_t a) { return a & kKsBold; });
        if (allBlank && anyBold)
            for (uint8_t& a : m_attrs)
                a &= static_cast<uint8_t>(~(kKsBold | kKsUnderline | kKsShade | kKsGothic | kKsReverse));
        // Gothic is marked from the first to the last character that is neither a blank nor a
        // box-drawing character.
        const std::vector<bool> starts = charStarts(m_bytes);
        std::size_t first = m_bytes.size();
        std::size_t end = 0;
        for (std::size_t i = 0; i < m_bytes.size(); ++i) {
            if (!starts[i] || m_bytes[i] == ' ' || isBoxDrawingAt(m_bytes, i))
                continue;
            first = std::min(first, i);
            end = i + (static_cast<uint8_t>(m_bytes[i]) >= 0x80 && i + 1 < m_bytes.size() ? 2 : 1);
        }
        for (std::size_t i = 0; i < m_attrs.size(); ++i)
            if (i < first || i >= end)
                m_attrs[i] &= static_cast<uint8_t>(~kKsGothic);
    }

    // The KS marker pair in place of two blanks before and two after the run [start, end); for the
    // Gothic class the blanks may also lie inside the run, just past box-drawing characters that
    // begin or end it. False when the blanks are not there.
    bool placeMarkers(const AttrEscape& escape, std::size_t start, std::size_t end) {
        if (!escape.markerStart)
            return false;
        std::size_t open = start;
        std::size_t close = end;
        bool openFound = start >= 2 && m_bytes[start - 2] == ' ' && m_bytes[start - 1] == ' ';
        if (openFound) {
            open = start - 2;
        } else if (escape.bit == kKsGothic) {
            std::size_t at = start;
            while (at < end && isBoxDrawingAt(m_bytes, at))
                at += 2;
            if (at > start && at + 2 <= end && m_bytes[at] == ' ' && m_bytes[at + 1] == ' ') {
                open = at;
                openFound = true;
            }
        }
        bool closeFound = isBlank(m_bytes, end) && isBlank(m_bytes, end + 1);
        if (!closeFound && escape.bit == kKsGothic) {
            const std::vector<bool> starts = charStarts(m_bytes);
            std::size_t at = end;
            while (at >= start + 2 && starts[at - 2] && isBoxDrawingAt(m_bytes, at - 2))
                at -= 2;
            if (at < end && at >= open + 4 && m_bytes[at - 2] == ' ' && m_bytes[at - 1] == ' ') {
                close = at - 2;
                closeFound = true;
            }
        }
        if (!openFound || !closeFound)
            return false;
        if (close + 2 > m_bytes.size()) {
            const uint8_t last = m_attrs.empty() ? 0 : m_attrs.back();
            m_attrs.resize(close + 2, static_cast<uint8_t>(last & ~escape.bit));
            m_bytes.resize(close + 2, ' ');
        }
        m_bytes[open] = static_cast<char>(escape.markerStart >> 8);
        m_bytes[open + 1] = static_cast<char>(escape.markerStart);
        m_bytes[close] = static_cast<char>(escape.markerEnd >> 8);
        m_bytes[close + 1] = static_cast<char>(escape.markerEnd);
        return true;
    }

    void insertAt(std::size_t at, const char* text, uint8_t attrs) {
        const std::size_t n = std::strlen(text);
        m_bytes.insert(at, text);
        m_attrs.insert(m_attrs.begin() + static_cast<std::ptrdiff_t>(at), n, attrs);
        // The marks above stay above their characters.
        if (m_heldMarked) {
            const std::size_t content = m_held.size() - 2;
            m_held.insert(std::min(at, content), n, ' ');
        }
    }

    void insertEscapes() {
        const auto limit = static_cast<std::size_t>(m_geometry.charsPerLine);
        while (m_bytes.size() <= limit) {
            const auto first = std::find_if(m_attrs.begin(), m_attrs.end(), [](uint8_t a) { return a & kKsAllAttrs; });
            if (first == m_attrs.end())
                return;
            const std::size_t start = static_cast<std::size_t>(first - m_attrs.begin());
            const AttrEscape& escape =
                *std::find_if(kEscapes.begin(), kEscapes.end(), [&](const AttrEscape& e) { return *first & e.bit; });
            std::size_t end = start;
            while (end < m_attrs.size() && (m_attrs[end] & escape.bit))
                ++end;
            if (!placeMarkers(escape, start, end)) {
                insertAt(end, escape.end, m_attrs[end - 1]);
                insertAt(start, escape.start, m_attrs[start]);
                end += std::strlen(escape.start) + std::strlen(escape.end);
            }
            for (std::size_t i = start; i < end; ++i)
                m_attrs[i] &= static_cast<uint8_t>(~escape.bit);
        }
    }

    // The line is held back one step: the line before it goes to the page now.
    void handToPage() {
        if (m_haveHeld)
            writeHeld();
        m_held.swap(m_bytes);
        m_haveHeld = true;
        if (++m_linesOnPage >= m_geometry.linesPerPage)
            endPage();
    }

    void writeHeld() {
        m_body += m_held;
        m_pageBytes += m_held.size();
        m_held.clear();
        m_haveHeld = false;
    }

    void endPage() {
        if (m_haveHeld)
            writeHeld();
        if (m_pageBytes > 0) {
            // The header records the first pages; the body holds them all.
            if (m_pageCount < kKsMaxPages)
                m_pageLengths.push_back(static_cast<uint16_t>(std::min<std::size_t>(m_pageBytes, UINT16_MAX)));
            ++m_pageCount;
        }
        m_pageBytes = 0;
        m_linesOnPage = 0;
    }

    KsPageGeometry m_geometry;
    std::vector<bool> m_gothicFonts; // by Hangul font index
    // The line being made: its bytes and one attribute byte for each (any length: escapes and wide
    // papers make lines longer than any fixed buffer would hold).
    std::string m_bytes;
    std::vector<uint8_t> m_attrs;
    std::string m_held; // the line above, CR LF included
    bool m_haveHeld = false;
    bool m_heldMarked = false; // the line above carries marks of the line being made
    std::string m_body;
    std::size_t m_pageBytes = 0;
    int m_linesOnPage = 0;
    int m_pageCount = 0;
    std::vector<uint16_t> m_pageLengths;
    int m_standIns = 0; // characters written as kKsStandIn
};

// The title: the page set-up's title in KS C 5601.
std::string ksTitle(const PageSetup& setup) {
    std::array<char, sizeof setup.title + 1> title{};
    std::copy(setup.title.begin(), setup.title.end(), title.begin());
    convExtStr(title.data(), kExtCodeJohab, kExtCodeKs);
    return title.data();
}

std::array<uint8_t, kKsHeaderSize> makeHeader(const KsPageGeometry& geometry, const std::string& title, int pageCount,
                                              const std::vector<uint16_t>& pageLengths) {
    std::array<uint8_t, kKsPageLengthsAt> fields{};
    fields[0] = 0x1A;
    fields[1] = 0x1A;
    fields[kKsPaperCodeAt] = static_cast<uint8_t>(geometry.paperCode);
    fields[kKsPageCountAt] = static_cast<uint8_t>(std::min(pageCount, kKsMaxPages));
    fields[kKsLinesAt] = static_cast<uint8_t>(geometry.linesPerPage);
    fields[kKsCharsAt] = static_cast<uint8_t>(geometry.charsPerLine);
    std::memcpy(fields.data() + kKsTitleAt, title.data(), std::min(title.size(), kTitleFieldSize));
    if (title.size() > kTitleFieldSize)
        std::memcpy(fields.data() + kKsTitleMoreAt, title.data() + kTitleFieldSize,
                    std::min(title.size() - kTitleFieldSize, kTitleMoreSize - 1));
    fields[62] = 6;
    std::fill_n(fields.begin() + 63, 5, 1);
    fields[70] = 1;
    fields[116] = 1;

    std::array<uint16_t, kKsMaxPages + 1> lengths{};
    std::copy(pageLengths.begin(), pageLengths.end(), lengths.begin() + 1);
    std::array<uint8_t, kKsHeaderSize> header{};
    RecordPacker packer(kHeaderLayout, header);
    packer.putBytes(fields).putWords(lengths);
    return header;
}

} // namespace

KsPageGeometry getKsPageGeometry(const PageSetup& setup) {
    const int kind = setup.paperKind < kPaperKinds ? setup.paperKind : 0;
    KsPageGeometry geometry;
    geometry.paperCode = kPaperCodes[static_cast<std::size_t>(kind)][setup.landscape ? 1 : 0];
    if (geometry.paperCode != kComputedPaperCode) {
        geometry.linesPerPage = kFixedGeometries[static_cast<std::size_t>(geometry.paperCode)].lines;
        geometry.charsPerLine = kFixedGeometries[static_cast<std::size_t>(geometry.paperCode)].chars;
        return geometry;
    }
    const PaperSize paper = paperSizes[static_cast<std::size_t>(kind)];
    if (setup.landscape) {
        geometry.linesPerPage = paper.width / 250;
        geometry.charsPerLine = 2 * (paper.length / 250);
    } else {
        geometry.linesPerPage = paper.length / 250;
        geometry.charsPerLine = paper.width / 125;
    }
    return geometry;
}

int exportKsText(const char* path, const PageSetup& setup, bool askOverwrite, const KsStandInConfirm& confirmStandIns) {
    if (!path || !*path)
        return setError(kErrBadFileName), -1;
    const KsPageGeometry geometry = getKsPageGeometry(setup);
    KsWriter writer(geometry);
    if (const ParaNode* head = curDocSlot().paraList)
        writer.writeDoc(head);
    if (writer.standIns() > 0 && confirmStandIns && !confirmStandIns(writer.standIns()))
        return setError(kErrCancelled), -1;
    const std::array<uint8_t, kKsHeaderSize> header =
        makeHeader(geometry, ksTitle(setup), writer.pageCount(), writer.pageLengths());

    const std::string temp = replacementNameOf(path);
    g_errorState.code = kErrNone;
    if (createOutFile(path, temp, askOverwrite) < 0)
        return -1;
    writeOutBytes(header.data(), header.size());
    writeOutBytes(writer.body().data(), writer.body().size());
    if (!commitOutFile(temp, path) && g_errorState.code == kErrNone)
        setError(kErrDiskFull);
    return 0;
}

} // namespace qel
