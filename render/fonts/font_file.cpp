#include "render/fonts/font_file.h"

#include "base/byte_order.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "gfx/raster_ops.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_raster.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace qel {

namespace {

using namespace fontfile;

// A lookup table of kind 1, 2 or 4, shared by every group that names it under one font name.
struct SharedTable {
    int kind = 0;
    uint16_t length = 0;
    int16_t number = 0;
    FontName fontName{};
    std::vector<uint16_t> codes; // kind 1, ascending
    // Kinds 2 and 4.
    std::array<uint8_t, 3> maxJamo{};
    std::array<int32_t, 3 * kJamoTableSize> base{}; // first glyph of each jamo's variants
    std::array<int, 3> groupCounts{};
    std::array<int8_t, 3 * kJamoTableSize> groupOf{};
    std::vector<int8_t> variants;
    std::vector<int16_t> dx;
    std::vector<int16_t> dy;
};

struct GlyphGroup {
    uint16_t flags = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t count = 0;
    uint16_t em = 0;
    std::array<int16_t, 4> box{}; // x, y, width, height
    uint64_t dataStart = 0;
    uint64_t end = 0;        // the group's data lies before this file offset
    bool emptyTable = false; // number -1: no components
    std::shared_ptr<const SharedTable> table;
    std::vector<uint8_t> resident; // preloaded bitmaps

    int lookup() const { return flags & kGroupLookupMask; }
    bool commonBox() const { return (flags & kGroupCommonBox) != 0; }
    std::size_t commonBitmapBytes() const {
        if (box[2] <= 0 || box[3] <= 0)
            return 0;
        return static_cast<std::size_t>((box[2] + 7) / 8) * static_cast<std::size_t>(box[3]);
    }
};

struct SizeRecord {
    uint16_t size = 0;
    uint16_t kind = 0;
    uint16_t groupCount = 0;
    uint64_t groupOffset = 0; // absolute
    bool loaded = false;
    bool failed = false;
    std::vector<GlyphGroup> groups;
};

struct StyleFileData {
    std::vector<SizeRecord> bitmapRecords;  // ascending sizes, as style->bitmapSizes
    std::vector<SizeRecord> outlineRecords; // ascending sizes, as style->outlineSizes
    std::array<uint8_t, kNameSize> scrambleName{};
};

struct KeptFile {
    const FontStyle* style = nullptr;
    int fd = -1;
    uint64_t size = 0;
};

struct FontFileHandlerState {
    std::array<KeptFile, kKeptFontFiles> kept;
    int nextSlot = 0;
    std::vector<std::weak_ptr<const SharedTable>> tables;
};

FontFileHandlerState g_handler;

int16_t i16At(const uint8_t* p) {
    return static_cast<int16_t>(loadLe16(p));
}

// Reads exactly n bytes at an offset of a file of the given size; false for anything outside it.
bool readAt(int fd, uint64_t fileSize, uint64_t offset, void* to, std::size_t n) {
    if (offset > fileSize || n > fileSize - offset)
        return false;
    auto* bytes = static_cast<uint8_t*>(to);
    while (n > 0) {
        ssize_t got = ::pread(fd, bytes, n, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

uint64_t fileSizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

StyleFileData* dataOf(const FontStyle* style) {
    return style ? static_cast<StyleFileData*>(style->handlerData) : nullptr;
}

void forgetKeptFile(const FontStyle* style) {
    for (KeptFile& kept : g_handler.kept)
        if (kept.style == style) {
            if (kept.fd >= 0)
                ::close(kept.fd);
            kept = KeptFile{};
        }
}

// The style's file from the round-robin table of kept files, opened when it is not there.
const KeptFile* keptFileOf(const FontStyle* style) {
    for (const KeptFile& kept : g_handler.kept)
        if (kept.style == style && kept.fd >= 0)
            return &kept;
    int fd = openStyleFile(style);
    if (fd < 0)
        return nullptr;
    KeptFile& slot = g_handler.kept[static_cast<std::size_t>(g_handler.nextSlot)];
    g_handler.nextSlot = (g_handler.nextSlot + 1) % kKeptFontFiles;
    if (slot.fd >= 0)
        ::close(slot.fd);
    slot = {style, fd, fileSizeOf(fd)};
    return &slot;
}

std::shared_ptr<const SharedTable> findSharedTable(int kind, uint16_t length, int16_t number, const FontName& name) {
    for (const auto& weak : g_handler.tables)
        if (auto table = weak.lock())
            if (table->kind == kind && table->length == length && table->number == number &&
                std::memcmp(table->fontName.data(), name.data(), kNameSize) == 0)
                return table;
    return nullptr;
}

void rememberSharedTable(const std::shared_ptr<const SharedTable>& table) {
    std::erase_if(g_handler.tables, [](const auto& weak) { return weak.expired(); });
    g_handler.tables.push_back(table);
}

// Parses the body of a shared table (after its 4-byte head); null when it does not hold together.
std::shared_ptr<SharedTable> parseSharedTable(int kind, const std::vector<uint8_t>& body) {
    auto table = std::make_shared<SharedTable>();
    table->kind = kind;
    if (kind == kLookupCodeList) {
        if (body.size() % 2 != 0)
            return nullptr;
        table->codes.resize(body.size() / 2);
        for (std::size_t i = 0; i < table->codes.size(); ++i) {
            table->codes[i] = loadLe16(&body[2 * i]);
            if (i > 0 && table->codes[i] <= table->codes[i - 1])
                return nullptr;
        }
        return table;
    }
    if (body.size() < kComposedTablePart)
        return nullptr;
    const uint8_t* p = body.data();
    for (int k = 0; k < 3; ++k)
        table->maxJamo[static_cast<std::size_t>(k)] = p[k];
    const uint8_t flags = p[3];
    int32_t running = 0;
    for (std::size_t j = 0; j < 3 * kJamoTableSize; ++j) {
        table->base[j] = running;
        running += std::max<int16_t>(0, i16At(p + 4 + 2 * j));
    }
    for (int k = 0; k < 3; ++k)
        table->groupCounts[static_cast<std::size_t>(k)] = p[196 + k];
    for (std::size_t j = 0; j < 3 * kJamoTableSize; ++j)
        table->groupOf[j] = static_cast<int8_t>(p[200 + j]);
    const std::size_t m = static_cast<std::size_t>(table->groupCounts[0]) *
                          static_cast<std::size_t>(table->groupCounts[1]) *
                          static_cast<std::size_t>(table->groupCounts[2]);
    std::size_t need = kComposedTablePart + 3 * m;
    const bool moved = kind == kLookupComposedMoved;
    const bool hasDx = moved && (flags & kComposedHasDx), hasDy = moved && (flags & kComposedHasDy);
    need += (hasDx ? 6 * m : 0) + (hasDy ? 6 * m : 0);
    if (body.size() < need)
        return nullptr;
    std::size_t at = kComposedTablePart;
    table->variants.resize(3 * m);
    for (std::size_t i = 0; i < 3 * m; ++i)
        table->variants[i] = static_cast<int8_t>(body[at++]);
    auto readShorts = [&](std::vector<int16_t>& to) {
        to.resize(3 * m);
        for (std::size_t i = 0; i < 3 * m; ++i, at += 2)
            to[i] = i16At(&body[at]);
    };
    if (hasDx)
        readShorts(table->dx);
    if (hasDy)
        readShorts(table->dy);
    return table;
}

// Reads every glyph group of a size record; on any fault nothing is kept.
bool loadGlyphGroups(const FontStyle* style, SizeRecord& record, bool outline) {
    if (record.loaded)
        return true;
    if (record.failed)
        return false;
    const KeptFile* file = keptFileOf(style);
    if (!file)
        return false;
    std::vector<GlyphGroup> groups;
    uint64_t pos = record.groupOffset;
    bool ok = true;
    try {
        for (int i = 0; ok && i < record.groupCount; ++i) {
            uint8_t head[kGroupHeadSize];
            if (!readAt(file->fd, file->size, pos, head, sizeof head)) {
                ok = false;
                break;
            }
            const uint32_t length = loadLe32(head);
            if (length < kGroupHeadSize || length > file->size - pos) {
                ok = false;
                break;
            }
            GlyphGroup group;
            group.flags = loadLe16(head + 4);
            group.first = loadLe16(head + 6);
            group.last = loadLe16(head + 8);
            group.count = loadLe16(head + 10);
            group.em = loadLe16(head + 12);
            for (int k = 0; k < 4; ++k)
                group.box[static_cast<std::size_t>(k)] = i16At(head + 14 + 2 * k);
            group.end = pos + length;
            group.dataStart = pos + kGroupHeadSize;
            if (group.first > group.last || (outline && group.em == 0)) {
                ok = false;
                break;
            }
            const int kind = group.lookup();
            if (kind == kLookupCodeList || kind == kLookupComposed || kind == kLookupComposedMoved) {
                uint8_t tableHead[kSharedTableHead];
                if (!readAt(file->fd, file->size, group.dataStart, tableHead, sizeof tableHead)) {
                    ok = false;
                    break;
                }
                const uint16_t tableLength = loadLe16(tableHead);
                const int16_t number = i16At(tableHead + 2);
                if (tableLength < kSharedTableHead || tableLength > group.end - group.dataStart ||
                    (number < 0 && number != kEmptySharedTable)) {
                    ok = false;
                    break;
                }
                if (number == kEmptySharedTable) {
                    group.emptyTable = true;
                } else if (auto shared = findSharedTable(kind, tableLength, number, style->fontName)) {
                    group.table = shared;
                } else {
                    std::vector<uint8_t> body(tableLength - kSharedTableHead);
                    if (!readAt(file->fd, file->size, group.dataStart + kSharedTableHead, body.data(), body.size())) {
                        ok = false;
                        break;
                    }
                    std::shared_ptr<SharedTable> table = parseSharedTable(kind, body);
                    if (!table) {
                        ok = false;
                        break;
                    }
                    table->length = tableLength;
                    table->number = number;
                    table->fontName = style->fontName;
                    rememberSharedTable(table);
                    group.table = table;
                }
                group.dataStart += tableLength;
            }
            groups.push_back(std::move(group));
            pos += length;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        // Dropping the groups gives their tables back.
        record.failed = true;
        return false;
    }
    record.groups = std::move(groups);
    record.loaded = true;
    return true;
}

// Glyph indexes of the code's components in the group; false when the group does not hold it.
bool lookUpComponents(const GlyphGroup& group, TextCode code, GlyphComponents& out) {
    out = GlyphComponents{};
    out.groupFlags = group.flags;
    if (code < group.first || code > group.last)
        return false;
    switch (group.lookup()) {
    case kLookupRange:
        out.count = 1;
        out.index[0] = code - group.first;
        break;
    case kLookupCodeList: {
        if (group.emptyTable)
            return true;
        const auto& codes = group.table->codes;
        auto it = std::lower_bound(codes.begin(), codes.end(), code);
        if (it == codes.end() || *it != code)
            return false;
        out.count = 1;
        out.index[0] = static_cast<int>(it - codes.begin());
        break;
    }
    case kLookupJamoPage:
        if ((code & 0x83C0) != 0x8000)
            return false;
        out.count = 1;
        out.index[0] = (code >> 5 & 1) * 1024 + (code >> 10 & 0x1F) * 32 + (code & 0x1F);
        break;
    case kLookupComposed:
    case kLookupComposedMoved: {
        if (group.emptyTable)
            return true;
        const SharedTable& t = *group.table;
        const JamoNumbers jamo = getJamoNumbers(code);
        const std::array<int, 3> numbers = {jamo.initial, jamo.medial, jamo.final};
        std::array<int, 3> groupNo{};
        for (std::size_t k = 0; k < 3; ++k) {
            if (numbers[k] < 0 || numbers[k] > t.maxJamo[k])
                return false;
            groupNo[k] = t.groupOf[k * kJamoTableSize + static_cast<std::size_t>(numbers[k])];
            if (groupNo[k] < 0 || groupNo[k] >= t.groupCounts[k])
                return false;
        }
        const std::size_t l = static_cast<std::size_t>(t.groupCounts[2]),
                          h = static_cast<std::size_t>(t.groupCounts[1]);
        const std::size_t index = static_cast<std::size_t>(groupNo[2]) +
                                  l * (static_cast<std::size_t>(groupNo[1]) + h * static_cast<std::size_t>(groupNo[0]));
        const std::size_t m = l * h * static_cast<std::size_t>(t.groupCounts[0]);
        for (std::size_t k = 0; k < 3; ++k) {
            if (numbers[k] == 0)
                continue;
            const std::size_t at = index + k * m;
            const std::size_t c = static_cast<std::size_t>(out.count++);
            out.index[c] = t.base[k * kJamoTableSize + static_cast<std::size_t>(numbers[k])] + t.variants[at];
            out.dx[c] = t.dx.empty() ? 0 : t.dx[at];
            out.dy[c] = t.dy.empty() ? 0 : t.dy[at];
        }
        break;
    }
    default:
        return false;
    }
    for (int c = 0; c < out.count; ++c)
        if (out.index[static_cast<std::size_t>(c)] < 0 || out.index[static_cast<std::size_t>(c)] >= group.count)
            return false;
    return true;
}

SizeRecord* sizeRecordOf(FontStyle* style, bool outline, int sizeIndex) {
    StyleFileData* data = dataOf(style);
    if (!data || sizeIndex < 0)
        return nullptr;
    auto& records = outline ? data->outlineRecords : data->bitmapRecords;
    if (static_cast<std::size_t>(sizeIndex) >= records.size())
        return nullptr;
    return &records[static_cast<std::size_t>(sizeIndex)];
}

const GlyphGroup* findGroup(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out) {
    SizeRecord* record = sizeRecordOf(style, outline, sizeIndex);
    if (!record || !loadGlyphGroups(style, *record, outline))
        return nullptr;
    for (const GlyphGroup& group : record->groups)
        if (lookUpComponents(group, code, out))
            return &group;
    return nullptr;
}

// The file offset of glyph `index`'s record through the group's offset table; 0 when missing.
uint64_t glyphRecordOffset(const KeptFile& file, const GlyphGroup& group, int index) {
    uint8_t bytes[4];
    const uint64_t at = group.dataStart + 4 * static_cast<uint64_t>(index);
    if (at + 4 > group.end || !readAt(file.fd, file.size, at, bytes, 4))
        return 0;
    const uint32_t offset = loadLe32(bytes);
    if (offset == 0 || offset >= group.end - group.dataStart)
        return 0;
    return group.dataStart + offset;
}

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Box boxFrom(const uint8_t* p) {
    return {i16At(p), i16At(p + 2), i16At(p + 4), i16At(p + 6)};
}

Box unionBox(const Box& a, const Box& b) {
    const int left = std::min(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::min(a.y - a.height, b.y - b.height);
    return {left, top, right - left, top - bottom};
}

std::size_t bitmapBytes(const Box& box) {
    if (box.width <= 0 || box.height <= 0)
        return 0;
    return static_cast<std::size_t>((box.width + 7) / 8) * static_cast<std::size_t>(box.height);
}

// A cleared bitmap of the box in the primary buffer.
bool clearedGlyph(const Box& box, GlyphImage* out) {
    const std::size_t bytes = std::max<std::size_t>(1, bitmapBytes(box));
    uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, bytes);
    if (!bits)
        return false;
    std::memset(bits, 0, bytes);
    *out = {box.x, box.y, std::max(box.width, 1), std::max(box.height, 1), bits};
    return true;
}

// The bytes of a common-box bitmap: from the preloaded copy or read into `scratch`.
const uint8_t* commonBitmap(const KeptFile* file, const GlyphGroup& group, int index, uint8_t* scratch) {
    const std::size_t size = group.commonBitmapBytes();
    if (!group.resident.empty())
        return group.resident.data() + static_cast<std::size_t>(index) * size;
    const uint64_t at = group.dataStart + static_cast<uint64_t>(index) * size;
    if (!file || size == 0 || at + size > group.end || !readAt(file->fd, file->size, at, scratch, size))
        return nullptr;
    return scratch;
}

// A bitmap record's box and the file offset of its rows.
bool bitmapRecord(const KeptFile& file, const GlyphGroup& group, int index, Box& box, uint64_t& rows) {
    const uint64_t at = glyphRecordOffset(file, group, index);
    uint8_t bytes[kGlyphBoxSize];
    if (at == 0 || at + kGlyphBoxSize > group.end || !readAt(file.fd, file.size, at, bytes, sizeof bytes))
        return false;
    box = boxFrom(bytes);
    rows = at + kGlyphBoxSize;
    return box.width > 0 && box.height > 0 && rows + bitmapBytes(box) <= group.end;
}

} // namespace

int initFontFileHandler() {
    closeFontFileHandler();
    return initRasterizer();
}

void closeFontFileHandler() {
    for (KeptFile& kept : g_handler.kept)
        if (kept.fd >= 0)
            ::close(kept.fd);
    g_handler = FontFileHandlerState{};
    closeRasterizer();
}

int openStyleFile(const FontStyle* style) {
    if (!style)
        return -1;
    const std::string name = style->fileName.data();
    if (name.empty())
        return -1;
    const std::string places[] = {std::string(style->driver ? style->driver->path.data() : "") + name,
                                  installDir(kDirFont) + name};
    for (const std::string& path : places) {
        std::string diskPath;
        if (!normFilePath(path, diskPath))
            continue;
        int fd = ::open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

int readFontHeader(int fd, FontStyle* style, const char* familyName) {
    closeFontFile(style);
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return kFontCannotSeek;
    const uint64_t fileSize = fileSizeOf(fd);
    std::array<uint8_t, kHeaderSize> header{};
    if (!readAt(fd, fileSize, 0, header.data(), header.size()))
        return kFontHeaderUnreadable;
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin()))
        return kFontBadSignature;
    if (loadLe16(&header[kOffFormat]) != kFormatNumber)
        return kFontBadFormat;
    uint16_t sum = 0;
    for (std::size_t i = 0; i < kChecksummedBytes; ++i)
        if (i != kOffChecksum && i != kOffChecksum + 1)
            sum = static_cast<uint16_t>(sum + header[i]);
    if (sum != loadLe16(&header[kOffChecksum]))
        return kFontBadChecksum;
    const FontName family = makeFontName(familyName);
    if (std::memcmp(&header[kOffFamilyName], family.data(), kNameSize) != 0)
        return kFontFamilyDiffers;
    if (style->language < 0 || style->language >= kLanguageCount ||
        !(loadLe16(&header[kOffLanguageMask]) >> style->language & 1))
        return kFontLanguageNotServed;

    const int em = loadLe16(&header[kOffEm]);
    const int widthCount = loadLe16(&header[kOffWidthCount]);
    if (widthCount == 0)
        return kFontNoWidths;
    // Widths are divided by the em: a file without one has no usable width table.
    if (em == 0)
        return kFontBadWidths;

    auto data = std::unique_ptr<StyleFileData>(new (std::nothrow) StyleFileData);
    if (!data)
        return kFontNoSizeMemory;
    std::memcpy(data->scrambleName.data(), &header[kOffScrambleName], kNameSize);

    std::vector<WidthRange> ranges;
    try {
        uint64_t pos = loadLe32(&header[kOffWidthTable]);
        for (int i = 0; i < widthCount; ++i) {
            uint8_t head[kWidthRecordHead];
            if (!readAt(fd, fileSize, pos, head, sizeof head))
                return kFontBadWidths;
            const uint32_t length = loadLe32(head);
            if (length < kWidthRecordHead || length > fileSize - pos)
                return kFontBadWidths;
            std::vector<uint8_t> body(length);
            if (!readAt(fd, fileSize, pos, body.data(), body.size()))
                return kFontBadWidths;
            WidthRange range;
            range.first = loadLe16(&body[4]);
            range.last = loadLe16(&body[6]);
            range.kind = loadLe16(&body[8]);
            if (range.first > range.last)
                return kFontBadWidths;
            if (range.kind == kWidthSingle) {
                if (length < kWidthRecordHead + 2)
                    return kFontBadWidths;
                range.widths = {i16At(&body[10])};
            } else if (range.kind == kWidthPerCode) {
                const std::size_t n = static_cast<std::size_t>(range.last - range.first) + 1;
                if (length < kWidthRecordHead + 2 * n)
                    return kFontBadWidths;
                range.widths.resize(n);
                for (std::size_t k = 0; k < n; ++k)
                    range.widths[k] = i16At(&body[10 + 2 * k]);
            } else if (range.kind == kWidthHangul) {
                if (length < kWidthHangulHead)
                    return kFontBadWidths;
                range.medialGroups = body[11];
                range.finalGroups = body[12];
                for (std::size_t k = 0; k < kJamoTableSize; ++k) {
                    range.initialGroup[k] = static_cast<int8_t>(body[14 + k]);
                    range.medialGroup[k] = static_cast<int8_t>(body[46 + k]);
                    range.finalGroup[k] = static_cast<int8_t>(body[78 + k]);
                }
                range.widths.resize((length - kWidthHangulHead) / 2);
                for (std::size_t k = 0; k < range.widths.size(); ++k)
                    range.widths[k] = i16At(&body[kWidthHangulHead + 2 * k]);
            } else {
                return kFontBadWidths;
            }
            ranges.push_back(std::move(range));
            pos += length;
        }
    } catch (const std::bad_alloc&) {
        return kFontBadWidths;
    }

    try {
        int outlineLeft = loadLe16(&header[kOffOutlineSizeCount]);
        int bitmapLeft = loadLe16(&header[kOffBitmapSizeCount]);
        uint64_t pos = loadLe32(&header[kOffFirstSizeRecord]);
        while (outlineLeft + bitmapLeft > 0) {
            uint8_t bytes[kSizeRecordSize];
            if (!readAt(fd, fileSize, pos, bytes, sizeof bytes))
                return kFontBadSizes;
            const uint32_t length = loadLe32(bytes);
            SizeRecord record;
            record.size = loadLe16(bytes + 4);
            record.kind = loadLe16(bytes + 6);
            record.groupCount = loadLe16(bytes + 8);
            record.groupOffset = pos + loadLe32(bytes + 10);
            // A zero or short length would walk in place; the counts must match the records.
            if (length < kSizeRecordSize || record.size == 0 || record.groupOffset > fileSize)
                return kFontBadSizes;
            int& left = record.kind == kSizeKindBitmap ? bitmapLeft : outlineLeft;
            if (left == 0)
                return kFontBadSizes;
            --left;
            (record.kind == kSizeKindBitmap ? data->bitmapRecords : data->outlineRecords).push_back(record);
            pos += length;
        }
        auto bySize = [](const SizeRecord& a, const SizeRecord& b) { return a.size < b.size; };
        std::stable_sort(data->bitmapRecords.begin(), data->bitmapRecords.end(), bySize);
        std::stable_sort(data->outlineRecords.begin(), data->outlineRecords.end(), bySize);
        style->bitmapSizes.clear();
        style->outlineSizes.clear();
        for (const SizeRecord& r : data->bitmapRecords)
            style->bitmapSizes.push_back(r.size);
        for (const SizeRecord& r : data->outlineRecords)
            style->outlineSizes.push_back(r.size);
    } catch (const std::bad_alloc&) {
        style->bitmapSizes.clear();
        style->outlineSizes.clear();
        return kFontNoSizeMemory;
    }

    style->em = em;
    for (int k = 0; k < 4; ++k) {
        style->firstBox[static_cast<std::size_t>(k)] =
            loadLe16(&header[kOffFirstBox + 2 * static_cast<std::size_t>(k)]);
        style->secondBox[static_cast<std::size_t>(k)] =
            loadLe16(&header[kOffSecondBox + 2 * static_cast<std::size_t>(k)]);
    }
    std::memcpy(style->fontName.data(), &header[kOffFontName], kNameSize);
    style->fontName[kNameSize] = '\0';
    style->widthRanges = std::move(ranges);
    style->handlerData = data.release();
    return kFontOk;
}

int openPlainFontFile(FontStyle* style, const char* familyName) {
    int fd = openStyleFile(style);
    if (fd < 0)
        return kFontNotFound;
    int result = readFontHeader(fd, style, familyName);
    if (result == kFontOk) {
        const auto name = getFontScrambleName(style);
        if (std::any_of(name.begin(), name.end(), [](uint8_t b) { return b != 0; })) {
            closeFontFile(style);
            result = kFontScrambled;
        }
    }
    ::close(fd);
    return result;
}

void closeFontFile(FontStyle* style) {
    if (!style)
        return;
    forgetKeptFile(style);
    delete dataOf(style);
    style->handlerData = nullptr;
    style->bitmapSizes.clear();
    style->outlineSizes.clear();
    style->widthRanges.clear();
}

std::array<uint8_t, kNameSize> getFontScrambleName(const FontStyle* style) {
    const StyleFileData* data = dataOf(style);
    return data ? data->scrambleName : std::array<uint8_t, kNameSize>{};
}

bool findGlyphComponents(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out) {
    return findGroup(style, outline, sizeIndex, code, out) != nullptr;
}

bool getStoredFontBitmap(FontStyle* style, TextCode code, int sizeIndex, GlyphImage* out, int* flags) {
    GlyphComponents parts;
    const GlyphGroup* group = findGroup(style, false, sizeIndex, code, parts);
    if (!group)
        return false;
    *flags = (group->flags & kGroupNoBaseline) | (group->resident.empty() ? 0 : kGlyphDriverMemory);
    const Box groupBox{group->box[0], group->box[1], group->box[2], group->box[3]};
    if (parts.count == 0)
        return clearedGlyph(groupBox, out);
    const KeptFile* file = group->resident.empty() ? keptFileOf(style) : nullptr;
    if (group->resident.empty() && !file)
        return false;

    if (group->commonBox()) {
        const std::size_t size = group->commonBitmapBytes();
        if (size == 0)
            return false;
        if (parts.count == 1 && !group->resident.empty()) {
            *out = {groupBox.x, groupBox.y, groupBox.width, groupBox.height,
                    const_cast<uint8_t*>(commonBitmap(nullptr, *group, parts.index[0], nullptr))};
            return true;
        }
        uint8_t* scratch = requestGlyphBuffer(kSecondaryGlyphBuffer, size);
        uint8_t* bits = scratch ? requestGlyphBuffer(kPrimaryGlyphBuffer, size) : nullptr;
        if (!bits)
            return false;
        std::memset(bits, 0, size);
        for (int c = 0; c < parts.count; ++c) {
            const uint8_t* from = commonBitmap(file, *group, parts.index[static_cast<std::size_t>(c)], scratch);
            if (!from)
                return false;
            orBytes(bits, from, size);
        }
        *out = {groupBox.x, groupBox.y, groupBox.width, groupBox.height, bits};
        return true;
    }

    if (!file)
        return false;
    std::array<Box, 3> boxes;
    std::array<uint64_t, 3> rows{};
    Box whole;
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (!bitmapRecord(*file, *group, parts.index[k], boxes[k], rows[k]))
            return false;
        boxes[k].x += parts.dx[k];
        boxes[k].y += parts.dy[k];
        whole = c == 0 ? boxes[k] : unionBox(whole, boxes[k]);
    }
    if (parts.count == 1) {
        uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, bitmapBytes(whole));
        if (!bits || !readAt(file->fd, file->size, rows[0], bits, bitmapBytes(whole)))
            return false;
        *out = {whole.x, whole.y, whole.width, whole.height, bits};
        return true;
    }
    const std::size_t wholeBytes = bitmapBytes(whole);
    if (wholeBytes == 0 || wholeBytes > kGlyphBufferMaxSize)
        return false;
    uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, wholeBytes);
    if (!bits)
        return false;
    std::memset(bits, 0, wholeBytes);
    const std::size_t wholeRow = static_cast<std::size_t>((whole.width + 7) / 8);
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const std::size_t size = bitmapBytes(boxes[k]);
        uint8_t* part = requestGlyphBuffer(kSecondaryGlyphBuffer, size);
        if (!part || !readAt(file->fd, file->size, rows[k], part, size))
            return false;
        const std::size_t partRow = static_cast<std::size_t>((boxes[k].width + 7) / 8);
        const int dx = boxes[k].x - whole.x, dy = whole.y - boxes[k].y;
        for (int r = 0; r < boxes[k].height; ++r)
            orSpan(bits + static_cast<std::size_t>(dy + r) * wholeRow, dx, boxes[k].width,
                   part + static_cast<std::size_t>(r) * partRow);
    }
    *out = {whole.x, whole.y, whole.width, whole.height, bits};
    return true;
}

bool renderFontOutline(FontStyle* style, TextCode code, int outlineIndex, int pixelSize, int ratio, GlyphImage* out,
                       int* flags, OutlineDescrambler descrambler) {
    GlyphComponents parts;
    const GlyphGroup* group = findGroup(style, true, outlineIndex, code, parts);
    if (!group)
        return false;
    *flags = group->flags & kGroupNoBaseline;
    if (parts.count == 0)
        return clearedGlyph({0, 1, 1, 1}, out);
    const KeptFile* file = keptFileOf(style);
    if (!file)
        return false;

    struct Part {
        uint64_t program = 0;
        std::size_t length = 0;
    };
    std::array<Part, 3> programs;
    Box whole{group->box[0], group->box[1], group->box[2], group->box[3]};
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        uint64_t at = glyphRecordOffset(*file, *group, parts.index[k]);
        if (at == 0)
            return false;
        if (!group->commonBox()) {
            uint8_t bytes[kGlyphBoxSize];
            if (at + kGlyphBoxSize > group->end || !readAt(file->fd, file->size, at, bytes, sizeof bytes))
                return false;
            Box box = boxFrom(bytes);
            box.x += parts.dx[k];
            box.y += parts.dy[k];
            whole = c == 0 ? box : unionBox(whole, box);
            at += kGlyphBoxSize;
        }
        uint8_t lengthBytes[2];
        if (at + 2 > group->end || !readAt(file->fd, file->size, at, lengthBytes, 2))
            return false;
        programs[k] = {at + 2, loadLe16(lengthBytes)};
        if (programs[k].length > kMaxOutlineProgram || programs[k].program + programs[k].length > group->end)
            return false;
    }
    if (whole.x < INT16_MIN || whole.x > INT16_MAX || whole.y < INT16_MIN || whole.y > INT16_MAX || whole.width < 0 ||
        whole.width > INT16_MAX || whole.height < 0 || whole.height > INT16_MAX)
        return false;

    std::array<uint8_t, kMaxOutlineProgram> program;
    uint8_t* sum = nullptr;
    std::size_t bytes = 0;
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (!readAt(file->fd, file->size, programs[k].program, program.data(), programs[k].length))
            return false;
        if (descrambler && !descrambler(program.data(), programs[k].length))
            return false;
        OutlineDesc desc;
        desc.em = group->em;
        desc.boxX = static_cast<int16_t>(whole.x);
        desc.boxY = static_cast<int16_t>(whole.y);
        desc.boxWidth = static_cast<int16_t>(whole.width);
        desc.boxHeight = static_cast<int16_t>(whole.height);
        desc.program = program.data();
        desc.length = programs[k].length;
        const bool moved = !group->commonBox();
        rasterizeOutline(out, desc, moved ? parts.dx[k] : 0, moved ? parts.dy[k] : 0, pixelSize, ratio);
        if (!out->bits)
            return false;
        if (parts.count == 1)
            return true;
        // Every component is rendered into the same box, so the bitmaps line up byte for byte.
        if (c == 0) {
            bytes = static_cast<std::size_t>((out->width + 7) / 8) * static_cast<std::size_t>(out->height);
            sum = requestGlyphBuffer(kSecondaryGlyphBuffer, bytes);
            if (!sum)
                return false;
            std::memcpy(sum, out->bits, bytes);
        } else {
            orBytes(sum, out->bits, bytes);
        }
    }
    std::memcpy(out->bits, sum, bytes);
    return true;
}

void preloadFontSize(FontStyle* style, int sizeIndex, int keep) {
    SizeRecord* record = sizeRecordOf(style, false, sizeIndex);
    if (!record || !loadGlyphGroups(style, *record, false))
        return;
    for (GlyphGroup& group : record->groups) {
        const std::size_t size = group.commonBitmapBytes();
        const bool eligible = group.commonBox() && size > 0 && size <= kMaxResidentBitmap &&
                              ((group.lookup() == kLookupRange && group.count <= kMaxResidentGlyphs) ||
                               group.lookup() == kLookupComposed);
        if (!eligible)
            continue;
        if (!keep) {
            group.resident = {};
            continue;
        }
        if (!group.resident.empty())
            continue;
        const KeptFile* file = keptFileOf(style);
        const std::size_t total = size * group.count;
        if (!file || group.dataStart + total > group.end)
            continue;
        try {
            std::vector<uint8_t> bits(total);
            if (readAt(file->fd, file->size, group.dataStart, bits.data(), total))
                group.resident = std::move(bits);
        } catch (const std::bad_alloc&) {
        }
    }
}

void orBytes(uint8_t* dst, const uint8_t* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] |= src[i];
}

std::size_t countSharedFontTables() {
    return static_cast<std::size_t>(
        std::count_if(g_handler.tables.begin(), g_handler.tables.end(), [](const auto& w) { return !w.expired(); }));
}

} // namespace qel
