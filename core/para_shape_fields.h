// The eight fields of a paragraph shape that the paragraph shape dialog edits, the ranges the
// margins and the indent may take in a column, and the rule by which a change made for a whole
// block (with an optional condition) reaches each of its paragraphs.
#pragma once

#include "core/shape_pool.h"

#include <array>
#include <cstdint>

namespace qel {

enum ParaField : int {
    kFieldLeftMargin = 0,
    kFieldRightMargin = 1,
    kFieldIndent = 2,
    kFieldLineSpacing = 3, // as stored: bit 15 set for a fixed pitch
    kFieldSpaceAbove = 4,
    kFieldSpaceBelow = 5,
    kFieldWordSpacing = 6,
    kFieldAlignment = 7,
};
inline constexpr int kParaFieldCount = 8;

using ParaFields = std::array<int16_t, kParaFieldCount>;
// Bit n stands for field n.
using ParaFieldMask = uint8_t;

ParaFields getParaFields(const ParaShape& shape);
void setParaFields(ParaShape& shape, const ParaFields& fields);

// The range of the left margin, right margin or indent that leaves at least kMinParaTextWidth
// units of a column with the other two fields as they are. In a narrow column it is empty
// (maximum below minimum): no value can be taken then.
struct FieldRange {
    int minimum = 0;
    int maximum = 0;
    bool isEmpty() const { return maximum < minimum; }
};
FieldRange getMarginFieldRange(const ParaFields& fields, int field, int colWidth);

// A paragraph of a block keeps its shape when the new margins leave less text width than this,
// unless the change makes the alignment normal or left.
inline constexpr int kMinBlockTextWidth = 334;

enum BlockParaResult : int {
    kBlockParaNotAsked = 0, // the condition does not hold
    kBlockParaKept = 1,     // the new margins leave too little (or a hanging indent sticks out)
    kBlockParaChanged = 2,  // `fields` holds the values to store
};
// Carries the block dialog's change into one paragraph's fields: `wanted` are the values a
// paragraph must have in the fields of `asked`, `change` the values to set in the fields of
// `changed`.
BlockParaResult applyBlockParaChange(ParaFields& fields, const ParaFields& change, ParaFieldMask changed,
                                     const ParaFields& wanted, ParaFieldMask asked, int colWidth);

} // namespace qel
