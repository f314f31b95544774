// The idle input poll: which input ends a wait, the absorbed first shift change, batch printing
// without a window that never waits, and the flush of pending input.
#include "app/start_services.h"
#include "core/bridge/keyboard_macro.h"
#include "gfx/input_queue.h"
#include "render/print/idle_poll.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_state.h"
#include "tests/support/headless_ui.h"
#include "ui/input/key_input.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

class IdlePollTest : public ::testing::Test {
protected:
    // The print table wired as the running program wires it.
    void SetUp() override { installRenderHooks(); }

    static void queue(int kind) {
        const uint32_t saved = g_input.queuedKinds;
        g_input.queuedKinds = 0xFFFF;
        InputEvent event;
        event.kind = kind;
        queueInputEvent(event);
        g_input.queuedKinds = saved;
    }
};

TEST_F(IdlePollTest, AButtonReleaseAloneDoesNotEndTheWaitAPressDoes) {
    EXPECT_EQ(pollIdleInput(true, 0), 1);
    EXPECT_EQ(pollIdleInput(false, 0), 1);
    queue(kEvButton1Release);
    EXPECT_EQ(pollIdleInput(false, 0), 1);
    EXPECT_EQ(g_input.count, 0) << "the release was taken from the queue";
    queue(kEvButton1Press);
    EXPECT_EQ(pollIdleInput(false, 0), 0);
}

TEST_F(IdlePollTest, TheFirstShiftChangeIsAbsorbedWhenAsked) {
    struct Case {
        int mask;
        int firstResult;
    };
    for (const Case c : {Case{2, 1}, Case{0, 0}}) {
        g_input.pcShiftByte = 0;
        pollIdleInput(true, c.mask);
        g_input.pcShiftByte = kPcLeftShift;
        EXPECT_EQ(pollIdleInput(false, c.mask), c.firstResult) << c.mask;
        g_input.pcShiftByte = 0;
        EXPECT_EQ(pollIdleInput(false, c.mask), 0) << c.mask;
    }
}

TEST_F(IdlePollTest, WindowlessBatchPrintingNeverWaitsAndLeavesTheInputAlone) {
    g_printJob.batch = g_printJob.windowless = true;
    queue(kEvButton1Press);
    g_input.pcShiftByte = kPcLeftShift;
    EXPECT_EQ(pollIdleInput(true, 2), 1);
    EXPECT_EQ(g_idlePoll.watchMask, 0) << "the first call remembered nothing";
    EXPECT_EQ(g_idlePoll.shiftState, 0);
    EXPECT_EQ(pollIdleInput(false, 0), 1);
    EXPECT_EQ(g_input.count, 1) << "the press stays queued";
    // The same press ends the wait of a batch run that has a window.
    g_printJob.windowless = false;
    EXPECT_EQ(pollIdleInput(true, 0), 1);
    EXPECT_EQ(pollIdleInput(false, 0), 0);
}

TEST_F(IdlePollTest, FlushTakesEveryQueuedEventAndKeepsTheQueuedKinds) {
    for (const int kind : {kEvButton1Press, kEvMotion, kEvButton1Release, kEvButton3Press})
        queue(kind);
    g_input.queuedKinds = inputKindBit(kEvButton1Press);
    flushInput();
    EXPECT_EQ(g_input.count, 0);
    EXPECT_EQ(g_input.queuedKinds, inputKindBit(kEvButton1Press));
}

// The flush takes every key and event that arrived (the script up to its next pause) and ends:
// nothing that arrived stays pending, and nothing is waited for or read beyond it, whatever else
// the interface counts as pending: a key it pushed back stays for it, a playing macro goes on, and
// a script used up (whose keyboard gives Esc for ever) is not read. (Reading the keyboard until
// keys stopped being pending read it for ever.)
TEST_F(IdlePollTest, FlushTakesWhatArrivedAndEndsWhileOtherInputIsPending) {
    constexpr uint16_t kWordA = 0x1E61;
    constexpr uint16_t kWordB = 0x3062;
    struct Case {
        const char* what;
        bool later; // a key comes after a pause
        bool macro;
        int pushedKey;
    };
    const Case cases[] = {
        {"a key was pushed back", true, false, 'x'},
        {"a macro plays", true, true, 0},
        {"the script is used up after the keys", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessUi ui;
        ui.keys.word(kWordA).mouse(kEvButton3Press, 4, 4).word(kWordB).selectionReady({'t'});
        if (c.later)
            ui.keys.pause(100).word(kWordB);
        g_keyInput.pushedKey = c.pushedKey;
        g_macros.mode = c.macro ? kMacroPlaying : kMacroIdle;
        flushInput();
        EXPECT_EQ(ui.keys.pending(), c.later ? 2U : 0U) << "what comes later stays";
        EXPECT_EQ(ui.keys.overruns(), 0) << "the keyboard was read past the script";
        EXPECT_EQ(g_input.count, 0);
        if (c.later) {
            EXPECT_EQ(g_input.kbd.kdKeyWaiting(g_input.kbd.ctx), 0) << "a key that arrived is still waiting";
        }
        EXPECT_EQ(takePastedText(), std::vector<TextCode>{'t'}) << "the text that arrived is kept";
        EXPECT_EQ(g_keyInput.pushedKey, c.pushedKey);
        g_macros.mode = kMacroIdle;
    }
}

} // namespace
} // namespace qel::test
