// The program's 320 x 240 picture: five run-length-packed images made at build time from
// data/logo/logo.txt (the one-plane picture and four colour planes), their decoder, and its two
// showings: framed at start-up and inside the about box.
#pragma once

#include "gfx/key_code.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {

inline constexpr int kLogoWidth = 320;
inline constexpr int kLogoHeight = 240;
inline constexpr int kLogoRowBytes = kLogoWidth / 8;
inline constexpr std::size_t kLogoPlaneBytes = kLogoRowBytes * kLogoHeight; // 9600
inline constexpr int kLogoImageCount = 5;

struct LogoStream {
    const uint8_t* data;
    std::size_t size;
};

// The one-plane picture, then colour planes 0 to 3 (stored complemented).
extern const std::array<LogoStream, kLogoImageCount> kLogoImages;

// Unpacks a stream into 240 rows of 40 bytes: a byte below 0xC0 is itself, 0xC0 + n repeats the
// next byte n times; a run never continues into the next row (its rest is dropped). With invert
// every byte is complemented. Rows the stream does not reach stay 0. Returns the bytes written.
std::size_t unpackLogoStream(const uint8_t* data, std::size_t size, bool invert, uint8_t* out);
// The one-plane picture (onePlane) or colour plane 0-3 into 9600 bytes.
void unpackLogo(bool onePlane, int plane, uint8_t* out);

// Draws the picture at the origin of the current drawing state; framed first frames a centred
// 320 x 240 area and makes it the viewport.
void drawLogo(bool framed);
// The about box: the picture in a box until a key is pressed; returns that key.
KeyCode showAboutBox();

} // namespace qel
