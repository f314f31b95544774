// A small generic cache of fixed-size items looked up by key: a fixed number of item slots, a
// hash table of chains over them and a least-recently-used order that decides which slot is
// reused. The caller supplies hashing, comparison and loading; printer drivers keep the glyphs
// they have sent to the printer in it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qel {

// hashItem must give the value hashKey gives for the item's own key. matches returns 0 when the
// item belongs to the key. load returns the item data of a key (itemSize bytes are copied from
// it at once), or null when the key cannot be loaded.
using LruHashKey = unsigned (*)(const void* key);
using LruHashItem = unsigned (*)(const void* item);
using LruMatches = int (*)(const void* key, const void* item);
using LruLoad = const void* (*)(const void* key);

// Node 0 heads the use order (its previous is the most recently used node, its next the least
// recently used) and never holds an item; node n owns the item at n x itemSize.
struct LruNode {
    int16_t chainNext = 0; // 0 ends a chain
    int16_t usePrev = 0;
    int16_t useNext = 0; // also links the free nodes
};

struct LruCache {
    int16_t itemSize = 0;
    uint16_t bucketCount = 0;
    int16_t count = 0;
    LruHashKey hashKey = nullptr;
    LruHashItem hashItem = nullptr;
    LruMatches matches = nullptr;
    LruLoad load = nullptr;
    LruNode* nodes = nullptr;   // count + 1
    uint8_t* items = nullptr;   // itemSize x (count + 1)
    int16_t* buckets = nullptr; // bucketCount node numbers, 0 = empty
    int16_t freeHead = 0;       // free nodes chained through useNext, count down to 1 at creation
};

inline constexpr int kLruMaxItems = 32766;

// Null when memory runs out (nothing kept), when an operation is missing, or when a count or
// size is outside what the record holds: 1..32766 items, 1..32767 bytes each, 1..65535 buckets.
LruCache* createLruCache(int count, int itemSize, int bucketCount, LruHashKey hashKey, LruHashItem hashItem,
                         LruMatches matches, LruLoad load);
void freeLruCache(LruCache* cache);

// The cached item of the key, loaded on a miss (reusing the least recently used slot when all are
// taken); null when the key cannot be loaded, which leaves the cache as it was. The item stays
// valid until the next look-up.
void* lookupLruCache(LruCache* cache, const void* key);

} // namespace qel
