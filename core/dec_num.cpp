/*
 * Does decimal arithmetic digit by digit on fixed 80-digit magnitudes, so nothing passes through
 * binary floating point. Because the point stands at the same place in every number, comparing,
 * adding and subtracting need no alignment, and division can treat both operands as whole numbers.
 * Parsing fills the fixed layout from document codes, and formatting uses fractionDigits to decide
 * how many places to write. The sign is kept apart from the digits and settled after the magnitude
 * is worked out.
 */
#include "core/dec_num.h"

#include "core/ctrl_codes.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kAllDigits = kDecIntDigits + kDecFracDigits;

int digitAt(const DecNum& number, int i) {
    return number.digits[static_cast<std::size_t>(i)] - '0';
}

// Ignores the signs; the first differing digit from the left decides.
int compareMagnitudes(const DecNum& a, const DecNum& b) {
    for (int i = 0; i < kAllDigits; ++i)
        if (digitAt(a, i) != digitAt(b, i))
            return digitAt(a, i) < digitAt(b, i) ? -1 : 1;
    return 0;
}

// Looks at the digits only, so a '-' sign does not matter.
bool isZero(const DecNum& number) {
    return std::all_of(number.digits.begin(), number.digits.end(), [](char d) { return d == '0'; });
}

// A long-division remainder: one digit more than a magnitude, so that ten times a remainder below
// the divisor still fits. Most significant digit first.
using Remainder = std::array<uint8_t, kAllDigits + 1>;

bool belowDivisor(const Remainder& r, const Remainder& divisor) {
    // Equal lengths with the most significant digit first make lexicographic order the numeric
    // order.
    return std::lexicographical_compare(r.begin(), r.end(), divisor.begin(), divisor.end());
}

// Needs r not below divisor; otherwise a borrow would be left over at the front and lost.
void subtractDivisor(Remainder& r, const Remainder& divisor) {
    int borrow = 0;
    for (std::size_t i = r.size(); i-- > 0;) {
        int d = r[i] - divisor[i] - borrow;
        borrow = d < 0;
        r[i] = static_cast<uint8_t>(d + (borrow ? 10 : 0));
    }
}

// Shifts in the next digit of the dividend: r = r x 10 + digit.
void shiftIn(Remainder& r, int digit) {
    // The front digit drops out, which is harmless only because r is below the divisor, whose
    // front digit is 0, so r's is 0 too.
    std::copy(r.begin() + 1, r.end(), r.begin());
    r.back() = static_cast<uint8_t>(digit);
}

bool remainderIsZero(const Remainder& r) {
    return std::all_of(r.begin(), r.end(), [](uint8_t d) { return d == 0; });
}

} // namespace

int parseDecNum(const TextCode*& pos, DecNum& number, int limit, bool* cut) {
    number = DecNum{};
    const TextCode* p = pos;
    int left = limit;
    while (left > 0 && *p < 33 && *p != kCodeParaEnd) {
        p += getCodeLength(*p);
        --left;
    }
    std::string integer;
    int fractionKept = 0;
    int digits = 0;
    bool dropped = false;
    bool inFraction = false;
    for (; left > 0; --left) {
        const TextCode c = *p;
        if (c == kCodeParaEnd)
            break;
        if (c >= '0' && c <= '9') {
            if (inFraction) {
                if (fractionKept < kDecKeptDigits)
                    number.digits[static_cast<std::size_t>(kDecIntDigits + fractionKept++)] = static_cast<char>(c);
                else
                    dropped = true;
            } else if (integer.size() < kDecKeptDigits) {
                integer += static_cast<char>(c);
            } else {
                dropped = true;
            }
            // Dropped digits count as well: an integer part of 40 digits returns 40 though 38 are
            // kept.
            ++digits;
        } else if ((c == '+' || c == '-') && digits == 0) {
            number.sign = static_cast<char>(c);
        } else if (c == '.' && !(inFraction && fractionKept > 0)) {
            // A further '.' is passed over until a fraction digit has been kept: "1..5" reads as
            // 1.5, while "1.5.2" ends at the second point.
            inFraction = true;
        } else if (c != ',') {
            p += getCodeLength(c);
            break;
        }
        ++p;
    }
    // Right-aligns the integer part, whose length is known only now: "1234" goes to places 36 to
    // 39.
    std::copy(integer.begin(), integer.end(), number.digits.begin() + (kDecIntDigits - integer.size()));
    number.fractionDigits = static_cast<uint8_t>(fractionKept);
    if (cut)
        *cut = dropped;
    pos = p;
    return digits;
}

bool addDecNum(DecNum& a, const DecNum& b) {
    a.fractionDigits = std::max(a.fractionDigits, b.fractionDigits);
    if (a.negative() == b.negative()) {
        int carry = 0;
        for (int i = kAllDigits; i-- > 0;) {
            const int sum = digitAt(a, i) + digitAt(b, i) + carry;
            a.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + sum % 10);
            carry = sum / 10;
        }
        return carry == 0;
    }
    const int order = compareMagnitudes(a, b);
    // Copies, because the loop below writes its result into a.
    const DecNum larger = order >= 0 ? a : b;
    const DecNum smaller = order >= 0 ? b : a;
    int borrow = 0;
    for (int i = kAllDigits; i-- > 0;) {
        int d = digitAt(larger, i) - digitAt(smaller, i) - borrow;
        borrow = d < 0;
        a.digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + d + (borrow ? 10 : 0));
    }
    // Equal magnitudes give '+', so a difference of zero is never negative. For 5 + -7 the larger
    // is -7 and the result -2.
    a.sign = larger.negative() && order != 0 ? '-' : '+';
    return true;
}

bool divDecNum(DecNum& a, const DecNum& b) {
    if (isZero(b))
        return false;
    Remainder divisor{};
    for (int i = 0; i < kAllDigits; ++i)
        divisor[static_cast<std::size_t>(i + 1)] = static_cast<uint8_t>(digitAt(b, i));
    // Both magnitudes carry the same 40 fraction places, so dividing them as whole numbers gives
    // the quotient; the dividend's digits go on with zeros for the quotient's fraction places.
    constexpr int kQuotientDigits = kAllDigits + kDecQuotientPlaces;
    std::array<uint8_t, kQuotientDigits> quotient{};
    Remainder r{};
    int places = kDecQuotientPlaces;
    for (int k = 0; k < kQuotientDigits; ++k) {
        shiftIn(r, k < kAllDigits ? digitAt(a, k) : 0);
        uint8_t digit = 0;
        // Runs at most nine times, since r was below the divisor before the shift.
        while (!belowDivisor(r, divisor)) {
            subtractDivisor(r, divisor);
            ++digit;
        }
        quotient[static_cast<std::size_t>(k)] = digit;
        // Stopping early is possible only from the units digit on, where k is 79. For 1 / 8 the
        // digits after it are 1, 2 and 5, the remainder is zero at k = 82, and places becomes 3.
        if (k >= kAllDigits - 1 && remainderIsZero(r)) {
            places = k - (kAllDigits - 1);
            break;
        }
    }
    // Places 0-39 of the quotient stand above its 40 integer digits.
    if (std::any_of(quotient.begin(), quotient.begin() + kDecIntDigits, [](uint8_t d) { return d != 0; }))
        return false;
    // Built apart from a, which the failure return above must leave unchanged.
    DecNum result;
    for (int i = 0; i < kDecIntDigits + places; ++i)
        result.digits[static_cast<std::size_t>(i)] =
            static_cast<char>('0' + quotient[static_cast<std::size_t>(kDecIntDigits + i)]);
    result.fractionDigits = static_cast<uint8_t>(places);
    // A quotient cut off to zero gets '+': -1 / 30000 becomes 0.0000.
    result.sign = a.negative() != b.negative() && !isZero(result) ? '-' : '+';
    a = result;
    return true;
}

void fmtDecNum(const DecNum& number, std::string& out) {
    if (number.negative())
        out += '-';
    int first = 0;
    // Stops at the last integer digit, so that zero still writes a "0".
    while (first < kDecIntDigits - 1 && number.digits[static_cast<std::size_t>(first)] == '0')
        ++first;
    out.append(number.digits.begin() + first, number.digits.begin() + kDecIntDigits);
    if (number.fractionDigits > 0) {
        out += '.';
        out.append(number.digits.begin() + kDecIntDigits,
                   number.digits.begin() + kDecIntDigits + std::min<int>(number.fractionDigits, kDecFracDigits));
    }
}

} // namespace qel
