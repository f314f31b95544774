// Hot regions of the screen: rectangles that take a mouse press (the toolbox buttons and any other
// clickable place a screen registers), their pressed look while the button is held, and the tips
// that pop up when the pointer rests on one.
#pragma once

#include <cstdint>
#include <vector>

namespace qel {

// Ids from 0x1000 on are the toolbox buttons: 0x1000 + the button's index.
inline constexpr int32_t kToolboxZoneBase = 0x1000;
// Ids above this one draw their pressed look as a button of their own instead of an inverted
// rectangle.
inline constexpr int32_t kLastPlainZoneId = 0xFFF;

enum ZoneTipKind : int {
    kZoneTipNone = 0,
    kZoneTipToolbox = 1, // the name of the button's toolbox command
    kZoneTipText = 2,    // the argument is the tip's text (Johab bytes)
};

// Milliseconds the pointer rests on a zone before its tip pops up.
inline constexpr int kZoneTipDelayMs = 250;

using ZoneCallback = void (*)(void* arg);

struct MouseZone {
    int x = 0; // screen pixels
    int y = 0;
    int w = 0;
    int h = 0;
    int32_t id = 0;
    void* arg = nullptr;
    ZoneCallback callback = nullptr;
    int tipKind = kZoneTipNone;
};

struct MouseZoneState {
    std::vector<MouseZone> zones; // in registration order
    int32_t pressedId = -1;       // the zone whose press is tracked, -1 none
    bool tipShown = false;
    int tipZone = -1; // index of the zone whose tip is shown
    // The pointer as the mouse code sees it: from the last mouse key, the last motion and every
    // event taken while a press is tracked.
    int ptrX = 0;
    int ptrY = 0;
};

// One per program: the X display has one pointer and one set of mouse zones, whichever window is on top.
extern MouseZoneState g_mouseZones;

// Forgets every zone and tip; also installs the tip hooks of key input.
void resetMouseZones();
void installMouseZoneHooks();

// Registers a zone; an id already registered has its entry overwritten in place.
void addMouseZone(int x, int y, int w, int h, int32_t id, ZoneCallback callback, void* arg, int tipKind);
void clearMouseZones();

// Whether the pointer lies in (x1, y1)-(x2, y2), edges included.
bool isPtrInRect(int x1, int y1, int x2, int y2);
// Takes the pointer from the last mouse key.
void syncPointerWithMouseKey();

// Whether the add-on bar is shown and the point lies on it: the rightmost 37 pixel columns below
// the menu bar, down to the status line's top row.
bool isOnAddonBar(int x, int y);
// A press at the pointer: true when a zone, the toolbox band or the add-on bar took it.
bool clickMouseZone();
// Follows a press in the rectangle until the button is released: -1 when the pointer is not in
// it, 1 when released inside, 0 outside. The rectangle looks pressed while the pointer is in it.
int trackPress(int x, int y, int w, int h);
// The pressed (released false) or normal look of the zone being pressed.
void drawZonePressed(int x, int y, int w, int h, bool released);

// The tip poll of the idle loop: 1 while the pointer rests on a tip zone (its tip shown, or the
// wait for it cut short by input), else 0.
int pollZoneTips();
// Pops up the tip of zone index; 0 when it has none.
int showZoneTip(int index);
// Closes a shown tip; returns value.
int closeZoneTip(int value);

// The next event of a tracked press (button presses, releases and drags), waiting for it. False
// when none can come: a key was typed meanwhile, or the front end has no input.
struct InputEvent;
bool nextTrackedEvent(InputEvent& event);

} // namespace qel
