/*
 * Answers questions about Hanja codes from the sorted tables of hanja_table and keeps no state of
 * its own. One table, indexed by code, gives the reading; the other, searched by reading, gives
 * index ranges of the codes that share it. applyInitSoundRule works on a reading already found and
 * needs the caller to track the position in the run and the reading before it. findHanjaWordStart
 * only cuts a word out of a text for its callers.
 */
#include "lang/hanja/hanja_reading.h"

#include "base/code_conv.h"
#include "base/hangul_fields.h"
#include "base/hanja_table.h"
#include "base/johab_literal.h"
#include "core/cursor.h"

#include <algorithm>
#include <new>

namespace qel {

namespace {

using namespace hangul;
using hanja_table::ReadingRow;

constexpr unsigned kInitialNieun = initialOf(johabOfCodePoint(U'ㄴ'));
constexpr unsigned kInitialRieul = initialOf(johabOfCodePoint(U'ㄹ'));
constexpr unsigned kInitialIeung = initialOf(johabOfCodePoint(U'ㅇ'));
// Taken from 안, whose final is ㄴ; the lone ㄴ above serves for the initial field.
constexpr unsigned kFinalNieun = finalOf(johabOfCodePoint(U'안'));
constexpr TextCode kRyeol = johabOfCodePoint(U'렬');
constexpr TextCode kRyul = johabOfCodePoint(U'률');
// The Hanja 理, 里 and 年: at a word's start they follow the rule only before a word character.
constexpr TextCode kOnlyInWords[] = {0x4507, 0x4511, 0x4303};

// Only the vowel of the syllable counts; its ㅇ is dropped.
constexpr unsigned medialOfVowel(char32_t syllable) {
    return medialOf(johabOfCodePoint(syllable));
}
constexpr unsigned kNieunToIeung[] = {medialOfVowel(U'여'), medialOfVowel(U'요'), medialOfVowel(U'유'),
                                      medialOfVowel(U'이')};
constexpr unsigned kRieulToNieun[] = {medialOfVowel(U'아'), medialOfVowel(U'애'), medialOfVowel(U'오'),
                                      medialOfVowel(U'외'), medialOfVowel(U'우'), medialOfVowel(U'으')};
constexpr unsigned kRieulToIeung[] = {medialOfVowel(U'야'), medialOfVowel(U'여'), medialOfVowel(U'예'),
                                      medialOfVowel(U'요'), medialOfVowel(U'유'), medialOfVowel(U'이')};

template <std::size_t N>
bool holds(const unsigned (&set)[N], unsigned value) {
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

TextCode withInitial(TextCode reading, unsigned initial) {
    return makeCode(initial, medialOf(reading), finalOf(reading));
}

bool isHanjaCode(TextCode code) {
    return code >= hanja_table::kFirstHanja && code <= hanja_table::kLastHanja;
}

const ReadingRow* findReadingRow(TextCode reading) {
    std::span<const ReadingRow> rows = hanja_table::readingRows();
    // The last row is left out of the search: it only closes the ranges of the row before it, so
    // row[1] exists for every row returned. The rows must be sorted by reading.
    auto found = std::lower_bound(rows.begin(), rows.end() - 1, reading,
                                  [](const ReadingRow& row, TextCode r) { return row.reading < r; });
    return found != rows.end() - 1 && found->reading == reading ? &*found : nullptr;
}

} // namespace

TextCode getHanjaReading(TextCode code) {
    if (!isHanjaCode(code))
        return 0;
    const int index = code - hanja_table::kFirstHanja;
    return hanja_table::kHanjaEntries[static_cast<std::size_t>(index)].value;
}

std::unique_ptr<TextCode[]> getHanjaReadingSet(TextCode reading) {
    const ReadingRow* row = findReadingRow(reading);
    if (!row)
        return nullptr;
    // A row stores where its ranges start and the next row where they end. Level-1 indices 10 to
    // 13 and level-2 indices 5000 to 5002, ends excluded, give 3 + 2 codes and a buffer of 6 with
    // the 0.
    const ReadingRow& next = row[1];
    const int level1 = next.level1 - row->level1;
    const int level2 = next.level2 - row->level2;
    std::unique_ptr<TextCode[]> set(new (std::nothrow) TextCode[static_cast<std::size_t>(level1 + level2 + 1)]);
    if (!set)
        return nullptr;
    int n = 0;
    for (int i = row->level1; i < next.level1; ++i)
        set[n++] = static_cast<TextCode>(hanja_table::kFirstHanja + i);
    for (int i = row->level2; i < next.level2; ++i)
        set[n++] = static_cast<TextCode>(hanja_table::kFirstHanja + i);
    set[n] = 0;
    return set;
}

int countLevel1OfReading(TextCode reading) {
    const ReadingRow* row = findReadingRow(reading);
    return row ? row[1].level1 - row->level1 : 0;
}

TextCode applyInitSoundRule(TextCode reading, int position, TextCode previous, TextCode hanja, TextCode next) {
    const unsigned initial = initialOf(reading);
    const unsigned medial = medialOf(reading);
    if (position > 0) {
        // Only the final of the previous reading matters, so it makes no difference that its own
        // initial may have been changed. 비 + 률 gives 비율 and 운 + 률 gives 운율, while 법 + 률 stays 법률.
        const unsigned final = finalOf(previous);
        if ((reading == kRyeol || reading == kRyul) && (final == kFinalFill || final == kFinalNieun))
            return withInitial(reading, kInitialIeung);
        return reading;
    }
    // Tested before the vowel sets, since the readings of these Hanja would otherwise match them.
    if (std::find(std::begin(kOnlyInWords), std::end(kOnlyInWords), hanja) != std::end(kOnlyInWords) &&
        !isWordChar(&next))
        return reading;
    // At the start of a word 녀 becomes 여; below, 로 becomes 노 and 력 becomes 역.
    if (initial == kInitialNieun && holds(kNieunToIeung, medial))
        return withInitial(reading, kInitialIeung);
    if (initial == kInitialRieul && holds(kRieulToNieun, medial))
        return withInitial(reading, kInitialNieun);
    if (initial == kInitialRieul && holds(kRieulToIeung, medial))
        return withInitial(reading, kInitialIeung);
    return reading;
}

int findHanjaWordStart(const TextCode* text, TextCode* out, int pos, bool hangulOnly) {
    if (pos < 0)
        return -1;
    int start = pos;
    if (hangulOnly) {
        if (!isHangulSyllable(text[pos]))
            return -1;
        // The syllable at pos counts towards the 12, so out needs room for 13 codes with the 0.
        while (start > 0 && pos - start + 1 < kHangulWordMax && isHangulSyllable(text[start - 1]))
            --start;
        const int n = pos - start + 1;
        std::copy(text + start, text + start + n, out);
        out[n] = 0;
        return start;
    }
    // The code at pos stays out of the run, and out needs up to 41 codes. With a blank just before
    // pos the run is empty and pos itself is returned.
    while (start > 0 && pos - start < kAnyWordMax && text[start - 1] > kFirstCharCode)
        --start;
    std::copy(text + start, text + pos, out);
    out[pos - start] = 0;
    return start;
}

} // namespace qel
