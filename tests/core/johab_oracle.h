// glibc's iconv as the independent reference for Johab bytes in the core tests.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace qel::test {

// The Johab bytes of a UTF-8 text as iconv makes them; a failed conversion fails the test.
inline std::string johabFromUtf8(const std::string& utf8) {
    iconv_t cd = iconv_open("JOHAB", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no JOHAB converter";
        return {};
    }
    std::string in = utf8;
    std::string out(in.size() * 2 + 4, '\0');
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) {
        ADD_FAILURE() << "iconv cannot convert " << utf8;
        return {};
    }
    out.resize(out.size() - outLeft);
    return out;
}

// UTF-8 of a code point in the Basic Multilingual Plane.
inline std::string utf8FromCodePoint(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

} // namespace qel::test
