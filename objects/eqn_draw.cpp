/*
 * Draws an equation that has already been laid out, by walking its nodes and sending glyphs and
 * lines to the canvas callbacks. A list places its nodes side by side, a node draws its own marks,
 * and its parts are lists again, so the walk is recursive. Nodes refer to each other by index into
 * the layout's pool, with 0 for none. Scale, font kind and boldness live in the layout and change
 * during the walk; a list puts them back when it ends. Sizes and offsets must have been filled in
 * beforehand.
 */
#include "base/length_units.h"
#include "objects/eqn_layout.h"

#include <algorithm>
#include <cstdlib>

namespace qel {

namespace {

constexpr uint16_t kVec = 0x04F9;
constexpr uint16_t kDyad = 0x04FB;
constexpr uint16_t kFirstAccent = 0x04A0;
constexpr uint16_t kLastAccent = 0x04AF;
constexpr uint16_t kAccentGlyphOffset = 0x1C50;
constexpr uint16_t kIntegralBottom = 0x2321;
constexpr uint16_t kContour = 0x222E;
constexpr uint16_t kContourRing = 0x205A;
constexpr uint16_t kExtension = 0x2070;
// The widest an accent is stretched before it is enlarged instead, and a relation without pieces.
constexpr int kMaxAccentRatio = 250;
constexpr int kRelationRatio = 255;

struct BracketPieces {
    uint16_t bracket, ascii, top, middle, bottom;
};

// The two braces have a middle piece of their own. The others repeat the extension there, and the
// bar consists of nothing else.
constexpr BracketPieces kBracketPieces[] = {
    {0x2066, '{', 0x2076, 0x2074, 0x2086},
    {0x2067, '}', 0x2077, 0x2075, 0x2087},
    {0x2068, '(', 0x2078, kExtension, 0x2088},
    {0x2069, ')', 0x2079, kExtension, 0x2089},
    {0x206A, '[', 0x207A, kExtension, 0x208A},
    {0x206B, ']', 0x207B, kExtension, 0x208B},
    {kExtension, '|', kExtension, kExtension, kExtension},
};

struct LongArrow {
    uint16_t relation, left, middle, right;
};

// An arrow with one head has the shaft piece at its plain end, so it can be put together like one
// with two heads.
constexpr LongArrow kLongArrows[] = {
    {0x2190, 0x2190, 0x21EC, 0x21EC}, {0x2192, 0x21EC, 0x21EC, 0x2192}, {0x2194, 0x2190, 0x21EC, 0x2192},
    {0x21D0, 0x21D0, 0x21ED, 0x21ED}, {0x21D2, 0x21ED, 0x21ED, 0x21D2}, {0x21D4, 0x21D0, 0x21ED, 0x21D2},
    {0x21C4, 0x218C, 0x21FD, 0x218F}, {0x21C6, 0x218E, 0x21FD, 0x218D},
};

// Finds a bracket by its own code or its ASCII form; null means it can only be drawn as one glyph.
const BracketPieces* piecesOf(uint16_t bracket) {
    for (const BracketPieces& p : kBracketPieces)
        if (p.bracket == bracket || p.ascii == bracket)
            return &p;
    return nullptr;
}

bool isBrace(uint16_t c) {
    return c == '{' || c == '}' || c == 0x2066 || c == 0x2067;
}

struct Drawer {
    EqnLayout& layout;
    const EqnCanvas& canvas;

    EqnNode& at(int index) { return layout.pool->nodes[static_cast<std::size_t>(index)]; }
    // Node measures are percentages of the base size: with a base of 1000, 50 becomes 500.
    int toDoc(int percent) const { return mulDivRound(layout.baseSize, percent, 100); }
    // A node of size 70 under a scale of 150 counts as 105 percent.
    int percentOf(const EqnNode& node) const { return node.size * layout.scale / 100; }

    void glyph(uint16_t code, int x, int y, int size, int ratio, int kind) {
        if (canvas.drawChar && code != ' ')
            canvas.drawChar(canvas.ctx, code, x, y, size, ratio, kind, layout.bold);
    }
    void line(int x1, int y1, int x2, int y2, int thickness) {
        // At least 1, since a sixteenth of a small size rounds down to 0.
        if (canvas.drawLine)
            canvas.drawLine(canvas.ctx, x1, y1, x2, y2, std::max(thickness, 1));
    }

    // Adds up offsets and widths from left to right: after a node with offset 5 and width 40, one
    // with offset 3 is drawn at x + 48. Saving the three settings confines a scale or font change
    // to the list it stands in.
    void list(int first, int x, int y) {
        const int scale = layout.scale, kind = layout.fontKind;
        const bool bold = layout.bold;
        int cx = x;
        for (int i = first; i; i = at(i).next) {
            cx += at(i).xOffset;
            node(i, cx, y);
            cx += at(i).width;
        }
        layout.scale = scale;
        layout.fontKind = kind;
        layout.bold = bold;
    }

    // A part of a node: its own offsets are relative to the node's left end and baseline.
    void part(int index, int x, int y) {
        // Only the first node's vertical offset counts, and it lifts the whole list, as y grows
        // downwards.
        if (index)
            list(index, x, y - toDoc(at(index).yOffset));
    }

    // A bracket spanning ascent a to descent e (percent) for a node of s percent: as it stands when it
    // fits, stretched as one glyph when low or not made of pieces, else built from pieces.
    void bracket(uint16_t code, int x, int y, int s, int a, int e) {
        if (code == ' ' || code == 0 || s <= 0)
            return;
        const int size = toDoc(s);
        if (a <= s) {
            glyph(code, x, y, size, 100, kEqnFontUpright);
            return;
        }
        // The descent is negative below the baseline, so ascent 150 and descent -50 give a height
        // of 200.
        const int height = a - e;
        const BracketPieces* pieces = piecesOf(code);
        if (height < 3 * s || !pieces || (isBrace(code) && height < 5 * s)) {
            // Enlarges one glyph and narrows it by the same factor. For s = 100 and height 200, z
            // is 190 and the ratio 52, which keeps the width about that of the plain glyph. The
            // baseline drops by 70 percent of the descent.
            const int z = std::max(height * 95 / s, 1);
            glyph(code, x, y + toDoc(std::abs(e) * 70 / s), size * z / 100, std::clamp(s * 100 / z, 1, 255),
                  kEqnFontUpright);
            return;
        }
        glyph(pieces->top, x, y - toDoc(a - s - s / 8), size, 100, kEqnFontUpright);
        glyph(pieces->bottom, x, y - toDoc(e), size, 100, kEqnFontUpright);
        const bool middle = isBrace(code) && height >= 5 * s;
        // With s = 100, ascent 300 and descent -200 the middle piece sits at -12, the top at 188
        // and the bottom at -200.
        const int mid = (a + e - s) / 2 - s / 8;
        if (middle)
            glyph(pieces->middle, x, y - toDoc(mid), size, 100, kEqnFontUpright);
        // Fills the space between the ends in overlapping steps of a quarter of s, at least 1 so
        // that the loop ends. In the same example p runs from 100 down to -100 by 25, and a brace
        // leaves out 75 to -25, where its middle piece is.
        for (int p = a - 2 * s; p > e + s - s / 4; p -= std::max(s / 4, 1)) {
            if (middle && p > mid - s / 4 && p < mid + s)
                continue;
            glyph(kExtension, x, y - toDoc(p), size, 100, kEqnFontUpright);
        }
    }

    int width(uint16_t code, int size, int kind) { return eqnCharWidth(layout, code, size, kind); }

    // The tip is at (x, y). Direction 1 points right and -1 left, because the two strokes start a
    // quarter of the size behind the tip.
    void arrowHead(int x, int y, int size, int direction) {
        line(x - direction * size / 4, y - size / 8, x, y, size / 16);
        line(x - direction * size / 4, y + size / 8, x, y, size / 16);
    }

    void decoration(EqnNode& n, int x, int y) {
        const int size = eqnNodeSize(layout, n);
        const int s = percentOf(n);
        const bool wasBold = layout.bold;
        if (n.text[0] == kEqnBoldMark)
            layout.bold = true;
        part(n.child, x, y);
        // The list inside part restores the boldness it found, which may be the one set here, so
        // the earlier value is put back before the mark is drawn.
        layout.bold = wasBold;
        const uint16_t mark = n.text[0];
        const int top = y - toDoc(n.ascent);
        const int left = x + size / 8, right = x + n.width;
        // All three share the line over the content; one adds a head at the right end, another a
        // head at both ends.
        if (mark == kEqnBarMark || mark == kVec || mark == kDyad) {
            const int ly = top + size * 23 / 100;
            line(left, ly, right, ly, size / 16);
            if (mark != kEqnBarMark)
                arrowHead(right, ly, size, 1);
            if (mark == kDyad)
                arrowHead(left, ly, size, -1);
        } else if (mark == kEqnUnderMark) {
            const int ly = y - toDoc(n.descent) + size * 14 / 100;
            line(left, ly, right, ly, size / 16);
        } else if (mark != kEqnBoldMark && mark != 0) {
            // Accent codes move to the glyph range by a fixed offset: 0x04A0 becomes 0x20F0.
            const uint16_t code = mark >= kFirstAccent && mark <= kLastAccent ? mark + kAccentGlyphOffset : mark;
            const int f = std::max(width(code, size, kEqnFontUpright), 1);
            const int c = n.width;
            int ax = left;
            if (f > c && s < 100)
                ax = x + (c - f) / 2;
            // Compares the content's width c with the accent's width f. At s = 100, c = 60 and f =
            // 40 give a ratio of 150, so the glyph is only widened. With c = 120 it would take
            // 300, past the limit of 250, so the size becomes 120 percent and the ratio stays at
            // 250.
            const int g = (c * 100 / f) * 100 / std::max(s, 1);
            if (2 * g > 5 * s)
                glyph(code, ax, top + size, mulDivRound(layout.baseSize, c * 2 * s / (5 * f), 100), kMaxAccentRatio,
                      kEqnFontUpright);
            else
                glyph(code, ax, top + size, size, std::clamp(g * 100 / std::max(s, 1), 1, 255), kEqnFontUpright);
        }
    }

    void relation(uint16_t code, int x, int y, int size, int span) {
        for (const LongArrow& arrow : kLongArrows) {
            if (arrow.relation != code)
                continue;
            const int right = width(arrow.right, size, kEqnFontUpright);
            const int left = width(arrow.left, size, kEqnFontUpright);
            const int middle = width(arrow.middle, size, kEqnFontUpright);
            // The right piece is anchored to the end of the span and the middle ones must stop
            // before it. With pieces 10 wide and a span of 50, the middle ones start at 10, 19 and
            // 28 and the right one at 40.
            const int end = x + span - right;
            glyph(arrow.left, x, y, size, 100, kEqnFontUpright);
            const int step = std::max(right * 9 / 10, 1);
            for (int p = x + left; p + middle <= end; p += step)
                glyph(arrow.middle, p, y, size, 100, kEqnFontUpright);
            glyph(arrow.right, end, y, size, 100, kEqnFontUpright);
            return;
        }
        // Other relations are one glyph at the fixed widest ratio, whatever the span.
        glyph(code, x, y, size, kRelationRatio, kEqnFontUpright);
    }

    void radical(EqnNode& n, int x, int y) {
        const int S = eqnNodeSize(layout, n);
        const int A = toDoc(n.ascent), D = std::abs(toDoc(n.descent)), W = n.width;
        // Four strokes in pen order: the short hook, the thicker stroke down below the descent,
        // the rise to the top, and the bar over the content.
        line(x, y - S / 2 + S / 16, x + S / 16, y - S / 2, S / 16);
        line(x + S / 16, y - S / 2, x + S / 16 + S / 6, y + D + S / 5 - S / 16, S / 12);
        const int topY = y - A + S * 17 / 100;
        line(x + S / 16 + S / 6, y + D + S / 5, x + S / 2, topY, S / 16);
        line(x + S / 2, topY, x + W + S / 8 - S / 16, topY, S / 16);
        part(n.child, x, y);
    }

    // The children are rows, and a row's own child is the list drawn at that row's offsets.
    void rows(EqnNode& n, int x, int y) {
        for (int r = n.child; r; r = at(r).next)
            list(at(r).child, x + at(r).xOffset, y - toDoc(at(r).yOffset));
    }

    void bracketPair(EqnNode& n, int x, int y) {
        const int s = percentOf(n);
        const int size = eqnNodeSize(layout, n);
        int pair = 0;
        for (int i = 0; i < 2 && n.text[static_cast<std::size_t>(i)]; ++i) {
            const uint16_t c = n.text[static_cast<std::size_t>(i)];
            // The bar is measured as a square bracket.
            pair += width(c == '|' ? uint16_t('[') : c, size, kEqnFontUpright);
        }
        if (n.text[0])
            bracket(n.text[0], x, y, s, n.ascent, n.descent);
        // Half the summed widths stands for the closing bracket: two brackets 12 wide give 24, so
        // it starts 12 before the right end.
        if (n.text[1])
            bracket(n.text[1], x + n.width - pair / 2, y, s, n.ascent, n.descent);
    }

    void node(int index, int x, int y) {
        EqnNode& n = at(index);
        // Must come before the size is worked out, so the new scale holds for this node and for
        // those after it in the list.
        if (n.type == kEqnScale)
            layout.scale = n.text[0];
        const int size = eqnNodeSize(layout, n);
        const int s = percentOf(n);
        // Draws what belongs to the node itself. Upper and lower parts follow after the switch for
        // all types, so a fraction draws only its line here and a binomial only its brackets.
        switch (n.type) {
        case kEqnWord:
            walkEqnWord(layout, n, &canvas, x, y);
            break;
        case kEqnBigOpToken:
            // A second character means a word such as an operator name, centred by its measured
            // width. A single symbol is enlarged by a ninth: size 90 is drawn at 100.
            if (n.text[1]) {
                const int own = measureEqnWord(layout, n);
                walkEqnWord(layout, n, &canvas, x + (n.width - own) / 2, y);
            } else {
                const int own = width(n.text[0], size * 10 / 9, kEqnFontUpright);
                glyph(n.text[0], x + (n.width - own) / 2, y, size * 10 / 9, 100, kEqnFontUpright);
            }
            break;
        case kEqnNodeIntegral:
            // The sign is two halves, shifted 45 percent of the size up and down from the
            // baseline.
            glyph(kEqnIntegralTop, x + size / 20, y - size * 9 / 20, size, 100, kEqnFontUpright);
            glyph(kIntegralBottom, x + size / 20, y + size * 9 / 20, size, 100, kEqnFontUpright);
            if (n.text[0] == kContour)
                glyph(kContourRing, x + size / 20, y, size, 100, kEqnFontUpright);
            break;
        case kEqnDecorationToken:
            decoration(n, x, y);
            break;
        case kEqnNodeGroup:
            part(n.child, x, y);
            break;
        case kEqnOver: {
            const int ly = y - size * 35 / 100;
            line(x + size / 16, ly, x + size / 16 + n.width - size / 4, ly, size / 16);
            break;
        }
        case kEqnBinom:
            bracketPair(n, x, y);
            break;
        case kEqnRel:
        case kEqnBuildRel:
            // Leaves a sixth of the size free on both sides, hence a third less span.
            relation(n.text[0], x + size / 6, y, size, n.width - size / 3);
            break;
        case kEqnRm:
            // Lasts until the end of the enclosing list, which restores the font kind.
            layout.fontKind = kEqnFontUpright;
            break;
        case kEqnIt:
            layout.fontKind = kEqnFontItalic;
            break;
        case kEqnSqrt:
            radical(n, x, y);
            break;
        case kEqnNot: {
            const int own = width(n.text[0], size, kEqnFontUpright);
            const int slash = width('\\', size, kEqnFontUpright);
            // The slash is shifted by half the difference in width to centre it on the symbol:
            // widths 20 and 12 move it by 4.
            glyph('/', x + (own - slash) / 2, y, size, 100, kEqnFontUpright);
            glyph(n.text[0], x, y, size, 100, kEqnFontUpright);
            break;
        }
        case kEqnLeft:
        case kEqnRight:
        case kEqnBigg:
            bracket(n.text[0], x, y, s, n.ascent, n.descent);
            break;
        case kEqnMatrix:
            // With a zero form word the children are columns that hold rows, placed side by side
            // as in list; otherwise they are the rows themselves.
            if (n.text[kEqnFormWord] == 0) {
                int cx = x;
                for (int c = n.child; c; c = at(c).next) {
                    cx += at(c).xOffset;
                    rows(at(c), cx, y);
                    cx += at(c).width;
                }
            } else {
                rows(n, x, y);
            }
            bracketPair(n, x, y);
            break;
        case kEqnPile:
        case kEqnLPile:
        case kEqnRPile:
        case kEqnEqAlign:
            rows(n, x, y);
            break;
        case kEqnCases:
            rows(n, x, y);
            bracket(n.text[0], x, y, s, n.ascent, n.descent);
            break;
        default:
            break;
        }
        // Scripts, limits and the parts of fractions and relations.
        part(at(index).upper, x, y);
        part(at(index).lower, x, y);
    }
};

} // namespace

// Leaves scale, font kind and boldness in the layout as they were, because the outermost list
// restores them.
void drawEqnList(EqnLayout& layout, const EqnCanvas& canvas, int first, int x, int y) {
    Drawer{layout, canvas}.list(first, x, y);
}

} // namespace qel
