// Compile-time conversion of UTF-8 source literals into the program's interface byte strings
// (ASCII plus two-byte Johab, high byte first). Interface texts are written readably in the
// sources as "메모리가 부족합"_jh and reach the screen and the message tables as Johab bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qel {

namespace johab_literal_detail {

// Johab medial field values for the 21 modern vowels in Unicode order (ㅏ ... ㅣ).
inline constexpr std::array<uint8_t, 21> kMedialField = {3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15,
                                                         18, 19, 20, 21, 22, 23, 26, 27, 28, 29};

// Johab final field value for Unicode final index 1..27 (0 means no final, field value 1).
constexpr unsigned finalField(unsigned index) {
    if (index == 0)
        return 1;
    return index <= 16 ? index + 1 : index + 2;
}

// Field triple of each compatibility jamo U+3131..U+3163 as {initial, medial, final}.
// Consonants that can start a syllable use the initial field; the clusters that only end one
// use the final field; vowels use the medial field. Fill values are 1, 2, 1.
struct JamoFields {
    uint8_t initial, medial, final;
};
constexpr JamoFields compatJamoFields(unsigned codePoint) {
    // Initial index (0..18) of U+3131..U+314E, or -1 for final-only clusters with their final index.
    constexpr int kInitialIndex[30] = {0,  1, -1, 2, -1, -1, 3,  4,  5,  -1, -1, -1, -1, -1, -1,
                                       -1, 6, 7,  8, -1, 9,  10, 11, 12, 13, 14, 15, 16, 17, 18};
    constexpr int kFinalIndex[30] = {1,  2,  3,  4, 5,  6,  7,  0,  8,  9, 10, 11, 12, 13, 14,
                                     15, 16, 17, 0, 18, 19, 20, 21, 22, 0, 23, 24, 25, 26, 27};
    if (codePoint >= 0x314F) {
        return {1, kMedialField[codePoint - 0x314F], 1};
    }
    unsigned slot = codePoint - 0x3131;
    if (kInitialIndex[slot] >= 0)
        return {static_cast<uint8_t>(kInitialIndex[slot] + 2), 2, 1};
    return {1, 2, static_cast<uint8_t>(finalField(kFinalIndex[slot]))};
}

constexpr uint16_t johabFromFields(unsigned initial, unsigned medial, unsigned final) {
    return static_cast<uint16_t>(0x8000 | initial << 10 | medial << 5 | final);
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input fails compilation.
constexpr char32_t decodeUtf8(const char* s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    unsigned count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (count == 0)
        throw "malformed UTF-8 in an interface literal";
    char32_t cp = lead & (0x3F >> count);
    for (unsigned k = 1; k <= count; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            throw "malformed UTF-8 in an interface literal";
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    i += count + 1;
    return cp;
}

} // namespace johab_literal_detail

// Johab code of a Unicode Hangul syllable or compatibility jamo, 0 for anything else.
constexpr uint16_t johabOfCodePoint(char32_t cp) {
    using namespace johab_literal_detail;
    if (cp >= 0xAC00 && cp <= 0xD7A3) {
        unsigned s = cp - 0xAC00;
        return johabFromFields(s / 588 + 2, kMedialField[s % 588 / 28], finalField(s % 28));
    }
    if (cp >= 0x3131 && cp <= 0x3163) {
        JamoFields f = compatJamoFields(cp);
        return johabFromFields(f.initial, f.medial, f.final);
    }
    return 0;
}

// A string literal captured as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

// Converts the captured literal. Only ASCII, Hangul syllables and compatibility jamo may appear:
// anything else fails compilation, so no interface text silently loses a character.
template <Utf8Literal S>
consteval auto encodeJohabLiteral() {
    std::array<char, sizeof(S.text)> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.text);) {
        char32_t cp = johab_literal_detail::decodeUtf8(S.text, i);
        if (cp < 0x80) {
            out[o++] = static_cast<char>(cp);
            continue;
        }
        uint16_t code = johabOfCodePoint(cp);
        if (code == 0)
            throw "interface literal holds a character without a Johab form";
        out[o++] = static_cast<char>(code >> 8);
        out[o++] = static_cast<char>(code & 0xFF);
    }
    return out;
}

template <Utf8Literal S>
inline constexpr auto kJohabLiteral = encodeJohabLiteral<S>();

namespace literals {
// "한글"_jh: the NUL-terminated Johab bytes of a UTF-8 literal, made at compile time.
template <Utf8Literal S>
constexpr const char* operator""_jh() {
    return kJohabLiteral<S>.data();
}
} // namespace literals

} // namespace qel
