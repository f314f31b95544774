// Heap allocation wrappers that fold running out of memory into error code 50 after one retry,
// and the last-in-first-out scratch arena for short-lived working buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {

void* allocMem(std::size_t size);
// On failure the block stays valid and unchanged; a null block behaves as allocMem.
void* reallocMem(void* block, std::size_t size);
void freeMem(void* block);

// Called once when the heap refuses a request, before the retry; returns nothing. Pictures register
// the release of their render caches here.
using CacheReleaseHook = void (*)();
void setCacheReleaseHook(CacheReleaseHook hook);

// The heap behind the wrappers. Tests install failing versions to reach the out-of-memory paths
// without exhausting real memory; null restores malloc, realloc and free.
struct HeapFunctions {
    void* (*allocate)(std::size_t size);
    void* (*resize)(void* block, std::size_t size);
    void (*release)(void* block);
};
void setHeapFunctions(const HeapFunctions* functions);

inline constexpr std::size_t kScratchArenaSize = 38400;
inline constexpr std::size_t kScratchSlots = 15;

// The arena hands out its bytes from the low end upwards. Every block is rounded up to the
// strictest fundamental alignment, so callers may keep any kind of value in it.
struct ScratchArena {
    unsigned char* base = nullptr;
    std::array<std::size_t, kScratchSlots> sizes{}; // 0 marks a block that came from the heap
    std::size_t freeBytes = 0;                      // no arena before initScratch: all requests use the heap
    std::size_t count = 0;
};

// One per program: the memory module's scratch arena is the one block the whole program borrows from.
extern ScratchArena g_scratchArena;

// Takes the arena from the heap; without memory the program ends with "Out of Memory...".
void initScratch();
// Gives the arena back to the heap and forgets every outstanding block.
void resetScratch();
// Null when 15 blocks are outstanding or size is 0 (no error set), or when the heap fails (error 50).
void* allocScratch(std::size_t size);
// Gives back the most recently taken block; blocks go back strictly in reverse order of taking.
void freeScratch(void* block);

} // namespace qel
