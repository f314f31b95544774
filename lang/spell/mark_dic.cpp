// The mark dictionary "mark.dic": the syllable whose final sound a symbol is read with, so that a
// particle after the symbol can be checked, kept as pairs sorted by symbol and written back through
// the one atomic replace when changed; and the built-in readings of numbered and lettered symbols.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_replace.h"
#include "base/file_system.h"
#include "base/hangul_fields.h"
#include "base/johab_literal.h"
#include "lang/spell/dic_release.h"
#include "lang/spell/spell_engine_state.h"

#include <algorithm>
#include <unistd.h>

namespace qel {

namespace {

constexpr std::size_t kMarkPairSize = 4;
constexpr TextCode kBlank = ' ';

MarkDicState& marks() {
    return spellEngine().markDic;
}

struct SymbolRange {
    TextCode first;
    TextCode last;
};

// The 14 basic consonants in framed forms, ㄱ first: read 익, the fourth (ㄹ) 일.
constexpr SymbolRange kConsonants[] = {{0x36B1, 0x36BE}, {0x3711, 0x371E}, {0x2C40, 0x2C4D},
                                       {0x2CC0, 0x2CCD}, {0x2D40, 0x2D4D}, {0x2DC0, 0x2DCD}};
// The letters a to z in framed forms: l and r 일, m and n 익, the others 이.
constexpr SymbolRange kLetters[] = {{0x36CD, 0x36E6}, {0x372D, 0x3746}, {0x2C01, 0x2C1A}, {0x2C21, 0x2C3A},
                                    {0x2C81, 0x2C9A}, {0x2CA1, 0x2CBA}, {0x2D01, 0x2D1A}, {0x2D21, 0x2D3A},
                                    {0x2D81, 0x2D9A}, {0x2DA1, 0x2DBA}};
// Framed syllables and other lettered forms, all read without a final.
constexpr SymbolRange kOpenReadings[] = {{0x36BF, 0x36CC}, {0x371F, 0x372C}, {0x2B00, 0x2B19}, {0x2B80, 0x2B99},
                                         {0x2C50, 0x2C5D}, {0x2CD0, 0x2CDD}, {0x2D50, 0x2D5D}, {0x2DD0, 0x2DDD}};
// Digits 0-9 in framed forms.
constexpr SymbolRange kDigits[] = {{0x34D0, 0x34D9}, {0x3B10, 0x3B19}, {0x2E00, 0x2E09}, {0x2E13, 0x2E1C},
                                   {0x2E20, 0x2E29}, {0x2E33, 0x2E3C}, {0x2E40, 0x2E49}, {0x2E53, 0x2E5C},
                                   {0x2E60, 0x2E69}, {0x2E73, 0x2E7C}};
// Numbers from 1 in framed forms.
constexpr SymbolRange kNumbers[] = {{0x3747, 0x3755}, {0x36E7, 0x36F5}, {0x2C60, 0x2C73},
                                    {0x2CE0, 0x2CF3}, {0x2D60, 0x2D73}, {0x2DE0, 0x2DF3}};

constexpr char32_t kDigitNames[] = U"영일이삼사오육칠팔구";

// The place of the code in one of the ranges, or -1.
template <std::size_t N>
int placeIn(const SymbolRange (&ranges)[N], TextCode code) {
    for (const SymbolRange& r : ranges)
        if (code >= r.first && code <= r.last)
            return code - r.first;
    return -1;
}

bool isEnglishLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<std::array<TextCode, 2>>::iterator findPair(TextCode symbol) {
    auto& pairs = marks().pairs;
    return std::lower_bound(pairs.begin(), pairs.end(), symbol,
                            [](const std::array<TextCode, 2>& p, TextCode s) { return p[0] < s; });
}

bool writeMarkDic() {
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotMarkDic, path))
        return false;
    const auto& pairs = marks().pairs;
    return replaceFileAtomically(
        path,
        [&pairs](int fd) {
            DicHeader h;
            h.magic = dicMagic(DicKind::Mark);
            h.recordCount = static_cast<uint16_t>(pairs.size());
            std::vector<uint8_t> bytes;
            const auto head = packDicHeader(DicKind::Mark, h);
            bytes.assign(head.begin(), head.end());
            for (const auto& p : pairs) {
                appendLe16(bytes, p[0]);
                appendLe16(bytes, p[1]);
            }
            return writeFd(fd, bytes.data(), bytes.size());
        },
        0600);
}

} // namespace

TextCode readNumberedSymbol(TextCode code) {
    if (code < 0x2B00 || code >= 0x3C00)
        return 0;
    if (const int at = placeIn(kConsonants, code); at >= 0)
        return johabOfCodePoint(at == 3 ? U'일' : U'익');
    if (const int at = placeIn(kLetters, code); at >= 0) {
        const char letter = static_cast<char>('a' + at);
        return johabOfCodePoint(letter == 'l' || letter == 'r'   ? U'일'
                                : letter == 'm' || letter == 'n' ? U'익'
                                                                 : U'이');
    }
    if (placeIn(kOpenReadings, code) >= 0)
        return johabOfCodePoint(U'이');
    if (const int at = placeIn(kDigits, code); at >= 0)
        return johabOfCodePoint(kDigitNames[at]);
    if (const int at = placeIn(kNumbers, code); at >= 0)
        return johabOfCodePoint(kDigitNames[(at + 1) % 10]);
    return 0;
}

int openMarkDic() {
    MarkDicState& m = marks();
    if (m.count++ > 0)
        return 0;
    m.pairs.clear();
    m.changed = false;
    char path[kSpellPathSize];
    if (!getSpellPath(kSlotMarkDic, path)) {
        m.count = 0;
        return -1;
    }
    if (!fileExists(path))
        return 0;
    DicHeader header;
    const int fd = openDicFile(path, header, DicKind::Mark, nullptr);
    if (fd < 0) {
        m.count = 0;
        return -1;
    }
    std::vector<uint8_t> bytes(header.recordCount * kMarkPairSize);
    const bool ok = readFd(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
    ::close(fd);
    if (!ok) {
        reportSpellFileError(kErrDamagedDict, path);
        m.count = 0;
        return -1;
    }
    for (std::size_t i = 0; i < bytes.size(); i += kMarkPairSize)
        m.pairs.push_back({loadLe16(&bytes[i]), loadLe16(&bytes[i + 2])});
    // A file sorted by someone else is sorted here, so that the search finds every pair.
    std::stable_sort(m.pairs.begin(), m.pairs.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return 0;
}

void closeMarkDic() {
    MarkDicState& m = marks();
    if (m.count <= 0 || --m.count > 0)
        return;
    // A failed write-back keeps the old file; the pairs go all the same.
    saveMarkDic();
    m.pairs.clear();
    m.changed = false;
}

int saveMarkDic() {
    MarkDicState& m = marks();
    if (!m.changed)
        return 0;
    if (!writeMarkDic())
        return -1;
    m.changed = false;
    return 0;
}

void releaseMarkDic() {
    marks() = MarkDicState{};
}

int addMarkPair(TextCode symbol, TextCode finalSound) {
    if (symbol == 0 || symbol >= kFirstHanjaCode || isEnglishLetter(symbol) || symbol == kBlank ||
        !hangul::isHangulCode(finalSound) || readNumberedSymbol(symbol) != 0) {
        reportSpellError(kErrBadEntry);
        return -1;
    }
    auto& pairs = marks().pairs;
    auto at = findPair(symbol);
    if (at != pairs.end() && (*at)[0] == symbol)
        (*at)[1] = finalSound;
    else
        at = pairs.insert(at, {symbol, finalSound});
    marks().changed = true;
    return static_cast<int>(at - pairs.begin());
}

int getMarkPair(int n, TextCode* out) {
    const auto& pairs = marks().pairs;
    if (n < 0 || static_cast<std::size_t>(n) >= pairs.size()) {
        out[0] = out[1] = out[2] = kBlank;
        out[3] = 0;
        return -1;
    }
    out[0] = kBlank;
    out[1] = pairs[static_cast<std::size_t>(n)][0];
    out[2] = pairs[static_cast<std::size_t>(n)][1];
    out[3] = 0;
    return 0;
}

int markPairCount() {
    return static_cast<int>(marks().pairs.size());
}

int delMarkDicItem(int n) {
    auto& pairs = marks().pairs;
    if (n < 0 || static_cast<std::size_t>(n) >= pairs.size())
        return 0;
    pairs.erase(pairs.begin() + n);
    marks().changed = true;
    return 1;
}

int lookUpMark(TextCode code, TextCode& finalSound) {
    const auto at = findPair(code);
    if (at != marks().pairs.end() && (*at)[0] == code) {
        finalSound = (*at)[1];
        return 0;
    }
    finalSound = readNumberedSymbol(code);
    return finalSound != 0 ? 0 : -1;
}

} // namespace qel
