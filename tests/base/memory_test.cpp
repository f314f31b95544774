// The allocation wrappers and the scratch arena over a heap that fails on request.
#include "base/error_state.h"
#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qel {
namespace {

// A heap over malloc that refuses the next `refusals` requests and counts what reaches it.
struct FakeHeap {
    // Shared by allocating and resizing, and used up by whichever request comes first.
    int refusals = 0;
    // Counts refused requests too, so a refused try followed by a granted one gives 2.
    int allocations = 0;
    int resizes = 0;
    int releases = 0;
    std::size_t lastSize = 0;
};
FakeHeap g_fake;
int g_cacheReleases = 0;

// Each call uses up one refusal: with refusals at 1, the first request fails and a retry gets
// through.
bool refuse() {
    if (g_fake.refusals == 0)
        return false;
    --g_fake.refusals;
    return true;
}

// The lambdas capture nothing, so they convert to plain function pointers; their state has to live
// in g_fake.
constexpr HeapFunctions kFakeHeap = {
    [](std::size_t size) -> void* {
        ++g_fake.allocations;
        g_fake.lastSize = size;
        return refuse() ? nullptr : std::malloc(size);
    },
    [](void* block, std::size_t size) -> void* {
        ++g_fake.resizes;
        g_fake.lastSize = size;
        return refuse() ? nullptr : std::realloc(block, size);
    },
    [](void* block) {
        // Counted before std::free and for null as well, which is how FreeMemIgnoresNull can tell
        // that freeMem stopped the null itself.
        ++g_fake.releases;
        std::free(block);
    },
};

class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fake = FakeHeap{};
        g_cacheReleases = 0;
        setHeapFunctions(&kFakeHeap);
    }
    static void countCacheRelease() { ++g_cacheReleases; }
};

TEST_F(MemoryTest, AllocMemRetriesOnceAfterReleasingCaches) {
    struct Case {
        const char* name;
        bool hookRegistered;
        int refusals;
        bool succeeds;
        int expectedCacheReleases;
        int expectedAllocations;
    };
    // In the third row the first request is refused, the caches are released once and the second
    // request is refused too: two allocations, one release and a null result.
    const Case cases[] = {
        {"heap grants at once", true, 0, true, 0, 1},
        {"released caches make room", true, 1, true, 1, 2},
        {"still no room after the release", true, 2, false, 1, 2},
        {"no hook, no retry", false, 1, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, not per row; without this call the counts of one
        // row would add to the next.
        SetUp();
        // Null is set explicitly so that the last row does not inherit the hook of the row before.
        setCacheReleaseHook(c.hookRegistered ? countCacheRelease : nullptr);
        g_fake.refusals = c.refusals;
        void* block = allocMem(64);
        EXPECT_EQ(block != nullptr, c.succeeds);
        EXPECT_EQ(g_errorState.code, c.succeeds ? kErrNone : kErrOutOfMemory);
        EXPECT_EQ(g_cacheReleases, c.expectedCacheReleases);
        EXPECT_EQ(g_fake.allocations, c.expectedAllocations);
        // In the failing rows this passes null, which freeMem accepts.
        freeMem(block);
    }
}

TEST_F(MemoryTest, ReallocMemKeepsTheBlockWhenItFails) {
    setCacheReleaseHook(countCacheRelease);
    auto* block = static_cast<char*>(allocMem(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "fifteen bytes!!", 16);

    // With a single refusal queued a second try would succeed, so the null result and the one
    // resize show that a failed resize is not retried.
    g_fake.refusals = 1;
    EXPECT_EQ(reallocMem(block, 4096), nullptr);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    EXPECT_EQ(g_cacheReleases, 0) << "resizing does not drop the picture caches";
    EXPECT_EQ(g_fake.resizes, 1);
    // After a failure the old block still belongs to the caller, contents intact, and must be
    // freed through the old pointer.
    EXPECT_STREQ(block, "fifteen bytes!!");
    freeMem(block);
}

TEST_F(MemoryTest, ReallocMemSucceedsDespiteAnEarlierError) {
    auto* block = static_cast<char*>(allocMem(8));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "seven!!", 8);
    // An error left by earlier work must not make a good resize look failed: callers judge by the
    // pointer, not by the code.
    setError(kErrNotFound);
    auto* grown = static_cast<char*>(reallocMem(block, 8192));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "seven!!");
    EXPECT_EQ(g_errorState.code, kErrNotFound) << "a success neither sets nor clears the code";
    freeMem(grown);
}

TEST_F(MemoryTest, ReallocMemOfNullAllocatesWithTheRetry) {
    setCacheReleaseHook(countCacheRelease);
    // The null block takes the allocation path: one refusal, one cache release, then a granted
    // second request, with no resize reaching the heap.
    g_fake.refusals = 1;
    void* block = reallocMem(nullptr, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(g_cacheReleases, 1);
    EXPECT_EQ(g_fake.resizes, 0);
    EXPECT_EQ(g_errorState.code, kErrNone);
    freeMem(block);
}

TEST_F(MemoryTest, ReallocMemToZeroBytesLeavesALiveBlock) {
    void* block = allocMem(32);
    ASSERT_NE(block, nullptr);
    // The C library's realloc may free the block and return null for size zero; a caller that then
    // freed its old pointer would free it twice.
    void* shrunk = reallocMem(block, 0);
    ASSERT_NE(shrunk, nullptr) << "null would tell the caller the old block is still its own";
    EXPECT_EQ(g_errorState.code, kErrNone);
    freeMem(shrunk);
    EXPECT_EQ(g_fake.releases, 1);
}

TEST_F(MemoryTest, FreeMemIgnoresNull) {
    freeMem(nullptr);
    EXPECT_EQ(g_fake.releases, 0);
}

class ScratchTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        initScratch();
        // initScratch takes the arena from this heap, so the counts are cleared afterwards and
        // show only what the test itself sends there.
        g_fake = FakeHeap{};
    }
    static std::size_t usedBytes() { return kScratchArenaSize - g_scratchArena.freeBytes; }
    // The range is half open: the address just past the arena counts as outside.
    static bool inArena(const void* block) {
        auto* p = static_cast<const unsigned char*>(block);
        return p >= g_scratchArena.base && p < g_scratchArena.base + kScratchArenaSize;
    }
};

TEST_F(ScratchTest, StartsEmpty) {
    EXPECT_NE(g_scratchArena.base, nullptr);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
    EXPECT_EQ(g_scratchArena.count, 0u);
}

TEST_F(ScratchTest, SixteenthBlockIsRefusedWhileBytesRemain) {
    void* blocks[kScratchSlots];
    for (void*& block : blocks) {
        block = allocScratch(10);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(inArena(block));
    }
    std::size_t freeBefore = g_scratchArena.freeBytes;
    EXPECT_GT(freeBefore, 1000u);
    // Running out of slots gives null without an error code, unlike a heap refusal, so the caller
    // has to check the pointer.
    EXPECT_EQ(allocScratch(10), nullptr);
    EXPECT_EQ(g_scratchArena.count, kScratchSlots);
    EXPECT_EQ(g_scratchArena.freeBytes, freeBefore);
    EXPECT_EQ(g_errorState.code, kErrNone);
    // Blocks go back last taken first, the order the other tests keep too.
    for (std::size_t i = kScratchSlots; i-- > 0;)
        freeScratch(blocks[i]);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
    EXPECT_EQ(g_scratchArena.count, 0u);
}

TEST_F(ScratchTest, ZeroBytesChangeNothing) {
    EXPECT_EQ(allocScratch(0), nullptr);
    EXPECT_EQ(g_scratchArena.count, 0u);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
    EXPECT_EQ(g_errorState.code, kErrNone);
}

TEST_F(ScratchTest, RequestBeyondTheFreeBytesComesFromTheHeap) {
    constexpr std::size_t kLeft = 96;
    void* filler = allocScratch(kScratchArenaSize - kLeft);
    ASSERT_NE(filler, nullptr);
    ASSERT_EQ(g_scratchArena.freeBytes, kLeft);

    // 97 bytes do not fit in the 96 left, so the heap serves them and the arena's free bytes stay
    // at 96.
    void* large = allocScratch(kLeft + 1);
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(inArena(large));
    EXPECT_EQ(g_fake.allocations, 1);
    EXPECT_EQ(g_scratchArena.freeBytes, kLeft);
    // freeScratch hands a heap block back to the heap and leaves the arena's accounting alone.
    freeScratch(large);
    EXPECT_EQ(g_fake.releases, 1);
    EXPECT_EQ(g_scratchArena.freeBytes, kLeft);

    void* exact = allocScratch(kLeft);
    ASSERT_NE(exact, nullptr);
    // Blocks are laid upward from the base, so a request for exactly the remaining bytes starts
    // where the filler ends.
    EXPECT_EQ(exact, g_scratchArena.base + (kScratchArenaSize - kLeft));
    EXPECT_EQ(g_scratchArena.freeBytes, 0u);
    EXPECT_EQ(g_fake.allocations, 1);
    freeScratch(exact);
    freeScratch(filler);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
}

TEST_F(ScratchTest, HeapFailureBehindTheArenaRecordsNothing) {
    void* filler = allocScratch(kScratchArenaSize);
    ASSERT_NE(filler, nullptr);
    g_fake.refusals = 1;
    EXPECT_EQ(allocScratch(1), nullptr);
    EXPECT_EQ(g_errorState.code, kErrOutOfMemory);
    // Only the filler holds a slot; counting the failed request would leave the arena unbalanced
    // after the last free.
    EXPECT_EQ(g_scratchArena.count, 1u);
    freeScratch(filler);
    EXPECT_EQ(g_scratchArena.count, 0u);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
}

TEST_F(ScratchTest, BlocksAreAlignedAndDoNotOverlap) {
    // Odd sizes would push the following block off alignment if the arena packed them without
    // rounding up.
    const std::size_t sizes[] = {1, 3, 17, 100, 2, 8, 33};
    unsigned char* blocks[std::size(sizes)];
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        blocks[i] = static_cast<unsigned char*>(allocScratch(sizes[i]));
        ASSERT_NE(blocks[i], nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % alignof(std::max_align_t), 0u) << sizes[i];
        // Each block is filled with its own number, 1 to 7, and checked only after all are
        // written, so a later block spilling into an earlier one shows.
        std::memset(blocks[i], static_cast<int>(i + 1), sizes[i]);
    }
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        for (std::size_t k = 0; k < sizes[i]; ++k)
            ASSERT_EQ(blocks[i][k], i + 1) << "block " << i << " was overwritten";
    }
    for (std::size_t i = std::size(sizes); i-- > 0;)
        freeScratch(blocks[i]);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
}

TEST_F(ScratchTest, FreeingNullOrMoreThanWasTakenDoesNothing) {
    freeScratch(nullptr);
    // The base is an address inside the arena, but no block is taken, so neither the count nor the
    // free bytes may move.
    freeScratch(g_scratchArena.base);
    EXPECT_EQ(g_scratchArena.count, 0u);
    EXPECT_EQ(g_scratchArena.freeBytes, kScratchArenaSize);
    EXPECT_EQ(g_fake.releases, 0);
}

// Built on MemoryTest because ScratchTest would already have set up the arena; the exit happens in
// the death test's child process, so the test run goes on.
TEST_F(MemoryTest, InitScratchWithoutMemoryEndsTheProgram) {
    g_fake.refusals = 1;
    // The message goes to standard error, which the death test watches.
    EXPECT_EXIT(initScratch(), ::testing::ExitedWithCode(1), "^Out of Memory\\.\\.\\.\n$");
}

} // namespace
} // namespace qel
