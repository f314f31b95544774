#include "render/print/fax_tiff.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qel {

namespace {

// Code words are written as in the standard's tables, as strings of 0 and 1.
consteval FaxCode code(std::string_view text) {
    FaxCode c;
    for (char bit : text)
        c.bits = static_cast<uint16_t>((c.bits << 1) | (bit == '1' ? 1 : 0));
    c.length = static_cast<uint8_t>(text.size());
    return c;
}

constexpr std::array<FaxCode, 64> kWhiteTerm = {
    code("00110101"), code("000111"),   code("0111"),     code("1000"),     code("1011"),     code("1100"),
    code("1110"),     code("1111"),     code("10011"),    code("10100"),    code("00111"),    code("01000"),
    code("001000"),   code("000011"),   code("110100"),   code("110101"),   code("101010"),   code("101011"),
    code("0100111"),  code("0001100"),  code("0001000"),  code("0010111"),  code("0000011"),  code("0000100"),
    code("0101000"),  code("0101011"),  code("0010011"),  code("0100100"),  code("0011000"),  code("00000010"),
    code("00000011"), code("00011010"), code("00011011"), code("00010010"), code("00010011"), code("00010100"),
    code("00010101"), code("00010110"), code("00010111"), code("00101000"), code("00101001"), code("00101010"),
    code("00101011"), code("00101100"), code("00101101"), code("00000100"), code("00000101"), code("00001010"),
    code("00001011"), code("01010010"), code("01010011"), code("01010100"), code("01010101"), code("00100100"),
    code("00100101"), code("01011000"), code("01011001"), code("01011010"), code("01011011"), code("01001010"),
    code("01001011"), code("00110010"), code("00110011"), code("00110100"),
};

constexpr std::array<FaxCode, 64> kBlackTerm = {
    code("0000110111"),   code("010"),          code("11"),           code("10"),           code("011"),
    code("0011"),         code("0010"),         code("00011"),        code("000101"),       code("000100"),
    code("0000100"),      code("0000101"),      code("0000111"),      code("00000100"),     code("00000111"),
    code("000011000"),    code("0000010111"),   code("0000011000"),   code("0000001000"),   code("00001100111"),
    code("00001101000"),  code("00001101100"),  code("00000110111"),  code("00000101000"),  code("00000010111"),
    code("00000011000"),  code("000011001010"), code("000011001011"), code("000011001100"), code("000011001101"),
    code("000001101000"), code("000001101001"), code("000001101010"), code("000001101011"), code("000011010010"),
    code("000011010011"), code("000011010100"), code("000011010101"), code("000011010110"), code("000011010111"),
    code("000001101100"), code("000001101101"), code("000011011010"), code("000011011011"), code("000001010100"),
    code("000001010101"), code("000001010110"), code("000001010111"), code("000001100100"), code("000001100101"),
    code("000001010010"), code("000001010011"), code("000000100100"), code("000000110111"), code("000000111000"),
    code("000000100111"), code("000000101000"), code("000001011000"), code("000001011001"), code("000000101011"),
    code("000000101100"), code("000001011010"), code("000001100110"), code("000001100111"),
};

// Make-up codes of 64 to 1728, by run / 64 - 1.
constexpr std::array<FaxCode, 27> kWhiteMakeUp = {
    code("11011"),     code("10010"),     code("010111"),    code("0110111"),   code("00110110"),  code("00110111"),
    code("01100100"),  code("01100101"),  code("01101000"),  code("01100111"),  code("011001100"), code("011001101"),
    code("011010010"), code("011010011"), code("011010100"), code("011010101"), code("011010110"), code("011010111"),
    code("011011000"), code("011011001"), code("011011010"), code("011011011"), code("010011000"), code("010011001"),
    code("010011010"), code("011000"),    code("010011011"),
};

constexpr std::array<FaxCode, 27> kBlackMakeUp = {
    code("0000001111"),    code("000011001000"),  code("000011001001"),  code("000001011011"),  code("000000110011"),
    code("000000110100"),  code("000000110101"),  code("0000001101100"), code("0000001101101"), code("0000001001010"),
    code("0000001001011"), code("0000001001100"), code("0000001001101"), code("0000001110010"), code("0000001110011"),
    code("0000001110100"), code("0000001110101"), code("0000001110110"), code("0000001110111"), code("0000001010010"),
    code("0000001010011"), code("0000001010100"), code("0000001010101"), code("0000001011010"), code("0000001011011"),
    code("0000001100100"), code("0000001100101"),
};

// Make-up codes of 1792 to 2560, by run / 64 - 28, shared by both colours.
constexpr std::array<FaxCode, 13> kExtendedMakeUp = {
    code("00000001000"),  code("00000001100"),  code("00000001101"),  code("000000010010"), code("000000010011"),
    code("000000010100"), code("000000010101"), code("000000010110"), code("000000010111"), code("000000011100"),
    code("000000011101"), code("000000011110"), code("000000011111"),
};

constexpr int kLongestMakeUp = 2560;

// The dots of one colour from `from` on, whole bytes at a time where the row allows.
int runLength(const uint8_t* row, int from, int width, bool black) {
    const uint8_t full = black ? 0xFF : 0x00;
    int x = from;
    while (x < width) {
        if ((x & 7) == 0 && x + 8 <= width && row[x >> 3] == full) {
            x += 8;
            continue;
        }
        if (((row[x >> 3] >> (7 - (x & 7))) & 1) != (black ? 1 : 0))
            break;
        ++x;
    }
    return x - from;
}

} // namespace

void FaxBitWriter::putCode(FaxCode c) {
    for (int i = c.length - 1; i >= 0; --i) {
        if ((c.bits >> i) & 1)
            m_byte |= m_mask;
        m_mask >>= 1;
        if (m_mask == 0) {
            if (m_sink)
                m_sink(m_ctx, m_byte);
            m_byte = 0;
            m_mask = 0x80;
        }
    }
}

void FaxBitWriter::flush() {
    if (m_mask != 0x80 && m_sink)
        m_sink(m_ctx, m_byte);
    reset();
}

FaxCode faxTermCode(int run, bool black) {
    if (run < 0 || run > 63)
        return {};
    return (black ? kBlackTerm : kWhiteTerm)[static_cast<std::size_t>(run)];
}

FaxCode faxMakeUpCode(int run, bool black) {
    if (run < 64 || run > kLongestMakeUp || run % 64 != 0)
        return {};
    const int index = run / 64 - 1;
    if (index < 27)
        return (black ? kBlackMakeUp : kWhiteMakeUp)[static_cast<std::size_t>(index)];
    return kExtendedMakeUp[static_cast<std::size_t>(index - 27)];
}

void putFaxRun(FaxBitWriter& out, int run, bool black) {
    // Past the longest make-up code a run takes several; a remainder under 64 ends with its
    // terminating code.
    while (run >= kLongestMakeUp + 64) {
        out.putCode(faxMakeUpCode(kLongestMakeUp, black));
        run -= kLongestMakeUp;
    }
    if (run >= 64) {
        out.putCode(faxMakeUpCode(run / 64 * 64, black));
        run %= 64;
    }
    out.putCode(faxTermCode(run, black));
}

void codeFaxRow(FaxBitWriter& out, const uint8_t* row, int width) {
    bool black = false;
    int x = 0;
    do {
        const int run = runLength(row, x, width, black);
        putFaxRun(out, run, black);
        x += run;
        black = !black;
    } while (x < width);
    out.putCode(kFaxEol);
}

namespace {

// The mode codes of two-dimensional coding: pass, horizontal, and vertical by the offset of a
// change from the one above it, from three dots left to three dots right.
constexpr FaxCode kFaxPass{0b0001, 4};
constexpr FaxCode kFaxHorizontal{0b001, 3};
constexpr FaxCode kFaxVertical[7] = {{0b0000010, 7}, {0b000010, 6}, {0b010, 3},    {0b1, 1},
                                     {0b011, 3},     {0b000011, 6}, {0b0000011, 7}};

bool dotAt(const uint8_t* row, int x, int width) {
    return row && x < width && ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

// The first dot from `from` on that is not of the colour `black` names, or the width; a null row
// is white.
int nextChange(const uint8_t* row, int from, int width, bool black) {
    if (from >= width)
        return width;
    return row ? from + runLength(row, from, width, black) : (black ? from : width);
}

} // namespace

void codeFaxRow2D(FaxBitWriter& out, const uint8_t* reference, const uint8_t* row, int width) {
    // a0 is the dot coded last (before the row at first, white), a1 and a2 the next changes on the
    // coding row, b1 the next change on the reference row to a colour opposite a0's, b2 the one after.
    int a0 = 0;
    bool black = false;
    int a1 = nextChange(row, 0, width, false);
    int b1 = nextChange(reference, 0, width, false);
    for (;;) {
        const int b2 = nextChange(reference, b1, width, dotAt(reference, b1, width));
        if (b2 < a1) {
            out.putCode(kFaxPass);
            a0 = b2;
        } else if (const int offset = a1 - b1; offset >= -3 && offset <= 3) {
            out.putCode(kFaxVertical[offset + 3]);
            a0 = a1;
            black = !black;
        } else {
            const int a2 = nextChange(row, a1, width, !black);
            out.putCode(kFaxHorizontal);
            putFaxRun(out, a1 - a0, black);
            putFaxRun(out, a2 - a1, !black);
            a0 = a2;
        }
        if (a0 >= width)
            return;
        a1 = nextChange(row, a0, width, black);
        b1 = nextChange(reference, a0, width, !black);
        b1 = nextChange(reference, b1, width, black);
    }
}

void FaxTiffWriter::reset(int width, int height, int dpiX, int dpiY) {
    *this = FaxTiffWriter{};
    m_width = std::clamp(width, 1, kFaxWidth);
    m_height = std::max(height, 0);
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_bits.setSink(&FaxTiffWriter::sinkByte, this);
}

void FaxTiffWriter::sinkByte(void* ctx, uint8_t byte) {
    static_cast<FaxTiffWriter*>(ctx)->putByte(byte);
}

void FaxTiffWriter::putByte(uint8_t byte) {
    putPrnByte(byte);
    ++m_position;
}

void FaxTiffWriter::putU16(uint32_t value) {
    uint8_t bytes[2];
    storeLe16(bytes, static_cast<uint16_t>(value));
    for (uint8_t byte : bytes)
        putByte(byte);
}

void FaxTiffWriter::putU32(uint32_t value) {
    uint8_t bytes[4];
    storeLe32(bytes, value);
    for (uint8_t byte : bytes)
        putByte(byte);
}

void FaxTiffWriter::putEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    putU16(tag);
    putU16(type);
    putU32(count);
    putU32(value);
}

// Writes a field that lies behind the write position, then returns to the end.
void FaxTiffWriter::patchU32(uint32_t at, uint32_t value) {
    if (g_errorState.code != 0 || !isPrnStreamOpen())
        return;
    const uint32_t end = m_position;
    if (!seekPrnStream(at)) {
        g_outDevice.writeFailed = true;
        return;
    }
    m_position = at;
    putU32(value);
    m_position = end;
    if (!seekPrnStream(end))
        g_outDevice.writeFailed = true;
}

void FaxTiffWriter::beginPage() {
    enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };
    ++m_pageCount;
    if (m_position != 0) {
        patchU32(m_prevNextDir, m_position);
    } else {
        putByte('I');
        putByte('I');
        putU16(42);
        putU32(8);
    }
    const uint32_t p = m_position;
    m_pageStart = p;
    m_rows = 0;
    putU16(kFaxDirEntries);
    putEntry(254, kLong, 1, 2); // NewSubfileType: a page of a multi-page file
    putEntry(256, kLong, 1, static_cast<uint32_t>(m_width));
    putEntry(257, kLong, 1, static_cast<uint32_t>(m_height));
    putEntry(258, kShort, 1, 1);                    // BitsPerSample
    putEntry(259, kShort, 1, 3);                    // Compression: CCITT Group 3
    putEntry(262, kShort, 1, 0);                    // PhotometricInterpretation: 0 is white
    putEntry(266, kShort, 1, 1);                    // FillOrder: most significant bit first
    putEntry(273, kLong, 1, p + kFaxDirDataOffset); // StripOffsets
    putEntry(274, kShort, 1, 1);                    // Orientation
    putEntry(277, kShort, 1, 1);                    // SamplesPerPixel
    putEntry(278, kLong, 1, 0xFFFFFFFF);            // RowsPerStrip: the whole page
    putEntry(279, kLong, 1, 0);                     // StripByteCounts, stored at the end of the page
    putEntry(282, kRational, 1, p + kFaxDirXResOffset);
    putEntry(283, kRational, 1, p + kFaxDirYResOffset);
    putEntry(284, kShort, 1, 1); // PlanarConfiguration
    putEntry(292, kLong, 1, 0);  // Group3Options: one-dimensional, no fill bits
    putEntry(296, kShort, 1, 2); // ResolutionUnit: inch
    putEntry(327, kShort, 1, 0); // CleanFaxData
    putU32(0);                   // next directory
    putU32(static_cast<uint32_t>(m_dpiX));
    putU32(1);
    putU32(static_cast<uint32_t>(m_dpiY));
    putU32(1);
    m_bits.reset();
    m_bits.putCode(kFaxEol);
}

void FaxTiffWriter::codeRow(const uint8_t* row, int width) {
    if (m_rows >= m_height)
        return;
    // A row is always coded at the page width: narrower rows are white on the right.
    std::array<uint8_t, (kFaxWidth + 7) / 8> padded{};
    const int dots = std::min(width, m_width);
    const int bytes = (dots + 7) / 8;
    for (int i = 0; i < bytes && i < static_cast<int>(padded.size()); ++i)
        padded[static_cast<std::size_t>(i)] = row[i];
    if (dots % 8 != 0 && bytes > 0)
        padded[static_cast<std::size_t>(bytes - 1)] &= static_cast<uint8_t>(0xFF << (8 - dots % 8));
    codeFaxRow(m_bits, padded.data(), m_width);
    ++m_rows;
}

void FaxTiffWriter::endPage() {
    // A page turned in strips may lose its last few rows to the strip grid; the directory promises
    // the full height, so the page is filled up with white.
    const std::array<uint8_t, (kFaxWidth + 7) / 8> white{};
    while (m_rows < m_height)
        codeRow(white.data(), m_width);
    m_bits.flush();
    patchU32(m_pageStart + kFaxDirStripBytesOffset, m_position - m_pageStart - kFaxDirDataOffset);
    m_prevNextDir = m_pageStart + kFaxDirNextOffset;
}

} // namespace qel
