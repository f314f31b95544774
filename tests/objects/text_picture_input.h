// Picture and plot bytes written as text in a test, read through the memory picture input.
#pragma once

#include "objects/picture_input.h"

#include <string>
#include <utility>

namespace qel::test {

struct TextPictureInput {
    explicit TextPictureInput(std::string text)
        : data(std::move(text)),
          source(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size())) {}
    TextPictureInput(const TextPictureInput&) = delete;
    TextPictureInput& operator=(const TextPictureInput&) = delete;
    PicInput& input() { return source; }

    std::string data;
    PicInput source;
};

} // namespace qel::test
