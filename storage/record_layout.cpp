/*
 * Translates between the packed form of a record, with no gaps, and its aligned form, where each
 * run starts at a multiple of its unit size. walkLayout computes both sets of offsets from the
 * list of runs, and the size, pack and unpack functions all rest on it, so they cannot disagree.
 * RecordPacker and RecordUnpacker instead go through the packed bytes field by field, with
 * claimField checking each field's kind against the layout. Their errors are sticky and silent, so
 * a caller has to ask complete() at the end.
 */
#include "storage/record_layout.h"

#include "base/byte_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qel {

namespace {

std::size_t unitSize(RunKind kind) {
    switch (kind) {
    case RunKind::Bytes:
        return 1;
    case RunKind::Words:
        return 2;
    case RunKind::Dwords:
        return 4;
    case RunKind::End:
        break;
    }
    return 0;
}

// Rounds up to the next multiple: 5 with alignment 4 gives 8, and 8 stays 8. The alignment must
// not be 0.
std::size_t alignUp(std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// Visits each run with its packed and aligned offsets; stops at the end of the layout.
template <class Visit>
LayoutSizes walkLayout(RecLayout layout, Visit visit) {
    std::size_t packed = 0;
    std::size_t aligned = 0;
    std::size_t largestAlignment = 1;
    for (const LayoutRun& run : layout) {
        // Leaving before unitSize is used matters: for End it gives 0, and alignUp would divide by
        // it.
        if (run.kind == RunKind::End)
            break;
        const std::size_t unit = unitSize(run.kind);
        // A negative count is treated as an empty run.
        const std::size_t bytes = unit * static_cast<std::size_t>(std::max(run.count, 0));
        aligned = alignUp(aligned, unit);
        largestAlignment = std::max(largestAlignment, unit);
        // For runs of 3 bytes, 1 word and 1 dword the packed offsets are 0, 3 and 5, and the
        // aligned ones 0, 4 and 8.
        visit(packed, aligned, bytes);
        packed += bytes;
        aligned += bytes;
    }
    // The aligned size is padded to the largest unit, so that records in an array all start
    // aligned. One dword and one byte pack into 5 bytes but take 8 aligned.
    return {packed, alignUp(aligned, largestAlignment)};
}

// A layout ends at its End run or at the end of the span, whichever comes first.
bool layoutEnded(RecLayout layout, std::size_t run) {
    return run >= layout.size() || layout[run].kind == RunKind::End;
}

constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// Steps a packer's or unpacker's cursor over the runs it has used up and claims the next field,
// which must be of `kind`: the field's offset in the packed record, or kNoField (clearing ok) when
// the cursor failed before, the layout has ended or its run is of another kind.
std::size_t claimField(RecLayout layout, RunKind kind, std::size_t& run, int32_t& usedInRun, std::size_t& offset,
                       bool& ok) {
    // A loop and not a single step, because runs with a count of 0 have to be passed over as well.
    while (!layoutEnded(layout, run) && usedInRun >= layout[run].count) {
        ++run;
        usedInRun = 0;
    }
    // Once ok is false each later claim fails too, so one wrong field cannot shift the ones after
    // it to wrong offsets unnoticed.
    if (!ok || layoutEnded(layout, run) || layout[run].kind != kind) {
        ok = false;
        return kNoField;
    }
    const std::size_t field = offset;
    ++usedInRun;
    offset += unitSize(kind);
    return field;
}

} // namespace

LayoutSizes getLayoutSizes(RecLayout layout) {
    return walkLayout(layout, [](std::size_t, std::size_t, std::size_t) {});
}

// Both sizes are checked before the first byte is copied, so false means that `aligned` is
// unchanged. Bytes are moved as they are, without changing the order inside words and dwords, and
// the padding gaps in `aligned` are not written.
bool unpackLayout(RecLayout layout, std::span<const uint8_t> packed, std::span<uint8_t> aligned) {
    LayoutSizes sizes = getLayoutSizes(layout);
    if (packed.size() < sizes.packed || aligned.size() < sizes.aligned)
        return false;
    walkLayout(layout, [&](std::size_t from, std::size_t to, std::size_t bytes) {
        std::copy_n(packed.data() + from, bytes, aligned.data() + to);
    });
    return true;
}

bool packLayout(RecLayout layout, std::span<const uint8_t> aligned, std::span<uint8_t> packed) {
    LayoutSizes sizes = getLayoutSizes(layout);
    if (packed.size() < sizes.packed || aligned.size() < sizes.aligned)
        return false;
    // walkLayout passes the packed offset first, so here the first parameter is the destination,
    // the reverse of unpackLayout.
    walkLayout(layout, [&](std::size_t to, std::size_t from, std::size_t bytes) {
        std::copy_n(aligned.data() + from, bytes, packed.data() + to);
    });
    return true;
}

// A buffer shorter than the packed layout fails from the start. This is why next() needs no bounds
// check: offsets are only handed out while m_ok holds.
RecordPacker::RecordPacker(RecLayout layout, std::span<uint8_t> packed)
    : m_layout(layout), m_packed(packed), m_ok(packed.size() >= getLayoutSizes(layout).packed) {}

uint8_t* RecordPacker::next(RunKind kind) {
    const std::size_t at = claimField(m_layout, kind, m_run, m_usedInRun, m_offset, m_ok);
    return at == kNoField ? nullptr : m_packed.data() + at;
}

// A field that does not fit the layout is dropped without a sign, which keeps calls chainable;
// only complete() shows it.
RecordPacker& RecordPacker::putByte(uint8_t value) {
    if (uint8_t* p = next(RunKind::Bytes))
        *p = value;
    return *this;
}

RecordPacker& RecordPacker::putBytes(std::span<const uint8_t> values) {
    for (uint8_t v : values)
        putByte(v);
    return *this;
}

RecordPacker& RecordPacker::putWord(uint16_t value) {
    if (uint8_t* p = next(RunKind::Words))
        storeLe16(p, value);
    return *this;
}

RecordPacker& RecordPacker::putWords(std::span<const uint16_t> values) {
    for (uint16_t v : values)
        putWord(v);
    return *this;
}

RecordPacker& RecordPacker::putDword(uint32_t value) {
    if (uint8_t* p = next(RunKind::Dwords))
        storeLe32(p, value);
    return *this;
}

// Also false for a record left unfinished: with 9 packed bytes in the layout and only 5 filled,
// m_offset is 5.
bool RecordPacker::complete() const {
    return m_ok && m_offset == getLayoutSizes(m_layout).packed;
}

RecordUnpacker::RecordUnpacker(RecLayout layout, std::span<const uint8_t> packed)
    : m_layout(layout), m_packed(packed), m_ok(packed.size() >= getLayoutSizes(layout).packed) {}

const uint8_t* RecordUnpacker::next(RunKind kind) {
    const std::size_t at = claimField(m_layout, kind, m_run, m_usedInRun, m_offset, m_ok);
    return at == kNoField ? nullptr : m_packed.data() + at;
}

// After a failure the result is 0, which looks like a stored zero. Values should be used only once
// complete() has returned true.
uint8_t RecordUnpacker::getByte() {
    const uint8_t* p = next(RunKind::Bytes);
    return p ? *p : 0;
}

void RecordUnpacker::getBytes(std::span<uint8_t> values) {
    for (uint8_t& v : values)
        v = getByte();
}

uint16_t RecordUnpacker::getWord() {
    const uint8_t* p = next(RunKind::Words);
    return p ? loadLe16(p) : 0;
}

void RecordUnpacker::getWords(std::span<uint16_t> values) {
    for (uint16_t& v : values)
        v = getWord();
}

uint32_t RecordUnpacker::getDword() {
    const uint8_t* p = next(RunKind::Dwords);
    return p ? loadLe32(p) : 0;
}

bool RecordUnpacker::complete() const {
    return m_ok && m_offset == getLayoutSizes(m_layout).packed;
}

// Swaps the bytes of each word in place on big-endian machines, 0x1234 becoming 0x3412, and does
// nothing elsewhere. A second call on the same words would undo the first.
void fixWordOrder(uint16_t* words, std::size_t n) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < n; ++i)
            words[i] = static_cast<uint16_t>(words[i] << 8 | words[i] >> 8);
    } else {
        (void)words;
        (void)n;
    }
}

// An unknown number gives an empty layout with both sizes 0, which any buffer satisfies, so
// callers must reject bad numbers themselves.
RecLayout recLayout(int id) {
    if (id < 0 || id >= kRecLayoutCount)
        return {};
    return kRecLayoutTable[static_cast<std::size_t>(id)];
}

} // namespace qel
