/*
 * Reads a TIFF directory into a PictureState and unpacks picture data stored as Huffman-coded
 * runs, PackBits or LZW. readTiffHeader comes first: it refuses layouts outside the few it
 * handles, fills in size, format, palette, method and strip offsets, and leaves the input at the
 * first strip. The Huffman and PackBits functions then unpack one row a call from wherever the
 * input stands, while decodeLzwToFile seeks the strips itself and hands the bytes to a sink in
 * pieces that need not match rows. The input's position is the state these steps share, so nothing
 * may move it between two row calls.
 */
#include "objects/picture_tiff.h"

#include "base/byte_order.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

namespace {

enum TiffType : uint16_t { kTiffShort = 3, kTiffLong = 4 };

// One 12-byte directory entry. The last four bytes stay in file order, because only type and count
// tell whether they are a SHORT, a LONG or the offset of values stored elsewhere.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t field[4]{};
};

// Reads numbers in the file's byte order, which is fixed once from the header's first two bytes.
// It keeps a reference to the input, so the input must outlive it.
class TiffReader {
public:
    TiffReader(PicInput& input, bool bigEndian) : m_input(input), m_big(bigEndian) {}
    uint16_t u16(const uint8_t* p) const { return m_big ? loadBe16(p) : loadLe16(p); }
    uint32_t u32(const uint8_t* p) const { return m_big ? loadBe32(p) : loadLe32(p); }
    // The value field read as the format reads it: a single SHORT is its first two bytes, anything
    // else a 32-bit number.
    uint32_t value(const TiffEntry& e) const {
        // The case matters in big-endian files: a single SHORT 3 is stored as 00 03 00 00, which
        // read as 32 bits would give 196608. In little-endian files both readings agree when the
        // two spare bytes are zero.
        return e.type == kTiffShort && e.count == 1 ? u16(e.field) : u32(e.field);
    }
    // The values of a SHORT or LONG entry, read where they are (in the field or at its offset); false
    // for another type or values outside the file.
    bool values(const TiffEntry& e, uint32_t limit, std::vector<uint32_t>& out) const {
        if (e.type != kTiffShort && e.type != kTiffLong)
            return false;
        std::size_t size = e.type == kTiffShort ? 2 : 4;
        // Values past the limit are dropped without an error, so the limit bounds the memory a
        // damaged count can ask for. A count of 0 succeeds with an empty list, and callers that
        // need a value must test for that.
        std::size_t n = std::min<uint32_t>(e.count, limit);
        out.assign(n, 0);
        if (n == 0)
            return true;
        std::vector<uint8_t> bytes(n * size);
        // The entry's full count, not the clamped n, decides where the values are: two SHORTs fit
        // in the field, three take 6 bytes and lie at the offset. The 64-bit product keeps a huge
        // count from wrapping round to a small size.
        if (uint64_t(e.count) * size <= 4)
            std::memcpy(bytes.data(), e.field, n * size);
        else if (!m_input.readAt(u32(e.field), bytes.data(), bytes.size()))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = size == 2 ? u16(&bytes[2 * i]) : u32(&bytes[4 * i]);
        return true;
    }

private:
    PicInput& m_input;
    bool m_big;
};

// The palette a palette image has until its colour map is read: the index bits give blue 168, green
// 168, red 168, blue 84, green 84, red 84.
void setPresetPalette(PictureState& state) {
    for (int i = 0; i < 256; ++i) {
        // Only the low six bits count, so the 64 colours repeat four times. Index 5 has bits 0 and
        // 2 set and gives red 168, green 0, blue 168; index 63 gives 252 for all three.
        int b = i & 63;
        state.palette[3 * i] = static_cast<uint8_t>((b >> 2 & 1) * 168 + (b >> 5 & 1) * 84);
        state.palette[3 * i + 1] = static_cast<uint8_t>((b >> 1 & 1) * 168 + (b >> 4 & 1) * 84);
        state.palette[3 * i + 2] = static_cast<uint8_t>((b & 1) * 168 + (b >> 3 & 1) * 84);
    }
}

// The directory's count is a 16-bit number and could ask for 65535 entries; one above this bound
// is refused before any entry is read.
constexpr uint32_t kMaxTiffEntries = 4096;

} // namespace

// Collects the tags in one pass and interprets them afterwards, so their order in the directory
// does not matter. Returns the bytes of a source row, or 0 when the file is refused; by then state
// may already hold some of the new values, so a caller must not use it after a 0.
std::size_t readTiffHeader(PicInput& input, PictureState& state) {
    uint8_t head[8];
    if (!input.readAt(0, head, sizeof head))
        return 0;
    bool big;
    if (head[0] == 'I' && head[1] == 'I')
        big = false;
    else if (head[0] == 'M' && head[1] == 'M')
        big = true;
    else
        return 0;
    TiffReader tiff(input, big);
    if (tiff.u16(head + 2) != 42)
        return 0;
    uint64_t directory = tiff.u32(head + 4);
    uint8_t countBytes[2];
    if (!input.readAt(directory, countBytes, 2))
        return 0;
    uint32_t entries = tiff.u16(countBytes);
    if (entries > kMaxTiffEntries)
        return 0;

    // Bits, samples and the response unit start at the values the format gives them when their
    // tags are absent. The 0xFFFF and the compression 0 mean "not seen" and are refused after the
    // loop, so those two tags are required.
    uint32_t bits = 1, samples = 1, photometric = 0xFFFF, compression = 0, responseUnit = 2;
    uint64_t rowsPerStrip = 0;
    bool haveStrip = false;
    std::vector<uint32_t> curve, colourMap;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t raw[12];
        // Entries follow the two count bytes: with the directory at 8, entry 2 is read from 8 + 2
        // + 24 = 34. The sum is made in 64 bits, since an offset near the top of the 32-bit range
        // would wrap.
        if (!input.readAt(directory + 2 + 12 * uint64_t(i), raw, sizeof raw))
            return 0;
        TiffEntry e;
        e.tag = tiff.u16(raw);
        e.type = tiff.u16(raw + 2);
        e.count = tiff.u32(raw + 4);
        std::memcpy(e.field, raw + 8, 4);
        uint32_t v = tiff.value(e);
        std::vector<uint32_t> list;
        switch (e.tag) {
        case 256:
            // An oversized side becomes -1, so that the size check after the loop refuses it;
            // converting a large unsigned value directly could give a negative or misleading
            // number.
            state.width = v > uint32_t(kMaxPictureSide) ? -1 : int32_t(v);
            break;
        case 257:
            state.height = v > uint32_t(kMaxPictureSide) ? -1 : int32_t(v);
            break;
        case 258: // one value a sample; all of them must be alike
            // Read as a list because a colour picture has three SHORTs here, which do not fit in
            // the field: value() would return their offset instead of a depth.
            if (!tiff.values(e, 4, list) || list.empty())
                return 0;
            bits = list[0];
            if (std::any_of(list.begin(), list.end(), [&](uint32_t b) { return b != bits; }) ||
                (bits != 1 && bits != 8))
                return 0;
            break;
        case 259:
            // The number is kept only to show that the tag was present; the decoder is chosen
            // through state.method. A scheme outside these four refuses the file.
            compression = v;
            switch (v) {
            case 1:
                state.method = kDecodeRaw;
                break;
            case 2:
                state.method = kDecodeG3;
                break;
            case 5:
                state.method = kDecodeLzwFile;
                break;
            case 32773:
                state.method = kDecodePackBits;
                break;
            default:
                return 0;
            }
            break;
        case 262:
            if (v > 3)
                return 0;
            photometric = v;
            break;
        case 273:
            // The first offset doubles as the start of the data. The list is cut at
            // kMaxPictureStrips, so it can be shorter than the strip count worked out from the
            // height.
            if (!tiff.values(e, kMaxPictureStrips, list) || list.empty())
                return 0;
            state.strips.assign(list.begin(), list.end());
            state.dataPos = list[0];
            haveStrip = true;
            break;
        case 277:
            if (v != 1 && v != 3)
                return 0;
            samples = v;
            break;
        case 278:
            rowsPerStrip = v;
            break;
        case 284:
            // Value 1 means the samples of a pixel lie together. Separate colour planes are
            // refused, as rowBytes below counts all samples of a pixel in one row.
            if (v != 1)
                return 0;
            break;
        case 290:
            if (v < 1 || v > 5)
                return 0;
            responseUnit = v;
            break;
        case 291:
            // The curve is indexed by every 8-bit grey value below, so exactly 256 entries are
            // needed.
            if (e.count != 256 || !tiff.values(e, 256, curve))
                return 0;
            break;
        case 320:
            if (e.count > 768 || !tiff.values(e, 768, colourMap))
                return 0;
            break;
        default:
            break; // 301 (a transfer function) and every other tag are not needed
        }
    }
    // This also catches the -1 given to oversized sides. The checks below rely on it: width and
    // height are positive from here on, and photometric is 0 to 3.
    if (state.width <= 0 || state.height <= 0 || compression == 0 || !haveStrip || photometric == 0xFFFF)
        return 0;
    // Each accepted combination of photometric, samples and bits maps to one format. The palettes
    // set here are starting values that a response curve or colour map may replace further down.
    switch (photometric) {
    case 0:
    case 1:
        if (samples != 1)
            return 0;
        state.format = bits == 1 ? kPicMono : kPicGrey256;
        for (int i = 0; i < 256; ++i) {
            // Photometric 0 has white at 0; a black-and-white picture's two entries are 0 and 1.
            int level = bits == 1 ? (i ? 255 : 0) : i;
            uint8_t grey = static_cast<uint8_t>(photometric == 0 ? 255 - level : level);
            std::memset(&state.palette[3 * i], grey, 3);
        }
        break;
    case 2:
        if (samples != 3 || bits != 8)
            return 0;
        state.format = kPicRgb24;
        break;
    case 3:
        if (samples != 1 || bits != 8)
            return 0;
        state.format = kPicPalette256;
        setPresetPalette(state);
        break;
    }
    if (!curve.empty()) {
        // A curve replaces the grey ramp whichever way photometric ran, and it makes sense only
        // for 8-bit grey; with another format the file is refused.
        if (state.format != kPicGrey256)
            return 0;
        // The curve gives each value's optical density in units of 10^-unit; density 2 is black.
        uint32_t scale = 1;
        for (uint32_t k = 0; k < responseUnit; ++k)
            scale *= 10;
        for (int i = 0; i < 256; ++i) {
            // Rounds density to darkness in 0..255. With unit 2 the scale is 100: a curve value of
            // 100 gives (12750 + 50) / 100 = 128 and so grey 127, while 200 gives 255 and grey 0.
            // Denser values are clamped to black. The 64-bit product is needed because LONG
            // entries are accepted.
            uint64_t darkness = (uint64_t(curve[i]) * 255 / 2 + scale / 2) / scale;
            std::memset(&state.palette[3 * i], static_cast<uint8_t>(255 - std::min<uint64_t>(darkness, 255)), 3);
        }
    }
    if (!colourMap.empty() && state.format == kPicPalette256) {
        // The map holds all reds, then all greens, then all blues, as 16-bit levels whose high
        // byte is kept. A map of 48 values has n = 16 and sets entries 0 to 15; the others keep
        // the preset palette.
        std::size_t n = colourMap.size() / 3;
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                state.palette[3 * i + c] = static_cast<uint8_t>(colourMap[c * n + i] >> 8);
    }
    // The run codes describe only black and white pixels, so they can fill no other format.
    if (state.method == kDecodeG3 && state.format != kPicMono)
        return 0;
    state.bigEndian = big;
    // Rows are padded to whole bytes: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes, 10 RGB pixels
    // (240 + 7) / 8 = 30.
    state.rowBytes = state.planeBytes = (uint64_t(samples) * uint64_t(state.width) * bits + 7) / 8;
    state.stripCount = 1;
    // Rounds up so that a shorter last strip counts: 100 rows in strips of 30 give 129 / 30 = 4. A
    // missing or zero rows-per-strip, or one not below the height, leaves a single strip.
    if (rowsPerStrip > 0 && rowsPerStrip < uint64_t(state.height))
        state.stripCount = static_cast<int>((uint64_t(state.height) + rowsPerStrip - 1) / rowsPerStrip);
    // The row decoders read from the current position, so the header must leave the input at the
    // first strip.
    if (!input.seek(state.dataPos))
        return 0;
    return state.rowBytes;
}

// ---- CCITT modified Huffman rows ----

namespace {

// A run length with its code written as '0' and '1' characters, first bit first. Runs below 64 end
// a run; multiples of 64 are make-up codes that another code must follow.
struct HuffCode {
    int16_t run;
    const char* bits;
};

constexpr HuffCode kWhiteCodes[] = {
    {0, "00110101"},     {1, "000111"},       {2, "0111"},         {3, "1000"},         {4, "1011"},
    {5, "1100"},         {6, "1110"},         {7, "1111"},         {8, "10011"},        {9, "10100"},
    {10, "00111"},       {11, "01000"},       {12, "001000"},      {13, "000011"},      {14, "110100"},
    {15, "110101"},      {16, "101010"},      {17, "101011"},      {18, "0100111"},     {19, "0001100"},
    {20, "0001000"},     {21, "0010111"},     {22, "0000011"},     {23, "0000100"},     {24, "0101000"},
    {25, "0101011"},     {26, "0010011"},     {27, "0100100"},     {28, "0011000"},     {29, "00000010"},
    {30, "00000011"},    {31, "00011010"},    {32, "00011011"},    {33, "00010010"},    {34, "00010011"},
    {35, "00010100"},    {36, "00010101"},    {37, "00010110"},    {38, "00010111"},    {39, "00101000"},
    {40, "00101001"},    {41, "00101010"},    {42, "00101011"},    {43, "00101100"},    {44, "00101101"},
    {45, "00000100"},    {46, "00000101"},    {47, "00001010"},    {48, "00001011"},    {49, "01010010"},
    {50, "01010011"},    {51, "01010100"},    {52, "01010101"},    {53, "00100100"},    {54, "00100101"},
    {55, "01011000"},    {56, "01011001"},    {57, "01011010"},    {58, "01011011"},    {59, "01001010"},
    {60, "01001011"},    {61, "00110010"},    {62, "00110011"},    {63, "00110100"},    {64, "11011"},
    {128, "10010"},      {192, "010111"},     {256, "0110111"},    {320, "00110110"},   {384, "00110111"},
    {448, "01100100"},   {512, "01100101"},   {576, "01101000"},   {640, "01100111"},   {704, "011001100"},
    {768, "011001101"},  {832, "011010010"},  {896, "011010011"},  {960, "011010100"},  {1024, "011010101"},
    {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"}, {1344, "011011010"},
    {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"}, {1664, "011000"},
    {1728, "010011011"},
};

constexpr HuffCode kBlackCodes[] = {
    {0, "0000110111"},
    {1, "010"},
    {2, "11"},
    {3, "10"},
    {4, "011"},
    {5, "0011"},
    {6, "0010"},
    {7, "00011"},
    {8, "000101"},
    {9, "000100"},
    {10, "0000100"},
    {11, "0000101"},
    {12, "0000111"},
    {13, "00000100"},
    {14, "00000111"},
    {15, "000011000"},
    {16, "0000010111"},
    {17, "0000011000"},
    {18, "0000001000"},
    {19, "00001100111"},
    {20, "00001101000"},
    {21, "00001101100"},
    {22, "00000110111"},
    {23, "00000101000"},
    {24, "00000010111"},
    {25, "00000011000"},
    {26, "000011001010"},
    {27, "000011001011"},
    {28, "000011001100"},
    {29, "000011001101"},
    {30, "000001101000"},
    {31, "000001101001"},
    {32, "000001101010"},
    {33, "000001101011"},
    {34, "000011010010"},
    {35, "000011010011"},
    {36, "000011010100"},
    {37, "000011010101"},
    {38, "000011010110"},
    {39, "000011010111"},
    {40, "000001101100"},
    {41, "000001101101"},
    {42, "000011011010"},
    {43, "000011011011"},
    {44, "000001010100"},
    {45, "000001010101"},
    {46, "000001010110"},
    {47, "000001010111"},
    {48, "000001100100"},
    {49, "000001100101"},
    {50, "000001010010"},
    {51, "000001010011"},
    {52, "000000100100"},
    {53, "000000110111"},
    {54, "000000111000"},
    {55, "000000100111"},
    {56, "000000101000"},
    {57, "000001011000"},
    {58, "000001011001"},
    {59, "000000101011"},
    {60, "000000101100"},
    {61, "000001011010"},
    {62, "000001100110"},
    {63, "000001100111"},
    {64, "0000001111"},
    {128, "000011001000"},
    {192, "000011001001"},
    {256, "000001011011"},
    {320, "000000110011"},
    {384, "000000110100"},
    {448, "000000110101"},
    {512, "0000001101100"},
    {576, "0000001101101"},
    {640, "0000001001010"},
    {704, "0000001001011"},
    {768, "0000001001100"},
    {832, "0000001001101"},
    {896, "0000001110010"},
    {960, "0000001110011"},
    {1024, "0000001110100"},
    {1088, "0000001110101"},
    {1152, "0000001110110"},
    {1216, "0000001110111"},
    {1280, "0000001010010"},
    {1344, "0000001010011"},
    {1408, "0000001010100"},
    {1472, "0000001010101"},
    {1536, "0000001011010"},
    {1600, "0000001011011"},
    {1664, "0000001100100"},
    {1728, "0000001100101"},
};

// Make-up codes both colours share.
constexpr HuffCode kExtendedCodes[] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"},
};

// The longest codes, black make-up runs from 512 on, have 13 bits. HuffTable's size and the loop
// in readRunCode depend on this bound.
constexpr int kMaxCodeBits = 13;

// Runs by code length and code value: run + 1, 0 where no code of that length has that value.
struct HuffTable {
    std::vector<int16_t> byLength[kMaxCodeBits + 1];
    HuffTable() {
        for (int n = 1; n <= kMaxCodeBits; ++n)
            byLength[n].assign(std::size_t(1) << n, 0);
    }
    // Length and value are both needed to tell codes apart: white 0111 (run 2) and 00111 (run 10)
    // both have the value 7. Storing run + 1 keeps run 0 distinct from an empty cell.
    void add(const HuffCode& code) {
        int n = static_cast<int>(std::strlen(code.bits));
        unsigned value = 0;
        for (int k = 0; k < n; ++k)
            value = value << 1 | unsigned(code.bits[k] - '0');
        byLength[n][value] = static_cast<int16_t>(code.run + 1);
    }
};

template <std::size_t N>
HuffTable makeTable(const HuffCode (&codes)[N]) {
    HuffTable table;
    for (const HuffCode& code : codes)
        table.add(code);
    for (const HuffCode& code : kExtendedCodes)
        table.add(code);
    return table;
}

// Built on first use and then shared by all rows, since decodeG3Row asks for a table before each
// code.
const HuffTable& whiteTable() {
    static const HuffTable table = makeTable(kWhiteCodes);
    return table;
}
const HuffTable& blackTable() {
    static const HuffTable table = makeTable(kBlackCodes);
    return table;
}

// Bits of the input, most significant first; a row starts on a fresh byte.
class BitSource {
public:
    explicit BitSource(PicInput& input) : m_input(input) {}
    int bit() {
        if (m_left == 0) {
            int byte = m_input.readByte();
            if (byte < 0)
                return -1;
            m_byte = byte;
            m_left = 8;
        }
        // Counting down from 8 takes the top bit first. At the end of the data m_left stays 0, so
        // a further call tries to read again.
        --m_left;
        return m_byte >> m_left & 1;
    }

private:
    PicInput& m_input;
    int m_byte = 0;
    int m_left = 0;
};

// The special results are negative so that they cannot be mistaken for a run, which is 0 or more.
constexpr int kCodeEnd = -1; // the data ended
constexpr int kCodeEol = -2; // an end-of-line code
constexpr int kCodeBad = -3;

// Adds one bit at a time and looks the value up among codes of that length. No code is the
// beginning of another, so the first hit is the right one: for black 11 the value is 1, then 3,
// and byLength[2][3] holds 3, which is run 2.
int readRunCode(BitSource& bits, const HuffTable& table) {
    unsigned value = 0;
    for (int n = 1; n <= kMaxCodeBits; ++n) {
        int b = bits.bit();
        if (b < 0)
            return kCodeEnd;
        value = value << 1 | unsigned(b);
        if (int16_t run = table.byLength[n][value])
            return run - 1;
        // Eleven zeros and a one. It is tested after the lookup, where no 12-bit code has the
        // value 1.
        if (n == 12 && value == 1)
            return kCodeEol;
        if (n == 12 && value == 0)
            return 0; // a string of zero bits that is no code counts as an empty run
    }
    return kCodeBad;
}

// Pixel 0 is the top bit of byte 0, so pixel 10 is 0x20 in byte 1. Bits are only ever switched on:
// whatever the row held before stays.
void setBits(uint8_t* row, int32_t from, int32_t count) {
    for (int32_t x = from; x < from + count; ++x)
        row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

} // namespace

// Returns 1 for a full row, -1 when an end-of-line code turns up before the row is full, and 0
// when the data ends or a code is bad. White runs write nothing, so the caller must pass a zeroed
// row of at least (width + 7) / 8 bytes. After -1 or 0 the row may be partly filled.
int decodeG3Row(PicInput& input, uint8_t* row, int32_t width) {
    // A new bit reader for each row drops the unused bits of the previous row's last byte, which
    // is what makes a row start on a fresh byte.
    BitSource bits(input);
    // A row starts with a white run; one whose first pixel is black begins with a white run of 0.
    bool black = false;
    int32_t x = 0;
    while (x < width) {
        int32_t run = 0;
        for (;;) {
            int code = readRunCode(bits, black ? blackTable() : whiteTable());
            if (code == kCodeEol)
                return -1;
            if (code < 0)
                return 0;
            run += code;
            // Make-up codes add up until a code below 64 closes the run: white 130 is 10010 (128)
            // and 0111 (2). A run of exactly 64 still needs the code for 0 after it, or the next
            // run would be read in the wrong colour.
            if (code < 64)
                break;
        }
        // A run reaching past the right edge is cut, so setBits stays inside the row and x ends
        // exactly at width.
        run = std::min(run, width - x);
        if (black)
            setBits(row, x, run);
        x += run;
        black = !black;
    }
    return 1;
}

// Fills exactly rowBytes bytes and returns false when the input ends first, leaving the row partly
// written. No state is kept between calls, so each call must start at a header byte.
bool decodePackBitsRow(PicInput& input, uint8_t* row, std::size_t rowBytes) {
    std::size_t n = 0;
    while (n < rowBytes) {
        int header = input.readByte();
        if (header < 0)
            return false;
        // 128 is a filler that carries no data.
        if (header == 128)
            continue;
        if (header > 128) {
            int byte = input.readByte();
            if (byte < 0)
                return false;
            // Header 255 repeats the next byte 2 times, header 129 repeats it 128 times. A repeat
            // past the row's end is simply cut, as its one data byte has already been read.
            std::size_t count = std::min<std::size_t>(257 - header, rowBytes - n);
            std::memset(row + n, byte, count);
            n += count;
        } else {
            std::size_t count = std::size_t(header) + 1;
            std::size_t kept = std::min(count, rowBytes - n);
            if (!input.read(row + n, kept))
                return false;
            n += kept;
            // Literal bytes beyond the row must still be read and dropped, otherwise the next row
            // would take one of them for a header.
            for (std::size_t k = kept; k < count; ++k)
                if (input.readByte() < 0)
                    return false;
        }
    }
    return true;
}

// ---- LZW ----

namespace {

constexpr int kLzwClear = 256;
constexpr int kLzwEnd = 257;
constexpr int kLzwFirstFree = 258;
constexpr int kLzwTableSize = 4096;

// Each string is stored as the code of its prefix plus one last byte; codes below 256 are the
// bytes themselves. m_next bounds the valid codes, so one decoder can serve all strips without
// wiping its tables.
class LzwDecoder {
public:
    LzwDecoder() : m_prefix(kLzwTableSize), m_suffix(kLzwTableSize) {
        for (int i = 0; i < 256; ++i)
            m_suffix[i] = static_cast<uint8_t>(i);
    }

    // Decodes one strip from the input's position up to its end code; false when the sink refused
    // bytes or the budget of output bytes ran out.
    bool strip(PicInput& input, const PicByteSink& sink, uint64_t& budget) {
        // Strips start on a whole byte with an empty string table, so leftover bits are discarded
        // and a strip also decodes without a leading clear code.
        m_bitBuffer = 0;
        m_bitCount = 0;
        reset();
        int previous = -1;
        for (;;) {
            int code = readCode(input);
            if (code < 0 || code == kLzwEnd)
                return true;
            if (code == kLzwClear) {
                reset();
                previous = -1;
                continue;
            }
            // The first code after a clear adds no entry, because an entry needs a previous string
            // to extend.
            if (previous < 0) {
                if (code >= 256)
                    return true; // a string before any is known: the strip is bad
                if (!emit(code, sink, budget))
                    return false;
                previous = code;
                continue;
            }
            int first;
            if (code < m_next) {
                first = firstByte(code);
            } else if (code == m_next && m_next < kLzwTableSize) {
                // The code names the entry about to be made, which is the previous string plus its
                // own first byte. After 65, code 258 makes entry 258 from prefix 65 and suffix 65,
                // and two bytes of 65 come out.
                first = firstByte(previous);
            } else {
                return true; // a code beyond the table ends the strip
            }
            // The entry is added before emit, which may need it at once. When all 4096 places are
            // taken, decoding goes on with the existing strings until a clear code.
            if (m_next < kLzwTableSize) {
                m_prefix[m_next] = static_cast<int16_t>(previous);
                m_suffix[m_next] = static_cast<uint8_t>(first);
                ++m_next;
                // The width grows one code early: once entry 510 is in, m_next is 511 and the next
                // code is read with 10 bits. Changing this by one would misread everything after
                // that point.
                if (m_next >= (1 << m_width) - 1 && m_width < 12)
                    ++m_width;
            }
            if (!emit(code, sink, budget))
                return false;
            previous = code;
        }
    }

private:
    // Old entries stay in the tables but are out of reach, since a code above m_next is refused
    // and each place is rewritten before it is used.
    void reset() {
        m_next = kLzwFirstFree;
        m_width = 9;
    }
    int readCode(PicInput& input) {
        while (m_bitCount < m_width) {
            int byte = input.readByte();
            if (byte < 0)
                return -1;
            // Fewer than 12 bits are waiting when a byte is added, so at most 19 are in use; the
            // mask only drops bits already consumed.
            m_bitBuffer = (m_bitBuffer << 8 | uint32_t(byte)) & 0xFFFFFF;
            m_bitCount += 8;
        }
        m_bitCount -= m_width;
        return static_cast<int>(m_bitBuffer >> m_bitCount & ((1u << m_width) - 1));
    }
    int firstByte(int code) const {
        while (code >= 256)
            code = m_prefix[code];
        return code;
    }
    // Following the prefixes yields the last byte first, so the string is built backwards from the
    // end of m_stack. The longest string has 3839 bytes (entry 4095, each entry adding one byte),
    // so it fits.
    bool emit(int code, const PicByteSink& sink, uint64_t& budget) {
        uint8_t* end = m_stack + sizeof m_stack;
        uint8_t* p = end;
        for (int c = code; p > m_stack && c >= 0; c = c >= 256 ? m_prefix[c] : -1)
            *--p = m_suffix[c];
        // Output is cut at the budget. The result is false as soon as the budget reaches 0, even
        // if the sink took everything, which stops the strip without waiting for its end code.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - p), budget);
        budget -= n;
        if (n && !sink(p, n))
            return false;
        return budget > 0;
    }

    std::vector<int16_t> m_prefix;
    std::vector<uint8_t> m_suffix;
    uint8_t m_stack[kLzwTableSize];
    int m_next = kLzwFirstFree;
    int m_width = 9;
    uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
};

} // namespace

// Delivers at most rowBytes * height bytes over all strips. Damaged or short data ends the work
// with true and fewer bytes delivered, so a caller that needs the full amount must count what its
// sink receives.
bool decodeLzwToFile(PicInput& input, const PictureState& state, const PicByteSink& sink) {
    if (state.height <= 0)
        return true;
    uint64_t budget = uint64_t(state.rowBytes) * uint64_t(state.height);
    LzwDecoder decoder;
    for (int s = 0; s < state.stripCount && budget > 0; ++s) {
        // A strip without a listed offset is read from where the previous one stopped. When a seek
        // fails, the bytes already delivered stand.
        if (s < static_cast<int>(state.strips.size()) && !input.seek(state.strips[s]))
            return true;
        if (!decoder.strip(input, sink, budget))
            return budget == 0;
    }
    return true;
}

} // namespace qel
