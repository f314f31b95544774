/*
 * Turns a character code into glyph indexes within one size of a style file, and keeps small
 * stored bitmaps in memory on request. The first request for a size reads its groups in file
 * order, with their lookup tables, from the kept file into the size record; later requests search
 * that record. A code goes to the first group that accepts it, and the group's lookup kind decides
 * how the indexes are worked out. Groups using the same lookup table under one font name share a
 * single parsed copy, so a table must not change once it is remembered.
 */
#include "render/fonts/font_file.h"

#include "base/byte_order.h"
#include "render/fonts/font_file_internal.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace qel {

using namespace fontfile;

namespace {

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
            // A repeated or falling code refuses the table: lookUpComponents finds codes by binary
            // search and takes the position found as the glyph index, so the list has to be
            // strictly ascending.
            if (i > 0 && table->codes[i] <= table->codes[i - 1])
                return nullptr;
        }
        return table;
    }
    if (body.size() < kComposedTablePart)
        return nullptr;
    // Offsets from here count from the start of the body: maxima at 0 to 2, flags at 3, 96
    // two-byte variant counts at 4 to 195, group counts at 196 to 198, group numbers at 200 to
    // 295.
    const uint8_t* p = body.data();
    for (int k = 0; k < 3; ++k)
        table->maxJamo[static_cast<std::size_t>(k)] = p[k];
    const uint8_t flags = p[3];
    // The variants of one jamo follow each other, so its first glyph is the sum of the counts
    // before it: counts 1, 3, 2 give bases 0, 1, 4. A negative count adds nothing, so the bases
    // cannot fall.
    int32_t running = 0;
    for (std::size_t j = 0; j < 3 * kJamoTableSize; ++j) {
        table->base[j] = running;
        running += std::max<int16_t>(0, i16At(p + 4 + 2 * j));
    }
    for (int k = 0; k < 3; ++k)
        table->groupCounts[static_cast<std::size_t>(k)] = p[196 + k];
    for (std::size_t j = 0; j < 3 * kJamoTableSize; ++j)
        table->groupOf[j] = static_cast<int8_t>(p[200 + j]);
    // One cell for each combination of an initial, a medial and a final group; the variant and
    // offset arrays each hold three planes of m cells, one plane per jamo position.
    const std::size_t m = static_cast<std::size_t>(table->groupCounts[0]) *
                          static_cast<std::size_t>(table->groupCounts[1]) *
                          static_cast<std::size_t>(table->groupCounts[2]);
    // The size is checked before any array is allocated, because three one-byte counts can
    // multiply to over 16 million cells while a body has at most 65531 bytes. Each offset array
    // takes 3 * m shorts, hence 6 * m bytes.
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
    // Moves the shared position on as it reads, so dx has to be read before dy, the order in which
    // they are stored.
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

// Keeps the group's offset table in memory, so that a glyph costs one read less; a table that
// cannot be read stays on disk.
void readOffsetTable(const KeptFile& file, GlyphGroup& group) {
    // The group may end before its table does, so only whole entries inside it are read. The
    // offsets can therefore be fewer than group.count, and a reader has to check their size before
    // indexing.
    const uint64_t room = (group.end - group.dataStart) / 4;
    const auto count = static_cast<std::size_t>(std::min<uint64_t>(group.count, room));
    if (count == 0)
        return;
    // Memory shortage is caught here because the offsets are optional; passed on, it would make
    // loadGlyphGroups refuse the whole size.
    try {
        std::vector<uint8_t> bytes(4 * count);
        if (!readAt(file.fd, file.size, group.dataStart, bytes.data(), bytes.size()))
            return;
        group.offsets.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            group.offsets[i] = loadLe32(&bytes[4 * i]);
    } catch (const std::bad_alloc&) {
        group.offsets = {};
    }
}

// Reads every glyph group of a size record; on any fault nothing is kept.
bool loadGlyphGroups(const FontStyle* style, SizeRecord& record, bool outline) {
    if (record.loaded)
        return true;
    if (record.failed)
        return false;
    // A file that cannot be had does not mark the record as failed, so a later call tries again. A
    // fault found while reading the groups does mark it, and the size is then refused without
    // another read.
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
            // The length leads to the next group, so it must cover at least its own head and stay
            // within the file. The head was just read at pos, so the subtraction cannot wrap.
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
                // The table length includes its own 4 bytes, so a smaller value would make the
                // body size below wrap. The upper bound keeps dataStart from passing the group's
                // end, which readOffsetTable relies on when it subtracts the two.
                if (tableLength < kSharedTableHead || tableLength > group.end - group.dataStart ||
                    (number < 0 && number != kEmptySharedTable)) {
                    ok = false;
                    break;
                }
                // group.table stays null here, so emptyTable has to be tested before the table is
                // used.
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
                    // These three fields and the kind are what findSharedTable matches on, so they
                    // are set before the table is remembered.
                    table->length = tableLength;
                    table->number = number;
                    table->fontName = style->fontName;
                    rememberSharedTable(table);
                    group.table = table;
                }
                // The glyph data starts after the lookup table, an empty one included. This has to
                // happen before the offset table is read from dataStart.
                group.dataStart += tableLength;
            }
            if (outline)
                readOffsetTable(*file, group);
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
    // Components of a group tried earlier are cleared here. A refusal further down can still leave
    // some in out, so out counts only when the result is true.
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
        // An empty table accepts each code in the group's range with a count of 0, so the search
        // ends here and callers must expect no components.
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
        // Bit 15 must be set and bits 6 to 9 clear, which leaves bit 5 as the medial's only free
        // bit. Code 0x8C23 has initial 3, medial bit 1 and final 3, giving 1024 + 3 * 32 + 3 =
        // 1123.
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
            // Number 0 needs a valid group too: a missing jamo draws nothing, but its group still
            // helps to choose the variants of the others.
            groupNo[k] = t.groupOf[k * kJamoTableSize + static_cast<std::size_t>(numbers[k])];
            if (groupNo[k] < 0 || groupNo[k] >= t.groupCounts[k])
                return false;
        }
        const std::size_t l = static_cast<std::size_t>(t.groupCounts[2]),
                          h = static_cast<std::size_t>(t.groupCounts[1]);
        // The final's group runs fastest and the initial's slowest. With group counts 8, 4, 2 and
        // group numbers 3, 1, 1 the cell is 1 + 2 * (1 + 4 * 3) = 27; m is 64, so the three
        // variants lie at 27, 91 and 155.
        const std::size_t index = static_cast<std::size_t>(groupNo[2]) +
                                  l * (static_cast<std::size_t>(groupNo[1]) + h * static_cast<std::size_t>(groupNo[0]));
        const std::size_t m = l * h * static_cast<std::size_t>(t.groupCounts[0]);
        for (std::size_t k = 0; k < 3; ++k) {
            if (numbers[k] == 0)
                continue;
            const std::size_t at = index + k * m;
            // Components are packed, so c falls behind k once a jamo is missing.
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
    // Bases and signed variants come from the file and can add up to a glyph the group does not
    // have; one such component refuses the whole code, and findGroup goes on to the next group.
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

} // namespace

namespace fontfile {

// The pointer leads into the size record and is good only while the style's file data is kept.
// Where ranges overlap, the group that comes first in the file wins.
const GlyphGroup* findGroup(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out) {
    SizeRecord* record = sizeRecordOf(style, outline, sizeIndex);
    if (!record || !loadGlyphGroups(style, *record, outline))
        return nullptr;
    for (const GlyphGroup& group : record->groups)
        if (lookUpComponents(group, code, out))
            return &group;
    return nullptr;
}

} // namespace fontfile

bool findGlyphComponents(FontStyle* style, bool outline, int sizeIndex, TextCode code, GlyphComponents& out) {
    return findGroup(style, outline, sizeIndex, code, out) != nullptr;
}

// Works on one stored size, reading its groups first if need be, even when the bitmaps are to be
// freed. Each group is handled by itself, so one that cannot be kept does not stop the rest.
void preloadFontSize(FontStyle* style, int sizeIndex, int keep) {
    SizeRecord* record = sizeRecordOf(style, false, sizeIndex);
    if (!record || !loadGlyphGroups(style, *record, false))
        return;
    for (GlyphGroup& group : record->groups) {
        const std::size_t size = group.commonBitmapBytes();
        // A common box gives all bitmaps one size, so the total follows from the glyph count. A 24
        // x 24 box takes 3 * 24 = 72 bytes and just passes; a range group then holds at most 256 *
        // 72 = 18432 bytes, while composed groups have no limit on their count.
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
        // Asked for again because loadGlyphGroups returns without touching the file when the
        // groups are already in memory.
        const KeptFile* file = keptFileOf(style);
        const std::size_t total = size * group.count;
        // Bitmaps that would run past the group's end are not kept, since the bytes there belong
        // to something else.
        if (!file || group.dataStart + total > group.end)
            continue;
        // The bits are moved into the group only after a complete read, so resident is either
        // empty or holds every bitmap of the group.
        try {
            std::vector<uint8_t> bits(total);
            if (readAt(file->fd, file->size, group.dataStart, bits.data(), total))
                group.resident = std::move(bits);
        } catch (const std::bad_alloc&) {
        }
    }
}

} // namespace qel
