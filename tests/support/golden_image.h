// Golden images of the interface: compressed PNG files under tests/ui/golden/ compared pixel for
// pixel with what the memory video driver drew. With QEL_UPDATE_GOLDEN=1 in the environment a
// test writes its image as the new golden file instead; when an image differs, the actual image
// and a difference picture are written under the build directory and their paths reported.
#pragma once

#include "gfx/pixel_image.h"
#include "gfx/rect.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::test {

// 8-bit RGB PNG with zlib-compressed data; the decoder reads what the encoder writes (any of the
// five row filters, no interlace).
std::string encodeCompressedPng(const PixelImage& image);
bool decodePng(const std::string& bytes, PixelImage& out);

// `folder` is relative to the source tree.
::testing::AssertionResult matchesGolden(const PixelImage& image, const std::string& name,
                                         const std::string& folder = "tests/ui/golden");

// The bounding box of the pixels that differ between two images of one size; w = 0 when none do.
Rect changedArea(const PixelImage& a, const PixelImage& b);

} // namespace qel::test
