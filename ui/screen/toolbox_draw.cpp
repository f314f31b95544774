/*
 * Lays the toolbox buttons out in rows below the menu bar, paints them and ties each one to a
 * mouse zone. drawToolbox works out every button's place and stores it in the entry, and
 * single-button drawing and hit testing rely on those stored places, so it must run after any
 * change to the entries. A click reaches its command through the entry's address, which the zone
 * carries.
 */
#include "ui/screen/toolbox.h"

#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/mouse/mouse_zones.h"
#include "ui/screen/toolbox_icons.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>

namespace qel {

namespace {

// A picture holds 28 rows of 20 bytes, so a row height above 28 would read past its 560 bytes.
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

// A button's command picture, raised or pressed, at its place.
void drawButtonAt(const ToolboxEntry& entry, bool pressed) {
    // A number outside the table falls back to picture 0, which keeps the icon index within 0 to
    // 119.
    const int cmd = entry.cmd >= 0 && entry.cmd < kToolboxCmdCount ? entry.cmd : 0;
    drawIcon(entry.x, entry.y, kToolboxButtonWidth, kIconRows, kIconRowBytes, toolboxIcon(cmd, pressed).data());
}

// The argument points at a slot of g_toolbox.entries, so the click runs whatever command that slot
// holds at that moment.
void runButtonZone(void* arg) {
    runToolboxEntry(*static_cast<const ToolboxEntry*>(arg));
}

} // namespace

// Plane 0 supplies bit 0 of the colour, and the highest bit of a byte is the leftmost pixel. With
// 5-byte planes, pixel 10 is bit 5 of byte 1 in each plane. On a one-plane screen, colour 7 and
// those from 8 up become 0, the rest 15.
void drawIcon(int x, int y, int width, int rows, int bytesPerRow, const uint8_t* bits) {
    const int planeBytes = bytesPerRow / 4;
    const bool onePlane = g_graphics.screen.planes <= 1;
    for (int row = 0; row < rows; ++row) {
        const uint8_t* line = bits + row * bytesPerRow;
        for (int px = 0; px < width && px / 8 < planeBytes; ++px) {
            int colour = 0;
            for (int plane = 0; plane < 4; ++plane)
                colour |= (line[plane * planeBytes + px / 8] >> (7 - px % 8) & 1) << plane;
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
    // Done before the visibility test, so a hidden or empty toolbox registers no buttons.
    clearMouseZones();
    if (isShown() && t.count > 0) {
        const int top = toolboxTop();
        // At least one button per row, since perRow is a divisor below.
        const int perRow = std::max(g_graphics.screen.width / kToolboxButtonWidth, 1);
        const int rows = getToolboxRows();
        const bool draw = (mode & kToolboxRegisterOnly) != kToolboxRegisterOnly;
        if (draw)
            vdFillRect(0, top, g_graphics.screen.width, rows * kToolboxRowHeight, kBandColour);
        for (int j = 0; j < t.count; ++j) {
            ToolboxEntry& entry = t.entries[static_cast<std::size_t>(j)];
            // With 16 buttons to a row, for example, button 17 lands in column 1 of row 1.
            entry.x = static_cast<int16_t>(kToolboxButtonWidth * (j % perRow));
            entry.y = static_cast<int16_t>(top + kToolboxRowHeight * (j / perRow));
            if (draw)
                drawButtonAt(entry, false);
            addMouseZone(entry.x, entry.y, kToolboxButtonWidth - 1, kToolboxRowHeight - 1, kToolboxZoneBase + j,
                         runButtonZone, &entry, kZoneTipToolbox);
        }
        if (draw)
            vdLine(0, top + rows * kToolboxRowHeight, g_graphics.screen.width - 1, top + rows * kToolboxRowHeight, 0);
    }
    popDrawCtx(0);
}

void drawToolboxButton(int button, bool pressed) {
    if (button < 0 || button >= g_toolbox.count)
        return;
    pushScreenCtx();
    drawButtonAt(g_toolbox.entries[static_cast<std::size_t>(button)], pressed);
    popDrawCtx(0);
}

void redrawToolbox() {
    drawToolbox(0);
}

// Hidden buttons keep their old places, hence the visibility test first. Right and bottom edges
// are excluded, so a point on a shared border belongs to one button.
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
