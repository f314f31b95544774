/*
 * Keeps fixed-size items in numbered slots that belong to two structures at once: a hash chain for
 * finding them and a circular use order headed by node 0. A look-up searches the chain and moves a
 * found item to the recent end; on a miss it loads the data first and only then takes a slot, so a
 * failed load changes nothing. Slots come from the free list until it is empty, after that from
 * the old end of the use order.
 */
#include "render/lru_cache.h"

#include "base/memory.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace qel {

namespace {

uint8_t* itemOf(LruCache* cache, int node) {
    return cache->items + static_cast<std::size_t>(node) * static_cast<std::size_t>(cache->itemSize);
}

// Needs no special case at either end, because the order is a circle through node 0. The node's
// own links stay stale until appendMostRecent sets them.
void unlinkUse(LruCache* cache, int node) {
    LruNode& n = cache->nodes[node];
    cache->nodes[n.usePrev].useNext = n.useNext;
    cache->nodes[n.useNext].usePrev = n.usePrev;
}

void appendMostRecent(LruCache* cache, int node) {
    LruNode& head = cache->nodes[0];
    LruNode& n = cache->nodes[node];
    n.usePrev = head.usePrev;
    n.useNext = 0;
    cache->nodes[head.usePrev].useNext = static_cast<int16_t>(node);
    head.usePrev = static_cast<int16_t>(node);
}

// Walks the links rather than the nodes, so removing the first node rewrites the bucket itself. A
// node that is not in the chain changes nothing.
void unlinkChain(LruCache* cache, int bucket, int node) {
    int16_t* link = &cache->buckets[bucket];
    while (*link != 0) {
        if (*link == node) {
            *link = cache->nodes[node].chainNext;
            return;
        }
        link = &cache->nodes[*link].chainNext;
    }
}

} // namespace

LruCache* createLruCache(int count, int itemSize, int bucketCount, LruHashKey hashKey, LruHashItem hashItem,
                         LruMatches matches, LruLoad load) {
    if (count < 1 || count > kLruMaxItems || itemSize < 1 || itemSize > INT16_MAX || bucketCount < 1 ||
        bucketCount > UINT16_MAX || !hashKey || !hashItem || !matches || !load)
        return nullptr;
    auto* cache = static_cast<LruCache*>(allocMem(sizeof(LruCache)));
    if (!cache)
        return nullptr;
    new (cache) LruCache;
    const std::size_t slots = static_cast<std::size_t>(count) + 1;
    cache->nodes = static_cast<LruNode*>(allocMem(sizeof(LruNode) * slots));
    cache->items = static_cast<uint8_t*>(allocMem(static_cast<std::size_t>(itemSize) * slots));
    cache->buckets = static_cast<int16_t*>(allocMem(sizeof(int16_t) * static_cast<std::size_t>(bucketCount)));
    if (!cache->nodes || !cache->items || !cache->buckets) {
        freeLruCache(cache);
        return nullptr;
    }
    cache->itemSize = static_cast<int16_t>(itemSize);
    cache->bucketCount = static_cast<uint16_t>(bucketCount);
    cache->count = static_cast<int16_t>(count);
    cache->hashKey = hashKey;
    cache->hashItem = hashItem;
    cache->matches = matches;
    cache->load = load;
    for (std::size_t n = 0; n < slots; ++n)
        new (&cache->nodes[n]) LruNode;
    std::memset(cache->items, 0, static_cast<std::size_t>(itemSize) * slots);
    std::memset(cache->buckets, 0, sizeof(int16_t) * static_cast<std::size_t>(bucketCount));
    // Node 1 keeps a next of 0, which ends the free list. With a count of 3 the list runs 3, 2, 1,
    // and the first loads fill the slots in that order.
    for (int n = count; n >= 1; --n)
        cache->nodes[n].useNext = static_cast<int16_t>(n - 1);
    cache->freeHead = static_cast<int16_t>(count);
    return cache;
}

void freeLruCache(LruCache* cache) {
    if (!cache)
        return;
    freeMem(cache->nodes);
    freeMem(cache->items);
    freeMem(cache->buckets);
    freeMem(cache);
}

void* lookupLruCache(LruCache* cache, const void* key) {
    if (!cache)
        return nullptr;
    const int bucket = static_cast<int>(cache->hashKey(key) % cache->bucketCount);
    for (int node = cache->buckets[bucket]; node != 0; node = cache->nodes[node].chainNext) {
        if (cache->matches(key, itemOf(cache, node)) != 0)
            continue;
        // A repeated hit on the newest item needs no relinking.
        if (cache->nodes[0].usePrev != node) {
            unlinkUse(cache, node);
            appendMostRecent(cache, node);
        }
        return itemOf(cache, node);
    }

    const void* data = cache->load(key);
    if (!data)
        return nullptr;
    int node = cache->freeHead;
    if (node != 0) {
        cache->freeHead = cache->nodes[node].useNext;
    } else {
        // An empty free list means that all slots are in the use order, so this is a real node,
        // never the head. Its old item must be hashed before the new data overwrites it, and it
        // must leave its old chain before chainNext is set below.
        node = cache->nodes[0].useNext;
        unlinkUse(cache, node);
        unlinkChain(cache, static_cast<int>(cache->hashItem(itemOf(cache, node)) % cache->bucketCount), node);
    }
    cache->nodes[node].chainNext = cache->buckets[bucket];
    cache->buckets[bucket] = static_cast<int16_t>(node);
    appendMostRecent(cache, node);
    std::memmove(itemOf(cache, node), data, static_cast<std::size_t>(cache->itemSize));
    return itemOf(cache, node);
}

} // namespace qel
