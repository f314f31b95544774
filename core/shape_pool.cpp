/*
 * Keeps the shared pools of character shapes, paragraph shapes and tab sets, and carries style
 * changes into paragraphs. internInPool turns a record into an index and counts a reference; the
 * getters turn an index back into a record. A paragraph shape released to 0 frees its slot for
 * reuse, so releases and references must stay paired. applyStyleChange merges own shape, old style
 * and new style field by field, then interns the result and stores its index.
 */
#include "core/shape_pool.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/style_table.h"

namespace qel {

ShapePools g_shapePools;

namespace {

template <class Record>
void freePool(ShapePool<Record>& pool) {
    freeMem(pool.slots);
    pool = ShapePool<Record>{};
}

// Field by field through operator==, so padding never decides whether two shapes are equal.
template <class Record>
int internInPool(ShapePool<Record>& pool, const Record& record) {
    // Slot 0 is matched even with no references and never reused, because lookups with a bad index
    // land there. Other slots with a count of 0 hold stale records and are not compared. The scan
    // goes on past a free slot, since an equal record may sit further up: counts 1, 0, 2 without a
    // match give slot 1.
    int freeSlot = -1;
    for (int i = 0; i < pool.count; ++i) {
        ShapeSlot<Record>& slot = pool.slots[i];
        if (i == 0 || slot.refCount > 0) {
            if (slot.record == record) {
                ++slot.refCount;
                return i;
            }
        } else if (freeSlot < 0) {
            freeSlot = i;
        }
    }
    if (freeSlot < 0) {
        // The highest index is then 32767, the largest an int16_t field can store.
        if (pool.count >= kMaxShapeSlots)
            return setError(kErrOutOfMemory), -1;
        // Growing may move all the records. On failure pool.slots and count stay as they were.
        void* grown = reallocMem(pool.slots, static_cast<std::size_t>(pool.count + 1) * sizeof(ShapeSlot<Record>));
        if (!grown)
            return -1;
        pool.slots = static_cast<ShapeSlot<Record>*>(grown);
        freeSlot = pool.count++;
    }
    pool.slots[freeSlot].record = record;
    pool.slots[freeSlot].refCount = 1;
    return freeSlot;
}

template <class Record>
const Record& getFromPool(const ShapePool<Record>& pool, int n, const Record& fallback) {
    // The reference count is not checked: an index to a freed slot reads whatever record the slot
    // holds now.
    if (n >= 0 && n < pool.count)
        return pool.slots[n].record;
    return pool.count > 0 ? pool.slots[0].record : fallback;
}

const CharShape kFallbackCharShape = makeDefaultCharShape();
const ParaShape kFallbackParaShape = makeDefaultParaShape();
const TabSet kFallbackTabSet = makeDefaultTabSet();

// If the style goes from 250 to 300, an own value of 250 becomes 300 and an own value of 400
// stays.
template <class Field>
void takeIfUnchanged(Field& own, const Field& oldValue, const Field& newValue) {
    if (own == oldValue)
        own = newValue;
}

template <class Array>
void takeEachIfUnchanged(Array& own, const Array& oldValues, const Array& newValues) {
    for (std::size_t i = 0; i < own.size(); ++i)
        takeIfUnchanged(own[i], oldValues[i], newValues[i]);
}

// The merged shape of one shape index, interned; -1 on failure. Remembers the last pair, since runs
// of characters share their shape.
// The style shapes are copies: interning may move the pool under any reference into it.
struct CharShapeMerger {
    CharShape oldStyle;
    CharShape newStyle;
    int lastFrom = -1;
    int lastTo = -1;

    // A run of ten codes with one shape index interns once, so the slot gains one reference, not
    // ten.
    int merge(int from) {
        if (from != lastFrom) {
            CharShape own = getCharShape(from);
            lastTo = internShape(mergeCharShape(own, oldStyle, newStyle));
            lastFrom = from;
        }
        return lastTo;
    }
};

int applyStyleChangeToPara(ParaNode* node, const StyleRec& oldStyle, const StyleRec& newStyle) {
    bool changed = false;
    if (oldStyle.paraShape != newStyle.paraShape) {
        ParaShape merged = mergeParaShape(getParaShape(node->paraShape), getParaShape(oldStyle.paraShape),
                                          getParaShape(newStyle.paraShape));
        markPagesDirty(node, 0);
        int16_t before = node->paraShape;
        if (!replaceParaShape(node->paraShape, merged))
            return kStyleUnchanged;
        changed = node->paraShape != before;
    }
    if (oldStyle.charShape != newStyle.charShape) {
        CharShapeMerger merger{getCharShape(oldStyle.charShape), getCharShape(newStyle.charShape)};
        // With an index per unit, the one at a code's first unit decides for all its units, and
        // the bound on k keeps the writes inside the paragraph. Without that array one index
        // covers the whole paragraph.
        if (int16_t* shapes = paraShapes(node)) {
            const TextCode* text = paraText(node);
            for (int i = 0; i < node->length;) {
                int length = getCodeLength(text[i]);
                int merged = merger.merge(shapes[i]);
                if (merged < 0)
                    return kStyleUnchanged;
                for (int k = i; k < i + length && k < node->length; ++k) {
                    changed |= shapes[k] != merged;
                    shapes[k] = static_cast<int16_t>(merged);
                }
                i += length;
            }
        } else {
            int merged = merger.merge(node->charShape);
            if (merged < 0)
                return kStyleUnchanged;
            changed |= node->charShape != merged;
            node->charShape = static_cast<int16_t>(merged);
        }
    }
    return changed ? kStyleChanged : kStyleUnchanged;
}

} // namespace

void resetShapePools() {
    freePool(g_shapePools.chars);
    freePool(g_shapePools.paras);
    freePool(g_shapePools.tabs);
}

CharShape makeDefaultCharShape() {
    CharShape shape;
    shape.size = 250;
    shape.widthRatios.fill(100);
    return shape;
}

ParaShape makeDefaultParaShape() {
    ParaShape shape;
    shape.lineSpacing = 150;
    shape.alignment = kAlignMixed;
    return shape;
}

TabSet makeDefaultTabSet() {
    TabSet tabs;
    // The last stop lands at 31000, within int16_t. The remaining 8 of the 40 stops keep position
    // 0 and count as empty.
    for (int i = 0; i < 32; ++i)
        tabs.stops[i] = TabStop{kTabLeft, 0, static_cast<int16_t>(i * 1000)};
    return tabs;
}

int internShape(const CharShape& record) {
    return internInPool(g_shapePools.chars, record);
}

int internShape(const ParaShape& record) {
    // Values are brought into range before the lookup, so records that differ only outside it
    // share a slot: a spaceBelow of -20 equals 0, and 12 columns equal 8.
    ParaShape normal = record;
    if (normal.spaceBelow < 0)
        normal.spaceBelow = 0;
    if (normal.columns == 0)
        normal.columns = 1;
    if (normal.columns > 8)
        normal.columns = 8;
    return internInPool(g_shapePools.paras, normal);
}

int internShape(const TabSet& record) {
    return internInPool(g_shapePools.tabs, record);
}

const CharShape& getCharShape(int n) {
    return getFromPool(g_shapePools.chars, n, kFallbackCharShape);
}

const ParaShape& getParaShapeOutsidePool(int n) {
    return getFromPool(g_shapePools.paras, n, kFallbackParaShape);
}

const TabSet& getTabSet(int n) {
    return getFromPool(g_shapePools.tabs, n, kFallbackTabSet);
}

int getShapeRefCount(ShapeKind kind, int n) {
    switch (kind) {
    case kShapeChar:
        return n >= 0 && n < g_shapePools.chars.count ? g_shapePools.chars.slots[n].refCount : 0;
    case kShapePara:
        return n >= 0 && n < g_shapePools.paras.count ? g_shapePools.paras.slots[n].refCount : 0;
    case kShapeTab:
        return n >= 0 && n < g_shapePools.tabs.count ? g_shapePools.tabs.slots[n].refCount : 0;
    }
    return 0;
}

void retainParaShape(int n) {
    if (n >= 0 && n < g_shapePools.paras.count)
        ++g_shapePools.paras.slots[n].refCount;
}

void releaseParaShape(int n) {
    if (n >= 0 && n < g_shapePools.paras.count && g_shapePools.paras.slots[n].refCount > 0)
        --g_shapePools.paras.slots[n].refCount;
}

// Releasing first lets a shape with no other user give up its slot, so the new record can take it
// without growing the pool. Interning fails only when no slot is free, so on failure the old slot
// was not reused and taking the reference back is enough.
bool replaceParaShape(int16_t& field, const ParaShape& record) {
    releaseParaShape(field);
    int index = internShape(record);
    if (index < 0) {
        retainParaShape(field);
        return false;
    }
    field = static_cast<int16_t>(index);
    return true;
}

void setParaShape(ParaNode* node, int n) {
    releaseParaShape(node->paraShape);
    node->paraShape = static_cast<int16_t>(n);
    retainParaShape(n);
}

// Columns, shading and border are not merged and stay as the paragraph has them. Tab sets are
// compared by pool index.
ParaShape mergeParaShape(const ParaShape& own, const ParaShape& oldStyle, const ParaShape& newStyle) {
    ParaShape merged = own;
    takeIfUnchanged(merged.leftMargin, oldStyle.leftMargin, newStyle.leftMargin);
    takeIfUnchanged(merged.rightMargin, oldStyle.rightMargin, newStyle.rightMargin);
    takeIfUnchanged(merged.indent, oldStyle.indent, newStyle.indent);
    takeIfUnchanged(merged.lineSpacing, oldStyle.lineSpacing, newStyle.lineSpacing);
    takeIfUnchanged(merged.spaceBelow, oldStyle.spaceBelow, newStyle.spaceBelow);
    takeIfUnchanged(merged.wordSpacing, oldStyle.wordSpacing, newStyle.wordSpacing);
    takeIfUnchanged(merged.alignment, oldStyle.alignment, newStyle.alignment);
    takeIfUnchanged(merged.tabSet, oldStyle.tabSet, newStyle.tabSet);
    takeIfUnchanged(merged.spaceAbove, oldStyle.spaceAbove, newStyle.spaceAbove);
    return merged;
}

// Fonts, width ratios and letter spacings are merged per script group: text with its own font in
// one group still takes the style's new fonts in groups that matched the old style.
CharShape mergeCharShape(const CharShape& own, const CharShape& oldStyle, const CharShape& newStyle) {
    CharShape merged = own;
    takeIfUnchanged(merged.size, oldStyle.size, newStyle.size);
    takeEachIfUnchanged(merged.fonts, oldStyle.fonts, newStyle.fonts);
    takeEachIfUnchanged(merged.widthRatios, oldStyle.widthRatios, newStyle.widthRatios);
    takeEachIfUnchanged(merged.letterSpacings, oldStyle.letterSpacings, newStyle.letterSpacings);
    takeIfUnchanged(merged.shadeColour, oldStyle.shadeColour, newStyle.shadeColour);
    takeIfUnchanged(merged.charColour, oldStyle.charColour, newStyle.charColour);
    takeIfUnchanged(merged.shadeRatio, oldStyle.shadeRatio, newStyle.shadeRatio);
    // Per bit: an attribute the paragraph set or cleared on its own stays.
    uint8_t sameAsStyle = static_cast<uint8_t>(~(own.attributes ^ oldStyle.attributes));
    // With own 0x03, old 0x02 and new 0x04, sameAsStyle is 0xFE: italic (0x01) stays, bold goes
    // and underline comes, giving 0x05.
    merged.attributes = static_cast<uint8_t>((own.attributes & ~sameAsStyle) | (newStyle.attributes & sameAsStyle));
    return merged;
}

// Shape indexes are compared first, so an unchanged style gives kStyleShapesSame even without a
// paragraph. A null node passes the work to carryStyleChange, which gets the style number too.
int applyStyleChange(ParaNode* node, const StyleRec& oldStyle, const StyleRec& newStyle, int style) {
    if (oldStyle.paraShape == newStyle.paraShape && oldStyle.charShape == newStyle.charShape)
        return kStyleShapesSame;
    if (!node)
        return carryStyleChange(oldStyle, newStyle, style) ? kStyleChanged : kStyleUnchanged;
    if (style != -1 && node->style != style)
        return kStyleUnchanged;
    return applyStyleChangeToPara(node, oldStyle, newStyle);
}

} // namespace qel
