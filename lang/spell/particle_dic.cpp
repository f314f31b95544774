// Particles: the particle at the start of a text (blanks inside it with the spacing option), the
// cache of the last one, and whether a particle agrees with the final sound before it.
#include "lang/spell/affix_dics.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

// Reads a particle off the front of jamo bytes and tells whether it suits the sound before it.
// findParticle gathers the bytes, tries the cached last text in the shared particles state, then
// looks the text up and returns how many input bytes it took. checkParticleAgreement takes the
// particle as codes or as jamo bytes and passes its agreement type and the preceding final to
// agreesWithFinal. It also leaves the number of a standard form in the shared state, where
// lastParticleStandardNumber reads it until the next check resets it.
constexpr int kMaxParticleBytes = 29;
constexpr uint8_t kNoFinal = 0xC1;
constexpr uint8_t kFinalRieul = 0xC9;
constexpr uint8_t kUnknownFinal = 0xDE;

// The tests run left to right, so a terminating zero stops them before the bytes behind it are
// read.
bool isBlankAt(const uint8_t* jamo, int i) {
    return jamo[i] == ' ' && jamo[i + 1] == 0xFE && jamo[i + 2] == 0xFF;
}

// Looks up the particle of n jamo bytes (no blanks).
bool lookUpParticleBytes(const uint8_t* bytes, int n, ParticleInfo& out) {
    std::array<TextCode, kMaxParticleBytes + 3> codes{};
    decodeJamoBytes(bytes, codes.data(), n);
    int length = 0;
    while (length < static_cast<int>(codes.size()) && codes[static_cast<std::size_t>(length)] != 0)
        ++length;
    return lookUpParticleCodes(codes.data(), length, out);
}

} // namespace

int findParticle(const uint8_t* jamo, ParticleInfo& out) {
    AffixDicState& d = spellEngine().particles;
    const bool spacing = spellEngine().options[kOptSpacing] != 0;
    // The bytes without blanks; a blank ends the particle unless the spacing option is on.
    std::array<uint8_t, kMaxParticleBytes + 1> bytes{};
    int n = 0, scanned = 0, firstBlank = -1, beforeFirstBlank = 0;
    while (jamo[scanned] != 0) {
        if (isBlankAt(jamo, scanned)) {
            if (!spacing)
                break;
            if (firstBlank < 0) {
                firstBlank = scanned;
                beforeFirstBlank = n;
            }
            scanned += 3;
            continue;
        }
        // The thirtieth byte outside blanks refuses the whole text, which keeps the last slot of
        // bytes zero as a terminator.
        if (n >= kMaxParticleBytes)
            return 0;
        bytes[static_cast<std::size_t>(n++)] = jamo[scanned++];
    }
    if (n == 0)
        return 0;
    // The cache is keyed by the text as given, the spacing option with it.
    const bool cacheable = scanned < static_cast<int>(d.lastBytes.size());
    // Twelve bytes are kept as 12 or, with spacing on, as 1012, so an answer found under one
    // setting is not given under the other.
    const int key = scanned + (spacing ? 1000 : 0);
    if (cacheable && d.lastLength == key &&
        std::memcmp(d.lastBytes.data(), jamo, static_cast<std::size_t>(scanned)) == 0) {
        out = d.lastParticle;
        return d.lastTaken;
    }
    int taken = 0;
    ParticleInfo found;
    // For 6 bytes, a blank and 3 more, all 9 are tried first and a match takes 12, the blank
    // included; failing that, the 6 before the blank are tried and a match takes 6.
    if (lookUpParticleBytes(bytes.data(), n, found))
        taken = scanned;
    else if (firstBlank >= 0 && beforeFirstBlank > 0 && lookUpParticleBytes(bytes.data(), beforeFirstBlank, found))
        taken = firstBlank;
    if (taken == 0)
        found = ParticleInfo{};
    // Misses are cached as well, with 0 taken and an empty particle.
    if (cacheable) {
        std::memcpy(d.lastBytes.data(), jamo, static_cast<std::size_t>(scanned));
        d.lastLength = key;
        d.lastParticle = found;
        d.lastTaken = taken;
    }
    out = found;
    return taken;
}

// Gives value when the particle may follow that final and -1 when not; an unknown final passes for
// every type. After ㄹ, kAgreeNoFinalOrRieul gives value and kAgreeFinalNotRieul gives -1.
int agreesWithFinal(int type, uint8_t finalClass, int value) {
    if (finalClass == kUnknownFinal)
        return value;
    const bool hasFinal = finalClass != kNoFinal;
    bool agrees = false;
    switch (type) {
    case kAgreeAny:
        agrees = true;
        break;
    case kAgreeNoFinal:
        agrees = !hasFinal;
        break;
    case kAgreeFinal:
        agrees = hasFinal;
        break;
    case kAgreeNoFinalOrRieul:
        agrees = !hasFinal || finalClass == kFinalRieul;
        break;
    case kAgreeFinalNotRieul:
        agrees = hasFinal && finalClass != kFinalRieul;
        break;
    default:
        break;
    }
    return agrees ? value : -1;
}

// Gives 1 when the particle agrees, -1 when it does not, and 0 when the text is no known particle
// or is a non-standard one without a standard form.
int checkParticleAgreement(const TextCode* particle, const uint8_t* jamo, TextCode preceding) {
    AffixDicState& d = spellEngine().particles;
    d.standardNumber = 0;
    std::array<TextCode, kMaxParticleBytes + 3> text{};
    int n = 0;
    if (particle) {
        while (particle[n] != 0 && n < kMaxKeyCodes)
            ++n;
        std::copy_n(particle, n, text.begin());
    } else {
        int bytes = 0;
        while (jamo[bytes] != 0 && !isBlankAt(jamo, bytes))
            ++bytes;
        if (bytes == 0 || bytes > kMaxParticleBytes)
            return 0;
        decodeJamoBytes(jamo, text.data(), bytes);
        while (text[static_cast<std::size_t>(n)] != 0)
            ++n;
    }
    ParticleInfo found;
    if (!lookUpParticleCodes(text.data(), n, found))
        return 0;
    if (found.nonStandard) {
        int number = 0;
        if (findStandardForm(kStandardFormParticle, text.data(), number) < 0)
            return 0;
        d.standardNumber = number;
    }
    return agreesWithFinal(found.classByte & kAgreementTypeMask, getFinalClass(preceding), 1);
}

int lastParticleStandardNumber() {
    return spellEngine().particles.standardNumber;
}

} // namespace qel
