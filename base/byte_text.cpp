/*
 * Handles text as plain bytes, without consulting the locale. Two private helpers map single ASCII
 * letters, and both the case changers and the case-blind comparison go through them, so they agree
 * on what a letter is. The case changers edit the caller's text in place and return it, while
 * formatting and cutting build new strings.
 */
#include "base/byte_text.h"

#include <cstring>

namespace qel {

namespace {
char lowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

std::string& lowerStr(std::string& text) {
    for (char& c : text)
        c = lowerByte(c);
    return text;
}

std::string& upperStr(std::string& text) {
    for (char& c : text)
        c = upperByte(c);
    return text;
}

char* lowerStr(char* text) {
    for (char* p = text; *p; ++p)
        *p = lowerByte(*p);
    return text;
}

char* upperStr(char* text) {
    for (char* p = text; *p; ++p)
        *p = upperByte(*p);
    return text;
}

std::string formatThousands(long long number) {
    const bool negative = number < 0;
    // The magnitude as unsigned, so the most negative number has one too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    std::string digits;
    int inGroup = 0;
    do {
        // The comma waits until another digit is certain, so 123 gets none; 1234 builds "432,1",
        // which is reversed into "1,234" at the end.
        if (inGroup == 3) {
            digits += ',';
            inGroup = 0;
        }
        digits += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++inGroup;
    } while (magnitude != 0);
    if (negative)
        digits += '-';
    return std::string(digits.rbegin(), digits.rend());
}

void moveMem(void* destination, const void* source, std::size_t count) {
    if (count == 0 || destination == source)
        return;
    std::memmove(destination, source, count);
}

std::string cutBytes(const std::string& text, std::size_t room) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A byte from 128 up counts as a pair: B0 A1 41 cut to 2 keeps B0 A1, cut to 1 keeps
        // nothing. A lead byte that ends the text without its partner is dropped even when there
        // is room.
        const std::size_t step = static_cast<unsigned char>(text[at]) >= 0x80 ? 2 : 1;
        if (at + step > room || at + step > text.size())
            break;
        at += step;
    }
    return text.substr(0, at);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerByte(a[i]) != lowerByte(b[i]))
            return false;
    return true;
}

} // namespace qel
