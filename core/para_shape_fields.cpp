/*
 * Converts between a paragraph shape and an array of its eight fields, so that a bit mask can pick
 * fields by index. getMarginFieldRange bounds one margin or the indent while the other two stay
 * put. applyBlockParaChange tests the condition, merges the changed fields, then judges the text
 * width that results.
 */
#include "core/para_shape_fields.h"

#include "core/quick_shape_steps.h"

#include <algorithm>

namespace qel {

// The order must follow the ParaField values, since the array is indexed by them.
ParaFields getParaFields(const ParaShape& shape) {
    return {shape.leftMargin, shape.rightMargin, shape.indent,      shape.lineSpacing,
            shape.spaceAbove, shape.spaceBelow,  shape.wordSpacing, shape.alignment};
}

void setParaFields(ParaShape& shape, const ParaFields& fields) {
    shape.leftMargin = fields[kFieldLeftMargin];
    shape.rightMargin = fields[kFieldRightMargin];
    shape.indent = fields[kFieldIndent];
    shape.lineSpacing = fields[kFieldLineSpacing];
    shape.spaceAbove = fields[kFieldSpaceAbove];
    shape.spaceBelow = fields[kFieldSpaceBelow];
    shape.wordSpacing = static_cast<uint8_t>(fields[kFieldWordSpacing]);
    shape.alignment = static_cast<uint8_t>(fields[kFieldAlignment]);
}

FieldRange getMarginFieldRange(const ParaFields& fields, int field, int colWidth) {
    const int left = fields[kFieldLeftMargin], right = fields[kFieldRightMargin], indent = fields[kFieldIndent];
    const int rest = colWidth - kMinParaTextWidth;
    switch (field) {
    case kFieldLeftMargin:
        // An indent of -30 needs a left margin of at least 30. Only a positive indent takes width
        // from the text.
        return {indent < 0 ? -indent : 0, rest - right - std::max(indent, 0)};
    case kFieldRightMargin:
        return {0, rest - std::max(indent, 0) - left};
    case kFieldIndent:
        return {-left, rest - left - right};
    default:
        return {};
    }
}

BlockParaResult applyBlockParaChange(ParaFields& fields, const ParaFields& change, ParaFieldMask changed,
                                     const ParaFields& wanted, ParaFieldMask asked, int colWidth) {
    // The whole condition is tested before anything is written, so a paragraph that fails it
    // leaves fields untouched.
    for (int f = 0; f < kParaFieldCount; ++f)
        if ((asked >> f & 1) && fields[static_cast<std::size_t>(f)] != wanted[static_cast<std::size_t>(f)])
            return kBlockParaNotAsked;
    for (int f = 0; f < kParaFieldCount; ++f)
        if (changed >> f & 1)
            fields[static_cast<std::size_t>(f)] = change[static_cast<std::size_t>(f)];
    // The merged values are already in fields here, even if the answer becomes kBlockParaKept, so
    // they may be stored only on kBlockParaChanged. Left 100 with indent -150 gives -50 and is
    // refused.
    const int left = fields[kFieldLeftMargin], indent = fields[kFieldIndent];
    if (indent < 0 && indent + left < 0)
        return kBlockParaKept;
    const int align = fields[kFieldAlignment];
    const bool madeLeft = (changed >> kFieldAlignment & 1) && (align == kAlignNormal || align == kAlignLeft);
    // Column 1000 less left 400 and right 300 leaves 300, which is below 334 and refused, unless
    // this very change sets the alignment to normal or left.
    const int width = colWidth - left - fields[kFieldRightMargin] - std::max(indent, 0);
    if (!madeLeft && width < kMinBlockTextWidth)
        return kBlockParaKept;
    return kBlockParaChanged;
}

} // namespace qel
