// The quick adjustments' arithmetic: each paragraph step and its refusal at the column's edge, the
// line spacing steps at the ends of their ranges, the ruler markers a pointer takes and drags, the
// character attribute steps, the dialog's margin ranges (empty in a narrow column) and the rule by
// which a block change reaches each paragraph.
#include "core/para_shape_fields.h"
#include "core/quick_shape_steps.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// Checks arithmetic on shape values alone, with no document or window involved. Most tests build a
// shape, apply one step, drag or field change and compare both the result flag and the stored
// values. The flag says whether anything changed, and a refused paragraph step must leave the
// shape as it was. This column width is shared by the margin tests, whose expected limits are
// worked out from it.
constexpr int kColumn = 3000;

// Starts from the default shape, so fields not named here are equal between two results and whole
// shapes can be compared. The values must fit 16 bits, since the casts would otherwise change
// them.
ParaShape indents(int left, int right, int indent, int16_t lineSpacing = 160) {
    ParaShape shape = makeDefaultParaShape();
    shape.leftMargin = static_cast<int16_t>(left);
    shape.rightMargin = static_cast<int16_t>(right);
    shape.indent = static_cast<int16_t>(indent);
    shape.lineSpacing = lineSpacing;
    return shape;
}

// The flag and the pitch share one 16-bit value, with the pitch in the low 15 bits. Units must
// therefore stay within 0 to 0x7FFF.
int16_t fixedPitch(int units) {
    return static_cast<int16_t>(kFixedLinePitch | units);
}

// One step is 125 units. Narrowing a margin stops at 0, so 100 becomes 0, but widening past the
// column's edge is refused outright. The hanging indent puts the left margin at hangX and takes
// the difference from the indent: with the first line at 250 and hangX at 1000, the indent becomes
// 250 - 1000 = -750.
TEST(QuickParaSteps, EachItemMovesByOneCharacterOrIsRefused) {
    struct Case {
        int item;
        int left, right, indent;
        // Read by the hanging indent rows; the other rows pass 0.
        int hangX;
        bool changed;
        int newLeft, newRight, newIndent;
    };
    // The edge rows add the new margins, the indent and 360. From 2514 the left margin becomes
    // 2639, and 2639 + 360 = 2999 is below 3000, so it passes. From 2515 the sum is exactly 3000
    // and is refused. In the row with a right margin of 2400 and an indent of -100 on a left
    // margin of 0, the sum would fit, but the first line would start at -100.
    const Case cases[] = {
        {kLeftMarginNarrower, 100, 0, 0, 0, true, 0, 0, 0}, // below one step: to 0
        {kLeftMarginNarrower, 500, 0, 0, 0, true, 375, 0, 0},
        {kLeftMarginNarrower, 0, 0, 0, 0, false, 0, 0, 0}, // already 0: nothing changes
        {kLeftMarginWider, 0, 0, 0, 0, true, 125, 0, 0},
        {kRightMarginWider, 0, 250, 0, 0, true, 0, 375, 0},
        {kRightMarginNarrower, 0, 60, 0, 0, true, 0, 0, 0},
        {kFirstLineOut, 0, 0, 0, 0, true, 125, 0, -125}, // the margin makes room for the first line
        {kFirstLineOut, 500, 0, 0, 0, true, 500, 0, -125},
        {kFirstLineOut, 100, 0, 100, 0, true, 100, 0, -25}, // L + I = 200: no room needed
        {kFirstLineIn, 0, 0, 0, 0, true, 0, 0, 125},
        {kBothMarginsWider, 100, 200, 0, 0, true, 225, 325, 0},
        {kBothMarginsNarrower, 100, 200, 0, 0, true, 0, 75, 0},
        {kQuickHangingIndent, 250, 0, 0, 1000, true, 1000, 0, -750}, // the first line stays at 250
        {kQuickHangingIndent, 0, 0, 300, 300, true, 300, 0, 0},
        // At the column's edge: R + I + L + 360 reaching the width is refused.
        {kLeftMarginWider, 2514, 0, 0, 0, true, 2639, 0, 0},
        {kLeftMarginWider, 2515, 0, 0, 0, false, 2515, 0, 0},
        {kFirstLineIn, 0, 2400, 200, 0, false, 0, 2400, 200},
        {kRightMarginWider, 100, 2400, -100, 0, true, 100, 2525, -100}, // a hanging indent gives room
        {kRightMarginWider, 0, 2400, -100, 0, false, 0, 2400, -100},    // the first line sticks out
        {kQuickHangingIndent, 0, 0, 0, 2700, true, 2700, 0, -2700},
    };
    for (const Case& c : cases) {
        ParaShape shape = indents(c.left, c.right, c.indent);
        const ParaShape before = shape;
        EXPECT_EQ(stepParaShape(shape, c.item, kColumn, c.hangX), c.changed) << "item " << c.item << " L " << c.left;
        EXPECT_EQ(shape.leftMargin, c.newLeft) << "item " << c.item << " L " << c.left;
        EXPECT_EQ(shape.rightMargin, c.newRight) << "item " << c.item << " L " << c.left;
        EXPECT_EQ(shape.indent, c.newIndent) << "item " << c.item << " L " << c.left;
        // Compares the whole shape, so a refused step that touched a field outside the three
        // margins would be caught too.
        if (!c.changed) {
            EXPECT_EQ(shape, before);
        }
    }
}

// The sum of left margin and indent may be 0 but not negative: 100 - 100 passes and 100 - 101 is
// refused. A column exactly as wide as the minimum text width is refused as well, so the text
// needs at least one unit more.
TEST(QuickParaSteps, RefusalRuleCoversEveryNegativeMargin) {
    EXPECT_TRUE(areParaMarginsRefused(-1, 0, 0, kColumn));
    EXPECT_TRUE(areParaMarginsRefused(0, -1, 0, kColumn));
    EXPECT_TRUE(areParaMarginsRefused(100, 0, -101, kColumn)); // the first line past the column's left
    EXPECT_FALSE(areParaMarginsRefused(100, 0, -100, kColumn));
    EXPECT_TRUE(areParaMarginsRefused(0, 0, 0, kMinParaTextWidth));
    EXPECT_FALSE(areParaMarginsRefused(0, 0, 0, kMinParaTextWidth + 1));
}

// Proportional spacing moves by 10 within 0 to 499, and a fixed pitch moves by 71 within its 15
// bits. Unlike a margin being narrowed, a step that would pass an end is refused and not cut to
// the end: 5 stays 5, and a pitch of 70 stays 70 because 70 - 71 is negative.
TEST(QuickParaSteps, LineSpacingStepsStayInTheirRanges) {
    struct Case {
        int16_t spacing;
        int direction;
        bool changed;
        int16_t after;
    };
    const Case cases[] = {
        {160, 1, true, 170},
        {160, -1, true, 150},
        {495, 1, false, 495}, // 505 is above 499
        {489, 1, true, 499},
        {5, -1, false, 5},
        {10, -1, true, 0},
        {fixedPitch(300), 1, true, fixedPitch(371)},
        {fixedPitch(300), -1, true, fixedPitch(229)},
        {fixedPitch(70), -1, false, fixedPitch(70)},
        {fixedPitch(0x7FFF - 70), 1, false, fixedPitch(0x7FFF - 70)}, // would leave the 15 bits
        {fixedPitch(0x7FFF - 71), 1, true, fixedPitch(0x7FFF)},
    };
    for (const Case& c : cases) {
        // The step writes through its argument, so it works on a copy and the table keeps the
        // starting value.
        int16_t spacing = c.spacing;
        EXPECT_EQ(stepLineSpacing(spacing, c.direction), c.changed) << c.spacing << " " << c.direction;
        EXPECT_EQ(spacing, c.after) << c.spacing << " " << c.direction;
    }
    // The same limits must hold when the step arrives through stepParaShape: 495 + 10 is refused,
    // while 495 - 10 gives 485.
    ParaShape shape = indents(0, 0, 0, 495);
    EXPECT_FALSE(stepParaShape(shape, kLineSpacingWider, kColumn, 0));
    EXPECT_EQ(shape.lineSpacing, 495);
    EXPECT_TRUE(stepParaShape(shape, kLineSpacingCloser, kColumn, 0));
    EXPECT_EQ(shape.lineSpacing, 485);
}

// Marker positions are the shape's units divided by units per pixel: 300 / 15 = 20, (300 + 150) /
// 15 = 30 and (3000 - 300) / 15 = 180.
TEST(QuickParaSteps, RulerMarkersUnderThePointer) {
    // At 15 units a pixel: left margin at pixel 20, first line at 30, right margin at 180.
    const ParaShape shape = indents(300, 300, 150);
    const int u = 15;
    struct Case {
        int x, rowsAbove;
        RulerMarker marker;
    };
    // The left marker is hit from x 20 to 28 in rows 1 to 8, and the first-line marker from x 30
    // to 38 in rows 10 to 17. Row 9 belongs to neither. The right marker extends leftwards from
    // its position, from x 172 to 180.
    const Case cases[] = {
        {20, 1, kMarkerLeft},  {28, 8, kMarkerLeft},       {19, 4, kMarkerNone},       {29, 4, kMarkerNone},
        {20, 9, kMarkerNone},  {30, 10, kMarkerFirstLine}, {38, 17, kMarkerFirstLine}, {30, 18, kMarkerNone},
        {30, 4, kMarkerNone},  {180, 30, kMarkerRight},    {172, 3, kMarkerRight},     {181, 3, kMarkerNone},
        {171, 3, kMarkerNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickRulerMarker(shape, kColumn, u, {c.x, c.rowsAbove}), c.marker) << c.x << "," << c.rowsAbove;
    // Where the first-line and left markers overlap, the left one is taken in its rows.
    const ParaShape flush = indents(300, 0, 0);
    // With no indent both markers start at pixel 20, so x 22 lies within both and the row alone
    // decides.
    EXPECT_EQ(pickRulerMarker(flush, kColumn, u, {22, 2}), kMarkerLeft);
    EXPECT_EQ(pickRulerMarker(flush, kColumn, u, {22, 12}), kMarkerFirstLine);
}

// The drags build on one another, so each starts from the shape the one before it left. Distances
// are in shape units, here pixels times 15.
TEST(QuickParaSteps, DraggedMarkersMoveTheirFieldUnderTheRule) {
    ParaShape shape = indents(300, 300, 0);
    EXPECT_TRUE(dragRulerMarker(shape, kMarkerLeft, 10 * 15, kColumn));
    EXPECT_EQ(shape.leftMargin, 450);
    // The indent is stored relative to the left margin, so the first line moves with the margin
    // while the field stays 0.
    EXPECT_EQ(shape.indent, 0);
    EXPECT_TRUE(dragRulerMarker(shape, kMarkerRight, 5 * 15, kColumn));
    EXPECT_EQ(shape.rightMargin, 225) << "a drag to the right narrows the right margin";
    EXPECT_TRUE(dragRulerMarker(shape, kMarkerFirstLine, -3 * 15, kColumn));
    EXPECT_EQ(shape.indent, -45);
    const ParaShape before = shape;
    // The margin is 450 by now, and 450 - 500 = -50. A refused drag does not stop at 0 as a
    // narrowing step does.
    EXPECT_FALSE(dragRulerMarker(shape, kMarkerLeft, -500, kColumn)) << "the margin would go negative";
    EXPECT_FALSE(dragRulerMarker(shape, kMarkerRight, -3000, kColumn)) << "the text would be too narrow";
    EXPECT_FALSE(dragRulerMarker(shape, kMarkerNone, 15, kColumn));
    EXPECT_EQ(shape, before);
}

TEST(QuickCharSteps, SizeLadderEndsAndBetweenSteps) {
    struct Case {
        int size, direction, result;
    };
    // A size between two steps goes to the nearest step in the direction asked, so 260 becomes 300
    // or 250. At the top or bottom the size comes back unchanged. A size of 25 lies below the
    // lowest step: going up gives 100, and going down keeps 25 instead of raising it.
    const Case cases[] = {
        {3175, 1, 3175}, {100, -1, 100}, {250, 1, 300}, {250, -1, 200},  {260, 1, 300},
        {260, -1, 250},  {25, 1, 100},   {25, -1, 25},  {3000, 1, 3175}, {3000, -1, 2700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepCharSize(c.size, c.direction), c.result) << c.size << " " << c.direction;
}

TEST(QuickCharSteps, AttributesToggleAndPlainKeepsOutlineAndShadow) {
    CharShape shape = makeDefaultCharShape();
    // Begins with subscript set, because superscript and subscript exclude each other and
    // switching one on must clear the other.
    shape.attributes = kAttrOutline | kAttrSubscript;
    EXPECT_TRUE(charAttrChange(shape, kToggleSuperscript));
    EXPECT_EQ(shape.attributes, kAttrOutline | kAttrSuperscript) << "subscript cleared";
    EXPECT_TRUE(charAttrChange(shape, kToggleSuperscript));
    EXPECT_EQ(shape.attributes, kAttrOutline);
    EXPECT_TRUE(charAttrChange(shape, kToggleSubscript));
    EXPECT_TRUE(charAttrChange(shape, kToggleBold));
    EXPECT_TRUE(charAttrChange(shape, kToggleItalic));
    EXPECT_TRUE(charAttrChange(shape, kToggleUnderline));
    // Shadow is added directly, so that the plain command meets both attributes it must keep
    // alongside the four it must clear.
    shape.attributes |= kAttrShadow;
    EXPECT_TRUE(charAttrChange(shape, kPlainAttributes));
    EXPECT_EQ(shape.attributes, kAttrOutline | kAttrShadow);
    // The attributes are already plain, so nothing changes and the result is false.
    EXPECT_FALSE(charAttrChange(shape, kPlainAttributes));

    shape.size = 3175;
    // No larger size exists, so the result reports no change. The same holds at 100 for the
    // smaller step.
    EXPECT_FALSE(charAttrChange(shape, kSizeLarger));
    shape.size = 100;
    EXPECT_FALSE(charAttrChange(shape, kSizeSmaller));
    EXPECT_TRUE(charAttrChange(shape, kSizeLarger));
    EXPECT_EQ(shape.size, 150);
}

TEST(QuickCharSteps, WidthAndSpacingMoveEachGroupWithinItsRange) {
    CharShape shape = makeDefaultCharShape();
    // The values sit at the ends of the range, within one step of them, or in the middle. Widths
    // move by 4 within 50 to 200 and letter spacings by 4 within -50 to 50.
    shape.widthRatios = {100, 52, 198, 50, 200, 100, 100};
    shape.letterSpacings = {0, 48, -48, 50, -50, 2, -2};
    EXPECT_TRUE(charAttrChange(shape, kWidthNarrower));
    // A group whose step would pass the end stays where it is: 52 - 4 = 48 is below 50, so 52
    // remains while 100 becomes 96. The call still returns true because other groups moved.
    EXPECT_EQ(shape.widthRatios, (std::array<uint8_t, 7>{96, 52, 194, 50, 196, 96, 96}));
    EXPECT_TRUE(charAttrChange(shape, kWidthWider));
    EXPECT_TRUE(charAttrChange(shape, kWidthWider));
    // After two steps 194 has gone to 198 and stayed there, since 202 is above 200.
    EXPECT_EQ(shape.widthRatios, (std::array<uint8_t, 7>{104, 60, 198, 58, 200, 104, 104}));
    EXPECT_TRUE(charAttrChange(shape, kSpacingWider));
    EXPECT_EQ(shape.letterSpacings, (std::array<int8_t, 7>{4, 48, -44, 50, -46, 6, 2}));
    EXPECT_TRUE(charAttrChange(shape, kSpacingNarrower));
    EXPECT_TRUE(charAttrChange(shape, kSpacingNarrower));
    EXPECT_EQ(shape.letterSpacings, (std::array<int8_t, 7>{-4, 40, -48, 42, -50, -2, -6}));

    CharShape atEnds = makeDefaultCharShape();
    atEnds.widthRatios.fill(200);
    // With all seven groups at the end none can move, and only then does the step report no
    // change.
    EXPECT_FALSE(charAttrChange(atEnds, kWidthWider));
    atEnds.letterSpacings.fill(-50);
    EXPECT_FALSE(charAttrChange(atEnds, kSpacingNarrower));
}

TEST(ParaShapeFields, FieldsRoundTripThroughTheShape) {
    ParaShape shape = indents(250, 125, -125, fixedPitch(300));
    shape.spaceAbove = 100;
    shape.spaceBelow = 50;
    shape.wordSpacing = 20;
    shape.alignment = kAlignCentre;
    // A field outside the eight is given a value on both shapes. The final comparison would fail
    // if setParaFields reset it.
    shape.borderLine = 2;
    const ParaFields fields = getParaFields(shape);
    EXPECT_EQ(fields, (ParaFields{250, 125, -125, fixedPitch(300), 100, 50, 20, kAlignCentre}));
    ParaShape other = makeDefaultParaShape();
    other.borderLine = 2;
    setParaFields(other, fields);
    EXPECT_EQ(other, shape) << "the fields outside the eight stay";
}

// A hanging indent raises the left margin's minimum, since the first line must not start before
// the column: 125 for an indent of -125. It does not widen the maximum, which is 3000 - 500 - 360
// = 2140. A positive indent does count, and lowers that maximum to 1840.
TEST(ParaShapeFields, MarginRangesInvertInANarrowColumn) {
    const ParaFields fields = getParaFields(indents(250, 500, -125));
    EXPECT_EQ(getMarginFieldRange(fields, kFieldLeftMargin, kColumn).minimum, 125);
    EXPECT_EQ(getMarginFieldRange(fields, kFieldLeftMargin, kColumn).maximum, 3000 - 500 - 360);
    EXPECT_EQ(getMarginFieldRange(fields, kFieldRightMargin, kColumn).maximum, 3000 - 250 - 360);
    EXPECT_EQ(getMarginFieldRange(fields, kFieldIndent, kColumn).minimum, -250);
    EXPECT_EQ(getMarginFieldRange(fields, kFieldIndent, kColumn).maximum, 3000 - 250 - 500 - 360);

    const ParaFields indented = getParaFields(indents(250, 500, 300));
    EXPECT_EQ(getMarginFieldRange(indented, kFieldLeftMargin, kColumn).maximum, 3000 - 500 - 300 - 360);
    EXPECT_EQ(getMarginFieldRange(indented, kFieldRightMargin, kColumn).maximum, 3000 - 300 - 250 - 360);

    // 700 units wide with 1050 of margins and indent: no field can leave 360.
    for (int field : {kFieldLeftMargin, kFieldRightMargin, kFieldIndent})
        EXPECT_TRUE(getMarginFieldRange(indented, field, 700).isEmpty()) << field;
    EXPECT_FALSE(getMarginFieldRange(indented, kFieldLeftMargin, 1500).isEmpty());
}

TEST(ParaShapeFields, BlockChangeReachesParagraphsByConditionAndWidth) {
    // Each mask has one bit per field index. The changed mask picks which entries of change are
    // stored, and the asked mask picks which entries of wanted must match first.
    constexpr ParaFieldMask kLeft = 1 << kFieldLeftMargin;
    constexpr ParaFieldMask kAlign = 1 << kFieldAlignment;
    ParaFields change{};
    change[kFieldLeftMargin] = 1000;
    change[kFieldAlignment] = kAlignLeft;
    ParaFields wanted{};
    wanted[kFieldRightMargin] = 500;
    struct Case {
        int left, right, indent;
        ParaFieldMask changed, asked;
        BlockParaResult result;
        int newLeft;
    };
    // The width left is 3000 - 1000 - 1666 = 334, which passes, and one unit less does not. With
    // an indent of 100, a right margin of 1567 leaves 333 and is kept, while 1566 leaves 334. In
    // the hanging row 1000 - 1200 is negative, so the paragraph keeps its shape.
    const Case cases[] = {
        {0, 0, 0, kLeft, 0, kBlockParaChanged, 1000},
        // w - L - R = 334 still passes; 333 keeps the shape.
        {0, 1666, 0, kLeft, 0, kBlockParaChanged, 1000},
        {0, 1667, 0, kLeft, 0, kBlockParaKept, 1000},
        // A positive indent narrows the first line; a negative one counts as 0.
        {0, 1567, 100, kLeft, 0, kBlockParaKept, 1000},
        {0, 1566, 100, kLeft, 0, kBlockParaChanged, 1000},
        {0, 1666, -100, kLeft, 0, kBlockParaChanged, 1000},
        // Alignment changed to left: stored however narrow.
        {0, 1900, 0, kLeft | kAlign, 0, kBlockParaChanged, 1000},
        // A hanging indent reaching past the column's left edge keeps the shape.
        {0, 0, -1200, kLeft, 0, kBlockParaKept, 1000},
        // The condition: the right margin must be 500.
        {0, 400, 0, kLeft, 1 << kFieldRightMargin, kBlockParaNotAsked, 0},
        {0, 500, 0, kLeft, 1 << kFieldRightMargin, kBlockParaChanged, 1000},
    };
    for (const Case& c : cases) {
        ParaFields fields = getParaFields(indents(c.left, c.right, c.indent));
        EXPECT_EQ(applyBlockParaChange(fields, change, c.changed, wanted, c.asked, kColumn), c.result)
            << c.right << " " << c.indent;
        // The fields already hold the new margin of 1000 even when the result is kBlockParaKept,
        // so a caller must go by the result before storing them. When the condition fails the
        // fields are left untouched.
        EXPECT_EQ(fields[kFieldLeftMargin], c.newLeft) << c.right << " " << c.indent;
    }
}

} // namespace
} // namespace qel
