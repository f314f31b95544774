// The spelling engine's state: the records of its open dictionaries, caches, suggestion list and
// checker context, and the one engine that holds them. Internal to the engine: only lang/spell and
// the engine's white-box tests include it; everyone else uses the operations of spell_engine.h.
#pragma once

#include "lang/spell/spell_engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel {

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

// The pages of the main dictionary kept in memory at most: the whole of our dictionary, so that a
// long check reads each page once; a larger file gives up the page used longest ago.
inline constexpr int kMainPageCacheSlots = 1024;

// A page kept in memory: its descrambled bytes, then a record of two 16-bit values for each entry
// (its offset in the page, where its word starts among the codes), then the entries' whole words,
// each ended by a 0.
struct MainPageSlot {
    int page = -1; // -1: the slot is free
    uint32_t lastUse = 0;
    int entryCount = 0;
    bool damaged = false; // the bytes after the last entry kept do not hold together
    bool v11 = false;     // the entry format the page was read in
    SpellBlock data;
};

struct MainDicState {
    int count = 0;
    int fd = -1;
    int infoFd = -1;
    DicHeader header;
    char version[4] = {};
    SpellBlock pageIndex;  // descrambled, pageCount entries of 24 bytes
    SpellBlock firstWords; // each page's first word from the index, kPageIndexWordCodes codes and a 0
    bool indexLoaded = false;
    int longestWord = 0;
    int pageCount = 0;
    uint32_t firstPageOffset = 0;
    // The pages read, kept as long as the page index; slotOfPage holds a 16-bit slot number + 1
    // (0: not kept) for each page.
    std::array<MainPageSlot, kMainPageCacheSlots> pages;
    SpellBlock slotOfPage;
    int pagesKept = 0;
    uint32_t useClock = 0;
    int lastPage = -1; // the page the last look-up chose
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

// A dictionary of particles or endings: version 2.0 trie tables, or the older sorted records.
struct AffixDicState {
    int count = 0;
    bool loaded = false;
    bool v20 = false;
    DicHeader header;
    SpellBlock nodes;
    SpellBlock index;
    SpellBlock records;      // older versions: descrambled 22-byte records
    SpellBlock classRecords; // endings: 20-byte class records
    SpellBlock classWords;   // endings, version 2.0: 4-byte class words
    int lookups = 0;         // look-ups that reached the tables (the caches spare the others)
    // The cache of the last look-up: its jamo bytes, bytes taken and result.
    std::array<uint8_t, 96> lastBytes{};
    int lastLength = -1;
    int lastTaken = 0;
    ParticleInfo lastParticle;
    EndingMatch lastMatch;
    int standardNumber = 0;
};

struct UserDicState {
    int count = 0;
    bool loaded = false;
    bool changed = false;
    bool off = false;
    std::vector<UserDicRecord> records;
};

struct ReplaceBufferState {
    int count = 0;
    bool changed = false;
    int32_t hits = 0; // uses since the last ageing
    int last = -1;    // the record of the last look-up that found one
    std::vector<ReplaceRecord> records;
};

struct MarkDicState {
    int count = 0;
    bool changed = false;
    std::vector<std::array<TextCode, 2>> pairs; // sorted by symbol
};

struct SuppSlot {
    std::string fileName; // empty: the slot is free
    std::vector<TextCode> title;
    SpellBlock nodes;
    SpellBlock index;
    bool usable = false;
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
    std::vector<TextCode> typoCandidate;       // the one the typo generator is trying, 0-terminated
    // While set, an item that claims to be verified is listed only when this takes its text.
    bool (*accepts)(const TextCode* text, int kind) = nullptr;
};

// The stem look-up modes: number mode takes any prefix of up to numberLimit syllables as a number
// (the lemma search); replace mode asks the replace buffer alone.
struct StemLookUpMode {
    int numberLimit = 0;
    bool replaceOnly = false;
};

// The tokenizer's context between calls of the word checker.
inline constexpr int kBracketDepth = 20;
struct BracketEntry {
    int32_t start = 0;
    int32_t length = 0;
    int32_t kind = 0;
    TextCode last = 0;
    TextCode closing = 0;
};
struct TokenizerContext {
    TextCode lastCode = 0;
    TextCode joinedLastCode = 0;
    bool joined = false;
    std::array<BracketEntry, kBracketDepth> stack{};
    int depth = 0;
    // The last word read (for the repeated-unit check and the bracket pushes).
    int32_t wordStart = 0;
    int32_t wordLength = 0;
    int32_t wordKind = 0;
    bool haveWord = false;
};
struct SpellCheckerState {
    TokenizerContext context;
    TokenizerContext saved; // taken at the start of every token, restored on resume
    TextCode rememberedCode = 0;
    bool rememberedValid = false;
    StemLookUpMode mode;
    bool bothAnalyses = false;
    // While the analyser reads a text with a contraction expanded: that it does, and where the
    // 아/어 of a dropped 으 was put back (and whether with the 르 of a stem that made it ㄹ라/ㄹ러,
    // 흘러 read as 흐르어), where the 아/어 after a dropped ㅎ begins, and where the 어 after a 우 put
    // back begins (-1 none).
    bool analysingRestored = false;
    int restoredEuAt = -1;
    bool restoredLeu = false;
    int restoredHieutAt = -1;
    int restoredUAt = -1;
};

// The English checker: the bucket tables of the open English dictionary, the buckets read so far
// (they stay until the close) and the suggestion list.
struct EnglishDicState {
    bool loaded = false;
    std::array<uint32_t, kEngBucketCount> offsets{};
    std::array<uint16_t, kEngBucketCount> sizes{};
    std::array<uint16_t, kEngBucketCount> splits{};
    std::array<SpellBlock, kEngBucketCount> buckets;
    SpellBlock readBuffer; // as large as the largest bucket
    SpellBlock names;      // the case-kept words, read whole on first use
    int held = -1;         // the bucket the running look-up reads: never freed to make room
    std::array<EngWord, kMaxEngSuggestions> suggestions{};
    std::array<int, kMaxEngSuggestions> scores{};
    int suggestionCount = 0;
    bool possessive = false; // the typed word of the running suggestions ended in "'s"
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
    AffixDicState particles;
    AffixDicState endings;
    UserDicState userDic;
    OpenDicFile english;
    EnglishDicState englishWords;
    MarkDicState markDic;
    std::array<SuppSlot, kSuppSlotCount> suppSlots;
    ReplaceBufferState replaceBuffer;
    TrieMatchState trieMatch;
    SuggestionListState suggestions;
    SpellCheckerState checker;
};

// The engine. One serves the whole program: its dictionaries are the program's files, and every
// screen checks against the same user dictionary, replace buffer and options.
SpellEngineState& spellEngine();

} // namespace qel
