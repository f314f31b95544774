// The watch over a windowless batch print: a job that finishes no page for a while (300 s; the
// environment variable QEL_PAGE_STALL_MS sets another limit in milliseconds) ends instead of
// hanging on a device nobody reads. The time counts from the last finished page, so a long job
// that goes on finishing pages is never cut. The alarm signal's handler only notes that the alarm
// rang; the print loop and the blocked writes decide on the program's one clock. Ctrl+C (SIGINT)
// is the Esc of a batch run, which reads no keys: its handler too only notes it, and the job
// stops at its next abort check.
#pragma once

#include <cstdint>

namespace qel {

inline constexpr int64_t kDefaultPageStallMs = 300000;
// The exit status of a batch run whose print stalled.
inline constexpr int kExitPrintStalled = 3;
// The exit status of a batch run stopped by Ctrl+C, as a shell reports a program SIGINT ended.
inline constexpr int kExitPrintInterrupted = 130;

struct BatchWatchState {
    bool active = false;
    bool stalled = false;
    int64_t limitMs = kDefaultPageStallMs;
    int64_t lastPageMs = 0;
};
// One per program: a batch print is the whole run, and its watch stops the run when pages stall.
extern BatchWatchState g_batchWatch;
void resetBatchWatch();

// The alarm signal's handler: notes the ring.
void onBatchAlarm(int signal);
// Starts watching with the limit from the environment, counting from now.
void startBatchWatch();
// Stops the alarm and puts the previous handler back; the stalled mark stays for the caller.
void stopBatchWatch();
// A page went out: the time counts from now.
void noteBatchPage();
// Whether the job has stalled: true once the alarm rang and no page finished within the limit;
// when a page did, the alarm is set for the rest of the time.
bool batchStalled();

// Takes Ctrl+C for the rest of a batch run, with a window or without: the handler notes it,
// without restarting a write blocked on a device, which then gives up, and gives the signal its
// default action back, so a second Ctrl+C ends a run that no longer looks at the note.
void watchBatchInterrupt();
// Whether Ctrl+C came.
bool batchInterrupted();

} // namespace qel
