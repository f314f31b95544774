/*
 * Keeps nested boxes on the screen as a stack held in g_popups. Opening fits the rectangle to the
 * screen, then saves the drawing context, the pixels under a framed box and the colours, and
 * leaves the viewport on the box's inside; closing undoes this for the top entry in reverse order.
 * Every open call needs its own close call, even one refused because the stack was full. While
 * hitTestActive is set nothing is pushed or popped, so it must not change between the two calls.
 */
#include "ui/toolkit/popup_box.h"

#include "gfx/graphics.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

constexpr int kTooltipHeight = 22;
constexpr int kTooltipCapWidth = 8;
constexpr int kTooltipColour = 14;

// The rounded ends of a tooltip label: per row the first column of the cap that lies inside a
// circle of diameter 22 whose centre is 11 pixels in from the label's end.
int capInsetOfRow(int row) {
    constexpr int kRadius2 = 11 * 11 * 4; // in half pixels
    // Doubled coordinates turn pixel centres into whole numbers. Row 1 gives dy = -19, which
    // leaves 484 - 361 = 123 for dx * dx, so the first column inside is 5 (dx = -11).
    const int dy = 2 * row + 1 - kTooltipHeight;
    for (int x = 0; x < kTooltipCapWidth; ++x) {
        const int dx = 2 * x + 1 - 2 * 11;
        if (dx * dx + dy * dy <= kRadius2)
            return x;
    }
    // Rows 0 and 21 end here: even column 7 lies outside the circle, so the cap is empty there and
    // the straight edge starts beside it.
    return kTooltipCapWidth;
}

// The outline and fill of one cap as one-bit rows; mirrored for the right end.
void makeCap(bool right, std::array<uint8_t, kTooltipHeight>& outline, std::array<uint8_t, kTooltipHeight>& fill) {
    for (int row = 0; row < kTooltipHeight; ++row) {
        const int inset = capInsetOfRow(row);
        uint8_t inside = 0;
        for (int x = inset; x < kTooltipCapWidth; ++x)
            inside |= static_cast<uint8_t>(0x80 >> x);
        uint8_t edge = inset < kTooltipCapWidth ? static_cast<uint8_t>(0x80 >> inset) : 0;
        if (row == 0 || row == kTooltipHeight - 1)
            edge = inside;
        // Fill and outline share no pixel. With inset 1, inside is 0x7F, edge 0x40 and body 0x3F;
        // mirrored they become 0x02 and 0xFC.
        uint8_t body = static_cast<uint8_t>(inside & ~edge);
        if (right) {
            auto mirror = [](uint8_t b) {
                uint8_t m = 0;
                for (int i = 0; i < 8; ++i)
                    if (b & (1 << i))
                        m |= static_cast<uint8_t>(0x80 >> i);
                return m;
            };
            edge = mirror(edge);
            body = mirror(body);
        }
        outline[static_cast<std::size_t>(row)] = edge;
        fill[static_cast<std::size_t>(row)] = body;
    }
}

void drawTooltipFrame(int x1, int y1, int x2) {
    GraphicsState& g = g_graphics;
    vdFillRect(x1 + kTooltipCapWidth, y1, x2 - x1 - 2 * kTooltipCapWidth + 1, kTooltipHeight, kTooltipColour);
    vdLine(x1 + kTooltipCapWidth, y1, x2 - kTooltipCapWidth, y1, 0);
    vdLine(x1 + kTooltipCapWidth, y1 + kTooltipHeight - 1, x2 - kTooltipCapWidth, y1 + kTooltipHeight - 1, 0);
    const int savedFg = g.current.fg;
    const int savedMode = g.current.mode;
    // Clear bits must leave the screen alone, or the corners would lose their background and the
    // outline pass would wipe the fill.
    g.current.mode = kDrawTransparent;
    for (bool right : {false, true}) {
        std::array<uint8_t, kTooltipHeight> outline{}, fill{};
        makeCap(right, outline, fill);
        const int x = right ? x2 - kTooltipCapWidth + 1 : x1;
        if (g.screen.planes > 1) {
            g.current.fg = kTooltipColour;
            vdPutBits(fill.data(), x, y1, kTooltipCapWidth, kTooltipHeight);
        }
        g.current.fg = 0;
        vdPutBits(outline.data(), x, y1, kTooltipCapWidth, kTooltipHeight);
    }
    g.current.fg = savedFg;
    g.current.mode = savedMode;
}

// Pushes an entry, saves the screen when asked, draws the frame and enters the inside.
void pushPopup(int x1, int y1, int x2, int y2, bool framed) {
    PopupState& p = g_popups;
    PopupEntry& e = p.entries[static_cast<std::size_t>(++p.depth)];
    // The saved area reaches one pixel past x2 and y2, to take in the shadow as well as the frame.
    e = PopupEntry{x1, y1, x2 - x1 + 2, y2 - y1 + 2, 0};
    pushScreenCtx();
    if (framed)
        e.save = saveScreenRect(e.x, e.y, e.width, e.height);
    pushUiColors();
    if (framed) {
        const DrawState& c = g_graphics.current;
        if (p.tooltipStyle) {
            drawTooltipFrame(x1, y1, x2);
        } else {
            drawShadowRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, c.fg);
            vdFillRect(x1 + 1, y1 + 1, x2 - x1 - 1, y2 - y1 - 1, c.bg);
        }
    }
    setViewport(x1 + 1, y1 + 1, x2 - x1 - 1, y2 - y1 - 1);
}

bool stackFull() {
    if (g_popups.depth + 1 < kMaxPopups)
        return false;
    // Counted so that the matching closePopup does not close the box below.
    ++g_popups.refused;
    return true;
}

} // namespace

int openPopup(int x1, int y1, int x2, int y2) {
    if (g_graphics.hitTestActive)
        return 0;
    const int screenW = g_graphics.screen.width;
    const int screenH = g_graphics.screen.height;
    // With a zero corner, x2 and y2 are a size to centre: 200 by 100 on a 640 by 480 screen opens
    // at (220, 190).
    if (x1 == 0 && y1 == 0) {
        const int w = x2, h = y2;
        x1 = (screenW - w) / 2;
        y1 = (screenH - h) / 2;
        x2 = x1 + w;
        y2 = y1 + h;
    }
    int shift = 0;
    if (y2 >= screenH) {
        // The shift is how far the box moves up, returned so that callers can follow it. On 480
        // rows, a box from 400 to 500 moves by 21 to end at 479; one too tall starts at row 0 and
        // is cut.
        shift = y2 - y1 < screenH ? y2 - screenH + 1 : y1;
        y1 -= shift;
        y2 = std::min(y2 - shift, screenH - 1);
    }
    if (x2 >= screenW) {
        // A box narrower than the screen moves left whole; a wider one starts at the left edge
        // and is cut a little short of the right one.
        if (x2 - x1 < screenW) {
            const int dx = x2 - screenW + 1;
            x1 -= dx;
            x2 -= dx;
        } else {
            x2 = std::min(x2 - x1, screenW - 5);
            x1 = 0;
        }
    }
    if (stackFull())
        return 0;
    pushPopup(x1, y1, x2, y2, true);
    return shift;
}

int openPopupRect(int x1, int y1, int x2, int y2, bool framed) {
    if (g_graphics.hitTestActive)
        return 0;
    const int screenH = g_graphics.screen.height;
    int shift = 0;
    if (!framed) {
        if (y2 >= screenH) {
            const int height = y2 - y1 + 1;
            // An unframed area that overruns the bottom is centred vertically: on 480 rows, 400 to
            // 499 becomes 190 to 289, a shift of 210.
            const int bottom = height > screenH ? y2 - y1 : screenH - 1 - (screenH - height) / 2;
            shift = y2 - bottom;
            y1 -= shift;
            y2 = std::min(y2 - shift, screenH - 1);
        }
    } else {
        y2 = std::min(y2, screenH);
    }
    if (stackFull())
        return 0;
    pushPopup(x1, y1, x2, y2, framed);
    return shift;
}

int closePopup(int value) {
    PopupState& p = g_popups;
    if (g_graphics.hitTestActive)
        return value;
    // Refused opens are the innermost ones, so they are used up before a real entry is popped.
    if (p.refused > 0) {
        --p.refused;
        return value;
    }
    if (p.depth < 0)
        return value;
    popUiColors();
    const PopupEntry e = p.entries[static_cast<std::size_t>(p.depth--)];
    // The saved rectangle is larger than the popup's viewport, so that viewport has to go before
    // the pixels are put back.
    g_graphics.current = g_graphics.defaultState;
    if (e.save) {
        restoreScreenRect(e.save, e.x, e.y, e.width, e.height);
        freeScreenRect(e.save);
    }
    popDrawCtx(0);
    return value;
}

int openTitledPopup(int x1, int y1, int x2, int y2, const char* title, const char* help) {
    const int shift = openPopup(x1, y1, x2, y2);
    const DrawState& c = g_graphics.current;
    const int inner = c.clipW;
    const int height = y2 - y1;
    if (title) {
        setTitleBarColors(true);
        vdFillRect(0, 0, inner, 18, g_graphics.current.bg);
        drawStrCentered(0, inner - 1, 1, 0, title);
        setTitleBarColors(false);
        vdLine(0, 18, inner - 1, 18, g_graphics.current.fg);
    }
    if (help) {
        drawStrCentered(0, inner - 1, height - 17, 0, help);
        vdLine(0, height - 18, inner - 1, height - 18, g_graphics.current.fg);
    }
    return shift;
}

} // namespace qel
