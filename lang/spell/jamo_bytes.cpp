// Jamo bytes (three bytes a character, so that a final consonant can move between a stem and an
// ending), Johab byte strings, and the comparisons the engine makes on both.
#include "base/hangul_fields.h"
#include "lang/spell/spell_engine.h"

namespace qel {

namespace {

// Converts text between codes, jamo bytes and Johab byte strings, and compares the results. In the
// jamo form the top three bits of a byte tell initial, medial and final apart and the low five
// hold the field, so a string cut inside a syllable still decodes. Strings end in 0, and the
// writers add that 0 after their output, so a buffer needs one element more than the text.
constexpr uint8_t kInitialByte = 0x80;
constexpr uint8_t kMedialByte = 0xA0;
constexpr uint8_t kFinalByte = 0xC0;
constexpr uint8_t kOtherSecond = 0xFE;
constexpr uint8_t kOtherThird = 0xFF;

constexpr bool isInitialByte(uint8_t b) {
    return (b & 0xE0) == kInitialByte;
}
constexpr bool isMedialByte(uint8_t b) {
    return (b & 0xE0) == kMedialByte;
}
constexpr bool isFinalByte(uint8_t b) {
    return (b & 0xE0) == kFinalByte;
}

} // namespace

// n counts codes, and out needs room for 3 * n + 1 bytes.
void encodeJamoBytes(const TextCode* codes, uint8_t* out, int n) {
    int o = 0;
    for (int i = 0; i < n && codes[i] != 0; ++i) {
        const TextCode c = codes[i];
        if (hangul::isHangulCode(c)) {
            out[o++] = static_cast<uint8_t>(kInitialByte | hangul::initialOf(c));
            out[o++] = static_cast<uint8_t>(kMedialByte | hangul::medialOf(c));
            out[o++] = static_cast<uint8_t>(kFinalByte | hangul::finalOf(c));
        } else {
            out[o++] = static_cast<uint8_t>(c & 0x7F);
            // The padding keeps every character at three bytes, so a byte offset divided by 3 is
            // still a character index.
            out[o++] = kOtherSecond;
            out[o++] = kOtherThird;
        }
    }
    out[o] = 0;
}

// n counts bytes here, not characters.
void decodeJamoBytes(const uint8_t* bytes, TextCode* out, int n) {
    int o = 0;
    int i = 0;
    auto next = [&](auto test) { return i < n && bytes[i] != 0 && test(bytes[i]); };
    while (i < n && bytes[i] != 0) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            for (int k = 0; k < 2 && i < n && (bytes[i] == kOtherSecond || bytes[i] == kOtherThird); ++k)
                ++i;
            continue;
        }
        if (!isInitialByte(b) && !isMedialByte(b) && !isFinalByte(b)) {
            ++i; // a stray filler byte
            continue;
        }
        // A part that is absent keeps its fill value: a final byte with no initial or medial
        // before it becomes a syllable of that final alone.
        unsigned initial = hangul::kInitialFill, medial = hangul::kMedialFill, final = hangul::kFinalFill;
        if (next(isInitialByte))
            initial = bytes[i++] & 0x1F;
        if (next(isMedialByte))
            medial = bytes[i++] & 0x1F;
        if (next(isFinalByte))
            final = bytes[i++] & 0x1F;
        out[o++] = hangul::makeCode(initial, medial, final);
    }
    out[o] = 0;
}

const uint8_t* findJamoByte(const uint8_t* list, uint8_t b) {
    for (; *list; ++list) {
        // The top bit is ignored on both sides; the classes stay distinct, as 0x80, 0xA0 and 0xC0
        // become 0x00, 0x20 and 0x40.
        if ((*list & 0x7F) == (b & 0x7F))
            return list;
    }
    return nullptr;
}

int startsWithBytes(const uint8_t* text, const uint8_t* pattern) {
    for (; *pattern; ++text, ++pattern) {
        // A text shorter than the pattern stops here, because its 0 differs from the pattern's
        // byte, and gives -1.
        if (*text != *pattern)
            return *text < *pattern ? -1 : 1;
    }
    return 0;
}

int bytesToCodesN(const uint8_t* bytes, TextCode* out, int n) {
    int o = 0;
    int i = 0;
    while (i < n && bytes[i] != 0) {
        // 0x88 0x61 becomes 0x8861. A high byte before a blank, the terminator or the limit stays
        // a code of its own, which codesToBytesN writes back as one byte.
        if ((bytes[i] & 0x80) && i + 1 < n && bytes[i + 1] > 0x20) {
            out[o++] = static_cast<TextCode>(bytes[i] << 8 | bytes[i + 1]);
            i += 2;
        } else {
            out[o++] = bytes[i++];
        }
    }
    out[o] = 0;
    return o;
}

int bytesToCodes(const uint8_t* bytes, TextCode* out) {
    return bytesToCodesN(bytes, out, 0x7FFFFFFF);
}

int codesToBytesN(const TextCode* codes, uint8_t* out, int n) {
    int o = 0;
    for (int i = 0; i < n && codes[i] != 0; ++i) {
        if (codes[i] & 0x8000)
            out[o++] = static_cast<uint8_t>(codes[i] >> 8);
        out[o++] = static_cast<uint8_t>(codes[i]);
    }
    out[o] = 0;
    return o;
}

int codesToBytes(const TextCode* codes, uint8_t* out) {
    return codesToBytesN(codes, out, 0x7FFFFFFF);
}

// Blanks are skipped and not counted in n, so "ab c" equals "abc"; after n equal codes the rest is
// not looked at.
int compareCodesN(const TextCode* a, const TextCode* b, int n) {
    for (int compared = 0; compared < n; ++compared) {
        while (*a == ' ')
            ++a;
        while (*b == ' ')
            ++b;
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
        ++a;
        ++b;
    }
    return 0;
}

// The write position never passes the read position, so out may be codes itself.
int stripBlanks(TextCode* out, const TextCode* codes) {
    int o = 0;
    for (; *codes; ++codes) {
        if (*codes != ' ')
            out[o++] = *codes;
    }
    out[o] = 0;
    return o;
}

} // namespace qel
