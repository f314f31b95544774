/*
 * Compares two lines key by key; the first key that differs decides. Each key is compared as a
 * number, from its right end or from its left end, through small cursors or runs that point into
 * the line's own text. The dictionary method keeps one tie value per side, which counts when the
 * keys are otherwise equal. Direction is applied inside the comparers, so their results are final.
 */
#include "tools/korean_collation.h"

#include "base/hangul_fields.h"
#include "base/old_hangul.h"
#include "core/ctrl_codes.h"
#include "core/dec_num.h"
#include "lang/hanja/hanja_reading.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

struct CollationKey {
    uint8_t initial = 0, vowel = 0, final = 0;
};

// Initial and final consonants are ranked through the same table.
CollationKey collationKeyOf(TextCode code) {
    old_hangul::OldSyllable parts;
    if (!old_hangul::splitHangulCode(code, parts))
        return {};
    return {old_hangul::kConsonantCollation[parts.initial], old_hangul::kVowelCollation[parts.vowel],
            old_hangul::kConsonantCollation[parts.final]};
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

bool isHanja(TextCode code) {
    return code >= 0x4000 && code <= 0x7FFF;
}

// Stepped over by the dictionary method: hyphen, colon, blank, soft hyphen and the two fixed blanks.
bool isIgnorable(TextCode code) {
    return code == '-' || code == ':' || code == ' ' || code == kCodeSoftHyphen || code == kCodeNoBreakBlank ||
           code == kCodeFixedBlank;
}

TextCode foldLetter(TextCode code) {
    return code >= 'a' && code <= 'z' ? static_cast<TextCode>(code - 'a' + 'A') : code;
}

const TextCode kEmptyKey[] = {kCodeParaEnd};

// One key of one item being walked left to right.
struct KeyCursor {
    const TextCode* text;
    // Code units that may still be read. A long code can take it below zero, so loops test for
    // above 0.
    int budget;
    bool tabEnds;
    int position = 0;         // codes of the key read so far
    TextCode lastReading = 0; // the previous Hanja reading, for the initial-sound rule

    TextCode code() const { return *text; }
    bool ended() const { return *text == kCodeParaEnd || (tabEnds && *text == kCodeTab); }
    // A code may fill several units: text and budget move by its whole length, position by one.
    void advance() {
        int length = getCodeLength(*text);
        text += length;
        budget -= length;
        ++position;
    }
};

// A tab closes the key when a later key is in use; otherwise the key runs on to the paragraph end.
KeyCursor makeCursor(const SortItem& item, int key) {
    int start = item.keyStart[static_cast<std::size_t>(key)];
    int largest = *std::max_element(item.keyStart.begin(), item.keyStart.end());
    bool laterKey = false;
    for (int k = key + 1; k < kSortKeyCount; ++k)
        laterKey |= item.keyStart[static_cast<std::size_t>(k)] >= 0;
    // An item without this key is read as an empty one, so it can still be compared with an item
    // that has it.
    if (start < 0)
        return {kEmptyKey, 1, false};
    // The limit is 1000, or the largest key start if that is higher, so the budget is at least 1.
    // Start 5 with largest 20 gives 996; start and largest both 1200 give 1.
    return {item.text + start, std::max(1000, largest) - start + 1, laterKey};
}

// Without a reading the Hanja stands for itself. The initial-sound rule looks at the neighbours;
// text[1] exists because a Hanja is not the paragraph end that closes the text.
TextCode readingOf(KeyCursor& side, TextCode hanja) {
    TextCode reading = getHanjaReading(hanja);
    if (!reading)
        return hanja;
    reading = applyInitSoundRule(reading, side.position, side.lastReading, hanja, side.text[1]);
    side.lastReading = reading;
    return reading;
}

// May return 0 for codes that differ, such as a tab and a blank, and the caller then walks on.
int compareCodes(TextCode x, TextCode y) {
    if (x == kCodeTab)
        x = ' ';
    if (y == kCodeTab)
        y = ' ';
    if (hangul::isHangulCode(x) && hangul::isHangulCode(y))
        return compareHangul(x, y);
    return sign(static_cast<int>(x) - static_cast<int>(y));
}

int compareNumberKeys(KeyCursor a, KeyCursor b, int direction) {
    DecNum x, y;
    const TextCode* pa = a.text;
    const TextCode* pb = b.text;
    parseDecNum(pa, x, a.budget);
    parseDecNum(pb, y, b.budget);
    // The magnitudes (point aligned, separators gone), turned round when both are below zero;
    // a minus before zero digits is no negative number.
    const int magnitude = sign(std::memcmp(x.digits.data(), y.digits.data(), x.digits.size()));
    const DecNum zero;
    const bool xBelow = x.negative() && x.digits != zero.digits;
    const bool yBelow = y.negative() && y.digits != zero.digits;
    if (xBelow != yBelow)
        return (xBelow ? -1 : 1) * direction;
    // For -5 against -3 the magnitude is 1, turned to -1, so -5 comes first when ascending.
    return (xBelow ? -magnitude : magnitude) * direction;
}

// The cursors are copies, so walking them leaves the caller's untouched. When either budget runs
// out, the ties decide.
int compareLeftToRight(KeyCursor a, KeyCursor b, const SortOptions& options) {
    const bool dictionary = options.method & kSortDictionary;
    int tieA = 0, tieB = 0;
    while (a.budget > 0 && b.budget > 0) {
        if (dictionary) {
            // Unequal ties mean an earlier difference is already recorded and must stand. It is
            // read before either side skips, so both sides can still record here.
            const bool pending = tieA != tieB;
            if (!pending)
                tieA = tieB = 0;
            for (auto [side, tie] : {std::pair{&a, &tieA}, std::pair{&b, &tieB}}) {
                const TextCode before = side->code();
                bool skipped = false;
                while (side->budget > 0 && !side->ended() && isIgnorable(side->code())) {
                    side->advance();
                    skipped = true;
                }
                // The first code skipped becomes the tie. "co-op" against "coop" leaves 45 against
                // 0, so the hyphenated word comes after when ascending.
                if (skipped && !pending)
                    *tie = before;
            }
            // Skipping may have used up a budget, and nothing may be read past it.
            if (a.budget <= 0 || b.budget <= 0)
                break;
        }
        TextCode x = a.code(), y = b.code();
        if (a.ended() || b.ended()) {
            TextCode endX = a.ended() ? TextCode{kCodeParaEnd} : x;
            TextCode endY = b.ended() ? TextCode{kCodeParaEnd} : y;
            if (endX == endY)
                break;
            // Direction is not applied: "ab" comes before "abc" in descending order too.
            return endX < endY ? -1 : 1;
        }
        if (dictionary && x != y && (x >= 128 || y >= 128)) {
            const bool pending = tieA != tieB;
            const TextCode oldX = x, oldY = y;
            if (isHanja(x)) {
                x = readingOf(a, x);
                // A Hanja leaves its remaining budget as the tie against 0, so it follows a Hangul
                // syllable of the same reading when ascending.
                if (!pending)
                    tieA = a.budget;
            }
            if (isHanja(y)) {
                y = readingOf(b, y);
                if (!pending)
                    tieB = b.budget;
            }
            // Two Hanja with one reading and equal budgets leave equal ties, so their own codes
            // become the tie values.
            if (tieA == tieB) {
                tieA = pending || oldX == oldY ? 0 : oldX;
                tieB = pending || oldX == oldY ? 0 : oldY;
            }
        } else if (dictionary && x != y) {
            // Budgets fall along the key, so the earliest fold has the larger tie. For "aB"
            // against "Ab" from start 0 the ties are 1001 and 1000, and "aB" comes second when
            // ascending.
            TextCode foldedX = foldLetter(x), foldedY = foldLetter(y);
            if (foldedX != x && tieA == 0)
                tieA = a.budget;
            if (foldedY != y && tieB == 0)
                tieB = b.budget;
            if (tieA == tieB)
                tieA = tieB = 0;
            x = foldedX;
            y = foldedY;
        }
        if (x != y)
            if (int order = compareCodes(x, y))
                return order * options.direction;
        a.advance();
        b.advance();
    }
    // Reached when no code decided; outside the dictionary method that means equal.
    return dictionary && tieA != tieB ? (tieA > tieB ? 1 : -1) * options.direction : 0;
}

// The run of a key from its start up to the first code below 32.
struct Run {
    const TextCode* begin;
    int length;
};

// Unlike the cursor, a run stops at a tab even when no later key is in use.
Run runOf(const SortItem& item, int key) {
    int start = item.keyStart[static_cast<std::size_t>(key)];
    const TextCode* text = start < 0 ? kEmptyKey : item.text + start;
    int length = 0;
    while (text[length] >= 32)
        ++length;
    return {text, length};
}

// Walks both runs from their last code towards the first. A recorded tie is kept once the two
// sides differ.
int compareRightToLeft(Run a, Run b, const SortOptions& options) {
    const bool dictionary = options.method & kSortDictionary;
    int tieA = 0, tieB = 0;
    int i = a.length, j = b.length;
    // A folded letter or a Hanja read as Hangul records its position (the key's first code is 1).
    auto fold = [](const Run& run, int position, int& tie, bool pending) {
        const TextCode code = run.begin[position - 1];
        TextCode folded = foldLetter(code);
        if (isHanja(code))
            if (TextCode reading = getHanjaReading(code)) {
                // Walking backwards, no earlier reading is remembered, so the code before is
                // looked up afresh.
                TextCode previous = position > 1 ? getHanjaReading(run.begin[position - 2]) : 0;
                // At the run's last code, begin[position] is the code below 32 that ended the run,
                // so it can be read.
                folded = applyInitSoundRule(reading, position - 1, previous, code, run.begin[position]);
            }
        if (folded != code && !pending)
            tie = position;
        return folded;
    };
    for (; i > 0 && j > 0; --i, --j) {
        TextCode x = a.begin[i - 1], y = b.begin[j - 1];
        if (dictionary && x != y) {
            const bool pending = tieA != tieB;
            x = fold(a, i, tieA, pending);
            y = fold(b, j, tieB, pending);
        }
        if (x == y)
            continue;
        int order;
        if (hangul::isHangulCode(x) && hangul::isHangulCode(y)) {
            CollationKey kx = collationKeyOf(x), ky = collationKeyOf(y);
            // The letters are ranked from the syllable's end as well: final, vowel, then initial,
            // the reverse of compareHangul.
            order = kx.final != ky.final   ? sign(kx.final - ky.final)
                    : kx.vowel != ky.vowel ? sign(kx.vowel - ky.vowel)
                                           : sign(kx.initial - ky.initial);
        } else {
            order = sign(static_cast<int>(x) - static_cast<int>(y));
        }
        if (order)
            return order * options.direction;
    }
    // The run used up first comes first whatever the direction: "in" before "bin".
    if (i != j)
        return i == 0 ? -1 : 1;
    return tieA != tieB ? (tieA > tieB ? 1 : -1) * options.direction : 0;
}

} // namespace

int compareHangul(TextCode x, TextCode y) {
    CollationKey kx = collationKeyOf(x), ky = collationKeyOf(y);
    if (kx.initial != ky.initial)
        return sign(kx.initial - ky.initial);
    if (kx.vowel != ky.vowel)
        return sign(kx.vowel - ky.vowel);
    return sign(kx.final - ky.final);
}

int compareSortItems(const SortItem& a, const SortItem& b, const SortOptions& options) {
    for (int key = 0; key < kSortKeyCount; ++key) {
        const std::size_t k = static_cast<std::size_t>(key);
        // Skipped only when both items lack the key; if one has it, the other counts as empty.
        if (a.keyStart[k] < 0 && b.keyStart[k] < 0)
            continue;
        int order;
        // A number key is compared as a number even when the method asks for right to left.
        if (options.kinds[k] == kSortKeyNumber)
            order = compareNumberKeys(makeCursor(a, key), makeCursor(b, key), options.direction);
        else if (options.method & kSortRightToLeft)
            order = compareRightToLeft(runOf(a, key), runOf(b, key), options);
        else
            order = compareLeftToRight(makeCursor(a, key), makeCursor(b, key), options);
        if (order)
            return order;
    }
    return 0;
}

} // namespace qel
