/*
 * Wraps the C heap so that a failed request sets an error code besides returning null; scratch
 * blocks come from the same heap.
 */
#include "core/memory.h"

#include "core/error_state.h"

#include <cstdlib>

namespace qel {

namespace {
CacheReleaseHook g_cacheReleaseHook = nullptr;
}

void setCacheReleaseHook(CacheReleaseHook hook) {
    g_cacheReleaseHook = hook;
}

void* allocMem(std::size_t size) {
    void* block = std::malloc(size);
    if (!block && g_cacheReleaseHook) {
        g_cacheReleaseHook();
        block = std::malloc(size);
    }
    if (!block)
        setError(kErrOutOfMemory);
    return block;
}

void* reallocMem(void* block, std::size_t size) {
    // A failed realloc leaves the old block allocated, so the caller must keep its pointer until
    // the result is known.
    void* moved = std::realloc(block, size);
    if (!moved)
        setError(kErrOutOfMemory);
    return moved;
}

void freeMem(void* block) {
    std::free(block);
}

void initScratch() {}
void* allocScratch(std::size_t size) {
    // Size 0 gives null without setting an error.
    return size ? allocMem(size) : nullptr;
}
void freeScratch(void* block) {
    freeMem(block);
}

} // namespace qel
