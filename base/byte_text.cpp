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

void moveMem(void* destination, const void* source, std::size_t count) {
    if (count == 0 || destination == source)
        return;
    std::memmove(destination, source, count);
}

std::string cutBytes(const std::string& text, std::size_t room) {
    std::size_t at = 0;
    while (at < text.size()) {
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
