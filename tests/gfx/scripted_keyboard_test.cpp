// The scripted keyboard: what tests type reaches the keyboard table as the words the X front end
// would deliver, with the shift byte, and an exhausted script can neither hang nor go unnoticed.
#include <gtest/gtest.h>

#include "tests/support/headless_ui.h"

#include <X11/keysym.h>

namespace qel {
namespace {

using test::HeadlessUi;

// Runs the keyboard table in g_input.kbd from a script queued in HeadlessUi and checks the words,
// shift bytes and mouse events that come out. kdKeyWaiting does more than ask: a call that meets a
// mouse entry moves it to the event queue and answers 0, so readAll polls until a key is there
// before it reads. Time passes by waiting, which lets the pause test compare exact milliseconds.
std::vector<int> readAll(int count) {
    std::vector<int> words;
    KbdDriverOps& k = g_input.kbd;
    for (int i = 0; i < count; ++i) {
        while (!k.kdKeyWaiting(k.ctx)) {
        }
        words.push_back(k.kdReadKey(k.ctx));
    }
    return words;
}

TEST(ScriptedKeyboardTest, TextIsTypedOnAUsKeyboard) {
    HeadlessUi ui;
    ui.keys.text("aA!1 -_\n\t\b\x1b~");
    // The low byte is the character, 0x61 for 'a'; newline arrives as carriage return, 0x0D. The
    // minus, underscore and tilde have a high byte of 0.
    EXPECT_EQ(readAll(12), (std::vector<int>{0x1E61, 0x1E41, 0x0221, 0x0231, 0x3920, 0x002D, 0x005F, 0x1C0D, 0x0F09,
                                             0x0E08, 0x011B, 0x007E}));
    EXPECT_EQ(ui.keys.overruns(), 0);
}

TEST(ScriptedKeyboardTest, KeysWithModifiersAndTheShiftByte) {
    HeadlessUi ui;
    ui.keys.key(XK_F1).key(XK_F1, kModShift).key(XK_F1, kModCtrl).key(XK_F1, kModAlt);
    ui.keys.key(XK_x, kModAlt).key(XK_a, kModCtrl | kModShift).word(0x4800, 0x40);
    KbdDriverOps& k = g_input.kbd;
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(k.kdKeyWaiting(k.ctx));
        // Read into a local first: as arguments of one call, the byte and kdReadKey would be
        // evaluated in no fixed order.
        int shift = g_input.pcShiftByte;
        got.emplace_back(k.kdReadKey(k.ctx), shift);
    }
    const std::vector<std::pair<int, int>> expected = {{0x3B00, 0x00}, {0x5400, 0x02}, {0x5E00, 0x04}, {0x6800, 0x08},
                                                       {0x2D00, 0x08}, {0x1E01, 0x06}, {0x4800, 0x40}};
    EXPECT_EQ(got, expected);
}

TEST(ScriptedKeyboardTest, MouseEntriesGoToTheQueueAndAreNoKeys) {
    HeadlessUi ui;
    ui.keys.click(5, 6).text("q");
    KbdDriverOps& k = g_input.kbd;
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 0); // the press went to the queue
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 0); // and the release
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 1);
    EXPECT_EQ(k.kdReadKey(k.ctx), 0x1071);
    InputEvent event;
    ASSERT_EQ(getInputEvent(&event, ~0u, false), 1);
    EXPECT_EQ(event.kind, kEvButton1Press);
    EXPECT_EQ(event.y, 6);
    ASSERT_EQ(getInputEvent(&event, ~0u, false), 1);
    EXPECT_EQ(event.kind, kEvButton1Release);
}

TEST(ScriptedKeyboardTest, PausesHoldKeysBackUntilWaitedOut) {
    HeadlessUi ui;
    int64_t start = monotonicMillis();
    ui.keys.pause(12).text("z");
    KbdDriverOps& k = g_input.kbd;
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 0);
    EXPECT_EQ(waitForInput(5), 0);
    EXPECT_EQ(monotonicMillis() - start, 5);
    EXPECT_EQ(waitForInput(5), 0);
    // 12 - 5 - 5 leaves 2 ms, so this wait ends early and the clock stands at 12, not 15.
    EXPECT_EQ(waitForInput(5), 1); // only the last 2 ms were needed
    EXPECT_EQ(monotonicMillis() - start, 12);
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 1);
    // A wait without a time limit takes a whole pause at once.
    k.kdReadKey(k.ctx);
    ui.keys.pause(700).text("y");
    EXPECT_EQ(waitForInput(-1), 1);
    // The 12 ms already passed plus the 700 of the new pause.
    EXPECT_EQ(monotonicMillis() - start, 712);
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 1);
}

TEST(ScriptedKeyboardTest, ReadingPastTheEndGivesEscAndCounts) {
    HeadlessUi ui;
    KbdDriverOps& k = g_input.kbd;
    // An exhausted script still reports a key, so that a polling loop ends; the read then gives
    // Esc and counts one overrun.
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 1);
    EXPECT_EQ(k.kdReadKey(k.ctx), 0x011B);
    EXPECT_EQ(ui.keys.overruns(), 1);
    // With 0 as the exhausted word the script reports no key at its end.
    ui.keys.setExhaustedWord(0);
    EXPECT_EQ(k.kdKeyWaiting(k.ctx), 0);
}

TEST(ClockTest, ManualClockStandsStillUntilAdvanced) {
    int64_t a = monotonicMillis();
    EXPECT_GE(monotonicMillis(), a);
    setClockMillis(500);
    advanceClock(250);
    advanceClock(-100); // never backwards
    // 500 + 250; taking the negative step would have given 650.
    EXPECT_EQ(monotonicMillis(), 750);
    resetClock();
    EXPECT_FALSE(g_clock.manual);
}

} // namespace
} // namespace qel
