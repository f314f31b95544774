// The watch over a windowless batch print on the program's clock: the time without a finished
// page counts from the last one, and only a ring of the alarm lets the print loop decide.
#include "render/print/batch_watch.h"

#include "base/clock.h"

#include <gtest/gtest.h>

#include <csignal>

namespace qel::test {
namespace {

// The alarm rings by hand here; the watch's own timer stays far off.
class BatchWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClockMillis(1000);
        startBatchWatch();
        ASSERT_EQ(g_batchWatch.limitMs, kDefaultPageStallMs);
    }
    void TearDown() override {
        stopBatchWatch();
        resetClock();
    }
    static bool ringAfter(int64_t ms) {
        advanceClock(ms);
        onBatchAlarm(SIGALRM);
        return batchStalled();
    }
};

TEST_F(BatchWatchTest, ALongJobThatKeepsFinishingPagesIsNeverCut) {
    const int64_t limit = g_batchWatch.limitMs;
    for (int page = 0; page < 5; ++page) {
        EXPECT_FALSE(ringAfter(limit * 9 / 10)) << "page " << page;
        noteBatchPage();
    }
    // Long past the limit since the start, but within it since the last page.
    EXPECT_FALSE(ringAfter(limit / 2));
    EXPECT_FALSE(g_batchWatch.stalled);
}

TEST_F(BatchWatchTest, APageThatTakesLongerThanTheLimitEndsTheJob) {
    const int64_t limit = g_batchWatch.limitMs;
    noteBatchPage();
    advanceClock(limit * 2);
    EXPECT_FALSE(batchStalled()) << "no decision before the alarm rings";
    onBatchAlarm(SIGALRM);
    EXPECT_TRUE(batchStalled());
    EXPECT_TRUE(g_batchWatch.stalled);
    noteBatchPage();
    EXPECT_TRUE(batchStalled()) << "a stalled job stays stalled";
    stopBatchWatch();
    EXPECT_TRUE(g_batchWatch.stalled) << "the mark stays for the caller";
}

TEST_F(BatchWatchTest, TheLimitComesFromTheEnvironmentInMilliseconds) {
    stopBatchWatch();
    struct Case {
        const char* value;
        int64_t limit;
    };
    const Case cases[] = {
        {"1500", 1500}, {"0", kDefaultPageStallMs}, {"x7", kDefaultPageStallMs}, {"", kDefaultPageStallMs}};
    for (const Case& c : cases) {
        setenv("QEL_PAGE_STALL_MS", c.value, 1);
        startBatchWatch();
        EXPECT_EQ(g_batchWatch.limitMs, c.limit) << c.value;
        stopBatchWatch();
    }
    unsetenv("QEL_PAGE_STALL_MS");
    startBatchWatch();
}

} // namespace
} // namespace qel::test
