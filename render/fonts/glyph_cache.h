// The glyph cache: rendered glyphs kept by key within a byte budget, most recently used first, so
// that drawing a character costs one hash, one key comparison and one copy; the two shared glyph
// buffers every bitmap is built in; the glyph request entry points and drawing on the screen.
#pragma once

#include "base/text_code.h"
#include "gfx/rect.h"
#include "render/fonts/glyph_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel {

// The chains of the screen's cache; a larger budget gets more of them (see setGlyphCacheBudget).
inline constexpr std::size_t kGlyphCacheBuckets = 1009;
// What an entry costs beyond its bitmap.
inline constexpr std::size_t kGlyphEntryOverhead = 31;
// Bitmaps larger than this are rendered every time.
inline constexpr std::size_t kMaxCachedGlyphBytes = 1968;
// The screen's budget when the settings name no glyph-cache size.
inline constexpr std::size_t kDefaultGlyphCacheBudget = 256 * 1024;
// A print job's budget grows from the screen's: by the area its glyphs have at the device's
// resolution against the screen's 120 pixels an inch (100 %), and by this factor, since a job
// shows the characters of many pages where the screen shows one; but never beyond the largest.
inline constexpr int kScreenGlyphDpi = 120;
inline constexpr std::size_t kPrintGlyphCacheFactor = 4;
inline constexpr std::size_t kMaxGlyphCacheBudget = 32 * 1024 * 1024;

inline constexpr std::size_t kGlyphBufferStartSize = 2000;
inline constexpr std::size_t kGlyphBufferMaxSize = 0x8FFFF;

enum GlyphBufferId : int {
    kPrimaryGlyphBuffer = 0,   // where every returned glyph's bits lie
    kSecondaryGlyphBuffer = 1, // scratch for sources and composed parts
};

// One cached glyph; its bitmap bytes follow the record in the same block.
struct GlyphCacheEntry {
    GlyphCacheEntry* newer = nullptr;
    GlyphCacheEntry* older = nullptr;
    GlyphCacheEntry* chainNext = nullptr;
    GlyphKey key; // font: the family number
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t width = 0;
    int16_t height = 0;

    std::size_t bitmapBytes() const {
        return static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
    }
    uint8_t* bits() { return reinterpret_cast<uint8_t*>(this + 1); }
};

struct GlyphBuffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
};

struct GlyphCacheState {
    std::vector<GlyphCacheEntry*> buckets = std::vector<GlyphCacheEntry*>(kGlyphCacheBuckets);
    GlyphCacheEntry* newest = nullptr;
    GlyphCacheEntry* oldest = nullptr;
    std::size_t used = 0; // bitmap bytes plus the overhead of every entry
    std::size_t count = 0;
    std::size_t budget = kDefaultGlyphCacheBudget; // the screen's, or the running print job's
    std::size_t renders = 0;                       // requests that went to the font drivers
    std::array<GlyphBuffer, 2> buffers;
    GlyphImage shared; // what every request returns
};

// One per program: the glyph cache keeps the rendered glyphs every screen and print job draws with.
extern GlyphCacheState g_glyphCache;

// Frees every entry and both buffers and restores the default budget.
void resetGlyphCache();
// Empties the cache and gives both buffers 2000 bytes; false when that memory cannot be had.
bool startGlyphCache();
// Sets the budget; when it shrinks, the least recently used entries go until the cache fits it.
// The chains grow with the budget, so that a hit still takes about one key comparison.
void setGlyphCacheBudget(std::size_t bytes);
// The screen's budget: the settings' glyph-cache size in KB x 1024, or the default when the
// settings give 0 or less.
std::size_t screenGlyphCacheBudget();
// The budget of a job that draws at dpiX x dpiY dots an inch (see kPrintGlyphCacheFactor), never
// less than the screen's.
std::size_t printGlyphCacheBudget(int dpiX, int dpiY);

// A buffer of at least `size` bytes, or null: a request above 0x8FFFF bytes is refused, and when
// growing fails the buffer becomes a fresh 2000-byte block. Growing loses the old contents.
uint8_t* requestGlyphBuffer(int which, std::size_t size);
// Whether p points into the given buffer.
bool isInGlyphBuffer(const uint8_t* p, int which);

// The key's chain in the current table.
unsigned hashGlyphKey(const GlyphKey& key);

// The key of a code in a shape at the current device scale.
void makeGlyphKey(TextCode code, const GlyphShape* shape, GlyphKey* out);
GlyphImage* getShapeGlyph(TextCode code, const GlyphShape* shape);
// Never null: a glyph with nothing to draw is the empty glyph (1 x 1, the bit clear). The glyph
// and its bits stay valid until the next request.
GlyphImage* getCachedGlyph(const GlyphKey* key);
// Keeps a copy of the glyph under the key (font: the family number), evicting the least recently
// used entries to stay within the budget; false when the glyph is refused.
bool addCachedGlyph(const GlyphKey& key, const GlyphImage& glyph);

// Draws the glyph of a code in a shape with its pen at x and its baseline at y, through the video
// driver's 1-bit image operation in the shape's colour and the current drawing state.
void drawCharGlyph(TextCode code, const GlyphShape* shape, int x, int y);
// The same for a glyph in a screen cell: only its part within the cell is put, so nothing of it
// (ink or background) lands on the neighbours' pixels.
void drawCharGlyphWithin(TextCode code, const GlyphShape* shape, int x, int y, const Rect& cell);

} // namespace qel
