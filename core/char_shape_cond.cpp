/*
 * Finds and changes character shapes over the marked block. changeBlockCharShape puts the block's
 * ends in order, works out once which fields the condition uses and walks the paragraphs between
 * them. Each covered part goes to changeParaSpan, which tests a code's shape with matchShapeAt and
 * sets the new one through applyShapeChangeAt. Text names its shape by an index into the shape
 * pool, so a change interns a new shape and stores its index. The attribute bytes must come in as
 * masks, which a condition and a change read differently.
 */
#include "core/char_shape_cond.h"

#include "base/error_state.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_node.h"

#include <utility>

namespace qel {

namespace {

template <class Array, class Value>
bool anySet(const Array& values, Value any) {
    for (auto value : values)
        if (value != any)
            return true;
    return false;
}

// Every entry of `wanted` that is not `any` equals the entry of `have` in the same group.
template <class Array, class Value>
bool groupsMatch(const Array& have, const Array& wanted, Value any) {
    for (std::size_t g = 0; g < wanted.size(); ++g)
        if (wanted[g] != any && have[g] != wanted[g])
            return false;
    return true;
}

template <class Array, class Value>
void replaceGroups(Array& have, const Array& wanted, Value unchanged) {
    for (std::size_t g = 0; g < wanted.size(); ++g)
        if (wanted[g] != unchanged)
            have[g] = wanted[g];
}

template <class Value>
bool fieldMatches(Value have, Value wanted, Value any) {
    return wanted == any || have == wanted;
}

template <class Value>
void replaceField(Value& have, Value wanted, Value unchanged) {
    if (wanted != unchanged)
        have = wanted;
}

// The part [from, to) of the paragraph the marked block covers. A block that ends just before the
// end code of the text's last paragraph takes the end code too.
bool getCoveredSpan(ParaNode* para, int* from, int* to) {
    if (!getBlockSpanInPara(para, from, to))
        return false;
    // Where the ring closes, para is the last paragraph. With length 6 the end code is at index 5,
    // and a span ending at 5 is widened to 6, which also lets a fully marked last paragraph pass
    // the whole-paragraph test in changeParaSpan.
    if (isCurText(para->next) && *to == para->length - 1)
        *to = para->length;
    return true;
}

// Changes the covered part of one paragraph; whether any shape changed.
bool changeParaSpan(ParaNode* para, int from, int to, int flags, const CharShapeCond& cond,
                    const CharShapeCond& change) {
    if (from == 0 && to >= para->length && !paraShapes(para)) {
        // A whole paragraph of one shape keeps one shape: only that shape changes.
        if (!matchShapeAt(para, 0, flags, cond))
            return false;
        const int changed = applyShapeChange(para->charShape, change);
        if (changed < 0)
            return false;
        para->charShape = static_cast<int16_t>(changed);
        setDocModified(kDocModified);
        return true;
    }
    bool any = false;
    // The walk steps by whole codes and tests the unit it lands on. An error, such as failed
    // interning, ends it but leaves the units already changed as they are.
    for (int i = from; i < to && g_errorState.code == kErrNone;) {
        // A new shape array moves the paragraph's block: read the text anew each time.
        const int length = getCodeLength(paraText(para)[i]);
        if (matchShapeAt(para, i, flags, cond) && applyShapeChangeAt(para, i, change)) {
            any = true;
            // The further units of a code follow its first unit.
            const int shape = getCharShapeAt(para, i);
            // A code of 4 units at i = 10 hands its shape to units 11 to 13, even where the span
            // ends inside the code, but not beyond the paragraph.
            for (int k = 1; k < length && i + k < para->length; ++k)
                setCharShapeAt(para, i + k, shape);
        }
        i += length;
    }
    if (any)
        dropUniformShapes(para);
    return any;
}

} // namespace

// After a reset a condition matches every shape, since any attributes under mask 0 equal 0. The
// same bytes in a change would clear all attributes, because offBits is then the mask of bits to
// keep: set it before use, to 0xFF to keep them all.
void resetShapeCond(CharShapeCond& cond) {
    cond.onBits = 0;
    cond.offBits = 0;
    CharShape& shape = cond.shape;
    shape.size = kAnySize;
    shape.fonts.fill(kAnyByte);
    shape.widthRatios.fill(kAnyByte);
    // Spacings are signed bytes, where 255 does not fit, so they have a mark of their own.
    shape.letterSpacings.fill(kAnySpacing);
    shape.shadeColour = kAnyByte;
    shape.charColour = kAnyByte;
    shape.shadeRatio = kAnyByte;
    shape.attributes = 0;
}

// Attributes have no flag, because matchShapeAt tests them whatever the flags say.
int getShapeCondFlags(const CharShapeCond& cond) {
    const CharShape& s = cond.shape;
    int flags = 0;
    if (anySet(s.fonts, kAnyByte))
        flags |= kCondFonts;
    if (s.size != kAnySize)
        flags |= kCondSize;
    if (anySet(s.widthRatios, kAnyByte))
        flags |= kCondWidthRatios;
    if (anySet(s.letterSpacings, kAnySpacing))
        flags |= kCondSpacings;
    if (s.shadeColour != kAnyByte || s.charColour != kAnyByte)
        flags |= kCondColours;
    if (s.shadeRatio != kAnyByte)
        flags |= kCondShadeRatio;
    return flags;
}

bool matchShapeAt(const ParaNode* para, int index, int flags, const CharShapeCond& cond) {
    const CharShape& have = getCharShape(getCharShapeAt(para, index));
    const CharShape& wanted = cond.shape;
    // With onBits 0x01 and mask 0x03, attributes 0x05 give 0x01 and match, while 0x03 gives 0x03
    // and fails. A bit in onBits that is absent from the mask could never match.
    if ((have.attributes & cond.offBits) != cond.onBits)
        return false;
    if ((flags & kCondSize) && !fieldMatches(have.size, wanted.size, kAnySize))
        return false;
    if ((flags & kCondShadeRatio) && !fieldMatches(have.shadeRatio, wanted.shadeRatio, kAnyByte))
        return false;
    if ((flags & kCondFonts) && !groupsMatch(have.fonts, wanted.fonts, kAnyByte))
        return false;
    if ((flags & kCondWidthRatios) && !groupsMatch(have.widthRatios, wanted.widthRatios, kAnyByte))
        return false;
    if ((flags & kCondSpacings) && !groupsMatch(have.letterSpacings, wanted.letterSpacings, kAnySpacing))
        return false;
    if ((flags & kCondColours) && (!fieldMatches(have.charColour, wanted.charColour, kAnyByte) ||
                                   !fieldMatches(have.shadeColour, wanted.shadeColour, kAnyByte)))
        return false;
    return true;
}

int applyShapeChange(int n, const CharShapeCond& change) {
    const CharShape before = getCharShape(n);
    CharShape after = before;
    const CharShape& c = change.shape;
    // The keep mask is applied last, so a bit it lacks ends off even when onBits sets it.
    // Attributes 0x05 with onBits 0x02 and mask 0xFE become 0x07, then 0x06.
    after.attributes = static_cast<uint8_t>((after.attributes | change.onBits) & change.offBits);
    replaceField(after.size, c.size, kAnySize);
    replaceGroups(after.fonts, c.fonts, kAnyByte);
    replaceGroups(after.widthRatios, c.widthRatios, kAnyByte);
    replaceGroups(after.letterSpacings, c.letterSpacings, kAnySpacing);
    replaceField(after.shadeColour, c.shadeColour, kAnyByte);
    replaceField(after.charColour, c.charColour, kAnyByte);
    replaceField(after.shadeRatio, c.shadeRatio, kAnyByte);
    if (after == before)
        return -1;
    return internShape(after);
}

bool applyShapeChangeAt(ParaNode* para, int index, const CharShapeCond& change) {
    const int changed = applyShapeChange(getCharShapeAt(para, index), change);
    return changed >= 0 && setCharShapeAt(para, index, changed);
}

bool changeBlockCharShape(const CharShapeCond& cond, const CharShapeCond& change) {
    EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara || !state.blockEndPara)
        return false;
    ParaNode* first = state.blockStartPara;
    ParaNode* last = state.blockEndPara;
    // A block marked backwards has its start behind its end, and the walk below only goes forward.
    if (first->number > last->number)
        std::swap(first, last);
    const int flags = getShapeCondFlags(cond);
    bool any = false;
    for (ParaNode* para = first;; para = para->next) {
        int from = 0, to = 0;
        if (getCoveredSpan(para, &from, &to) && changeParaSpan(para, from, to, flags, cond, change)) {
            any = true;
            relayoutPara(para, 0);
        }
        if (para == last || isCurText(para->next) || g_errorState.code != kErrNone)
            break;
    }
    // After an error midway the paragraphs already changed stay changed, so the layout and page
    // steps below still run and the result is true.
    if (!any)
        return false;
    if (state.cursorPara)
        relayoutPara(state.cursorPara, 0);
    markPagesDirty(first, 0);
    return true;
}

} // namespace qel
