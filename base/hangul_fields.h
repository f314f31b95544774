// The three 5-bit fields of an internal Hangul code (1 iiiii mmmmm fffff): their fill values, which
// values stand for a letter, and the compatibility jamo of each letter. The code conversions, the
// kana readings and the Unicode map all take syllables apart through these helpers.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel::hangul {

inline constexpr unsigned kInitialFill = 1;
inline constexpr unsigned kMedialFill = 2;
inline constexpr unsigned kFinalFill = 1;
// The archaic vowels arae-a and arae-ae, beyond the 21 modern ones.
inline constexpr unsigned kMedialAraeA = 30;
inline constexpr unsigned kMedialAraeAe = 31;
// The one syllable with an archaic vowel that the system supports: hieuh, arae-a, nieun.
inline constexpr TextCode kArchaicSyllable = 0xD3C5;

constexpr bool isHangulCode(TextCode code) {
    return (code & 0x8000) != 0;
}
constexpr unsigned initialOf(TextCode code) {
    return (code >> 10) & 0x1F;
}
constexpr unsigned medialOf(TextCode code) {
    return (code >> 5) & 0x1F;
}
constexpr unsigned finalOf(TextCode code) {
    return code & 0x1F;
}
constexpr TextCode makeCode(unsigned initial, unsigned medial, unsigned final) {
    return static_cast<TextCode>(0x8000 | (initial & 0x1F) << 10 | (medial & 0x1F) << 5 | (final & 0x1F));
}

// Index 0-18 of the initial consonant of a field value, -1 for fill and unused values.
constexpr int initialIndex(unsigned field) {
    return field >= 2 && field <= 20 ? static_cast<int>(field) - 2 : -1;
}

// Index 0-20 of the modern vowel of a field value, -1 for fill, the archaic vowels and unused values.
constexpr int medialIndex(unsigned field) {
    constexpr int8_t kIndex[32] = {-1, -1, -1, 0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,  8,  9,  10,
                                   -1, -1, 11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1};
    return kIndex[field & 0x1F];
}

// Index 1-27 of the final consonant of an internal field value, 0 for fill, -1 for unused values.
// Internal finals 0, 18, 30 and 31 stand for no standard consonant.
constexpr int finalIndex(unsigned field) {
    if (field == kFinalFill)
        return 0;
    if (field >= 2 && field <= 17)
        return static_cast<int>(field) - 1;
    if (field >= 19 && field <= 29)
        return static_cast<int>(field) - 2;
    return -1;
}

constexpr unsigned medialFieldOf(int index) {
    constexpr uint8_t kFields[21] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29};
    return kFields[index];
}

// The compatibility jamo (U+3131...) of each letter, for the Unicode map and the KS row of jamo.
inline constexpr char32_t kInitialJamo[] = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
inline constexpr char32_t kFinalJamo[] = U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
inline constexpr char32_t kFirstVowelJamo = U'ㅏ';

// The final field of a compatibility consonant (ㄹ gives the final ㄹ, not the initial a lone ㄹ
// is written with), kFinalFill for a jamo that cannot end a syllable.
constexpr unsigned finalFieldOfJamo(char32_t jamo) {
    for (unsigned i = 0; kFinalJamo[i] != 0; ++i)
        if (kFinalJamo[i] == jamo)
            return i + 1 <= 16 ? i + 2 : i + 3;
    return kFinalFill;
}
inline constexpr char32_t kAraeAJamo = U'ㆍ';
inline constexpr char32_t kAraeAeJamo = U'ㆎ';

} // namespace qel::hangul
