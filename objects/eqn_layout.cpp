/*
 * Computes the size and place of each node of a parsed equation in two recursive passes over the
 * node pool. The vertical pass works in percent of the base size, with offsets positive upwards,
 * and the horizontal pass in the units of the measuring callback. Both walk sibling lists linked
 * by next, where index 0 ends a list, descend into child, upper and lower parts, and write the
 * results back into the nodes. Scale, font kind and bold live in the shared layout and change as
 * the walk meets switching nodes; each list saves them on entry and restores them on exit, so a
 * switch ends with its list.
 */
#include "objects/eqn_layout.h"

#include "base/length_units.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace qel {

namespace {

// Eighteenths of a blank between neighbours, by the left and the right neighbour's class.
constexpr int kSpacing[8][8] = {
    {0, 3, 4, 5, 2, 2, 0, 3}, {3, 3, 0, 5, 0, 2, 0, 3}, {0, 4, 0, 0, 4, 2, 0, 4}, {6, 6, 0, 0, 6, 2, 0, 5},
    {4, 4, 4, 4, 8, 4, 4, 4}, {0, 3, 4, 5, 0, 2, 0, 3}, {3, 3, 0, 3, 3, 3, 3, 3}, {3, 3, 4, 5, 3, 2, 3, 3},
};

// The class a list's first node sees on its left.
constexpr int kListStartClass = 4;

// The codes from the first to the second are set as one to three apostrophes by walkEqnWord.
constexpr uint16_t kPrime = 0x2032;
constexpr uint16_t kTriplePrime = 0x2034;

// Reach above and below a baseline, in percent of the base size; descent is negative for what
// hangs below it.
struct Extent {
    int ascent = 0;
    int descent = 0;
};

// The part of the layout that nodes can switch while a list is walked.
struct SavedState {
    int scale;
    int fontKind;
    bool bold;
};

// Integer division drops the fraction towards zero: 15 percent of 70 gives 10.
int pct(int value, int percent) {
    return value * percent / 100;
}

// Callers keep these references across recursive calls, which holds because neither pass adds
// nodes to the pool.
EqnNode& at(EqnLayout& layout, int index) {
    return layout.pool->nodes[static_cast<std::size_t>(index)];
}

SavedState save(const EqnLayout& layout) {
    return {layout.scale, layout.fontKind, layout.bold};
}

void restore(EqnLayout& layout, const SavedState& saved) {
    layout.scale = saved.scale;
    layout.fontKind = saved.fontKind;
    layout.bold = saved.bold;
}

// The node's size in percent of the base size under the scale.
int percentSize(const EqnLayout& layout, const EqnNode& node) {
    return node.size * layout.scale / 100;
}

// Without a measuring callback every glyph counts as zero wide.
int charWidth(EqnLayout& layout, uint16_t code, int size, int kind) {
    return layout.measure.charWidth ? layout.measure.charWidth(layout.measure.ctx, code, size, kind, layout.bold) : 0;
}

// A matrix counts as a pile only when its children are rows; in the other form its children are
// columns, each with rows of its own.
bool isPileType(const EqnNode& node) {
    switch (node.type) {
    case kEqnPile:
    case kEqnLPile:
    case kEqnRPile:
    case kEqnCases:
    case kEqnEqAlign:
        return true;
    case kEqnMatrix:
        return node.text[kEqnFormWord] == 1;
    default:
        return false;
    }
}

// Nodes whose upper and lower parts are scripts rather than the parts of a fraction or relation.
bool takesScripts(int type) {
    switch (type) {
    case kEqnWord:
    case kEqnBigOpToken:
    case kEqnNodeIntegral:
    case kEqnRight:
    case kEqnBigg:
    case kEqnNodeGroup:
    case kEqnNot:
    case kEqnLeft:
        return true;
    default:
        return false;
    }
}

Extent verticalList(EqnLayout& layout, int first);

// Stacks the rows of a pile. Baselines are first set relative to the first row, then the whole
// stack is shifted to sit around the parent's baseline. The answer runs from the top of the first
// row to the bottom of the last; a pile without rows counts as one plain character high.
Extent verticalRows(EqnLayout& layout, EqnNode& node, int d) {
    std::vector<int> rows;
    for (int r = node.child; r; r = at(layout, r).next) {
        const Extent e = verticalList(layout, at(layout, r).child);
        EqnNode& row = at(layout, r);
        row.ascent = static_cast<int16_t>(e.ascent);
        row.descent = static_cast<int16_t>(e.descent);
        rows.push_back(r);
    }
    if (rows.empty())
        return {d, 0};
    const int g = pct(d, 20);
    std::vector<int> y(rows.size(), 0);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const EqnNode& upper = at(layout, rows[i - 1]);
        const EqnNode& lower = at(layout, rows[i]);
        // Baselines normally lie 120 percent of the size apart. Rows too tall for that get half
        // the gap between them: with d = 100 and g = 20, a descent of -60 over an ascent of 100
        // needs 160, more than 120, so the baselines lie 60 + 10 + 100 = 170 apart.
        if (-upper.descent + lower.ascent > d + g)
            y[i] = y[i - 1] + upper.descent - g / 2 - lower.ascent;
        else
            y[i] = y[i - 1] - (d + g);
    }
    const std::size_t n = rows.size();
    // With an odd number of rows the middle one lands on the parent's baseline. With an even
    // number the upper of the two middle rows is raised half a size: two plain rows at d = 100 go
    // to 50 and -70.
    int shift = -y[(n + 1) / 2 - 1] + (n % 2 == 0 ? d / 2 : 0);
    if (node.type == kEqnCases) {
        // CASES is centred by its first and last baselines instead, so the same two rows go to 60
        // and -60, and their distance, 120, is kept in the node.
        shift = -(y.front() + y.back()) / 2;
        node.text[kEqnCasesSpanWord] = static_cast<uint16_t>(y.front() - y.back());
    }
    for (std::size_t i = 0; i < n; ++i)
        at(layout, rows[i]).yOffset = static_cast<int16_t>(y[i] + shift);
    return {y.front() + shift + at(layout, rows.front()).ascent, y.back() + shift + at(layout, rows.back()).descent};
}

// Raises a node's superscript and lowers its subscript; answers the extent they reach.
Extent verticalScripts(EqnLayout& layout, int index, int d, Extent own) {
    EqnNode& node = at(layout, index);
    const int type = node.type;
    const bool wordLike =
        type == kEqnWord || type == kEqnRight || type == kEqnNodeGroup || type == kEqnNot || type == kEqnLeft;
    const bool integral = type == kEqnNodeIntegral;
    // The height at which the bottom of a superscript rests, and below it the drop of a subscript,
    // both depending on the kind of the base.
    const int hs = wordLike ? d / 2 : d;
    const int k = wordLike ? pct(d, 20) : integral ? pct(d, 64) : pct(d, 70);
    Extent reach = own;
    if (const int upper = node.upper) {
        const Extent e = verticalList(layout, upper);
        // Subtracting the script's descent puts its bottom edge, not its baseline, at the wanted
        // height. For a word with d = 100 that is 50; a base 180 high lifts it to 180 + 50 - 100 =
        // 130. An integral ignores its own ascent here.
        const int base = (integral ? hs : std::max(hs, own.ascent + hs - d)) - e.descent;
        at(layout, upper).yOffset = static_cast<int16_t>(base);
        reach.ascent = std::max(reach.ascent, base + e.ascent);
    }
    if (const int lower = at(layout, index).lower) {
        const Extent e = verticalList(layout, lower);
        // Here the script's top edge is placed: at d = 100 it stands at 64 - 20 = 44 for a word
        // without descent, at -6 for a big operator and at 0 for an integral. A script with ascent
        // 60 under such a word thus gets the offset -16.
        const int base = (integral ? 0 : own.descent) - k + pct(d, 64) - e.ascent;
        at(layout, lower).yOffset = static_cast<int16_t>(base);
        reach.descent = std::min(reach.descent, base + e.descent);
    }
    return reach;
}

// The node's own extent, its parts placed.
Extent verticalNode(EqnLayout& layout, int index) {
    EqnNode& node = at(layout, index);
    // Set before the size is taken, and left in force for the siblings that follow until the
    // enclosing list restores it.
    if (node.type == kEqnScale)
        layout.scale = node.text[0];
    const int d = percentSize(layout, node);
    // A node that no case below changes is as high as its size and has no descent.
    Extent e{d, 0};
    switch (node.type) {
    case kEqnDecorationToken:
    case kEqnPhantom: {
        e = verticalList(layout, node.child);
        // Marks set above need extra height; an under mark adds none here.
        if (node.type == kEqnDecorationToken && node.text[0] != kEqnUnderMark)
            e.ascent += pct(d, 15);
        break;
    }
    case kEqnNodeGroup:
        e = verticalList(layout, node.child);
        break;
    case kEqnOver:
    case kEqnAtop:
    case kEqnBinom:
    case kEqnRel:
    case kEqnBuildRel:
        if (node.upper) {
            const Extent u = verticalList(layout, node.upper);
            // The bottom of the upper part rests at 55 percent of the size and the top of the
            // lower one hangs at 41, leaving 14 between them. With d = 100 and both parts 100 high
            // without descent, the offsets are 55 and -59 and the node reaches from 155 to -59. A
            // missing part leaves its side at the default extent.
            const int m = pct(d, 55) - u.descent;
            at(layout, node.upper).yOffset = static_cast<int16_t>(m);
            e.ascent = m + u.ascent;
        }
        if (at(layout, index).lower) {
            EqnNode& self = at(layout, index);
            const Extent l = verticalList(layout, self.lower);
            const int o = d - pct(d, 59) - l.ascent;
            at(layout, self.lower).yOffset = static_cast<int16_t>(o);
            e.descent = o + l.descent;
        }
        break;
    case kEqnNodeIntegral:
        e = {pct(d, 140), -pct(d, 60)};
        break;
    case kEqnSqrt: {
        const Extent arg = verticalList(layout, node.child);
        // A tenth of the size is added over the argument.
        e = {arg.ascent + d / 10, arg.descent};
        break;
    }
    case kEqnMatrix:
        // In the column form the columns are handled as an ordinary list, so each passes through
        // verticalNode by its own type.
        e = node.text[kEqnFormWord] == 1 ? verticalRows(layout, node, d) : verticalList(layout, node.child);
        break;
    default:
        if (isPileType(node))
            e = verticalRows(layout, node, d);
        break;
    }
    EqnNode& self = at(layout, index);
    self.ascent = static_cast<int16_t>(e.ascent);
    self.descent = static_cast<int16_t>(e.descent);
    return e;
}

// Lays out a sibling list and answers its overall extent. Plain nodes keep what verticalNode
// found; a RIGHT and a BIGG take their height from what came before them, which is why the list
// must be walked left to right.
Extent verticalList(EqnLayout& layout, int first) {
    const SavedState saved = save(layout);
    // Sentinels that the first node replaces; an ascent still at INT_MIN means an empty list.
    Extent list{INT_MIN, INT_MAX};
    std::vector<int> open; // LEFT nodes waiting for their RIGHT, innermost last
    auto grow = [&](int ascent, int descent) {
        list.ascent = std::max(list.ascent, ascent);
        list.descent = std::min(list.descent, descent);
    };
    for (int i = first; i; i = at(layout, i).next) {
        // Cleared first because the caller may afterwards store the offset of the whole list on
        // its first node.
        at(layout, i).yOffset = 0;
        Extent e = verticalNode(layout, i);
        const int type = at(layout, i).type;
        const int d = percentSize(layout, at(layout, i));
        // A bracket at the very start has nothing to span and falls back to its own size.
        const Extent soFar = list.ascent == INT_MIN ? Extent{d, 0} : list;
        if (type == kEqnRight) {
            if (!open.empty()) {
                // By now the matching LEFT has grown to what stands between the two, so copying it
                // makes the pair equally high. A RIGHT without a partner spans the list so far.
                const EqnNode& left = at(layout, open.back());
                e = {left.ascent, left.descent};
                open.pop_back();
            } else {
                e = soFar;
            }
        } else if (type == kEqnBigg) {
            e = soFar;
        }
        at(layout, i).ascent = static_cast<int16_t>(e.ascent);
        at(layout, i).descent = static_cast<int16_t>(e.descent);
        if (takesScripts(type) && (at(layout, i).upper || at(layout, i).lower)) {
            const Extent reach = verticalScripts(layout, i, d, e);
            // Scripts on a RIGHT widen the list but not the node itself, which must keep the
            // height of its LEFT. Other bases take the scripts into their own extent, so an
            // enclosing bracket covers them too.
            if (type == kEqnRight) {
                grow(reach.ascent, reach.descent);
            } else {
                e = reach;
                at(layout, i).ascent = static_cast<int16_t>(e.ascent);
                at(layout, i).descent = static_cast<int16_t>(e.descent);
            }
        }
        if (type == kEqnLeft) {
            open.push_back(i);
        } else if (type != kEqnRight && type != kEqnBigg) {
            // The open brackets widen to what they enclose, innermost first.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                EqnNode& left = at(layout, *it);
                // The walk outwards stops at the first bracket that already covers the node.
                if (left.ascent >= e.ascent && left.descent <= e.descent)
                    break;
                left.ascent = static_cast<int16_t>(std::max<int>(left.ascent, e.ascent));
                left.descent = static_cast<int16_t>(std::min<int>(left.descent, e.descent));
            }
        }
        grow(e.ascent, e.descent);
    }
    restore(layout, saved);
    // The sentinels must not leave this method, as callers add offsets to the answer.
    if (list.ascent == INT_MIN)
        return {0, 0};
    return list;
}

// Horizontal pass.

int horizontalList(EqnLayout& layout, int first, bool cell, int* end);

int blankWidth(EqnLayout& layout, const EqnNode& node) {
    return charWidth(layout, ' ', eqnNodeSize(layout, node), layout.fontKind);
}

// A part placed `x` right of its parent's left edge (keeping the spacing it got in its own list).
void placePart(EqnLayout& layout, int part, int x) {
    // Adds to the offset instead of setting it, so the part must have just been measured by
    // horizontalList, which resets the offset; placing it twice would shift it twice.
    if (part)
        at(layout, part).xOffset = static_cast<int16_t>(at(layout, part).xOffset + x);
}

int partWidth(EqnLayout& layout, int part) {
    return part ? horizontalList(layout, part, false, nullptr) : 0;
}

// Scripts starting at the node's right edge; answers the node's width with them.
int scriptsAtRight(EqnLayout& layout, int index, int width) {
    // Both scripts start at the same x, one above the other, so the wider one alone adds to the
    // width: a base of 300 with scripts of 120 and 90 gives 420.
    const int upper = at(layout, index).upper;
    const int lower = at(layout, index).lower;
    const int up = partWidth(layout, upper);
    const int low = partWidth(layout, lower);
    placePart(layout, upper, width);
    placePart(layout, lower, width);
    return width + std::max(up, low);
}

// Upper and lower part centred on each other and on `least` (the width of what lies between
// them), the widest starting `indent` from the left; answers the widest width.
int centreParts(EqnLayout& layout, int index, int indent, int least = 0) {
    const int upper = at(layout, index).upper;
    const int lower = at(layout, index).lower;
    const int up = partWidth(layout, upper);
    const int low = partWidth(layout, lower);
    // With parts of 200 and 500 and an indent of 100, the wider starts at 100, the narrower at 100
    // + 150 = 250, and the answer is 500. The indent is not included; callers add their own
    // margins.
    const int wider = std::max({up, low, least});
    placePart(layout, upper, indent + (wider - up) / 2);
    placePart(layout, lower, indent + (wider - low) / 2);
    return wider;
}

int bracketTextWidth(EqnLayout& layout, const EqnNode& node) {
    const int size = eqnNodeSize(layout, node);
    int width = 0;
    // At most two codes are read, and a zero first code means no brackets and width 0.
    for (int i = 0; i < 2 && node.text[static_cast<std::size_t>(i)]; ++i) {
        // A pair of bars is measured as a pair of square brackets.
        const uint16_t c = node.text[static_cast<std::size_t>(i)];
        width += charWidth(layout, c == '|' ? uint16_t('[') : c, size, kEqnFontUpright);
    }
    return width;
}

// Piles, EQALIGN, CASES and matrices by rows: column by column, each cell the stretch of a row up
// to its next "&", aligned in its column; "&" takes the room left after its cell.
int horizontalRows(EqnLayout& layout, EqnNode& node, int b) {
    std::vector<int> rows, cursor;
    for (int r = node.child; r; r = at(layout, r).next) {
        rows.push_back(r);
        // Each row keeps a cursor at the start of its next cell, so rows with fewer cells finish
        // early while the others go on.
        cursor.push_back(at(layout, r).child);
    }
    std::vector<bool> done(rows.size(), false);
    int total = 0;
    for (int column = 0;; ++column) {
        std::vector<int> widths(rows.size(), 0), ends(rows.size(), 0);
        bool any = false;
        int columnWidth = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (done[r])
                continue;
            any = true;
            // The end is the index of the "&" that closes the cell, or 0 when the row runs out.
            widths[r] = horizontalList(layout, cursor[r], true, &ends[r]);
            columnWidth = std::max(columnWidth, widths[r]);
        }
        if (!any)
            break;
        int align = 0; // 0 left, 1 centre, 2 right
        // EQALIGN sets its first column flush right and later ones flush left, so the rows meet at
        // their first "&".
        if (node.type == kEqnRPile || (node.type == kEqnEqAlign && column == 0))
            align = 2;
        else if (node.type == kEqnPile || node.type == kEqnMatrix)
            align = 1;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (done[r])
                continue;
            // An empty cell has no node to shift: its cursor already stands on the "&" or is 0.
            // Shifting there would move the wrong node, so its "&" takes the whole room instead.
            const bool empty = cursor[r] == ends[r];
            const int room = columnWidth - widths[r];
            const int shift = empty ? 0 : align == 2 ? room : align == 1 ? room / 2 : 0;
            if (!empty)
                placePart(layout, cursor[r], shift);
            if (ends[r]) {
                EqnNode& amp = at(layout, ends[r]);
                amp.xOffset = 0;
                // Cell and "&" together fill the column plus one blank, which makes the next cells
                // start level. In a centred column of 500, a cell of 300 is shifted by 100 and its
                // "&" is b + 100 wide: 100 + 300 + b + 100 = 500 + b.
                amp.width = static_cast<int16_t>(b + room - shift);
                cursor[r] = amp.next;
            } else {
                done[r] = true;
            }
        }
        total += columnWidth + (column > 0 ? b : 0);
    }
    for (int r : rows) {
        // Each row gets the full width of the pile. Callers that draw brackets move the rows only
        // after this reset.
        at(layout, r).xOffset = 0;
        at(layout, r).width = static_cast<int16_t>(total);
    }
    return total;
}

// Finds one node's width and places its parts inside it. Here b is the blank of the enclosing
// list, used as the gap between columns. Parts are always measured before they are placed.
void horizontalNode(EqnLayout& layout, int index, int b) {
    EqnNode& node = at(layout, index);
    if (node.type == kEqnScale)
        layout.scale = node.text[0];
    const int size = eqnNodeSize(layout, at(layout, index));
    int width = 0;
    switch (node.type) {
    case kEqnWord:
        width = scriptsAtRight(layout, index, measureEqnWord(layout, node));
        break;
    case kEqnNot:
    case kEqnLeft:
    case kEqnRight:
    case kEqnBigg:
        width = scriptsAtRight(layout, index, charWidth(layout, node.text[0], size, kEqnFontUpright));
        break;
    case kEqnBigOpToken: {
        // lim and Lim are upright words; other operators a glyph at 10/9 of the size.
        const int own = node.text[1] ? measureEqnWord(layout, node)
                                     : charWidth(layout, node.text[0], size * 10 / 9, kEqnFontUpright);
        // The limits are centred over the operator, which moves right under wider limits.
        width = centreParts(layout, index, 0, own);
        break;
    }
    case kEqnNodeIntegral: {
        // The upper limit starts half an italic i before the sign's right edge and the lower one a
        // z before it. With a glyph of 400, halfI 100, z 250 and both limits 300 wide, they start
        // at 300 and 150; the upper ends at 600, which is the node's width.
        const int glyph = charWidth(layout, kEqnIntegralTop, size, kEqnFontUpright);
        const int halfI = charWidth(layout, 'i', size, kEqnFontItalic) / 2;
        const int z = charWidth(layout, 'z', size, kEqnFontItalic);
        const int upper = node.upper, lower = node.lower;
        const int up = partWidth(layout, upper);
        const int low = partWidth(layout, lower);
        placePart(layout, upper, glyph - halfI);
        placePart(layout, lower, glyph - z);
        int grow = 0;
        if (upper)
            grow = std::max(grow, up - halfI);
        if (lower)
            grow = std::max(grow, low - z);
        width = glyph + grow;
        break;
    }
    case kEqnDecorationToken:
    case kEqnPhantom: {
        // Bold holds for the child alone, so it is put back here without waiting for the list to
        // end.
        const bool wasBold = layout.bold;
        if (node.type == kEqnDecorationToken && node.text[0] == kEqnBoldMark)
            layout.bold = true;
        width = partWidth(layout, node.child);
        layout.bold = wasBold;
        break;
    }
    case kEqnNodeGroup:
        width = scriptsAtRight(layout, index, partWidth(layout, node.child));
        break;
    case kEqnOver:
    case kEqnAtop:
        // At size 800 with the wider part 500, the parts start 100 from the left and the node is
        // 500 + 400 = 900 wide.
        width = centreParts(layout, index, size / 8) + 2 * (size / 4);
        break;
    case kEqnBinom: {
        const int brackets = bracketTextWidth(layout, node);
        // Half of the bracket pair's width is kept free on each side of the parts.
        width = centreParts(layout, index, brackets / 2) + brackets;
        break;
    }
    case kEqnRel:
    case kEqnBuildRel:
        width = centreParts(layout, index, size / 2) + size;
        break;
    case kEqnRm:
        // Has no width itself; the change reaches the later siblings, until the list restores the
        // font kind.
        layout.fontKind = kEqnFontUpright;
        break;
    case kEqnIt:
        layout.fontKind = kEqnFontItalic;
        break;
    case '&':
        width = b;
        break;
    case kEqnSqrt:
        // The argument is measured first, then moved right by half the size.
        width = partWidth(layout, node.child) + size / 2;
        placePart(layout, at(layout, index).child, size / 2);
        break;
    case kEqnMatrix:
        // In the column form each child is a pile of rows, aligned by its own type and separated
        // from the one before it by a blank.
        if (node.text[kEqnFormWord] == 0) {
            int column = 0;
            for (int c = node.child; c; c = at(layout, c).next, ++column) {
                const int w = horizontalRows(layout, at(layout, c), b);
                at(layout, c).width = static_cast<int16_t>(w);
                at(layout, c).xOffset = static_cast<int16_t>(column > 0 ? b : 0);
                width += w + (column > 0 ? b : 0);
            }
        } else {
            width = horizontalRows(layout, at(layout, index), b);
        }
        if (const int brackets = bracketTextWidth(layout, at(layout, index))) {
            // Rows lie on top of each other, so each must move past the left bracket. Columns
            // follow one another, so moving the first one is enough.
            if (at(layout, index).text[kEqnFormWord] == 1)
                for (int r = at(layout, index).child; r; r = at(layout, r).next)
                    at(layout, r).xOffset = static_cast<int16_t>(brackets / 2);
            else
                placePart(layout, at(layout, index).child, brackets / 2);
            width += brackets;
        }
        break;
    default:
        if (isPileType(node)) {
            width = horizontalRows(layout, at(layout, index), b);
            if (node.type == kEqnCases) {
                const int bracket = bracketTextWidth(layout, at(layout, index));
                // CASES is moved by the full bracket width, as its bracket text stands on the left
                // alone.
                for (int r = at(layout, index).child; r; r = at(layout, r).next)
                    at(layout, r).xOffset = static_cast<int16_t>(bracket);
                width += bracket;
            }
        }
        break;
    }
    // Keeps the width within the range of the 16-bit field.
    at(layout, index).width = static_cast<int16_t>(std::clamp(width, 0, 32767));
}

// Sets siblings side by side and answers their total width, gaps included. With cell set it stops
// before the next "&"; end, when given, receives the index where the walk stopped, 0 at the end of
// the list.
int horizontalList(EqnLayout& layout, int first, bool cell, int* end) {
    const SavedState saved = save(layout);
    // The blank is measured once, at the size of the first node, and serves all gaps of the list.
    const int b = first ? blankWidth(layout, at(layout, first)) : 0;
    int left = kListStartClass;
    int total = 0;
    int i = first;
    for (; i && !(cell && at(layout, i).type == '&'); i = at(layout, i).next) {
        at(layout, i).xOffset = 0;
        horizontalNode(layout, i, b);
        const int own = eqnNodeClass(at(layout, i));
        // The first node also gets a gap, as the list starts with an opening class on its left:
        // for a letter that is 4/18 of a blank, or 80 for a blank of 360. Nodes without width,
        // such as font switches, have a class too and so affect the gaps around them.
        const int gap = b * eqnSpacing(left, own) / 18;
        at(layout, i).xOffset = static_cast<int16_t>(at(layout, i).xOffset + gap);
        total += gap + at(layout, i).width;
        left = own;
    }
    if (end)
        *end = i;
    restore(layout, saved);
    return total;
}

} // namespace

// The classes index kSpacing: 2 for operators, 3 for relations, 4 and 5 for opening and closing
// brackets, 6 for the comma and 0 for other characters.
int eqnCharClass(uint16_t code) {
    switch (code) {
    case '*':
    case '+':
    case '-':
        return 2;
    case '<':
    case '=':
    case '>':
        return 3;
    case '(':
    case '[':
    case '{':
    case 0x2066:
        return 4;
    case ')':
    case ']':
    case '}':
    case 0x2067:
        return 5;
    case ',':
        return 6;
    default:
        return 0;
    }
}

// Built-up nodes form class 1. A word is judged by its first character, past a leading upright
// mark, and that class serves for both of its neighbours. Types not listed count as an opening
// bracket.
int eqnNodeClass(const EqnNode& node) {
    switch (node.type) {
    case kEqnBigOpToken:
    case kEqnOver:
    case kEqnAtop:
    case kEqnBinom:
    case kEqnRel:
    case kEqnBuildRel:
    case kEqnPile:
    case kEqnLPile:
    case kEqnRPile:
    case kEqnCases:
    case kEqnEqAlign:
    case kEqnMatrix:
    case kEqnNodeIntegral:
    case kEqnSqrt:
        return 1;
    case kEqnDecorationToken:
    case kEqnPhantom:
        return 0;
    case kEqnRight:
        return 5;
    case kEqnWord:
        return eqnCharClass(node.text[0] == kEqnUpright ? node.text[1] : node.text[0]);
    case kEqnNot:
        return eqnCharClass(node.text[0]);
    default:
        return kListStartClass;
    }
}

int eqnSpacing(int left, int right) {
    // Classes outside the table get no gap instead of an out-of-range read.
    if (left < 0 || left > 7 || right < 0 || right > 7)
        return 0;
    return kSpacing[left][right];
}

int eqnNodeSize(const EqnLayout& layout, const EqnNode& node) {
    // A node of 60 percent under scale 50 has 30 percent of the base size, so a base of 1000 gives
    // 300.
    return mulDivRound(layout.baseSize, percentSize(layout, node), 100);
}

int eqnCharWidth(EqnLayout& layout, uint16_t code, int size, int fontKind) {
    return charWidth(layout, code, size, fontKind);
}

int measureEqnWord(EqnLayout& layout, const EqnNode& node) {
    return walkEqnWord(layout, node, nullptr, 0, 0);
}

// Walks the characters of a word, drawing them when a canvas is given, and answers the width.
// Measuring uses the same walk with a null canvas, so drawn positions and measured width cannot
// drift apart.
int walkEqnWord(EqnLayout& layout, const EqnNode& node, const EqnCanvas* canvas, int x, int y) {
    const int size = eqnNodeSize(layout, node);
    const int b = charWidth(layout, ' ', size, layout.fontKind);
    std::vector<uint16_t> text;
    // The node holds the position of the opening quote and a length, not the text itself. The end
    // is capped at the size of the stream. Without tokens the loop below stops at the quote at
    // once and the word is empty.
    if (node.text[0] == '"' && layout.tokens) {
        // A quoted string's codes stand in the token stream, between its quotes.
        const std::size_t start = node.text[1] + 1u;
        const std::size_t end =
            std::min<std::size_t>(node.text[1] + static_cast<std::size_t>(node.text[2]), layout.tokens->size());
        for (std::size_t i = start; i < end && (*layout.tokens)[i] && (*layout.tokens)[i] != '"'; ++i)
            text.push_back((*layout.tokens)[i]);
    } else {
        for (uint16_t c : node.text) {
            if (c == 0 || c == '"')
                break;
            text.push_back(c);
        }
    }
    auto put = [&](uint16_t code, int at, int kind) {
        if (canvas && canvas->drawChar)
            canvas->drawChar(canvas->ctx, code, at, y, size, 100, kind, layout.bold);
        return charWidth(layout, code, size, kind);
    };
    int kind = layout.fontKind;
    int cx = x;
    std::size_t i = 0;
    // The upright mark is not drawn but costs a quarter blank, as the italic mark does further on.
    if (!text.empty() && text[0] == kEqnUpright) {
        kind = kEqnFontUpright;
        cx += b / 4;
        i = 1;
    }
    // Minus one means no character yet, so the word's first one gets no gap here; the list has
    // already added it.
    int previous = -1;
    for (; i < text.size(); ++i) {
        const uint16_t c = text[i];
        if (c == kEqnItalic) {
            kind = kEqnFontItalic;
            cx += b / 4;
            continue;
        }
        // A quarter blank that leaves the previous class alone, so the class gap of the next
        // character is still added.
        if (c == '`') {
            cx += b / 4;
            continue;
        }
        const int cls = eqnCharClass(c);
        // In a=b with a blank of 360, the gaps are 360 * 5 / 18 = 100 before the sign and 360 * 6
        // / 18 = 120 after it.
        if (previous >= 0)
            cx += b * eqnSpacing(previous, cls) / 18;
        previous = cls;
        if (c >= kPrime && c <= kTriplePrime) {
            // The class gap comes once, before the first apostrophe; the rest follow without one.
            for (int n = 0; n <= c - kPrime; ++n)
                cx += put('\'', cx, kEqnFontItalic);
        } else {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // Italic applies to the unaccented Latin letters; digits, signs and other codes stay
            // upright even in italic mode.
            cx += put(c, cx, kind == kEqnFontItalic && letter ? kEqnFontItalic : kEqnFontUpright);
        }
    }
    return cx - x;
}

void layoutEqnVertical(EqnLayout& layout, int first) {
    const Extent e = verticalList(layout, first);
    // Node 0 is the root and holds the totals of the whole equation; an empty list leaves them at
    // 0.
    layout.pool->nodes[0].ascent = static_cast<int16_t>(e.ascent);
    layout.pool->nodes[0].descent = static_cast<int16_t>(e.descent);
}

void layoutEqnHorizontal(EqnLayout& layout, int first) {
    // Clamped before the cast, so a very long equation is stored as 32767 and not as a negative
    // width.
    layout.pool->nodes[0].width =
        static_cast<int16_t>(std::clamp(horizontalList(layout, first, false, nullptr), 0, 32767));
}

} // namespace qel
