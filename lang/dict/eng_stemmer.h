// The English stemmer of the dictionary window: reduces a word to a form the open English-Korean
// dictionary holds by stripping prefixes and inflectional and derivational suffixes, undoing the
// spelling changes that go with them (a dropped final e, y turned into i, a doubled consonant).
// Every candidate is tested by the caller's exact look-up; the first one found wins.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qel {

// Whether a lower-case candidate is a headword of the open dictionary.
using StemLookup = std::function<bool(std::string_view)>;

// Words of more letters than this are cut before the rules run.
inline constexpr std::size_t kStemWordMax = 99;

// Reduces the word; true when a candidate was found, which `stem` then holds (lower case). A
// one-letter word is looked up and gives true whatever the look-up says. A capital first letter
// is remembered for the rules that take it (Boston from Bostonian).
bool stemEngWord(std::string_view word, const StemLookup& found, std::string& stem);

// Whether letters form a short stem: consonants, one vowel, then a final consonant other than w
// and x (hop, but not hope, hoop or show).
bool isShortCvc(std::string_view letters);

} // namespace qel
