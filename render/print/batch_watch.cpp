/*
 * Ends a batch print that stalls or is interrupted. The signal handlers only set flags;
 * batchStalled and batchInterrupted read them in ordinary code, and a blocked write asks both
 * through batchWriteStops. startBatchWatch arms a one-shot timer, noteBatchPage arms it afresh for
 * each page, and stopBatchWatch undoes the set-up.
 */
#include "render/print/batch_watch.h"

#include "base/clock.h"
#include "base/fd_io.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

namespace qel {

BatchWatchState g_batchWatch;

namespace {

// A handler may interrupt the program anywhere, so it writes nothing but flags of this type.
volatile std::sig_atomic_t s_alarmRang = 0;
volatile std::sig_atomic_t s_interrupted = 0;
struct sigaction s_previousAction {};

// Zero or less disarms the timer. 90500 ms becomes 90 s and 500000 microseconds.
void setAlarm(int64_t ms) {
    itimerval timer{};
    if (ms > 0) {
        timer.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        timer.it_value.tv_usec = static_cast<suseconds_t>(ms % 1000 * 1000);
    }
    setitimer(ITIMER_REAL, &timer, nullptr);
}

int64_t limitFromEnvironment() {
    const char* text = std::getenv("QEL_PAGE_STALL_MS");
    if (!text || !*text)
        return kDefaultPageStallMs;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Trailing text, zero and negative numbers all fall back to the default, so "5000ms" does not
    // count as 5000.
    return *end == '\0' && value > 0 ? value : kDefaultPageStallMs;
}

void onBatchInterrupt(int) {
    s_interrupted = 1;
}

// What makes a blocked write give up: the stall or Ctrl+C.
bool batchWriteStops() {
    return batchInterrupted() || batchStalled();
}

} // namespace

void resetBatchWatch() {
    // Stopping first restores the earlier SIGALRM handler, which the cleared active flag would
    // otherwise prevent.
    if (g_batchWatch.active)
        stopBatchWatch();
    g_batchWatch = BatchWatchState{};
    s_alarmRang = 0;
    s_interrupted = 0;
}

void onBatchAlarm(int) {
    s_alarmRang = 1;
}

void startBatchWatch() {
    BatchWatchState& w = g_batchWatch;
    w.limitMs = limitFromEnvironment();
    w.lastPageMs = monotonicMillis();
    w.stalled = false;
    s_alarmRang = 0;
    // No SA_RESTART: a write blocked on a device nobody reads comes back interrupted.
    struct sigaction action {};
    action.sa_handler = onBatchAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &s_previousAction);
    w.active = true;
    setWriteInterruptCheck(batchWriteStops);
    setAlarm(w.limitMs);
}

void stopBatchWatch() {
    if (!g_batchWatch.active)
        return;
    setAlarm(0);
    setWriteInterruptCheck(nullptr);
    sigaction(SIGALRM, &s_previousAction, nullptr);
    g_batchWatch.active = false;
}

void noteBatchPage() {
    BatchWatchState& w = g_batchWatch;
    if (!w.active || w.stalled)
        return;
    w.lastPageMs = monotonicMillis();
    setAlarm(w.limitMs);
}

bool batchStalled() {
    BatchWatchState& w = g_batchWatch;
    if (!w.active)
        return false;
    if (w.stalled)
        return true;
    if (!s_alarmRang)
        return false;
    s_alarmRang = 0;
    // The ring alone proves nothing, so the clock decides: with a limit of 300000 and a page
    // 100000 ms ago, the alarm is set for another 200000.
    const int64_t idle = monotonicMillis() - w.lastPageMs;
    if (idle >= w.limitMs) {
        w.stalled = true;
        return true;
    }
    setAlarm(w.limitMs - idle);
    return false;
}

void watchBatchInterrupt() {
    s_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onBatchInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    setWriteInterruptCheck(batchWriteStops);
}

bool batchInterrupted() {
    return s_interrupted != 0;
}

} // namespace qel
