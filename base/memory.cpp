#include "base/memory.h"

#include "base/error_state.h"
#include "base/fatal_exit.h"

#include <cstdlib>

namespace qel {

ScratchArena g_scratchArena;

namespace {

constexpr HeapFunctions kSystemHeap = {
    [](std::size_t size) { return std::malloc(size); },
    [](void* block, std::size_t size) { return std::realloc(block, size); },
    [](void* block) { std::free(block); },
};

// One per program: every allocation that fails first asks the caches app/ registers to give memory back.
CacheReleaseHook g_cacheReleaseHook = nullptr;
// One per program: the process has one heap, which tests replace to make allocations fail.
const HeapFunctions* g_heap = &kSystemHeap;

constexpr std::size_t kScratchAlignment = alignof(std::max_align_t);
static_assert(kScratchArenaSize % kScratchAlignment == 0, "the free bytes must stay a multiple of the alignment");

std::size_t roundUpToAlignment(std::size_t size) {
    return (size + kScratchAlignment - 1) & ~(kScratchAlignment - 1);
}

} // namespace

void setCacheReleaseHook(CacheReleaseHook hook) {
    g_cacheReleaseHook = hook;
}

void setHeapFunctions(const HeapFunctions* functions) {
    g_heap = functions ? functions : &kSystemHeap;
}

void* allocMem(std::size_t size) {
    void* block = g_heap->allocate(size);
    if (!block && g_cacheReleaseHook) {
        g_cacheReleaseHook();
        block = g_heap->allocate(size);
    }
    if (!block)
        setError(kErrOutOfMemory);
    return block;
}

void* reallocMem(void* block, std::size_t size) {
    if (!block)
        return allocMem(size);
    // Resizing to zero bytes may free the block and return null, which would read as a failure that
    // left the block valid; one byte keeps the caller's block alive either way.
    void* moved = g_heap->resize(block, size ? size : 1);
    if (!moved)
        setError(kErrOutOfMemory);
    return moved;
}

void freeMem(void* block) {
    if (block)
        g_heap->release(block);
}

void initScratch() {
    ScratchArena& arena = g_scratchArena;
    if (!arena.base) {
        arena.base = static_cast<unsigned char*>(allocMem(kScratchArenaSize));
        if (!arena.base)
            fatalExit("Out of Memory...");
    }
    arena.freeBytes = kScratchArenaSize;
    arena.count = 0;
}

void resetScratch() {
    freeMem(g_scratchArena.base);
    g_scratchArena = ScratchArena{};
}

void* allocScratch(std::size_t size) {
    ScratchArena& arena = g_scratchArena;
    if (arena.count == kScratchSlots || size == 0)
        return nullptr;
    void* block;
    std::size_t recorded;
    // freeBytes is a multiple of the alignment, so a size that fits still fits once rounded up.
    if (size > arena.freeBytes) {
        block = allocMem(size);
        if (!block)
            return nullptr;
        recorded = 0;
    } else {
        recorded = roundUpToAlignment(size);
        block = arena.base + (kScratchArenaSize - arena.freeBytes);
        arena.freeBytes -= recorded;
    }
    arena.sizes[arena.count++] = recorded;
    return block;
}

void freeScratch(void* block) {
    ScratchArena& arena = g_scratchArena;
    if (!block || arena.count == 0)
        return;
    std::size_t recorded = arena.sizes[--arena.count];
    if (recorded == 0)
        freeMem(block);
    else
        arena.freeBytes += recorded;
}

} // namespace qel
