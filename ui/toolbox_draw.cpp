/*
 * Lays out and paints the band of command buttons under the menu bar, and answers which button a
 * screen point hits. drawToolbox() is the centre: it computes each button's position, stores it in
 * the entries of g_toolbox and, unless asked only to register, paints the face and label there.
 * findToolboxButton() reads those stored positions back, so a layout pass must come before it.
 * isInToolboxBand() works from the current settings and row count instead.
 */
#include "ui/toolbox.h"

#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "ui/key_input.h"
#include "ui/ui_screen.h"
#include "ui/win_frame.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

constexpr int kIconRows = kToolboxRowHeight;
constexpr int kMenuBarTotalHeight = 17;
constexpr int kIconPlaneBytes = 5;
constexpr int kIconRowBytes = 4 * kIconPlaneBytes;
constexpr int kBandColour = 7;

bool isShown() {
    return g_config.get(cfg::kToolbox) != 0;
}

// Below the menu bar (17 pixels with its bottom line) when it is shown.
int toolboxTop() {
    return g_keyInput.options.menuBarShown ? kMenuBarTotalHeight : 0;
}

// Our own button face: a raised bevel (sunken when pressed) over the band colour, 33 x 28.
std::vector<uint8_t> makeButtonIcon(bool pressed) {
    // A row holds its four colour planes one after another, five bytes each, leftmost pixel in the
    // top bit. Pixel x = 10 of row 1 in plane 2 is byte 1 * 20 + 2 * 5 + 1 = 31, mask 0x20.
    std::vector<uint8_t> bits(static_cast<std::size_t>(kIconRows * kIconRowBytes));
    auto put = [&](int x, int y, int colour) {
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t& byte = bits[static_cast<std::size_t>(y * kIconRowBytes + plane * kIconPlaneBytes + x / 8)];
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
            byte = static_cast<uint8_t>(colour >> plane & 1 ? byte | mask : byte & ~mask);
        }
    };
    const int light = pressed ? 8 : 15;
    const int dark = pressed ? 15 : 8;
    for (int y = 0; y < kIconRows; ++y) {
        for (int x = 0; x < kToolboxButtonWidth; ++x) {
            int colour = kBandColour;
            // The order settles the corners: the black right and bottom edges win over the bevel,
            // and the light side wins over the dark one. Row 0 and column 0 otherwise keep the
            // band colour.
            if (y == kIconRows - 1 || x == kToolboxButtonWidth - 1)
                colour = 0;
            else if (y == 1 || x == 1)
                colour = light;
            else if (y == kIconRows - 2 || x == kToolboxButtonWidth - 2)
                colour = dark;
            put(x, y, colour);
        }
    }
    return bits;
}

// The button's label: the first character of its list name, centred on the face.
void drawButtonLabel(const ToolboxEntry& entry, int x, int y) {
    const char* name = toolboxCmdTable()[static_cast<std::size_t>(entry.cmd)].listName;
    char label[3] = {name[0], 0, 0};
    // A first byte from 0x80 up starts a two-byte character, so its second byte must come along.
    // The cast is needed because char may be signed.
    if (static_cast<unsigned char>(name[0]) >= 0x80)
        label[1] = name[1];
    setUiCharColor(0);
    drawStrCentered(x + 1, x + kToolboxButtonWidth - 2, y + 5, 0, label);
}

} // namespace

void drawIcon(int x, int y, int width, int rows, int bytesPerRow, const uint8_t* bits) {
    const int planeBytes = bytesPerRow / 4;
    const bool onePlane = g_graphics.screen.planes <= 1;
    for (int row = 0; row < rows; ++row) {
        const uint8_t* line = bits + row * bytesPerRow;
        for (int px = 0; px < width && px / 8 < planeBytes; ++px) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane)
                colour |= (line[plane * planeBytes + px / 8] >> (7 - px % 8) & 1) << plane;
            // With one plane, the band colour and colours from 8 up become 0 and the rest 15, so a
            // button keeps its black edge while its bevel merges into the face.
            if (onePlane)
                colour = colour >= 8 || colour == kBandColour ? 0 : 15;
            vdPoint(x + px, y + row, colour);
        }
    }
}

void drawToolbox(int mode) {
    pushScreenCtx();
    ToolboxState& t = g_toolbox;
    g_docWindows.toolboxButtons = t.count;
    if (isShown() && t.count > 0) {
        const int top = toolboxTop();
        // At least one button per row, or the division and remainder below would fail on a very
        // narrow screen. At 640 pixels 19 fit, so button 20 lands at x = 33 in the second row.
        const int perRow = std::max(g_graphics.screen.width / kToolboxButtonWidth, 1);
        const int rows = getToolboxRows();
        const bool draw = (mode & kToolboxRegisterOnly) != kToolboxRegisterOnly;
        if (draw)
            vdFillRect(0, top, g_graphics.screen.width, rows * kToolboxRowHeight, kBandColour);
        static const std::vector<uint8_t> face = makeButtonIcon(false);
        for (int j = 0; j < t.count; ++j) {
            ToolboxEntry& entry = t.entries[static_cast<std::size_t>(j)];
            entry.x = static_cast<int16_t>(kToolboxButtonWidth * (j % perRow));
            entry.y = static_cast<int16_t>(top + kToolboxRowHeight * (j / perRow));
            if (draw) {
                drawIcon(entry.x, entry.y, kToolboxButtonWidth, kIconRows, kIconRowBytes, face.data());
                drawButtonLabel(entry, entry.x, entry.y);
            }
        }
        if (draw)
            vdLine(0, top + rows * kToolboxRowHeight, g_graphics.screen.width - 1, top + rows * kToolboxRowHeight, 0);
    }
    popDrawCtx(0);
}

void redrawToolbox() {
    drawToolbox(0);
}

bool isInToolboxBand(int x, int y) {
    const int top = toolboxTop();
    return isShown() && g_toolbox.count > 0 && x >= 0 && x < g_graphics.screen.width && y >= top &&
           y < top + getToolboxRows() * kToolboxRowHeight;
}

// Returns the button's index, or -1 for a hidden toolbox or a point on no button. The right and
// bottom bounds are exclusive, so neighbouring buttons never both match.
int findToolboxButton(int x, int y) {
    const ToolboxState& t = g_toolbox;
    if (!isShown())
        return -1;
    for (int j = 0; j < t.count; ++j) {
        const ToolboxEntry& e = t.entries[static_cast<std::size_t>(j)];
        if (x >= e.x && x < e.x + kToolboxButtonWidth && y >= e.y && y < e.y + kToolboxRowHeight)
            return j;
    }
    return -1;
}

} // namespace qel
