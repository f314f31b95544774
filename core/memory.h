// Heap allocation wrappers that fold running out of memory into error code 50 after one retry,
// and the last-in-first-out scratch arena for short-lived working buffers.
#pragma once

#include <cstddef>

namespace qel {

void* allocMem(std::size_t size);
void* reallocMem(void* block, std::size_t size);
void freeMem(void* block);

// Called once when the heap refuses a request, before the retry; returns nothing. Pictures register
// the release of their render caches here.
using CacheReleaseHook = void (*)();
void setCacheReleaseHook(CacheReleaseHook hook);

void initScratch();
void* allocScratch(std::size_t size);
void freeScratch(void* block);

} // namespace qel
