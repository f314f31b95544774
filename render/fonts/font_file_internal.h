// What the pieces of the font file handler share: the in-memory form of a font file's size
// records, glyph groups and shared lookup tables, and the kept files glyphs are read through.
// font_file.cpp opens the files, reads their headers and keeps the open files and shared tables;
// font_glyph_groups.cpp reads the glyph groups and finds the components of a code;
// font_glyph_images.cpp delivers stored bitmaps and rendered outlines.
#pragma once

#include "base/byte_order.h"
#include "render/fonts/font_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qel::fontfile {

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
    // Outline groups: the glyph offset table as far as the group holds it, read with the group
    // (empty when it could not be).
    std::vector<uint32_t> offsets;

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

inline int16_t i16At(const uint8_t* p) {
    return static_cast<int16_t>(loadLe16(p));
}

// Reads exactly n bytes at an offset of a file of the given size; false for anything outside it.
bool readAt(int fd, uint64_t fileSize, uint64_t offset, void* to, std::size_t n);

StyleFileData* dataOf(const FontStyle* style);

// The style's file from the round-robin table of kept files, opened when it is not there.
const KeptFile* keptFileOf(const FontStyle* style);

// A table already read under the same kind, length, number and font name, or null.
std::shared_ptr<const SharedTable> findSharedTable(int kind, uint16_t length, int16_t number, const FontName& name);
void rememberSharedTable(const std::shared_ptr<const SharedTable>& table);

// The group of the size that holds the code, with the code's components; null when none does or
// the groups cannot be read.
const GlyphGroup* findGroup(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out);

} // namespace qel::fontfile
