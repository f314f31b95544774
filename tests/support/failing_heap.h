// A heap that serves a given number of requests and then refuses every further one, to reach the
// out-of-memory paths at each allocation in turn: run the operation with budgets 0, 1, 2, ... until
// it succeeds, checking after every refused run that nothing changed and nothing leaked.
#pragma once

#include "base/memory.h"

#include <cstdlib>
#include <utility>

namespace qel::test {

// Installs the failing heap for its lifetime; the next `allowed` allocations and resizes succeed.
// Releasing always works. The program's own heap is back once the object goes out of scope.
class FailingHeap {
public:
    explicit FailingHeap(int allowed) {
        s_allowed = allowed;
        setHeapFunctions(&kFunctions);
    }
    ~FailingHeap() { setHeapFunctions(nullptr); }
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;

private:
    static void* allocate(std::size_t size) { return s_allowed-- > 0 ? std::malloc(size) : nullptr; }
    static void* resize(void* block, std::size_t size) { return s_allowed-- > 0 ? std::realloc(block, size) : nullptr; }
    static void release(void* block) { std::free(block); }

    static inline int s_allowed = 0;
    static constexpr HeapFunctions kFunctions = {allocate, resize, release};
};

// Runs `run` with the failing heap installed and gives back its result; checks made afterwards see
// the ordinary heap again.
template <class Run>
auto withHeapBudget(int allowed, Run&& run) {
    FailingHeap heap(allowed);
    return std::forward<Run>(run)();
}

} // namespace qel::test
