// The byte formats of the spelling dictionaries, shared by the engine's readers and the dictionary
// compiler: the 128-byte header of every file with its magics, the scramblers, the entries and pages
// of the main dictionary, the information blocks and the three trie node forms.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qel {

inline constexpr std::size_t kDicHeaderSize = 128;
inline constexpr std::size_t kDicMagicSize = 48;

enum class DicKind : int {
    Main,
    Info,
    Particle,
    Ending,
    User,
    Supplemental,
    Warning,
    English,
    Mark,
    ReplaceBuffer,
    Loanword,
};
inline constexpr int kDicKindCount = 11;

// The magic of a kind: its text, then the byte 0x1A and the tag bytes, then zeros up to 48 bytes.
std::array<uint8_t, kDicMagicSize> dicMagic(DicKind kind);
// The same magic with another three-character version after "File v".
std::array<uint8_t, kDicMagicSize> dicMagicWithVersion(DicKind kind, std::string_view version);

// A header unpacked: the magic and every field any kind has. Each kind packs only its own fields
// (see packDicHeader); the others stay 0.
struct DicHeader {
    std::array<uint8_t, kDicMagicSize> magic{};
    uint32_t id = 0;                 // main, information, supplemental: identification number
    uint16_t longestWord = 0;        // main, supplemental: longest word in codes
    uint16_t pageCount = 0;          // main, supplemental
    uint32_t firstPageOffset = 0;    // main, supplemental
    uint16_t indexCount = 0;         // particle, ending, supplemental, warning: first-character index entries
    uint16_t nodeCount = 0;          // particle, ending, supplemental, warning: trie nodes
    uint16_t recordCount = 0;        // particle and ending before 2.0, user, mark, loanword index
    uint16_t classRecords = 0;       // ending: 20-byte class records
    uint16_t classWords = 0;         // ending: 32-bit class words
    uint16_t entryTag = 0;           // warning
    uint16_t wordCount = 0;          // warning
    uint32_t dataOffset = 0;         // English: offset of the word data
    uint32_t namesOffset = 0;        // English: offset of the case-kept words, 0 when there are none
    uint32_t namesSize = 0;          // English: their size in bytes
    int32_t replaceRecords = 0;      // replace buffer
    int32_t replaceHits = 0;         // replace buffer
    uint16_t recordSize = 0;         // loanword: size of an index record
    uint16_t pageSize = 0;           // loanword: size of a page
    std::array<uint8_t, 60> title{}; // supplemental: Johab text, 0-terminated
};

// Through the record serializer, by the field layout of the kind.
std::array<uint8_t, kDicHeaderSize> packDicHeader(DicKind kind, const DicHeader& header);
bool unpackDicHeader(DicKind kind, std::span<const uint8_t> bytes, DicHeader& header);

// --- Scramblers. Each is its own inverse: the writer applies the same routine as the reader.

// The key number of trie node and first-character index tables.
inline constexpr uint16_t kTableKeyNumber = 0x2E5B;
// Every 16-bit little-endian word of the block exclusive-or the value of the key number.
void scrambleWords(std::span<uint8_t> block, uint16_t keyNumber);
// The user dictionary's records: the rolling key, exclusive-or the record number, on each word.
void scrambleUserRecord(std::span<uint8_t> record, uint16_t recordNumber);
// Records of the older user dictionaries: the rolling key through the password unscrambling.
void unscrambleOldUserRecord(std::span<uint8_t> record, uint16_t recordNumber);

// --- Main dictionary.

inline constexpr std::size_t kMainPageSize = 512;
inline constexpr std::size_t kPageIndexEntrySize = 24;
inline constexpr int kPageIndexWordCodes = 11;
// A word of an entry: the first codes shared with the previous word and those that follow, a
// nibble each, so at most 15 codes stand on their own.
inline constexpr int kMaxEntryCodes = 15;
inline constexpr int kMaxSharedCodes = 15;
inline constexpr int kMaxEntryItems = 11;
inline constexpr int kMaxCategories = 12;
inline constexpr int kMaxEntryMarks = 8;

// Entry flags of a version-1.1 dictionary, and of the older ones.
inline constexpr uint8_t kEntryConfusable = 0x20;
inline constexpr uint8_t kEntryVariableItems = 0x10;
inline constexpr uint8_t kEntryItemCountMask = 0x0F;
constexpr int entryMarkCount(uint8_t flags, bool v11) {
    return v11 ? flags >> 6 : flags >> 5;
}
constexpr int maxEntryMarks(bool v11) {
    return v11 ? 3 : 7;
}
// A category item: the category in bits 0-5 and 7; bit 6 says that a u32 information offset follows.
inline constexpr uint8_t kItemHasOffset = 0x40;
inline constexpr uint8_t kItemCategoryMask = 0xBF;
inline constexpr uint8_t kNonStandardCategory = 0x80;
// An information offset: the block's offset in the low 30 bits, a confusable level in the top two.
inline constexpr uint32_t kInfoOffsetMask = 0x3FFFFFFF;
constexpr uint32_t makeInfoOffset(uint32_t offset, int level) {
    return (offset & kInfoOffsetMask) | static_cast<uint32_t>(level & 3) << 30;
}
// The confusable level of an entry whose version-1.1 flag says "confusable" before an item names one.
inline constexpr int kAlwaysConfusable = 32;

// --- Information file.

inline constexpr std::size_t kInfoBlockBytes = 256;
// A block starts with four group heads: replacement forms, explanations 0 and 1, confusable partners.
inline constexpr int kInfoGroupCount = 4;
inline constexpr int kInfoReplacements = 0;
inline constexpr int kInfoPartners = 3;
constexpr uint16_t makeInfoGroupHead(int count, int offset) {
    return static_cast<uint16_t>((count & 0x0F) | offset << 4);
}
// The message value of a replacement form is this plus the extra value of its suggestion.
inline constexpr int kReplacementMessageBase = 110;

// --- Trie nodes (all little-endian, packed).

inline constexpr std::size_t kTrieNode6Size = 6;
inline constexpr std::size_t kTrieNode4Size = 4;
inline constexpr std::size_t kTrieIndexEntrySize = 4;
// 8-bit form flags.
inline constexpr uint8_t kNode8NoWordEnd = 0x80;
inline constexpr uint8_t kNode8NotFirstChild = 0x40;
// 14-bit form: the second word.
inline constexpr uint16_t kNode14DistanceMask = 0x3FFF;
inline constexpr uint16_t kNode14NotFirstChild = 0x4000;
inline constexpr uint16_t kNode14NoWordEnd = 0x8000;
// 4-byte form: the second word.
inline constexpr uint16_t kNode4DistanceMask = 0x1FFF;
inline constexpr uint16_t kNode4EntryFlag = 0x2000;
inline constexpr uint16_t kNode4NotFirstChild = 0x4000;
inline constexpr uint16_t kNode4NoWordEnd = 0x8000;
// A 4-byte unit whose low byte is this matches any unit with the same high byte.
inline constexpr uint8_t kTrieWildcard = 0x25;

// The key the first-character index and the 8-bit walk compare by: a Hangul code by its low 15
// bits, any other code in lower case.
constexpr uint16_t foldTrieCode(uint16_t code) {
    if (code & 0x8000)
        return code & 0x7FFF;
    return code >= 'A' && code <= 'Z' ? static_cast<uint16_t>(code + 32) : code;
}

// --- Particle and ending dictionaries.

// The records of the versions before 2.0, and the class records of the ending dictionary.
inline constexpr std::size_t kAffixRecordSize = 22;
inline constexpr int kParticleRecordCodes = 9;
inline constexpr int kEndingRecordCodes = 8;
inline constexpr std::size_t kClassRecordSize = 20;
inline constexpr int kMaxClassItems = 19;
inline constexpr std::size_t kClassWordSize = 4;
// Particle class byte: the agreement type in bits 0-4.
inline constexpr uint8_t kAgreementTypeMask = 0x1F;
enum AgreementType : uint8_t {
    kAgreeAny = 1,
    kAgreeNoFinal = 2,
    kAgreeFinal = 3,
    kAgreeNoFinalOrRieul = 4,
    kAgreeFinalNotRieul = 5,
};
// Low byte of a particle's node value, and bit 7 of an older record's length byte.
inline constexpr uint8_t kParticleNonStandard = 0x80;
inline constexpr uint8_t kOldParticleLengthMask = 0x7F;
// Low byte of an ending's node value (bits 6 and 7 also in an older record's length byte).
inline constexpr uint8_t kEndingClassWordMask = 0x3F;
inline constexpr uint8_t kEndingNonStandard = 0x40;
inline constexpr uint8_t kEndingAfterSubstantive = 0x80;
inline constexpr uint8_t kOldEndingLengthMask = 0x3F;
// An ending's type byte: its type, whether it may end a unit, and the connector conditions.
inline constexpr uint8_t kEndingTypeMask = 0x0F;
inline constexpr uint8_t kEndingEndsUnit = 0x10;
inline constexpr uint8_t kEndingConnectorMask = 0xE0;
// A class item: a stem class (bits 0-3), the variant bit (4, set for variant 2) and a condition
// on the stem's category (bits 5-7). Items from 160 on never match.
constexpr uint8_t makeClassItem(int stemClass, int variant, int condition) {
    return static_cast<uint8_t>((stemClass & 0x0F) | (variant == 2 ? 0x10 : 0) | (condition & 7) << 5);
}
inline constexpr uint8_t kClassItemNever = 160;

// --- Confusable-word dictionary.

// The entry tag the compiler writes: the message kind of a confusable word.
inline constexpr uint16_t kWarnEntryTag = 15;
// Node flag of a word listed for its replacement forms rather than for its partners.
inline constexpr uint8_t kWarnReplacementMode = 0x02;
inline constexpr int kWarnStackDepth = 50;
inline constexpr int kWarnWordCodes = 30;

// --- English word data: at the header's data offset, 784 u32 bucket offsets (a bucket's bytes start
// at file offset value + 128), 784 u16 bucket sizes and 784 u16 split offsets (where the words whose
// third letter is "n" or later begin), all little-endian. Bucket (i, j): i the first letter ("a" to
// "z" 0 to 25, the apostrophe 26), j the second (1 to 26, the apostrophe 27); it holds the rest of
// each word, sorted by letter code, as a front-coded byte stream.

inline constexpr int kEngBucketSide = 28;
inline constexpr int kEngBucketCount = kEngBucketSide * kEngBucketSide;
inline constexpr std::size_t kEngOffsetTableBytes = kEngBucketCount * 4;
inline constexpr std::size_t kEngSizeTableBytes = kEngBucketCount * 2;
inline constexpr std::size_t kEngTablesBytes = kEngOffsetTableBytes + 2 * kEngSizeTableBytes;
inline constexpr uint32_t kEngBucketBase = 128;
// The longest word the data holds, in letters.
inline constexpr int kEngMaxLetters = 25;
inline constexpr int kEngMaxDepth = 7;
// Stream bytes: 1-27 a letter, 29-224 a letter with a depth mark, 225-253 a word end with a last
// letter, 254 a word end, 255 a group start. A letter code is 0-25 for "a" to "z", 26 the apostrophe.
inline constexpr uint8_t kEngPlainLast = 27;
inline constexpr uint8_t kEngMarkedFirst = 29;
inline constexpr uint8_t kEngMarkedLast = 224;
inline constexpr uint8_t kEngEndFirst = 225;
inline constexpr uint8_t kEngEndLast = 253;
inline constexpr uint8_t kEngWordEnd = 254;
inline constexpr uint8_t kEngGroupStart = 255;
inline constexpr int kEngApostrophe = 26;
// The code of an ASCII letter or apostrophe (lower case), -1 for any other byte.
constexpr int engLetterCode(char c) {
    return c >= 'a' && c <= 'z' ? c - 'a' : c == '\'' ? kEngApostrophe : -1;
}
constexpr char engLetterChar(int code) {
    return code == kEngApostrophe ? '\'' : static_cast<char>('a' + code);
}
// The bucket of a word by its first two letters (lower case), -1 when either is no letter.
constexpr int engBucketOf(char first, char second) {
    const int i = engLetterCode(first), j = engLetterCode(second);
    return i < 0 || j < 0 ? -1 : i * kEngBucketSide + j + 1;
}

// The case-kept words (names and abbreviations) at the header's names offset: kEngBucketCount + 1
// u32 little-endian starts of each bucket's words, counted from the end of the table (the last
// one the size of all words), then the words, each a length byte (2 to kEngMaxLetters) and that
// many ASCII letters and apostrophes in the case they are right in. A word's bucket is that of
// its first two letters in small letters.
inline constexpr std::size_t kEngNameTableBytes = (kEngBucketCount + 1) * 4;

// Decodes a bucket stream byte by byte: the rest of the current word (after the bucket's two
// letters), at most kEngMaxLetters - 2 letters, and the depth marks.
struct EngStreamDecoder {
    enum Event { Letter, MarkedLetter, WordEnd, GroupStart, Damaged };
    std::array<char, kEngMaxLetters + 1> rest{};
    int length = 0;
    int depth = 0; // the last depth mark, 0 after a group start
    std::array<int, kEngMaxDepth + 1> saved{};
    bool ended = false; // the last byte ended a word

    // A byte that is no valid code, or a word grown past its room, answers Damaged and leaves the
    // word as it was.
    Event feed(uint8_t byte);
};

} // namespace qel
