// The spelling engine: a Korean word checker with its dictionaries, analyser and suggestion makers,
// reached only through this header. It owns the engine state record (callbacks, options, the open
// dictionaries and their caches), which resetProgramState gives back through resetSpellEngine.
// Operations whose dictionaries or generators are not built yet answer their failure value.
#pragma once

#include "base/text_code.h"
#include "lang/spell/dic_format.h"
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
};

// --- Messages of the suggestion items.

inline constexpr int kSpellMessageCount = 19;
// The Johab text of message kind n (0-18); empty outside.
const char* spellMessageText(int kind);
// The message of suggestion n of the last list as codes into out (unless lengthOnly), 0-terminated;
// its length in bytes plus 6, or 0 for n beyond the list (out then empty).
int getSuggestionMessage(int n, TextCode* out, bool lengthOnly);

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
// 0 with the entry filled, or -1. restart walks the page from its first entry.
int findMainWord(const TextCode* key, int length, DicEntryInfo& entry, bool restart);
// Reads the 256-byte information block of the entry's category item; 0 or -1.
int readInfoBlock(const DicEntryInfo& entry, int categoryIndex, std::span<uint8_t, kInfoBlockBytes> block);
int mainDicLongestWord();

struct InfoItem {
    int32_t tag = 0; // the item's tag byte; for replacement forms the message value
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
int checkEnglishStem(const TextCode* word, int expected, int lengthAndMode);
int analyseWord(const uint8_t* jamo, SpellAnalysis& a, SpellAnalysis& b, uint8_t* restoredA, uint8_t* restoredB);
int lookUpStem(const uint8_t* jamo, DicEntryInfo& entry, int from);
uint8_t getFinalClass(TextCode code);

int addUserDicWord(const TextCode* word, int category);
int findUserDicWord(const TextCode* word, DicEntryInfo& entry);
int replaceUserDicWord(const TextCode* oldWord, const TextCode* newWord, int category);
int removeUserDicWord(const TextCode* word);
int getUserDicItem(int n, TextCode* out);
int delUserDicItem(int n, int confirm);
int saveUserDic();

int addMarkPair(const TextCode* mark, TextCode code);
int getMarkPair(int n, TextCode* out);
int delMarkDicItem(int n);
int lookUpMark(TextCode code, TextCode& replacement);

int listSuppDics(std::vector<std::string>& names);
int addSuppDic(const char* name);
void closeSuppDic(int n);
void closeSuppDics();

int rememberCorrection(const TextCode* wrong, const TextCode* right);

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

// --- Engine state.

// A block of memory from the host's allocation callback, given back through its free callback.
class SpellBlock {
public:
    SpellBlock() = default;
    SpellBlock(const SpellBlock&) = delete;
    SpellBlock& operator=(const SpellBlock&) = delete;
    SpellBlock(SpellBlock&& other) noexcept;
    SpellBlock& operator=(SpellBlock&& other) noexcept;
    ~SpellBlock();
    // False when the callback refused (the block is then empty).
    bool allocate(std::size_t size);
    void release();
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::span<uint8_t> bytes() { return {m_data, m_size}; }
    std::span<const uint8_t> bytes() const { return {m_data, m_size}; }

private:
    uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

// A dictionary that keeps its file open between its counted open and close.
struct OpenDicFile {
    int count = 0;
    int fd = -1;
    bool present = false; // false: a missing optional file, open and empty
    DicHeader header;
};

struct MainDicState {
    int count = 0;
    int fd = -1;
    int infoFd = -1;
    DicHeader header;
    char version[4] = {};
    SpellBlock pageIndex; // descrambled, pageCount entries of 24 bytes
    bool indexLoaded = false;
    int longestWord = 0;
    int pageCount = 0;
    uint32_t firstPageOffset = 0;
    // The page walk: the page in the buffer, where the last walk stopped and with which word.
    SpellBlock page;
    int cachedPage = -1;
    std::size_t stopOffset = 0;
    std::array<TextCode, kMaxEntryCodes + kMaxSharedCodes + 1> wordBeforeStop{};
    int wordBeforeStopLength = 0;
    int lastResult = -1;
    std::array<TextCode, kMaxKeyCodes + 1> lastKey{};
    int lastKeyLength = 0;
};

struct WarnDicState {
    int count = 0;
    DicHeader header;
    SpellBlock nodes;
    SpellBlock index;
    // Enumeration: the node reached, the end of the current index entry's range, the stack.
    int node = 0;
    int rangeEnd = 0;
    int indexEntry = 0;
    std::array<int, kWarnStackDepth> stack{};
    int depth = 0;
    std::array<TextCode, kWarnWordCodes + 1> word{};
    int wordLength = 0;
    int lastWord = -1;
    uint8_t lastMode = 0;
    int restarts = 0; // walks begun again at the first word
};

struct TrieMatchState {
    std::array<uint16_t, kTrieMatchLimit> collected{};
    int length = 0;
    int longestEnd = 0;
    int endFlag = 0;
};

struct SuggestionListState {
    TextCode* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t used = 0;
    int maxItems = 0;
    SuggestionCallback onItem = nullptr;
    std::vector<const TextCode*> items;
    std::vector<std::array<int16_t, 2>> kinds; // {message kind, extra}, at most 30
};

struct SpellEngineState {
    SpellAllocFn alloc = nullptr;
    SpellReallocFn realloc = nullptr;
    SpellFreeFn free = nullptr;
    SpellPathFn path = nullptr;
    std::array<int32_t, kSpellOptionCount> options = kSpellOptionDefaults;
    bool errorReport = true;
    bool dicV11 = false;
    bool reload = true; // set at the start: closing frees the resident tables
    MainDicState mainDic;
    WarnDicState warnDic;
    OpenDicFile particles;
    OpenDicFile endings;
    OpenDicFile userDic;
    OpenDicFile english;
    OpenDicFile markDic;
    OpenDicFile replaceBuffer;
    TrieMatchState trieMatch;
    SuggestionListState suggestions;
};

extern SpellEngineState g_spellEngine;
// Closes every file, frees every table through the callbacks still registered, and starts over.
void resetSpellEngine();

} // namespace qel
