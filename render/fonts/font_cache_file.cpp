#include "render/fonts/font_cache_file.h"

#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "storage/install_dirs.h"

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
constexpr std::size_t kRecordHeadSize = 16; // the key, then x offset, y offset, width, height
constexpr std::size_t kMaxFileBitmap = 2000;
constexpr int kMaxCount = 32767;
// The largest file a valid cache can be: every count at its maximum.
constexpr std::size_t kMaxFileSize = kSignatureSize + kLanguageCount * (2 + kMaxCount * kFontNameSize) + 2 +
                                     static_cast<std::size_t>(kMaxCount) * (kRecordHeadSize + kMaxFileBitmap);

// Reads little-endian fields from a byte block, never past its end.
class BoundedReader {
public:
    explicit BoundedReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    std::size_t position() const { return m_pos; }
    void seek(std::size_t pos) { m_pos = pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

    const uint8_t* take(std::size_t n) {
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
        out = static_cast<int16_t>(at[0] | at[1] << 8);
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

// Writes little-endian fields to a stream and remembers whether every write succeeded.
class CheckedWriter {
public:
    explicit CheckedWriter(std::FILE* file) : m_file(file) {}

    bool ok() const { return m_ok; }
    void put(const void* data, std::size_t n) {
        if (m_ok && n > 0 && std::fwrite(data, 1, n, m_file) != n)
            m_ok = false;
    }
    void putU8(uint8_t v) { put(&v, 1); }
    void putI16(int v) {
        uint8_t b[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8 & 0xFF)};
        put(b, 2);
    }
    void putKey(const GlyphKey& key) {
        putU8(key.font);
        putU8(key.style);
        putI16(key.code);
        putI16(key.size);
        putU8(key.ratio);
        putU8(key.reserved);
    }

private:
    std::FILE* m_file;
    bool m_ok = true;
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
    auto i16At = [&](int at) { return static_cast<int16_t>(head[at] | head[at + 1] << 8); };
    rec.key.font = head[0];
    rec.key.style = head[1];
    rec.key.code = static_cast<uint16_t>(head[2] | head[3] << 8);
    rec.key.size = i16At(4);
    rec.key.ratio = head[6];
    rec.key.reserved = head[7];
    rec.image = GlyphImage{i16At(8), i16At(10), i16At(12), i16At(14), nullptr};
    const std::vector<int>& map = maps[static_cast<std::size_t>(getCodeLang(rec.key.code))];
    if (rec.key.reserved != 0 || (rec.key.style & ~kGlyphStyleMask) != 0 || rec.key.size < 0 || rec.image.width <= 0 ||
        rec.image.height <= 0 || rec.key.font >= map.size())
        return kFontCacheBadRecord;
    rec.bitmapBytes = static_cast<std::size_t>((rec.image.width + 7) / 8) * static_cast<std::size_t>(rec.image.height);
    const uint8_t* bits = in.take(rec.bitmapBytes);
    if (!bits)
        return rec.bitmapBytes > kMaxFileBitmap ? kFontCacheBadRecord : kFontCacheBadBitmap;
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
            map.assign(static_cast<std::size_t>(count), -1);
        } catch (const std::bad_alloc&) {
            return kFontCacheNoMemory;
        }
        const auto& entries = g_fontMgr.languages[static_cast<std::size_t>(language)].entries;
        for (int& mapped : map) {
            const uint8_t* name = in.take(kFontNameSize);
            if (!name)
                return kFontCacheBadNames;
            for (std::size_t j = 0; j < entries.size(); ++j)
                if (std::memcmp(entries[j].name.data(), name, kFontNameSize) == 0) {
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
        if (out.size() + got > kMaxFileSize)
            return false;
        out.insert(out.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            return !std::ferror(file);
    }
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

} // namespace

std::string getFontCachePath() {
    return installDir(kDirTemp) + kFontCacheFileName;
}

int saveFontCache(const char* path) {
    const std::string target(path);
    std::string temp = directoryOf(target) + ".qel.fsv.XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return kFontCacheBadSignature;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return kFontCacheBadSignature;
    }
    auto giveUp = [&](int result) {
        std::fclose(file);
        unlink(temp.c_str());
        return result;
    };

    CheckedWriter out(file);
    out.put(kSignature.data(), kSignature.size());
    long countAt = kSignatureSize;
    for (const FontLanguageTable& table : g_fontMgr.languages) {
        out.putI16(static_cast<int>(table.entries.size()));
        for (const FontFamilyEntry& entry : table.entries)
            out.put(entry.name.data(), kFontNameSize);
        countAt += 2 + static_cast<long>(table.entries.size() * kFontNameSize);
    }
    if (!out.ok())
        return giveUp(kFontCacheNamesNotWritten);

    out.putI16(0);
    int count = 0;
    // The count is 16 bits: a larger cache keeps its most recent glyphs.
    for (GlyphCacheEntry* entry = g_glyphCache.newest; entry && count < kMaxCount; entry = entry->older) {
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
    if (!out.ok() || std::fseek(file, countAt, SEEK_SET) != 0)
        return giveUp(kFontCacheBadRecord);
    out.putI16(count);
    if (!out.ok() || std::fflush(file) != 0 || fsync(fileno(file)) != 0)
        return giveUp(kFontCacheBadRecord);
    if (std::fclose(file) != 0) {
        unlink(temp.c_str());
        return kFontCacheBadRecord;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return kFontCacheBadRecord;
    }
    return kFontCacheOk;
}

int loadFontCache(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return kFontCacheCannotOpen;
    uint8_t signature[kSignatureSize];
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
    GlyphRecord rec;
    for (int i = 0; i < count; ++i)
        if (int result = readGlyphRecord(in, maps, rec))
            return result;
    if (!in.atEnd())
        return kFontCacheBadRecord;

    in.seek(recordsAt);
    for (int i = 0; i < count; ++i) {
        readGlyphRecord(in, maps, rec);
        int family = maps[static_cast<std::size_t>(getCodeLang(rec.key.code))][rec.key.font];
        if (!rec.image.bits || family < 0)
            continue;
        rec.key.font = static_cast<uint8_t>(family);
        if (!addCachedGlyph(rec.key, rec.image))
            break;
    }
    return kFontCacheOk;
}

} // namespace qel
