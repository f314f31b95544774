/*
 * Produces the image of one character either from bitmaps stored in a style file or by running the
 * file's outline programs. Both entry points ask findGroup for the character's group and its
 * component glyphs, find the glyph records, check them against the group's end and OR the
 * components into one bitmap. Pixels are built in the shared glyph buffers, the primary one for a
 * stored bitmap's result and the secondary one for a part or a running sum. The caller therefore
 * gets a pointer in GlyphImage that it does not own.
 */
#include "render/fonts/font_file.h"

#include "base/byte_order.h"
#include "gfx/raster_ops.h"
#include "render/fonts/font_file_internal.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/outline_raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qel {

using namespace fontfile;

namespace {

// The file offset of glyph `index`'s record through the group's offset table; 0 when missing.
uint64_t glyphRecordOffset(const KeptFile& file, const GlyphGroup& group, int index) {
    // The loaded offset table answers first; an index beyond it is read from the copy at the start
    // of the group's data, so index 5 takes the four bytes at dataStart + 20.
    uint32_t offset = 0;
    if (index >= 0 && static_cast<std::size_t>(index) < group.offsets.size()) {
        offset = group.offsets[static_cast<std::size_t>(index)];
    } else {
        uint8_t bytes[4];
        const uint64_t at = group.dataStart + 4 * static_cast<uint64_t>(index);
        if (at + 4 > group.end || !readAt(file.fd, file.size, at, bytes, 4))
            return 0;
        offset = loadLe32(bytes);
    }
    // Offsets count from dataStart. Zero marks a glyph that is not there, and one reaching the
    // group's end is treated the same way.
    if (offset == 0 || offset >= group.end - group.dataStart)
        return 0;
    return group.dataStart + offset;
}

// A rectangle with y at its top edge and y growing upwards, so the bottom is y - height.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Box boxFrom(const uint8_t* p) {
    return {i16At(p), i16At(p + 2), i16At(p + 4), i16At(p + 6)};
}

// Takes the higher top and the lower bottom. Boxes {0, 10, 8, 10} and {4, 12, 8, 6} have bottoms 0
// and 6, which gives {0, 12, 12, 12}.
Box unionBox(const Box& a, const Box& b) {
    const int left = std::min(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::min(a.y - a.height, b.y - b.height);
    return {left, top, right - left, top - bottom};
}

// Rows are padded to whole bytes: a box 9 wide and 3 high takes 2 * 3 = 6 bytes. An empty or
// negative box gives 0.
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
    // Common-box bitmaps lie one after another with no records between them, so the index alone
    // gives the place: with 32-byte bitmaps, index 3 starts at 96. Neither `file` nor `scratch` is
    // touched for a resident group, so both may be null.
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
    // Callers size their reads from this box, so an empty box or rows running past the group's end
    // are refused here.
    return box.width > 0 && box.height > 0 && rows + bitmapBytes(box) <= group.end;
}

} // namespace

// Takes one of three routes: a blank image for a character without components, equal-sized bitmaps
// when the group has a common box, or separate records with their own boxes. `flags` is already
// written when a later step fails.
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
        // A single resident bitmap is handed out in place, without a copy. The cast only satisfies
        // GlyphImage; writing through out->bits would alter the loaded font.
        if (parts.count == 1 && !group->resident.empty()) {
            *out = {groupBox.x, groupBox.y, groupBox.width, groupBox.height,
                    const_cast<uint8_t*>(commonBitmap(nullptr, *group, parts.index[0], nullptr))};
            return true;
        }
        uint8_t* scratch = requestGlyphBuffer(kSecondaryGlyphBuffer, size);
        uint8_t* bits = scratch ? requestGlyphBuffer(kPrimaryGlyphBuffer, size) : nullptr;
        if (!bits)
            return false;
        // orBytes can only set bits, so whatever the buffer held before has to go first.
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

    // Bitmaps with their own boxes are read from the file even if the group is resident, and a
    // resident group has no `file` here.
    if (!file)
        return false;
    std::array<Box, 3> boxes;
    std::array<uint64_t, 3> rows{};
    Box whole;
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (!bitmapRecord(*file, *group, parts.index[k], boxes[k], rows[k]))
            return false;
        // The component's displacement goes in before the union, so `whole` encloses the parts
        // where they will be drawn.
        boxes[k].x += parts.dx[k];
        boxes[k].y += parts.dy[k];
        whole = c == 0 ? boxes[k] : unionBox(whole, boxes[k]);
    }
    // With one part `whole` is that part's own box, so the file's rows already have the right
    // layout and go straight into the primary buffer.
    if (parts.count == 1) {
        uint8_t* bits = requestGlyphBuffer(kPrimaryGlyphBuffer, bitmapBytes(whole));
        if (!bits || !readAt(file->fd, file->size, rows[0], bits, bitmapBytes(whole)))
            return false;
        *out = {whole.x, whole.y, whole.width, whole.height, bits};
        return true;
    }
    const std::size_t wholeBytes = bitmapBytes(whole);
    // Displacements can push small parts far apart, so the union is checked against the buffer
    // limit although the parts themselves fitted in the group.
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
        // y grows upwards but rows run downwards: a part with its top at 10 in a whole with its
        // top at 12 starts at row 2. Neither value is negative, because the union encloses the
        // part.
        const int dx = boxes[k].x - whole.x, dy = whole.y - boxes[k].y;
        for (int r = 0; r < boxes[k].height; ++r)
            orSpan(bits + static_cast<std::size_t>(dy + r) * wholeRow, dx, boxes[k].width,
                   part + static_cast<std::size_t>(r) * partRow);
    }
    *out = {whole.x, whole.y, whole.width, whole.height, bits};
    return true;
}

// Works in two passes, since the union of the parts' boxes must be known before the first outline
// is drawn: the first loop loads the programs and merges the boxes, the second rasterizes and
// combines.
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

    // Each part's record (its box unless the group has one, the program's length, the program) is
    // read with one call where it is not longer than kFirstRead.
    constexpr std::size_t kFirstRead = 2048;
    // One component's record as read, with `program` pointing into it, so a Part must not be
    // copied once that is set. The array must be at least kFirstRead long, as the first read may
    // fill that much.
    struct Part {
        std::array<uint8_t, kGlyphBoxSize + 2 + kMaxOutlineProgram> record;
        uint8_t* program = nullptr;
        std::size_t length = 0;
    };
    std::array<Part, 3> programs;
    Box whole{group->box[0], group->box[1], group->box[2], group->box[3]};
    // The two length bytes are the last of the head, which is why the length is read at record +
    // head - 2 in both layouts.
    const std::size_t head = group->commonBox() ? 2 : kGlyphBoxSize + 2;
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        const uint64_t at = glyphRecordOffset(*file, *group, parts.index[k]);
        if (at == 0 || at + head > group->end)
            return false;
        uint8_t* record = programs[k].record.data();
        // Clipped to the group's end, so that a short record near the end does not make the read
        // fail.
        const auto first = static_cast<std::size_t>(std::min<uint64_t>(kFirstRead, group->end - at));
        if (!readAt(file->fd, file->size, at, record, first))
            return false;
        if (!group->commonBox()) {
            Box box = boxFrom(record);
            box.x += parts.dx[k];
            box.y += parts.dy[k];
            whole = c == 0 ? box : unionBox(whole, box);
        }
        const std::size_t length = loadLe16(record + head - 2);
        if (length > kMaxOutlineProgram || at + head + length > group->end)
            return false;
        // Fetches just the remainder. A head of 2 and a length of 3000 leave 3002 - 2048 = 954
        // bytes to read at at + 2048.
        if (head + length > first && !readAt(file->fd, file->size, at + first, record + first, head + length - first))
            return false;
        programs[k].program = record + head;
        programs[k].length = length;
    }
    // OutlineDesc takes 16-bit box fields, and a displaced union can exceed them; without this
    // test the casts below would change the values.
    if (whole.x < INT16_MIN || whole.x > INT16_MAX || whole.y < INT16_MIN || whole.y > INT16_MAX || whole.width < 0 ||
        whole.width > INT16_MAX || whole.height < 0 || whole.height > INT16_MAX)
        return false;

    uint8_t* sum = nullptr;
    std::size_t bytes = 0;
    for (int c = 0; c < parts.count; ++c) {
        const auto k = static_cast<std::size_t>(c);
        if (descrambler && !descrambler(programs[k].program, programs[k].length))
            return false;
        OutlineDesc desc;
        desc.em = group->em;
        desc.boxX = static_cast<int16_t>(whole.x);
        desc.boxY = static_cast<int16_t>(whole.y);
        desc.boxWidth = static_cast<int16_t>(whole.width);
        desc.boxHeight = static_cast<int16_t>(whole.height);
        desc.program = programs[k].program;
        desc.length = programs[k].length;
        // Displacements were added to the boxes only where parts have their own, so they are
        // passed on only then.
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
            // The next rasterizeOutline call fills *out again, so the first component is kept
            // aside as the start of the sum.
            std::memcpy(sum, out->bits, bytes);
        } else {
            orBytes(sum, out->bits, bytes);
        }
    }
    // The finished sum replaces the last component's pixels, whose position and size in *out
    // already fit it.
    std::memcpy(out->bits, sum, bytes);
    return true;
}

void orBytes(uint8_t* dst, const uint8_t* src, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] |= src[i];
}

} // namespace qel
