#include "base/code_conv.h"

#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/ks_tables.h"
#include "base/line_dirs.h"
#include "base/own_symbols.h"
#include "base/unicode_map.h"

#include <algorithm>
#include <array>

namespace qel {

CodeConvState g_codeConvState;

namespace {

using namespace hangul;

constexpr TextCode kBlank = 32;
constexpr TextCode kParaEnd = 13;
constexpr uint16_t kKsFullWidthBlank = 0xA1A1;
constexpr uint16_t kJohabFullWidthBlank = 0xD931;
constexpr TextCode kIntFullWidthBlank = 0x3401;
constexpr uint16_t kJohabAllFill = 0x8441;
// The archaic syllable's place in the user-defined row 0xC9 of KS C 5601.
constexpr uint16_t kKsArchaicSyllable = 0xC9F8;

constexpr TextCode kFirstHanja = 0x4000;
constexpr int kKsHanjaCount = 4888;
constexpr TextCode kFirstSymbol = 0x3400;
constexpr TextCode kLastSymbol = 0x37BF;
constexpr TextCode kKanaPage = 0x1F;

// Extension tables: internal codes for the Johab codes 0xDF30-0xDFFF (table A: extra Latin letters,
// jamo and Hanja beyond KS C 5601) and 0xFA30-0xFEFF (table B, 208 codes per lead byte: archaic
// syllables and jamo written with field values outside the standard ones). No character of either kind
// is defined yet, so both are empty; 0 means "none", and entry 0 of table A is never searched.
constexpr std::size_t kExtTableAWidth = 208;
constexpr std::size_t kExtTableBWidth = 208;
constexpr std::array<TextCode, kExtTableAWidth> kExtTableA{};
constexpr std::array<TextCode, 5 * kExtTableBWidth> kExtTableB{};

// Special symbols with a known character travel in Johab through the row 0xD480-0xD4FF, which no
// Hangul code uses (its initial field would be 21); KS C 5601 has no place for them.
constexpr uint16_t kSpecialSymbolJohabBase = 0xD480;

constexpr uint16_t specialSymbolJohab(std::size_t index) {
    return kSpecialSymbolChars[index] ? static_cast<uint16_t>(kSpecialSymbolJohabBase + index) : kJohabFullWidthBlank;
}

// Internal codes of the Johab row 0xD480-0xD4FF: the way back from the special symbols' Johab codes.
constexpr std::array<TextCode, 128> kExtraRow = [] {
    std::array<TextCode, 128> row{};
    for (std::size_t i = 0; i < kSpecialSymbolCount; ++i)
        if (kSpecialSymbolChars[i])
            row[specialSymbolJohab(i) - kSpecialSymbolJohabBase] = static_cast<TextCode>(kFirstSpecialSymbol + i);
    return row;
}();

// Code page 437 bytes 0x80-0xAF by their Unicode value; the peseta sign (0x9E) and the reversed not sign
// (0xA9) have no internal code and stand here as blanks.
constexpr char16_t kPcLatin[] = u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥ ƒáíóúñÑªº¿ ¬½¼¡«»";
static_assert(sizeof(kPcLatin) / sizeof(kPcLatin[0]) == 48 + 1);

// Bytes 0xB0-0xDF (shades, box drawing, blocks): offsets into the symbol page 0x3000. Each box-drawing
// byte lands on the piece of the line set with its strokes (0x3A for 0xC8 is the double-line corner).
constexpr uint8_t kPcBoxDrawing[48] = {
    0x73, 0x74, 0x75, 0x1D, 0x18, 0x4F, 0x5A, 0x57, 0x4C, 0x39, 0x3E, 0x36, 0x3C, 0x5D, 0x52, 0x15,
    0x19, 0x1A, 0x14, 0x16, 0x1C, 0x17, 0x4D, 0x58, 0x3A, 0x34, 0x3B, 0x35, 0x37, 0x3D, 0x38, 0x51,
    0x5C, 0x4B, 0x56, 0x5B, 0x50, 0x4A, 0x55, 0x59, 0x4E, 0x1B, 0x13, 0x60, 0x79, 0x6D, 0x7D, 0x78,
};

// Bytes 0xE0-0xFF (Greek letters and mathematical signs). Superscript n and the no-break space have no
// internal code and become blanks.
constexpr TextCode kPcGreekMath[32] = {
    0x3101, 0x3102, 0x30E3, 0x3111, 0x30F3, 0x3113, 0x310D, 0x3114, 0x30F6, 0x30E9, 0x30FA,
    0x3104, 0x3138, 0x316F, 0x3105, 0x316E, 0x315F, 0x312B, 0x313E, 0x313C, 0x31C9, 0x31CA,
    0x313A, 0x317E, 0x3171, 0x3151, 0x3157, 0x31D2, 0x0020, 0x00B2, 0x3150, 0x0020,
};

constexpr uint8_t highByte(uint16_t code) {
    return static_cast<uint8_t>(code >> 8);
}
constexpr uint8_t lowByte(uint16_t code) {
    return static_cast<uint8_t>(code & 0xFF);
}
constexpr uint16_t twoBytes(unsigned high, unsigned low) {
    return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF));
}

bool isKsKind(int kind) {
    return kind == kExtCodeKs;
}

// The 11172 modern syllables, numbered in the order of their letters (Unicode's order, which is
// also the order of their codes).
constexpr int kModernSyllableCount = 19 * 21 * 28;
constexpr int kExtendedSyllableCount = kModernSyllableCount - kKsSyllableCount;

constexpr char32_t kFirstModernSyllable = 0xAC00;

// Number of a modern syllable (its distance from 가 in Unicode); -1 for any other code.
int modernSyllableNumber(TextCode code) {
    if (!isHangulCode(code))
        return -1;
    const char32_t ch = textCodeToUnicode(code);
    const int number = static_cast<int>(ch) - static_cast<int>(kFirstModernSyllable);
    return number >= 0 && number < kModernSyllableCount ? number : -1;
}

TextCode modernSyllable(int number) {
    return johabOfCodePoint(kFirstModernSyllable + static_cast<char32_t>(number));
}

// The extended code of KS X 1001 (code page 949, what Korean systems write) places the 8822
// syllables KS X 1001 lacks in their order: on every trail byte of the lead bytes 0x81-0xA0 (0x41-
// 0x5A, 0x61-0x7A and 0x81-0xFE: 178 places), then on the 84 trail bytes below 0xA1 of the lead
// bytes 0xA1-0xC6, whose trail bytes from 0xA1 on are KS X 1001's own.
constexpr unsigned kExtendedFirstLead = 0x81;
constexpr unsigned kExtendedLastLead = 0xC6;
constexpr unsigned kFirstKsRow = 0xA1;
constexpr int kWideLeadTrails = 178;
constexpr int kNarrowLeadTrails = 84;
constexpr int kWideLeadPlaces = static_cast<int>(kFirstKsRow - kExtendedFirstLead) * kWideLeadTrails;

// Index of a trail byte among the extended code's trail bytes; -1 for another byte.
int extendedTrailIndex(unsigned trail) {
    if (trail >= 0x41 && trail <= 0x5A)
        return static_cast<int>(trail - 0x41);
    if (trail >= 0x61 && trail <= 0x7A)
        return static_cast<int>(trail - 0x61) + 26;
    if (trail >= 0x81 && trail <= 0xFE)
        return static_cast<int>(trail - 0x81) + 52;
    return -1;
}

unsigned extendedTrailByte(int index) {
    if (index < 26)
        return 0x41 + static_cast<unsigned>(index);
    if (index < 52)
        return 0x61 + static_cast<unsigned>(index - 26);
    return 0x81 + static_cast<unsigned>(index - 52);
}

// Place (0-8821) of a two-byte code in the extended code's syllable area; -1 for any other code.
int extendedPlace(uint16_t code) {
    const unsigned lead = highByte(code);
    const int trail = extendedTrailIndex(lowByte(code));
    if (lead < kExtendedFirstLead || lead > kExtendedLastLead || trail < 0)
        return -1;
    int place = 0;
    if (lead < kFirstKsRow) {
        place = static_cast<int>(lead - kExtendedFirstLead) * kWideLeadTrails + trail;
    } else {
        if (trail >= kNarrowLeadTrails)
            return -1;
        place = kWideLeadPlaces + static_cast<int>(lead - kFirstKsRow) * kNarrowLeadTrails + trail;
    }
    return place < kExtendedSyllableCount ? place : -1;
}

uint16_t extendedCode(int place) {
    if (place < kWideLeadPlaces)
        return twoBytes(kExtendedFirstLead + static_cast<unsigned>(place / kWideLeadTrails),
                        extendedTrailByte(place % kWideLeadTrails));
    place -= kWideLeadPlaces;
    return twoBytes(kFirstKsRow + static_cast<unsigned>(place / kNarrowLeadTrails),
                    extendedTrailByte(place % kNarrowLeadTrails));
}

// The syllables outside KS X 1001 by their extended place: the modern syllables in their order,
// the KS syllables (ascending too) left out.
const std::array<TextCode, kExtendedSyllableCount>& extendedSyllables() {
    static const std::array<TextCode, kExtendedSyllableCount> syllables = [] {
        std::array<TextCode, kExtendedSyllableCount> out{};
        std::size_t ks = 0;
        std::size_t next = 0;
        for (int number = 0; number < kModernSyllableCount; ++number) {
            const TextCode code = modernSyllable(number);
            if (ks < ks_tables::kSyllableJohab.size() && ks_tables::kSyllableJohab[ks] == code)
                ++ks;
            else
                out[next++] = code;
        }
        return out;
    }();
    return syllables;
}

// The extended place of a modern syllable outside KS X 1001; -1 for any other code.
int extendedPlaceOf(TextCode code) {
    const int number = modernSyllableNumber(code);
    if (number < 0)
        return -1;
    const auto& ks = ks_tables::kSyllableJohab;
    const auto before = std::lower_bound(ks.begin(), ks.end(), code);
    if (before != ks.end() && *before == code)
        return -1;
    return number - static_cast<int>(before - ks.begin());
}

// Whether a byte can follow `lead` in a two-byte code of KS C 5601 with its extended code.
bool isKsTrailByte(unsigned lead, unsigned trail) {
    if (trail >= 0xA1 && trail <= 0xFE)
        return true;
    return lead >= kExtendedFirstLead && lead <= kExtendedLastLead && extendedTrailIndex(trail) >= 0;
}

// Validity of the three fields; fill values count as valid.
bool isValidInitial(unsigned field) {
    return field >= kInitialFill && field <= 20;
}
bool isValidMedial(unsigned field) {
    return field == kMedialFill || medialIndex(field) >= 0 || field == kMedialAraeA || field == kMedialAraeAe;
}

// The internal code equals Johab except that the final values 0/18 and 30/31, which no standard syllable
// uses, are exchanged. Johab final of an internal one; -1 for internal 18 and 30, which have none.
int johabFinal(unsigned field) {
    switch (field) {
    case 0:
        return 18;
    case 18:
    case 30:
        return -1;
    case 31:
        return 30;
    default:
        return static_cast<int>(field);
    }
}
unsigned exchangeFinal(unsigned field) {
    switch (field) {
    case 0:
        return 18;
    case 18:
        return 0;
    case 30:
        return 31;
    case 31:
        return 30;
    default:
        return field;
    }
}

bool isSymbolOrKana(TextCode code) {
    unsigned high = highByte(code);
    return (high >= 0x34 && high <= 0x37) || high == kKanaPage;
}

// Place of a symbol (0x3400-0x37BF) or kana code in the KS symbol rows counted from row 0xA1 cell 0xA0,
// 96 places a row; -1 for kana beyond the kana rows.
int symbolPlace(TextCode code) {
    if (highByte(code) == kKanaPage)
        return lowByte(code) > 0xBF ? -1 : code - 0x1BA0;
    int place = code - kFirstSymbol;
    return place > 863 ? place + 192 : place; // the symbols skip the two kana rows
}

int findExtTableA(TextCode code) {
    for (std::size_t i = 1; i < kExtTableA.size(); ++i)
        if (kExtTableA[i] == code)
            return static_cast<int>(i);
    return -1;
}

int findExtTableB(TextCode code) {
    for (std::size_t i = 0; i < kExtTableB.size(); ++i)
        if (kExtTableB[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Whether a byte can follow the lead byte in the given code.
bool isTrailByte(unsigned char lead, unsigned char byte, bool ks) {
    if (ks)
        return isKsTrailByte(lead, byte);
    return (byte >= 0x31 && byte <= 0x7E) || (byte >= 0x81 && byte <= 0xFE);
}

// One unit of an external string: a byte below 128, a lead byte with its trail byte, or a lead byte
// without one (kLone), or the end (a lead byte directly before the terminator ends the string too).
struct ExtUnit {
    enum Kind { kByte, kPair, kLone, kEnd } kind;
    uint16_t code;
};

ExtUnit readExtUnit(const unsigned char*& p, bool ks) {
    unsigned char lead = p[0];
    if (lead == 0)
        return {ExtUnit::kEnd, 0};
    if (lead < 0x80) {
        ++p;
        return {ExtUnit::kByte, lead};
    }
    unsigned char trail = p[1]; // p[0] is not the terminator, so p[1] exists
    if (trail == 0)
        return {ExtUnit::kEnd, 0};
    if (!isTrailByte(lead, trail, ks)) {
        ++p;
        return {ExtUnit::kLone, lead};
    }
    p += 2;
    return {ExtUnit::kPair, twoBytes(lead, trail)};
}

// The text code of a unit: a pair converted, a lone lead byte as a blank, a byte as it is, with a
// newline turned into a paragraph end when newlineEndsPara.
TextCode extUnitCode(const ExtUnit& unit, bool newlineEndsPara) {
    if (unit.kind == ExtUnit::kPair)
        return extToInt(unit.code);
    if (unit.kind == ExtUnit::kLone)
        return kBlank;
    return newlineEndsPara && unit.code == '\n' ? kParaEnd : unit.code;
}

} // namespace

void resetCodeConvState() {
    g_codeConvState = CodeConvState{};
}

int setExtCode(int kind) {
    g_codeConvState.extCodeKind = static_cast<uint8_t>(kind);
    return 1;
}

uint16_t intToExt(TextCode code) {
    return convCharToExtOf(code, g_codeConvState.extCodeKind);
}

TextCode extToInt(uint16_t ext) {
    return convCharFromExtOf(ext, g_codeConvState.extCodeKind);
}

uint16_t convCharToExtOf(TextCode code, int kind) {
    return isKsKind(kind) ? intToKsExtended(code) : intToJohab(code);
}

TextCode convCharFromExtOf(uint16_t ext, int kind) {
    return isKsKind(kind) ? ksToInt(ext) : johabToInt(ext);
}

uint16_t intToKs(TextCode code) {
    if (isHangulCode(code)) {
        if (code == kArchaicSyllable)
            return kKsArchaicSyllable;
        int index = findKsSyllIdx(code);
        if (ks_tables::kSyllableJohab[index] == code)
            return ksSyllCode(index);
        if (isValidInitial(initialOf(code)) || isValidMedial(medialOf(code)) || johabFinal(finalOf(code)) >= 0)
            return jamoToKs(code);
        return kKsFullWidthBlank;
    }
    if (code >= kFirstHanja) {
        int number = code - kFirstHanja;
        if (number < kKsHanjaCount)
            return twoBytes(0xCA + number / 94, 0xA1 + number % 94);
        // KS C 5601 has no free place for an extension Hanja; any two bytes would read as another Hanja.
        return kBlank;
    }
    if (isSymbolOrKana(code)) {
        uint16_t ks = intSymToKs(code);
        return ks ? ks : kBlank;
    }
    return intCharToAscii(code);
}

uint16_t intToKsExtended(TextCode code) {
    const int place = extendedPlaceOf(code);
    return place >= 0 ? extendedCode(place) : intToKs(code);
}

bool hasExtForm(TextCode code, int kind) {
    if (code < 0x80)
        return true;
    const uint16_t form = convCharToExtOf(code, kind);
    // One byte: the ASCII likeness of a quote, bracket or line piece, or the blank of a character
    // the code has no place for.
    if (form <= 0xFF)
        return form != ' ';
    const TextCode back = convCharFromExtOf(form, kind);
    if (back == code)
        return true;
    const char32_t shown = textCodeToUnicode(code);
    return shown != kReplacementChar && textCodeToUnicode(back) == shown;
}

uint16_t intToJohab(TextCode code) {
    if (isHangulCode(code)) {
        int final = johabFinal(finalOf(code));
        if (isValidInitial(initialOf(code)) && isValidMedial(medialOf(code)) && final >= 0)
            return static_cast<uint16_t>((code & ~0x1Fu) | static_cast<unsigned>(final));
        int index = findExtTableB(code);
        if (index >= 0)
            return twoBytes(0xFA + index / kExtTableBWidth, 0x30 + index % kExtTableBWidth);
        return kJohabAllFill;
    }
    if (code >= kFirstHanja) {
        int number = code - kFirstHanja;
        if (number < kKsHanjaCount) {
            unsigned trail = 0x31 + number % 188;
            if (trail > 0x7E)
                trail += 0x12; // trails 0x31-0x7E, then 0x91-0xFE
            return twoBytes(0xE0 + number / 188, trail);
        }
        int index = findExtTableA(code);
        return index > 0 ? static_cast<uint16_t>(0xDF30 + index) : kBlank;
    }
    if (isSymbolOrKana(code)) {
        uint16_t johab = intSymToJohab(code);
        return johab ? johab : kBlank;
    }
    return intCharToAscii(code);
}

TextCode johabToInt(uint16_t johab) {
    if (!(johab & 0x8000))
        return lowByte(johab);
    unsigned lead = highByte(johab), trail = lowByte(johab);
    if (johab <= 0xD92F && lead != 0xD4)
        return static_cast<TextCode>((johab & ~0x1Fu) | exchangeFinal(johab & 0x1F));
    if (lead == 0xDF && trail >= 0x30) {
        if (TextCode code = kExtTableA[trail - 0x30])
            return code;
    }
    if (lead >= 0xFA && lead <= 0xFE && trail >= 0x30) {
        if (TextCode code = kExtTableB[(lead - 0xFA) * kExtTableBWidth + trail - 0x30])
            return code;
    }
    if (johab > 0xE030) {
        int number = static_cast<int>(lead - 0xE0) * 188 + static_cast<int>(trail) - (trail < 0x80 ? 0x31 : 0x43);
        return static_cast<TextCode>(kFirstHanja + number);
    }
    TextCode code = johabSymToInt(johab);
    return code ? code : kBlank;
}

TextCode ksToInt(uint16_t ks) {
    if (!(ks & 0x8000))
        return lowByte(ks);
    if (ks == kKsArchaicSyllable)
        return kArchaicSyllable;
    if (const int place = extendedPlace(ks); place >= 0)
        return extendedSyllables()[static_cast<std::size_t>(place)];
    unsigned row = highByte(ks), cell = lowByte(ks);
    if (ks > 0xB0A0 && cell >= 0xA1 && cell <= 0xFE) {
        int index = static_cast<int>(row - 0xB0) * 94 + static_cast<int>(cell - 0xA1);
        if (index < kKsSyllableCount)
            return ks_tables::kSyllableJohab[index];
        if (ks > 0xCAA0)
            return static_cast<TextCode>(kFirstHanja + index - 26 * 94); // rows 0xB0-0xC9 come before
    }
    TextCode code = ksSymToInt(ks);
    return code ? code : kBlank;
}

TextCode ksSymToInt(uint16_t ks) {
    unsigned row = highByte(ks), cell = lowByte(ks);
    if (row < 0xA1 || row > 0xAF || cell < 0xA0)
        return 0;
    if (cell == 0xA0 || cell == 0xFF)
        return kIntFullWidthBlank;
    if (row == 0xAA || row == 0xAB)
        return static_cast<TextCode>(0x1F00 + (row - 0xAA) * 96 + cell - 0xA0);
    if (row >= 0xAC)
        row -= 2; // the kana rows have codes of their own
    return static_cast<TextCode>(kFirstSymbol + (row - 0xA1) * 96 + cell - 0xA0);
}

uint16_t intSymToKs(TextCode code) {
    if (!isSymbolOrKana(code))
        return 0;
    if (code > kLastSymbol)
        return kKsFullWidthBlank; // no special symbol has a KS C 5601 counterpart
    int place = symbolPlace(code);
    if (place < 0)
        return 0;
    return twoBytes(0xA1 + place / 96, 0xA0 + place % 96);
}

uint16_t intSymToJohab(TextCode code) {
    if (!isSymbolOrKana(code) || code == 0x1F00)
        return 0;
    if (code > kLastSymbol)
        return specialSymbolJohab(code - kFirstSpecialSymbol);
    int place = symbolPlace(code);
    if (place < 0)
        return 0;
    // Two KS rows per Johab lead byte, the trail bytes skipping 0x7F-0x90.
    unsigned inLead = place % 192;
    if (inLead > 94)
        inLead -= 2;
    unsigned trail = 0x30 + inLead;
    if (trail > 0x7E)
        trail += 0x12;
    return twoBytes(0xD9 + place / 192, trail);
}

TextCode johabSymToInt(uint16_t johab) {
    unsigned lead = highByte(johab), trail = lowByte(johab);
    if (trail <= 0x2F)
        return 0;
    if (lead == 0xD4)
        return trail >= 0x80 ? kExtraRow[trail - 0x80] : 0;
    if (lead < 0xD9 || lead > 0xDE)
        return 0;
    if (trail > 0xA0)
        trail += 2;
    if (trail > 0x8E)
        trail -= 0x12;
    unsigned place = (lead - 0xD9) * 192 + trail - 0x30;
    if (place <= 0x360)
        return static_cast<TextCode>(kFirstSymbol + place);
    if (place <= 0x420)
        return static_cast<TextCode>(0x1BA0 + place);
    return static_cast<TextCode>(kFirstSymbol + place - 192);
}

uint8_t intCharToAscii(TextCode code) {
    switch (code) {
    case 0x81: // typographic double quotes
    case 0x82:
    case 0x3062:
    case 0x3063:
        return '"';
    case 0x83: // typographic single quotes
    case 0x84:
    case 0x3067:
    case 0x3068:
        return '\'';
    case 0x85:
        return '.';
    case 0x309B:
        return '[';
    case 0x309D:
        return ']';
    case 0x30BB:
        return '{';
    case 0x30BD:
        return '}';
    default:
        break;
    }
    switch (getBasicLineDirs(code)) {
    case 0:
        return code >= 33 && code <= 127 ? static_cast<uint8_t>(code) : ' ';
    case kLineLeft | kLineRight:
        return '-';
    case kLineUp | kLineDown:
        return '|';
    default:
        return '+';
    }
}

uint16_t jamoToKs(TextCode code) {
    constexpr char32_t kJamoBase = U'ㄱ' - 1; // KS row 0xA4 cell 0xA0 + n is the jamo U+3130 + n
    unsigned initial = initialOf(code), medial = medialOf(code), final = finalOf(code);
    char32_t jamo = 0;
    if (initial != kInitialFill) {
        int index = initialIndex(initial);
        jamo = index >= 0 ? kInitialJamo[index] : 0;
    } else if (medial != kMedialFill) {
        int index = medialIndex(medial);
        if (index >= 0)
            jamo = kFirstVowelJamo + static_cast<char32_t>(index);
        else if (medial == kMedialAraeA)
            jamo = kAraeAJamo;
        else if (medial == kMedialAraeAe)
            jamo = kAraeAeJamo;
    } else {
        int index = finalIndex(final);
        jamo = index > 0 ? kFinalJamo[index - 1] : 0;
    }
    return jamo ? static_cast<uint16_t>(0xA4A0 + (jamo - kJamoBase)) : kKsFullWidthBlank;
}

int convCharToExt(TextCode code, std::span<char, 2> out) {
    uint16_t ext = intToExt(code);
    if (ext > 0xFF) {
        out[0] = static_cast<char>(highByte(ext));
        out[1] = static_cast<char>(lowByte(ext));
        return 2;
    }
    out[0] = static_cast<char>(ext);
    return 1;
}

TextCode convPcCharToInt(uint8_t byte) {
    if (byte < 0x80)
        return byte;
    if (byte < 0xB0)
        return kPcLatin[byte - 0x80];
    if (byte < 0xE0)
        return static_cast<TextCode>(0x3000 + kPcBoxDrawing[byte - 0xB0]);
    return kPcGreekMath[byte - 0xE0];
}

bool isHangulSyllable(TextCode code) {
    if (!isHangulCode(code) || code == kJohabAllFill)
        return false;
    if (code == kArchaicSyllable)
        return true;
    unsigned medial = medialOf(code);
    int final = johabFinal(finalOf(code));
    return isValidInitial(initialOf(code)) && (medial == kMedialFill || medialIndex(medial) >= 0) &&
           ((final >= 1 && final <= 17) || (final >= 19 && final <= 29));
}

uint16_t getKsSyllJohab(int index) {
    if (index < 0 || index >= kKsSyllableCount)
        return 0;
    return ks_tables::kSyllableJohab[index];
}

int findKsSyllIdx(uint16_t johab) {
    int low = 0, high = kKsSyllableCount - 1, middle = 0;
    while (low <= high) {
        middle = (low + high) / 2;
        uint16_t probe = ks_tables::kSyllableJohab[middle];
        if (probe == johab)
            return middle;
        if (probe < johab)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return middle;
}

bool isKsSyllable(uint16_t johab) {
    return johab == kArchaicSyllable || ks_tables::kSyllableJohab[findKsSyllIdx(johab)] == johab;
}

uint16_t ksSyllCode(int index) {
    if (index < 0 || index >= kKsSyllableCount)
        return 0;
    return twoBytes(0xB0 + index / 94, 0xA1 + index % 94);
}

uint16_t ksToJohab(uint16_t ks) {
    if (const int place = extendedPlace(ks); place >= 0)
        return extendedSyllables()[static_cast<std::size_t>(place)];
    unsigned row = highByte(ks), cell = lowByte(ks);
    if (row < 0xB0 || row > 0xC8 || cell < 0xA1 || cell > 0xFE)
        return 0x2020;
    return ks_tables::kSyllableJohab[(row - 0xB0) * 94 + cell - 0xA1];
}

uint16_t johabToKs(uint16_t johab) {
    if (johab == kArchaicSyllable)
        return kKsArchaicSyllable;
    if (modernSyllableNumber(johab) < 0)
        return ' ';
    return intToKsExtended(johab);
}

std::size_t convStrFromExt(const char* src, TextCode* dst, std::size_t dstSize) {
    if (dstSize == 0)
        return 0;
    bool ks = isKsKind(g_codeConvState.extCodeKind);
    auto p = reinterpret_cast<const unsigned char*>(src);
    std::size_t count = 0;
    while (count + 1 < dstSize) {
        ExtUnit unit = readExtUnit(p, ks);
        if (unit.kind == ExtUnit::kEnd)
            break;
        dst[count++] = extUnitCode(unit, true);
    }
    dst[count] = 0;
    return count;
}

TextCode* convStrFromExtN(const char* src, TextCode* dst, std::size_t n) {
    bool ks = isKsKind(g_codeConvState.extCodeKind);
    auto p = reinterpret_cast<const unsigned char*>(src);
    std::size_t count = 0;
    while (count < n) {
        ExtUnit unit = readExtUnit(p, ks);
        if (unit.kind == ExtUnit::kEnd)
            break;
        dst[count++] = extUnitCode(unit, false);
    }
    if (count < n)
        dst[count] = 0;
    return dst;
}

std::size_t convStrToExt(const TextCode* src, char* dst, std::size_t n) {
    if (n == 0)
        return 0;
    std::size_t written = 0;
    for (; *src && written + 2 < n; ++src) {
        std::array<char, 2> bytes{};
        int count = convCharToExt(*src, bytes);
        for (int i = 0; i < count; ++i)
            dst[written++] = bytes[static_cast<std::size_t>(i)];
    }
    dst[written] = '\0';
    return written;
}

void convExtStr(char* text, int fromKind, int toKind) {
    if (fromKind == toKind)
        return;
    bool fromKs = isKsKind(fromKind);
    auto read = reinterpret_cast<const unsigned char*>(text);
    char* write = text; // never ahead of `read`: no unit grows
    for (;;) {
        ExtUnit unit = readExtUnit(read, fromKs);
        if (unit.kind == ExtUnit::kEnd)
            break;
        if (unit.kind == ExtUnit::kByte) {
            *write++ = static_cast<char>(unit.code);
            continue;
        }
        if (unit.kind == ExtUnit::kLone) {
            *write++ = ' ';
            continue;
        }
        uint16_t out = convCharToExtOf(convCharFromExtOf(unit.code, fromKind), toKind);
        if (out & 0x8000)
            *write++ = static_cast<char>(highByte(out));
        *write++ = static_cast<char>(lowByte(out));
    }
    *write = '\0';
}

} // namespace qel
