// The start of a batch run in the program itself: without a window the watch over the print runs
// while the named document is read, so a read that outlasts the page limit ends the run as a
// stalled print does (status 3, said on the standard error output).
#include "app/batch_mode.h"
#include "app/start_options.h"
#include "base/clock.h"
#include "base/fd_io.h"
#include "base/unicode_map.h"
#include "core/bridge/error_report.h"
#include "render/print/batch_watch.h"
#include "tests/support/doc_file_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace qel::test {
namespace {

class BatchModeTest : public DocFileFixture {
protected:
    void SetUp() override {
        DocFileFixture::SetUp();
        setDocText({"A letter printed without a window"});
        ASSERT_EQ(save("letter.qel"), 1);
        ASSERT_TRUE(newEmptyDoc());
        g_startOptions.windowless = true;
        setClockMillis(1000);
        s_reads = 0;
        s_watchedReads = 0;
        setMsgBoxHook([](const char* text, int, int, int) {
            s_said.push_back(johabToUtf8(text));
            return 0;
        });
        s_said.clear();
    }
    void TearDown() override {
        setFdCalls(nullptr);
        stopBatchWatch();
        resetClock();
        DocFileFixture::TearDown();
    }

    // Reads that note whether the watch ran; with `stall`, the first read outlasts the limit and fails.
    static void watchReads(bool stall) {
        static FdCalls calls{};
        calls.read = stall ? stallingRead : countingRead;
        calls.write = ::write;
        calls.close = ::close;
        setFdCalls(&calls);
    }
    static ssize_t countingRead(int fd, void* buffer, std::size_t n) {
        ++s_reads;
        s_watchedReads += g_batchWatch.active ? 1 : 0;
        return ::read(fd, buffer, n);
    }
    static ssize_t stallingRead(int, void*, std::size_t) {
        ++s_reads;
        s_watchedReads += g_batchWatch.active ? 1 : 0;
        advanceClock(g_batchWatch.limitMs);
        onBatchAlarm(SIGALRM);
        errno = EIO;
        return -1;
    }

    static inline int s_reads = 0;
    static inline int s_watchedReads = 0;
    static inline std::vector<std::string> s_said;
};

TEST_F(BatchModeTest, TheWatchRunsWhileTheDocumentIsRead) {
    watchReads(false);
    EXPECT_TRUE(openBatchDoc(path("letter.qel").c_str()));
    setFdCalls(nullptr);
    EXPECT_GT(s_reads, 0);
    EXPECT_EQ(s_watchedReads, s_reads) << "a read of the document came before the watch started";
}

TEST_F(BatchModeTest, AReadThatOutlastsTheLimitEndsTheRunAsAStall) {
    watchReads(true);
    EXPECT_FALSE(openBatchDoc(path("letter.qel").c_str()));
    setFdCalls(nullptr);
    ASSERT_GT(s_watchedReads, 0) << "the document was read before the watch started";
    EXPECT_EQ(runBatch(false, "letter.qel"), kExitPrintStalled);
    EXPECT_EQ(s_said, std::vector<std::string>{"300초 동안 한 쪽도 인쇄하지 못해 인쇄를 그만둡니다."});
    EXPECT_FALSE(g_batchWatch.active);
}

} // namespace
} // namespace qel::test
