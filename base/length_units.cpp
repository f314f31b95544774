#include "base/length_units.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace qel {

bool g_lenOverflow = false;

void resetLengthUnits() {
    g_lenOverflow = false;
}

namespace {

constexpr int64_t kFixed16Max = std::numeric_limits<Fixed16>::max();
// Largest length parseLen gives: lengths are kept in 16 bits.
constexpr int64_t kMaxParsedLen = 32767;
// Largest number in front of the point that still makes a Fixed16.
constexpr uint64_t kMaxTypedNumber = 32767;

// a x b / c truncated toward zero with the sign of a, in 64 bits. |a| <= 2^47 and b, c below 2^16,
// or |a| <= 2^31 and b below 2^32, keep the product in range.
int64_t mulDivWide(int64_t a, uint64_t b, uint64_t c) {
    uint64_t magnitude = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    auto quotient = static_cast<int64_t>(magnitude * b / c);
    return a < 0 ? -quotient : quotient;
}

bool fitsFixed16(int64_t value) {
    return value >= -kFixed16Max && value <= kFixed16Max;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes from 128 up (and so the lead bytes of two-byte codes) stay as they are.
void lowerAsciiLetters(char* text) {
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z')
            *text = static_cast<char>(*text - 'A' + 'a');
    }
}

// Writes into a caller's buffer, dropping what does not fit and keeping it terminated.
class BoundedWriter {
public:
    BoundedWriter(char* out, std::size_t size) : m_out(out), m_size(size) { terminate(); }

    void put(char c) {
        if (m_length + 1 < m_size) {
            m_out[m_length++] = c;
            terminate();
        }
        ++m_produced;
    }
    void putNumber(int64_t value) {
        char digits[24];
        int count = 0;
        uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            put('-');
        while (count)
            put(digits[--count]);
    }
    // Characters produced, whether or not they fitted.
    std::size_t produced() const { return m_produced; }
    std::size_t length() const { return m_length; }

private:
    void terminate() {
        if (m_size)
            m_out[m_length] = '\0';
    }

    char* m_out;
    std::size_t m_size;
    std::size_t m_length = 0;
    std::size_t m_produced = 0;
};

// The digits stop as soon as the rest of the fraction lies within the precision reached, so the
// text reads back to the same value; the number of decimals is capped by the width before the point.
void writeFixed(int64_t value, BoundedWriter& writer) {
    if (value < 0) {
        writer.put('-');
        value = -value;
    }
    writer.putNumber(value / kFixed16One);
    std::size_t widthBeforePoint = writer.produced();
    int64_t rest = 10 * (value % kFixed16One) + 5;
    if (rest == 5)
        return;
    writer.put('.');
    int64_t precision = 10;
    for (;;) {
        if (precision > kFixed16One)
            rest = rest + kFixed16One - precision / 2;
        writer.put(static_cast<char>('0' + rest / kFixed16One));
        rest = 10 * (rest % kFixed16One);
        precision *= 10;
        if (rest <= precision)
            break;
        if (++widthBeforePoint > 3)
            break;
    }
}

} // namespace

Fixed16 mulDivFixed(Fixed16 a, uint32_t b, uint32_t c) {
    if (c == 0) {
        g_lenOverflow = true;
        return a < 0 ? -kFixed16Max : kFixed16Max;
    }
    int64_t result = mulDivWide(a, b, c);
    if (!fitsFixed16(result)) {
        g_lenOverflow = true;
        return a < 0 ? -kFixed16Max : kFixed16Max;
    }
    return static_cast<Fixed16>(result);
}

void fmtFixed16(Fixed16 value, char* out, std::size_t size) {
    BoundedWriter writer(out, size);
    writeFixed(value, writer);
}

int fmtInt(int value, char* out, std::size_t size) {
    BoundedWriter writer(out, size);
    writer.putNumber(value);
    return static_cast<int>(writer.length());
}

void formatLen(DocUnit value, LengthUnit kind, char* out, std::size_t size) {
    LengthUnit unitKind = kind & kUnitKindMask;
    if (unitKind >= kUnitSizes.size()) {
        fmtInt(value, out, size);
        return;
    }
    // Computed in 64 bits so that lengths beyond 16 bits are written as they are.
    const UnitSize& unit = kUnitSizes[unitKind];
    BoundedWriter writer(out, size);
    writeFixed(mulDivWide(static_cast<int64_t>(value) * kFixed16One, unit.denominator, unit.numerator), writer);
}

Fixed16 parseFraction(const char* digits) {
    std::size_t count = 0;
    while (isDigit(digits[count]))
        ++count;
    uint32_t accumulated = 0;
    while (count)
        accumulated = (accumulated + static_cast<uint32_t>(digits[--count] - '0') * 131072) / 10;
    return static_cast<Fixed16>((accumulated + 1) / 2);
}

DocUnit parseLen(char* text, LengthUnit* kind, DocUnit reference) {
    const char* numberEnd = text + std::strspn(text, "01234567890 +-");
    const char* p = text;
    while (p < numberEnd && *p == ' ')
        ++p;
    // The sign comes from the typed '-', so that "-0.5" keeps it.
    bool negative = false;
    if (p < numberEnd && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    uint64_t number = 0;
    bool numberTooLarge = false;
    for (; p < numberEnd && isDigit(*p); ++p) {
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        if (number > kMaxTypedNumber) {
            numberTooLarge = true;
            number = kMaxTypedNumber;
        }
    }
    int sign = negative ? -1 : 1;

    char* rest = text + (numberEnd - text);
    Fixed16 fraction = 0;
    if (*rest == '.') {
        ++rest;
        fraction = parseFraction(rest);
        while (isDigit(*rest))
            ++rest;
    }
    while (*rest == ' ')
        ++rest;
    lowerAsciiLetters(rest);

    if (*rest == '*') {
        int64_t scaledReference = static_cast<int64_t>(reference) * kFixed16One;
        int64_t share = mulDivWide(scaledReference, number, 100);
        if (numberTooLarge || !fitsFixed16(scaledReference) || !fitsFixed16(share)) {
            g_lenOverflow = true;
            return 0;
        }
        return static_cast<DocUnit>(sign * (share / kFixed16One));
    }

    LengthUnit unitKind = *kind & kUnitKindMask;
    if (*kind != kUnitPercent && *rest) {
        std::size_t letterCount = *kind & kUnitAcceptsPercent ? 7 : 6;
        if (const void* hit = std::memchr(kUnitLetters, *rest, letterCount)) {
            unitKind = static_cast<LengthUnit>(static_cast<const char*>(hit) - kUnitLetters);
            *kind = static_cast<LengthUnit>((*kind & kUnitAcceptsPercent) | unitKind);
        }
    }
    UnitSize unit = unitKind < kUnitSizes.size() ? kUnitSizes[unitKind] : UnitSize{1, 1};

    int64_t typed = static_cast<int64_t>(number) * kFixed16One + fraction;
    int64_t scaled = mulDivWide(typed, unit.numerator, unit.denominator);
    if (numberTooLarge || !fitsFixed16(typed) || !fitsFixed16(scaled)) {
        g_lenOverflow = true;
        return 0;
    }
    // Of the two lengths around the entry, the one that shows nearer to what was typed; a tie goes up.
    int64_t below = scaled / kFixed16One;
    int64_t belowShown = mulDivWide(below * kFixed16One, unit.denominator, unit.numerator);
    int64_t aboveShown = mulDivWide((below + 1) * kFixed16One, unit.denominator, unit.numerator);
    int64_t chosen = typed - belowShown < aboveShown - typed ? below : below + 1;
    if (chosen > kMaxParsedLen) {
        g_lenOverflow = true;
        return 0;
    }
    return static_cast<DocUnit>(sign * chosen);
}

} // namespace qel
