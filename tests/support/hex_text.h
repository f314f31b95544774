// Bytes as lowercase hexadecimal digits, two to a byte, for comparing with what outside tools print.
#pragma once

#include <string>
#include <string_view>

namespace qel::test {

inline std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

} // namespace qel::test
