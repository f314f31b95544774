#include "base/unicode_map.h"

#include "base/code_conv.h"
#include "base/hangul_fields.h"
#include "base/hanja_table.h"
#include "base/johab_literal.h"
#include "base/ks_tables.h"
#include "base/line_dirs.h"
#include "base/old_hangul.h"
#include "base/own_symbols.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

using namespace hangul;

constexpr TextCode kFirstHanja = 0x4000;
constexpr TextCode kSymbolPage = 0x3000;
constexpr std::size_t kSymbolPageSize = 0x200;

// The system's own line-drawing sets 0-6, pieces in their code order (see objects/line_dirs.cpp). The
// horizontal and vertical strokes of the sets are thin/thin, heavy/heavy, heavy/thin, double/double,
// thin/heavy, double/thin and thin/double.
constexpr char32_t kLineSets[7][12] = {
    U"┌┬┐├┼┤└┴┘─│", U"┏┳┓┣╋┫┗┻┛━┃", U"┍┯┑┝┿┥┕┷┙━│", U"╔╦╗╠╬╣╚╩╝═║", U"┎┰┒┠╂┨┖┸┚─┃", U"╒╤╕╞╪╡╘╧╛═│", U"╓╥╖╟╫╢╙╨╜─║",
};

struct CodeChar {
    TextCode code;
    char32_t ch;
};

// Other codes of the symbol page with a known character: the arrow heads of line drawing, and the
// quotes and brackets that stand for the ASCII marks their one-byte forms give.
constexpr CodeChar kSymbolPageChars[] = {
    {0x3001, U'→'}, {0x3002, U'←'}, {0x3003, U'↑'}, {0x3004, U'↓'}, {0x3062, U'“'}, {0x3063, U'”'},
    {0x3067, U'‘'}, {0x3068, U'’'}, {0x309B, U'['}, {0x309D, U']'}, {0x30BB, U'{'}, {0x30BD, U'}'},
};

// The equation symbols (codes 0x2000-0x2FFF): these are their Unicode character by value.
constexpr TextCode kSymbolCodesByValue[] = {
    0x2020, 0x2021, 0x2026, 0x2032, 0x2033, 0x2034, 0x210F, 0x2111, 0x2113, 0x2118, 0x211B, 0x2127, 0x212B, 0x2135,
    0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2195, 0x2196, 0x2197, 0x2198, 0x2199, 0x21A6, 0x21A9, 0x21AA, 0x21C4,
    0x21C6, 0x21CB, 0x21CC, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x21D4, 0x21D5, 0x2200, 0x2202, 0x2203, 0x2205, 0x2207,
    0x2208, 0x2209, 0x220B, 0x220F, 0x2210, 0x2211, 0x2213, 0x2214, 0x2216, 0x2217, 0x2218, 0x2219, 0x221D, 0x221E,
    0x2220, 0x2221, 0x2222, 0x2223, 0x2225, 0x2227, 0x2228, 0x2229, 0x222A, 0x222B, 0x222E, 0x2234, 0x2235, 0x2237,
    0x223C, 0x2243, 0x2245, 0x2248, 0x224D, 0x224E, 0x2250, 0x2252, 0x2253, 0x2260, 0x2261, 0x2262, 0x2264, 0x2265,
    0x226A, 0x226B, 0x227A, 0x227B, 0x2282, 0x2283, 0x2286, 0x2287, 0x228E, 0x228F, 0x2290, 0x2291, 0x2292, 0x2295,
    0x2296, 0x2297, 0x2298, 0x2299, 0x22A2, 0x22A3, 0x22A4, 0x22A5, 0x22A8, 0x22B2, 0x22B3, 0x22BB, 0x22BE, 0x22C4,
    0x22C5, 0x22C6, 0x22D8, 0x22D9, 0x22EE, 0x22EF, 0x22F1, 0x2308, 0x2309, 0x230A, 0x230B, 0x2310, 0x2320, 0x2321};

// The other equation symbols: plus-minus and its kin, the bracket codes, the pieces brackets are
// built from, the accent glyphs and the pieces of long arrows. The square cap and cup codes show
// the sign their keywords name.
constexpr CodeChar kEquationSymbolChars[] = {
    {0x2051, 0x00B1}, {0x2052, 0x00F7}, {0x2053, 0x00D7}, {0x2054, 0x00AC}, {0x2055, 0x2298}, {0x2057, 0x00B0},
    {0x2058, 0x25B3}, {0x2059, 0x25BD}, {0x205A, 0x25CB}, {0x205B, 0x0131}, {0x205C, 0x0237}, {0x2066, 0x007B},
    {0x2067, 0x007D}, {0x2068, 0x0028}, {0x2069, 0x0029}, {0x206A, 0x005B}, {0x206B, 0x005D}, {0x2070, 0x23AA},
    {0x2074, 0x23A8}, {0x2075, 0x23AC}, {0x2076, 0x23A7}, {0x2077, 0x23AB}, {0x2078, 0x239B}, {0x2079, 0x239E},
    {0x207A, 0x23A1}, {0x207B, 0x23A4}, {0x2086, 0x23A9}, {0x2087, 0x23AD}, {0x2088, 0x239D}, {0x2089, 0x23A0},
    {0x208A, 0x23A3}, {0x208B, 0x23A6}, {0x20E9, 0x2040}, {0x20F0, 0x02CB}, {0x20F1, 0x02CA}, {0x20F2, 0x02C6},
    {0x20F3, 0x02DC}, {0x20F5, 0x00AF}, {0x20F6, 0x02D8}, {0x20F7, 0x02D9}, {0x20F8, 0x00A8}, {0x20FC, 0x02C7},
    {0x218C, 0x21C4}, {0x218D, 0x21C6}, {0x218E, 0x21C6}, {0x218F, 0x21C4}, {0x21EC, 0x2500}, {0x21ED, 0x2550},
    {0x21FD, 0x2550}, {0x2293, 0x2294}, {0x2294, 0x2293}};

// Greek letters of the other-foreign area: 0x0500 + (character - 0x0370), except the two variant
// letters whose codes stand for the lunate epsilon and the final sigma.
constexpr TextCode kFirstGreekCode = 0x0500;
constexpr char32_t kFirstGreekChar = 0x0370;
constexpr TextCode kLastGreekCode = 0x058F;
constexpr CodeChar kGreekVariants[] = {{0x0586, U'ϵ'}, {0x056B, U'ς'}};

// Code page 437 from 0xB0 on, in byte order. Plain-text import turns these bytes into the codes that
// convPcCharToInt gives; where that is a symbol-page code, the code shows this character.
constexpr char16_t kPcUpperHalf[] =
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof(kPcUpperHalf) / sizeof(kPcUpperHalf[0]) == 80 + 1);

// The typographic quotes of the Latin area (codes 129-132).
// The typographic quotes the quote keys type, and the middle dot the grave-accent key types on the
// Hangul keyboards (it sorts with the grave accent and falls back to a full stop in one-byte text).
constexpr CodeChar kLatinPunctuationChars[] = {
    {0x81, U'“'}, {0x82, U'”'}, {0x83, U'‘'}, {0x84, U'’'}, {0x85, U'·'},
};

// The tone-marked vowels of pinyin that Unicode has no letter for by their code's value: codes
// 999-1011 and 741. Those whose vowel and mark make one character are it; the others are the
// vowel followed by its combining mark. On the way out every one is written as its vowel and
// combining mark, except those whose character no by-value Latin code stands for, so that the way
// back finds these codes and the by-value letters stay theirs.
struct ToneVowel {
    TextCode code;
    char32_t ch;    // the character shown; 0 when only the sequence shows it
    char32_t vowel; // the sequence written out: the vowel and the combining mark
    char32_t mark;
};
constexpr char32_t kMacron = 0x0304, kAcute = 0x0301, kCaron = 0x030C, kGrave = 0x0300, kDotAbove = 0x0307;
constexpr ToneVowel kToneVowels[] = {
    {741, 0, U'ê', kMacron},    {999, U'ā', U'a', kMacron}, {1000, U'á', U'a', kAcute},
    {1001, U'ǎ', U'a', kCaron}, {1002, U'à', U'a', kGrave}, {1003, U'ȧ', U'a', kDotAbove},
    {1004, U'ǐ', U'i', kCaron}, {1005, 0, U'i', kDotAbove}, {1006, U'ȯ', U'o', kDotAbove},
    {1007, 0, U'u', kDotAbove}, {1008, 0, U'ü', kDotAbove}, {1009, U'ế', U'ê', kAcute},
    {1010, 0, U'ê', kCaron},    {1011, U'ề', U'ê', kGrave},
};

const ToneVowel* findToneVowel(TextCode code) {
    for (const ToneVowel& t : kToneVowels)
        if (t.code == code)
            return &t;
    return nullptr;
}

// The combining accents 1184-1279 are the combining diacritical marks U+0300-U+035F in order.
constexpr TextCode kFirstAccentCode = 1184;
constexpr TextCode kLastAccentCode = 1279;
constexpr char32_t kFirstCombiningMark = 0x0300;

struct SystemChars {
    std::array<char32_t, kSymbolPageSize> symbolPage{};
    std::vector<CodeChar> equationSymbols; // sorted by code
    std::vector<CodeChar> byChar;          // sorted by character; of equal ones, the preferred code first
};

SystemChars makeSystemChars() {
    SystemChars chars;
    for (int set = 0; set < 7; ++set)
        for (int piece = 0; piece < kLinePiecesPerSet; ++piece)
            chars.symbolPage[kFirstBasicLinePiece + set * kLinePiecesPerSet + piece - kSymbolPage] =
                kLineSets[set][piece];
    for (const CodeChar& entry : kSymbolPageChars)
        chars.symbolPage[entry.code - kSymbolPage] = entry.ch;
    for (unsigned byte = 0xB0; byte <= 0xFF; ++byte) {
        TextCode code = convPcCharToInt(static_cast<uint8_t>(byte));
        if (code >= kSymbolPage && code < kSymbolPage + kSymbolPageSize && !chars.symbolPage[code - kSymbolPage])
            chars.symbolPage[code - kSymbolPage] = kPcUpperHalf[byte - 0xB0];
    }

    for (TextCode code : kSymbolCodesByValue)
        chars.equationSymbols.push_back({code, code});
    for (const CodeChar& entry : kEquationSymbolChars)
        chars.equationSymbols.push_back(entry);
    std::sort(chars.equationSymbols.begin(), chars.equationSymbols.end(),
              [](const CodeChar& a, const CodeChar& b) { return a.code < b.code; });

    for (std::size_t i = 0; i < kSpecialSymbolCount; ++i)
        if (kSpecialSymbolChars[i])
            chars.byChar.push_back({static_cast<TextCode>(kFirstSpecialSymbol + i), kSpecialSymbolChars[i]});
    for (std::size_t i = 0; i < kSymbolPageSize; ++i)
        if (chars.symbolPage[i])
            chars.byChar.push_back({static_cast<TextCode>(kSymbolPage + i), chars.symbolPage[i]});
    for (const CodeChar& entry : kLatinPunctuationChars)
        chars.byChar.push_back(entry);
    for (const CodeChar& entry : chars.equationSymbols)
        chars.byChar.push_back(entry);
    std::stable_sort(chars.byChar.begin(), chars.byChar.end(),
                     [](const CodeChar& a, const CodeChar& b) { return a.ch < b.ch; });
    return chars;
}

const SystemChars& systemChars() {
    static const SystemChars chars = makeSystemChars();
    return chars;
}

// Latin letters and signs below 0x400 are their own Unicode value, except the C1 controls and the
// places Unicode leaves unassigned in the Greek block.
bool isLatinByValue(char32_t ch) {
    if (ch < 0xA0 || ch >= 0x400)
        return false;
    switch (ch) {
    case 0x378:
    case 0x379:
    case 0x380:
    case 0x381:
    case 0x382:
    case 0x383:
    case 0x38B:
    case 0x38D:
    case 0x3A2:
        return false;
    default:
        return true;
    }
}

char32_t orReplacement(char32_t ch) {
    return ch ? ch : kReplacementChar;
}

char32_t hangulToUnicode(TextCode code) {
    unsigned initial = initialOf(code), medial = medialOf(code), final = finalOf(code);
    int initialNo = initialIndex(initial), medialNo = medialIndex(medial), finalNo = finalIndex(final);
    if (initialNo >= 0 && medialNo >= 0 && finalNo >= 0)
        return static_cast<char32_t>(0xAC00 + (initialNo * 21 + medialNo) * 28 + finalNo);
    bool initialFill = initial == kInitialFill, medialFill = medial == kMedialFill, finalFill = final == kFinalFill;
    if (initialNo >= 0 && medialFill && finalFill)
        return kInitialJamo[initialNo];
    if (initialFill && finalFill) {
        if (medialNo >= 0)
            return kFirstVowelJamo + static_cast<char32_t>(medialNo);
        if (medial == kMedialAraeA)
            return kAraeAJamo;
        if (medial == kMedialAraeAe)
            return kAraeAeJamo;
    }
    if (initialFill && medialFill && finalNo > 0)
        return kFinalJamo[finalNo - 1];
    return kReplacementChar;
}

} // namespace

void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byteAt(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length;
    char32_t ch;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        ++i;
        return 0;
    }
    if (text.size() - i < length || byteAt(i + 1) < low || byteAt(i + 1) > high) {
        ++i;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0;
        }
        ch = ch << 6 | (next & 0x3F);
    }
    i += length;
    return ch;
}

char32_t textCodeToUnicode(TextCode code) {
    if (isHangulCode(code))
        return hangulToUnicode(code);
    if (code < 0x20 || code == 0x7F)
        return kReplacementChar;
    if (code < 0x7F)
        return code;
    if (code < 0xA0) {
        for (const CodeChar& entry : kLatinPunctuationChars)
            if (entry.code == code)
                return entry.ch;
        return kReplacementChar;
    }
    if (const ToneVowel* tone = findToneVowel(code))
        return tone->ch ? tone->ch : kReplacementChar;
    if (code < 0x400)
        return isLatinByValue(code) ? code : kReplacementChar;
    if (code >= kFirstAccentCode && code <= kLastAccentCode)
        return kFirstCombiningMark + (code - kFirstAccentCode);
    if (code >= kFirstGreekCode && code <= kLastGreekCode) {
        for (const CodeChar& entry : kGreekVariants)
            if (entry.code == code)
                return entry.ch;
        const char32_t ch = kFirstGreekChar + (code - kFirstGreekCode);
        return isLatinByValue(ch) ? ch : kReplacementChar;
    }
    if (code >= ks_tables::kFirstKana && code < ks_tables::kFirstKana + ks_tables::kKanaCount)
        return orReplacement(ks_tables::kKanaUnicode[code - ks_tables::kFirstKana]);
    if (code >= kSymbolPage && code < kSymbolPage + kSymbolPageSize)
        return orReplacement(systemChars().symbolPage[code - kSymbolPage]);
    if (code >= 0x2000 && code < kSymbolPage) {
        const std::vector<CodeChar>& symbols = systemChars().equationSymbols;
        auto found = std::lower_bound(symbols.begin(), symbols.end(), code,
                                      [](const CodeChar& entry, TextCode c) { return entry.code < c; });
        return found != symbols.end() && found->code == code ? found->ch : kReplacementChar;
    }
    if (code >= ks_tables::kFirstSymbol && code < ks_tables::kFirstSymbol + ks_tables::kSymbolCount)
        return orReplacement(ks_tables::kSymbolUnicode[code - ks_tables::kFirstSymbol]);
    if (code >= kFirstSpecialSymbol && code < kFirstSpecialSymbol + kSpecialSymbolCount)
        return orReplacement(kSpecialSymbolChars[code - kFirstSpecialSymbol]);
    if (code >= kFirstHanja && code <= hanja_table::kLastHanja)
        return hanja_table::kHanjaEntries[code - kFirstHanja].unicode;
    return kReplacementChar;
}

TextCode unicodeToTextCode(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F)
        return static_cast<TextCode>(ch);
    if ((ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= U'ㄱ' && ch <= U'ㅣ'))
        return johabOfCodePoint(ch);
    if (ch == kAraeAJamo)
        return makeCode(kInitialFill, kMedialAraeA, kFinalFill);
    if (ch == kAraeAeJamo)
        return makeCode(kInitialFill, kMedialAraeAe, kFinalFill);
    if (ch <= 0xFFFF) {
        std::span<const ks_tables::UnicodeCode> ks = ks_tables::charsByUnicode();
        auto found = std::lower_bound(ks.begin(), ks.end(), ch, [](const ks_tables::UnicodeCode& entry, char32_t c) {
            return entry.unicode < c;
        });
        if (found != ks.end() && found->unicode == ch)
            return found->code;
        for (std::span<const hanja_table::HanjaEntry> byUnicode :
             {std::span<const hanja_table::HanjaEntry>(hanja_table::kLevel2ByUnicode), hanja_table::unifiedLevel1()}) {
            auto hanja =
                std::lower_bound(byUnicode.begin(), byUnicode.end(), ch,
                                 [](const hanja_table::HanjaEntry& entry, char32_t c) { return entry.unicode < c; });
            if (hanja != byUnicode.end() && hanja->unicode == ch)
                return hanja->value;
        }
    }
    if (ch >= kFirstCombiningMark && ch <= kFirstCombiningMark + (kLastAccentCode - kFirstAccentCode))
        return static_cast<TextCode>(kFirstAccentCode + (ch - kFirstCombiningMark));
    if (isLatinByValue(ch)) {
        if (!findToneVowel(static_cast<TextCode>(ch)))
            return static_cast<TextCode>(ch);
        // Its value is a tone-marked vowel's code: the letter keeps its code of the Greek area.
        if (ch >= kFirstGreekChar)
            return static_cast<TextCode>(kFirstGreekCode + (ch - kFirstGreekChar));
    }
    for (const ToneVowel& tone : kToneVowels)
        if (tone.ch == ch && ch >= 0x400)
            return tone.code;
    const std::vector<CodeChar>& system = systemChars().byChar;
    auto found = std::lower_bound(system.begin(), system.end(), ch,
                                  [](const CodeChar& entry, char32_t c) { return entry.ch < c; });
    if (found != system.end() && found->ch == ch)
        return found->code;
    return 0;
}

namespace {

constexpr char32_t kChoseongFiller = 0x115F;
constexpr char32_t kJungseongFiller = 0x1160;

// The letter number of a conjoining jamo in its slot; 0 when it is none of that slot's.
int letterOfJamo(char32_t ch, const uint16_t* jamo, int count) {
    if (ch < 0x1100 || ch > 0x11FF)
        return 0;
    for (int n = 1; n <= count; ++n)
        if (jamo[n] == ch)
            return n;
    return 0;
}

// Appends the conjoining jamo of a Hangul code that no single character shows (an old syllable, a
// syllable or lone letter with an archaic letter); false when the code stands for no letters.
bool appendConjoining(std::string& out, TextCode code) {
    old_hangul::OldSyllable parts;
    if (!old_hangul::splitHangulCode(code, parts))
        return false;
    appendUtf8(out, parts.initial ? old_hangul::kInitialJamo[parts.initial] : kChoseongFiller);
    if (parts.vowel || !parts.final)
        appendUtf8(out, parts.vowel ? old_hangul::kMedialJamo[parts.vowel] : kJungseongFiller);
    else
        appendUtf8(out, kJungseongFiller);
    if (parts.final)
        appendUtf8(out, old_hangul::kFinalJamo[parts.final]);
    return true;
}

// Reads one syllable of conjoining jamo at text[i] (an initial or its filler, a vowel or its filler,
// a final; each may be missing) and advances past it. Its code, or, when the syllable has none, the
// codes of its letters one by one. Nothing is read (false) unless text[i] begins such a syllable.
bool readConjoining(std::string_view text, std::size_t& i, std::vector<TextCode>& out) {
    std::size_t at = i;
    auto peek = [&](std::size_t& next) { return at < text.size() ? (next = at, decodeUtf8(text, next)) : 0; };
    old_hangul::OldSyllable parts;
    bool any = false;
    std::size_t next = at;
    char32_t ch = peek(next);
    if (ch == kChoseongFiller || (parts.initial = static_cast<uint8_t>(letterOfJamo(ch, old_hangul::kInitialJamo.data(),
                                                                                    old_hangul::kConsonantCount)))) {
        at = next;
        any = true;
        ch = peek(next);
    }
    if (ch == kJungseongFiller || (parts.vowel = static_cast<uint8_t>(
                                       letterOfJamo(ch, old_hangul::kMedialJamo.data(), old_hangul::kVowelCount)))) {
        at = next;
        any = true;
        ch = peek(next);
    }
    if ((parts.final =
             static_cast<uint8_t>(letterOfJamo(ch, old_hangul::kFinalJamo.data(), old_hangul::kConsonantCount)))) {
        at = next;
        any = true;
    }
    if (!any)
        return false;
    i = at;
    if (TextCode code = old_hangul::formHangulCode(parts)) {
        out.push_back(code);
        return true;
    }
    for (old_hangul::OldSyllable lone :
         {old_hangul::OldSyllable{parts.initial, 0, 0}, old_hangul::OldSyllable{0, parts.vowel, 0},
          old_hangul::OldSyllable{0, 0, parts.final}})
        if (TextCode code = old_hangul::formHangulCode(lone))
            out.push_back(code);
    return true;
}

// A vowel followed by the combining mark of a tone-marked vowel: that vowel, with i moved past
// the mark; null (i unchanged) otherwise.
const ToneVowel* readToneMark(std::string_view text, std::size_t& i, char32_t vowel) {
    if (i >= text.size())
        return nullptr;
    std::size_t next = i;
    const char32_t mark = decodeUtf8(text, next);
    for (const ToneVowel& tone : kToneVowels)
        if (tone.vowel == vowel && tone.mark == mark) {
            i = next;
            return &tone;
        }
    return nullptr;
}

} // namespace

std::string textToUtf8(const TextCode* text, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t ch = textCodeToUnicode(text[i]);
        if (const ToneVowel* tone = findToneVowel(text[i]);
            tone && (!tone->ch || unicodeToTextCode(tone->ch) != tone->code)) {
            appendUtf8(out, tone->vowel);
            appendUtf8(out, tone->mark);
            continue;
        }
        if (ch != kReplacementChar || !isHangulCode(text[i]) || !appendConjoining(out, text[i]))
            appendUtf8(out, ch);
    }
    return out;
}

std::vector<TextCode> utf8ToText(std::string_view utf8) {
    std::vector<TextCode> text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        if (readConjoining(utf8, i, text))
            continue;
        char32_t ch = decodeUtf8(utf8, i);
        if (const ToneVowel* tone = readToneMark(utf8, i, ch)) {
            text.push_back(tone->code);
            continue;
        }
        if (TextCode code = ch ? unicodeToTextCode(ch) : 0)
            text.push_back(code);
    }
    return text;
}

std::string johabToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        if (i + 1 >= bytes.size()) {
            appendUtf8(out, kReplacementChar);
            break;
        }
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        appendUtf8(out, textCodeToUnicode(johabToInt(static_cast<uint16_t>(lead << 8 | trail))));
    }
    return out;
}

} // namespace qel
