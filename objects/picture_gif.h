// GIF pictures (GIF87a and GIF89a): the quick header reader that learns a picture's size and colours
// from the picture input, and the decoder that reads the whole file, decodes its first image (LZW,
// interlace passes) and hands the pixels on, one byte each, row after row.
#pragma once

#include "objects/picture_input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel {

// 256 red, green, blue triplets.
using PicturePalette = std::array<uint8_t, 768>;

// Where decoded picture rows go: the scratch file the raster drawing reads back, or a test.
struct PictureRowSink {
    void* ctx = nullptr;
    bool (*putRow)(void* ctx, const uint8_t* row, std::size_t length) = nullptr;
};
// A sink that appends every row to an open descriptor (ctx points at the int).
PictureRowSink fdRowSink(int* fd);

// The biggest image the decoder accepts, in pixels (width x height), and the biggest file it reads.
inline constexpr std::size_t kGifMaxPixels = std::size_t{1} << 26;
inline constexpr std::size_t kGifMaxFileSize = std::size_t{64} << 20;

// Reads the screen descriptor from the start of the input (refused unless it begins with "GIF"),
// the global colour table into the palette, passes over extensions and stray bytes, and at the
// first image descriptor takes its size and its local colour table (into the palette). Entries no
// table sets keep what the palette held. The state then describes 8-bit palette rows, one byte a
// pixel, decoded beforehand (kDecodeGifFile); its data position is the file position after the
// descriptor and its local table. True when an image descriptor was found.
bool readGifHeader(PicInput& input, PictureState& state);

// The first image of a GIF file as decoded.
struct GifImage {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<uint8_t> pixels; // width x height palette indexes, row after row
    PicturePalette palette{};    // the image's own table, else the global one, else the default map
    int colours = 0;             // entries of the table used
};

// Decodes the first image of a whole file held in memory. Messages for the user (one per line)
// are appended to `messages`; false when nothing can be drawn.
bool decodeGif(std::span<const uint8_t> file, GifImage& image, std::string& messages);

// Reads the whole input from its start, decodes its first image, gives its rows to the sink and its
// colour table to the palette. Messages go to the standard error stream. False when the file
// cannot be decoded or a row cannot be written.
bool decodeGifToFile(PicInput& input, const PictureRowSink& sink, PicturePalette& palette);

} // namespace qel
