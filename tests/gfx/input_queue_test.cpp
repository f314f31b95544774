// The input event queue: click series on the settable clock, release fields, motion merging,
// kind filtering and the ring's limit; fed through the scripted keyboard like the program is.
#include <gtest/gtest.h>

#include "tests/support/headless_ui.h"

namespace qel {
namespace {

using test::HeadlessUi;

int queueAt(int kind, int x, int y) {
    g_input.pointerX = x;
    g_input.pointerY = y;
    InputEvent event;
    event.kind = kind;
    return queueInputEvent(event);
}

InputEvent take(uint32_t mask = ~0u) {
    InputEvent event;
    EXPECT_EQ(getInputEvent(&event, mask, false), 1);
    return event;
}

struct ClickStep {
    int64_t afterMs; // since the previous press
    int x, y;
    int clicks;
};

TEST(InputQueueTest, ClickSeriesFollowTimeAndDistanceFromTheFirstPress) {
    const std::vector<std::vector<ClickStep>> series = {
        {{0, 10, 10, 1}, {3000, 10, 10, 2}, {10000, 10, 10, 1}}, // 10 s ends a series
        {{0, 10, 10, 1}, {1000, 12, 10, 1}},                     // 2 pixels away
        {{0, 10, 10, 1}, {500, 11, 11, 2}, {500, 11, 9, 3}},     // within 1 of the first
        {{0, 10, 10, 1}, {500, 11, 10, 2}, {500, 12, 10, 1}},    // 2 from the first press
        {{0, 10, 10, 1}, {9000, 10, 10, 2}, {9001, 10, 10, 1}},  // the limit is inclusive
    };
    for (const auto& steps : series) {
        HeadlessUi ui;
        for (const ClickStep& step : steps) {
            advanceClock(step.afterMs);
            ASSERT_EQ(queueAt(kEvButton1Press, step.x, step.y), 1);
            InputEvent press = take();
            EXPECT_EQ(press.clicks, step.clicks) << "press at " << step.x << "," << step.y;
            EXPECT_EQ(press.x, step.x);
        }
    }
}

TEST(InputQueueTest, ButtonsCountSeparatelyAndReleasesCarryTheirPress) {
    HeadlessUi ui;
    g_input.queuedKinds = ~0u;
    queueAt(kEvButton1Press, 5, 5);
    queueAt(kEvButton1Release, 5, 5);
    advanceClock(100);
    queueAt(kEvButton3Press, 5, 5);
    queueAt(kEvButton3Release, 6, 6);
    advanceClock(100);
    queueAt(kEvButton1Press, 5, 5);
    queueAt(kEvButton1Release, 7, 7);
    InputEvent p1 = take(), r1 = take(), p3 = take(), r3 = take(), p1b = take(), r1b = take();
    EXPECT_EQ(p1.seq, 1);
    EXPECT_EQ(r1.seq, 1);
    EXPECT_EQ(p3.seq, 2);
    EXPECT_EQ(p3.clicks, 1);
    EXPECT_EQ(r3.seq, 2);
    EXPECT_EQ(r3.x, 6);
    EXPECT_EQ(p1b.seq, 3);
    EXPECT_EQ(p1b.clicks, 2);
    EXPECT_EQ(r1b.clicks, 2);
    EXPECT_EQ(r1b.seq, 3);
    EXPECT_EQ(r1b.time - p1.time, 200);
}

TEST(InputQueueTest, MotionMergesIntoTheNewestEventOfItsKind) {
    HeadlessUi ui;
    for (int i = 1; i <= 10; ++i)
        queueAt(kEvDrag1, i, 2 * i);
    EXPECT_EQ(g_input.count, 1);
    InputEvent drag = take();
    EXPECT_EQ(drag.kind, kEvDrag1);
    EXPECT_EQ(drag.x, 10);
    EXPECT_EQ(drag.y, 20);
    EXPECT_EQ(ui.screen.pointerX(), 10);     // the drawn pointer follows
    EXPECT_EQ(queueAt(kEvDrag1, 10, 20), 0); // no movement since the last report
    // Plain motion is dropped until key input asks for it.
    EXPECT_EQ(queueAt(kEvMotion, 3, 3), 0);
    g_input.queuedKinds |= inputKindBit(kEvMotion);
    EXPECT_EQ(queueAt(kEvMotion, 4, 4), 1);
}

TEST(InputQueueTest, DragStateOfTheMouseCodeDecidesTheButton) {
    HeadlessUi ui;
    g_input.queuedKinds = ~0u;
    g_input.mouse.dragState = [] { return 2; }; // a drag without bit 0: button 3
    queueAt(kEvMotion, 1, 1);
    EXPECT_EQ(take().kind, kEvDrag3);
}

TEST(InputQueueTest, ReadersDropOtherKindsAndPeekLeavesTheMatch) {
    HeadlessUi ui;
    queueAt(kEvButton1Press, 1, 1);
    queueAt(kEvButton1Release, 1, 1);
    InputEvent event;
    EXPECT_EQ(peekInputEvent(&event, inputKindBit(kEvButton1Release), false), 1);
    EXPECT_EQ(event.kind, kEvButton1Release);
    EXPECT_EQ(g_input.count, 1); // the press went, the release stayed
    EXPECT_EQ(getInputEvent(&event, inputKindBit(kEvButton1Release), false), 1);
    EXPECT_EQ(getInputEvent(&event, ~0u, false), 0);
}

TEST(InputQueueTest, TheRingHoldsThirtyTwo) {
    HeadlessUi ui;
    for (int i = 0; i < kInputRingSize; ++i)
        EXPECT_EQ(queueAt(kEvButton1Press, i * 10, 0), 1);
    EXPECT_EQ(queueAt(kEvButton1Press, 999, 0), 0);
    for (int i = 0; i < kInputRingSize; ++i)
        EXPECT_EQ(take().x, i * 10);
}

TEST(InputQueueTest, ScriptedMouseEventsArriveThroughThePoll) {
    HeadlessUi ui;
    ui.keys.mouse(kEvButton1Press, 30, 40).pause(250).mouse(kEvButton1Press, 30, 40).selectionReady();
    InputEvent event;
    ASSERT_EQ(getInputEvent(&event, ~0u, true), 1);
    EXPECT_EQ(event.clicks, 1);
    ASSERT_EQ(getInputEvent(&event, ~0u, true), 1); // waits out the pause on the manual clock
    EXPECT_EQ(event.clicks, 2);
    EXPECT_EQ(event.x, 30);
    ASSERT_EQ(getInputEvent(&event, ~0u, true), 1);
    EXPECT_EQ(event.kind, kEvSelectionReady);
    EXPECT_EQ(getInputEvent(&event, ~0u, false), 0);
}

} // namespace
} // namespace qel
