// The bottom layer of the interface toolkit: interface characters in 8- and 16-pixel cells (the
// font through UiCharShape, the icons, the ellipsis), strings and centred strings at pixel
// positions, XOR highlighting of cells, and the nesting of the interface colours.
#pragma once

#include "base/text_code.h"
#include "gfx/rect.h"
#include "render/fonts/glyph_types.h"

#include <cstdint>

namespace qel {

inline constexpr int kUiCellHeight = 16;
inline constexpr int kUiLargeCellHeight = 24;
// The interface face's size in pixels at the forced 1:1 scale, and its pen's row in a cell: there
// the ink of Hangul, Hanja, kana and ASCII lies within the cell's 16 rows (the tallest syllables
// fill rows 0-15; an underscore, stacked accents and tall symbols are moved or drawn smaller).
inline constexpr int kUiCharSize = 15;
inline constexpr int kUiPenRow = 13;
inline constexpr int kUiMinCharSize = 8;    // the smallest a glyph is drawn to fit its cell
inline constexpr int kUiLargeCharSize = 25; // while a large character is drawn
inline constexpr int kEllipsisCode = 65535;
inline constexpr uint16_t kJohabEllipsisMark = 0x8451; // the jamo ㅁ standing for the ellipsis
// The mark as a byte text, for the end of a text cut to its field.
inline constexpr char kEllipsisMarkText[] = {static_cast<char>(kJohabEllipsisMark >> 8),
                                             static_cast<char>(kJohabEllipsisMark & 0xFF), 0};

// Attribute bits of drawUiChar and drawStrAt; the low 7 bits are character attributes.
enum UiAttr : int {
    kUiAttrHighlight = 0x80, // XOR the cell after drawing
    kUiAttrLarge = 0x8000,   // size 25, 24-pixel cells for codes above 0x3FFF
};

// Flags of drawStrAt.
enum DrawStrFlag : int {
    kStrWide = 0x01,        // 16-bit TextCode text; otherwise bytes (ASCII and Johab)
    kStrResetState = 0x02,  // start from the default drawing state
    kStrGrey = 0x04,        // disabled look
    kStrEllipsis = 0x08,    // 0x8451 draws the ellipsis glyph
    kStrTransparent = 0x10, // only the set pixels of glyphs are drawn
    kStrFillRow = 0x80,     // fill the whole row with the background first
    kStrKeepToRow = 0x100,  // clear x to right first, ink nowhere else (always so on the status row)
};

// The dialog, title-bar and picture colours.
inline constexpr int kDialogFg = 0;
inline constexpr int kDialogBg = 7;
inline constexpr int kTitleBarFg = 15;
inline constexpr int kTitleBarBg = 8;

struct UiScreenState {
    // UiCharShape: every font-drawn interface character. Colour 0 draws in the current
    // foreground; other colours are the document colours used for marked text.
    GlyphShape charShape;

    int colourDepth = 0; // nesting of pushUiColors
    int savedFg = 0;     // saved by the outermost push
    int savedBg = 0;

    bool titleColoursSaved = false;
    int titleFg = 0;
    int titleBg = 0;

    // saveUiColors: foreground, background, character colour and drawing mode.
    int logoFg = 0;
    int logoBg = 0;
    int logoCharColour = 0;
    int logoMode = 0;

    // Written by the add-on runner: the interface colours are left alone while a module runs.
    bool moduleRunning = false;

    // Told of each font-drawn character in a 16-row cell: before it is drawn, with its cell and
    // the box its glyph's ink takes where the glyph is placed (empty for a glyph without ink);
    // after it, with a null cell. Null unless a caller watches what the interface draws.
    void (*glyphWatch)(TextCode code, const Rect* cell, const Rect& ink) = nullptr;
};

// One per program: the screen is one display, and the interface draws its characters and colours on it.
extern UiScreenState g_uiScreen;

void resetUiScreen();

void setUiCharColor(int colour);

// One interface character whose cell top is baseline - 15: the blank as a background fill,
// codes 1-31 as icons, 65535 as the ellipsis, any other code through the font at 1:1 scale with
// its ink within the cell.
void drawUiChar(int code, int attr, int x, int baseline);

// A string from x to the right edge (inclusive) in one row at top; text is bytes or, with
// kStrWide, TextCode. Stops before a character that would pass the right edge and fills the
// rest of the row with the background.
void drawStrAt(int x, int right, int top, int attr, const void* text, int flags);
inline void drawStrAt(int x, int right, int top, int attr, const TextCode* text, int flags) {
    drawStrAt(x, right, top, attr, static_cast<const void*>(text), flags | kStrWide);
}

// Byte text centred between left and right at 8 pixels a byte.
void drawStrCentered(int left, int right, int top, int attr, const char* text);

// XORs a cell of 16 rows and the given width with foreground XOR background.
void invertCell(int x, int y, int w);

// The dialog colours (black on light grey), nested; the outermost pop restores the colours.
void pushUiColors();
void popUiColors();
// White on dark grey for title bars, or back.
void setTitleBarColors(bool on);
// Black on white for a picture, and back.
void saveUiColors();
void restoreUiColors();

} // namespace qel
