// The final sound a particle hears after a code: a syllable's final consonant, a lone consonant's
// name, a Hanja's reading (with the Hanja option), a digit's or a letter's Korean name.
#include "base/hangul_fields.h"
#include "lang/hanja/hanja_reading.h"
#include "lang/spell/spell_engine_state.h"

namespace qel {

namespace {

constexpr uint8_t kFinalClassBase = 0xC0;
constexpr uint8_t kNoFinal = 0xC1;
constexpr uint8_t kUnknownFinal = 0xDE;
// Final consonants by their field values.
constexpr uint8_t kFinalGiyeok = 0xC2;
constexpr uint8_t kFinalNieun = 0xC5;
constexpr uint8_t kFinalRieul = 0xC9;
constexpr uint8_t kFinalMieum = 0xD1;
constexpr uint8_t kFinalBieup = 0xD3;
constexpr unsigned kInitialRieul = 7;

// The final of a digit's Korean name: 영 is read 공 only before units, so 0 counts as 빵's ㅂ.
constexpr uint8_t kDigitFinals[10] = {kFinalBieup, kFinalRieul,  kNoFinal,    kFinalMieum, kNoFinal,
                                      kNoFinal,    kFinalGiyeok, kFinalRieul, kFinalRieul, kNoFinal};

} // namespace

uint8_t getFinalClass(TextCode code) {
    if (hangul::isHangulCode(code)) {
        const unsigned initial = hangul::initialOf(code), medial = hangul::medialOf(code),
                       final = hangul::finalOf(code);
        if (medial == hangul::kMedialFill && final == hangul::kFinalFill && initial != hangul::kInitialFill)
            return initial == kInitialRieul ? kFinalRieul : kFinalGiyeok;
        return final == 0 ? kNoFinal : static_cast<uint8_t>(kFinalClassBase | final);
    }
    if (code >= kFirstHanjaCode) {
        if (spellEngine().options[kOptCheckHanja] == 0)
            return kUnknownFinal;
        const TextCode reading = getHanjaReading(code);
        return reading != 0 && hangul::isHangulCode(reading) ? getFinalClass(reading) : kUnknownFinal;
    }
    if (code >= '0' && code <= '9')
        return kDigitFinals[code - '0'];
    const TextCode lower = code >= 'A' && code <= 'Z' ? static_cast<TextCode>(code + 32) : code;
    if (lower >= 'a' && lower <= 'z') {
        switch (lower) {
        case 'l':
        case 'r':
            return kFinalRieul;
        case 'm':
            return kFinalMieum;
        case 'n':
            return kFinalNieun;
        default:
            return kNoFinal;
        }
    }
    return kUnknownFinal;
}

} // namespace qel
