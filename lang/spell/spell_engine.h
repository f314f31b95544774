// The spelling engine: a Korean word checker with its dictionaries, analyser and suggestion makers,
// reached only through the operations of this header. Its state (callbacks, options, the open
// dictionaries and their caches) lives inside lang/spell (spell_engine_state.h); resetProgramState
// gives it back through resetSpellEngine.
// Operations whose dictionaries or generators are not built yet answer their failure value.
#pragma once

#include "base/text_code.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/syll_prefix_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel {

// --- Host callbacks. The path buffer holds at least kSpellPathSize bytes.

inline constexpr std::size_t kSpellPathSize = 256;
using SpellAllocFn = void* (*)(int32_t size);
using SpellReallocFn = void* (*)(void* block, int32_t size);
using SpellFreeFn = void (*)(void* block);
// Writes the 0-terminated file name of a dictionary slot into the buffer (size bytes); returns it.
using SpellPathFn = char* (*)(int slot, char* buffer, std::size_t size);

// Dictionary slots the path callback answers.
enum SpellSlot : int {
    kSlotMainDic = 0,
    kSlotInfo = 1,
    kSlotEndings = 2,
    kSlotParticles = 3,
    kSlotUserDic = 4,
    kSlotEnglish = 5,
    kSlotLoanwordDir = 6,
    kSlotSupplementalDir = 7,
    kSlotWarning = 8,
    kSlotHelp = 9,
    kSlotReplaceBuffer = 10,
    kSlotMarkDic = 11,
};
inline constexpr int kSpellSlotCount = 12;

// 0, or -1 for a null callback (the old one stays).
int setSpellAllocFn(SpellAllocFn fn);
int setSpellReallocFn(SpellReallocFn fn);
int setSpellFreeFn(SpellFreeFn fn);
int setSpellPathFn(SpellPathFn fn);

// --- Options.

enum SpellOption : int {
    kOptCompoundNouns = 0,
    kOptAuxiliaryPredicates = 1,
    kOptSpacing = 2,
    kOptAdverbIHi = 3,
    kOptRepeatedUnits = 4,
    kOptEnglishParticle = 5,
    kOptBeep = 6,
    kOptAutoRun = 7,
    kOptConfusable = 8,
    kOptCheckHangul = 9,
    kOptCheckHanja = 10,
    kOptCheckEnglish = 11,
};
inline constexpr int kSpellOptionCount = 12;
inline constexpr std::array<int32_t, kSpellOptionCount> kSpellOptionDefaults = {0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1};

// 0, or -1 for an index outside 0-11 (nothing changes).
int setSpellOption(int index, int32_t value);
int getSpellOption(int index, int32_t& value);

// While set (the start), failing file and word operations also set ErrorState: 74 for a damaged
// dictionary, 80 for a word that may not be stored, 101 for a word the dictionaries know already.
void setSpellErrorReport(bool on);
bool isSpellErrorReport();
// Sets ErrorState to the code when reporting is on.
void reportSpellError(int code);
// The same for a file found damaged (74, or 71 for the English word list): the message names the
// file at `path`, whatever the engine opened after it.
void reportSpellFileError(int code, const char* path);
// The same for the file of a dictionary slot.
void reportSpellSlotError(int code, int slot);
// The engine's own error codes besides 74 and 80.
inline constexpr int kErrSpellDicFull = 81;    // the user dictionary holds 65,535 records
inline constexpr int kErrSpellKnownWord = 101; // the dictionaries know the word already

// --- Records.

// A dictionary entry decoded (from any dictionary).
enum DicSource : uint8_t {
    kFromMainDic = 0,
    kFromUserDic = 1,
    kFromSupplemental = 2,
    kFromNumber = 3,
    kFromReplaceBuffer = 4,
};
struct DicEntryInfo {
    uint8_t source = kFromMainDic;
    uint32_t stemLength = 0; // codes of the matched stem (the stem look-up fills it)
    int32_t confusableLevel = 0;
    int32_t categoryCount = 0;
    std::array<uint8_t, kMaxCategories> categories{}; // bit 7: a non-standard form of the category
    int32_t markCount = 0;
    std::array<uint8_t, kMaxEntryMarks> marks{};
    std::array<uint32_t, kMaxEntryItems> infoOffsets{}; // one per kept category item
};

// One analysis of a word in jamo bytes.
struct SpellAnalysis {
    int32_t stemEnd = 0;
    DicEntryInfo entry;
    int32_t categoryIndex = 0;
    uint8_t category = 0;
    int32_t derivedEnd = 0;
    uint8_t derivedCategory = 0;
    int32_t particleStart = 0;
    int32_t particleLength = 0;
    int32_t covered = 0; // jamo bytes; 0 = no analysis
    int32_t kind = 0;    // 2 substantive, 3 predicate
    int32_t currentKind = 0;
    int32_t copula = 0;
    int32_t remarks = 0; // bit 0 remarked stem, bit 1 non-standard particle, bit 2 non-standard ending; -2
    int32_t restorationStart = 0;
    int32_t restorationLength = 0;
    int32_t restorationPlace = 0;
    int32_t restorationSyllable = 0;
    std::array<uint8_t, 15> restoredBytes{};
    int32_t nonStandardNumbers = 0;
    uint8_t unitOffset = 0;
};

// One reported word.
enum SpellState : int32_t {
    kStateMisspelt = 1,
    kStateSpacing = 2,
    kStateMarked = 3,
    kStateAdverbIHi = 4,
    kStateTooLong = 5,
    kStateRepeated = 6,
    kStateNoBlankAfterMark = 7,
    kStateRemembered = 8,
};
struct SpellResult {
    int32_t state = 0;
    uint16_t start = 0;
    uint16_t length = 0;
    uint16_t previousStart = 0;
    uint16_t previousLength = 0;
    uint16_t unitStart = 0;
    uint16_t unitLength = 0;
    uint8_t detail = 0;
    int32_t analysed = 0;
    SpellAnalysis analysis;
    // A repeated part inside a compound (state 6), in jamo bytes from the unit's start, in full:
    // the detail byte holds start * 16 + length only while both fit in four bits.
    int32_t repeatStart = 0;
    int32_t repeatLength = 0;
};

// --- Messages of the suggestion items.

inline constexpr int kSpellMessageCount = 19;
// The Johab text of message kind n (0-18); empty outside.
const char* spellMessageText(int kind);
// The message of suggestion n of the last list as codes into out (unless lengthOnly), 0-terminated;
// its length in bytes plus 6, or 0 for n beyond the list (out then empty).
int getSuggestionMessage(int n, TextCode* out, bool lengthOnly);
// The {message kind, extra} of each item of the last list, in order (the extra of a confusable
// item is the confusable word's number).
std::span<const std::array<int16_t, 2>> suggestionKinds();

// --- The dictionary set.

// Opens main dictionary (with information file, and the confusable words for version 1.1),
// particles, endings, user, English and mark dictionaries and the replace buffer, in this order;
// 0, or -1 after closing what was opened.
int openSpellDics();
// Closes them all; keep = true leaves the resident tables for the next open.
void closeSpellDics(bool keep);
bool isSpellDicV11();

// --- Dictionary files (the header, the magic check and the version).

// Opens the file named in path, checks its header against the kind's magic and fills header; with a
// version buffer (4 chars) any version is accepted and returned. The descriptor, or -1 (74 while
// reporting, when the file is there but damaged).
int openDicFile(const char* path, DicHeader& header, DicKind kind, char* versionOut);
// The place of "File v" in the header's magic, the version copied with a 0 (versionOut may be
// null); -1 when there is none.
int parseDicVersion(std::span<const uint8_t> magic, char* versionOut);
// The path of a slot through the host's callback; false without one.
bool getSpellPath(int slot, char (&path)[kSpellPathSize]);

// --- Main dictionary and information file.

// A look-up key: codes of a word (blanks allowed), at most 30.
inline constexpr int kMaxKeyCodes = 30;
int openMainDic();
void closeMainDic();
// Gives back the page index and the pages kept with it (a reload reads them again).
void releaseMainDicPages();
// 0 with the entry filled, or -1. Every look-up searches its page afresh, so restart changes
// nothing; it stays for the callers that ask for a walk from the page's start.
int findMainWord(const TextCode* key, int length, DicEntryInfo& entry, bool restart);
// Reads the 256-byte information block of the entry's category item; 0 or -1.
int readInfoBlock(const DicEntryInfo& entry, int categoryIndex, std::span<uint8_t, kInfoBlockBytes> block);
int mainDicLongestWord();

struct InfoItem {
    int32_t tag = 0;      // the item's tag byte; for replacement forms the message value
    uint8_t category = 0; // the tag byte itself (a replacement form's category)
    std::vector<TextCode> text;
};
// A block decoded: the replacement forms and the items of groups 0-2 in order.
struct InfoBlock {
    std::array<int, kInfoGroupCount> counts{};
    std::vector<InfoItem> replacements;
    std::vector<InfoItem> items; // groups 0, 1, 2 in order
};
// False when the block's heads or items reach past its 256 bytes or a text does not decode.
bool decodeInfoBlock(std::span<const uint8_t, kInfoBlockBytes> block, bool v11, InfoBlock& out);

struct WordInfo {
    std::vector<TextCode> lemma;
    InfoBlock block; // replacement forms with their citation endings
};
// The base form of a word and what the information file says of it; the number of items of
// groups 0-2, or -1 when the word does not analyse. mode: in, the word's mode from the confusable
// words; out, the confusable level of the entry.
int getWordInfo(const TextCode* text, WordInfo& out, int& mode);

// Appends the category's citation ending to a stem (a leading final merges into its last syllable).
void attachCitationEnding(std::vector<TextCode>& stem, uint8_t category);

// --- Confusable-word dictionary.

int openWarnDic();
void closeWarnDic();
int warnDicWordCount();
// Word n: empty word enumerates it into word. out receives (forms << 8 | tag), then the base form
// and the replacement forms (partners = false) or the partners joined by "/" (true), each
// 0-terminated; out may be null. The bytes needed, or -1.
int getWarnDicEntry(int n, TextCode* out, std::size_t outCodes, bool partners, std::vector<TextCode>& word);

// --- Jamo bytes and code strings.

void encodeJamoBytes(const TextCode* codes, uint8_t* out, int n);
void decodeJamoBytes(const uint8_t* bytes, TextCode* out, int n);
const uint8_t* findJamoByte(const uint8_t* list, uint8_t b);
int startsWithBytes(const uint8_t* text, const uint8_t* pattern);
int bytesToCodes(const uint8_t* bytes, TextCode* out);
int bytesToCodesN(const uint8_t* bytes, TextCode* out, int n);
int codesToBytes(const TextCode* codes, uint8_t* out);
int codesToBytesN(const TextCode* codes, uint8_t* out, int n);
int compareCodesN(const TextCode* a, const TextCode* b, int n);
int stripBlanks(TextCode* out, const TextCode* codes);

// --- Trie search.

inline constexpr int kTrieMatchLimit = 84;
inline constexpr uint16_t kNoTrieNode = 0xFFFF;
uint16_t findTrieIndex(std::span<const uint8_t> index, int count, uint16_t code);
int walkTrie8(std::span<const uint8_t> nodes, int first, int last, const TextCode* key, int& nodeOut);
int walkTrie14(std::span<const uint8_t> nodes, int first, int last, const TextCode* key, int& nodeOut);
// key: 0-terminated units, two bytes each, the first byte in the low half.
int walkQcorrTrie(std::span<const uint8_t> nodes, int first, const uint16_t* key);
std::span<const uint16_t> getTrieMatch();
int getTrieMatchLen();
int getTrieEndFlag();

// --- Suggestion list.

enum SuggestionMark : uint16_t {
    kMarkLoanword = 1,
    kMarkOrdinary = 32,
    kMarkUnverified = 63,
    kMarkTypoBoth = 98,
    kMarkTypoSubstantive = 110,
    kMarkTypoPredicate = 118,
};
inline constexpr int kSuggestionKindsLimit = 30;
using SuggestionCallback = void (*)(const TextCode* item);
void beginSuggestions(TextCode* buffer, std::size_t capacity, int maxItems, SuggestionCallback onItem);
// 0 added or already there, -1 full (items or buffer room).
int addSuggestion(uint16_t mark, const TextCode* text, const TextCode* second, int kind, int extra);
bool isSuggested(const TextCode* text);
// The items, each pointing at its mark; empty when the list is.
std::span<const TextCode* const> endSuggestions(int& count);

// --- Particle and ending dictionaries.

// A particle found: its length in codes, whether it is a non-standard form, its class byte (the
// agreement type in bits 0-4) and its stored value.
struct ParticleInfo {
    int32_t length = 0;
    bool nonStandard = false;
    uint8_t classByte = 0;
    uint16_t value = 0;
};
// An ending found: its type byte, the flags of its node value (bits 6 and 7) and the four
// class-record numbers of its class word (1-based, 0 none).
struct EndingInfo {
    uint8_t typeByte = 0;
    uint8_t flags = 0;
    std::array<uint8_t, kClassWordSize> classRecords{};
};
// An ending analysed: the kind (bits 0-3) with the type byte's flags (bits 4-7), the lists of
// allowed stem classes (class items), bit 7 of the node flags and the non-standard flag. An ending
// that takes a connective vowel after a final but was found without it may still follow the final
// of a stem whose class is in afterFinal (the question 나: 먹나, 있나, beside 먹으나).
struct EndingMatch {
    uint8_t kind = 0;
    std::span<const uint8_t> first;
    std::span<const uint8_t> second;
    std::span<const uint8_t> afterFinal;
    int32_t afterSubstantive = 0;
    int32_t nonStandard = 0;
};

// Jamo bytes taken by the particle at the start of jamo (blanks inside only with option 2), 0 none.
int findParticle(const uint8_t* jamo, ParticleInfo& out);
// 1 when the particle (codes, or jamo bytes when codes is null) may follow the preceding code, -1
// when it needs its other form, 0 when it is unknown or a non-standard form without a standard one.
int checkParticleAgreement(const TextCode* particle, const uint8_t* jamo, TextCode preceding);
// The value when a particle of the agreement type may follow the final-sound class (0xC1 none,
// 0xC2-0xDD a final, 0xDE unknown), else -1.
int agreesWithFinal(int type, uint8_t finalClass, int value);
// Jamo bytes taken by the longest ending at the start of jamo, 0 none.
int findEnding(const uint8_t* jamo, EndingInfo& out);
// The ending with its connective vowel: jamo bytes taken, 0 none.
int analyseEnding(const uint8_t* jamo, EndingMatch& out);
// The non-standard numbers the last particle and ending look-ups kept (0 none).
int lastParticleStandardNumber();
int lastEndingStandardNumber();

// The row of the standard form of a non-standard particle (kind 100) or ending (kind 101) that
// text starts with; number keeps the row's number (one above 0 returns its row directly). -1 none.
inline constexpr int kStandardFormParticle = 100;
inline constexpr int kStandardFormEnding = 101;
int findStandardForm(int kind, const TextCode* text, int& number);

// --- Operations of the checker, the analyser, the suggestion makers and the other dictionaries.
// Until their parts are built they find nothing: 0 results, no analysis, no items, -1 where an
// operation reports failure.

int checkSpellText(const TextCode* text, int& pos, SpellResult* results, int max, bool fresh, bool resume);
std::span<const TextCode* const> makeSpellSuggestions(const TextCode* text, const SpellResult& result, int& count,
                                                      int maxItems, TextCode* buffer, std::size_t capacity,
                                                      SuggestionCallback onItem, bool (*poll)());
std::span<const TextCode* const> suggestKoreanTypos(const TextCode* word, int& count, int flags, int maxItems,
                                                    TextCode* buffer, std::size_t capacity, SuggestionCallback onItem,
                                                    bool (*poll)());
std::span<const TextCode* const> listLemmas(const TextCode* word, int& count, int maxItems, TextCode* buffer,
                                            std::size_t capacity, SuggestionCallback onItem);
// The English stem check of a word of the user or supplemental dictionaries (length codes, with
// kEnglishStemWriteBack: the stored spelling is written over the word and the result is 1): 0 not
// found, 1 found in the expected spelling (the word itself when null), 2 found and stored without
// capitals. A stored spelling with capitals answers 0 for any other spelling.
inline constexpr int kEnglishStemWriteBack = 0x8000;
int checkEnglishStem(TextCode* word, const TextCode* expected, int lengthAndMode);

// --- English checker: the word list of the English dictionary, in 8-bit ASCII words.

inline constexpr int kMaxEngWord = 25;
inline constexpr int kMaxEngSuggestions = 12;
// lookupEngWord's flags.
inline constexpr int kEngLookSimilar = 1;
inline constexpr int kEngLookSkipUser = 2;
inline constexpr int kEngLookFoundNotAccepted = 4;
using EngWord = std::array<char, kMaxEngWord + 1>;
// Handed every generated candidate and finally every listed suggestion; a non-zero answer accepts.
using EngCandidateCallback = int (*)(const char* word);

// Reads the bucket tables of the English dictionary open on fd; false (error state 71 on a short
// read) when they cannot be read or kept.
bool loadEngIndex(int fd);
void freeEngIndex();
// 1 when the English word is spelt right, else 0.
int checkEngWord(const char* word);
// 1 when the word is found; in similarity mode the words scoring at least size * percent / 10 go to
// the suggestion list.
int lookupEngWord(const char* word, const char* typed, int size, int percent, int flags);
// Fills the suggestion list for a misspelt word (1 when it holds any); with onItem, every candidate
// and then every suggestion goes to it and the result is 0. poll answering true stops (0).
int suggestEngWords(const char* word, bool (*poll)(), EngCandidateCallback onItem);
// The suggestion list the last suggestEngWords or similarity look-up filled.
std::span<const EngWord> engSuggestions();

// --- Hanja words: known through their Hangul reading in the Hanja word dictionary.

// The place (1-based) of the word among the dictionary's words of its reading, or 0; with
// keepCandidates above 0 an unknown word keeps the candidates, decreases it and answers 1.
int isKnownHanjaWord(const TextCode* word, const TextCode* reading, int n, int& keepCandidates);
// The longest known prefix (at least 2 codes) of the word; 0 none. n = -1: the whole word.
int longestHanjaPrefix(const TextCode* word, const TextCode* reading, int n, int keepCandidates);
// n when the word is known or splits into known words (with the compound option), else 0. splits
// receives each part's end, 0-terminated (room for n + 1).
int checkHanjaWord(const TextCode* word, int n, int* splits);
// The suggestions for a Hanja word: at most 12 words of up to 12 codes, each 0-terminated. The
// candidates of its reading for a known word; else the word with one Hanja changed to a look-alike
// that makes it known; else (with the compound option, four Hanja or more) the word split into
// known parts and one unknown part, that part replaced by each word of its reading. poll is asked
// between parts; true stops.
inline constexpr int kMaxHanjaWord = 12;
inline constexpr int kMaxHanjaSuggestions = 12;
struct HanjaSuggestions {
    std::array<std::array<TextCode, kMaxHanjaWord + 1>, kMaxHanjaSuggestions> entries{};
    int count = 0;
};
void suggestHanjaWords(const TextCode* word, bool (*poll)(), HanjaSuggestions& out);
int analyseWord(const uint8_t* jamo, SpellAnalysis& a, SpellAnalysis& b, uint8_t* restoredA, uint8_t* restoredB);
int lookUpStem(const uint8_t* jamo, DicEntryInfo& entry, int from);
uint8_t getFinalClass(TextCode code);

// --- User dictionary: the words a user taught the checker, permanent or for this session.

inline constexpr int kUserWordCodes = 20;
inline constexpr int kUserCategories = 10;
inline constexpr int kUserMarks = 4;
inline constexpr std::size_t kUserRecordSize = 56;
inline constexpr int kMaxUserRecords = 0xFFFF;
// Byte 0 of a record: the length in codes (bits 0-5), categories completed, permanent.
inline constexpr uint8_t kUserLengthMask = 0x3F;
inline constexpr uint8_t kUserCompleted = 0x40;
inline constexpr uint8_t kUserPermanent = 0x80;
// A spacing mark: the code index before which it stands (bits 0-5) and its kind.
inline constexpr uint8_t kMarkBlankRequired = 0x40;
inline constexpr uint8_t kMarkNoBlank = 0x80;
inline constexpr uint8_t kMarkBlankOptional = 0x00;
inline constexpr uint8_t kMarkPlaceMask = 0x3F;
inline constexpr uint8_t kCategoryNoun = 5;
inline constexpr uint8_t kCategoryHadaNoun = 16;

struct UserDicRecord {
    uint8_t lengthFlags = 0;
    uint8_t counts = 0; // categories in bits 0-3, marks in bits 4-7
    std::array<TextCode, kUserWordCodes> word{};
    std::array<uint8_t, kUserCategories> categories{};
    std::array<uint8_t, kUserMarks> marks{};

    int length() const { return lengthFlags & kUserLengthMask; }
    int categoryCount() const { return counts & 0x0F; }
    int markCount() const { return counts >> 4; }
    bool permanent() const { return (lengthFlags & kUserPermanent) != 0; }
};
std::array<uint8_t, kUserRecordSize> packUserRecord(const UserDicRecord& record);
UserDicRecord unpackUserRecord(std::span<const uint8_t, kUserRecordSize> bytes);

// Validates a typed word (" ", "+" and "." as spacing marks) and builds its record; 0, or -1 with
// 80 (a word that may not be stored) or, with checkKnown, 101 (the dictionaries know it).
int makeUserRecord(const TextCode* word, UserDicRecord& out, bool permanent, bool checkKnown);
// The record of the key for the analyser (entry source 1), its categories completed from the main
// dictionary on first use; the record's index, or -1.
int findUserEntry(const TextCode* key, int n, DicEntryInfo& entry);
// The index of the typed word, -2 when absent, -1 when the word is invalid.
int findUserDicWord(const TextCode* word);
// The index of the added (or overwritten) word, or -1 (80, 81 or 101).
int addUserDicWord(const TextCode* word, bool permanent);
// Replaces record n by the typed word, keeping its permanence; the new index, or -1 with the old
// record kept.
int replaceUserDicWord(int n, const TextCode* word);
// Removes the exact word (no Hanja sync); 0, or -1 when it is not there.
int removeUserDicWord(const TextCode* word);
// The list text of record n into out (room for kUserItemCodes): " " (permanent) or "*", the word
// with its marks and its citation ending, 0-terminated. -1 (a blank alone) outside the records.
inline constexpr int kUserItemCodes = kUserWordCodes + kUserMarks + 8;
int getUserDicItem(int n, TextCode* out);
// 1 removed (with syncHanja also from the Hanja word dictionary), 0 outside the records.
int delUserDicItem(int n, bool syncHanja);
int userDicCount();
// Writes the permanent records when changed; 0, or -1 with the old file kept.
int saveUserDic();
// While off (the confusable-word viewer analyses), the analyser does not ask the user dictionary.
void setUserDicUse(bool on);

// --- Mark dictionary: the final sound a symbol is read with.

// Writes the pairs back when changed (the close does too); 0, or -1 with the old file kept.
int saveMarkDic();
// Stores the pair {symbol, final-sound code} (a symbol below 0x4000, neither Hangul nor an English
// letter nor a numbered symbol; a Hangul final-sound code): its index, or -1 (80 while reporting).
int addMarkPair(TextCode symbol, TextCode finalSound);
// out = {blank, symbol, final-sound code, 0}; {blank, blank, blank, 0} and -1 outside the pairs.
int getMarkPair(int n, TextCode* out);
int markPairCount();
// 1 removed, 0 outside the pairs.
int delMarkDicItem(int n);
// 0 with the syllable whose final the symbol is read with (the user's pairs, then the numbered
// symbols), or -1.
int lookUpMark(TextCode code, TextCode& finalSound);
// The syllable a numbered or lettered symbol is read with, 0 for any other code.
TextCode readNumberedSymbol(TextCode code);

// --- Supplemental dictionaries: ".dax" files of the dictionary directory, up to five open.

inline constexpr int kSuppSlotCount = 5;
inline constexpr int kSuppTitleCodes = 11;
// Enumerates the readable "*.dax" files: onItem (may be null) gets {blank, title..., 0} of each.
// With a title, stops at the file bearing it and copies its name out. The number of files listed.
int listSuppDics(const TextCode* title, std::string* fileName, SuggestionCallback onItem);
// Opens the file bearing the title (exactly one) in the first free slot; 0, or -1.
int addSuppDic(const TextCode* title);
// Reads the slot's file again; its title, or null when the slot is free or the file unreadable.
const TextCode* openSuppSlot(int n);
void closeSuppDic(int n);
// Frees every slot; with keepWhileMain not while the main dictionary is open.
void closeSuppDics(bool keepWhileMain = false);
// Codes matched by the first open slot that knows the word (entry filled, source 2), or 0.
int findSuppWord(const TextCode* codes, DicEntryInfo& entry);

// --- Replace buffer: the corrections the user made, offered first when the wrong word comes back.

inline constexpr std::size_t kReplaceRecordSize = 100;
inline constexpr int kReplaceAgeingRecords = 200;
inline constexpr int kMessageRemembered = 14;
struct ReplaceRecord {
    UserDicRecord wrong; // every category marked non-standard
    std::array<TextCode, kUserWordCodes> right{};
    int32_t counter = 0;
};
std::array<uint8_t, kReplaceRecordSize> packReplaceRecord(const ReplaceRecord& record);
ReplaceRecord unpackReplaceRecord(std::span<const uint8_t, kReplaceRecordSize> bytes);

// Remembers that right replaced wrong; the record's index, or -1 (80 or 101 for the wrong word).
int rememberCorrection(const TextCode* wrong, const TextCode* right);
// The record of the key for the analyser in replace mode (entry source 4), remembered as the last
// one found; its index, or -1.
int findReplaceEntry(const TextCode* key, int n, DicEntryInfo& entry);
bool isRemembered(const TextCode* codes, int n);
int replaceBufferCount();
// Writes the buffer back when changed, aged (the close does too); 0, or -1 with the old file kept.
int saveReplaceBuffer();
// Adds the remembered correction of the word (0-terminated) to the suggestion list being built
// (message kind 14); true when there was one.
bool suggestFromReplaceBuffer(const TextCode* word);

// --- The other dictionaries of the set: counted opens that check the file's header.

int openParticleDic();
void closeParticleDic();
int openEndingDic();
void closeEndingDic();
int openUserDic();
void closeUserDic();
int openEnglishDic();
void closeEnglishDic();
int openMarkDic();
void closeMarkDic();
int openReplaceBuffer();
void closeReplaceBuffer();

// Closes every file, frees every table through the callbacks still registered, and starts over.
void resetSpellEngine();

} // namespace qel
