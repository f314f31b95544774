// Feeds arbitrary files to the GIF decoder: it must end with a decoded first image of the size its
// descriptor gives, or a failure, and never read past the file or its joined data.
#include "objects/picture_gif.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qel::GifImage image;
    std::string messages;
    if (qel::decodeGif({data, size}, image, messages)) {
        const auto pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
        if (image.pixels.size() != pixels || pixels == 0 || pixels > qel::kGifMaxPixels || image.colours < 2 ||
            image.colours > 256)
            std::abort();
    } else if (messages.empty()) {
        std::abort();
    }
    return 0;
}
