#include "base/unicode_map.h"

#include "base/code_conv.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "base/ks_tables.h"
#include "base/line_dirs.h"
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

// Code page 437 from 0xB0 on, in byte order. Plain-text import turns these bytes into the codes that
// convPcCharToInt gives; where that is a symbol-page code, the code shows this character.
constexpr char16_t kPcUpperHalf[] =
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(sizeof(kPcUpperHalf) / sizeof(kPcUpperHalf[0]) == 80 + 1);

// The typographic quotes of the Latin area (codes 129-132).
constexpr CodeChar kLatinQuoteChars[] = {{0x81, U'“'}, {0x82, U'”'}, {0x83, U'‘'}, {0x84, U'’'}};

struct SystemChars {
    std::array<char32_t, kSymbolPageSize> symbolPage{};
    std::vector<CodeChar> byChar; // sorted by character; of equal ones, the preferred code first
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

    for (std::size_t i = 0; i < kSpecialSymbolCount; ++i)
        if (kSpecialSymbolChars[i])
            chars.byChar.push_back({static_cast<TextCode>(kFirstSpecialSymbol + i), kSpecialSymbolChars[i]});
    for (std::size_t i = 0; i < kSymbolPageSize; ++i)
        if (chars.symbolPage[i])
            chars.byChar.push_back({static_cast<TextCode>(kSymbolPage + i), chars.symbolPage[i]});
    for (const CodeChar& entry : kLatinQuoteChars)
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
        for (const CodeChar& entry : kLatinQuoteChars)
            if (entry.code == code)
                return entry.ch;
        return kReplacementChar;
    }
    if (code < 0x400)
        return isLatinByValue(code) ? code : kReplacementChar;
    if (code >= ks_tables::kFirstKana && code < ks_tables::kFirstKana + ks_tables::kKanaCount)
        return orReplacement(ks_tables::kKanaUnicode[code - ks_tables::kFirstKana]);
    if (code >= kSymbolPage && code < kSymbolPage + kSymbolPageSize)
        return orReplacement(systemChars().symbolPage[code - kSymbolPage]);
    if (code >= ks_tables::kFirstSymbol && code < ks_tables::kFirstSymbol + ks_tables::kSymbolCount)
        return orReplacement(ks_tables::kSymbolUnicode[code - ks_tables::kFirstSymbol]);
    if (code >= kFirstSpecialSymbol && code < kFirstSpecialSymbol + kSpecialSymbolCount)
        return orReplacement(kSpecialSymbolChars[code - kFirstSpecialSymbol]);
    if (code >= kFirstHanja && code < kFirstHanja + ks_tables::kHanjaCount)
        return ks_tables::kHanjaUnicode[code - kFirstHanja];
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
    }
    if (isLatinByValue(ch))
        return static_cast<TextCode>(ch);
    const std::vector<CodeChar>& system = systemChars().byChar;
    auto found = std::lower_bound(system.begin(), system.end(), ch,
                                  [](const CodeChar& entry, char32_t c) { return entry.ch < c; });
    if (found != system.end() && found->ch == ch)
        return found->code;
    return 0;
}

std::string textToUtf8(const TextCode* text, std::size_t count) {
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        appendUtf8(out, textCodeToUnicode(text[i]));
    return out;
}

std::vector<TextCode> utf8ToText(std::string_view utf8) {
    std::vector<TextCode> text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t ch = decodeUtf8(utf8, i);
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
