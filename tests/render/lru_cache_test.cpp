#include "render/lru_cache.h"

#include "base/error_state.h"
#include "base/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qel {
namespace {

// Items are 8 bytes: the key's value and a load counter, so a test sees which item was reloaded.
struct Item {
    uint32_t key;
    uint32_t loads;
};

struct LoadLog {
    std::vector<uint32_t> loaded;
    std::map<uint32_t, uint32_t> count;
    bool refuse = false;
    unsigned buckets = 1; // hashes are key % buckets before the cache's own mod
};
LoadLog g_log;

unsigned hashKey(const void* key) {
    return *static_cast<const uint32_t*>(key) % g_log.buckets;
}
unsigned hashItem(const void* item) {
    return static_cast<const Item*>(item)->key % g_log.buckets;
}
int matches(const void* key, const void* item) {
    return *static_cast<const uint32_t*>(key) == static_cast<const Item*>(item)->key ? 0 : 1;
}
const void* load(const void* key) {
    static Item item;
    if (g_log.refuse)
        return nullptr;
    uint32_t k = *static_cast<const uint32_t*>(key);
    g_log.loaded.push_back(k);
    item = {k, ++g_log.count[k]};
    return &item;
}

class LruCacheTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = LoadLog{}; }
    void TearDown() override { freeLruCache(m_cache); }

    LruCache* make(int count, int buckets = 7) {
        m_cache = createLruCache(count, sizeof(Item), buckets, hashKey, hashItem, matches, load);
        return m_cache;
    }
    const Item* look(uint32_t key) { return static_cast<const Item*>(lookupLruCache(m_cache, &key)); }
    // Looks up keys in order; returns the keys that had to be loaded.
    std::string run(const std::string& keys) {
        g_log.loaded.clear();
        for (char c : keys)
            look(static_cast<uint32_t>(c));
        std::string loaded;
        for (uint32_t k : g_log.loaded)
            loaded += static_cast<char>(k);
        return loaded;
    }

    LruCache* m_cache = nullptr;
};

TEST_F(LruCacheTest, LeastRecentlyUsedSlotIsReused) {
    struct Case {
        const char* lookups;
        const char* loads;
    };
    const Case cases[] = {
        {"ABCA", "ABCA"},  // C evicts A
        {"ABBCA", "ABCA"}, // looking up B again still leaves A oldest
        {"ABACB", "ABCB"}, // looking up A before C evicts B
        {"ABCBA", "ABCA"}, // C evicts A; B, used again, survives A's return in place of C
        {"AAAAB", "AB"},
    };
    for (const Case& c : cases) {
        freeLruCache(m_cache);
        ASSERT_NE(make(2), nullptr);
        g_log = LoadLog{};
        EXPECT_EQ(run(c.lookups), c.loads) << c.lookups;
    }
}

TEST_F(LruCacheTest, HitsReturnTheItemWithoutLoading) {
    ASSERT_NE(make(3), nullptr);
    const Item* a = look('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->key, 'A');
    EXPECT_EQ(a->loads, 1u);
    EXPECT_EQ(look('A')->loads, 1u);
    EXPECT_EQ(g_log.loaded.size(), 1u);
}

TEST_F(LruCacheTest, RefusedLoadLeavesTheCacheUnchanged) {
    ASSERT_NE(make(2), nullptr);
    run("AB");
    g_log.refuse = true;
    EXPECT_EQ(look('C'), nullptr);
    g_log.refuse = false;
    EXPECT_EQ(run("AB"), ""); // both still there, in the same order
    EXPECT_EQ(run("C"), "C");
    EXPECT_EQ(run("B"), ""); // C evicted A, the oldest
    EXPECT_EQ(run("A"), "A");
}

TEST_F(LruCacheTest, KeysSharingABucketAreAllFound) {
    g_log.buckets = 1; // every key hashes to bucket 0
    ASSERT_NE(make(4, 5), nullptr);
    run("WXYZ");
    EXPECT_EQ(run("ZYXW"), "");
    EXPECT_EQ(run("WYZ"), ""); // X is now the oldest, in the middle of the shared chain
    EXPECT_EQ(run("V"), "V");
    EXPECT_EQ(run("WYZV"), "");
    EXPECT_EQ(run("X"), "X");
}

TEST_F(LruCacheTest, MatchesAModelUnderRandomUse) {
    g_log.buckets = 1000;
    ASSERT_NE(make(16, 13), nullptr);
    std::vector<uint32_t> model; // most recent last
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        uint32_t key = random() % 40;
        auto it = std::find(model.begin(), model.end(), key);
        bool expectLoad = it == model.end();
        if (!expectLoad)
            model.erase(it);
        else if (model.size() == 16)
            model.erase(model.begin());
        model.push_back(key);
        std::size_t before = g_log.loaded.size();
        const Item* item = look(key);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->key, key);
        ASSERT_EQ(g_log.loaded.size() - before, expectLoad ? 1u : 0u) << "step " << i;
    }
}

TEST_F(LruCacheTest, CreationRefusesWhatTheRecordCannotHold) {
    struct Case {
        int count, itemSize, buckets;
    };
    const Case cases[] = {{0, 8, 7}, {32767, 8, 7}, {4, 0, 7}, {4, 40000, 7}, {4, 8, 0}, {4, 8, 70000}};
    for (const Case& c : cases)
        EXPECT_EQ(createLruCache(c.count, c.itemSize, c.buckets, hashKey, hashItem, matches, load), nullptr)
            << c.count << " " << c.itemSize << " " << c.buckets;
    EXPECT_EQ(createLruCache(4, 8, 7, hashKey, hashItem, matches, nullptr), nullptr);
    LruCache* largest = createLruCache(kLruMaxItems, 1, 65535, hashKey, hashItem, matches, load);
    EXPECT_NE(largest, nullptr);
    freeLruCache(largest);
}

TEST_F(LruCacheTest, CreationWithoutMemoryGivesNull) {
    // Fail the third allocation: the parts already taken must be given back (ASan checks leaks).
    static int calls = 0;
    static const HeapFunctions failing = {[](std::size_t n) -> void* { return ++calls == 3 ? nullptr : malloc(n); },
                                          [](void* p, std::size_t n) { return realloc(p, n); },
                                          [](void* p) { free(p); }};
    calls = 0;
    setHeapFunctions(&failing);
    LruCache* cache = createLruCache(4, 8, 7, hashKey, hashItem, matches, load);
    setHeapFunctions(nullptr);
    EXPECT_EQ(cache, nullptr);
}

} // namespace
} // namespace qel
