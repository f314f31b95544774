// The thesaurus "hanth.dic": a compressed dictionary of Korean headwords opened in Hangul key
// mode, whose entries list up to ten senses, each with part-of-speech letters and lists of related
// words. This is the one way to the file, the clean-up of an entry's text and the parser that
// turns it into a fixed result block.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qel {

inline constexpr int kThesSlotCodes = 27; // a text slot: 27 codes and a 0
inline constexpr int kThesSenses = 10;
inline constexpr int kThesListWords = 10;
inline constexpr int kThesMarks = 10;
inline constexpr int kThesLists = 8; // A to H
inline constexpr const char* kThesaurusFile = "hanth.dic";

using ThesSlot = std::array<TextCode, kThesSlotCodes + 1>;

// The lists of related words, in the order of their counts.
enum ThesList : int {
    kThesSimilar = 0,  // A
    kThesOpposite = 1, // B
    kThesConsult = 2,  // C
    kThesOtherD = 3,   // D
    kThesWeightE = 4,  // E: words that differ by vowel weight, first kind
    kThesWeightF = 5,  // F: second kind
    kThesOtherG = 6,   // G
    kThesOtherH = 7,   // H
};

struct ThesSense {
    ThesSlot headword{};
    ThesSlot heading{};
    ThesSlot note{};
    uint16_t markCount = 0;
    std::array<uint16_t, kThesLists> wordCounts{};
    std::array<TextCode, kThesMarks> marks{}; // capital letters A-Z or "f"
    std::array<std::array<ThesSlot, kThesListWords>, kThesLists> lists{};
};

using ThesResult = std::array<ThesSense, kThesSenses>;

class Dictionary;

// One opened thesaurus file; the window that shows it holds it while it is open.
class Thesaurus {
public:
    Thesaurus();
    ~Thesaurus();
    Thesaurus(const Thesaurus&) = delete;
    Thesaurus& operator=(const Thesaurus&) = delete;

    // Opens the file at path (another one open before is closed); false when it cannot be read as
    // a compressed dictionary.
    bool open(const std::string& path);
    void close();
    bool isOpen() const;
    // Whether the word is not empty and the thesaurus places it (its entry becomes current).
    bool find(const TextCode* word);
    // Finds the word and parses its entry into result (zeroed first): the number of senses, 0 when
    // it is not found or the headword is empty.
    int read(const TextCode* word, ThesResult& result);

private:
    std::unique_ptr<Dictionary> m_dict;
};

// Cleans an entry's text in place, up to the Hangul end code or a 0, and ends it with 0: the quote,
// bracket and "f" codes become their plain characters, a part from code 13334 through 13335 (and a
// "." after it) goes, code 13412 moves in front of the Hangul and Hanja run before it, and the
// codes 0x36B1-0x36F5 and 0x3800-0x3FFF are dropped.
void cleanThesText(TextCode* text);

// Skips blanks; with a non-empty `after` moves past the first code of it (none: out is empty);
// then copies codes into out (cut at its slot) until a code of `until` or the end, and returns the
// position of that code. With both sets empty it only skips blanks. The sets are byte strings.
const TextCode* scanThesField(const TextCode* text, const char* after, ThesSlot& out, const char* until);

// Parses a cleaned entry text (the sense lines after the headword's line) into result: at most 10
// senses, each with the headword, its heading, note, marks and lists. Returns the senses.
int parseThesEntry(const TextCode* headword, const TextCode* text, ThesResult& result);

} // namespace qel
