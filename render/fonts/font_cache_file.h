// The font cache file "qel.fsv": the glyph cache kept between runs in the per-user temporary
// directory, with the font names of every language so that glyphs find their families again.
// It is replaced only whole, and a file that is damaged or not ours is ignored.
#pragma once

#include <string>

namespace qel {

inline constexpr const char* kFontCacheFileName = "qel.fsv";

// Results; the caller ignores them at start-up and exit.
enum FontCacheResult : int {
    kFontCacheOk = 0,
    kFontCacheBadRecord = 1,    // a glyph record cannot be read or written, or the file is damaged
    kFontCacheBadBitmap = 2,    // a glyph bitmap cannot be read
    kFontCacheCannotOpen = 3,   // reading: no file
    kFontCacheBadSignature = 4, // reading: another signature; writing: the file cannot be made
    kFontCacheBadNames = 7,     // a name list cannot be read
    kFontCacheBadCount = 8,     // a name count cannot be read
    kFontCacheNamesNotWritten = 9,
    kFontCacheNoMemory = 10,
};

// "qel.fsv" in the temporary directory.
std::string getFontCachePath();

// Writes the cache, most recently used glyph first, through the one file replacement (owner-only,
// mode 0600), so the old file stays unless every byte, the sync and the close succeeded.
int saveFontCache(const char* path);

// Adds the glyphs of a cache file to the glyph cache. The whole file is checked first: a file
// with another signature, a count or metric out of range, a truncated record or trailing bytes
// adds nothing. Glyphs of families that no longer exist, and bitmaps over 2000 bytes, are passed
// over. The first glyph the cache refuses ends the loading.
int loadFontCache(const char* path);

} // namespace qel
