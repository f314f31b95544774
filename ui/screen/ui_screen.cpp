#include "ui/screen/ui_screen.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "core/char_metrics.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "ui/toolkit/icon_font.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

constexpr TextCode kLastStandardHanja = 0x5317; // beyond: the extension Hanja, marked when large
constexpr int kExtHanjaColour = 2;
constexpr int kHalfCellPixels = 8;
constexpr uint16_t kJohabExtArea = 0xD900; // Johab Hanja and symbols start above it

UiScreenState makeInitialUiScreen() {
    UiScreenState state;
    state.charShape.size = kUiCharSize;
    return state;
}

bool coloursLocked() {
    return g_graphics.screen.planes == 1 || g_uiScreen.moduleRunning;
}

// A one-bit icon or the ellipsis in the foreground and background of the current state. The
// disabled look thins a glyph already in the grey colour, and greys any other.
void putUiBitmap(const uint8_t* bits, int bytes, int width, int x, int top) {
    GraphicsState& g = g_graphics;
    if (g.current.mode != kDrawGrey) {
        vdPutBits(bits, x, top, width, kUiCellHeight);
        return;
    }
    if (g.current.fg == g.greyColour) {
        std::array<uint8_t, 2 * kEllipsisSize> thinned{};
        const int bytesPerRow = width / 8;
        for (int i = 0; i < bytes; ++i) {
            const bool oddRow = (i / bytesPerRow) % 2 != 0;
            thinned[static_cast<std::size_t>(i)] = bits[i] & (oddRow ? 0xAA : 0x55);
        }
        vdPutBits(thinned.data(), x, top, width, kUiCellHeight);
        return;
    }
    const int savedFg = g.current.fg;
    g.current.fg = g.greyColour;
    vdPutBits(bits, x, top, width, kUiCellHeight);
    g.current.fg = savedFg;
}

// The interface writes Latin in the installation's fixed-width face when it has one (its style
// files are opened on first use, as a document's fonts are).
int interfaceLatinFont() {
    const int font = findFontIndex("고정폭"_jh, kLangEnglish);
    return font >= 0 && OpenFont0(font, kLangEnglish) ? font : 0;
}

// The box of the set pixels of a code's glyph in a shape, drawn with its pen at (x, y).
Rect placedInk(TextCode code, const GlyphShape& shape, int x, int y) {
    const GlyphImage* glyph = getShapeGlyph(code, &shape);
    int left = glyph->width, right = -1, top = glyph->height, bottom = -1;
    const int rowBytes = (glyph->width + 7) / 8;
    for (int r = 0; glyph->bits && r < glyph->height; ++r)
        for (int c = 0; c < glyph->width; ++c)
            if (glyph->bits[r * rowBytes + c / 8] & (0x80 >> (c % 8))) {
                left = std::min(left, c), right = std::max(right, c);
                top = std::min(top, r), bottom = std::max(bottom, r);
            }
    if (right < 0)
        return Rect{};
    return Rect{x + glyph->xOffset + left, y - glyph->yOffset + top, right - left + 1, bottom - top + 1};
}

// The pen row that puts a code's ink within the cell's rows, the shape's size set for it: the
// interface size at the pen's own row when the ink fits there, else moved up or down into the
// cell, else a smaller size. A glyph too tall even at the smallest size is cut at the cell.
int fitGlyphRows(TextCode code, GlyphShape& shape, int x, int y, const Rect& cell) {
    for (int size = kUiCharSize; size >= kUiMinCharSize; --size) {
        shape.size = size;
        const Rect ink = placedInk(code, shape, x, y);
        if (ink.w == 0)
            return y;
        if (ink.h > cell.h)
            continue;
        if (ink.y < cell.y)
            return y + (cell.y - ink.y);
        if (ink.y + ink.h > cell.y + cell.h)
            return y - (ink.y + ink.h - (cell.y + cell.h));
        return y;
    }
    shape.size = kUiCharSize;
    return y;
}

// A cell whose last rows lie below the screen (the status row's) shows the ink of a glyph that
// fits the rows above: such a glyph is moved up into them. A taller one stays cut.
int fitShownRows(TextCode code, const GlyphShape& shape, int x, int y, const Rect& cell) {
    const int shownBottom = g_graphics.screen.height - g_graphics.current.originY;
    if (cell.y + cell.h <= shownBottom)
        return y;
    const Rect ink = placedInk(code, shape, x, y);
    const int below = ink.y + ink.h - shownBottom;
    if (ink.w == 0 || below <= 0 || ink.h > shownBottom - cell.y)
        return y;
    return y - below;
}

// A glyph of the font in UiCharShape at 1:1 scale (the document zoom must not apply). Colour 0
// stands for the current foreground, so title bars and dialogs keep their own text colour.
void drawFontChar(TextCode code, int attr, int x, int baseline) {
    UiScreenState& ui = g_uiScreen;
    GraphicsState& g = g_graphics;
    ui.charShape.attributes = static_cast<uint8_t>(attr & 0x7F);
    ui.charShape.fonts[kLangEnglish] = static_cast<uint8_t>(interfaceLatinFont());
    const DevScale savedScale = g_devScale;
    g_devScale.xNum = g_devScale.xDen = g_devScale.yNum = g_devScale.yDen = 1;
    g_devScale.equal = true;

    int y = baseline - (kUiCellHeight - 1) + kUiPenRow;
    const bool large = (attr & kUiAttrLarge) != 0;
    if (large) {
        ui.charShape.size = kUiLargeCharSize;
        y = baseline + 5;
        if (code > kLastStandardHanja && code < kFirstHangulCode)
            ui.charShape.colour = kExtHanjaColour;
    }
    // A half-width character keeps to its 8-pixel cell, so that no neighbour is drawn over and
    // text sized by its cells shows whole: a glyph that would advance further is narrowed.
    const auto language = static_cast<std::size_t>(getCodeLang(code));
    const uint8_t savedRatio = ui.charShape.ratios[language];
    if (getScreenCharCells(code) == 1) {
        const int advance = getShapeCharWidth(code, &ui.charShape);
        if (advance > kHalfCellPixels)
            ui.charShape.ratios[language] = static_cast<uint8_t>(std::max(1, savedRatio * kHalfCellPixels / advance));
    }
    const int savedColour0 = g.docColours[0];
    if (ui.charShape.colour == 0)
        g.docColours[0] = g.current.fg;
    if (large) {
        drawCharGlyph(code, &ui.charShape, x, y);
    } else {
        // The glyph is placed so that its ink lies within its cells' rows; what still reaches past
        // their edges (sideways) is cut there: in copy mode its box would paint the background
        // over the neighbours' pixels.
        const Rect cells{x, baseline - (kUiCellHeight - 1), getScreenCharWidth(code), kUiCellHeight};
        y = fitGlyphRows(code, ui.charShape, x, y, cells);
        y = fitShownRows(code, ui.charShape, x, y, cells);
        if (ui.glyphWatch)
            ui.glyphWatch(code, &cells, placedInk(code, ui.charShape, x, y));
        drawCharGlyphWithin(code, &ui.charShape, x, y, cells);
        if (ui.glyphWatch)
            ui.glyphWatch(code, nullptr, Rect{});
    }
    g.docColours[0] = savedColour0;
    ui.charShape.ratios[language] = savedRatio;
    if (large && code > kLastStandardHanja && code < kFirstHangulCode)
        ui.charShape.colour = 0;

    ui.charShape.size = kUiCharSize;
    g_devScale = savedScale;
}

// One character of a byte or TextCode string at p; advances p. 0 ends the string.
TextCode nextStrCode(const uint8_t*& bytes, const TextCode*& wide) {
    if (wide)
        return *wide ? *wide++ : 0;
    const uint8_t lead = *bytes;
    if (lead < 0x80) {
        if (lead)
            ++bytes;
        return lead;
    }
    const uint8_t trail = bytes[1];
    if (trail <= 32)
        return 0;
    bytes += 2;
    const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
    return code > kJohabExtArea ? convCharFromExtOf(code, kExtCodeJohab) : code;
}

// Narrows the clip of the current state to a rectangle of its coordinates.
void narrowClipTo(int x, int y, int w, int h) {
    const DrawState& c = g_graphics.current;
    const int left = std::max(x, c.clipX), top = std::max(y, c.clipY);
    const int right = std::min(x + w, c.clipX + c.clipW), bottom = std::min(y + h, c.clipY + c.clipH);
    setDrawClip(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

} // namespace

UiScreenState g_uiScreen = makeInitialUiScreen();

void resetUiScreen() {
    g_uiScreen = makeInitialUiScreen();
}

void setUiCharColor(int colour) {
    g_uiScreen.charShape.colour = static_cast<uint8_t>(colour);
}

void drawUiChar(int code, int attr, int x, int baseline) {
    const int top = baseline - 15;
    if (code == 32) {
        vdFillRect(x, top, 8, kUiCellHeight, g_graphics.current.bg);
    } else if (const IconGlyph* icon = getIconGlyph(code)) {
        putUiBitmap(icon->data(), kIconHeight, kIconWidth, x, top);
    } else if (code == kEllipsisCode) {
        putUiBitmap(kEllipsisGlyph.data(), static_cast<int>(kEllipsisGlyph.size()), kEllipsisSize, x, top);
    } else if (code > 0 && code < 0x10000) {
        drawFontChar(static_cast<TextCode>(code), attr, x, baseline);
    }
    if (attr & kUiAttrHighlight)
        vdXorRect(x, top, code == kEllipsisCode ? kEllipsisSize : getScreenCharWidth(static_cast<TextCode>(code)),
                  kUiCellHeight);
}

void drawStrAt(int x, int right, int top, int attr, const void* text, int flags) {
    GraphicsState& g = g_graphics;
    const bool onStatusRow = g.statusLineShown && top == g.statusLineTop;
    if (onStatusRow)
        pushUiColors();
    const bool large = (attr & kUiAttrLarge) != 0;
    const int cellHeight = large ? kUiLargeCellHeight : kUiCellHeight;
    pushDrawCtx();
    if (flags & kStrResetState)
        g.current = g.defaultState;
    g.current.mode = (flags & kStrGrey) ? kDrawGrey : (flags & kStrTransparent) ? kDrawTransparent : kDrawCopy;
    // A field of the status row, or one that asks for it, is cleared whole before its text and
    // keeps the glyphs' ink to what was cleared: a later text drawn there covers all of this one.
    const bool keepToRow = onStatusRow || (flags & kStrKeepToRow) != 0;
    if (keepToRow)
        narrowClipTo(x, top, right - x + 1, cellHeight);
    const bool prefilled = keepToRow || (flags & kStrFillRow) != 0;
    if (prefilled)
        vdFillRect(x, top, right - x + 1, cellHeight, g.current.bg);

    const uint8_t* bytes = (flags & kStrWide) ? nullptr : static_cast<const uint8_t*>(text);
    const TextCode* wide = (flags & kStrWide) ? static_cast<const TextCode*>(text) : nullptr;
    if (text) {
        for (;;) {
            int code = nextStrCode(bytes, wide);
            if (code == 0)
                break;
            if ((flags & kStrEllipsis) && code == kJohabEllipsisMark)
                code = kEllipsisCode;
            const int advance = large && code > 0x3FFF && code != kEllipsisCode ? 24
                                : code == kEllipsisCode                         ? kEllipsisSize
                                                        : getScreenCharWidth(static_cast<TextCode>(code));
            if (x + std::min(advance, 16) - 1 > right)
                break;
            if (code == 32 && (attr & 0xFF) == 0) {
                if (!prefilled)
                    vdFillRect(x, top, 8, cellHeight, g.current.bg);
            } else {
                drawUiChar(code, attr, x, top + 15);
            }
            x += advance;
        }
    }
    if (!prefilled && x <= right)
        vdFillRect(x, top, right - x + 1, cellHeight, g.current.bg);
    popDrawCtx(0);
    if (onStatusRow)
        popUiColors();
}

void drawStrCentered(int left, int right, int top, int attr, const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    const int offset = (right - left - 8 * n + 1) / 2;
    drawStrAt(left + offset, right, top, attr, text, 0);
}

void invertCell(int x, int y, int w) {
    vdXorRect(x, y, w, kUiCellHeight);
}

void pushUiColors() {
    if (coloursLocked())
        return;
    UiScreenState& ui = g_uiScreen;
    DrawState& c = g_graphics.current;
    if (ui.colourDepth++ == 0) {
        ui.savedFg = c.fg;
        ui.savedBg = c.bg;
    }
    c.fg = kDialogFg;
    c.bg = kDialogBg;
}

void popUiColors() {
    UiScreenState& ui = g_uiScreen;
    if (coloursLocked() || ui.colourDepth == 0)
        return;
    if (--ui.colourDepth == 0) {
        g_graphics.current.fg = ui.savedFg;
        g_graphics.current.bg = ui.savedBg;
    }
}

void setTitleBarColors(bool on) {
    if (coloursLocked())
        return;
    UiScreenState& ui = g_uiScreen;
    DrawState& c = g_graphics.current;
    if (on) {
        ui.titleFg = c.fg;
        ui.titleBg = c.bg;
        ui.titleColoursSaved = true;
        c.fg = kTitleBarFg;
        c.bg = kTitleBarBg;
    } else if (ui.titleColoursSaved) {
        c.fg = ui.titleFg;
        c.bg = ui.titleBg;
        ui.titleColoursSaved = false;
    }
}

void saveUiColors() {
    UiScreenState& ui = g_uiScreen;
    DrawState& c = g_graphics.current;
    ui.logoFg = c.fg;
    ui.logoBg = c.bg;
    ui.logoCharColour = ui.charShape.colour;
    ui.logoMode = c.mode;
    c.fg = 0;
    c.bg = 15;
    c.mode = kDrawCopy;
    ui.charShape.colour = 0;
}

void restoreUiColors() {
    UiScreenState& ui = g_uiScreen;
    DrawState& c = g_graphics.current;
    c.fg = ui.logoFg;
    c.bg = ui.logoBg;
    c.mode = ui.logoMode;
    ui.charShape.colour = static_cast<uint8_t>(ui.logoCharColour);
}

const IconGlyph* getIconGlyph(int code) {
    if (code < 1 || code > kIconCount)
        return nullptr;
    return &kIconFont[static_cast<std::size_t>(code - 1)];
}

} // namespace qel
