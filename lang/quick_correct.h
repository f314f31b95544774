// Quick correction: the dictionary "qcorrect.dic" of wrong and right texts in three groups (suffix
// rules, Latin words, other words), its loading, saving and editing, the look-ups that replace a
// word as the user ends it, and the ".QCR" text exchange of the list dialog.
#pragma once

#include "base/error_state.h"
#include "base/text_code.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline constexpr int kQcorrTextCodes = 16; // 15 codes and the terminating 0
inline constexpr int kQcorrMaxCodes = kQcorrTextCodes - 1;
inline constexpr int kQcorrOldTextCodes = 11; // versions 1.0 and 1.5
inline constexpr int kQcorrHeaderSize = 128;
inline constexpr int kQcorrEntrySize = 68;
inline constexpr int kQcorrOldEntrySize = 48;
inline constexpr int kQcorrMagicSize = 48;
inline constexpr const char* kQcorrFileName = "qcorrect.dic";
// The magic: this text, then the bytes 1A 11 22 11 12, zeros to the end of the field.
inline constexpr std::string_view kQcorrMagicText = "QEL QCorrect Dictionary File v1.6";
inline constexpr int kQcorrLookupLimit = 79; // spans this long or longer are not looked up
inline constexpr int kQcorrQcrLineBytes = 150;
inline constexpr int kQcorrQcrTextBytes = 70;

enum QcorrGroup : int { kQcorrSuffixes = 0, kQcorrLatin = 1, kQcorrOther = 2 };

// "qcrtsemi.dic" (dictionary directory, read only): Hangul words as the keys that type them on the
// 2-set and the 3-set keyboard, stored backwards, so that the end of a word typed on the English
// layout by mistake is found and turned into Hangul. Each section is a first-unit index and a trie
// of 4-byte nodes over pairs of keys, both scrambled as the spelling engine's tables.
inline constexpr const char* kQcorrSemiFileName = "qcrtsemi.dic";
inline constexpr int kQcorrSemiHeaderSize = 128;
inline constexpr int kQcorrSemiMagicSize = 54;
// The magic: this text, then the bytes 1A 11 22 11 22, zeros to the end of the field.
inline constexpr std::string_view kQcorrSemiMagicText = "QEL QCorrect Semi Dictionary File v1.6";
inline constexpr int kQcorrSemiCountFields = 15;
inline constexpr int kQcorrSemiOffsetFields = 5;
// The counts hold the sections' trie sizes from field 5 and their index sizes from field 10, in
// 4-byte units; the offsets the sections' places from field 0. Other fields are not read.
inline constexpr int kQcorrSemiTrieSizeField = 5;
inline constexpr int kQcorrSemiIndexSizeField = 10;
enum QcorrSemiSection : int { kQcorrSemiTwoSet = 0, kQcorrSemiThreeSet = 1, kQcorrSemiSections = 2 };
inline constexpr int kQcorrSemiWordLimit = 80; // words this long or longer are not looked up
inline constexpr int kQcorrSemiMaxCodes = 14;  // the most Hangul codes a found tail becomes

struct QcorrSemiHeader {
    std::array<uint16_t, kQcorrSemiCountFields> counts{};
    std::array<uint32_t, kQcorrSemiOffsetFields> offsets{};
};

// One section of the semi dictionary in memory, descrambled.
struct QcorrSemiDic {
    int section = -1;    // the section last read, -1 none
    bool usable = false; // it was read whole
    std::vector<uint8_t> index;
    std::vector<uint8_t> trie;
};

// Latin keys to Hangul by the 2-set or the 3-set layout, at most `maxCodes` codes; false when the
// keys do not make syllables. The input method owns the conversion and hands it down.
using QcorrKeyConverter = bool (*)(std::string_view keys, std::vector<TextCode>& out, bool threeSet, int maxCodes);

// One pair. The lengths do not count a leading "-"; the texts are 0-terminated.
struct QcorrEntry {
    uint16_t wrongLength = 0;
    std::array<TextCode, kQcorrTextCodes> wrong{};
    uint16_t rightLength = 0;
    std::array<TextCode, kQcorrTextCodes> right{};
};

using QuickCorrectObserver = void (*)();

struct QcorrDic {
    std::vector<QcorrEntry> entries;
    uint16_t suffixEnd = 0; // entries before it are suffix rules
    uint16_t latinEnd = 0;  // entries from suffixEnd up to it are Latin words
    uint16_t reserved = 0;  // carried from load to save
    bool changed = false;
    bool textOrder = false;  // the suffix rules sorted by their texts (while the list is open)
    QcorrEntry current;      // the entry applied last; wrongLength 0 when none
    int currentIndex = -1;   // its index when it came from the dictionary
    TextCode switchCode = 0; // the code that decides the input mode after the last replacement
    QuickCorrectObserver observer = nullptr;
    bool listOpen = false; // the list dialog is open
    QcorrSemiDic semi;
    QcorrKeyConverter keysToHangul = nullptr; // null: no semi look-up
    // Why the last load passed over a file it found (the file named, code kErrNone when it passed
    // over none): start-up says it once its messages have their place.
    ErrorState unread;
};

// One per program: the quick-correction list is the user's, applied while typing in either window.
extern QcorrDic g_qcorr;

void resetQuickCorrect();

// Sees every correction request of the typing (tests count them); null: none.
void setQuickCorrectObserver(QuickCorrectObserver observer);
void noteQuickCorrectRequest();

// Settings: 0 quick correction on, 1 beep on correction, 2 automatic Hangul/English switching.
int getQcorrOption(int n);
void setQcorrOption(int n, int value);

// Reads "qcorrect.dic" from the user directory, else the dictionary directory. 0 when loaded or
// absent; -1 when a file found is damaged, foreign or no regular file: the file is kept as it is,
// the installation's list takes the place of a user's file that cannot be read (the dictionary
// stays empty when that cannot be read either), and why the first such file was passed over is
// left in g_errorState and in g_qcorr.unread.
int loadQcorrDic();
// Reads one file; false (the dictionary empty) when it is damaged or foreign.
bool readQcorrFile(const std::string& path, QcorrDic& dic);
// Parses the bytes of a file into the dictionary; false (the dictionary empty) when damaged.
bool parseQcorrBytes(const uint8_t* bytes, std::size_t size, QcorrDic& dic);
// The bytes of the current version's file.
std::vector<uint8_t> qcorrFileBytes(const QcorrDic& dic);
// Replaces the file safely; false with the error code set, the old file untouched.
bool writeQcorrFile(const std::string& path, const QcorrDic& dic);
// At exit: saves to the user directory when changed and empties the dictionary. False when a
// needed save failed (the error code set).
bool closeQcorrDic();

// The header of "qcrtsemi.dic"; unpacking fails on short bytes or a wrong magic.
std::array<uint8_t, kQcorrSemiHeaderSize> packQcorrSemiHeader(const QcorrSemiHeader& header);
bool unpackQcorrSemiHeader(std::span<const uint8_t> bytes, QcorrSemiHeader& header);
// Takes one section (QcorrSemiSection) out of the bytes of a whole file, descrambled; false (the
// section emptied) when the file is foreign or too short for it.
bool parseQcorrSemiBytes(std::span<const uint8_t> bytes, int section, QcorrSemiDic& semi);
void setQcorrKeyConverter(QcorrKeyConverter convert);

int getQcorrCount();
QcorrGroup qcorrGroupOf(const TextCode* wrong);
// Whether the pair may be added; sets error state 80 when not and `report` is set.
bool isValidQcorrPair(const TextCode* wrong, const TextCode* right, bool report);
// Adds or replaces the pair: its index, or -1 when it was refused.
int addQcorrPair(const TextCode* wrong, const TextCode* right, bool report = true);
bool delQcorrItem(int n);
// Sorts the suffix rules by their texts (the list's order) or back into suffix order.
void sortQcorrSuffixes(bool byText);
// The first entry whose wrong text begins with the text ("-" first: the suffix rules only); -1.
int findQcorrPrefix(const TextCode* text);

// The list item of entry n: the wrong text padded to 248 pixels, then the right text.
void getQcorrItem(int n, TextCode* out, int size);
void fmtQcorrTitle(char* out, int size);

// The word (n codes, no blank) as quick correction would write it when typed: the longest pair that
// begins it (a particle after it fitted), else a suffix rule at its end, whatever the options say;
// false when no pair changes it.
bool quickCorrectionOfWord(const TextCode* word, int n, std::vector<TextCode>& out);
// At a word end: text is the span back to the previous word boundary and end the codes up to the
// cursor. 1 with out holding the replacement and start/length the replaced part of text; 0 when
// nothing is replaced.
int applyQuickCorr(const TextCode* text, int end, TextCode* out, int max, int& start, int& length);
// The suffix rules against the word's end, then (automatic Hangul/English switching on, tail limit
// 0) the semi dictionary, whose made-up entry has the keys' count as wrong length and "-" and
// their Hangul as right text: 0 with the match in entry, -1 for none.
int lookupQcorrTail(const TextCode* word, int n, QcorrEntry& entry, int tailLimit);
// The dictionary for a whole word: 1 found (start/length the matched part), -2 not found, -1 for
// an empty dictionary or a text of 79 codes or more.
int lookupQcorrWord(const TextCode* text, int n, int& start, int& length);

// ".QCR" lines: the pair of one line (false for a line without "|"), and the line of entry n in
// Johab without its line end (empty when the conversion gives nothing).
bool parseQcrLine(std::string_view line, std::vector<TextCode>& wrong, std::vector<TextCode>& right);
std::string qcrLineOf(int n);
// Splits the bytes of a ".QCR" file, or of a ".usr" word list, into lines as their imports read
// them: bytes below 32 dropped, a line ended by "\n" or after 150 kept bytes.
std::vector<std::string> splitQcrLines(std::string_view bytes);

} // namespace qel
