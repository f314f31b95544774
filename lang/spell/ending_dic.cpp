// Endings: the longest ending at the start of a text (a final consonant of its last syllable may be
// left to what follows), and the analysis of an ending with its connective vowel into the kind of
// stem it may follow and the lists of stem classes it allows.
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/spell/affix_dics.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

constexpr int kMaxEndingBytes = 23;
constexpr int kMaxAnalysedBytes = 26;
constexpr uint8_t kInitialByte = 0x80;
constexpr uint8_t kMedialByte = 0xA0;
constexpr uint8_t kFinalByte = 0xC0;
constexpr uint8_t kNoFinalByte = 0xC1;

// The ending types a connective vowel comes with.
enum EndingType : int {
    kTypeEu = 8,       // 으 before it
    kTypeNeu = 9,      // 느 before it
    kTypeAeo = 10,     // 아 or 어 before it, or merged into the stem
    kTypeSeuOrEu = 11, // 스 (or 으 in 읍니다) before it
};

struct Connective {
    char32_t syllable;
    int type;
    int variant;
};
constexpr Connective kConnectives[] = {
    {U'느', kTypeNeu, 0}, {U'스', kTypeSeuOrEu, 0}, {U'아', kTypeAeo, 1}, {U'어', kTypeAeo, 2}, {U'으', kTypeEu, 0},
};

bool isBlankAt(const uint8_t* jamo, int i) {
    return jamo[i] == ' ' && jamo[i + 1] == 0xFE;
}

int lengthToBlank(const uint8_t* jamo) {
    int n = 0;
    while (jamo[n] != 0 && !isBlankAt(jamo, n))
        ++n;
    return n;
}

bool startsWithSyllable(const uint8_t* jamo, char32_t syllable) {
    const TextCode code = johabOfCodePoint(syllable);
    return jamo[0] == (kInitialByte | hangul::initialOf(code)) && jamo[1] == (kMedialByte | hangul::medialOf(code));
}

// The jamo bytes of 읍니다.
bool isEupnida(const uint8_t* jamo, int n) {
    constexpr char32_t kText[] = U"읍니다";
    std::array<TextCode, 4> codes{};
    for (std::size_t i = 0; i < 3; ++i)
        codes[i] = johabOfCodePoint(kText[i]);
    std::array<uint8_t, 10> bytes{};
    encodeJamoBytes(codes.data(), bytes.data(), 3);
    return n == 9 && std::memcmp(jamo, bytes.data(), 9) == 0;
}

bool standardFormKnown(const TextCode* codes, AffixDicState& d) {
    int number = 0;
    if (findStandardForm(kStandardFormEnding, codes, number) < 0)
        return false;
    d.standardNumber = number;
    return true;
}

} // namespace

int findEnding(const uint8_t* jamo, EndingInfo& out) {
    AffixDicState& d = spellEngine().endings;
    const int n = lengthToBlank(jamo);
    if (n < 1 || n > kMaxEndingBytes)
        return 0;
    const int padding = (jamo[0] & 0xE0) == kFinalByte ? 2 : (jamo[0] & 0xE0) == kMedialByte ? 1 : 0;
    std::array<TextCode, kMaxEndingBytes + 3> codes{};
    decodeJamoBytes(jamo, codes.data(), n);
    int syllables = 0;
    while (codes[static_cast<std::size_t>(syllables)] != 0)
        ++syllables;
    for (int k = syllables; k >= 1; --k) {
        std::array<TextCode, kMaxEndingBytes + 3> key{};
        std::copy_n(codes.begin(), k, key.begin());
        const TextCode last = key[static_cast<std::size_t>(k - 1)];
        for (const bool removeFinal : {false, true}) {
            if (removeFinal) {
                if (!hangul::isHangulCode(last) || hangul::finalOf(last) == hangul::kFinalFill)
                    break;
                key[static_cast<std::size_t>(k - 1)] =
                    hangul::makeCode(hangul::initialOf(last), hangul::medialOf(last), hangul::kFinalFill);
            }
            EndingInfo found;
            if (!lookUpEndingCodes(key.data(), k, found))
                continue;
            if ((found.flags & kEndingNonStandard) && !standardFormKnown(key.data(), d))
                continue;
            out = found;
            return std::min(k * 3 - padding - (removeFinal ? 1 : 0), n);
        }
    }
    return 0;
}

int analyseEnding(const uint8_t* jamo, EndingMatch& out) {
    AffixDicState& d = spellEngine().endings;
    out = EndingMatch{};
    if (jamo[0] == 0 || isBlankAt(jamo, 0))
        return 0;
    const int n = lengthToBlank(jamo);
    if (n < 1 || n > kMaxAnalysedBytes)
        return 0;
    if (d.lastLength == n && std::memcmp(d.lastBytes.data(), jamo, static_cast<std::size_t>(n)) == 0) {
        out = d.lastMatch;
        return d.lastTaken;
    }
    d.standardNumber = 0;
    const bool eupnida = isEupnida(jamo, n);
    EndingInfo info;
    int taken = 0;
    int variant = 0;
    bool connective = false;
    char32_t connectiveSyllable = 0;
    for (const Connective& c : kConnectives) {
        if (n < 2 || !startsWithSyllable(jamo, c.syllable))
            continue;
        const int skip = jamo[2] == kNoFinalByte ? 3 : 2;
        const int expected = c.syllable == U'으' && eupnida ? kTypeSeuOrEu : c.type;
        EndingInfo rest;
        const int restTaken = skip < n ? findEnding(jamo + skip, rest) : 0;
        if (restTaken > 0 && (rest.typeByte & kEndingTypeMask) == expected) {
            info = rest;
            taken = skip + restTaken;
            variant = c.variant;
            connective = true;
            connectiveSyllable = c.syllable;
        }
        break;
    }
    if (!connective) {
        taken = findEnding(jamo, info);
        variant = 0;
    }
    if (taken > 0 && eupnida) {
        std::array<TextCode, 4> codes{};
        decodeJamoBytes(jamo, codes.data(), n);
        out.nonStandard = 1;
        if (!standardFormKnown(codes.data(), d))
            taken = 0;
    }
    if (taken > 0) {
        const uint8_t flags = info.typeByte & static_cast<uint8_t>(~kEndingTypeMask);
        const auto list = [&info](int byte) { return classItems(info.classRecords[static_cast<std::size_t>(byte)]); };
        switch (info.typeByte & kEndingTypeMask) {
        case kTypeEu:
        case kTypeNeu:
        case kTypeSeuOrEu:
            // The stems that changed their final (들으면, 나으면) take only the connective 으: 느
            // and 스 follow the final kept (듣는다, 듣습니다). 읍니다, the old spelling of 습니다, is
            // read after the stems 습니다 or 으 would follow (들읍니다, 살읍니다) to be marked.
            // Without the connective the fourth record lists the stems that take the ending
            // straight after their final all the same.
            out.kind = static_cast<uint8_t>(flags | (connective ? 3 : 2));
            out.first =
                connective && connectiveSyllable != U'으' ? std::span<const uint8_t>{} : list(connective ? 1 : 0);
            out.second = connective && eupnida ? list(0) : list(2);
            out.afterFinal = connective ? std::span<const uint8_t>{} : list(3);
            break;
        case kTypeAeo:
            out.kind = static_cast<uint8_t>(flags | (variant == 0 ? 6 : variant == 1 ? 5 : 4));
            out.first = list(variant);
            out.second = variant == 0 ? std::span<const uint8_t>{} : list(3);
            break;
        default:
            out.kind = info.typeByte;
            out.first = list(0);
            break;
        }
        out.afterSubstantive = (info.flags & kEndingAfterSubstantive) != 0;
        out.nonStandard |= (info.flags & kEndingNonStandard) != 0;
    } else {
        out = EndingMatch{};
    }
    if (static_cast<std::size_t>(n) <= d.lastBytes.size()) {
        std::memcpy(d.lastBytes.data(), jamo, static_cast<std::size_t>(n));
        d.lastLength = n;
        d.lastMatch = out;
        d.lastTaken = taken;
    }
    return taken;
}

int lastEndingStandardNumber() {
    return spellEngine().endings.standardNumber;
}

} // namespace qel
