#include "core/char_metrics.h"

#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_types.h"

#include "base/length_units.h"
#include "base/line_dirs.h"
#include "core/bridge/editor_services.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/outline_num.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "render/view_services.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace qel {

namespace {

constexpr CharShape makeScreenCellShape() {
    CharShape shape;
    shape.size = 250;
    shape.widthRatios.fill(100);
    return shape;
}

// How many of the paragraphs before the cursor the quick search of findPrevCodeEx looks at.
constexpr int kQuickSearchParas = 7;
// Widths up to this many units take one text-mode cell.
constexpr int kHalfCellWidth = 200;
constexpr int kScreenCellPixels = 8;
constexpr int kCrossRefTextUnits = 255;

GlyphWidthFunction g_glyphWidth = nullptr;

} // namespace

// A blank's width: a share of the size, scaled by the Hangul group's width ratio.
int getBlankWidth(int width, const CharShape& shape) {
    int ratio = shape.widthRatios[0];
    return ratio == 100 ? width : mulDivRound(width, ratio, 100);
}

// The widths of the characters of one character shape, each code measured once: its glyph width
// and its advance with the shape's letter spacing, in pages of 256 codes made on first use.
class ShapeWidthTable {
public:
    // A shape's 31 bytes of fields read as four overlapping words (the last byte of the record is
    // padding), to compare at a glance.
    struct Key {
        std::array<uint64_t, 4> words;
        bool operator==(const Key& other) const {
            return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
                   words[3] == other.words[3];
        }
    };
    static Key keyOf(const CharShape& shape) {
        static_assert(sizeof(CharShape) == 32 && offsetof(CharShape, reserved) + sizeof shape.reserved == 31);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&shape);
        Key key;
        std::memcpy(&key.words[0], bytes, sizeof(uint64_t));
        std::memcpy(&key.words[1], bytes + 8, sizeof(uint64_t));
        std::memcpy(&key.words[2], bytes + 16, sizeof(uint64_t));
        std::memcpy(&key.words[3], bytes + 23, sizeof(uint64_t));
        return key;
    }

    explicit ShapeWidthTable(const CharShape& shape) : m_shape(shape), m_key(keyOf(shape)) {}

    const Key& key() const { return m_key; }

    // The widths of a character above 32 when they were measured already, else null.
    const CharWidths* find(TextCode code) const {
        const Page* page = m_pages[code >> kPageBits].get();
        if (!page)
            return nullptr;
        const CharWidths& widths = (*page)[code & (kPageSize - 1)];
        return widths.width == kUnmeasured ? nullptr : &widths;
    }

    // The widths of a character above 32.
    const CharWidths& of(TextCode code) {
        std::unique_ptr<Page>& page = m_pages[code >> kPageBits];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(CharWidths{kUnmeasured, 0});
        }
        CharWidths& widths = (*page)[code & (kPageSize - 1)];
        if (widths.width == kUnmeasured) {
            const GlyphShape glyph = glyphShapeOf(m_shape);
            // A line-drawing piece takes the width of two half-width blanks, whatever its glyph's
            // advance: line drawing counts its columns in blanks, so a piece drawn over blanks on
            // one line stands under the piece of the same column on the line above. The renderer
            // scales the glyph to that width.
            const int width = getLineDirs(code) != 0 ? 2 * getBlankWidth(m_shape.size >> 1, m_shape)
                                                     : getShapeCharWidth(code, &glyph);
            widths = CharWidths{width, width + getCharSpacing(code, width, m_shape)};
        }
        return widths;
    }

private:
    static constexpr int kPageBits = 8;
    static constexpr int kPageSize = 1 << kPageBits;
    static constexpr int kUnmeasured = INT_MIN;
    using Page = std::array<CharWidths, kPageSize>;

    CharShape m_shape;
    Key m_key;
    std::array<std::unique_ptr<Page>, (0xFFFF >> kPageBits) + 1> m_pages;
};

namespace {

// The width tables of the shapes measured lately, good while the fonts' widths stay the same. A
// document rarely uses more shapes than the set holds; when one does, the set starts again.
struct ShapeWidthTables {
    static constexpr std::size_t kMaxTables = 64;
    std::vector<std::unique_ptr<ShapeWidthTable>> tables;
    ShapeWidthTable* last = nullptr;
    uint32_t fontGeneration = 0;
    // Counts the times the tables were dropped, so that a measurer knows its table is gone.
    uint32_t epoch = 0;
};

ShapeWidthTables g_widthTables;

void clearWidthTables() {
    g_widthTables.tables.clear();
    g_widthTables.last = nullptr;
    ++g_widthTables.epoch;
}

ShapeWidthTable& widthTableOf(const CharShape& shape) {
    ShapeWidthTables& set = g_widthTables;
    const uint32_t generation = getFontWidthGeneration();
    if (set.fontGeneration != generation) {
        clearWidthTables();
        set.fontGeneration = generation;
    }
    const ShapeWidthTable::Key key = ShapeWidthTable::keyOf(shape);
    if (set.last && set.last->key() == key)
        return *set.last;
    for (const std::unique_ptr<ShapeWidthTable>& table : set.tables)
        if (table->key() == key)
            return *(set.last = table.get());
    if (set.tables.size() >= ShapeWidthTables::kMaxTables)
        clearWidthTables();
    set.tables.push_back(std::make_unique<ShapeWidthTable>(shape));
    return *(set.last = set.tables.back().get());
}

bool isInlineFrame(const TextCode* code, const FrameObj** frame) {
    if (*code != kCodeBox && *code != kCodePicture)
        return false;
    *frame = getCodeFrame(code);
    return *frame && (*frame)->anchorKind == kAnchorChar;
}

int getCrossRefWidth(const TextCode* code, const CharShape& shape) {
    const CrossRefPayload* crossRef = getCodePayload<CrossRefPayload>(code);
    if (!crossRef || crossRef->isReference != 1 || !crossRef->data)
        return 0;
    TextCode text[kCrossRefTextUnits + 1];
    int units = std::min(crossRef->dataLength / 2, kCrossRefTextUnits);
    std::copy_n(crossRef->data, units, text);
    text[units] = 0;
    return getCodeTextWidth(kCodeCrossRef, shape, text);
}

int getCtrlCodeWidth(const TextCode* code, const CharShape& shape) {
    switch (*code) {
    case kCodeDate: {
        TextCode text[kDateTextUnits + 1];
        formatDateCodeText(code, text);
        return getCodeTextWidth(kCodeDate, shape, text);
    }
    case kCodeTab:
    case kCodeSoftHyphen:
        return code[1];
    case kCodeBox:
    case kCodePicture: {
        const FrameObj* frame = nullptr;
        return isInlineFrame(code, &frame) ? frame->outerWidth : 0;
    }
    case kCodeNote: {
        const NotePayload* note = getCodePayload<NotePayload>(code);
        return note ? getNumberTextWidth(kCodeNote, note->number, shape) : 0;
    }
    case kCodeAutoNumber:
        // Lines are laid out before pagination decides the page: a page number is one em.
        return code[1] == 0 ? shape.size : getNumberTextWidth(kCodeAutoNumber, code[2], shape);
    case kCodeMergeField: {
        TextCode text[kMergeTextUnits + 1] = {};
        getMergeFieldValue(code, text);
        return getCodeTextWidth(kCodeMergeField, shape, text);
    }
    case kCodeOverlap: {
        int widest = 0;
        for (int i = 1; i <= 3 && code[i]; ++i)
            widest = std::max(widest, getCharWidth(code + i, shape));
        return widest;
    }
    case kCodeOutline:
        return getOutlineNumWidth(code, shape);
    case kCodeCrossRef:
        return getCrossRefWidth(code, shape);
    case kCodeNoBreakBlank:
        return getBlankWidth(shape.size >> 1, shape);
    case kCodeFixedBlank:
        return getBlankWidth(shape.size >> 2, shape);
    default:
        return 0;
    }
}

bool matchesCode(const TextCode* code, int kind, int frameKind, int outlineKind) {
    int value = *code;
    if (value != kind && !(kind == kAnyEditableCode && isEditableCode(value)))
        return false;
    if (value == kCodeOutline && outlineKind != -1 && code[1] != outlineKind)
        return false;
    if (value == kCodeBox && frameKind != -1) {
        const BoxObj* box = getCodePayload<BoxObj>(code);
        return box && box->boxKind == frameKind;
    }
    return true;
}

} // namespace

const CharShape screenCellShape = makeScreenCellShape();

void setGlyphWidthFunction(GlyphWidthFunction function) {
    g_glyphWidth = function;
    clearWidthTables();
}

void resetCharMetrics() {
    g_glyphWidth = nullptr;
    clearWidthTables();
}

int getGlyphWidth(TextCode code, const CharShape& shape) {
    if (g_glyphWidth)
        return g_glyphWidth(code, shape);
    return widthTableOf(shape).of(code).width;
}

int getCharWidth(const TextCode* code, const CharShape& shape) {
    if (*code > kFirstCharCode)
        return getGlyphWidth(*code, shape);
    if (*code == kFirstCharCode)
        return getBlankWidth(shape.size >> 1, shape);
    return getCtrlCodeWidth(code, shape);
}

int getCharWidthAt(const ParaNode* para, int index) {
    return getCharWidth(paraText(para) + index, getCharShape(getCharShapeAt(para, index)));
}

int getCharSpacing(TextCode code, int width, const CharShape& shape) {
    int percent = shape.letterSpacings[static_cast<std::size_t>(getCodeLang(code))];
    if (percent == 0 || code < kCodeFixedBlank)
        return 0;
    return mulDivRound(width, percent, 100);
}

int getCharAdvance(const ParaNode* para, int line, int index, int* bare) {
    const TextCode* text = paraText(para);
    const CharShape& shape = getCharShape(getCharShapeAt(para, index));
    if (text[index] > kFirstCharCode && !g_glyphWidth) {
        const CharWidths& widths = widthTableOf(shape).of(text[index]);
        if (bare)
            *bare = widths.width;
        return widths.advance;
    }
    int width = getCharWidth(text + index, shape);
    if (bare)
        *bare = width;
    int advance = width + getCharSpacing(text[index], width, shape);
    if (text[index] == kFirstCharCode) {
        const LineRec* record = getLineRec(para, line);
        // Blanks that open a line never take the justification extra. Every control code ends in
        // its own number, so a unit scan finds text before the blank as surely as a code walk.
        for (int i = index - 1; i >= record->start; --i) {
            if (text[i] != kFirstCharCode) {
                advance += record->justifyExtra;
                break;
            }
        }
    }
    return advance;
}

CharWidths CharMeasurer::measure(const TextCode* code, int shapeIndex) {
    // Since this table was looked up, measuring another code may have dropped the tables (so do a
    // test's glyph widths) and formatting an equation may have opened a font.
    if (*code > kFirstCharCode && shapeIndex == m_shapeIndex && m_tablesEpoch == g_widthTables.epoch &&
        m_fontGeneration == getFontWidthGeneration())
        if (const CharWidths* widths = m_table->find(*code))
            return *widths;
    return measureNew(code, shapeIndex);
}

CharWidths CharMeasurer::measureNew(const TextCode* code, int shapeIndex) {
    if (*code > kFirstCharCode && !g_glyphWidth) {
        m_table = &widthTableOf(getCharShape(shapeIndex));
        m_shapeIndex = shapeIndex;
        m_tablesEpoch = g_widthTables.epoch;
        m_fontGeneration = g_widthTables.fontGeneration;
        return m_table->of(*code);
    }
    const CharShape& shape = getCharShape(shapeIndex);
    const int width = getCharWidth(code, shape);
    return CharWidths{width, width + getCharSpacing(*code, width, shape)};
}

int getLineTextWidth(const ParaNode* para, int line, int* index, int end) {
    const TextCode* text = paraText(para);
    const int16_t* shapes = paraShapes(para);
    CharMeasurer measurer;
    int width = 0;
    int textWidth = 0;
    int i = *index;
    for (; i < end; i += getCodeLength(text[i])) {
        const TextCode unit = text[i];
        if (unit > kFirstCharCode)
            width += measurer.measure(text + i, shapes ? shapes[i] : para->charShape).advance;
        else
            width += getCharAdvance(para, line, i, nullptr);
        if (!isBreakPoint(unit))
            textWidth = width;
    }
    *index = i;
    return textWidth;
}

int getScreenCharCells(TextCode code) {
    return code < 0x80 ? 1 : getCharCells(code);
}

int getScreenCharWidth(TextCode code) {
    return kScreenCellPixels * getScreenCharCells(code);
}

int getCharCells(TextCode code) {
    if (code <= kFirstCharCode)
        return 1;
    return getCharWidth(&code, screenCellShape) <= kHalfCellWidth ? 1 : 2;
}

int getFrameCodeHeight(const TextCode* code, const CharShape& shape) {
    const FrameObj* frame = nullptr;
    return isInlineFrame(code, &frame) ? frame->outerHeight : shape.size;
}

int getCharHeightAt(const ParaNode* para, int index) {
    return getCharHeight(paraText(para) + index, getCharShape(getCharShapeAt(para, index)));
}

int getPrevCharIndex(const TextCode* text, int index) {
    if (index < 1)
        return 0;
    TextCode unit = text[index - 1];
    if (!isCtrlCode(unit))
        return index - 1;
    return std::max(index - CtrlCodeLengths[unit], 0);
}

int getNextCharIndex(const ParaNode* para, int index) {
    int last = para->length - 1;
    if (index + 1 >= para->length)
        return last;
    return std::min(index + getCodeLength(paraText(para)[index]), last);
}

bool findLastCodeInPara(ParaNode* para, int kind, uint32_t mask, int frameKind, int outlineKind, CodePos* out,
                        TextCode** outCode) {
    if (!(para->codeMask & mask))
        return false;
    TextCode* text = paraText(para);
    int end = para->length - 1;
    if (para == g_editState.cursorPara)
        end = std::min(end, g_editState.cursorIndex);
    bool found = false;
    for (int i = 0; i < end; i += getCodeLength(text[i])) {
        if (!isCtrlCode(text[i]) || !matchesCode(text + i, kind, frameKind, outlineKind))
            continue;
        *out = CodePos{para, i};
        if (outCode)
            *outCode = text + i;
        found = true;
    }
    return found;
}

int findPrevCodeEx(int kind, int frameKind, int outlineKind, CodePos* out, TextCode** outCode) {
    uint32_t mask = 0;
    if (kind == kAnyEditableCode)
        mask = getEditableCodeMask();
    else if (kind >= 0 && kind < 32)
        mask = 1u << kind;
    ParaNode* head = g_editState.curText;
    ParaNode* cursor = g_editState.cursorPara;
    if (!head || !cursor || !mask)
        return 0;
    ParaNode* para = cursor;
    for (int k = 0; k < kQuickSearchParas; ++k) {
        if (findLastCodeInPara(para, kind, mask, frameKind, outlineKind, out, outCode))
            return 1;
        if (para == head || !para->prev)
            return 0;
        para = para->prev;
    }
    // Far away: the whole text up to the cursor, the last match winning.
    bool found = false;
    para = head;
    do {
        found |= findLastCodeInPara(para, kind, mask, frameKind, outlineKind, out, outCode);
        if (para == cursor)
            break;
        para = para->next;
    } while (para != head);
    return found ? 1 : 0;
}

bool findPrevCode(int code, ParaNode** para, int* index) {
    CodePos pos;
    if (!findPrevCodeEx(code, -1, -1, &pos, nullptr))
        return false;
    *para = pos.para;
    *index = pos.index;
    return true;
}

void applyPendingCharShape(ParaNode* para) {
    const EditState& state = g_editState;
    int index = state.pendingCharShapeIdx;
    if (index == -1)
        index = std::max(internShape(state.pendingCharShape), 0);
    para->charShape = static_cast<int16_t>(index);
    getLineRec(para, 0)->tallest = getCharShape(index).size;
}

} // namespace qel
