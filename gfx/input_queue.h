// The input event queue: mouse events and the notice that selection text arrived, put in by the
// front end and taken out by kind, with click counting for multiple clicks and merging of pointer
// motion. It also opens, starts, stops and closes the input devices (keyboard driver and mouse).
#pragma once

#include "gfx/driver_ops.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

enum InputEventKind : int32_t {
    kEvButton1Press = 3,
    kEvButton1Release = 4,
    kEvButton3Press = 5,
    kEvButton3Release = 6,
    kEvMotion = 7, // no button down
    kEvDrag1 = 8,  // motion with button 1
    kEvDrag3 = 9,  // motion with button 3
    kEvSelectionReady = 13,
};

constexpr uint32_t inputKindBit(int kind) {
    return 1u << kind;
}

// What start-up queues: presses and releases of button 1, button-3 presses, button-1 drags and
// selection notices. Key input adds plain motion while it needs it.
inline constexpr uint32_t kStartupQueuedKinds = inputKindBit(kEvButton1Press) | inputKindBit(kEvButton1Release) |
                                                inputKindBit(kEvButton3Press) | inputKindBit(kEvDrag1) |
                                                inputKindBit(kEvSelectionReady);

// Loadable modules read these records, so the layout is fixed (28 bytes).
struct InputEvent {
    int32_t kind = 0;
    int32_t x = 0; // pointer position in window pixels
    int32_t y = 0;
    int32_t time = 0; // the monotonic clock in milliseconds when queued (wraps)
    int32_t reserved = 0;
    int16_t seq = 0; // click sequence number of presses and releases
    int16_t unused = 0;
    int32_t clicks = 0; // 1 single, 2 double, ... within the current series
};
static_assert(sizeof(InputEvent) == 28);

struct ClickHistory {
    int32_t x = 0; // first press of the series: distances are measured from it
    int32_t y = 0;
    int32_t time = 0;
    int16_t seq = 0;
    int32_t count = 0;
};

// The mouse code's side of the input devices; any hook may be null. Without an open hook a mouse
// counts as present (the X pointer always is).
struct MouseHooks {
    int (*open)() = nullptr;
    void (*start)(int x, int y) = nullptr;
    void (*stop)() = nullptr;
    void (*close)() = nullptr;
    // Non-zero while the mouse code drags; bit 0 set for button 1, clear for button 3.
    int (*dragState)() = nullptr;
};

inline constexpr int kInputRingSize = 32;
inline constexpr int kDefaultClickIntervalMs = 9000;
inline constexpr int kDefaultClickDistance = 1;

// PC shift byte bits that the keyboard drivers keep up to date.
enum PcShiftBit : uint8_t {
    kPcRightShift = 0x01,
    kPcLeftShift = 0x02,
    kPcCtrl = 0x04,
    kPcAlt = 0x08,
    kPcCapsLock = 0x40,
};

struct InputState {
    std::array<InputEvent, kInputRingSize> ring{};
    int readPos = 0;
    int writePos = 0;
    int count = 0;
    uint32_t queuedKinds = 0; // bit k: kind k is queued at all
    bool mousePresent = false;
    int pointerX = 0; // last pointer position, written by the front end for every mouse event
    int pointerY = 0;
    int reportedX = 0; // last position reported by a motion event
    int reportedY = 0;
    ClickHistory button1;
    ClickHistory button3;
    int16_t nextSeq = 0;
    int32_t clickIntervalMs = kDefaultClickIntervalMs;
    int32_t clickDistance = kDefaultClickDistance;
    KbdDriverOps kbd;
    bool kbdOpen = false;
    uint8_t pcShiftByte = 0;
    MouseHooks mouse;
};

// One per program: the keyboard and the mouse feed one event queue that every loop reads.
extern InputState g_input;

void resetInputState();

// Completes the event (time, position from the last pointer position, click fields by kind) and
// appends it when its kind is queued and the ring has room. 1 when queued or merged, else 0.
int queueInputEvent(InputEvent event);
// Takes the first event of a kind in kindMask, dropping the other kinds before it. With wait set it
// waits for one; otherwise 0 when none is there.
int getInputEvent(InputEvent* out, uint32_t kindMask, bool wait);
// The same, but the matching event stays at the head.
int peekInputEvent(InputEvent* out, uint32_t kindMask, bool wait);
// The time limit within which presses count as one series.
void setClickInterval(int ms);

// Input devices as a whole; openInput returns null or the keyboard driver's error text.
const char* openInput();
void startInput();
void stopInput();
void closeInput();
void suspendInput();
void resumeInput();

// The front end's input hooks: move one pending mouse event into the queue; sleep until input may
// have arrived (at most timeoutMs; without a limit when it is negative). Both return non-zero when
// something happened.
int pollMouseEvent();
int waitForInput(int timeoutMs);
// Tells the front end that the program is about to sleep until a key comes.
void noteKeyWait();
// False when the front end has no keyboard or pointer: no key or click can ever arrive.
bool inputCanArrive();
// Drops what arrived and was not read yet.
void discardInput();
// Sends a key press (keysym and KeyModifier bits) to the program's own window; nothing without a
// front end that can.
void sendKeyPress(uint32_t keysym, unsigned modifiers);

// The selections, through the front end (nothing happens without one that has them): what is
// offered to other programs, taking the clipboard (true when the program owns it), and the text
// that arrived from another program with the kEvSelectionReady event, handed over once.
void offerSelections(const SelectionSource& source);
bool ownClipboard();
std::vector<TextCode> takePastedText();

} // namespace qel
