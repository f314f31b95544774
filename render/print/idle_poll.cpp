#include "render/print/idle_poll.h"

#include "gfx/input_queue.h"
#include "render/print/print_job.h"

namespace qel {

IdlePollState g_idlePoll;

void resetIdlePoll() {
    g_idlePoll = IdlePollState{};
}

namespace {

constexpr int kWatchIgnoreFirstShift = 2;

// Every kind is admitted while the poll looks at the queue; the old set comes back afterwards.
struct AllKindsQueued {
    uint32_t saved = g_input.queuedKinds;
    AllKindsQueued() { g_input.queuedKinds = 0xFFFF; }
    ~AllKindsQueued() { g_input.queuedKinds = saved; }
};

} // namespace

int pollIdleInput(bool first, int watchMask) {
    IdlePollState& s = g_idlePoll;
    if (g_printJob.batch && g_printJob.windowless)
        return 1;
    if (first) {
        s.watchMask = watchMask;
        s.shiftState = g_input.pcShiftByte;
        s.absorbShift = (watchMask & kWatchIgnoreFirstShift) != 0;
        return 1;
    }
    {
        AllKindsQueued all;
        pollMouseEvent();
        InputEvent event;
        while (peekInputEvent(&event, 0xFFFF, false)) {
            if (event.kind != kEvButton1Release)
                return 0;
            getInputEvent(&event, inputKindBit(kEvButton1Release), false);
        }
    }
    if (g_input.kbdOpen && g_input.kbd.kdKeyWaiting(g_input.kbd.ctx) != 0)
        return 0;
    if (g_input.pcShiftByte != s.shiftState) {
        s.shiftState = g_input.pcShiftByte;
        if (s.absorbShift) {
            s.absorbShift = false;
            return 1;
        }
        return 0;
    }
    return 1;
}

void flushInput() {
    AllKindsQueued all;
    // The front end drops every key and pointer event it holds, handling the other events among
    // them; what the interface holds itself (a key pushed back, a playing macro) is not the front
    // end's, and nothing that has not arrived is waited for.
    discardInput();
    InputEvent event;
    while (getInputEvent(&event, 0xFFFF, false)) {
    }
}

void showSpoolQueue() {}

bool cancelSpoolOnExit() {
    return true;
}

} // namespace qel
