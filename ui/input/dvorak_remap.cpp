/*
 * Rewrites a keyboard word, with the scan code in the high byte and the character in the low byte,
 * as if the US key pressed were a Dvorak key. remapDvorakWord sorts the word by kind: characters
 * go through dvorakCharAt, while words that carry only a scan code go through remapScan, from scan
 * code to US character to Dvorak character and back to a scan code. The layout strings are matched
 * by index, so each pair must keep equal length and order. No state is kept between calls.
 */
#include "ui/input/dvorak_remap.h"

#include "gfx/input_queue.h"

#include <array>
#include <string_view>

namespace qel {

namespace {

// The US keys and the Dvorak characters at the same places, unshifted and shifted.
constexpr std::string_view kUsPlain = "`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
constexpr std::string_view kDvPlain = "`1234567890[]',.pyfgcrl/=\\aoeuidhtns-;qjkxbmwvz";
constexpr std::string_view kUsShift = "~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
constexpr std::string_view kDvShift = "~!@#$%^&*(){}\"<>PYFGCRL?+|AOEUIDHTNS_:QJKXBMWVZ";

// Scan codes of the unshifted US keys.
constexpr std::string_view kScanKeys = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
// Parallel to kScanKeys: entry i is the scan code of character i, so both must change together.
constexpr std::array<uint8_t, 47> kScanCodes = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                                                0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                                                0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                                                0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35};

// Alt with '-' and '=' has scan codes of its own.
constexpr uint8_t kAltMinusScan = 0x82;
constexpr uint8_t kAltEqualsScan = 0x83;

char usCharOfScan(unsigned scan) {
    for (std::size_t i = 0; i < kScanKeys.size(); ++i)
        if (kScanCodes[i] == scan)
            return kScanKeys[i];
    return 0;
}

unsigned scanOfUsChar(char c) {
    // Tested before the table, which would give 0x0C here: scan 0x28 is the US ' key, whose Dvorak
    // character is '-', and so maps to 0x82.
    if (c == '-')
        return kAltMinusScan;
    if (c == '=')
        return kAltEqualsScan;
    std::size_t i = kScanKeys.find(c);
    return i == std::string_view::npos ? 0 : kScanCodes[i];
}

// The scan code of the key that carries the Dvorak character of this position; 0 when none.
unsigned remapScan(unsigned scan) {
    char us = usCharOfScan(scan);
    return us ? scanOfUsChar(dvorakCharAt(us)) : 0;
}

char swapCase(char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c + 32);
    return c;
}

constexpr unsigned kBackspaceScan = 0x0E;
constexpr unsigned kTabScan = 0x0F;
constexpr unsigned kEnterScan = 0x1C;

} // namespace

char dvorakCharAt(char c) {
    if (std::size_t i = kUsPlain.find(c); i != std::string_view::npos)
        return kDvPlain[i];
    if (std::size_t i = kUsShift.find(c); i != std::string_view::npos)
        return kDvShift[i];
    return c;
}

uint16_t remapDvorakWord(uint16_t word, uint8_t shiftByte, bool remapPrintable) {
    unsigned scan = word >> 8;
    unsigned ch = word & 0xFF;
    if (ch == 0) {
        // Some shift bit above the lowest two must be set; scan codes from 0x37 up are no layout
        // keys.
        if (shiftByte > 3 && scan < 0x37) {
            unsigned mapped = remapScan(scan);
            return mapped ? static_cast<uint16_t>(mapped << 8) : word;
        }
        // 0x82 is not in kScanCodes, so it is mapped by hand: the US '-' key carries the Dvorak
        // '[', whose scan code is 0x1A. In the same way '=' leads to ']' and 0x1B.
        if (scan == kAltMinusScan)
            return 0x1A00;
        if (scan == kAltEqualsScan)
            return 0x1B00;
        return word;
    }
    if (scan == 0x64)
        return word;
    if (scan == 0x65) {
        // Here the low byte is looked up as a scan code, not as a character.
        unsigned mapped = ch < 0x37 ? remapScan(ch) : 0;
        return mapped ? static_cast<uint16_t>(0x6500 | mapped) : word;
    }
    if (scan >= 0x36)
        return word;
    if (ch >= 1 && ch <= 26) {
        if (scan == kBackspaceScan || scan == kTabScan || scan == kEnterScan)
            return word;
        // Ctrl+S is 19, giving 's', then Dvorak 'o', then 15; Ctrl+Q leads to an apostrophe and
        // gives 0.
        char dv = dvorakCharAt(static_cast<char>('a' + ch - 1));
        if (dv < 'a' || dv > 'z')
            return 0;
        return static_cast<uint16_t>(dv - 'a' + 1);
    }
    if (ch >= '!' && ch <= '~' && remapPrintable) {
        bool caps = (shiftByte & kPcCapsLock) != 0;
        char c = static_cast<char>(ch);
        // With Caps Lock the US q key sends 'Q'; swapped to 'q' it gives an apostrophe, where 'Q'
        // itself would give a double quote.
        if (caps)
            c = swapCase(c);
        c = dvorakCharAt(c);
        if (caps)
            c = swapCase(c);
        return static_cast<uint16_t>(scan << 8 | static_cast<unsigned char>(c));
    }
    return word;
}

} // namespace qel
