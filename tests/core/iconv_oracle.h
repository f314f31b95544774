// glibc's iconv as the independent oracle of the code conversion tests: one character at a time
// between two of its encodings.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace qel::test {

// Converts single codes through iconv so that tests can compare their own tables with it. A code
// is spread into bytes, run through a descriptor and packed again high byte first; the UTF-32
// class pairs two such converters, one per direction. An unknown encoding throws at construction,
// while input that has no counterpart comes back as an empty optional.
class IconvOracle {
public:
    // When this throws, the destructor does not run, so the invalid descriptor is never closed.
    IconvOracle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~IconvOracle() { iconv_close(m_cd); }
    // A copy would close the same descriptor a second time.
    IconvOracle(const IconvOracle&) = delete;
    IconvOracle& operator=(const IconvOracle&) = delete;

    // The whole input converted, or nothing when iconv rejects any of it.
    std::optional<std::string> convert(const std::string& input) {
        // Puts the descriptor back into its initial state, so an earlier rejected input cannot
        // colour this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string in = input;
        // One input byte can become four bytes of UTF-32. If the room ran out, iconv would report
        // an error and the result would be empty.
        std::string out(in.size() * 4 + 8, '\0');
        char* inPtr = in.data();
        char* outPtr = out.data();
        std::size_t inLeft = in.size(), outLeft = out.size();
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return std::nullopt;
        // outLeft is the unused room: "A" to UTF-32LE has 12 bytes of room, leaves 8 and keeps 4.
        out.resize(out.size() - outLeft);
        return out;
    }

    // A two-byte code (high byte first) or a one-byte code below 256, in and out.
    std::optional<uint16_t> convertCode(uint16_t code) {
        std::optional<std::string> out = convert(bytesOf(code));
        if (!out || out->empty() || out->size() > 2)
            return std::nullopt;
        if (out->size() == 1)
            return static_cast<unsigned char>((*out)[0]);
        // The casts stop bytes from 0x80 up from being sign-extended into the high byte.
        return static_cast<uint16_t>(static_cast<unsigned char>((*out)[0]) << 8 |
                                     static_cast<unsigned char>((*out)[1]));
    }

    // 0x41 gives one byte, 0x8861 gives 0x88 0x61.
    static std::string bytesOf(uint16_t code) {
        if (code < 0x100)
            return std::string(1, static_cast<char>(code));
        return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    }

private:
    iconv_t m_cd;
};

// UTF-32 in host order, one character at a time.
class Utf32Oracle {
public:
    // Naming the byte order keeps iconv from writing a byte order mark, which would break the
    // four-byte check.
    explicit Utf32Oracle(const char* encoding)
        : m_toUnicode("UTF-32LE", encoding), m_fromUnicode(encoding, "UTF-32LE") {}

    std::optional<char32_t> toUnicode(uint16_t code) {
        std::optional<std::string> out = m_toUnicode.convert(IconvOracle::bytesOf(code));
        if (!out || out->size() != 4)
            return std::nullopt;
        char32_t ch = 0;
        // Starts at the last byte, the most significant: 00 AC 00 00 becomes 0xAC00.
        for (int i = 3; i >= 0; --i)
            ch = ch << 8 | static_cast<unsigned char>((*out)[static_cast<std::size_t>(i)]);
        return ch;
    }

    std::optional<uint16_t> fromUnicode(char32_t ch) {
        std::string in;
        for (int i = 0; i < 4; ++i)
            in += static_cast<char>(ch >> (8 * i) & 0xFF);
        std::optional<std::string> out = m_fromUnicode.convert(in);
        if (!out || out->empty() || out->size() > 2)
            return std::nullopt;
        if (out->size() == 1)
            return static_cast<unsigned char>((*out)[0]);
        return static_cast<uint16_t>(static_cast<unsigned char>((*out)[0]) << 8 |
                                     static_cast<unsigned char>((*out)[1]));
    }

private:
    IconvOracle m_toUnicode;
    IconvOracle m_fromUnicode;
};

} // namespace qel::test
