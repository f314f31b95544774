/*
 * Opens the file of a font style, checks its header and moves its widths and size records into the
 * FontStyle. readFontHeader builds everything aside and touches the style's loaded fields only
 * near its end; closeFontFile releases what it attached. For later reads, keptFileOf holds a few
 * descriptors open in a ring of slots, and tables used by several styles are found through weak
 * pointers. All of this shares one global state without locking, which initFontFileHandler and
 * closeFontFileHandler reset.
 */
#include "render/fonts/font_file.h"

#include "base/byte_order.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "render/fonts/font_file_internal.h"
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

using namespace fontfile;

namespace {

struct FontFileHandlerState {
    // A slot is in use when its fd is 0 or more.
    std::array<KeptFile, kKeptFontFiles> kept;
    int nextSlot = 0;
    // Weak, so this list does not keep a table alive; it lasts as long as some user holds it.
    std::vector<std::weak_ptr<const SharedTable>> tables;
};

FontFileHandlerState g_handler;

// A failure gives size 0, with which readAt refuses every read of at least one byte.
uint64_t fileSizeOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// Slots are matched by the style's address. One left behind would serve the old file to a style
// that is reloaded or created at the same address.
void forgetKeptFile(const FontStyle* style) {
    for (KeptFile& kept : g_handler.kept)
        if (kept.style == style) {
            if (kept.fd >= 0)
                ::close(kept.fd);
            kept = KeptFile{};
        }
}

} // namespace

namespace fontfile {

// Reads all n bytes or fails; after a failure the buffer may be partly filled. The range test
// subtracts so that it cannot overflow: with a size of 100 and offset 90, a read of 20 exceeds the
// 10 bytes left.
bool readAt(int fd, uint64_t fileSize, uint64_t offset, void* to, std::size_t n) {
    if (offset > fileSize || n > fileSize - offset)
        return false;
    auto* bytes = static_cast<uint8_t*>(to);
    while (n > 0) {
        ssize_t got = ::pread(fd, bytes, n, static_cast<off_t>(offset));
        // A result of 0 means that the file ended before the size given, for example because it
        // was shortened after it was measured.
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

StyleFileData* dataOf(const FontStyle* style) {
    return style ? static_cast<StyleFileData*>(style->handlerData) : nullptr;
}

// The pointer is valid only until the slot is reused or the style is closed, so do not hold it
// across calls for other styles.
const KeptFile* keptFileOf(const FontStyle* style) {
    for (const KeptFile& kept : g_handler.kept)
        if (kept.style == style && kept.fd >= 0)
            return &kept;
    int fd = openStyleFile(style);
    if (fd < 0)
        return nullptr;
    KeptFile& slot = g_handler.kept[static_cast<std::size_t>(g_handler.nextSlot)];
    // Slots are replaced in turn, however recently the file in them was used.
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
    // Expired entries are dropped at each addition, which keeps the list from growing with every
    // table ever loaded.
    std::erase_if(g_handler.tables, [](const auto& weak) { return weak.expired(); });
    g_handler.tables.push_back(table);
}

} // namespace fontfile

int initFontFileHandler() {
    // Lets the handler be started again without leaking the descriptors it still holds.
    closeFontFileHandler();
    return initRasterizer();
}

void closeFontFileHandler() {
    // The descriptors must be closed before the state is overwritten, or their numbers would be
    // lost. Data attached to styles is not freed here; that is left to closeFontFile.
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
    // Path and name are joined without a separator, so the directory has to end with one. Without
    // a driver the name is tried as it stands.
    const std::string places[] = {std::string(style->driver ? style->driver->path.data() : "") + name,
                                  installDir(kDirFont) + name};
    for (const std::string& path : places) {
        std::string diskPath;
        if (!normFilePath(path, diskPath))
            continue;
        const int fd = openRegularDiskFile(diskPath);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

// The descriptor remains the caller's, to be closed on success and on failure alike. What the
// style held before is released first, so after an error it has no handler data, sizes or widths.
int readFontHeader(int fd, FontStyle* style, const char* familyName) {
    closeFontFile(style);
    // The reads below use pread and ignore the file position; this rejects a descriptor that
    // cannot seek, such as a pipe.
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
    // The two checksum bytes are left out of their own sum, which is kept to 16 bits: 65530 plus
    // 10 gives 4.
    for (std::size_t i = 0; i < kChecksummedBytes; ++i)
        if (i != kOffChecksum && i != kOffChecksum + 1)
            sum = static_cast<uint16_t>(sum + header[i]);
    if (sum != loadLe16(&header[kOffChecksum]))
        return kFontBadChecksum;
    const FontName family = makeFontName(familyName);
    // The whole field is compared, so the bytes after the end of the name count as well.
    if (std::memcmp(&header[kOffFamilyName], family.data(), kNameSize) != 0)
        return kFontFamilyDiffers;
    // Bit n of the mask stands for language n: a mask of 5 serves languages 0 and 2. The range
    // test comes first because the number is used as a shift.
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

    // Owned here until the last lines, so every early return frees it.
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
            // Checked before the allocation, so a false length cannot ask for more than the rest
            // of the file. The minimum also makes each step move forward.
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
                // One width for the whole range of codes.
                range.widths = {i16At(&body[10])};
            } else if (range.kind == kWidthPerCode) {
                // Both ends are included: codes 32 to 126 make 95 widths, or 190 bytes after the
                // head.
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
                    // The three tables start 32 bytes apart; their values are signed, so a group
                    // can be negative.
                    range.initialGroup[k] = static_cast<int8_t>(body[14 + k]);
                    range.medialGroup[k] = static_cast<int8_t>(body[46 + k]);
                    range.finalGroup[k] = static_cast<int8_t>(body[78 + k]);
                }
                // The number of widths follows from the record length, and an odd last byte is
                // ignored.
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
            // The stored offset counts from the start of its own record: 40 in a record at 1000
            // means 1040.
            record.groupOffset = pos + loadLe32(bytes + 10);
            // A zero or short length would walk in place; the counts must match the records.
            if (length < kSizeRecordSize || record.size == 0 || record.groupOffset > fileSize)
                return kFontBadSizes;
            // Any kind other than bitmap counts as an outline. With one of each announced, a
            // second bitmap record finds its counter at 0 and the file is refused.
            int& left = record.kind == kSizeKindBitmap ? bitmapLeft : outlineLeft;
            if (left == 0)
                return kFontBadSizes;
            --left;
            (record.kind == kSizeKindBitmap ? data->bitmapRecords : data->outlineRecords).push_back(record);
            pos += length;
        }
        auto bySize = [](const SizeRecord& a, const SizeRecord& b) { return a.size < b.size; };
        // Sorted before the sizes are copied, so entry i of the style's size list belongs to
        // record i. Equal sizes keep their order in the file.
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

    // No check follows from here on, so the style is never left with half of a new file.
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
    // Ownership passes to the style as a plain pointer, which closeFontFile deletes.
    style->handlerData = data.release();
    return kFontOk;
}

int openPlainFontFile(FontStyle* style, const char* familyName) {
    int fd = openStyleFile(style);
    if (fd < 0)
        return kFontNotFound;
    int result = readFontHeader(fd, style, familyName);
    if (result == kFontOk) {
        // A nonzero byte in this field makes the file scrambled for this function. The header has
        // already filled the style by then, so it must be emptied again.
        const auto name = getFontScrambleName(style);
        if (std::any_of(name.begin(), name.end(), [](uint8_t b) { return b != 0; })) {
            closeFontFile(style);
            result = kFontScrambled;
        }
    }
    ::close(fd);
    return result;
}

// Can be called repeatedly and for a style that was never loaded, since the pointer is null after
// the first time. The em, the boxes and the font name keep their old values.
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
    // A style that is not loaded gives zeros too, so the result does not show whether a file was
    // read.
    return data ? data->scrambleName : std::array<uint8_t, kNameSize>{};
}

void* fontFileHandlerState() {
    return &g_handler;
}

// Counts live tables only; expired entries may stay in the list until the next
// rememberSharedTable.
std::size_t countSharedFontTables() {
    return static_cast<std::size_t>(
        std::count_if(g_handler.tables.begin(), g_handler.tables.end(), [](const auto& w) { return !w.expired(); }));
}

} // namespace qel
