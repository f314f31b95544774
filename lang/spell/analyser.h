// The Korean analyser's inner pieces that the word checker, the lemma list and the user dictionary
// share: jamo-byte patterns written as Hangul literals, the category flags, the stem look-up modes
// and the switch that asks for both analyses.
#pragma once

#include "base/johab_literal.h"
#include "lang/spell/spell_engine_state.h"

#include <array>
#include <string_view>

namespace qel {

inline constexpr int kMaxAnalysedBytes = 89;
inline constexpr uint8_t kJamoByteInitial = 0x80;
inline constexpr uint8_t kJamoByteMedial = 0xA0;
inline constexpr uint8_t kJamoByteFinal = 0xC0;
inline constexpr uint8_t kJamoByteNoFinal = 0xC1;
inline constexpr uint8_t kJamoByteUnknownFinal = 0xDE;
inline constexpr uint8_t kJamoByteClassMask = 0xE0;

// Category flags.
inline constexpr uint8_t kCatSubstantive = 0x80;
inline constexpr uint8_t kCatPredicate = 0x40;
inline constexpr uint8_t kCatCondition20 = 0x20;
inline constexpr uint8_t kCatCondition10 = 0x10;
inline constexpr uint8_t kCatNoBareMerge = 0x08;
inline constexpr uint8_t kCatCompoundPart = 0x04;
inline constexpr uint8_t kCatBeforeBlank = 0x02;
uint8_t categoryFlags(uint8_t category);

inline constexpr uint8_t kCategoryBare = 2;
inline constexpr uint8_t kCategoryNumeral = 8;
inline constexpr uint8_t kCategoryCopula = 51;
inline constexpr uint8_t kCategoryAuxiliary = 52;
inline constexpr uint8_t kCategoryNoCompound = 53;
inline constexpr uint8_t kCategoryFamilyName = 54;
// A mark beside the categories of a short stem (갖 of 가지다, 머물 of 머무르다, 딛 of 디디다, 서툴 of
// 서투르다), which takes only the endings that begin with a consonant (갖고, 머무는; never 갖어,
// 머물었다: the long stem's 가져, 머물렀다 stand for them). It is never analysed itself.
inline constexpr uint8_t kCategoryShortStem = 55;
// Marks of noun classes beside a noun's categories, never analysed themselves either: a person's
// title, post, role or kinship, which takes the honorific suffix 님 (팀장님, 고객님); a place, which
// takes 서 for 에서 (학교서, 서울서); a noun of an act done to someone honoured, which takes 드리다
// as it takes 하다 (부탁드립니다).
inline constexpr uint8_t kCategoryPerson = 56;
inline constexpr uint8_t kCategoryPlace = 57;
inline constexpr uint8_t kCategoryHumbleAct = 58;
inline constexpr uint8_t kLastCategory = kCategoryHumbleAct;
// The category number of an entry's category byte (without the non-standard and offset bits).
constexpr uint8_t categoryNumber(uint8_t byte) {
    return byte & 0x3F;
}

// Whether the entry has the category: whatever its non-standard mark, or only unmarked.
inline bool entryHasCategory(const DicEntryInfo& entry, uint8_t category, bool standardOnly = false) {
    for (int i = 0; i < entry.categoryCount; ++i) {
        const uint8_t byte = entry.categories[static_cast<std::size_t>(i)];
        if (categoryNumber(byte) == category && !(standardOnly && (byte & kNonStandardCategory) != 0))
            return true;
    }
    return false;
}

// A short run of jamo bytes written as Hangul syllables (no lone jamo), made at compile time.
struct JamoPattern {
    std::array<uint8_t, 24> bytes{};
    int length = 0;
};
consteval JamoPattern jamoOf(std::u32string_view text) {
    JamoPattern p;
    for (char32_t cp : text) {
        const uint16_t code = johabOfCodePoint(cp);
        p.bytes[static_cast<std::size_t>(p.length++)] = static_cast<uint8_t>(kJamoByteInitial | ((code >> 10) & 0x1F));
        p.bytes[static_cast<std::size_t>(p.length++)] = static_cast<uint8_t>(kJamoByteMedial | ((code >> 5) & 0x1F));
        p.bytes[static_cast<std::size_t>(p.length++)] = static_cast<uint8_t>(kJamoByteFinal | (code & 0x1F));
    }
    return p;
}

// Whether text at i begins with the pattern's bytes (a 0 in text ends the comparison).
bool hasBytesAt(const uint8_t* text, int i, const JamoPattern& p);
bool isBlankAt(const uint8_t* text, int i);
// A blank, the end of the text, or the end of a unit.
bool isUnitEnd(const uint8_t* text, int i);
int jamoLength(const uint8_t* text);

StemLookUpMode& stemLookUpMode();
// While set, analyseWord goes on as with the spacing option (both analyses wanted).
void setBothAnalyses(bool on);
bool bothAnalyses();

// The text an analysis read where the writing contracted or dropped letters (컸다 read as 크었다),
// jamo bytes ending in 0; empty (a 0 first) when the word was read as written.
using RestoredText = std::array<uint8_t, kMaxAnalysedBytes + 65>;

// The analysis of the word checker: the better of A and B, 0 when neither covers anything. With
// restored, also the text that analysis read.
int analyseBest(const uint8_t* jamo, SpellAnalysis& best, RestoredText* restored = nullptr);
// The stem look-up with the page walk's restart flag kept by the caller across shorter stems.
int lookUpStemFrom(const uint8_t* jamo, DicEntryInfo& entry, int from, bool& firstMainLookUp);

} // namespace qel
