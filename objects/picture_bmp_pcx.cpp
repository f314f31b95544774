/*
 * Recognises BMP, PCX, HGE and MacPaint pictures and unpacks PCX rows. Each header reader checks
 * its format's marks, then fills the shared PictureState with the size, row length, pixel format,
 * palette, decode method and data position that decoding relies on. The PCX reader passes headers
 * it does not handle on to the HGE reader, so one call covers both formats. A false result can
 * leave the state partly filled.
 */
#include "objects/picture_bmp_pcx.h"

#include "base/byte_order.h"

#include <cstring>

namespace qel {

const std::array<uint8_t, 48> kStandardPalette16 = {
    0,   0,   0,   0, 0, 128, 0, 128, 0, 0, 128, 128, 128, 0, 0, 128, 0, 128, 128, 128, 0, 128, 128, 128,
    192, 192, 192, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 255, 255, 0, 255, 255, 255,
};

namespace {

// Sets palette entries 0 and 1 to opposite extremes: with oneIsBlack, entry 0 is 255,255,255 and
// entry 1 is 0,0,0.
void setBlackWhite(PictureState& state, bool oneIsBlack) {
    uint8_t zero = oneIsBlack ? 255 : 0;
    for (int c = 0; c < 3; ++c) {
        state.palette[c] = zero;
        state.palette[3 + c] = static_cast<uint8_t>(255 - zero);
    }
}

constexpr std::size_t kBmpFileHeader = 14;
constexpr std::size_t kBmpHeaders = 54;

} // namespace

bool readBmpHeader(PicInput& input, PictureState& state) {
    uint8_t h[kBmpHeaders];
    if (!input.readAt(0, h, sizeof h))
        return false;
    uint32_t dataOffset = loadLe32(h + 10);
    uint32_t headerSize = loadLe32(h + 14);
    int32_t width = static_cast<int32_t>(loadLe32(h + 18));
    int32_t height = static_cast<int32_t>(loadLe32(h + 22));
    uint16_t planes = loadLe16(h + 26);
    uint16_t bits = loadLe16(h + 28);
    uint32_t compression = loadLe32(h + 30);
    // 19778 is 0x4D42, the letters "BM" read as a little-endian word. Only uncompressed files with
    // one plane go on.
    if (loadLe16(h) != 19778 || planes != 1 || compression != 0)
        return false;
    // The palette follows the information header and ends where the rows begin.
    uint64_t paletteStart = kBmpFileHeader + uint64_t(headerSize);
    // The information header must have at least 40 bytes (54 - 14), as fields up to offset 34 were
    // read from it. Requiring dataOffset to reach paletteStart also keeps the unsigned subtraction
    // below from wrapping.
    if (headerSize < kBmpHeaders - kBmpFileHeader || dataOffset < paletteStart || dataOffset > input.size())
        return false;
    switch (bits) {
    case 1:
        state.format = kPicMono;
        break;
    case 4:
        state.format = kPicPacked16;
        break;
    case 8:
        state.format = kPicPalette256;
        break;
    case 24:
        state.format = kPicRgb24;
        // BMP stores 24-bit pixels blue first, so the row's byte order is flagged here.
        state.bgrRows = true;
        break;
    default:
        return false;
    }
    // The palette size comes from the gap before the rows: data at 1078 after a 40-byte header
    // gives (1078 - 54) / 4 = 256 entries. The limit of 256 bounds the palette writes to 768
    // bytes.
    uint64_t entries = (dataOffset - paletteStart) / 4;
    if (entries > 256)
        return false;
    uint8_t quad[4];
    for (uint64_t i = 0; i < entries; ++i) {
        if (!input.readAt(paletteStart + 4 * i, quad, 4))
            return false;
        // File entries run blue, green, red, unused, while the state's palette is red first.
        state.palette[3 * i] = quad[2];
        state.palette[3 * i + 1] = quad[1];
        state.palette[3 * i + 2] = quad[0];
    }
    state.width = width;
    state.height = height;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
    // words or 16 bytes.
    if (width > 0 && width <= kMaxPictureSide)
        state.rowBytes = (uint64_t(bits) * uint64_t(width) + 31) / 32 * 4;
    state.planeBytes = state.rowBytes;
    state.method = kDecodeBottomUp;
    state.dataPos = dataOffset;
    return input.seek(dataOffset);
}

namespace {

constexpr std::size_t kPcxHeader = 128;
constexpr std::size_t kPcxPalette = 769;

} // namespace

bool readPcxHeader(PicInput& input, PictureState& state) {
    uint8_t h[kPcxHeader];
    if (!input.readAt(0, h, sizeof h))
        return false;
    uint8_t version = h[1];
    uint8_t bits = h[3];
    uint16_t xMin = loadLe16(h + 4), yMin = loadLe16(h + 6);
    uint16_t xMax = loadLe16(h + 8), yMax = loadLe16(h + 10);
    uint8_t planes = h[65];
    uint16_t lineBytes = loadLe16(h + 66);
    // Both byte values are accepted as the first byte. A picture that does not start at 0,0 or has
    // empty lines is tried as HGE instead.
    if ((h[0] != 0x0A && h[0] != 0xA0) || xMin != 0 || yMin != 0 || lineBytes == 0)
        return readHgeHeader(input, state);
    // The maxima are inclusive, so an xMax of 639 means 640 pixels. Widening first keeps 65535 + 1
    // from wrapping.
    state.width = int32_t(xMax) + 1;
    state.height = int32_t(yMax) + 1;
    state.planeBytes = lineBytes;
    // A row holds one line of each plane in turn: 80 bytes in 4 planes make 320.
    state.rowBytes = std::size_t(lineBytes) * planes;
    state.method = kDecodePcxRun;
    state.dataPos = kPcxHeader;
    if (planes == 4 && bits == 1) {
        state.format = version == 5 ? kPicPlanar16v5 : kPicPlanar16;
        // Version 3 files take the standard 16 colours; for the others the 48 palette bytes at
        // offset 16 of the header are used.
        if (version == 3)
            std::memcpy(state.palette.data(), kStandardPalette16.data(), kStandardPalette16.size());
        else
            std::memcpy(state.palette.data(), h + 16, 48);
    } else if (planes == 3 && bits == 8 && lineBytes >= state.width) {
        // Lines are often padded to an even length: the planes still start at lineBytes steps.
        state.format = kPicPlanarRgb24;
    } else if (planes == 1 && (version < 5 || bits != 8)) {
        // Single-plane pictures reaching this branch are accepted only at 1 bit per pixel.
        if (bits != 1)
            return readHgeHeader(input, state);
        state.format = kPicMono;
        setBlackWhite(state, false);
    } else if (planes == 1) {
        uint8_t palette[kPcxPalette];
        // The 256-colour palette fills the last 769 bytes: a marker byte of 12, then 768 colour
        // bytes. The size test comes first so that the subtraction cannot wrap.
        if (input.size() < kPcxHeader + kPcxPalette ||
            !input.readAt(input.size() - kPcxPalette, palette, kPcxPalette) || palette[0] != 12)
            return false;
        std::memcpy(state.palette.data(), palette + 1, 768);
        state.format = kPicPalette256;
    } else {
        return readHgeHeader(input, state);
    }
    return input.seek(kPcxHeader);
}

bool readHgeHeader(PicInput& input, PictureState& state) {
    static constexpr char kSignature[] = "HGE image file";
    uint8_t h[128];
    // The terminating zero is left out of the comparison, so just the 14 visible characters must
    // match.
    if (!input.readAt(0, h, sizeof h) || std::memcmp(h, kSignature, sizeof kSignature - 1) != 0)
        return false;
    state.width = loadLe16(h + 60);
    state.height = loadLe16(h + 62);
    // Widths round up to whole bytes: 577 pixels need 73.
    state.rowBytes = state.planeBytes = (std::size_t(state.width) + 7) / 8;
    state.format = kPicMono;
    state.method = kDecodeRaw;
    state.dataPos = sizeof h;
    setBlackWhite(state, true);
    return true;
}

namespace {

constexpr std::size_t kMacBinaryHead = 128;
constexpr std::size_t kMacPaintHead = 512;

} // namespace

bool readMacPaintHeader(PicInput& input, PictureState& state) {
    // Recognition rests on a zero first byte and a size above 640 bytes, the two leading headers
    // together.
    uint8_t first = 0;
    if (!input.readAt(0, &first, 1) || first != 0 || input.size() <= kMacBinaryHead + kMacPaintHead)
        return false;
    // The dimensions are fixed, not read from the file; 576 pixels at one bit each give the 72
    // bytes per row.
    state.width = 576;
    state.height = 720;
    state.rowBytes = state.planeBytes = 72;
    state.format = kPicMono;
    state.method = kDecodePackBits;
    state.dataPos = kMacBinaryHead + kMacPaintHead;
    setBlackWhite(state, true);
    return input.seek(state.dataPos);
}

bool decodePcxRow(PicInput& input, uint8_t* row, std::size_t rowBytes) {
    std::size_t n = 0;
    while (n < rowBytes) {
        int byte = input.readByte();
        if (byte < 0)
            return false;
        std::size_t count = 1;
        // A byte with both top bits set is a run: its low six bits count repeats of the next byte,
        // so C3 05 yields 05 05 05. Other bytes stand for themselves.
        if ((byte & 0xC0) == 0xC0) {
            count = byte & 0x3F;
            byte = input.readByte();
            if (byte < 0)
                return false;
        }
        // A run reaching past the row is cut there and its remainder dropped; a count of 0 writes
        // nothing and the outer loop reads on.
        for (; count > 0 && n < rowBytes; --count)
            row[n++] = static_cast<uint8_t>(byte);
    }
    return true;
}

} // namespace qel
