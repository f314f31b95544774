/*
 * Keeps a list of screen rectangles and one pointer position, and from them decides which
 * rectangle takes a press and which shows a tip. A press enters through clickMouseZone, which
 * copies the pointer from the last mouse key, lets trackPress follow the button and runs the
 * callback when the press ends inside. Motion enters through the hook set by
 * installMouseZoneHooks, which stores the pointer and polls the tips. The list is searched from
 * the front, so where rectangles overlap, the one registered earlier wins.
 */
#include "ui/mouse/mouse_zones.h"

#include "base/clock.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/popup_stack.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/screen/toolbox.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"
#include "ui/toolkit/win_frame.h"

#include <cstring>

namespace qel {

MouseZoneState g_mouseZones;

namespace {

constexpr int kAddonBarWidth = 37;
constexpr int kTipHeight = 21;
constexpr int kTipPadding = 20;
constexpr int kTipTextX = 8;
constexpr int kTipTextY = 2;
constexpr int kTipBelowPointer = 16;
constexpr int kTipBesideZone = 8;
constexpr int kTipColour = 14;

// What a tracked press reads: the buttons and drags; a release or a press of the other button
// (every kind with bit 0x04) ends it.
constexpr uint32_t kTrackedKinds = inputKindBit(kEvButton1Press) | inputKindBit(kEvButton1Release) |
                                   inputKindBit(kEvButton3Press) | inputKindBit(kEvButton3Release) |
                                   inputKindBit(kEvDrag1) | inputKindBit(kEvDrag3);

bool endsPress(int kind) {
    return (kind & 0x04) != 0;
}

int findZone(int32_t id) {
    const auto& zones = g_mouseZones.zones;
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (zones[i].id == id)
            return static_cast<int>(i);
    return -1;
}

bool ptrInZone(const MouseZone& z) {
    return isPtrInRect(z.x, z.y, z.x + z.w, z.y + z.h);
}

// The text width of Johab bytes in the interface font: 8 pixels a byte.
int tipTextWidth(const char* text) {
    return static_cast<int>(std::strlen(text)) * 8;
}

// The type behind arg depends on tipKind: plain text for kZoneTipText, otherwise a ToolboxEntry
// whose command selects the text. Callers must rule out a null arg and other kinds first, as
// showZoneTip does.
const char* tipText(const MouseZone& z) {
    if (z.tipKind == kZoneTipText)
        return static_cast<const char*>(z.arg);
    const auto* entry = static_cast<const ToolboxEntry*>(z.arg);
    if (entry->cmd < 0 || entry->cmd >= kToolboxCmdCount)
        return nullptr;
    return toolboxCmdTable()[static_cast<std::size_t>(entry->cmd)].tip;
}

// The pointer must rest kZoneTipDelayMs on the monotonic clock; the wait sleeps in the front end
// until input arrives or the time is up. False when input arrived first.
bool waitTipDelay() {
    // The deadline is fixed before the loop, so a wake that leaves no key pending only sleeps for
    // the remainder: woken after 100 ms, the next wait is at most 150 ms.
    const int64_t due = monotonicMillis() + kZoneTipDelayMs;
    for (;;) {
        if (isKeyPending())
            return false;
        const int64_t left = due - monotonicMillis();
        if (left <= 0)
            return true;
        if (!inputCanArrive())
            return true;
        waitForInput(static_cast<int>(left));
    }
}

// Leaves tipShown set on purpose: pollZoneTips reads it as "tips are already up" and opens the
// next zone's tip without a new delay. Callers that are done with tips clear it themselves.
void closeShownTip() {
    MouseZoneState& m = g_mouseZones;
    if (m.tipShown && m.tipZone >= 0) {
        m.tipZone = -1;
        closePopup(0);
    }
}

} // namespace

void resetMouseZones() {
    g_mouseZones = MouseZoneState{};
}

void installMouseZoneHooks() {
    KeyInputHooks& k = g_keyInput.hooks;
    k.zoneTipShown = [] { return g_mouseZones.tipShown; };
    k.pointerMotion = [](int x, int y) {
        g_mouseZones.ptrX = x;
        g_mouseZones.ptrY = y;
        pollZoneTips();
    };
    k.closeZoneTip = [] { closeZoneTip(0); };
}

void addMouseZone(int x, int y, int w, int h, int32_t id, ZoneCallback callback, void* arg, int tipKind) {
    const MouseZone zone{x, y, w, h, id, arg, callback, tipKind};
    const int at = findZone(id);
    if (at >= 0) {
        // Overwriting in place keeps the zone's index, which tipZone may hold, and its rank where
        // zones overlap.
        g_mouseZones.zones[static_cast<std::size_t>(at)] = zone;
        return;
    }
    g_mouseZones.zones.push_back(zone);
}

void clearMouseZones() {
    // Must come before the list is emptied, since tipZone is an index into it.
    closeZoneTip(0);
    g_mouseZones.tipShown = false;
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<MouseZone>().swap(g_mouseZones.zones);
}

bool isPtrInRect(int x1, int y1, int x2, int y2) {
    const MouseZoneState& m = g_mouseZones;
    // With both edges included, a zone at x 10 with w 5 covers columns 10 to 15, and zones placed
    // edge to edge share a column.
    return x1 <= m.ptrX && m.ptrX <= x2 && y1 <= m.ptrY && m.ptrY <= y2;
}

void syncPointerWithMouseKey() {
    g_mouseZones.ptrX = g_keyInput.mouseX;
    g_mouseZones.ptrY = g_keyInput.mouseY;
}

bool isOnAddonBar(int x, int y) {
    if (!g_config.get(cfg::kAddonBar))
        return false;
    const int top = g_keyInput.options.menuBarShown ? kMenuBarRows : 0;
    const int width = g_graphics.screen.width;
    const int bottom = g_graphics.screen.height - (g_graphics.statusLineShown ? kStatusLineHeight : 0);
    return width - kAddonBarWidth <= x && x <= width && top <= y && y <= bottom;
}

bool clickMouseZone() {
    MouseZoneState& m = g_mouseZones;
    syncPointerWithMouseKey();
    // The callback may register or clear zones: work on the zone's copy.
    for (std::size_t i = 0; i < m.zones.size(); ++i) {
        const MouseZone zone = m.zones[i];
        // drawZonePressed has no id parameter and reads pressedId instead, so it is set just for
        // the duration of trackPress. Plain zones leave it at -1 and get the inverted rectangle.
        if (zone.id > kLastPlainZoneId)
            m.pressedId = zone.id;
        const int result = trackPress(zone.x, zone.y, zone.w, zone.h);
        m.pressedId = -1;
        // A miss leaves the pointer untouched, so the remaining zones and the band tests below
        // still see the real position.
        if (result < 0)
            continue;
        if (result == 1 && zone.callback)
            zone.callback(zone.arg);
        // The press counts as taken even when it ended outside or the zone has no callback.
        return true;
    }
    const int top = g_keyInput.options.menuBarShown ? kMenuBarRows : 0;
    const int width = g_graphics.screen.width;
    // The -1 makes up for isPtrInRect including the bottom edge, which would otherwise claim one
    // pixel row below the band.
    if (g_config.get(cfg::kToolbox) && g_toolbox.count > 0 &&
        isPtrInRect(0, top, width, top + kToolboxRowHeight * getToolboxRows() - 1))
        return true;
    return isOnAddonBar(m.ptrX, m.ptrY);
}

bool nextTrackedEvent(InputEvent& event) {
    for (;;) {
        if (getInputEvent(&event, kTrackedKinds, false))
            return true;
        // Without this test a typed key or a missing input source would leave the loop waiting for
        // a release without limit.
        if (!inputCanArrive() || kbdKeyWaiting())
            return false;
        waitForInput(-1);
    }
}

int trackPress(int x, int y, int w, int h) {
    if (!isPtrInRect(x, y, x + w, y + h))
        return -1;
    MouseZoneState& m = g_mouseZones;
    pushScreenCtx();
    drawZonePressed(x, y, w, h, false);
    bool pressedLook = true;
    for (;;) {
        const bool inside = isPtrInRect(x, y, x + w, y + h);
        // Redraws only when the pointer crosses the edge, so pressed and normal looks strictly
        // alternate. The XOR drawing depends on that: a repeated call would undo the look.
        if (inside != pressedLook) {
            drawZonePressed(x, y, w, h, pressedLook);
            pressedLook = inside;
        }
        InputEvent event;
        if (!nextTrackedEvent(event))
            break;
        m.ptrX = event.x;
        m.ptrY = event.y;
        if (endsPress(event.kind))
            break;
    }
    // Taken before the pointer is zeroed below. When the loop ended without an event, the last
    // known position decides the result.
    const bool inside = isPtrInRect(x, y, x + w, y + h);
    if (pressedLook)
        drawZonePressed(x, y, w, h, true);
    popDrawCtx(0);
    m.ptrX = 0;
    m.ptrY = 0;
    return inside ? 1 : 0;
}

void drawZonePressed(int x, int y, int w, int h, bool released) {
    const int32_t id = g_mouseZones.pressedId;
    if (id >= kToolboxZoneBase && id < kToolboxZoneBase + kToolboxCmdCount) {
        const int button = id - kToolboxZoneBase;
        if (button < g_toolbox.count) {
            drawToolboxButton(button, !released);
            return;
        }
    }
    // XOR ignores released: the first call inverts the rectangle and the second restores it.
    vdXorRect(x, y, w, h);
}

int pollZoneTips() {
    MouseZoneState& m = g_mouseZones;
    for (std::size_t i = 0; i < m.zones.size(); ++i) {
        const MouseZone& zone = m.zones[i];
        if (zone.tipKind == kZoneTipNone || !ptrInZone(zone))
            continue;
        const int index = static_cast<int>(i);
        // Three cases: the same zone keeps its tip, another zone swaps tips at once, and with no
        // tip up the delay has to pass first.
        if (m.tipShown) {
            if (m.tipZone == index)
                return 1;
            closeShownTip();
        } else {
            flipCaret(true);
            // tipShown is still false here, so the next poll starts the full delay again.
            if (!waitTipDelay())
                return 1;
            m.tipShown = true;
        }
        if (showZoneTip(index))
            return 1;
        // The zone has no usable text, so the next tip has to wait out the delay again.
        m.tipShown = false;
        return 0;
    }
    closeShownTip();
    m.tipZone = -1;
    m.tipShown = false;
    return 0;
}

// Does not touch tipShown, which the caller must set: closeShownTip and closeZoneTip ignore a tip
// while it is false.
int showZoneTip(int index) {
    MouseZoneState& m = g_mouseZones;
    if (index < 0 || static_cast<std::size_t>(index) >= m.zones.size())
        return 0;
    const MouseZone zone = m.zones[static_cast<std::size_t>(index)];
    if (!zone.arg || (zone.tipKind != kZoneTipToolbox && zone.tipKind != kZoneTipText))
        return 0;
    const char* text = tipText(zone);
    if (!text || !*text)
        return 0;
    const int width = tipTextWidth(text) + kTipPadding;
    const int height = kTipHeight + (g_graphics.defaultState.bg == 0 ? 1 : 0);
    int x1 = 0;
    int y1 = 0;
    if (zone.tipKind == kZoneTipToolbox) {
        x1 = m.ptrX;
        y1 = m.ptrY + kTipBelowPointer;
        // Shifts the tip left so that it ends on the last column: 10 bytes of text give width 100,
        // and with the pointer at 600 on a 640 pixel screen, over is 61 and the tip spans 539 to
        // 639.
        const int over = x1 + width - (g_graphics.screen.width - 1);
        if (over > 0)
            x1 -= over;
    } else {
        x1 = zone.x - kTipBesideZone - width;
        y1 = zone.y + kTipBesideZone;
    }
    // A text tip sits left of its zone and can run off the screen: zone x 60 and width 100 give
    // -48, which becomes 0.
    if (x1 < 0)
        x1 = 0;
    g_popups.tooltipStyle = zone.tipKind == kZoneTipToolbox;
    openPopup(x1, y1, x1 + width, y1 + height);
    g_popups.tooltipStyle = false;
    if (g_graphics.screen.planes > 1) {
        g_graphics.current.fg = 0;
        g_graphics.current.bg = kTipColour;
        if (zone.tipKind == kZoneTipText)
            vdFillRect(0, 0, width - 1, height - 1, kTipColour);
    }
    drawStrAt(kTipTextX, width - 2, kTipTextY, 0, text, kStrEllipsis);
    // Recorded only once the popup is open, because a tipZone of 0 or more makes closeShownTip
    // close a popup.
    m.tipZone = index;
    calcTextWin();
    return 1;
}

int closeZoneTip(int value) {
    MouseZoneState& m = g_mouseZones;
    if (m.tipShown) {
        closeShownTip();
        m.tipShown = false;
    }
    return value;
}

} // namespace qel
