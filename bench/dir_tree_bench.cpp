// Reading a home tree of 2,000 directories into the directory tree, side by side with
// `find -type d` listing the same tree in the same run. BM_DirTreeVsFind alternates the two in
// rounds and reports counter "vs_find": how many times find's time ours takes, from the best round
// of each, so that load on a shared machine and a warm or cold cache hit both alike.
#include "storage/dir_tree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace qel;
namespace fs = std::filesystem;

constexpr int kDirs = 2000;

// A private home with kDirs directories: 20 top directories of 10 subdirectories, each of those
// with 9 below it (20 + 200 + 1800 = 2020 minus the last 20 leaves), Hangul names among them.
class BenchHome {
public:
    BenchHome() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qel-tree-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_path = pattern;
        int made = 0;
        for (int a = 0; a < 20 && made < kDirs; ++a) {
            const std::string top = m_path + "/top" + std::to_string(a);
            fs::create_directory(top);
            ++made;
            for (int b = 0; b < 10 && made < kDirs; ++b) {
                const std::string mid = top + "/문서" + std::to_string(b);
                fs::create_directory(mid);
                ++made;
                for (int c = 0; c < 9 && made < kDirs; ++c, ++made)
                    fs::create_directory(mid + "/d" + std::to_string(c));
            }
        }
        setenv("HOME", m_path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

BenchHome& benchHome() {
    static BenchHome home;
    return home;
}

double readTreeSeconds() {
    const auto start = std::chrono::steady_clock::now();
    DirTree tree;
    readWholeDirTree(tree, {});
    benchmark::DoNotOptimize(tree.count());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double findSeconds() {
    const std::string command = "find '" + benchHome().path() + "' -type d > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadDirTree(benchmark::State& state) {
    benchHome();
    for (auto _ : state) {
        DirTree tree;
        readWholeDirTree(tree, {});
        benchmark::DoNotOptimize(tree.count());
    }
}
BENCHMARK(BM_ReadDirTree)->Unit(benchmark::kMillisecond);

void BM_DirTreeVsFind(benchmark::State& state) {
    benchHome();
    double ours = 1e9;
    double theirs = 1e9;
    for (auto _ : state) {
        ours = std::min(ours, readTreeSeconds());
        theirs = std::min(theirs, findSeconds());
    }
    state.counters["vs_find"] = theirs > 0 ? ours / theirs : 0;
    state.counters["nodes"] = [] {
        DirTree tree;
        readWholeDirTree(tree, {});
        return tree.count();
    }();
}
BENCHMARK(BM_DirTreeVsFind)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
