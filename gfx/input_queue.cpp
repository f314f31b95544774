/*
 * Keeps a ring of input events between the front end and the loops that read them. queueInputEvent
 * stamps time and position, counts clicks, merges motion and appends; takeEvent polls the front
 * end, then removes from the head until a wanted kind turns up. Everything shares g_input and
 * reaches the front end through the hooks in g_graphics.frontEnd. The devices go through
 * openInput, startInput, stopInput and closeInput in that order.
 */
#include "gfx/input_queue.h"

#include "base/clock.h"
#include "gfx/graphics.h"
#include "gfx/null_drivers.h"

#include <cstdlib>

namespace qel {

namespace {

// The null driver fills the keyboard table from the start, because startInput and stopInput call
// through it without a test.
InputState makeInitialState() {
    InputState state;
    fillNullKbdOps(&state.kbd);
    return state;
}

ClickHistory& historyOf(int kind) {
    return kind == kEvButton1Press || kind == kEvButton1Release ? g_input.button1 : g_input.button3;
}

// Distance is measured from the first press of a series but time from the latest, so a long series
// may outlast the interval. The unsigned subtraction survives the clock's wrap: from -16 to 16
// gives 32 ms.
void countClick(InputEvent& event) {
    InputState& in = g_input;
    ClickHistory& history = historyOf(event.kind);
    uint32_t elapsed = static_cast<uint32_t>(event.time) - static_cast<uint32_t>(history.time);
    if (elapsed > static_cast<uint32_t>(in.clickIntervalMs) || std::abs(event.x - history.x) > in.clickDistance ||
        std::abs(event.y - history.y) > in.clickDistance) {
        history.x = event.x;
        history.y = event.y;
        history.count = 1;
    } else {
        ++history.count;
    }
    event.clicks = history.count;
    event.seq = history.seq = in.nextSeq++;
    history.time = event.time;
}

// Other kinds ahead of the match are dropped even when remove is false, so a peek with a narrow
// mask also discards events.
int takeEvent(InputEvent* out, uint32_t kindMask, bool wait, bool remove) {
    InputState& in = g_input;
    for (;;) {
        pollMouseEvent();
        while (in.count > 0) {
            InputEvent& head = in.ring[static_cast<std::size_t>(in.readPos)];
            bool matches = head.kind >= 0 && head.kind < 32 && (kindMask & inputKindBit(head.kind));
            if (matches && out)
                *out = head;
            if (!matches || remove) {
                in.readPos = (in.readPos + 1) % kInputRingSize;
                --in.count;
            }
            if (matches)
                return 1;
        }
        // Without a polling hook nothing here would refill the ring, so even a waiting call
        // returns 0 instead of spinning.
        if (!wait || !g_graphics.frontEnd.pollMouseEvent)
            return 0;
        waitForInput(50);
    }
}

} // namespace

InputState g_input = makeInitialState();

void resetInputState() {
    g_input = makeInitialState();
}

int queueInputEvent(InputEvent event) {
    InputState& in = g_input;
    event.time = static_cast<int32_t>(static_cast<uint32_t>(monotonicMillis()));
    event.x = in.pointerX;
    event.y = in.pointerY;
    switch (event.kind) {
    case kEvButton1Press:
    case kEvButton3Press:
        countClick(event);
        break;
    case kEvButton1Release:
    case kEvButton3Release:
        // A release carries the numbers of its button's last press, which pairs the two.
        event.seq = historyOf(event.kind).seq;
        event.clicks = historyOf(event.kind).count;
        break;
    case kEvMotion:
    case kEvDrag1:
    case kEvDrag3: {
        if (event.x == in.reportedX && event.y == in.reportedY)
            return 0;
        in.reportedX = event.x;
        in.reportedY = event.y;
        vdMovePointer(event.x, event.y);
        if (in.mouse.dragState) {
            if (int drag = in.mouse.dragState())
                event.kind = drag & 1 ? kEvDrag1 : kEvDrag3;
        }
        // Only the newest entry can absorb a motion, so none jumps over a press queued in between.
        // With writePos 0 the newest slot is (0 + 31) % 32 = 31. The merged entry keeps its first
        // time.
        if (in.count > 0) {
            InputEvent& newest = in.ring[static_cast<std::size_t>((in.writePos + kInputRingSize - 1) % kInputRingSize)];
            if (newest.kind == event.kind) {
                newest.x = event.x;
                newest.y = event.y;
                return 1;
            }
        }
        break;
    }
    default:
        break;
    }
    event.reserved = 0;
    // The range test comes before the shift, which is undefined for 32 or more. A full ring
    // refuses the new event and keeps the old ones.
    if (event.kind < 0 || event.kind >= 32 || !(in.queuedKinds & inputKindBit(event.kind)) ||
        in.count >= kInputRingSize)
        return 0;
    in.ring[static_cast<std::size_t>(in.writePos)] = event;
    in.writePos = (in.writePos + 1) % kInputRingSize;
    ++in.count;
    return 1;
}

int getInputEvent(InputEvent* out, uint32_t kindMask, bool wait) {
    return takeEvent(out, kindMask, wait, true);
}

int peekInputEvent(InputEvent* out, uint32_t kindMask, bool wait) {
    return takeEvent(out, kindMask, wait, false);
}

void setClickInterval(int ms) {
    g_input.clickIntervalMs = ms;
}

const char* openInput() {
    InputState& in = g_input;
    in.pointerX = in.pointerY = in.reportedX = in.reportedY = 0;
    const FrontEnd& f = g_graphics.frontEnd;
    // On an error the mouse stays unopened and kbdOpen is not set, so closeInput leaves the failed
    // driver alone.
    if (f.openKeyboard) {
        if (const char* error = f.openKeyboard(f.inputCtx, &in.kbd))
            return error;
        in.kbdOpen = true;
    }
    in.mousePresent = in.mouse.open ? in.mouse.open() != 0 : true;
    in.nextSeq = 1;
    return nullptr;
}

void startInput() {
    InputState& in = g_input;
    // With the reported position equal to the pointer's, a first motion event that goes nowhere is
    // ignored.
    in.reportedX = in.pointerX;
    in.reportedY = in.pointerY;
    in.readPos = in.writePos = in.count = 0;
    in.button1 = ClickHistory{};
    in.button3 = ClickHistory{};
    vdSetPointer(0);
    in.kbd.kdStart(in.kbd.ctx);
    vdMovePointer(in.pointerX, in.pointerY);
    if (in.mousePresent) {
        if (in.mouse.start)
            in.mouse.start(in.pointerX, in.pointerY);
        vdShowPointer();
    }
}

void stopInput() {
    InputState& in = g_input;
    if (in.mousePresent) {
        vdHidePointer();
        if (in.mouse.stop)
            in.mouse.stop();
    }
    in.kbd.kdStop(in.kbd.ctx);
}

void closeInput() {
    InputState& in = g_input;
    if (in.mousePresent) {
        if (in.mouse.close)
            in.mouse.close();
        in.mousePresent = false;
    }
    if (in.kbdOpen) {
        in.kbd.kdClose(in.kbd.ctx);
        // Back to the null driver, so a later call through kbd cannot reach the closed one.
        fillNullKbdOps(&in.kbd);
        in.kbdOpen = false;
    }
}

void suspendInput() {}
void resumeInput() {}

int pollMouseEvent() {
    const FrontEnd& f = g_graphics.frontEnd;
    return f.pollMouseEvent ? f.pollMouseEvent(f.inputCtx) : 0;
}

// Returns at once without a hook, so a loop around it needs another way to end.
int waitForInput(int timeoutMs) {
    const FrontEnd& f = g_graphics.frontEnd;
    return f.waitForInput ? f.waitForInput(f.inputCtx, timeoutMs) : 0;
}

void noteKeyWait() {
    const FrontEnd& f = g_graphics.frontEnd;
    if (f.noteKeyWait)
        f.noteKeyWait(f.inputCtx);
}

bool inputCanArrive() {
    return !g_graphics.frontEnd.noInput;
}

void sendKeyPress(uint32_t keysym, unsigned modifiers) {
    const FrontEnd& f = g_graphics.frontEnd;
    if (f.sendKeyPress)
        f.sendKeyPress(f.inputCtx, keysym, modifiers);
}

void discardInput() {
    const FrontEnd& f = g_graphics.frontEnd;
    if (f.discardInput)
        f.discardInput(f.inputCtx);
}

void offerSelections(const SelectionSource& source) {
    const FrontEnd& f = g_graphics.frontEnd;
    if (f.offerSelections)
        f.offerSelections(f.inputCtx, source);
}

bool ownClipboard() {
    const FrontEnd& f = g_graphics.frontEnd;
    return f.ownClipboard && f.ownClipboard(f.inputCtx) != 0;
}

std::vector<TextCode> takePastedText() {
    const FrontEnd& f = g_graphics.frontEnd;
    return f.takePastedText ? f.takePastedText(f.inputCtx) : std::vector<TextCode>{};
}

} // namespace qel
