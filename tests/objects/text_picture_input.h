// Picture and plot bytes written as text in a test, read through the memory picture input.
#pragma once

#include "objects/picture_byte_reader.h"

#include <string>
#include <utility>

namespace qel::test {

struct TextPictureInput {
    explicit TextPictureInput(std::string text)
        : data(std::move(text)), source{{reinterpret_cast<const uint8_t*>(data.data()), data.size()}} {}
    TextPictureInput(const TextPictureInput&) = delete;
    TextPictureInput& operator=(const TextPictureInput&) = delete;
    PictureInput input() { return source.input(); }

    std::string data;
    PictureBytes source;
};

} // namespace qel::test
