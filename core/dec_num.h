// Decimal numbers read from document text (block sums and averages, the number keys of the sort):
// 40 integer and 40 fraction digits kept as ASCII digits with a sign, so that the sums of long
// columns keep every digit; reading from text, signed addition, long division and writing back.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <string>

namespace qel {

inline constexpr int kDecIntDigits = 40;
inline constexpr int kDecFracDigits = 40;
// Digits a number read from text keeps of each part.
inline constexpr int kDecKeptDigits = 38;
// Fraction places a quotient is worked out to (further places are cut off, not rounded).
inline constexpr int kDecQuotientPlaces = 4;

struct DecNum {
    char sign = '+';            // '-' negative; anything else positive
    uint8_t fractionDigits = 0; // fraction digits in use, 0 to 40
    // 40 integer digits right-aligned, then 40 fraction digits left-aligned, ASCII '0' to '9':
    // one 80-digit magnitude with the point after digit 40.
    std::array<char, kDecIntDigits + kDecFracDigits> digits = makeZeros();

    bool negative() const { return sign == '-'; }

private:
    static constexpr std::array<char, kDecIntDigits + kDecFracDigits> makeZeros() {
        std::array<char, kDecIntDigits + kDecFracDigits> zeros{};
        zeros.fill('0');
        return zeros;
    }
};

// Reads a number from text at `pos` into `number`, looking at no more than `limit` codes: leading
// blanks and control codes (not the paragraph end) are stepped over, then a sign before any digit,
// integer digits, a '.' and fraction digits, ',' anywhere ignored; of each part the first 38
// digits are kept. The paragraph end ends the number and stays unread; any other code ends it and
// is stepped over. Advances `pos`; returns the number of digits read (0: no number). `cut`, when
// given, tells whether digits past the 38 kept of a part were dropped.
int parseDecNum(const TextCode*& pos, DecNum& number, int limit, bool* cut = nullptr);

// a = a + b, signs taken into account; the fraction count becomes the larger of the two. False
// when the sum needs a 41st integer digit: a then holds the sum less 10^40.
bool addDecNum(DecNum& a, const DecNum& b);

// a = a / b by long division, the quotient cut off after 4 fraction places (fewer when the
// division comes out even). False, with a unchanged, for a zero divisor or a quotient of more
// than 40 integer digits.
bool divDecNum(DecNum& a, const DecNum& b);

// Appends '-' when negative, the integer digits without leading zeros (at least one), and '.'
// with the fraction digits in use when there are any.
void fmtDecNum(const DecNum& number, std::string& out);

} // namespace qel
