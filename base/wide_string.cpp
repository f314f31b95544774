/*
 * Walks and edits 0-terminated code strings in place or into buffers the caller provides, so room
 * for the result, including its 0, is the caller's duty. The measuring, copying and comparing
 * functions at the top carry the later ones: appending and trimming find the end with getWstrLen,
 * and substring search runs on compareWstrN. The byte-string functions further down repeat the
 * same algorithms with the C library's calls.
 */
#include "base/wide_string.h"

#include "base/johab_literal.h"

#include <cstring>

namespace qel {

using namespace literals;

TextCode* copyWstr(TextCode* destination, const TextCode* source) {
    TextCode* out = destination;
    while ((*out++ = *source++) != 0) {
    }
    return destination;
}

TextCode* copyWstrN(TextCode* destination, const TextCode* source, int n) {
    for (int i = 0; i < n; ++i) {
        destination[i] = source[i];
        if (source[i] == 0)
            break;
    }
    return destination;
}

TextCode* copyCodes(TextCode* destination, const TextCode* source, int n) {
    // A negative n would turn into a huge size_t in the cast, so the guard makes it copy nothing.
    // memmove lets the two ranges overlap, which trimWstrStart relies on.
    if (n > 0)
        std::memmove(destination, source, static_cast<std::size_t>(n) * sizeof(TextCode));
    return destination;
}

TextCode* appendWstr(TextCode* destination, const TextCode* source) {
    // The end of the destination is found before anything is written; the first copied code
    // replaces the old 0, and copyWstr brings the new one.
    copyWstr(destination + getWstrLen(destination), source);
    return destination;
}

TextCode* reverseCodes(TextCode* codes, int n) {
    // With n = 5 the pairs 0-4 and 1-3 are swapped and the middle code stays. A 0 does not stop
    // the loop, so n must leave out the terminator if the result is to stay a string.
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        TextCode swapped = codes[i];
        codes[i] = codes[j];
        codes[j] = swapped;
    }
    return codes;
}

int getWstrLen(const TextCode* text) {
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int compareWstrN(const TextCode* first, const TextCode* second, int n) {
    for (int i = 0; i < n; ++i) {
        if (first[i] != second[i])
            return first[i] > second[i] ? 1 : -1;
        // Both codes are equal here, so one 0 means both strings have ended and nothing beyond may
        // be read.
        if (first[i] == 0)
            break;
    }
    return 0;
}

int compareWstr(const TextCode* first, const TextCode* second) {
    for (;; ++first, ++second) {
        if (*first != *second)
            return *first > *second ? 1 : -1;
        if (*first == 0)
            return 0;
    }
}

const TextCode* findWstrCode(const TextCode* text, int code) {
    for (; *text != 0; ++text) {
        if (*text == code)
            return text;
    }
    return nullptr;
}

TextCode* findWstrCode(TextCode* text, int code) {
    return const_cast<TextCode*>(findWstrCode(static_cast<const TextCode*>(text), code));
}

const TextCode* findWstrSub(const TextCode* haystack, const TextCode* needle) {
    int needleLength = getWstrLen(needle);
    if (needleLength == 0)
        return nullptr;
    for (; *haystack != 0; ++haystack) {
        // The needle has no 0 within needleLength, so near the end of the haystack the comparison
        // fails at the haystack's 0 and reads no further.
        if (*haystack == *needle && compareWstrN(haystack, needle, needleLength) == 0)
            return haystack;
    }
    return nullptr;
}

TextCode* findWstrSub(TextCode* haystack, const TextCode* needle) {
    return const_cast<TextCode*>(findWstrSub(static_cast<const TextCode*>(haystack), needle));
}

int parseWstrNum(const TextCode* text) {
    // Unsigned so that an overlong number wraps instead of overflowing.
    unsigned value = 0;
    // "12a" goes 1, 12 and stops at the letter; a text without a leading digit gives 0.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + (*text - '0');
    return static_cast<int>(value);
}

TextCode toUpperCode(TextCode code) {
    return code >= 'a' && code <= 'z' ? static_cast<TextCode>(code - 'a' + 'A') : code;
}

TextCode toLowerCode(TextCode code) {
    return code >= 'A' && code <= 'Z' ? static_cast<TextCode>(code - 'A' + 'a') : code;
}

void upperWstr(TextCode* text) {
    for (; *text != 0; ++text)
        *text = toUpperCode(*text);
}

void lowerWstr(TextCode* text) {
    for (; *text != 0; ++text)
        *text = toLowerCode(*text);
}

void fillCodes(TextCode* codes, TextCode value, int n) {
    for (int i = 0; i < n; ++i)
        codes[i] = value;
}

void delWstrBlanks(TextCode* text) {
    if (!text)
        return;
    TextCode* out = text;
    // The write position never passes the read position, so no code is overwritten before it is
    // read.
    for (const TextCode* in = text; *in != 0; ++in) {
        if (*in != kBlankCode)
            *out++ = *in;
    }
    *out = 0;
}

void trimWstrEnd(TextCode* text) {
    if (!text)
        return;
    int length = getWstrLen(text);
    while (length > 1 && text[length - 1] == kBlankCode)
        --length;
    text[length] = 0;
}

void trimWstrStart(TextCode* text) {
    if (!text)
        return;
    const TextCode* start = text;
    while (*start == kBlankCode)
        ++start;
    // The extra code moves the 0 along. A text of blanks only becomes empty here, unlike in
    // trimWstrEnd.
    if (start != text)
        copyCodes(text, start, getWstrLen(start) + 1);
}

char* reverseStr(char* text) {
    // j is one past the right-hand byte, so an empty text, where j is 0, ends the loop at once
    // without an unsigned wrap.
    for (std::size_t i = 0, j = std::strlen(text); i + 1 < j; ++i, --j) {
        char swapped = text[i];
        text[i] = text[j - 1];
        text[j - 1] = swapped;
    }
    return text;
}

void delStrBlanks(char* text) {
    if (!text)
        return;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in != ' ')
            *out++ = *in;
    }
    *out = '\0';
}

void trimStrEnd(char* text) {
    if (!text)
        return;
    std::size_t length = std::strlen(text);
    while (length > 1 && text[length - 1] == ' ')
        --length;
    text[length] = '\0';
}

void trimStrStart(char* text) {
    if (!text)
        return;
    std::size_t blanks = std::strspn(text, " ");
    if (blanks)
        std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
}

const char* pickObjParticle(const char* word) {
    // In Johab the low five bits of a syllable's second byte are its final consonant, 1 meaning none.
    std::size_t length = std::strlen(word);
    if (length >= 2) {
        auto earlier = static_cast<unsigned char>(word[length - 2]);
        auto last = static_cast<unsigned char>(word[length - 1]);
        // The high bit of the byte before last makes the pair count as Johab; a word ending in two
        // ASCII bytes falls through to the other particle. A last byte of 0x61 has low bits 1, no
        // final consonant; 0x62 has 2 and takes this branch.
        if ((earlier & 0x80) && (last & 0x1F) != 1)
            return "을"_jh;
    }
    return "를"_jh;
}

} // namespace qel
