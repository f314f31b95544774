// What a picture reader learns about a raster picture (its size, row layout, pixel format, how its
// rows are coded, where they start, its palette) and the input it reads from. Picture files come from
// outside: every reader checks each size, count and offset against the input before it uses it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qel {

// How the pixels of one source row are laid out.
enum PicPixelFormat : int {
    kPicMono = 0,        // 1 bit a pixel; palette entries 0 and 1 give the two colours
    kPicPlanar16 = 1,    // 16 colours in 4 planes of planeBytes each
    kPicPacked16 = 2,    // 16 colours, 4 bits a pixel, high nibble first
    kPicGrey256 = 3,     // 256 levels through the palette
    kPicPalette256 = 4,  // one byte a pixel, an index into the palette
    kPicRgb24 = 5,       // red, green, blue bytes per pixel
    kPicPlanarRgb24 = 6, // red, green and blue planes of planeBytes each
    kPicPlanar16v5 = 7,  // 16 colours in 4 planes, newer file version
};

// How the rows are coded in the input.
enum PicDecodeMethod : int {
    kDecodeRaw = 0,      // rows as they stand, top row first
    kDecodeBottomUp = 1, // uncompressed rows, bottom row first, each found by seeking
    kDecodePcxRun = 2,   // the PCX run-length code
    kDecodeLzwFile = 3,  // LZW strips decoded into the scratch file beforehand
    kDecodeG3 = 4,       // CCITT one-dimensional modified Huffman, a row a byte-aligned unit
    kDecodePackBits = 5, // PackBits, one row at a time
    kDecodeGifFile = 6,  // GIF decoded into the scratch file beforehand
    kDecodeCallback = 8, // a decoder installed by a reader
};

// The largest picture taken in either direction, in pixels; larger ones are refused.
inline constexpr int32_t kMaxPictureSide = 32767;
inline constexpr int kMaxPictureStrips = 16;

// Which file a picture was read from, by its identity on disk and its last change, so that frames
// showing the same unchanged file can share a render. All zero: not known (a picture in memory).
struct PictureSource {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t changedNs = 0;

    bool known() const { return inode != 0; }
    bool operator==(const PictureSource&) const = default;
};

struct PictureState {
    int32_t width = 0;
    int32_t height = 0;         // may come out 0 or negative from a header: then the picture is refused
    std::size_t rowBytes = 0;   // bytes of one decoded source row
    std::size_t planeBytes = 0; // bytes of one plane within a row of a planar format
    int format = kPicMono;
    int method = kDecodeRaw;
    uint64_t dataPos = 0;
    std::vector<uint64_t> strips;       // the first kMaxPictureStrips strip offsets, in file order
    int stripCount = 1;                 // strips the picture claims
    bool bigEndian = false;             // byte order of the file's numbers (TIFF)
    bool bgrRows = false;               // 24-bit rows hold blue, green, red and are turned round after reading
    std::array<uint8_t, 768> palette{}; // 256 red, green, blue triplets
    bool reverse = false;               // draw black and white the other way round
    PictureSource source;               // the file the rows come from
};

// Puts the grey ramp (i, i, i) into the palette and forgets what a previous reader found.
void resetPictureState(PictureState& state);

// The bytes of a picture: a file read through a buffer, or a block in memory (decoded scratch data,
// tests and fuzzing). Reads past the end deliver what there is and say so; nothing reads outside.
class PicInput {
public:
    explicit PicInput(std::span<const uint8_t> bytes);
    // Reads the open descriptor (not taken over) through a buffer of bufferSize bytes.
    PicInput(int fd, std::size_t bufferSize);

    uint64_t size() const { return m_size; }
    uint64_t tell() const { return m_pos; }
    uint64_t remaining() const { return m_pos < m_size ? m_size - m_pos : 0; }
    // Moves the read position; false (position unchanged) beyond the end.
    bool seek(uint64_t pos);
    int readByte(); // 0..255, or -1 at the end or after a read error
    // Copies n bytes; false when the data ends first (the bytes before the end are stored).
    bool read(void* destination, std::size_t n);
    bool readAt(uint64_t pos, void* destination, std::size_t n) { return seek(pos) && read(destination, n); }
    bool failed() const { return m_failed; }

private:
    bool fill();

    std::span<const uint8_t> m_memory;
    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_pos = 0;
    std::vector<uint8_t> m_buffer;
    uint64_t m_bufferStart = 0;
    std::size_t m_bufferLength = 0;
    bool m_failed = false;
};

// Checks what a reader filled in against the input and the caps: a positive size within
// kMaxPictureSide, a row length that matches the width and format, and, for uncompressed data, rows
// that lie inside the input. False when the picture cannot be drawn.
bool checkPictureState(const PictureState& state, uint64_t inputSize);

// Decodes the source rows one after another, top row first, by the state's method. For the methods
// that decode beforehand (LZW, GIF) the input is the scratch data holding the decoded rows.
class PictureRowDecoder {
public:
    PictureRowDecoder(PicInput& input, const PictureState& state);
    // Decodes the next row into row (state.rowBytes bytes). False once the data broke off or was bad:
    // the row and all after it are left as zero bytes.
    bool nextRow(uint8_t* row);
    // Skips forward until `target` is the next row (only forward; rows behind are not read again).
    bool skipTo(int32_t target, uint8_t* scratchRow);
    int32_t nextRowNumber() const { return m_next; }

private:
    PicInput& m_input;
    const PictureState& m_state;
    int32_t m_next = 0;
    bool m_broken = false;
};

} // namespace qel
