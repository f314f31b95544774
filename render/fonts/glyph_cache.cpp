/*
 * Answers glyph requests from a least-recently-used cache and has misses rendered through
 * renderGlyphFor. A shape and code become a key, the key's font number is turned into its family
 * number, and the hash chain is searched. A hit is copied into the primary buffer; a miss is
 * rendered, offered to the cache and returned whether or not it was kept. Entries hang in two
 * structures at once, a recency list and a hash chain, so insertion and eviction must update both
 * along with the byte total. All of it lives in g_glyphCache, without locking.
 */
#include "render/fonts/glyph_cache.h"

#include "base/length_units.h"
#include "render/dev_scale.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_render.h"
#include "storage/config.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qel {

GlyphCacheState g_glyphCache;

namespace {

// An entry and its bitmap are one raw block from ::operator new, so the destructor is run by hand
// and the block goes back through ::operator delete; a plain delete expression would not match
// that allocation.
void freeEntry(GlyphCacheEntry* entry) {
    entry->~GlyphCacheEntry();
    ::operator delete(entry);
}

// Walks the recency list, which holds every entry, and then clears the chain heads, which would
// otherwise dangle. The budget, the number of chains and the buffers stay as they are.
void freeEntries() {
    GlyphCacheState& cache = g_glyphCache;
    for (GlyphCacheEntry* entry = cache.newest; entry;) {
        GlyphCacheEntry* older = entry->older;
        freeEntry(entry);
        entry = older;
    }
    std::fill(cache.buckets.begin(), cache.buckets.end(), nullptr);
    cache.newest = cache.oldest = nullptr;
    cache.used = 0;
    cache.count = 0;
}

// A missing neighbour means the entry is at that end of the list, so the cache's newest or oldest
// pointer is moved instead. The hash chain is not touched.
void unlinkFromList(GlyphCacheEntry* entry) {
    GlyphCacheState& cache = g_glyphCache;
    (entry->newer ? entry->newer->older : cache.newest) = entry->older;
    (entry->older ? entry->older->newer : cache.oldest) = entry->newer;
    entry->newer = entry->older = nullptr;
}

void pushFront(GlyphCacheEntry* entry) {
    GlyphCacheState& cache = g_glyphCache;
    entry->newer = nullptr;
    entry->older = cache.newest;
    if (cache.newest)
        cache.newest->newer = entry;
    else
        cache.oldest = entry;
    cache.newest = entry;
}

void unlinkFromChain(GlyphCacheEntry* entry) {
    // Following the address of each link lets the head and a middle entry be removed the same way.
    // The chain is found by hashing again, so the key and the table size must be those the entry
    // was hung under.
    GlyphCacheEntry** link = &g_glyphCache.buckets[hashGlyphKey(entry->key)];
    while (*link && *link != entry)
        link = &(*link)->chainNext;
    if (*link)
        *link = entry->chainNext;
}

// The list must not be empty, as the victim is not checked for null. The bytes subtracted are
// recomputed from the entry's width and height and equal what addCachedGlyph added.
void evictOldest() {
    GlyphCacheState& cache = g_glyphCache;
    GlyphCacheEntry* victim = cache.oldest;
    unlinkFromChain(victim);
    unlinkFromList(victim);
    cache.used -= victim->bitmapBytes() + kGlyphEntryOverhead;
    --cache.count;
    freeEntry(victim);
}

// About one chain for each entry of 256 bytes the budget allows, as a prime of the table.
std::size_t bucketCountFor(std::size_t budget) {
    constexpr std::size_t kPrimes[] = {kGlyphCacheBuckets, 4093, 16381, 65521, 131071};
    std::size_t count = kPrimes[0];
    // Takes the largest prime not above budget / 256: 256 KB gives 1024 and so 1009 chains, 1 MB
    // gives 4096 and so 4093. Smaller budgets keep the first prime.
    for (std::size_t prime : kPrimes)
        if (prime <= budget / 256)
            count = prime;
    return count;
}

// Hangs every entry in a table of `count` chains, the newest at the head of its chain; the table
// stays as it was when the memory cannot be had.
void rehashEntries(std::size_t count) {
    GlyphCacheState& cache = g_glyphCache;
    std::vector<GlyphCacheEntry*> buckets;
    try {
        buckets.assign(count, nullptr);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The swap comes before the loop because hashGlyphKey takes its modulus from the size of the
    // current table.
    cache.buckets.swap(buckets);
    for (GlyphCacheEntry* entry = cache.oldest; entry; entry = entry->newer) {
        GlyphCacheEntry*& head = cache.buckets[hashGlyphKey(entry->key)];
        entry->chainNext = head;
        head = entry;
    }
}

bool fitsInt16(int32_t v) {
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// Uses the same shared image and primary buffer as real glyphs, so it overwrites the previous
// result. Its bits are null if even one byte cannot be had, which callers have to check.
GlyphImage* emptyGlyph() {
    GlyphImage& shared = g_glyphCache.shared;
    shared = GlyphImage{0, 0, 1, 1, requestGlyphBuffer(kPrimaryGlyphBuffer, 1)};
    if (shared.bits)
        shared.bits[0] = 0;
    return &shared;
}

} // namespace

void resetGlyphCache() {
    // The entries are freed first, since the assignment below would only drop the raw pointers to
    // them.
    freeEntries();
    g_glyphCache = GlyphCacheState{};
}

bool startGlyphCache() {
    freeEntries();
    for (GlyphBuffer& buffer : g_glyphCache.buffers) {
        buffer.data.reset(new (std::nothrow) uint8_t[kGlyphBufferStartSize]);
        buffer.size = buffer.data ? kGlyphBufferStartSize : 0;
        if (!buffer.data)
            return false;
    }
    return true;
}

void setGlyphCacheBudget(std::size_t bytes) {
    GlyphCacheState& cache = g_glyphCache;
    cache.budget = bytes;
    // Evicting before the table is rebuilt leaves fewer entries to rehash.
    while (cache.oldest && cache.used > cache.budget)
        evictOldest();
    if (const std::size_t count = bucketCountFor(bytes); count != cache.buckets.size())
        rehashEntries(count);
}

std::size_t screenGlyphCacheBudget() {
    const int kb = g_config.get(cfg::kGlyphCacheKb);
    return kb > 0 ? static_cast<std::size_t>(kb) * 1024 : kDefaultGlyphCacheBudget;
}

std::size_t printGlyphCacheBudget(int dpiX, int dpiY) {
    const std::size_t screen = screenGlyphCacheBudget();
    const uint64_t area = static_cast<uint64_t>(std::max(dpiX, 1)) * static_cast<uint64_t>(std::max(dpiY, 1));
    // With a 256 KB screen budget, 600 x 600 dpi gives 256 KB x 4 x 25 = 25 MB; 1200 x 1200 would
    // give 100 MB and is cut to 32 MB. A screen budget above that limit still wins through the max
    // below.
    const uint64_t grown = screen * kPrintGlyphCacheFactor * area / (kScreenGlyphDpi * kScreenGlyphDpi);
    return std::max(screen, static_cast<std::size_t>(std::min<uint64_t>(grown, kMaxGlyphCacheBudget)));
}

uint8_t* requestGlyphBuffer(int which, std::size_t size) {
    if (which < 0 || which > 1 || size > kGlyphBufferMaxSize)
        return nullptr;
    GlyphBuffer& buffer = g_glyphCache.buffers[static_cast<std::size_t>(which)];
    if (buffer.data && size <= buffer.size)
        return buffer.data.get();
    // The old block is released before the new one is requested, so both are never held together;
    // earlier pointers into this buffer are invalid from here on, even if growing fails.
    buffer.data.reset();
    buffer.data.reset(new (std::nothrow) uint8_t[size]);
    if (buffer.data) {
        buffer.size = size;
        return buffer.data.get();
    }
    buffer.data.reset(new (std::nothrow) uint8_t[kGlyphBufferStartSize]);
    buffer.size = buffer.data ? kGlyphBufferStartSize : 0;
    return nullptr;
}

bool isInGlyphBuffer(const uint8_t* p, int which) {
    if (!p || which < 0 || which > 1)
        return false;
    const GlyphBuffer& buffer = g_glyphCache.buffers[static_cast<std::size_t>(which)];
    // Compared as integers, because ordering pointers into unrelated blocks is not defined by the
    // language. The end of the buffer is exclusive.
    auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(buffer.data.get());
    return buffer.data && at >= start && at < start + buffer.size;
}

unsigned hashGlyphKey(const GlyphKey& key) {
    const uint32_t size = static_cast<uint16_t>(key.size), code = key.code, family = key.font;
    // Unsigned arithmetic, so subtracting the ratio may wrap harmlessly. Size 20, code 65, family
    // 2, ratio 100 and style 0 give (1052 x 16 - 100) ^ 67 = 16671, which is chain 527 of 1009.
    const uint32_t mixed = ((size + 8 * code + 256 * family) * 16 - key.ratio + 8u * key.style) ^ (code + family);
    return static_cast<unsigned>(mixed % g_glyphCache.buckets.size());
}

void makeGlyphKey(TextCode code, const GlyphShape* shape, GlyphKey* out) {
    const std::size_t language = static_cast<std::size_t>(getCodeLang(code));
    const DevScale& scale = g_devScale;
    GlyphKey key;
    key.font = shape->fonts[language];
    key.style = shape->attributes & kGlyphStyleMask;
    key.code = code;
    int32_t size = scale.yDen != 0 ? mulDivRound(shape->size, scale.yNum, scale.yDen) : 0;
    key.size = static_cast<int16_t>(std::clamp<int32_t>(size, 0, std::numeric_limits<int16_t>::max()));
    int32_t ratio = shape->ratios[language];
    if (!scale.equal && scale.yNum != 0 && scale.xDen != 0) {
        // The size already carries the vertical scale, so the width ratio is corrected by
        // horizontal over vertical: ratio 100 at y 2/1 and x 1/1 becomes 50. The result is held to
        // 0..255 to fit the key's byte.
        int64_t r = static_cast<int64_t>(ratio) * scale.yDen / scale.yNum * scale.xNum / scale.xDen;
        ratio = r > 254 ? 255 : static_cast<int32_t>(std::max<int64_t>(r, 0));
    }
    key.ratio = static_cast<uint8_t>(ratio);
    *out = key;
}

GlyphImage* getShapeGlyph(TextCode code, const GlyphShape* shape) {
    GlyphKey key;
    makeGlyphKey(code, shape, &key);
    return getCachedGlyph(&key);
}

GlyphImage* getCachedGlyph(const GlyphKey* request) {
    GlyphCacheState& cache = g_glyphCache;
    GlyphKey key = *request;
    FontFamily* family = getFontFamily(getCodeLang(key.code), key.font);
    // Registered fonts that share a family thus share cached glyphs. This must precede the
    // hashing, as entries are stored under the family number.
    key.font = static_cast<uint8_t>(family ? family->number : 0);

    for (GlyphCacheEntry* entry = cache.buckets[hashGlyphKey(key)]; entry; entry = entry->chainNext) {
        if (!(entry->key == key))
            continue;
        if (entry != cache.newest) {
            unlinkFromList(entry);
            pushFront(entry);
        }
        const std::size_t bytes = entry->bitmapBytes();
        // The caller gets a copy, so a later eviction cannot pull the bitmap from under it; only
        // the next use of the primary buffer can.
        uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, bytes);
        if (!bits)
            return emptyGlyph();
        std::memcpy(bits, entry->bits(), bytes);
        cache.shared = GlyphImage{entry->xOffset, entry->yOffset, entry->width, entry->height, bits};
        return &cache.shared;
    }

    GlyphImage glyph;
    int flags = 0;
    bool changed = false;
    ++cache.renders;
    if (!renderGlyphFor(family, key.style, key.code, key.size, key.ratio, &glyph, &flags, &changed))
        return emptyGlyph();
    // A bitmap flagged kGlyphDriverMemory is left out of the cache unless it was changed after the
    // driver delivered it.
    if (!(flags & kGlyphDriverMemory) || changed)
        addCachedGlyph(key, glyph);
    cache.shared = glyph;
    return &cache.shared;
}

// Does not look for an existing entry with the same key, so callers add only after a failed
// lookup. A 24 x 24 glyph takes 3 x 24 = 72 bytes and is charged as 103.
bool addCachedGlyph(const GlyphKey& key, const GlyphImage& glyph) {
    GlyphCacheState& cache = g_glyphCache;
    if (!glyph.bits || glyph.width <= 0 || glyph.height <= 0 || !fitsInt16(glyph.width) || !fitsInt16(glyph.height) ||
        !fitsInt16(glyph.xOffset) || !fitsInt16(glyph.yOffset))
        return false;
    const std::size_t bytes = static_cast<std::size_t>((glyph.width + 7) / 8) * static_cast<std::size_t>(glyph.height);
    if (bytes > kMaxCachedGlyphBytes)
        return false;
    // Written as a sum so that nothing underflows when more is used than the budget allows. If the
    // list runs empty, the budget is too small for this glyph alone.
    while (cache.budget < cache.used + bytes + kGlyphEntryOverhead) {
        if (!cache.oldest)
            return false;
        evictOldest();
    }
    void* block = ::operator new(sizeof(GlyphCacheEntry) + bytes, std::nothrow);
    if (!block)
        return false;
    auto* entry = new (block) GlyphCacheEntry;
    entry->key = key;
    entry->xOffset = static_cast<int16_t>(glyph.xOffset);
    entry->yOffset = static_cast<int16_t>(glyph.yOffset);
    entry->width = static_cast<int16_t>(glyph.width);
    entry->height = static_cast<int16_t>(glyph.height);
    std::memcpy(entry->bits(), glyph.bits, bytes);
    GlyphCacheEntry*& head = cache.buckets[hashGlyphKey(key)];
    entry->chainNext = head;
    head = entry;
    pushFront(entry);
    cache.used += bytes + kGlyphEntryOverhead;
    ++cache.count;
    return true;
}

} // namespace qel
