// The program-wide pools of character shapes, paragraph shapes and tab sets. A pool interns records
// by content, so equal shapes share one 16-bit index and shapes compare by index everywhere else.
// Paragraph shapes are reference-counted and their slots reused; the other two pools only grow.
#pragma once

#include "core/para_node.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kScriptGroups = 7; // Hangul, English, Hanja, Japanese, other foreign, symbols, user

enum CharAttr : uint8_t {
    kAttrItalic = 0x01,
    kAttrBold = 0x02,
    kAttrUnderline = 0x04,
    kAttrOutline = 0x08,
    kAttrShadow = 0x10,
    kAttrSuperscript = 0x20,
    kAttrSubscript = 0x40,
};

// The ranges a character shape's fields take.
inline constexpr int kMinCharSize = 25;
inline constexpr int kMaxCharSize = 3175;
inline constexpr int kMinWidthRatio = 50;
inline constexpr int kMaxWidthRatio = 200;
inline constexpr int kMinLetterSpacing = -50;
inline constexpr int kMaxLetterSpacing = 50;

struct CharShape {
    int16_t size = 0; // DocUnit: 25..3175, 250 is 10 points
    std::array<uint8_t, kScriptGroups> fonts{};
    std::array<uint8_t, kScriptGroups> widthRatios{};   // percent, 50..200
    std::array<int8_t, kScriptGroups> letterSpacings{}; // percent, -50..50
    uint8_t shadeColour = 0;
    uint8_t charColour = 0;
    uint8_t shadeRatio = 0;
    uint8_t attributes = 0;            // CharAttr bits
    std::array<uint8_t, 4> reserved{}; // kept and compared, not interpreted

    bool operator==(const CharShape&) const = default;
};

enum ParaAlign : uint8_t {
    kAlignNormal = 0,
    kAlignLeft = 1,
    kAlignRight = 2,
    kAlignCentre = 3,
    kAlignEnglishJustify = 4,
    kAlignHangulJustify = 5,
    kAlignMixed = 6,
    kAlignDistributed = 7,
};

// Bit 15 of the line spacing: the low 15 bits are a fixed line pitch instead of a percentage.
inline constexpr uint16_t kFixedLinePitch = 0x8000;

struct ParaShape {
    int16_t leftMargin = 0;
    int16_t rightMargin = 0;
    int16_t indent = 0; // first line; negative: hanging
    int16_t lineSpacing = 0;
    int16_t spaceBelow = 0; // never negative once interned
    uint8_t wordSpacing = 0;
    uint8_t alignment = 0; // ParaAlign
    int16_t tabSet = 0;    // index into the tab-set pool
    uint8_t columns = 1;   // 1..8 once interned
    uint8_t columnDivider = 0;
    int16_t columnGap = 0;
    std::array<int16_t, 2> columnWords{};
    uint8_t shadeRatio = 0;
    uint8_t borderLine = 0; // 0 none, 1 thin, 2 thick, 3 dotted, 4 double
    uint8_t borderJoining = 0;
    int16_t spaceAbove = 0;
    std::array<uint8_t, 2> reserved{};

    bool operator==(const ParaShape&) const = default;
};

enum TabKind : uint8_t { kTabLeft = 0, kTabRight = 1, kTabCentre = 2, kTabDecimal = 3 };

struct TabStop {
    uint8_t kind = kTabLeft;
    uint8_t leader = 0;   // 0 none, 1 dots
    int16_t position = 0; // from the paragraph's left limit; 0 is an empty stop

    bool operator==(const TabStop&) const = default;
};

inline constexpr int kTabStops = 40;

struct TabSet {
    std::array<TabStop, kTabStops> stops{};

    bool operator==(const TabSet&) const = default;
};

enum ShapeKind : int { kShapeChar = 0, kShapePara = 1, kShapeTab = 2 };

// Indexes are 16-bit in text and records, so a pool never holds more slots than that.
inline constexpr int kMaxShapeSlots = 32768;

template <class Record>
struct ShapeSlot {
    // Counts live in memory only; 32 bits so that a shape shared by every paragraph of a large
    // document never wraps into a free slot.
    int32_t refCount = 0;
    Record record;
};

template <class Record>
struct ShapePool {
    ShapeSlot<Record>* slots = nullptr;
    int count = 0; // slots in use, slot 0 included
};

struct ShapePools {
    ShapePool<CharShape> chars;
    ShapePool<ParaShape> paras;
    ShapePool<TabSet> tabs;
};

// One per program: the shape-pool module interns the shapes of every document, window and scrap alike.
extern ShapePools g_shapePools;

// Frees the three pools; afterwards they count no slot.
void resetShapePools();

// The built-in defaults start-up puts in slot 0 when no style file gave shapes: 10 points, width
// 100 % and no spacing in all groups; line spacing 150 % with mixed alignment; left stops every 1000
// units (stop 0 at position 0 counts as empty, so 31 stops).
CharShape makeDefaultCharShape();
ParaShape makeDefaultParaShape();
TabSet makeDefaultTabSet();

// The index of a slot holding an equal record, with one more reference; -1 with error 50 when the
// pool cannot grow (out of memory, or no 16-bit index left).
int internShape(const CharShape& record);
int internShape(const ParaShape& record);
int internShape(const TabSet& record);

// The record in slot n. An index outside the pool reads slot 0 (or the built-in default while the
// pool is empty), so a damaged index shows a default shape instead of reading past the pool. The
// reference is good until the next internShape, which may move the pool: copy what must outlive it.
const CharShape& getCharShape(int n);
// Slot 0 or the built-in default, for an index outside the paragraph pool.
const ParaShape& getParaShapeOutsidePool(int n);
inline const ParaShape& getParaShape(int n) {
    const ShapePool<ParaShape>& pool = g_shapePools.paras;
    return n >= 0 && n < pool.count ? pool.slots[n].record : getParaShapeOutsidePool(n);
}
const TabSet& getTabSet(int n);
int getShapeRefCount(ShapeKind kind, int n);

void retainParaShape(int n);
// One reference less, never below 0; a slot above 0 whose count reaches 0 is free.
void releaseParaShape(int n);
// Gives an index field a new record: the old index is released, the record interned; on failure
// the old reference is taken again, the field keeps its index and the result is false.
bool replaceParaShape(int16_t& field, const ParaShape& record);

struct StyleRec;

inline const ParaShape& getParaShapeOf(const ParaNode* node) {
    return getParaShape(node->paraShape);
}
// The paragraph takes paragraph shape n (its old reference released, one taken on n).
void setParaShape(ParaNode* node, int n);

// Results of applyStyleChange.
inline constexpr int kStyleUnchanged = 0;
inline constexpr int kStyleChanged = 1;
inline constexpr int kStyleShapesSame = 2; // neither shape of the style changed

// Carries the change from oldStyle to newStyle into a paragraph of that style (style -1: whatever
// its style), keeping each field or attribute bit the paragraph changed on its own. With no
// paragraph, into every paragraph of the current window's main text and its nested texts.
// An intern failure stops with kStyleUnchanged and error 50.
int applyStyleChange(ParaNode* node, const StyleRec& oldStyle, const StyleRec& newStyle, int style);

// The three-way merges applyStyleChange uses: fields equal to the old style's take the new one's.
ParaShape mergeParaShape(const ParaShape& own, const ParaShape& oldStyle, const ParaShape& newStyle);
CharShape mergeCharShape(const CharShape& own, const CharShape& oldStyle, const CharShape& newStyle);

} // namespace qel
