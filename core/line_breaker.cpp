/*
 * Breaks paragraphs into lines and stores a record for each. layoutParaLines lets a LineBreaker
 * build the new records in scratch memory, compares them with the old ones and copies them in. A
 * line grows by turns of measureWord and runBreaks until it is full or the paragraph ends, and
 * finishLine then aligns it. relayoutPara chooses the first line to redo after an edit, while
 * frame and cell texts are laid out whole. Column width and the layoutChanged flag are shared
 * through g_editState; layoutParaLines sets that flag but does not clear it.
 */
#include "core/line_breaker.h"

#include "base/memory.h"
#include "base/wide_string.h"
#include "core/bridge/editor_services.h"
#include "core/char_metrics.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "render/view_services.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace qel {

namespace {

// Indexed by the unit itself, up to kFirstCharCode. A soft hyphen belongs to a Latin word but
// lacks the join bit, so findLatinRunStart stops behind it, whereas it walks over a no-break
// blank.
constexpr std::array<uint8_t, 33> makeBreakClasses() {
    std::array<uint8_t, 33> table{};
    table[kCodeTab] = kBreakPoint;
    table[kParaEndCode] = kBreakPoint;
    table[kCodeFixedBlank] = kBreakPoint;
    table[kFirstCharCode] = kBreakPoint;
    table[kCodeSoftHyphen] = kBreakLatinWord;
    table[kCodeNoBreakBlank] = kBreakLatinWord | kBreakLatinJoin;
    return table;
}

constexpr TextCode kLastLatinCode = 0x3FF;
constexpr uint32_t kPlacedByLineCodes = 1u << kCodeBox | 1u << kCodePicture | 1u << kCodeLine | 1u << kCodeHeader |
                                        1u << kCodeNote | 1u << kCodeNewNumber | 1u << kCodePageNumPos |
                                        1u << kCodeOddPageHide;
// The caption of a frame with a caption width of its own is narrower by this much.
constexpr int kCaptionWidthMargin = 213;

bool isLatinChar(TextCode unit) {
    return unit >= kFirstLatinCode && unit <= kLastLatinCode;
}

uint8_t getBreakClass(TextCode unit) {
    return unit <= kFirstCharCode ? BreakClassTable[unit] : 0;
}

// The x position and the tallest height before each unit of the word being measured.
struct WordUnit {
    int32_t x;
    int32_t tallest;
};

// One call of layoutParaLines: the paragraph, its shapes, and the line being built.
class LineBreaker {
public:
    LineBreaker(ParaNode* para, int page, int column, int y, LineRec* lines, int room, WordUnit* word)
        : m_para(para), m_text(paraText(para)), m_paraShape(getParaShapeOf(para)), m_page(page), m_column(column),
          m_y(y), m_lines(lines), m_room(room), m_word(word) {
        if (!paraShapes(para))
            m_uniform = getCharShape(para->charShape);
    }

    // Lays out lines from startLine on into the scratch records; returns the number written.
    int run(int startLine, int lineCap) {
        int p = getLineRec(m_para, startLine)->start;
        int count = 0;
        for (int n = startLine;; ++n) {
            // The last line that lineCap or the scratch room allows takes all the remaining text,
            // however wide, so that none is left without a line. With lineCap 5 that is n == 4.
            m_forceFit = n + 1 >= lineCap || count + 1 >= m_room;
            p = layoutLine(n, p, m_lines[count]);
            ++count;
            if (m_paraEnded || n + 1 >= lineCap || count >= m_room)
                break;
        }
        return count;
    }

private:
    const CharShape& shapeAt(int index) const {
        return m_uniform ? *m_uniform : getCharShape(paraShapes(m_para)[index]);
    }

    CharWidths measureAt(int index) {
        return m_measurer.measure(m_text + index, m_uniform ? m_para->charShape : paraShapes(m_para)[index]);
    }

    int codeLengthAt(int index) const {
        // A damaged code never reaches past the paragraph-end code.
        int room = m_para->length - 1 - index;
        return room > 0 ? std::min(getCodeLength(m_text[index]), room) : 1;
    }

    int getSoftHyphenWidth(const CharShape& shape) const { return getCharWidth(softHyphenText, shape); }

    bool isProtectedInlineFrame(int index) const {
        if (m_text[index] != kCodeBox && m_text[index] != kCodePicture)
            return false;
        const FrameObj* frame = getCodeFrame(m_text + index);
        return frame && keepsTextLineSpacing(*frame);
    }

    void beginLine(int n, int p, LineRec& record) {
        record = LineRec{};
        record.start = static_cast<int16_t>(p);
        record.tallest = static_cast<int16_t>(getCharHeight(m_text + p, shapeAt(p)));
        int y = m_y;
        getLineFrameLimits(m_page, m_column, &y, &record);
        m_y = y;
        record.leftStart = record.leftLimit;

        // n counts from the paragraph's start, so a layout that begins at a later line does not
        // repeat the first-line indent.
        int indent = m_paraShape.leftMargin + (n == 0 ? m_paraShape.indent : 0);
        if (record.leftLimit > 0)
            indent = std::max(indent - record.leftLimit, 0); // a frame on the left absorbs the margin
        int rightMargin = m_paraShape.rightMargin;
        // Space lost on the right counts toward the right margin: colWidth 1000 and rightLimit 799
        // give a cut of 200, which uses up a margin of 150.
        int cut = g_editState.colWidth - (record.rightLimit + 1);
        if (cut > 0)
            rightMargin = std::max(rightMargin - cut, 0);
        // Both limits are inclusive, hence the + 1: limits 0 and 999, indent 100 and right margin
        // 50 leave 850.
        m_width = record.rightLimit - record.leftLimit - indent + 1 - rightMargin;
        // Too narrow a line gets the minimum width and loses its indent, so it starts at
        // leftLimit.
        if (m_width < kMinLineWidth) {
            m_width = kMinLineWidth;
            indent = 0;
        }
        record.leftStart = static_cast<int16_t>(record.leftStart + indent);
        m_indent = indent;

        m_x = 0;
        m_lineWidth = 0;
        m_tallest = 0;
        m_blanks = 0;
        m_blanksAtBreak = 0;
        m_blankWidthTotal = 0;
        m_pendingTab = -1;
        m_tabX = 0;
        m_pointX = 0;
        m_seenText = false;
        m_full = false;
        m_paraEnded = false;
        m_protectLine = false;
        m_hasInlineEqn = false;
        m_lineStart = p;
    }

    // Measures the word at p. Returns the index where the break run (or the line end) begins.
    int measureWord(int p) {
        // Word spacing lets the line run past m_width by that percentage of its blanks: 20 with
        // 300 units of blanks adds 60.
        int limit = m_width;
        if (m_paraShape.wordSpacing)
            limit += m_paraShape.wordSpacing * m_blankWidthTotal / 100;
        int wx = m_x;
        int k = 0;
        for (;;) {
            int q = p + k;
            // The state before a unit is kept, so breakInsideWord can cut the word there without
            // measuring again; the bound matches the kMaxWordUnits + 1 entries allocated.
            if (k <= kMaxWordUnits)
                m_word[k] = WordUnit{wx, m_tallest};
            TextCode unit = m_text[q];
            const CharShape& shape = shapeAt(q);
            int height = getCharHeight(m_text + q, shape);
            int length = isCtrlCode(unit) ? codeLengthAt(q) : 1;
            int hyphenWidth = 0;
            if (isProtectedInlineFrame(q))
                m_protectLine = true;
            // A soft hyphen has stored width 0 until finishLine finds it at the line's end. Its
            // width has to fit here all the same, since the break may fall right behind it. The
            // length test keeps writes out of a shortened code.
            if (unit == kCodeSoftHyphen && length == CtrlCodeLengths[kCodeSoftHyphen]) {
                m_text[q + 1] = 0;
                hyphenWidth = getSoftHyphenWidth(shape);
            }
            int ascent = 0;
            int descent = 0;
            if (unit == kCodeBox && getInlineEqnMetrics(m_text + q, &ascent, &descent)) {
                // Leaves the equation out of the tallest height for now; finishLine measures the
                // whole run for such lines.
                height = 0;
                m_hasInlineEqn = true;
            }
            if (unit == '.' && m_pendingTab >= 0)
                m_pointX = wx;
            const CharWidths widths = measureAt(q);
            const int width = widths.width;
            bool overflows = wx + width + hyphenWidth > limit || k + length > kMaxWordUnits;
            // The first unit of an empty line is taken even if too wide; without that the line
            // would hold nothing and the breaking would not move on.
            if (!m_forceFit && overflows && (m_x > 0 || k > 0))
                return breakInsideWord(p, k, wx);
            for (int extra = 1; extra < length && k + extra <= kMaxWordUnits; ++extra)
                m_word[k + extra] = WordUnit{wx, m_tallest};
            m_tallest = std::max(m_tallest, height);
            wx += widths.advance;
            k += length;
            m_seenText = true;
            if (isBreakPoint(m_text[p + k])) {
                m_lineWidth = m_x = wx;
                // Blanks passed before this word now count as gaps; blanks after it count only
                // once more text follows on the line.
                m_blanksAtBreak = m_blanks;
                return p + k;
            }
        }
    }

    // The unit at p + k did not fit: choose how much of the word stays on the line.
    int breakInsideWord(int p, int k, int wx) {
        int stays = k;
        // With m_x at 0 there is nothing before the word to break after, so the word is cut where
        // it overflows.
        if (m_x > 0) {
            int at = p + k;
            // The first two alignments break between any characters that the line start rules
            // allow. The next two carry a Latin word over whole but break inside other text, and
            // the rest move the entire word.
            switch (m_paraShape.alignment) {
            case kAlignNormal:
            case kAlignHangulJustify:
                stays = applyLineStartRules(m_text, at) - p;
                break;
            case kAlignMixed:
            case kAlignDistributed:
                if (isLatinChar(m_text[at]) || (getBreakClass(m_text[at]) & kBreakLatinWord))
                    at = findLatinRunStart(m_text, at);
                stays = applyLineStartRules(m_text, at) - p;
                break;
            default:
                stays = 0; // the whole word moves to the next line
                break;
            }
            // The rules may step back past the word's start; that counts as moving the whole word.
            stays = std::clamp(stays, 0, k);
        }
        // When the whole word moves on, the blanks before it end the line and stop counting as
        // gaps, and m_lineWidth keeps the end of the text before them.
        if (stays == 0)
            m_blanks = m_blanksAtBreak;
        else if (stays == k)
            m_lineWidth = wx;
        else
            m_lineWidth = m_word[stays].x;
        m_tallest = m_word[stays].tallest;
        m_x = m_lineWidth;
        m_blanksAtBreak = m_blanks;
        m_full = true;
        return p + stays;
    }

    // A tab's stored width, kept so that the text after it stays inside the line.
    int clampTabWidth(int tabIndex, int width) {
        int clamped = std::clamp(width, 0, std::max(m_width - m_x, 0));
        if (clamped != width)
            m_text[tabIndex + 1] = static_cast<TextCode>(clamped);
        return clamped;
    }

    // The break points at p. Returns where the next word (or line) begins.
    int runBreaks(int p) {
        // count is the place in this run of break points; on a full line endsLineBefore uses it to
        // send the third one on.
        for (int count = 1; isBreakPoint(m_text[p]); ++count) {
            TextCode unit = m_text[p];
            const CharShape& shape = shapeAt(p);
            int length = unit == kParaEndCode ? 1 : codeLengthAt(p);
            if (m_full && endsLineBefore(unit, count, p))
                return p;
            // The units of a code cut short by damage are never written.
            bool wholeTab = unit == kCodeTab && length == CtrlCodeLengths[kCodeTab];
            int width = 0;
            if (unit == kCodeTab) {
                if (wholeTab) {
                    // Cleared so that a tab for which no stop is found keeps neither an old width
                    // nor an old leader.
                    m_text[p + 1] = 0;
                    m_text[p + 2] = 0;
                }
                m_seenText = true;
            } else if (unit == kCodeFixedBlank || unit == kFirstCharCode) {
                const CharWidths widths = measureAt(p);
                const int bare = widths.width;
                width = widths.advance;
                if (unit == kCodeFixedBlank) {
                    m_seenText = true;
                } else if (m_seenText) {
                    // Blanks ahead of any text are no gaps to stretch, so they are left out of
                    // both totals.
                    m_blankWidthTotal += bare;
                    ++m_blanks;
                }
            }
            if (!m_full) {
                int alignment = m_paraShape.alignment;
                // Right, centre and decimal tabs depend on the text behind them, so they wait in
                // m_pendingTab until the next tab or the paragraph end shows where that text
                // stops.
                if (m_pendingTab >= 0 && (unit == kCodeTab || unit == kParaEndCode)) {
                    int tab = calcTabWidth(m_para, m_tabX, m_x, m_pointX, m_pendingTab, m_indent, false, alignment);
                    m_x += clampTabWidth(m_pendingTab, tab);
                    m_pendingTab = -1;
                }
                if (wholeTab) {
                    m_pendingTab = p;
                    m_tabX = m_pointX = m_x;
                    int tab = calcTabWidth(m_para, m_tabX, m_x, m_pointX, p, m_indent, true, alignment);
                    if (tab != 0) {
                        m_x += clampTabWidth(p, tab);
                        m_pendingTab = -1;
                    }
                }
                // A blank may start inside the width and run past it; one that starts at or beyond
                // the width makes the line full. Ordinary blanks do not add to m_lineWidth, so
                // those at the end do not shift an aligned line.
                if (m_x < m_width || m_forceFit) {
                    m_x += width;
                    if (unit == kCodeFixedBlank)
                        m_lineWidth += width;
                } else {
                    m_full = true;
                    if (endsLineBefore(unit, count, p))
                        return p;
                }
            }
            m_tallest = std::max<int>(m_tallest, shape.size);
            p += length;
            if (unit == kParaEndCode) {
                m_paraEnded = true;
                return p;
            }
        }
        return p;
    }

    // On a full line a tab, a fixed-width blank or a third break point in a run goes to the next
    // line; blanks before them and the paragraph end stay at the line's end.
    bool endsLineBefore(TextCode unit, int count, int p) const {
        // Ending before the line's first unit would leave the line empty, so that unit stays
        // whatever it is.
        if (unit == kParaEndCode || p == m_lineStart || m_forceFit)
            return false;
        return unit == kCodeTab || unit == kCodeFixedBlank || count >= 3;
    }

    void finishLine(int end, LineRec& record) {
        if (m_lineWidth > 0) {
            // A soft hyphen that ends the line gets its width now, for which measureWord kept
            // room.
            int before = getPrevCharIndex(m_text, end);
            if (end > m_lineStart && before + CtrlCodeLengths[kCodeSoftHyphen] == end &&
                m_text[before] == kCodeSoftHyphen) {
                int hyphen = getSoftHyphenWidth(shapeAt(before));
                m_text[before + 1] = static_cast<TextCode>(hyphen);
                m_lineWidth += hyphen;
            }
            // With m_width 1000 and m_lineWidth 900 the spare 100 moves a right-aligned line by
            // 100 and a centred one by 50. Spread over three gaps it gives 33 each, and one unit
            // stays unused.
            int spare = m_width - m_lineWidth;
            switch (m_paraShape.alignment) {
            case kAlignRight:
                if (spare > 0)
                    record.leftStart = static_cast<int16_t>(record.leftStart + spare);
                break;
            case kAlignCentre:
                if (spare > 0)
                    record.leftStart = static_cast<int16_t>(record.leftStart + spare / 2);
                break;
            case kAlignEnglishJustify:
            case kAlignHangulJustify:
            case kAlignMixed:
                if (!m_paraEnded && m_blanksAtBreak != 0)
                    record.justifyExtra = static_cast<int16_t>(spare / m_blanksAtBreak);
                break;
            case kAlignDistributed:
                if (m_blanksAtBreak != 0)
                    record.justifyExtra = static_cast<int16_t>(spare / m_blanksAtBreak);
                break;
            default:
                break;
            }
            // Word spacing lets a line run over; its blanks are then squeezed.
            if (spare < 0 && m_blanksAtBreak != 0)
                record.justifyExtra = static_cast<int16_t>(spare / m_blanksAtBreak);
        }

        if (m_hasInlineEqn) {
            int ascent = 0;
            int height = m_tallest;
            measureRunHeight(m_para, m_text + m_lineStart, end - m_lineStart, &ascent, &height);
            m_tallest = height;
        }
        int spacing = m_tallest;
        // Frames that keep the text's line spacing count here only with their text size, so a
        // picture of 3000 beside text of 250 advances y by 3000 plus the spacing for 250.
        if (m_protectLine) {
            spacing = 0;
            for (int i = m_lineStart; i < end; i += isCtrlCode(m_text[i]) ? codeLengthAt(i) : 1) {
                const CharShape& shape = shapeAt(i);
                spacing =
                    std::max<int>(spacing, isProtectedInlineFrame(i) ? shape.size : getCharHeight(m_text + i, shape));
            }
        }
        record.tallest = static_cast<int16_t>(m_tallest);
        record.height = static_cast<int16_t>(spacing);
        m_y += m_tallest + applyLineSpacing(spacing, m_paraShape.lineSpacing);
    }

    int layoutLine(int n, int p, LineRec& record) {
        beginLine(n, p, record);
        for (;;) {
            if (!isBreakPoint(m_text[p]))
                p = measureWord(p);
            p = runBreaks(p);
            if (m_paraEnded || m_full)
                break;
        }
        finishLine(p, record);
        return p;
    }

    ParaNode* m_para;
    TextCode* m_text;
    const ParaShape m_paraShape;
    std::optional<CharShape> m_uniform;
    CharMeasurer m_measurer;
    int m_page;
    int m_column;
    int m_y;
    LineRec* m_lines;
    int m_room;
    WordUnit* m_word;

    bool m_forceFit = false;
    int m_lineStart = 0;
    int m_width = 0;
    int m_indent = 0;
    // Current x from the indented line start, trailing blanks included; m_lineWidth leaves
    // ordinary trailing blanks out.
    int m_x = 0;
    int m_lineWidth = 0;
    int m_tallest = 0;
    int m_blanks = 0;
    // Blanks counted up to the end of the last word, the divisor for justifyExtra.
    int m_blanksAtBreak = 0;
    int m_blankWidthTotal = 0;
    int m_pendingTab = -1;
    int m_tabX = 0;
    int m_pointX = 0;
    bool m_seenText = false;
    bool m_full = false;
    bool m_paraEnded = false;
    bool m_protectLine = false;
    bool m_hasInlineEqn = false;
};

// Leaves out start, y and justifyExtra; layoutParaLines looks at the start where it matters and
// may compare the last line's record in full.
bool differsInGeometry(const LineRec& a, const LineRec& b) {
    return a.tallest != b.tallest || a.leftStart != b.leftStart || a.leftLimit != b.leftLimit ||
           a.rightLimit != b.rightLimit || a.height != b.height;
}

bool hasBreakPoint(const ParaNode* para, int from, int to) {
    const TextCode* text = paraText(para);
    for (int i = from; i < to; i += getCodeLength(text[i]))
        if (isBreakPoint(text[i]))
            return true;
    return false;
}

bool& layoutChangedFlag() {
    return g_editState.pagination.layoutChanged;
}

} // namespace

const std::array<uint8_t, 33> BreakClassTable = makeBreakClasses();

// Units that should not stand last before a cut; noLineStartChars holds those that should not come
// first after one. Both lists end with 0.
const TextCode noLineEndChars[] = {0x0028, 0x003C, 0x3067, 0x3062, 0x0083, 0x0081, 0x309B, 0x30BB, 0x005B, 0x007B, 0};
const TextCode noLineStartChars[] = {0x0029, 0x003E, 0x002E, 0x002C, 0x003F, 0x0021, 0x003A, 0x003B, 0x3068, 0x3063,
                                     0x0084, 0x0082, 0x309D, 0x30BD, 0x0085, 0x0011, 0x005D, 0x007D, 0};
const TextCode softHyphenText[] = {0x002D, 0};

bool isBreakPoint(TextCode unit) {
    return getBreakClass(unit) & kBreakPoint;
}

// Line records share the buffer limit with the text, and shapes for each unit double the text's
// part: 1000 units with shapes leave kMaxParaBufUnits - 2000. At least one line is granted.
int getMaxParaLines(const ParaNode* para) {
    int textUnits = para->length * (para->shapeOffset ? 2 : 1);
    return std::max(1, (kMaxParaBufUnits - textUnits) / kLineRecUnits);
}

// Tests the point that calcTabWidth will align at the stop, so a chosen stop gives a width above
// 0. A right stop at 500 is passed over when the text already ends at 600.
bool tabStopFits(const TabStop& stop, int x, int endX, int pointX) {
    if (stop.position <= x)
        return false;
    switch (stop.kind) {
    case kTabLeft:
        return true;
    case kTabRight:
        return stop.position > endX;
    case kTabCentre:
        return stop.position > (x + endX) / 2;
    case kTabDecimal:
        return stop.position > pointX;
    default:
        return false;
    }
}

// Takes the first stop that fits, in stored order. For a tab at 200 with text ending at 500 and no
// indent, a stop at 800 gives 600 as a left stop, 300 as a right one and 800 - 350 = 450 as a
// centre one. The result is 0 without a stop, on a first pass that has to wait, and in alignments
// that give tabs no width.
int calcTabWidth(ParaNode* para, int tabX, int endX, int pointX, int tabIndex, int indent, bool firstPass,
                 int alignment) {
    TextCode* tab = paraText(para) + tabIndex;
    int x = tabX + indent;
    int end = endX + indent;
    int point = pointX + indent;
    // A point right behind the tab also gives point == x, so the next unit is looked at to tell
    // the two cases apart.
    if (point == x && tabIndex + CtrlCodeLengths[kCodeTab] < para->length && tab[CtrlCodeLengths[kCodeTab]] != '.')
        point = end; // no decimal point was met: the text's end takes its place
    const TabSet& tabs = getTabSet(getParaShapeOf(para).tabSet);
    const TabStop* chosen = nullptr;
    for (const TabStop& stop : tabs.stops) {
        if (stop.position != 0 && tabStopFits(stop, x, end, point)) {
            chosen = &stop;
            break;
        }
    }
    if (!chosen)
        return 0;
    int width = 0;
    switch (chosen->kind) {
    case kTabRight:
        width = chosen->position - end;
        break;
    case kTabCentre:
        width = chosen->position - (x + end) / 2;
        break;
    case kTabDecimal:
        width = chosen->position - point;
        break;
    default:
        width = chosen->position - x;
        break;
    }
    if (chosen->kind != kTabLeft) {
        layoutChangedFlag() = true; // a line with such a tab always counts as changed
        if (firstPass)
            return 0;
    }
    tab[2] = chosen->leader;
    if (alignment == kAlignRight || alignment == kAlignCentre || alignment == kAlignDistributed)
        width = 0;
    tab[1] = static_cast<TextCode>(width);
    return width;
}

// Walks back over Latin characters and no-break blanks. With a, b and c at 3 to 5 behind a plain
// blank at 2, index 5 gives 3.
int findLatinRunStart(const TextCode* text, int index) {
    while (index > 0) {
        int before = getPrevCharIndex(text, index);
        TextCode unit = text[before];
        if (unit > kLastLatinCode)
            break;
        if (unit <= kFirstCharCode && !(BreakClassTable[unit] & kBreakLatinJoin))
            break;
        index = before;
    }
    return index;
}

// Moves a cut back by at most two characters to keep listed ones from ending or starting a line.
// For x ) ) at 5, 6 and 7, a cut at 7 goes to 6 and then to 5.
int applyLineStartRules(const TextCode* text, int index) {
    for (int step = 0; step < 2 && index > 0; ++step) {
        int before = getPrevCharIndex(text, index);
        if (!findWstrCode(noLineEndChars, text[before]) && !findWstrCode(noLineStartChars, text[index]))
            break;
        index = before;
    }
    return index;
}

// Replaces the lines from startLine on and keeps those before it. True means that geometry, the
// number of lines or the place of certain codes changed; false also covers refused arguments and
// lack of memory, where the new lines are not stored.
bool layoutParaLines(ParaNode* para, int startLine, int page, int column, int y) {
    if (!para || startLine < 0 || startLine >= std::max<int>(para->lineCount, 1))
        return false;
    int lineCap = getMaxParaLines(para);
    startLine = std::min(startLine, lineCap - 1);
    if (startLine == 0)
        getLineRec(para, 0)->start = 0;
    int first = getLineRec(para, startLine)->start;
    if (first < 0 || first > para->length - 1)
        return false;

    // Every line holds at least one unit, so the text left bounds the lines to come.
    int room = std::min(lineCap - startLine, para->length - first);
    std::size_t lineBytes = static_cast<std::size_t>(room) * sizeof(LineRec);
    void* scratch = allocScratch(lineBytes + (kMaxWordUnits + 1) * sizeof(WordUnit));
    if (!scratch)
        return false;
    auto* lines = static_cast<LineRec*>(scratch);
    auto* word = reinterpret_cast<WordUnit*>(static_cast<unsigned char*>(scratch) + lineBytes);

    int produced = LineBreaker(para, page, column, y, lines, room, word).run(startLine, lineCap);

    bool changed = false;
    int oldCount = para->lineCount;
    // Pagination acts on these codes line by line: one moving to another line moves a page.
    bool placedCodes = para->codeMask & kPlacedByLineCodes;
    for (int k = 0; k < produced; ++k) {
        int n = startLine + k;
        if (n < oldCount) {
            const LineRec* old = getLineRec(para, n);
            if (differsInGeometry(lines[k], *old) || (placedCodes && lines[k].start != old->start)) {
                layoutChangedFlag() = true;
                changed = true;
            }
            // The old y is kept, so it makes no difference when whole records are compared below.
            lines[k].y = old->y;
        }
    }
    int newCount = startLine + produced;
    if (newCount != oldCount) {
        layoutChangedFlag() = true;
        changed = true;
    }
    if (newCount > oldCount) {
        int units = para->shapeOffset ? 2 : 1;
        int capacity = para->capacity * units + kLineRecUnits * newCount <= kMaxParaBufUnits ? para->capacity : 0;
        if (!resizeParaBuf(para, capacity, newCount, para->shapeOffset != 0)) {
            freeScratch(scratch);
            return false;
        }
    } else if (!layoutChangedFlag() &&
               std::memcmp(&lines[produced - 1], getLineRec(para, newCount - 1), sizeof(LineRec)) != 0) {
        // The last line differs in a field that differsInGeometry leaves out. The flag reports it,
        // but the result stays false.
        layoutChangedFlag() = true;
    }
    std::copy_n(lines, produced, getLineRec(para, startLine));
    para->lineCount = static_cast<int16_t>(newCount);
    freeScratch(scratch);
    if (para == g_editState.cursorPara)
        setCursor(para, g_editState.cursorIndex);
    return changed;
}

// Lays out a chain of paragraphs as a single column of the given width. LineBreaker reads the
// width from g_editState, so the shared settings are swapped for the run and put back after it.
// Callers learn of changes from the layoutChanged flag.
void layoutParaChain(ParaNode* first, int width) {
    if (!first)
        return;
    EditState& state = g_editState;
    PaginationState& pages = state.pagination;
    uint8_t savedCtx = g_docWindows.editCtx;
    int savedWidth = state.colWidth;
    int savedPitch = pages.colPitch;
    bool savedSingle = pages.singleColumnLayout;
    pages.singleColumnLayout = true;
    state.colWidth = width;
    pages.colPitch = width;
    g_docWindows.editCtx = kEditLayoutOnly;
    ParaNode* para = first;
    do {
        layoutParaLines(para, 0, 0, 0, 0);
        // The chain ends before a paragraph numbered 0 or back at first, which itself is laid out
        // whatever its number.
        para = para->next;
    } while (para->number != 0 && para != first);
    setDocModified(kDocModified);
    g_docWindows.editCtx = savedCtx;
    state.colWidth = savedWidth;
    pages.colPitch = savedPitch;
    pages.singleColumnLayout = savedSingle;
}

// A caption width of its own is used less 213, so 2000 gives 1787; otherwise the caption spans the
// frame between its outer margins. The text size is worked out last, after the lines have changed.
void layoutFrameText(FrameObj* frame) {
    if (!frame || !frame->caption)
        return;
    int width = frame->sideCaptionWidth
                    ? frame->sideCaptionWidth - kCaptionWidthMargin
                    : frame->outerWidth - frame->outerMargins[kFrameLeft] - frame->outerMargins[kFrameRight];
    // Cleared first so that redraw counts a change in this caption and not an earlier one.
    layoutChangedFlag() = false;
    layoutParaChain(frame->caption, width);
    frame->redraw = static_cast<uint8_t>(frame->redraw + (layoutChangedFlag() ? 1 : 0));
    calcFrameTextSize(frame);
}

// The text gets the cell's width less its inner margins; the height is updated afterwards, once
// the new lines stand.
void layoutCellText(BoxObj* box, int cell) {
    if (!box || !box->cells || cell < 0 || cell >= box->cellCount || !box->cells[cell].text)
        return;
    int width = box->cells[cell].width - box->cellMargins[kFrameLeft] - box->cellMargins[kFrameRight];
    layoutParaChain(box->cells[cell].text, width);
    updateCellHeight(box, cell);
}

// Redoes the lines affected by an edit in the given line, then marks the paragraph for paging if
// the layout changed or just repaints it if not.
void relayoutPara(ParaNode* para, int line) {
    if (!para)
        return;
    line = std::clamp(line, 0, std::max(para->lineCount - 1, 0));
    // A deletion leaves the lines it emptied starting where it happened: the edit lies in the
    // first of them.
    while (line > 0 && getLineRec(para, line - 1)->start >= getLineRec(para, line)->start)
        --line;
    // One line earlier, because a shortened first word may now fit at the end of the line before.
    int start = line > 0 ? line - 1 : 0;
    // Noted before the layout overwrites it, to tell later whether the edited line still starts
    // there.
    int editedStart = getLineRec(para, line)->start;
    // Where whole words move, a line's break depends on the whole word that opens the next line;
    // when the edited word reaches back over whole lines, so does the relayout.
    uint8_t alignment = getParaShapeOf(para).alignment;
    if (alignment != kAlignNormal && alignment != kAlignHangulJustify) {
        while (start > 0 && !hasBreakPoint(para, getLineRec(para, start)->start, editedStart))
            --start;
    }

    LinePos pos = makeTextPos(para, start);
    searchPageTable(pos);
    int y = getLineRec(para, start)->y;
    // Whatever the lines do, the paragraph was edited: pages it decides are not kept as they were.
    noteParaChanged(para);
    if (layoutParaLines(para, start, pos.page, pos.column, y)) {
        markParaDirty(para, start);
    } else {
        int repaintLine = start;
        if (line > start) {
            // If the edited line still starts where it did, painting can begin there. Otherwise
            // text moved between lines without a change in geometry, so the flag is set and
            // painting begins at start.
            if (line < para->lineCount && getLineRec(para, line)->start == editedStart)
                repaintLine = line;
            else
                layoutChangedFlag() = true;
        }
        invalidateView(kRepaintFromPara, para, repaintLine);
    }
    setDocModified(kDocModified);
}

} // namespace qel
