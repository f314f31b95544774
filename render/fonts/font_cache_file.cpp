/*
 * Writes the glyph cache to a file and reads it back in the same layout: signature, the font names
 * of each language, a glyph count, then the glyph records. Saving builds the whole file in memory
 * and then hands it to the file replacement calls. Loading also takes the whole file into memory,
 * translates the stored font numbers to the current name tables, and goes over the records twice,
 * first to check them and then to add them. The writer and readGlyphRecord must agree on field
 * order and widths, so a change to one needs the same change in the other.
 */
#include "render/fonts/font_cache_file.h"

#include "base/byte_order.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/install_dirs.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

constexpr std::size_t kSignatureSize = 32;
constexpr std::array<uint8_t, kSignatureSize> kSignature = {
    'Q', 'E', 'L', ' ', 'f', 'o', 'n', 't',  ' ',  'c',  'a',  'c',  'h', 'e', ' ', 'f',
    'i', 'l', 'e', ' ', '1', '.', '2', 0x1A, 0x04, 0x03, 0x02, 0x01, 0,   0,   0,   0,
};
// The key takes 8 bytes and the four metrics 2 bytes each, which makes 16.
constexpr std::size_t kRecordHeadSize = 16; // the key, then x offset, y offset, width, height
// Saving leaves larger bitmaps out, and loading steps over them.
constexpr std::size_t kMaxFileBitmap = 2000;
constexpr int kMaxCount = 32767;
// The largest file a valid cache can be: every count at its maximum.
constexpr std::size_t kMaxFileSize = kSignatureSize + kLanguageCount * (2 + kMaxCount * kFontNameSize) + 2 +
                                     static_cast<std::size_t>(kMaxCount) * (kRecordHeadSize + kMaxFileBitmap);

// Reads little-endian fields from a byte block, never past its end.
class BoundedReader {
public:
    // Only a reference is kept: the vector must outlive the reader and must not change size, since
    // take hands out pointers into it.
    explicit BoundedReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    std::size_t position() const { return m_pos; }
    // The position is not checked here, and take subtracts it from the size, so pass only a value
    // that position() gave earlier.
    void seek(std::size_t pos) { m_pos = pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

    const uint8_t* take(std::size_t n) {
        // Comparing with the bytes left, instead of adding n to the position, cannot overflow for
        // a huge n. On failure the position does not move.
        if (n > m_bytes.size() - m_pos)
            return nullptr;
        const uint8_t* at = m_bytes.data() + m_pos;
        m_pos += n;
        return at;
    }
    bool readI16(int16_t& out) {
        const uint8_t* at = take(2);
        if (!at)
            return false;
        out = static_cast<int16_t>(loadLe16(at));
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

// Collects little-endian fields of the file in memory; the file is written in one piece.
class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return m_bytes; }
    void put(const void* data, std::size_t n) {
        const auto* at = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), at, at + n);
    }
    void putU8(uint8_t v) { m_bytes.push_back(v); }
    void putI16(int v) { appendLe16(m_bytes, static_cast<uint16_t>(v)); }
    // Overwrites two bytes that were already put; it does not extend the block.
    void patchI16(std::size_t at, int v) { storeLe16(&m_bytes[at], static_cast<uint16_t>(v)); }
    // These 8 bytes are read back at offsets 0 to 7 of the record head.
    void putKey(const GlyphKey& key) {
        putU8(key.font);
        putU8(key.style);
        putI16(key.code);
        putI16(key.size);
        putU8(key.ratio);
        putU8(key.reserved);
    }

private:
    std::vector<uint8_t> m_bytes;
};

struct GlyphRecord {
    GlyphKey key;
    GlyphImage image;
    std::size_t bitmapBytes = 0;
};

// One record, its fields checked; the bitmap is left in the block (bits null when skipped).
int readGlyphRecord(BoundedReader& in, const std::array<std::vector<int>, kLanguageCount>& maps, GlyphRecord& rec) {
    const uint8_t* head = in.take(kRecordHeadSize);
    if (!head)
        return kFontCacheBadRecord;
    auto i16At = [&](int at) { return static_cast<int16_t>(loadLe16(head + at)); };
    rec.key.font = head[0];
    rec.key.style = head[1];
    rec.key.code = loadLe16(head + 2);
    rec.key.size = i16At(4);
    rec.key.ratio = head[6];
    rec.key.reserved = head[7];
    rec.image = GlyphImage{i16At(8), i16At(10), i16At(12), i16At(14), nullptr};
    // The font byte is an index into the list stored in the file for the language of the code, so
    // it is checked against the size of that map and not against the current table.
    const std::vector<int>& map = maps[static_cast<std::size_t>(getCodeLang(rec.key.code))];
    if (rec.key.reserved != 0 || (rec.key.style & ~kGlyphStyleMask) != 0 || rec.key.size < 0 || rec.image.width <= 0 ||
        rec.image.height <= 0 || rec.key.font >= map.size())
        return kFontCacheBadRecord;
    // Rows are padded to whole bytes: a glyph 17 wide and 10 high has 3 bytes a row, 30 in all.
    rec.bitmapBytes = static_cast<std::size_t>((rec.image.width + 7) / 8) * static_cast<std::size_t>(rec.image.height);
    const uint8_t* bits = in.take(rec.bitmapBytes);
    // When the bitmap runs past the end, its claimed size decides the result: over the limit the
    // record itself is bad, otherwise the bitmap is cut short.
    if (!bits)
        return rec.bitmapBytes > kMaxFileBitmap ? kFontCacheBadRecord : kFontCacheBadBitmap;
    // An oversized bitmap has already been taken, so the reader stands at the next record even
    // though the bits are dropped. Otherwise bits points into the file block and lives no longer
    // than it.
    rec.image.bits = rec.bitmapBytes > kMaxFileBitmap ? nullptr : const_cast<uint8_t*>(bits);
    return kFontCacheOk;
}

// The position of each stored name in the current name table, -1 where no family has it as its
// own name any more.
int readNameMaps(BoundedReader& in, std::array<std::vector<int>, kLanguageCount>& maps) {
    for (int language = 0; language < kLanguageCount; ++language) {
        int16_t count = 0;
        if (!in.readI16(count) || count < 0)
            return kFontCacheBadCount;
        std::vector<int>& map = maps[static_cast<std::size_t>(language)];
        try {
            // Every name starts as unknown; a count of 0 gives an empty map, which makes any glyph
            // of that language a bad record.
            map.assign(static_cast<std::size_t>(count), -1);
        } catch (const std::bad_alloc&) {
            return kFontCacheNoMemory;
        }
        const auto& entries = g_fontMgr.languages[static_cast<std::size_t>(language)].entries;
        for (int& mapped : map) {
            // Names are fixed fields without a length, and all must be consumed even if unknown,
            // or the next count would be read from the wrong place.
            const uint8_t* name = in.take(kFontNameSize);
            if (!name)
                return kFontCacheBadNames;
            for (std::size_t j = 0; j < entries.size(); ++j)
                if (std::memcmp(entries[j].name.data(), name, kFontNameSize) == 0) {
                    // A matching entry counts only when its family's number is its own position.
                    // If the file had the name at 5 and it now stands at 2, map[5] becomes 2 and
                    // glyphs stored with font 5 are added with font 2.
                    if (entries[j].family && entries[j].family->number == static_cast<int>(j))
                        mapped = static_cast<int>(j);
                    break;
                }
        }
    }
    return kFontCacheOk;
}

// The file after its signature, or false when it cannot be read or is larger than any cache.
bool readRest(std::FILE* file, std::vector<uint8_t>& out) {
    uint8_t chunk[8192];
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        // Tested before appending, so memory use stays bounded whatever the file's length.
        if (out.size() + got > kMaxFileSize)
            return false;
        out.insert(out.end(), chunk, chunk + got);
        // A short read means end of file or an error, and ferror tells them apart. A file that
        // ends exactly on a chunk boundary takes one more read, which gets 0 bytes.
        if (got < sizeof chunk)
            return !std::ferror(file);
    }
}

} // namespace

std::string getFontCachePath() {
    return installDir(kDirTemp) + kFontCacheFileName;
}

int saveFontCache(const char* path) {
    ByteWriter out;
    try {
        out.put(kSignature.data(), kSignature.size());
        for (const FontLanguageTable& table : g_fontMgr.languages) {
            out.putI16(static_cast<int>(table.entries.size()));
            for (const FontFamilyEntry& entry : table.entries)
                out.put(entry.name.data(), kFontNameSize);
        }
        // The number of glyphs is known only after the loop has skipped the large ones, so a 0
        // holds the place and is patched afterwards.
        const std::size_t countAt = out.bytes().size();
        out.putI16(0);
        int count = 0;
        // The count is 16 bits: a larger cache keeps its most recent glyphs.
        for (GlyphCacheEntry* entry = g_glyphCache.newest; entry && count < kMaxCount; entry = entry->older) {
            // Skipped glyphs do not count towards kMaxCount.
            if (entry->bitmapBytes() > kMaxFileBitmap)
                continue;
            out.putKey(entry->key);
            out.putI16(entry->xOffset);
            out.putI16(entry->yOffset);
            out.putI16(entry->width);
            out.putI16(entry->height);
            out.put(entry->bits(), entry->bitmapBytes());
            ++count;
        }
        out.patchI16(countAt, count);
    } catch (const std::bad_alloc&) {
        return kFontCacheNoMemory;
    }
    // Only its user reads the cache: the glyphs show what was written.
    const std::vector<uint8_t>& bytes = out.bytes();
    const std::string temp = replacementNameOf(path);
    const int fd = createReplacement(temp, path, 0600);
    if (fd < 0)
        return kFontCacheBadSignature;
    const bool written = writeFd(fd, bytes.data(), bytes.size());
    // finishReplacement stands first in the condition so that it runs even after a failed write;
    // the other order would skip it.
    if (!finishReplacement(fd) || !written) {
        discardReplacement(temp);
        return kFontCacheBadRecord;
    }
    return commitReplacement(temp, path) ? kFontCacheOk : kFontCacheBadRecord;
}

int loadFontCache(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return kFontCacheCannotOpen;
    uint8_t signature[kSignatureSize];
    // A file shorter than the signature counts as a foreign one.
    bool ours = std::fread(signature, 1, kSignatureSize, file) == kSignatureSize &&
                std::memcmp(signature, kSignature.data(), kSignatureSize) == 0;
    std::vector<uint8_t> bytes;
    bool read = false;
    if (ours) {
        try {
            read = readRest(file, bytes);
        } catch (const std::bad_alloc&) {
            std::fclose(file);
            return kFontCacheNoMemory;
        }
    }
    // The file is closed before the results are judged; from here on only the memory block is
    // used.
    std::fclose(file);
    if (!ours)
        return kFontCacheBadSignature;
    if (!read)
        return kFontCacheBadRecord;

    BoundedReader in(bytes);
    std::array<std::vector<int>, kLanguageCount> maps;
    if (int result = readNameMaps(in, maps))
        return result;
    int16_t count = 0;
    if (!in.readI16(count) || count < 0)
        return kFontCacheBadRecord;

    // Everything is checked before anything is added, so a damaged file leaves the cache alone.
    const std::size_t recordsAt = in.position();
    // Used by both passes; readGlyphRecord overwrites its fields for each record.
    GlyphRecord rec;
    for (int i = 0; i < count; ++i)
        if (int result = readGlyphRecord(in, maps, rec))
            return result;
    // Bytes left over mean that the count and the records disagree.
    if (!in.atEnd())
        return kFontCacheBadRecord;

    // Back to the first record. The second pass reads the same bytes with the same maps, so the
    // results already checked need no second test.
    in.seek(recordsAt);
    for (int i = 0; i < count; ++i) {
        readGlyphRecord(in, maps, rec);
        // The index is within the map, since the first pass refused any font number beyond it.
        int family = maps[static_cast<std::size_t>(getCodeLang(rec.key.code))][rec.key.font];
        if (!rec.image.bits || family < 0)
            continue;
        rec.key.font = static_cast<uint8_t>(family);
        // Saved files hold the newest glyphs first, so stopping here gives up the least recently
        // used ones.
        if (!addCachedGlyph(rec.key, rec.image))
            break;
    }
    return kFontCacheOk;
}

} // namespace qel
