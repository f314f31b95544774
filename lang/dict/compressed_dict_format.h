// The compressed dictionary file format shared by the readers of "hanth.dic", "enghan.dic",
// "haneng.dic" and "jajun.dic" and by the tool that writes them: the file's layout and masks, the
// two key modes, and the key codec that turns a headword into the index's key units.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qel {

// The text at the start of every file, followed by the bytes 1A 00 (readers do not check it).
inline constexpr std::string_view kDictSignature = "QEL Electronic Dictionary.";
inline constexpr std::size_t kDictSignatureSize = 28;
// The header after the signature: {u16 unused, u32 page-table offset, u16 pages - 1}, masked.
inline constexpr std::size_t kDictHeaderOffset = 28;
inline constexpr std::size_t kDictHeaderSize = 8;
inline constexpr std::size_t kDictPagesOffset = kDictHeaderOffset + kDictHeaderSize;
// Our masks of the header fields, the page table and bytes 7-10 of every stored page.
inline constexpr uint16_t kDictMask16 = 0x5A3C;
inline constexpr uint32_t kDictMask32 = 0x9E3779B9u;
inline constexpr std::size_t kDictPageMaskAt = 7;

// A page holds up to 4096 text codes, stored as 8192 little-endian bytes before compression.
inline constexpr std::size_t kDictPageCodes = 4096;
inline constexpr std::size_t kDictPageBytes = 2 * kDictPageCodes;

// Index blocks of 682 six-byte entries {u16 key unit, u32 value}; the last 4 bytes are unused.
inline constexpr std::size_t kDictBlockSize = 4096;
inline constexpr std::size_t kDictBlockEntries = 682;
inline constexpr std::size_t kDictEntrySize = 6;
inline constexpr uint16_t kDictRootUnit = 1;
inline constexpr uint16_t kDictEndMark = 0xFFFE;

// The two key modes: a dictionary is opened in one, and it decides the markup and end codes of
// the texts while it is open.
enum class DictMode : int { Latin = 255, Hangul = 256 };
inline constexpr TextCode kLatinEndCode = 13176; // 0x3378
inline constexpr TextCode kHangulEndCode = 92;   // backslash
inline constexpr TextCode kLatinFirstMarkup = 16;
inline constexpr TextCode kLatinLastMarkup = 31;
inline constexpr TextCode kHangulFirstMarkup = 1136; // 0x470
inline constexpr TextCode kHangulLastMarkup = 1151;  // 0x47F
// Marks in a text window that more text follows and has not been loaded yet.
inline constexpr TextCode kMoreTextCode = 0xFFFF;

TextCode endCodeOf(DictMode mode);
bool isMarkupCode(DictMode mode, TextCode code);

// The mode of the dictionary open now (Latin when none is) and the end code the last open set.
struct DictModeState {
    DictMode mode = DictMode::Latin;
    TextCode endCode = kLatinEndCode;
};
extern DictModeState g_dictModeState;
void resetDictModeState();

// A headword reduced to the letters that key it: at most 15 letters (and, in Latin mode, at most
// two blanks).
inline constexpr std::size_t kMaxKeyLetters = 15;
std::vector<TextCode> normaliseKeyWord(DictMode mode, const TextCode* word, std::size_t max = kMaxKeyLetters);

// The key units of a word, then the unit a prefix search masks with and, in Hangul mode, 0xFFFF.
struct DictKey {
    std::array<uint16_t, kMaxKeyLetters + 2> units{};
    int count = 0; // key units, not counting the two after them
    uint16_t prefixMask() const { return units[static_cast<std::size_t>(count)]; }
};
DictKey makeKey(DictMode mode, const TextCode* word);

// The letters of one key unit: one syllable in Hangul mode; up to three lower-case letters in
// Latin mode, 0 standing for an unused place.
std::array<TextCode, 3> decodeKeyUnit(DictMode mode, uint16_t unit);

} // namespace qel
