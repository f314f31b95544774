/*
 * Converts zero-terminated text between bytes and 16-bit units in one pass, holding back one place
 * for the closing 0; with a room of zero or less nothing is written, not even that 0.
 */
#include "base/text_bytes.h"

namespace qel {

int bytesToWstr(const char* source, TextCode* destination, int room) {
    if (room <= 0)
        return 0;
    int used = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    while (*bytes && used + 1 < room) {
        unsigned char lead = *bytes++;
        if (lead < 0x80) {
            destination[used++] = lead;
            continue;
        }
        unsigned char second = *bytes;
        // A lead byte with nothing after it is dropped, and the loop does not step past the
        // terminator.
        if (!second)
            break;
        ++bytes;
        // Bytes 0x88 0x61 give 0x8861, while 0x88 0x0D give just 13.
        destination[used++] = second > 32 ? static_cast<TextCode>(lead << 8 | second) : second;
    }
    destination[used] = 0;
    return used;
}

int wstrToBytes(const TextCode* source, char* destination, int room) {
    if (room <= 0)
        return 0;
    int used = 0;
    for (; *source; ++source) {
        TextCode unit = *source;
        if (unit & kFirstHangulCode) {
            // Two bytes and the closing 0 need a room of 3; stopping here keeps a later one-byte
            // unit from taking the place left.
            if (used + 2 >= room)
                break;
            destination[used++] = static_cast<char>(unit >> 8);
            destination[used++] = static_cast<char>(unit & 0xFF);
        } else if (unit <= 126) {
            if (used + 1 >= room)
                break;
            destination[used++] = static_cast<char>(unit);
        }
    }
    destination[used] = 0;
    return used;
}

} // namespace qel
