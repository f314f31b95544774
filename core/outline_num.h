// Outline numbering: the record code 28 carries in the text (a shape definition or a numbered
// item), the label an item shows in each numbering style, the label's width, and the step the
// document-wide code pass takes at each outline code.
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>

namespace qel {

struct CharShape;

inline constexpr int kOutlineLevels = 7;
inline constexpr int kOutlineCodeUnits = 32;

enum OutlineKind : uint16_t { kOutlineShape = 0, kOutlineItem = 1 };

// Numbering styles (the low byte of unit 2). Any other value up to 127 numbers as the first
// predefined style.
enum OutlineStyle : int {
    kOutlineUserStyle = 0,
    kOutlineLegal = 1,      // 1. 1.1. 1.1.1.
    kOutlineLegalShort = 2, // 1. 1.1 1.1.1
    kOutlineFirstPreset = 3,
    kOutlineLastPreset = 5,
    kOutlineUserBullets = 128, // a user format with bullet characters among its levels
    kOutlineFirstBullets = 129,
    kOutlineLastBullets = 132,
};

// The user format of a level: the sequences 0 to 11, the path of counters, and from 15 on a
// bullet, the value being the character shown. 13 and 14 name no sequence and show as decimal.
enum OutlineFormat : int {
    kFormatDecimal = 0,
    kFormatUpperRoman = 1,
    kFormatLowerRoman = 2,
    kFormatUpperLatin = 3,
    kFormatLowerLatin = 4,
    kFormatHangulSyllable = 5,
    kFormatHangulConsonant = 6,
    kFormatHanja = 7,
    kFormatCircledDigit = 8,
    kFormatCircledLatin = 9,
    kFormatCircledSyllable = 10,
    kFormatCircledConsonant = 11,
    kFormatPath = 12,
    kFormatFirstBullet = 15,
};

// Code 28 as its units read: unit 1 the kind, unit 2 the style (low byte) and level (high byte),
// units 3-9 the level counters, 10-16 the level formats, 17 + 2 x level the prefix and 18 + 2 x
// level the suffix of each level (0: none). Units 0 and 31 hold the code itself.
struct OutlineCodeRec {
    uint16_t kind = kOutlineShape;
    uint8_t style = 0;
    uint8_t level = 0; // 0-6 when written by the program; a file may hold more
    std::array<uint16_t, kOutlineLevels> counters{};
    std::array<uint16_t, kOutlineLevels> formats{};
    std::array<TextCode, kOutlineLevels> prefixes{};
    std::array<TextCode, kOutlineLevels> suffixes{};

    bool operator==(const OutlineCodeRec&) const = default;
    // The level as an index of the per-level arrays.
    int levelIndex() const { return level < kOutlineLevels ? level : kOutlineLevels - 1; }
};

OutlineCodeRec readOutlineCode(const TextCode* code);
// Writes all 32 units, the code in the first and the last.
void writeOutlineCode(const OutlineCodeRec& record, TextCode* code);

// A label holds 7 levels of 5-digit counters with their dots, or a roman numeral with a prefix
// and a suffix; anything longer is cut at the room and the label stays terminated.
inline constexpr int kOutlineLabelRoom = 63;
using OutlineLabel = std::array<TextCode, kOutlineLabelRoom + 1>;

// The label of a numbered item; empty for a shape definition. Returns its length in codes.
int fmtOutlineNum(const OutlineCodeRec& record, OutlineLabel& out);
// The plain-text form of the code 28 at `code`: a numbered item's label, or for a bullet its
// stand-in from "=-*+.#^" by level; empty for a shape definition. Returns its length in codes.
int getNumCodeText(const TextCode* code, OutlineLabel& out);
// One level in its user format: prefix, the number n + 1 (n below 0 counts as 0), suffix.
int fmtOutlineLevelNum(const OutlineCodeRec& record, OutlineLabel& out, int level, int n);
// One level of a predefined style: row = style - 1 (rows 2-4; a larger row numbers as row 2),
// level 0-6; a number below 1 counts as 1.
int fmtPresetNum(int row, int level, int number, OutlineLabel& out);
// The first `count` numbers of a user format separated by blanks, as the format lists show them.
int fmtFormatSample(int format, int count, OutlineLabel& out);

// The width of the label of the code 28 at `code`, as layout measures it.
int getOutlineNumWidth(const TextCode* code, const CharShape& shape);

// What the numbering pass carries from one outline code to the next; a pass starts from a zeroed
// state.
struct OutlineRunState {
    OutlineCodeRec record;
    // A definition, or before the first one the first item, gave the record its style and formats.
    bool shaped = false;
};

// One step of the numbering pass at the code 28 at `code`: a definition becomes the running
// record; an item moves the running numbers on and takes them. True when the item's units changed.
bool stepOutlineNum(OutlineRunState& running, TextCode* code);

} // namespace qel
