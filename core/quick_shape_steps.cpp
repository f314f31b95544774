/*
 * Works out new paragraph and character settings and writes them into the shape the caller passes
 * in, with no state of its own. Margin and indent changes, whether from a menu step or a ruler
 * drag, are first computed as plain ints and then go through setIndents, which asks
 * areParaMarginsRefused and stores all three values or none. For a drag, pickRulerMarker names the
 * marker under the pointer and dragRulerMarker then takes that answer with the distance moved.
 * Line spacing, sizes and character attributes have limits of their own, and the bool results tell
 * the caller whether the shape was altered.
 */
#include "core/quick_shape_steps.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kMarkerReach = 8;      // pixels a marker can be taken by
constexpr int kMarginMarkerRows = 8; // the left marker: the rows just above the text window
constexpr int kIndentMarkerTop = 17; // the first-line marker: rows 10 to 17 above it
constexpr int kIndentMarkerBottom = 10;
constexpr int kWidthRatioStep = 4;
constexpr int kLetterSpacingStep = 4;

// Stops at 0 instead of going negative: 200 gives 75, and 75 gives 0. The step can still be
// refused when a hanging indent needs the margin: left 125 with indent -125 would put the first
// line at -125.
int narrower(int margin) {
    return margin < kMarginStep ? 0 : margin - kMarginStep;
}

// Stores the three values when the rule lets them stand and they differ from the shape's.
bool setIndents(ParaShape& shape, int left, int right, int indent, int colWidth) {
    // The rule sees the full ints, before the casts to 16 bits, and judges the three values
    // together, because a change to one can make the others impossible.
    if (areParaMarginsRefused(left, right, indent, colWidth))
        return false;
    if (left == shape.leftMargin && right == shape.rightMargin && indent == shape.indent)
        return false;
    shape.leftMargin = static_cast<int16_t>(left);
    shape.rightMargin = static_cast<int16_t>(right);
    shape.indent = static_cast<int16_t>(indent);
    return true;
}

// `cleared` goes first, then `bit` flips. With subscript on, toggling superscript leaves only
// superscript, and toggling it again leaves neither. Flipping a bit alters the attributes, hence
// the fixed true.
bool toggleAttr(CharShape& shape, uint8_t bit, uint8_t cleared = 0) {
    shape.attributes = static_cast<uint8_t>((shape.attributes & ~cleared) ^ bit);
    return true;
}

// Adds `step` to each group's value that stays within [low, high]; whether any moved.
template <class Value, std::size_t N>
bool stepEachGroup(std::array<Value, N>& values, int step, int low, int high) {
    bool changed = false;
    for (Value& value : values) {
        const int moved = value + step;
        // Each group is judged alone and is skipped, not clamped: a value 2 below `high` stays put
        // on a step of 4 while the other groups still move.
        if (moved < low || moved > high)
            continue;
        value = static_cast<Value>(moved);
        changed = true;
    }
    return changed;
}

} // namespace

bool areParaMarginsRefused(int left, int right, int indent, int colWidth) {
    // The sum uses the signed indent, so the width tested is the first line's. With both margins
    // 125 and indent 0 the sum is 610: a column of 611 is accepted, one of 610 refused. The first
    // test keeps the first line from starting left of the column.
    return left + indent < 0 || left < 0 || right < 0 || right + indent + left + kMinParaTextWidth >= colWidth;
}

bool stepParaShape(ParaShape& shape, int item, int colWidth, int hangX) {
    const int left = shape.leftMargin, right = shape.rightMargin, indent = shape.indent;
    switch (item) {
    // With left 250, indent 125 and hangX 500, the new indent is -125, and the first line still
    // starts at 375.
    case kQuickHangingIndent:
        // The first line stays where it is: the indent takes back what the margin moved.
        return setIndents(shape, hangX, right, indent + left - hangX, colWidth);
    case kLeftMarginNarrower:
        return setIndents(shape, narrower(left), right, indent, colWidth);
    case kLeftMarginWider:
        return setIndents(shape, left + kMarginStep, right, indent, colWidth);
    case kRightMarginWider:
        return setIndents(shape, left, right + kMarginStep, indent, colWidth);
    case kRightMarginNarrower:
        return setIndents(shape, left, narrower(right), indent, colWidth);
    // When the first line is less than a step from the column's edge, the left margin moves in as
    // well. From left 0 and indent 0 this gives 125 and -125: the first line stays and the others
    // move in.
    case kFirstLineOut:
        return setIndents(shape, left + indent < kMarginStep ? left + kMarginStep : left, right, indent - kMarginStep,
                          colWidth);
    case kFirstLineIn:
        return setIndents(shape, left, right, indent + kMarginStep, colWidth);
    case kBothMarginsWider:
        return setIndents(shape, left + kMarginStep, right + kMarginStep, indent, colWidth);
    case kBothMarginsNarrower:
        return setIndents(shape, narrower(left), narrower(right), indent, colWidth);
    case kLineSpacingCloser:
        return stepLineSpacing(shape.lineSpacing, -1);
    case kLineSpacingWider:
        return stepLineSpacing(shape.lineSpacing, 1);
    default:
        return false;
    }
}

bool stepLineSpacing(int16_t& lineSpacing, int direction) {
    const uint16_t raw = static_cast<uint16_t>(lineSpacing);
    // A fixed pitch sits in the low 15 bits beside its flag, so it is stepped without the flag,
    // which is then put back. A pitch of 100 steps down to 29, and the next step down is refused.
    if (raw & kFixedLinePitch) {
        const int pitch = (raw & 0x7FFF) + direction * kFixedSpacingStep;
        if (pitch < 0 || pitch > 0x7FFF)
            return false;
        lineSpacing = static_cast<int16_t>(kFixedLinePitch | pitch);
        return true;
    }
    // Refused rather than clamped: 480 goes to 490, but 490 stays, since 500 is past the limit.
    const int percent = lineSpacing + direction * kPercentSpacingStep;
    if (percent < 0 || percent > kMaxSteppedPercentSpacing)
        return false;
    lineSpacing = static_cast<int16_t>(percent);
    return true;
}

RulerMarker pickRulerMarker(const ParaShape& shape, int colWidth, int u, RulerPointer pointer) {
    // Keeps the divisions below from dividing by zero.
    u = std::max(u, 1);
    // The reach runs to one side only. A left margin of 500 at 25 units a pixel puts its marker at
    // 20, taken from x 20 to 28; the right marker swaps the operands and is taken at its position
    // or up to 8 pixels left of it.
    const auto within = [](int distance) { return distance >= 0 && distance <= kMarkerReach; };
    if (within(pointer.x - shape.leftMargin / u) && pointer.rowsAbove >= 1 && pointer.rowsAbove <= kMarginMarkerRows)
        return kMarkerLeft;
    if (within(pointer.x - (shape.leftMargin + shape.indent) / u) && pointer.rowsAbove >= kIndentMarkerBottom &&
        pointer.rowsAbove <= kIndentMarkerTop)
        return kMarkerFirstLine;
    // Tested last and without looking at the row, so where markers overlap the two on the left
    // win.
    if (within((colWidth - shape.rightMargin) / u - pointer.x))
        return kMarkerRight;
    return kMarkerNone;
}

bool dragRulerMarker(ParaShape& shape, RulerMarker marker, int units, int colWidth) {
    const int left = shape.leftMargin, right = shape.rightMargin, indent = shape.indent;
    // Nothing is clamped here: a drag past the column's edge is refused whole, unlike the
    // narrowing steps, which stop at 0.
    switch (marker) {
    case kMarkerLeft:
        return setIndents(shape, left + units, right, indent, colWidth);
    case kMarkerFirstLine:
        return setIndents(shape, left, right, indent + units, colWidth);
    case kMarkerRight:
        return setIndents(shape, left, right - units, indent, colWidth);
    default:
        return false;
    }
}

int stepCharSize(int size, int direction) {
    // Relies on kSizeSteps being in ascending order. A size between steps goes to its neighbour:
    // 400 becomes 450 upward and 350 downward.
    if (direction > 0) {
        for (int16_t step : kSizeSteps)
            if (step > size)
                return step;
        return size;
    }
    for (auto step = kSizeSteps.rbegin(); step != kSizeSteps.rend(); ++step)
        if (*step < size)
            return *step;
    return size;
}

bool charAttrChange(CharShape& shape, int item) {
    switch (item) {
    case kToggleItalic:
        return toggleAttr(shape, kAttrItalic);
    case kToggleBold:
        return toggleAttr(shape, kAttrBold);
    case kToggleUnderline:
        return toggleAttr(shape, kAttrUnderline);
    case kToggleSuperscript:
        return toggleAttr(shape, kAttrSuperscript, kAttrSubscript);
    case kToggleSubscript:
        return toggleAttr(shape, kAttrSubscript, kAttrSuperscript);
    case kPlainAttributes: {
        // Outline and shadow survive; the other attribute bits are dropped.
        const uint8_t kept = shape.attributes & (kAttrOutline | kAttrShadow);
        const bool changed = kept != shape.attributes;
        shape.attributes = kept;
        return changed;
    }
    case kSizeLarger:
    case kSizeSmaller: {
        // At the end of the ladder the size comes back as it was, which is reported as no change.
        const int size = stepCharSize(shape.size, item == kSizeLarger ? 1 : -1);
        const bool changed = size != shape.size;
        shape.size = static_cast<int16_t>(size);
        return changed;
    }
    case kWidthNarrower:
    case kWidthWider:
        return stepEachGroup(shape.widthRatios, item == kWidthWider ? kWidthRatioStep : -kWidthRatioStep,
                             kMinWidthRatio, kMaxWidthRatio);
    case kSpacingWider:
    case kSpacingNarrower:
        return stepEachGroup(shape.letterSpacings, item == kSpacingWider ? kLetterSpacingStep : -kLetterSpacingStep,
                             kMinLetterSpacing, kMaxLetterSpacing);
    default:
        return false;
    }
}

} // namespace qel
