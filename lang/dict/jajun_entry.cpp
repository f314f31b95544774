/*
 * Turns the raw text of a Hanja dictionary entry into fields that can be shown or inserted. The
 * text is cut at "~" into the radical with its strokes, the pinyin, and the reading, which a colon
 * separates from the explanation; whatever follows a third "~" is ignored. The key, tone and width
 * functions work on plain code vectors and share no state with the parser.
 */
#include "lang/dict/jajun_entry.h"

#include "base/hangul_fields.h"
#include "lang/dict/compressed_dict_format.h"

#include <algorithm>
#include <array>

namespace qel {

namespace {

constexpr TextCode kFieldSeparator = '~';
constexpr TextCode kOpenCode = 12776;
constexpr TextCode kCloseCode = 12777;
constexpr TextCode kUDiaeresis = 252;
constexpr TextCode kECircumflex = 234;

struct ToneRow {
    TextCode vowel;
    std::array<TextCode, 5> marked; // tones 1-5; 0 where the vowel has no such code
};
constexpr ToneRow kToneRows[] = {
    {'a', {999, 1000, 1001, 1002, 1003}},       {'e', {275, 233, 283, 232, 279}},
    {'i', {299, 237, 1004, 236, 1005}},         {'o', {333, 243, 466, 242, 1006}},
    {'u', {363, 250, 468, 249, 1007}},          {kUDiaeresis, {470, 472, 474, 476, 1008}},
    {kECircumflex, {741, 1009, 1010, 1011, 0}},
};

// A field's text with the bracket codes as brackets and a blank after every comma.
std::vector<TextCode> fieldText(const TextCode* from, const TextCode* to) {
    std::vector<TextCode> out;
    for (const TextCode* p = from; p < to; ++p) {
        out.push_back(*p == kOpenCode ? TextCode('(') : *p == kCloseCode ? TextCode(')') : *p);
        // The test for the end comes first, since p[1] would lie outside the field there. A field
        // that ends in a comma therefore gains a blank too.
        if ((*p == ',' || *p == ':') && (p + 1 == to || p[1] != ' '))
            out.push_back(' ');
    }
    return out;
}

} // namespace

std::vector<TextCode> jajunKey(TextCode code) {
    std::vector<TextCode> key;
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        const int digit = code >> shift & 15;
        // Leading zeros are skipped but the last digit is kept, so code 0 gives the key A. 0x4E00
        // gives E, O, A, A: 4 is 'A' + 4 and 14 is 'K' + 4.
        if (!digit && !started && shift)
            continue;
        started = true;
        key.push_back(static_cast<TextCode>(digit < 10 ? 'A' + digit : 'K' + digit - 10));
    }
    return key;
}

JajunEntry parseJajunEntry(const TextCode* text) {
    JajunEntry entry;
    if (!text)
        return entry;
    const TextCode* end = text;
    while (*end && *end != kLatinEndCode && *end != kMoreTextCode)
        ++end;
    const TextCode* first = std::find(text, end, kFieldSeparator);
    for (const TextCode* p = text; p < first; ++p) {
        // Digits count as strokes only once the radical is known, so a number in front of it is
        // dropped.
        if (!entry.radical && *p >= kFirstJajunCode && *p <= kLastJajunCode)
            entry.radical = *p;
        else if (entry.radical && *p >= '0' && *p <= '9')
            entry.strokes.push_back(*p);
    }
    if (first == end)
        return entry;
    const TextCode* second = std::find(first + 1, end, kFieldSeparator);
    entry.pinyin = fieldText(first + 1, second);
    if (second == end)
        return entry;
    const TextCode* third = std::find(second + 1, end, kFieldSeparator);
    const TextCode* colon = std::find(second + 1, third, TextCode(':'));
    entry.reading = fieldText(second + 1, colon);
    if (colon < third) {
        const TextCode* from = colon + 1;
        while (from < third && *from == ' ')
            ++from;
        entry.explanation = fieldText(from, third);
    }
    return entry;
}

std::vector<TextCode> markPinyinTones(const std::vector<TextCode>& pinyin) {
    std::vector<TextCode> out;
    for (std::size_t i = 0; i < pinyin.size(); ++i) {
        TextCode c = pinyin[i];
        const TextCode next = i + 1 < pinyin.size() ? pinyin[i + 1] : 0;
        // The 6 or 7 belongs to the vowel and is consumed first, so that a tone digit behind it is
        // seen: for u64 the vowel becomes 252, the digit 4 picks index 3 and 476 is written.
        if ((c == 'u' && next == '6') || (c == 'e' && next == '7')) {
            c = c == 'u' ? kUDiaeresis : kECircumflex;
            ++i;
        }
        const TextCode digit = i + 1 < pinyin.size() ? pinyin[i + 1] : 0;
        const auto row =
            std::find_if(std::begin(kToneRows), std::end(kToneRows), [c](const ToneRow& r) { return r.vowel == c; });
        // A 0 in the table means no marked form, so for e75 the e with circumflex is written and
        // the 5 follows as an ordinary code in the next round.
        if (row != std::end(kToneRows) && digit >= '1' && digit <= '5' &&
            row->marked[static_cast<std::size_t>(digit - '1')]) {
            out.push_back(row->marked[static_cast<std::size_t>(digit - '1')]);
            ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

int textColumns(const std::vector<TextCode>& text) {
    int columns = 0;
    for (TextCode c : text)
        columns += hangul::isHangulCode(c) || (c >= kFirstJajunCode && c <= kLastJajunCode) ? 2 : 1;
    return columns;
}

std::vector<TextCode> cutExplanation(std::vector<TextCode> text, int columns) {
    // Each round removes the last comma and what follows it, so the text shrinks until it fits:
    // "ab, cd, ef" at 7 columns goes from 10 columns to the 6 of "ab, cd".
    while (textColumns(text) > columns) {
        const auto comma = std::find(text.rbegin(), text.rend(), TextCode(','));
        if (comma == text.rend()) {
            // No comma left: cut at the columns themselves.
            std::vector<TextCode> cut;
            for (TextCode c : text) {
                cut.push_back(c);
                // A two-column code that would straddle the limit is left out whole: 33 Hangul
                // codes at 65 columns come to 66, so 32 remain.
                if (textColumns(cut) > columns) {
                    cut.pop_back();
                    break;
                }
            }
            text = std::move(cut);
            break;
        }
        text.erase(std::prev(comma.base()), text.end());
    }
    while (!text.empty() && (text.back() == ',' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace qel
