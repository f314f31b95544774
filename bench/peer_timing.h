// Times one of our programs against a peer program on the same input, both as child processes in
// the same run, and reports words per second of each and their ratio (ours over the peer's).
#pragma once

#include "base/child_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace qel::bench {

inline void comparePeers(benchmark::State& state, int words, const ChildSpec& ours, const ChildSpec& peer,
                         const char* peerName) {
    const auto timed = [](const ChildSpec& spec, double& best) {
        const auto start = std::chrono::steady_clock::now();
        if (!runChild(spec).succeeded())
            return false;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return true;
    };
    double oursSeconds = 1e9, peerSeconds = 1e9;
    for (auto _ : state) {
        if (!timed(ours, oursSeconds)) {
            state.SkipWithError((ours.argv.front() + " failed").c_str());
            return;
        }
        if (!timed(peer, peerSeconds)) {
            state.SkipWithError((std::string(peerName) + " is needed").c_str());
            return;
        }
    }
    state.counters["words_per_s_ours"] = words / oursSeconds;
    state.counters[std::string("words_per_s_") + peerName] = words / peerSeconds;
    state.counters["ratio"] = (words / oursSeconds) / (words / peerSeconds);
}

} // namespace qel::bench
