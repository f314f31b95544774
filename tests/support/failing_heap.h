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

// Installs a heap for its lifetime that refuses every request of one size (the block a test means
// to deny) and serves all others.
class RefusingHeap {
public:
    explicit RefusingHeap(std::size_t refused) {
        s_refused = refused;
        s_refusals = 0;
        s_served = 0;
        setHeapFunctions(&kFunctions);
    }
    ~RefusingHeap() { setHeapFunctions(nullptr); }
    RefusingHeap(const RefusingHeap&) = delete;
    RefusingHeap& operator=(const RefusingHeap&) = delete;
    // The requests refused so far.
    static int refusals() { return s_refusals; }
    // Serves the next n requests of the size before refusing.
    static void skipFirst(int n) { s_served = n; }

private:
    static bool refuse(std::size_t size) {
        if (size != s_refused)
            return false;
        if (s_served > 0) {
            --s_served;
            return false;
        }
        ++s_refusals;
        return true;
    }
    static void* allocate(std::size_t size) { return refuse(size) ? nullptr : std::malloc(size); }
    static void* resize(void* block, std::size_t size) { return refuse(size) ? nullptr : std::realloc(block, size); }
    static void release(void* block) { std::free(block); }

    static inline std::size_t s_refused = 0;
    static inline int s_refusals = 0;
    static inline int s_served = 0;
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
