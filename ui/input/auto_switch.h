// Automatic Hangul/English switching: the last word's keystrokes retyped through the other keyboard
// of the toggle pair, both versions scored (English by letter trigrams, Korean by syllable
// validity), the word replaced when the other version is clearly the better one; the manual retype
// (Alt+=); and the check whether Latin keystrokes were meant as Hangul, composed apart from the
// editor's composer.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kTrigramBuckets = 104;
inline constexpr const char* kTrigramFileName = "engtri.dat";
// The file: this magic, 105 little-endian 16-bit bucket starts, then start[104] sorted low bytes.
inline constexpr std::string_view kTrigramMagic = "QELTRI01";

// Valid lower-case English letter trigrams: the code c1 x 1024 + c2 x 32 + c3 (letters as 0-25) in
// 104 buckets by code / 256, each a sorted list of the codes' low bytes.
struct TrigramTable {
    std::array<uint16_t, kTrigramBuckets + 1> start{};
    std::vector<uint8_t> lowBytes;
    bool loaded = false;
};

// Services of the editor and the quick correction; null members answer "nothing" (0, false, -1).
struct AutoSwitchHooks {
    // The text of the cursor's paragraph from index `start` to the cursor; the count written.
    int (*textBeforeCursor)(int start, TextCode* out, int max) = nullptr;
    // Replaces the `count` codes before the cursor by `n` codes; true on success.
    bool (*replaceBeforeCursor)(int count, const TextCode* codes, int n) = nullptr;
    // Insert mode, the cursor to `start`, `count` codes deleted there; true on success.
    bool (*deleteAt)(int start, int count) = nullptr;
    // The quick-correction suffix rules: >= 0 when a rule matches the word's end, with the lengths
    // of its English and its Korean form.
    int (*lookupQcorrTail)(const TextCode* text, int length, int& englishLength, int& koreanLength) = nullptr;
    // The quick-correction dictionary: >= 0 when the word is an entry.
    int (*lookupQcorrWord)(const TextCode* text, int length) = nullptr;
};

struct AutoSwitchState {
    TrigramTable trigrams;
    bool trigramsTried = false;
    AutoSwitchHooks hooks;
};

// One per program: the language switch while typing uses one trigram table for every window.
extern AutoSwitchState g_autoSwitch;

void resetAutoSwitch();
void setAutoSwitchHooks(const AutoSwitchHooks& hooks);

// Reads a trigram file; false (the table left unloaded) when it is missing, short, long, or its
// starts or lists are out of order.
bool loadTrigramTable(std::string_view path, TrigramTable& table);
// The table of the dictionary directory, read on first use.
const TrigramTable& englishTrigrams();
bool isEnglishTrigram(const TrigramTable& table, char c1, char c2, char c3);

inline constexpr int kRetypeMax = 2 * 101 + 2;

// Retypes the last word's keys (and a closing blank) through the other keyboard of pair A into
// out; the number of characters produced without the closing blank, 0 outside pair A.
int retypeWordKeys(std::array<int, kRetypeMax>& out);
// At a word's end (the code that ended it) and on the keyboard toggle: 1 when the word was retyped
// and the keyboard switched.
int autoSwitchHanEng(int endingCode);
int decideAutoSwitch(const TextCode* typed, int typedLength, int& typedWordLength, const TextCode* retyped,
                     int retypedLength, int& retypedWordLength, int endingCode, bool threeSet);
// A percentage of bad positions, or -100 (certainly fine), -150 (nothing to judge).
int scoreWord(bool hangul, const TextCode* text, int length, int& bad, bool threeSet);
int findWordStart(const TextCode* text, int length, bool threeSet, int& wordLength);
// Alt+=: deletes the word typed and replays its keys, to be typed again in the other keyboard.
bool retypeLastWord();

// Latin keystrokes to Hangul codes by the 2-set or 3-set layout (at most `maxSyllables`), composed
// as typed (letters case-swapped when most are capitals); false when the syllables do not look
// meant (see looksMeant in the source).
bool convKeysToHangul(std::string_view keys, std::vector<TextCode>& out, bool threeSet, int maxSyllables);
// How many of the last keystrokes made the syllable (1-6; 1 when none fits).
int keysOfSyllable(const char* keys, int count, bool threeSet, TextCode syllable);

// Whether a code counts as part of a word for the switching (Hangul, letters, and with the 3-set
// the digits and the punctuation keys that type jamo there).
bool isSwitchWordCode(TextCode code, bool threeSet);

} // namespace qel
