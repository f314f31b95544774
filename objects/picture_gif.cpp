/*
 * Reads GIF pictures in two ways. readGifHeader takes size and colours from the input and stops at
 * the first image descriptor without decoding. decodeGif works on a whole file in memory: it walks
 * the blocks, lets decodeImage unpack the first image and step over later ones, and settles the
 * colour table at the end. decodeGifToFile feeds the decoded rows to a sink such as fdRowSink, in
 * the one-byte-a-pixel layout that the header reader's state describes.
 */
#include "objects/picture_gif.h"

#include "base/byte_order.h"
#include "base/fd_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

namespace {

constexpr int kLzwMaxBits = 12;
// Codes index the tables directly, so 12 bits need 4096 entries.
constexpr int kLzwTableSize = 1 << kLzwMaxBits;

// The colours a picture without any colour table is drawn in, repeated over all 256 entries.
constexpr uint8_t kGifDefaultMap[16][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
    {128, 128, 0},   {200, 200, 200}, {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
    {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255},
};

void addMessage(std::string& messages, const char* text) {
    messages += text;
    messages += '\n';
}

// Entries of a colour table whose size field (bits 0-2 of a flag byte) is n.
std::size_t tableEntries(uint8_t flags) {
    // A field of 7 gives 2 << 7 = 256 colours, or 768 bytes, which just fills a PicturePalette.
    return std::size_t{2} << (flags & 7);
}

// Passes over a sequence of data sub-blocks from pos; the position after its 0 length, or the end.
std::size_t skipSubBlocks(std::span<const uint8_t> data, std::size_t pos) {
    while (pos < data.size()) {
        const std::size_t length = data[pos++];
        if (length == 0)
            break;
        // Held to the data size, so that callers can subtract the position from the size without
        // wrapping.
        pos = std::min(data.size(), pos + length);
    }
    return pos;
}

// LZW as GIF codes it: codes read least significant bit first, the code width growing when the
// next free code reaches 2^width (no early change), at most 12 bits. Once the table is full the
// codes go on without new entries until the encoder sends a clear code. Fills at most out.size()
// pixels; returns how many it filled.
std::size_t decodeGifLzw(std::span<const uint8_t> codes, int minSize, std::span<uint8_t> out) {
    // Codes start one bit wider than the roots to make room for clear and end, so 11 is the
    // largest size that still fits 12-bit codes.
    if (minSize < 1 || minSize > kLzwMaxBits - 1)
        return 0;
    // The roots are followed by clear, end and then the first free code. With minSize 8 these are
    // 256, 257 and 258, read as 9-bit codes.
    const int clear = 1 << minSize;
    const int end = clear + 1;
    // A string is kept as its last byte (suffix) and the code of the string before it (prefix).
    // The stack turns a string round when it is put out.
    std::array<uint16_t, kLzwTableSize> prefix{};
    std::array<uint8_t, kLzwTableSize> suffix{};
    std::array<uint8_t, kLzwTableSize + 1> stack{};
    for (int i = 0; i < clear; ++i)
        suffix[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    int width = minSize + 1;
    int freeCode = clear + 2;
    // -1 means no string has been read since the start or the last clear code, so there is nothing
    // to extend yet.
    int previous = -1;
    uint8_t first = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    std::size_t pos = 0;
    std::size_t filled = 0;
    while (filled < out.size()) {
        // New bytes go in above the bits still held. At most 11 bits are left when a byte is
        // added, so 32 bits are ample.
        while (bitCount < width && pos < codes.size()) {
            bits |= static_cast<uint32_t>(codes[pos++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < width)
            break;
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        // The tables need no wiping: freeCode drops back, and codes above it are refused below, so
        // an old entry cannot be reached before it is overwritten.
        if (code == clear) {
            width = minSize + 1;
            freeCode = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code > clear)
                break; // only a root code can follow a clear code
            out[filled++] = static_cast<uint8_t>(code);
            previous = code;
            first = static_cast<uint8_t>(code);
            continue;
        }
        // A code above freeCode has no string yet, and once the table is full no further entry can
        // be made. Decoding stops there and the pixels put out so far stay.
        if (code > freeCode || (code == freeCode && freeCode >= kLzwTableSize))
            break;
        std::size_t depth = 0;
        int walk = code;
        // The code names the entry that this step is about to add. With minSize 8, the codes 65
        // and 258 after a clear give 65 and then 65 65.
        if (code == freeCode) {
            stack[depth++] = first; // the previous string plus its own first byte
            walk = previous;
        }
        // The chain runs from the last byte back to the root, so the bytes are stacked in reverse
        // and popped in picture order. A prefix is an older code than its entry, which is why the
        // walk must end and cannot outgrow the stack.
        while (walk > clear) {
            stack[depth++] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        stack[depth++] = static_cast<uint8_t>(walk);
        first = static_cast<uint8_t>(walk);
        while (depth > 0 && filled < out.size())
            out[filled++] = stack[--depth];
        // The new entry is the previous string plus the first byte of the current one. Adding
        // entry 511 at 9 bits moves freeCode to 512, and the next code is read with 10 bits.
        if (freeCode < kLzwTableSize) {
            prefix[static_cast<std::size_t>(freeCode)] = static_cast<uint16_t>(previous);
            suffix[static_cast<std::size_t>(freeCode)] = first;
            ++freeCode;
            if (freeCode == 1 << width && width < kLzwMaxBits)
                ++width;
        }
        previous = code;
    }
    return filled;
}

// Rows of an interlaced image in the order they arrive: every 8th from 0, every 8th from 4, every
// 4th from 2, every 2nd from 1.
std::vector<std::size_t> interlacedRowOrder(std::size_t height) {
    std::vector<std::size_t> order;
    order.reserve(height);
    // The four passes together name each row once. Height 10 gives 0 8, 4, 2 6, 1 3 5 7 9.
    constexpr std::size_t kStart[4] = {0, 4, 2, 1};
    constexpr std::size_t kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (std::size_t row = kStart[pass]; row < height; row += kStep[pass])
            order.push_back(row);
    return order;
}

// On entry pos stands just after the 0x2C byte, and on success after the image's data. It must not
// exceed data.size(), or the subtractions would wrap. With decode false the image is stepped over
// and `image` is left untouched.
bool decodeImage(std::span<const uint8_t> data, std::size_t& pos, bool decode, GifImage& image, std::string& messages) {
    if (data.size() - pos < 9) {
        addMessage(messages, "corrupt GIF file (image descriptor)");
        return false;
    }
    const uint8_t* desc = data.data() + pos;
    // Bytes 0 to 3, the image's offset on the logical screen, are not used.
    const std::size_t width = loadLe16(desc + 4);
    const std::size_t height = loadLe16(desc + 6);
    const uint8_t flags = desc[8];
    pos += 9;
    if (flags & 0x80) {
        const std::size_t entries = tableEntries(flags);
        if (data.size() - pos < 3 * entries) {
            addMessage(messages, "corrupt GIF file (image descriptor)");
            return false;
        }
        if (decode) {
            std::copy_n(data.data() + pos, 3 * entries, image.palette.begin());
            // A count above 0 tells decodeGif that the image brought its own table.
            image.colours = static_cast<int>(entries);
        }
        pos += 3 * entries;
    }
    if (!decode) {
        if (pos < data.size())
            ++pos; // the minimum code size
        pos = skipSubBlocks(data, pos);
        return true;
    }
    if (pos >= data.size()) {
        addMessage(messages, "corrupt GIF file (image descriptor)");
        return false;
    }
    const int minSize = data[pos++];
    // A code may straddle two sub-blocks, so their contents are joined before decoding.
    std::vector<uint8_t> codes;
    while (pos < data.size()) {
        const std::size_t length = data[pos++];
        if (length == 0)
            break;
        // A last block cut off by the end of the file gives the bytes it has.
        const std::size_t take = std::min(length, data.size() - pos);
        codes.insert(codes.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                     data.begin() + static_cast<std::ptrdiff_t>(pos + take));
        pos += take;
    }
    if (width == 0 || height == 0) {
        addMessage(messages, "corrupt GIF file (image descriptor)");
        return false;
    }
    // With 16-bit sides the product is at most 65535 * 65535 = 4294836225, which fits even 32
    // bits. The limit is tested before memory is taken for the pixels.
    const std::size_t count = width * height;
    if (count > kGifMaxPixels) {
        addMessage(messages, "couldn't malloc 'pic8'");
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.interlaced = (flags & 0x40) != 0;
    image.pixels.assign(count, 0); // pixels the data leaves out stay 0
    if (!image.interlaced) {
        // The number of pixels filled is not tested, so an image whose data breaks off still
        // counts as decoded.
        decodeGifLzw(codes, minSize, image.pixels);
        return true;
    }
    // The data holds the rows in pass order, so they are decoded into a buffer of their own first
    // and then copied to their places.
    std::vector<uint8_t> stream(count, 0);
    decodeGifLzw(codes, minSize, stream);
    const std::vector<std::size_t> order = interlacedRowOrder(height);
    for (std::size_t i = 0; i < order.size(); ++i)
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(i * width), width,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(order[i] * width));
    return true;
}

bool putRowToFd(void* ctx, const uint8_t* row, std::size_t length) {
    return writeFd(*static_cast<int*>(ctx), row, length);
}

} // namespace

PictureRowSink fdRowSink(int* fd) {
    // The sink keeps the pointer and not the descriptor's value, so the int must outlive the sink.
    return {fd, putRowToFd};
}

bool readGifHeader(PicInput& input, PictureState& state) {
    uint8_t screen[13];
    // The version letters are not looked at here; decodeGif insists on 87a or 89a, so a header
    // taken here can still be refused there.
    if (!input.readAt(0, screen, sizeof screen) || std::memcmp(screen, "GIF", 3) != 0)
        return false;
    if (screen[10] & 0x80 && !input.read(state.palette.data(), 3 * tableEntries(screen[10])))
        return false;
    // seek refuses a position past the end, so a length that runs out of the file makes the reader
    // give up.
    auto skip = [&input](std::size_t n) { return input.seek(input.tell() + n); };
    for (;;) {
        // The trailer 0x3B has no special part here: the search goes on until an image descriptor
        // or the end of the input.
        const int block = input.readByte();
        if (block < 0)
            return false;
        if (block == 0x21) {
            const int label = input.readByte();
            // For this label the first length is consumed before the loop, so a first length of 0
            // does not end the extension as it does for other labels.
            if (label == 0x52) {
                const int skipped = input.readByte();
                if (skipped < 0 || !skip(static_cast<std::size_t>(skipped)))
                    return false;
            }
            for (;;) {
                const int length = input.readByte();
                if (length < 0)
                    return false;
                if (length == 0)
                    break;
                if (!skip(static_cast<std::size_t>(length)))
                    return false;
            }
        } else if (block == 0x2C) {
            uint8_t desc[9];
            if (!input.read(desc, sizeof desc))
                return false;
            if (desc[8] & 0x80 && !input.read(state.palette.data(), 3 * tableEntries(desc[8])))
                return false;
            state.width = loadLe16(desc + 4);
            state.height = loadLe16(desc + 6);
            state.format = kPicPalette256;
            // One byte a pixel without padding, just as decodeGifToFile hands its rows to the
            // sink.
            state.rowBytes = state.planeBytes = static_cast<std::size_t>(state.width);
            state.method = kDecodeGifFile;
            // PictureRowDecoder starts at 0 for this method and does not use the position, but
            // checkPictureState still wants it within the input.
            state.dataPos = input.tell();
            return true;
        }
        // Any other byte between blocks is passed over.
    }
}

bool decodeGif(std::span<const uint8_t> data, GifImage& image, std::string& messages) {
    image = GifImage{};
    if (data.size() < 6 || (std::memcmp(data.data(), "GIF87a", 6) != 0 && std::memcmp(data.data(), "GIF89a", 6) != 0)) {
        addMessage(messages, "not a GIF file");
        return false;
    }
    // Byte 12 is the pixel aspect ratio, which must be 0 in a GIF87a file; data[4] is the '7' or
    // '9' of the version.
    if (data.size() < 13 || (data[12] != 0 && data[4] == '7')) {
        addMessage(messages, "corrupt GIF file (screen descriptor)");
        return false;
    }
    const uint8_t screenFlags = data[10];
    // The screen descriptor ends here. A global table is just measured and stepped over now, and
    // copied at the end if the image has none of its own.
    std::size_t pos = 13;
    std::size_t globalEntries = 0;
    if (screenFlags & 0x80) {
        globalEntries = tableEntries(screenFlags);
        if (data.size() - pos < 3 * globalEntries) {
            addMessage(messages, "corrupt GIF file (screen descriptor)");
            return false;
        }
        pos += 3 * globalEntries;
    }
    bool haveImage = false;
    while (pos < data.size()) {
        const uint8_t block = data[pos++];
        if (block == 0x3B)
            break;
        if (block == 0x21) {
            if (pos < data.size())
                ++pos; // the label: every extension is passed over by its sub-blocks
            pos = skipSubBlocks(data, pos);
        } else if (block == 0x2C) {
            if (!decodeImage(data, pos, !haveImage, image, messages))
                return false;
            haveImage = true;
        } else {
            char text[80];
            std::snprintf(text, sizeof text, "Unknown block type (0x%02x) at offset 0x%lx", block,
                          static_cast<unsigned long>(pos - 1));
            addMessage(messages, text);
            // Before the first image an unknown byte refuses the file; after it the walk merely
            // ends and the decoded image is kept.
            if (!haveImage)
                return false;
            break;
        }
    }
    if (!haveImage) {
        addMessage(messages, "no image data found in GIF file");
        return false;
    }
    // The image's own table wins over the global one; without either the default map is used.
    if (image.colours == 0) {
        if (globalEntries > 0) {
            std::copy_n(data.data() + 13, 3 * globalEntries, image.palette.begin());
            image.colours = static_cast<int>(globalEntries);
        } else {
            for (std::size_t i = 0; i < 256; ++i)
                std::copy_n(kGifDefaultMap[i % 16], 3, image.palette.begin() + static_cast<std::ptrdiff_t>(3 * i));
            image.colours = 256;
        }
    }
    return true;
}

bool decodeGifToFile(PicInput& input, const PictureRowSink& sink, PicturePalette& palette) {
    // Tested before the buffer is allocated, so the file size cannot ask for more memory than the
    // limit.
    if (input.size() > kGifMaxFileSize) {
        std::fputs("not enough memory to read gif file\n", stderr);
        return false;
    }
    std::vector<uint8_t> data(static_cast<std::size_t>(input.size()));
    if (data.empty() || !input.readAt(0, data.data(), data.size())) {
        std::fputs("GIF data read failed\n", stderr);
        return false;
    }
    GifImage image;
    std::string messages;
    const bool decoded = decodeGif(data, image, messages);
    // Written on success too: a file with an unknown block after its first image decodes and still
    // leaves a message.
    std::fputs(messages.c_str(), stderr);
    if (!decoded)
        return false;
    // Set before any row goes out, so the caller's palette is already replaced when a write fails.
    palette = image.palette;
    const auto width = static_cast<std::size_t>(image.width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row)
        if (!sink.putRow(sink.ctx, image.pixels.data() + row * width, width))
            return false;
    return true;
}

} // namespace qel
