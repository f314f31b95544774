/*
 * Turns the script of an equation box into stored measures and, when an area is given, into ink.
 * The script is read from the text of the box's first cell and parsed into a node pool, and the
 * vertical and horizontal passes then size the nodes through a measuring callback. The root node's
 * totals become the box's content width, height and baseline. Measuring and drawing build their
 * character shapes in the same shaper, so glyphs are drawn with the sizes and fonts they were
 * measured with.
 */
#include "objects/eqn_format.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/char_metrics.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/eqn_layout.h"
#include "objects/frame_obj.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/font_manager.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

namespace qel {

using namespace qel::literals;

namespace {

// Room above the top and below the bottom of the equation, in percent of its base size.
constexpr int kEqnHeightExtra = 20;

int pickFont(int language) {
    for (const char* name : {"수식"_jh, "신명조"_jh}) {
        // Tried in order of preference; a negative index means the family is not registered for
        // that language.
        const int font = findFontIndex(name, language);
        if (font >= 0)
            return font;
    }
    return 0;
}

// The shape every character of the equation is measured and drawn in: the first character's
// shape with the equation fonts in the English, other-foreign and symbol slots.
struct EqnShaper {
    CharShape base;

    CharShape shapeFor(int size, int ratio, int fontKind, bool bold) const {
        CharShape shape = base;
        // The clamps keep the casts to the narrow fields from wrapping.
        shape.size = static_cast<int16_t>(std::clamp(size, 1, 32000));
        shape.widthRatios.fill(static_cast<uint8_t>(std::clamp(ratio, 1, 255)));
        // Letter spacing is zeroed so that gaps come from the layout alone, and the attributes are
        // replaced, not merged with those of the first character.
        shape.letterSpacings.fill(0);
        shape.attributes =
            static_cast<uint8_t>((bold ? kAttrBold : 0) | (fontKind == kEqnFontItalic ? kAttrItalic : 0));
        return shape;
    }
};

int measureChar(void* ctx, TextCode code, int size, int fontKind, bool bold) {
    const auto* shaper = static_cast<const EqnShaper*>(ctx);
    return getCharWidth(&code, shaper->shapeFor(size, 100, fontKind, bold));
}

// Draws at document positions moved by the area's origin and the equation's ascent.
struct EqnPen {
    const EqnShaper* shaper = nullptr;
    int colour = 0;
};

void drawChar(void* ctx, TextCode code, int x, int y, int size, int ratio, int fontKind, bool bold) {
    const auto* pen = static_cast<const EqnPen*>(ctx);
    drawDocChar(code, pen->shaper->shapeFor(size, ratio, fontKind, bold), x, y);
}

void drawLine(void* ctx, int x1, int y1, int x2, int y2, int thickness) {
    const auto* pen = static_cast<const EqnPen*>(ctx);
    drawDocLineEx(x1, y1, x2, y2, pen->colour, thickness, 100);
}

} // namespace

EqnFonts pickEqnFonts() {
    EqnFonts fonts{pickFont(kLangEnglish), pickFont(kLangForeign), pickFont(kLangSymbol)};
    OpenFont0(fonts.english, kLangEnglish);
    OpenFont0(fonts.foreign, kLangForeign);
    OpenFont0(fonts.symbols, kLangSymbol);
    return fonts;
}

int formatEqnObj(BoxObj* box, const EqnDrawArea* area) {
    // A box without a usable equation answers 0, like a success, and stays untouched.
    if (!box || box->boxKind != kBoxEquation || !box->cells || box->cellCount < 1 || !box->cells[0].text)
        return 0;
    std::unique_ptr<EqnParse> parse(new (std::nothrow) EqnParse);
    if (!parse)
        return 0;
    const ParaNode* ring = box->cells[0].text;
    // Zero-filled with room past the limit, so the script ends in a zero code.
    std::array<TextCode, kEqnScriptLimit + 16> script{};
    getEqnScript(ring, script.data(), 0, kEqnScriptLimit, 0);
    const int error = parseEqnScript(*parse, script.data());
    // Leaving before any field of the box is written keeps its earlier size.
    if (error)
        return error;

    EqnShaper shaper{getCharShape(getCharShapeAt(ring, 0))};
    const EqnFonts fonts = pickEqnFonts();
    shaper.base.fonts[kLangEnglish] = static_cast<uint8_t>(fonts.english);
    shaper.base.fonts[kLangForeign] = static_cast<uint8_t>(fonts.foreign);
    shaper.base.fonts[kLangSymbol] = static_cast<uint8_t>(fonts.symbols);

    EqnLayout layout;
    // The layout borrows the pool, the tokens and the shaper, which must outlive it.
    layout.pool = &parse->pool;
    layout.tokens = &parse->tokens;
    layout.baseSize = std::max<int>(shaper.base.size, 1);
    layout.measure.ctx = &shaper;
    layout.measure.charWidth = measureChar;
    const int first = parse->pool.nodes[0].next;
    layoutEqnVertical(layout, first);
    layoutEqnHorizontal(layout, first);

    const EqnNode& root = parse->pool.nodes[0];
    const int ascent = mulDivRound(layout.baseSize, root.ascent, 100);
    // Node ascents and descents are percentages of the base size, with descent negative below the
    // baseline. With base 1000, ascent 155 and descent -59, the height is 1000 * (155 + 59 + 20) /
    // 100 = 2340. The root's width needs no conversion, as it is summed from measured glyph
    // widths.
    const int height = mulDivRound(layout.baseSize, root.ascent - root.descent + kEqnHeightExtra, 100);
    const int width = root.width;
    if (!(box->flags & kFrameFitToLine))
        box->contentWidth = static_cast<int16_t>(width);
    box->contentHeight = static_cast<int16_t>(height);
    box->baseline = static_cast<int16_t>(ascent);

    if (area) {
        const int across = area->editorPane ? area->width : box->contentWidth;
        // An equation larger than the area starts at its left or top edge instead of at a negative
        // offset.
        const int dx = std::max((across - width) / 2, 0);
        const int dy = std::max((area->height - height) / 2, 0);
        // The pen's colour serves the lines; characters carry theirs in the shape.
        EqnPen pen{&shaper, shaper.base.charColour};
        EqnCanvas canvas{&pen, drawChar, drawLine};
        layout.scale = 100;
        layout.fontKind = kEqnFontItalic;
        layout.bold = false;
        drawEqnList(layout, canvas, first, area->x + dx, area->y + dy + ascent);
    }
    return 0;
}

} // namespace qel
