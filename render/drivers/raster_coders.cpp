/*
 * Shrinks raster rows in two ways, both appending to the caller's buffer without clearing it.
 * PackBits looks only at the bytes it is given and keeps no state. Delta-row coding writes just
 * the bytes that differ from the seed and updates the seed as it goes, so its rows can be decoded
 * only in the order they were coded.
 */
#include "render/drivers/raster_coders.h"

#include <algorithm>

namespace qel {

namespace {

constexpr std::size_t kMaxPackRun = 128;
constexpr std::size_t kMaxDeltaRun = 8;
// The offset field of a delta-row command holds 0-30 itself; 31 says further bytes follow.
constexpr std::size_t kDeltaOffsetInline = 31;

} // namespace

void packBitsEncode(const uint8_t* src, std::size_t n, std::vector<uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        if (i + 1 < n && src[i] == src[i + 1]) {
            std::size_t run = 2;
            while (i + run < n && run < kMaxPackRun && src[i + run] == src[i])
                ++run;
            // The count is kept as a negative byte: 2 gives 0xFF and 128 gives 0x81, so 0x80 is
            // never written. AA AA AA BB becomes FE AA 00 BB.
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        // A literal run ends before the next pair of equal bytes.
        std::size_t run = 1;
        // The inner bound keeps the look-ahead from reading past the last byte. For 01 02 03 03
        // the literal stops after 02, giving 01 01 02 and then FF 03.
        while (i + run < n && run < kMaxPackRun && !(i + run + 1 < n && src[i + run] == src[i + run + 1]))
            ++run;
        out.push_back(static_cast<uint8_t>(run - 1));
        out.insert(out.end(), src + i, src + i + run);
        i += run;
    }
}

void DeltaRowSeed::encode(const uint8_t* row, std::size_t n, std::vector<uint8_t>& out) {
    if (n > seed_.size())
        seed_.resize(n, 0);
    std::size_t last = 0; // the position after the previous replaced bytes
    std::size_t i = 0;
    while (i < n) {
        if (row[i] == seed_[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && row[end] != seed_[end])
            ++end;
        // Offsets count from the end of the previous replaced bytes, not from the start of the
        // row.
        std::size_t offset = i - last;
        while (i < end) {
            const std::size_t count = std::min(end - i, kMaxDeltaRun);
            const std::size_t inlineOffset = std::min(offset, kDeltaOffsetInline);
            // The top three bits hold the count less one, the low five the offset. Ten changed
            // bytes at offset 2 go out as 0xE2 with eight bytes, then 0x20 with two.
            out.push_back(static_cast<uint8_t>(((count - 1) << 5) | inlineOffset));
            // A further byte of 255 means another one follows, so the list must end in a smaller
            // one, even a zero: offset 31 adds 0, and offset 286 adds 255 and 0.
            if (offset >= kDeltaOffsetInline) {
                std::size_t rest = offset - kDeltaOffsetInline;
                while (rest >= 255) {
                    out.push_back(255);
                    rest -= 255;
                }
                out.push_back(static_cast<uint8_t>(rest));
            }
            out.insert(out.end(), row + i, row + i + count);
            // Only replaced bytes need copying; the rest of the row already equals the seed.
            std::copy(row + i, row + i + count, seed_.begin() + static_cast<std::ptrdiff_t>(i));
            i += count;
            offset = 0;
        }
        last = end;
    }
}

} // namespace qel
