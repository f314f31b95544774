// The suggestion makers' shared pieces: jamo-byte patterns that may start on a vowel or a final
// (the letter of the syllable before), the standard forms of the non-standard particles and
// endings, and the candidate check every generator verifies its words with.
#pragma once

#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/spell/analyser.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

// Field values of single letters, by their compatibility jamo.
constexpr unsigned initialField(char32_t jamo) {
    for (unsigned i = 0; hangul::kInitialJamo[i]; ++i)
        if (hangul::kInitialJamo[i] == jamo)
            return i + 2;
    throw "not an initial consonant";
}
constexpr unsigned medialField(char32_t jamo) {
    return johab_literal_detail::kMedialField[jamo - hangul::kFirstVowelJamo];
}
constexpr unsigned finalField(char32_t jamo) {
    for (unsigned i = 0; hangul::kFinalJamo[i]; ++i)
        if (hangul::kFinalJamo[i] == jamo)
            return johab_literal_detail::finalField(i + 1);
    throw "not a final consonant";
}

// Jamo bytes of a pattern: a syllable gives its three bytes, a lone consonant a final byte, a lone
// vowel a medial byte, and '_' the byte of no final.
consteval JamoPattern affixOf(std::u32string_view text) {
    JamoPattern p;
    const auto put = [&p](unsigned byte) {
        p.bytes[static_cast<std::size_t>(p.length++)] = static_cast<uint8_t>(byte);
    };
    for (char32_t cp : text) {
        if (cp == U'_') {
            put(kJamoByteNoFinal);
        } else if (cp >= hangul::kFirstVowelJamo && cp <= U'ㅣ') {
            put(kJamoByteMedial | medialField(cp));
        } else if (cp >= U'ㄱ' && cp < hangul::kFirstVowelJamo) {
            put(kJamoByteFinal | finalField(cp));
        } else {
            const uint16_t code = johabOfCodePoint(cp);
            put(kJamoByteInitial | hangul::initialOf(code));
            put(kJamoByteMedial | hangul::medialOf(code));
            put(kJamoByteFinal | hangul::finalOf(code));
        }
    }
    return p;
}

// A non-standard particle or ending with its standard form (empty: the part is dropped).
struct StandardFormRow {
    JamoPattern written;
    JamoPattern standard;
};
// Row n (0-based) of the particle (kind 100) or ending (101) table; null outside.
const StandardFormRow* standardFormRow(int kind, int row);

// 98 both analyses, 110 substantive only, 118 predicate only, 0 none: the analyses of the jamo
// bytes that cover them whole without remarks, of those which allows (1 predicate, 2 substantive).
inline constexpr int kCandidatePredicate = 1;
inline constexpr int kCandidateSubstantive = 2;
int checkCandidate(const uint8_t* jamo, int which);
// checkCandidate on codes (0-terminated); 0 for words the analyser cannot take.
int checkCandidateCodes(const TextCode* codes, int which);

// A predicate stem of a category (jamo bytes, its last syllable open or not) put before the ending
// that tail holds, as it was written after another stem (afterOpen: that stem's last syllable is
// open): the forms the stem's class conjugates to, likeliest first. joinPiece puts the joining
// syllables of a stem-forming category (하, 스러, ...) after the stem; without it the tail is taken
// to begin with them.
std::vector<std::vector<uint8_t>> inflectStem(std::span<const uint8_t> stem, uint8_t category, bool joinPiece,
                                              std::span<const uint8_t> tail, bool afterOpen);

// A word whose short stem (갖, 딛, 머물, 서툴) was written before an ending that begins with a
// vowel, which only its long stem takes: the long stem's forms with that ending (갖으므로 is
// 가지므로, 갖어서 가져서, 머물었다 머물렀다), likeliest first; for 스런 written after a stem of
// -스럽다, its full form (갑작스런 is 갑작스러운); empty for any other word.
std::vector<std::vector<uint8_t>> inflectLongStem(std::span<const uint8_t> word);

// Whether a category's stem changes its letters with the ending (the irregular classes, and the
// stem-forming categories whose suffix does).
bool conjugatesIrregularly(uint8_t category);

// Message kinds of the suggestion items.
enum SuggestionMessage : int {
    kMessageFromInfo = 1,
    kMessageSpacing = 2,
    kMessageTypo = 3,
    kMessageParticlePair = 4,
    kMessageHanja = 5,
    kMessageIHi = 6,
    kMessageStandardParticle = 7,
    kMessageStandardEnding = 8,
    kMessageRepeated = 11,
    kMessageCompound = 12,
    kMessageSentenceMark = 13,
    kMessageConfusableInfo = 15,
    kMessageAuxiliary = 18,
};

class LoanDic;

// The typo generator's flag bits: the analyses a candidate may pass with, and loanword mode.
inline constexpr int kTypoLoanwords = 4;
// The word itself is not offered even when a candidate check takes it (it was reported).
inline constexpr int kTypoOthersOnly = 8;
inline constexpr int kMaxLoanCodes = 20;
// Adds the typo candidates of a word of length codes to the list being built; stops on a full list
// or a true poll.
void generateTypos(const TextCode* word, int length, int flags, bool (*poll)(), LoanDic* loans = nullptr);

// The loanword dictionary "dulonmal.dic": index records (the first key of each page), pages of
// keys with the offsets of their word records, and the records' texts in the syllable prefix code.
inline constexpr std::size_t kLoanRecordBytes = 128;
inline constexpr char kLoanDicName[] = "dulonmal.dic";
class LoanDic {
public:
    LoanDic() = default;
    LoanDic(const LoanDic&) = delete;
    LoanDic& operator=(const LoanDic&) = delete;
    ~LoanDic() { close(); }
    // Opens the file and reads its index; false when it is missing or damaged.
    bool open(const char* path);
    void close();
    // The record of the key (a Johab byte string): its spellings, variants and notes joined as
    // "a,b/c,d/e/f"; false when the key is not there or a read comes short.
    bool find(std::span<const uint8_t> key, std::vector<TextCode>& text);

private:
    bool readPage(int page);
    int m_fd = -1;
    int m_count = 0;
    std::size_t m_recordSize = 0;
    std::size_t m_pageSize = 0;
    std::vector<std::vector<uint8_t>> m_firstKeys;
    std::vector<uint8_t> m_page;
    int m_pageInMemory = -1;
};

// The loanword suggestions of a word (all Hangul or all English letters, at most 20 codes) added
// to the list being built; the dictionary is opened and closed here.
void suggestLoanwords(const TextCode* word, int length, bool (*poll)());
// Adds the loanword record of a candidate when the dictionary has one: 0, or -1 for a full list.
int tryLoanCandidate(LoanDic& dic, const TextCode* candidate);

// The words that a spelling by the sound (굳이 written 구지, 수캐 written 숫개, 바뀌었다 contracted
// to 바꼈다), a slip on the two-set keyboard (two keys swapped, Shift missed or held, a key struck
// twice) or a key left out makes of a word of at most 10 codes, each handed to tryOne
// (0-terminated) in that order until it returns true; true when one did. The candidates are not
// checked here.
bool forEachSoundSpelling(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne);
bool forEachKeySlip(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne);
bool forEachDroppedKey(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne);

// The candidate the typo generator is about to try (0-terminated), for a poll callback to see.
const TextCode* currentTypoCandidate();

} // namespace qel
