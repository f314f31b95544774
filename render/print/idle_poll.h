// The idle input poll that long waits outside the main loop ask whether the user did anything,
// and the spool queue it would feed, which in this system never holds a job.
#pragma once

namespace qel {

struct IdlePollState {
    int watchMask = 0;
    int shiftState = 0;
    bool absorbShift = false; // the first shift change is still to be taken silently
};

// One per program: long waits outside the main loop poll the one keyboard's shift state through it.
extern IdlePollState g_idlePoll;
void resetIdlePoll();

// With first set: remembers the mask and the shift state and returns 1. Later: 0 when input
// arrived (an event other than a button-1 release, a key, a shift change), else 1.
int pollIdleInput(bool first, int watchMask);
// Takes every event and key that arrived; what the interface holds itself (a key pushed back, a
// playing macro) stays.
void flushInput();
// The spool queue is always empty: nothing to show, nothing to cancel.
void showSpoolQueue();
bool cancelSpoolOnExit();

} // namespace qel
