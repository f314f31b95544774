// Layout test documents: fixed glyph widths (Latin half an em, the rest a full em), a 2000 x 4000
// text area, lines of 250 with a 150 gap, texts in a notation (ASCII, Hangul, CJK ideographs as
// Hanja, <t> tab, <f> fixed blank, <n> non-breaking blank, <h> soft hyphen, <xHHHH> any unit).
#pragma once

#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "tests/support/doc_test_support.h"
#include "tests/support/iconv_oracle.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

// These follow from the paper and margins in LayoutTest::SetUp and must change with them: 4000
// less two margins of 1000 leaves 2000, and 6000 less four of 500 leaves 4000.
inline constexpr int kTestColumnWidth = 2000;
inline constexpr int kTestBodyHeight = 4000;

// At size 250 a Latin letter is 125 wide and anything else 250, so a column of 2000 holds sixteen
// Latin letters or eight full-width characters.
inline int testGlyphWidth(TextCode code, const CharShape& shape) {
    return code >= kFirstLatinCode && code < kFirstForeignCode ? shape.size / 2 : shape.size;
}

inline bool isHanjaCodePoint(char32_t cp) {
    return cp >= 0x4E00 && cp <= 0x9FFF;
}

// One Hanja's unit: 0x4000 plus its place among the KS X 1001 Hanja (rows 0x4A to 0x7D).
inline TextCode hanjaUnitOf(const std::string& utf8) {
    // Static, so the converter is set up once and reused by later calls.
    static IconvOracle toEucKr("EUC-KR", "UTF-8");
    std::optional<std::string> bytes = toEucKr.convert(utf8);
    EXPECT_TRUE(bytes && bytes->size() == 2) << "not a KS X 1001 Hanja: " << utf8;
    // The expectation above only records the failure, so a unit must still be returned; the first
    // Hanja's stands in and the test runs on.
    if (!bytes || bytes->size() != 2)
        return 0x4000;
    // Lead bytes start at 0xCA and each row has 94 cells from 0xA1. The bytes CB A3 give row 1,
    // cell 2, and so the unit 0x4000 + 94 + 2 = 0x4060.
    int row = static_cast<unsigned char>((*bytes)[0]) - 0xCA;
    int cell = static_cast<unsigned char>((*bytes)[1]) - 0xA1;
    return static_cast<TextCode>(0x4000 + row * 94 + cell);
}

// The inverse of hanjaUnitOf: 0x4060 has index 96, which splits into row 1 and cell 2 and gives
// the bytes CB A3. The unit must be 0x4000 or above; one that does not convert becomes "?".
inline std::string utf8FromHanjaUnit(TextCode unit) {
    static IconvOracle fromEucKr("UTF-8", "EUC-KR");
    int index = unit - 0x4000;
    std::string bytes{static_cast<char>(0xCA + index / 94), static_cast<char>(0xA1 + index % 94)};
    return fromEucKr.convert(bytes).value_or("?");
}

// A Hangul unit is its two-byte Johab code with the lead byte in the high half, so splitting it
// gives the bytes to convert.
inline std::string utf8FromHangulUnit(TextCode unit) {
    static IconvOracle fromJohab("UTF-8", "JOHAB");
    std::string bytes{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    return fromJohab.convert(bytes).value_or("?");
}

inline void appendCode(Units& units, int code) {
    // A code fills as many units as CtrlCodeLengths says and stands in both the first and the
    // last, with zeros between. For a length of 1 both are the same unit. textOf steps over codes
    // by the same table.
    Units whole(CtrlCodeLengths[code], 0);
    whole.front() = whole.back() = static_cast<TextCode>(code);
    units.insert(units.end(), whole.begin(), whole.end());
}

// The units of a text in the notation above.
inline Units unitsOf(const std::string& text) {
    Units units;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        // A '<' always opens a tag and needs its '>'; a literal one has to be written <x003C>.
        // Tags other than the four letters lose their first character and are read as hexadecimal,
        // and one without digits makes std::stoi throw.
        if (byte == '<') {
            std::size_t close = text.find('>', i);
            std::string tag = text.substr(i + 1, close - i - 1);
            if (tag == "t")
                appendCode(units, kCodeTab);
            else if (tag == "f")
                appendCode(units, kCodeFixedBlank);
            else if (tag == "n")
                appendCode(units, kCodeNoBreakBlank);
            else if (tag == "h")
                appendCode(units, kCodeSoftHyphen);
            else
                units.push_back(static_cast<TextCode>(std::stoi(tag.substr(1), nullptr, 16)));
            i = close + 1;
            continue;
        }
        if (byte < 0x80) {
            units.push_back(byte);
            ++i;
            continue;
        }
        // The lead byte tells the length of the UTF-8 sequence. Only three-byte sequences are
        // decoded, since the Hanja range lies wholly among them: E4 B8 80 gives 0x4E00. Others
        // keep 0 and go to unitsFromUtf8.
        std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        std::string character = text.substr(i, length);
        char32_t cp = length == 3 ? (byte & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F) : 0;
        if (isHanjaCodePoint(cp)) {
            units.push_back(hanjaUnitOf(character));
        } else {
            Units hangul = unitsFromUtf8(character);
            units.insert(units.end(), hangul.begin(), hangul.end());
        }
        i += length;
    }
    return units;
}

// Units written back in the notation; the paragraph-end code is left out.
inline std::string textOf(const TextCode* units, int count) {
    // `count` is in units, not characters, and the range must start on a character or the first
    // unit of a code; starting inside a code would read its filler as text.
    std::string text;
    for (int i = 0; i < count;) {
        TextCode unit = units[i];
        if (isCtrlCode(unit)) {
            switch (unit) {
            case kCodeTab:
                text += "<t>";
                break;
            case kCodeFixedBlank:
                text += "<f>";
                break;
            case kCodeNoBreakBlank:
                text += "<n>";
                break;
            case kCodeSoftHyphen:
                text += "<h>";
                break;
            case kParaEndCode:
                break;
            default:
                // Codes without a tag appear as their decimal number, for reading only: unitsOf
                // would drop the first digit and take the rest as hexadecimal.
                text += "<" + std::to_string(unit) + ">";
                break;
            }
            // The paragraph-end code adds no text but is stepped over here like the others.
            i += CtrlCodeLengths[unit];
            continue;
        }
        if (unit < 0x80) {
            // The ranges are tested from the top down, Hangul before Hanja, because a Hangul unit
            // also passes the Hanja test. What remains is written as <xHHHH>, which unitsOf reads
            // back.
            text += static_cast<char>(unit);
        } else if (unit >= kFirstHangulCode) {
            text += utf8FromHangulUnit(unit);
        } else if (unit >= kFirstHanjaCode) {
            text += utf8FromHanjaUnit(unit);
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "<x%04X>", unit);
            text += hex;
        }
        ++i;
    }
    return text;
}

// The text of each line of a laid-out paragraph.
inline std::vector<std::string> lineTexts(const ParaNode* para) {
    std::vector<std::string> lines;
    for (int n = 0; n < para->lineCount; ++n) {
        int start = getLineRec(para, n)->start;
        // A line record holds only its start, so a line ends where the next begins, and the last
        // one at the paragraph's length.
        int end = n + 1 < para->lineCount ? getLineRec(para, n + 1)->start : para->length;
        lines.push_back(textOf(paraText(para) + start, end - start));
    }
    return lines;
}

inline std::string repeatText(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// n distinct Hangul syllables from the k-th on (UTF-8).
inline std::string syllables(int n, int k = 0) {
    std::string text;
    // The remainder keeps the code points within the 11172 syllables from U+AC00 on: k = 11171
    // gives U+D7A3 and then U+AC00 again. The syllables are distinct as long as n is at most
    // 11172.
    for (int i = 0; i < n; ++i)
        text += utf8FromCodePoint(static_cast<char32_t>(0xAC00 + (k + i) % 11172));
    return text;
}

// What pagination decided, in values that compare across runs: positions as (paragraph number,
// line), every page in use with its columns, and the vertical position of every line.
struct ColumnShot {
    int firstPara, firstLine, lastPara, lastLine, filled, noteHeight, noteAnchorPage;
    // Notes, like the headers below, are compared by address, so two shots match only while the
    // document keeps the same note objects.
    const void* note;
    bool operator==(const ColumnShot&) const = default;
};
struct PageShot {
    int pageNumber, endKind, columnShape, hiddenItems;
    std::vector<ColumnShot> columns;
    std::vector<const void*> headers;
    bool operator==(const PageShot&) const = default;
};
struct PaginationShot {
    std::vector<PageShot> pages;
    std::vector<std::vector<int>> lineYs; // per paragraph
    std::vector<std::vector<std::array<int16_t, kLineRecUnits>>> lines;
    bool operator==(const PaginationShot&) const = default;
};

// Prints only the page numbers, end kinds and columns. Pages that differ in column shape, hidden
// items, headers or the note pointer look alike here.
inline std::ostream& operator<<(std::ostream& out, const PaginationShot& shot) {
    for (std::size_t p = 0; p < shot.pages.size(); ++p) {
        const PageShot& page = shot.pages[p];
        out << "\npage " << p << " #" << page.pageNumber << " end " << page.endKind;
        for (const ColumnShot& c : page.columns)
            out << " [" << c.firstPara << ":" << c.firstLine << "-" << c.lastPara << ":" << c.lastLine << " h"
                << c.filled << " n" << c.noteHeight << "@" << c.noteAnchorPage << "]";
    }
    return out;
}

// Where two shots first differ, for failure messages.
inline std::string describeDifference(const PaginationShot& a, const PaginationShot& b) {
    // Reports the first differing page and the first differing paragraph, each up to the shorter
    // count. Paragraph counts are not reported, so whether two shots match is for == to decide.
    std::ostringstream out;
    if (a.pages.size() != b.pages.size())
        out << "pages " << a.pages.size() << " vs " << b.pages.size() << "; ";
    for (std::size_t p = 0; p < std::min(a.pages.size(), b.pages.size()); ++p) {
        if (a.pages[p] == b.pages[p])
            continue;
        // Each page is wrapped in a shot of its own to use the operator above, which therefore
        // numbers it 0; the true index is the one printed before it.
        PaginationShot pa;
        PaginationShot pb;
        pa.pages = {a.pages[p]};
        pb.pages = {b.pages[p]};
        out << "page " << p << ":" << pa << "\n  vs" << pb << "; ";
        break;
    }
    for (std::size_t n = 0; n < std::min(a.lines.size(), b.lines.size()); ++n) {
        if (a.lines[n] == b.lines[n])
            continue;
        out << "paragraph " << n << " lines " << a.lines[n].size() << " vs " << b.lines[n].size();
        for (std::size_t k = 0; k < std::min(a.lines[n].size(), b.lines[n].size()); ++k) {
            if (a.lines[n][k] == b.lines[n][k])
                continue;
            // The numbers come in the order in which takePaginationShot stores the record, so the
            // fourth is the vertical position.
            out << "; line " << k << ":";
            for (int16_t v : a.lines[n][k])
                out << " " << v;
            out << " vs";
            for (int16_t v : b.lines[n][k])
                out << " " << v;
            break;
        }
        break;
    }
    return out.str();
}

// -1 stands for no paragraph, so an empty column end still compares and prints.
inline int paraNumberOf(const ParaNode* para) {
    return para ? para->number : -1;
}

inline PaginationShot takePaginationShot() {
    PaginationShot shot;
    const PageRec* pages = getPageTable();
    // lastPage is the index of the last page in use, not a count, hence the inclusive bound.
    for (int p = 0; p <= g_editState.lastPage; ++p) {
        const PageRec& page = pages[p];
        PageShot pageShot{page.pageNumber, page.endKind, page.columnShape, page.hiddenItems, {}, {}};
        for (int c = 0; c < getPageColumnCount(p); ++c) {
            const ColumnRec& column = page.columns[static_cast<std::size_t>(c)];
            pageShot.columns.push_back(ColumnShot{paraNumberOf(column.firstPara), column.firstLine,
                                                  paraNumberOf(column.lastPara), column.lastLine, column.filled,
                                                  column.noteHeight, column.noteAnchorPage, column.note});
        }
        pageShot.headers = {page.headers[0], page.headers[1], page.footers[0], page.footers[1]};
        shot.pages.push_back(pageShot);
    }
    const ParaNode* head = g_editState.curText;
    const ParaNode* para = head;
    // The paragraphs form a ring without a null end. Testing after the step visits the head once
    // and stops on return to it, even when it is the only paragraph.
    do {
        std::vector<int> ys;
        std::vector<std::array<int16_t, kLineRecUnits>> records;
        for (int n = 0; n < para->lineCount; ++n) {
            const LineRec* record = getLineRec(para, n);
            ys.push_back(record->y);
            records.push_back({record->start, record->justifyExtra, record->tallest, record->y, record->leftStart,
                               record->leftLimit, record->rightLimit, record->height});
        }
        shot.lineYs.push_back(ys);
        shot.lines.push_back(records);
        para = para->next;
    } while (para != head);
    return shot;
}

// Tests build their text with setDocParas, which lays it out with the widths, page and paragraph
// shape fixed in SetUp, so line breaks and positions can be worked out by hand.
class LayoutTest : public DocModelTest {
protected:
    void SetUp() override {
        // The base set-up comes first, since the settings below go into the current document slot.
        DocModelTest::SetUp();
        setGlyphWidthFunction(testGlyphWidth);
        PageSetup setup = makeDefaultPageSetup();
        setup.paperWidth = 4000;
        setup.paperLength = 6000;
        setup.margins = {500, 500, 1000, 1000, 500, 500, 0};
        setup.footnoteGaps = {100, 100, 50};
        curDocSlot().pageSetup = setup;
        m_paraShape = makeDefaultParaShape();
        // Spacing is a percentage of the line height: 160 percent of 250 is 400, which leaves the
        // gap of 150.
        m_paraShape.lineSpacing = 160;
        m_paraShape.alignment = kAlignLeft;
        m_paraShape.tabSet = 0;
        // Paragraphs refer to a shape by its index, so a later change to m_paraShape has no effect
        // until it is interned again.
        m_paraShapeIndex = internShape(m_paraShape);
    }

    int internParaShape(const ParaShape& shape) { return internShape(shape); }

    // Gives a copy to alter; pass it to internParaShape and the index to makeTextPara for a
    // paragraph that differs in just that respect.
    ParaShape baseParaShape() const { return m_paraShape; }

    // A paragraph of the notation's text with the given paragraph shape (default: the test shape).
    ParaNode* makeTextPara(const std::string& text, int paraShape = -1) {
        Units units = unitsOf(text);
        ParaNode* para = makePara(units);
        // Any negative index selects the test shape. The paragraph is not linked into a text yet;
        // setDocParas does that.
        setParaShape(para, paraShape < 0 ? m_paraShapeIndex : paraShape);
        updateCodeMask(para);
        return para;
    }

    // The current document becomes a ring of these paragraphs (all of the test shape), laid out
    // and with a fresh page table.
    ParaNode* setDocParas(const std::vector<std::string>& texts) {
        // At least one text is needed, as at() throws on an empty list.
        ParaNode* head = makeTextPara(texts.at(0));
        initParaRing(head);
        ParaNode* last = head;
        for (std::size_t i = 1; i < texts.size(); ++i) {
            ParaNode* para = makeTextPara(texts[i]);
            linkParaAfter(last, para);
            last = para;
        }
        setDocRing(head);
        // The three cursor fields move together before the layout, so that none still refers to a
        // place in the earlier text.
        g_editState.cursorPara = head;
        g_editState.cursorIndex = 0;
        g_editState.cursorLine = 0;
        relayoutAll();
        return head;
    }

    // Every paragraph of the current text laid out from its first line at its place.
    void relayoutAll() { relayoutCurText(); }

    // Counts from 0 and follows the ring, so a number past the end wraps round: with three
    // paragraphs, 3 gives the head again.
    ParaNode* paraAt(int n) {
        ParaNode* para = g_editState.curText;
        for (int i = 0; i < n; ++i)
            para = para->next;
        return para;
    }

    ParaShape m_paraShape;
    int m_paraShapeIndex = 0;
};

// The texts of the current text's paragraphs in the notation of textOf.
inline std::vector<std::string> curTextParaTexts() {
    std::vector<std::string> texts;
    const ParaNode* para = g_editState.curText;
    do {
        texts.push_back(textOf(paraText(para), para->length));
        para = para->next;
    } while (para != g_editState.curText);
    return texts;
}

// Marks an ordinary block as block marking leaves it.
inline void markOrdinaryBlock(ParaNode* start, int startIndex, ParaNode* end, int endIndex) {
    // Sets only the block fields and takes the ends as given, without ordering them; the cursor
    // stays where it is.
    EditState& s = g_editState;
    s.blockMode = kBlockOrdinary;
    s.blockStartPara = start;
    s.blockStartIndex = startIndex;
    s.blockEndPara = end;
    s.blockEndIndex = endIndex;
}

} // namespace qel::test
