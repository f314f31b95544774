// The suggestion makers' shared pieces: codes and jamo bytes of a candidate, the option guard, the
// offer of a checked candidate, the standard-form rewrite rules, and the suggestions for a word
// marked non-standard. Internal to the suggestion makers (spell_suggestions.cpp,
// marked_suggestions.cpp).
#pragma once

#include "lang/spell/spell_engine_state.h"
#include "lang/spell/suggestions.h"

#include <algorithm>
#include <vector>

namespace qel::suggest {

using Codes = std::vector<TextCode>;
using JamoBytes = std::vector<uint8_t>;

inline bool option(int slot) {
    return spellEngine().options[static_cast<std::size_t>(slot)] != 0;
}

// Sets an option for the lifetime of the guard.
class OptionGuard {
public:
    OptionGuard(int slot, int32_t value) : m_slot(slot), m_old(spellEngine().options[static_cast<std::size_t>(slot)]) {
        spellEngine().options[static_cast<std::size_t>(slot)] = value;
    }
    OptionGuard(const OptionGuard&) = delete;
    OptionGuard& operator=(const OptionGuard&) = delete;
    ~OptionGuard() { spellEngine().options[static_cast<std::size_t>(m_slot)] = m_old; }

private:
    int m_slot;
    int32_t m_old;
};

inline bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isHanjaCode(TextCode c) {
    return c >= kFirstHanjaCode && c <= 0x7FFF;
}

inline TextCode syllable(char32_t c) {
    return johabOfCodePoint(c);
}

inline JamoBytes jamoOfCodes(const Codes& codes) {
    JamoBytes out(codes.size() * 3 + 1);
    encodeJamoBytes(codes.data(), out.data(), static_cast<int>(codes.size()));
    out.resize(codes.size() * 3);
    return out;
}

inline Codes codesOfJamo(const JamoBytes& bytes) {
    Codes out(bytes.size() + 1);
    JamoBytes terminated = bytes;
    terminated.push_back(0);
    decodeJamoBytes(terminated.data(), out.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::find(out.begin(), out.end(), 0) - out.begin()));
    return out;
}

// Adds a text (without terminator); false when the list is full.
inline bool offer(uint16_t mark, Codes text, int kind, int extra = 0) {
    text.push_back(0);
    return addSuggestion(mark, text.data(), nullptr, kind, extra) == 0;
}

inline int checkCodes(const Codes& text, int which) {
    Codes terminated = text;
    terminated.push_back(0);
    return checkCandidateCodes(terminated.data(), which);
}

// The typo generator's flags for a reported word: both analyses, the word itself left out.
inline constexpr int kTyposOfReportedWord = kCandidatePredicate | kCandidateSubstantive | kTypoOthersOnly;

// Whether the pattern's bytes stand in text at byte at.
bool matchesAt(const JamoBytes& text, std::size_t at, const JamoPattern& p);
// The text with the written pattern at byte at replaced by becomes.
JamoBytes replacedAt(const JamoBytes& text, std::size_t at, const JamoPattern& written, const JamoPattern& becomes);
// Offers the rewrites of the standard-form rules that the checker takes; false when the list is full.
bool applyRewriteRules(const Codes& word);

// State 3: the standard forms of a word's non-standard particle or ending, or the replacement
// forms of its information block, then the rewrite rules and the typos.
void suggestMarked(const Codes& word, const SpellResult& result, bool (*poll)());

} // namespace qel::suggest
