/*
 * Replaces mistyped words from the dictionary in g_qcorr, whose entries form one vector of three
 * runs: suffix rules up to suffixEnd, Latin words up to latinEnd, then the others. applyQuickCorr
 * has lookupQcorrMatch search whole words first and word endings second, and hands back the span
 * and its replacement. Suffix rules are compared as reversed jamo bytes, which turns an ending
 * into a prefix. When no rule fits, the semi dictionary may recognise Hangul keys typed on the
 * English layout. A match among the entries is noted in current and currentIndex.
 */
#include "lang/quick_correct.h"
#include "lang/quick_correct_internal.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/hangul_fields.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/unicode_map.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_dic_format.h"
#include "lang/spell/spell_engine.h"
#include "storage/config.h"
#include "storage/record_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace qel {

using namespace literals;
using namespace quick_correct;

QcorrDic g_qcorr;

namespace {

// An odd last key of a look-up pairs with it; a node unit ending in it stands for any second key.
constexpr uint8_t kSemiPad = kTrieWildcard;
constexpr TextCode kBlank = ' ';
// The low five bits of a Hangul code are its final, so the mask leaves the initial and medial to
// compare with kFillSyllable.
constexpr TextCode kFillSyllableMask = 0xFFE0;
constexpr TextCode kFillSyllable = 0x8440; // fill initial and fill medial
// The width of the wrong text's column in a list line: 31 half-width cells of 8 pixels.
constexpr int kListHalfPixels = 248;

bool isHangulSyll(TextCode c) {
    return hangul::isHangulCode(c);
}
bool isHanja(TextCode c) {
    return c >= kFirstHanjaCode && c < kFirstHangulCode;
}
bool isAsciiLetter(TextCode c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(TextCode c) {
    return c >= '0' && c <= '9';
}
// A code that belongs to a word: a Hangul syllable, a Hanja, an ASCII letter or a digit.
bool isWordCode(TextCode c) {
    return isHangulSyll(c) || isHanja(c) || isAsciiLetter(c) || isDigit(c);
}
bool hasFinal(TextCode c) {
    return isHangulSyll(c) && hangul::finalOf(c) != hangul::kFinalFill;
}

// The text after a leading "-".
const TextCode* bodyOf(const QcorrEntry& e) {
    return e.wrong[0] == kDash ? e.wrong.data() + 1 : e.wrong.data();
}

// The jamo bytes of a text, reversed so that its end comes first.
std::vector<uint8_t> reversedJamo(const TextCode* text, int n) {
    // Room for three bytes a code and the closing 0, at which the resize below cuts the buffer.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(3 * n + 1), 0);
    encodeJamoBytes(text, bytes.data(), n);
    bytes.resize(std::strlen(reinterpret_cast<const char*>(bytes.data())));
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::vector<uint8_t> suffixKey(const QcorrEntry& e) {
    const TextCode* body = bodyOf(e);
    return reversedJamo(body, textLength(body));
}

int compareCodes(const TextCode* a, const TextCode* b) {
    // Needs a 0 in both texts; a text sorts before longer ones that start with it.
    for (int i = 0;; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (!a[i])
            return 0;
    }
}

int groupStart(const QcorrDic& dic, int group) {
    return group == kQcorrSuffixes ? 0 : group == kQcorrLatin ? dic.suffixEnd : dic.latinEnd;
}
int groupEnd(const QcorrDic& dic, int group) {
    return group == kQcorrSuffixes ? dic.suffixEnd
           : group == kQcorrLatin  ? dic.latinEnd
                                   : static_cast<int>(dic.entries.size());
}

void setText(std::array<TextCode, kQcorrTextCodes>& out, const TextCode* text, int n) {
    out.fill(0);
    for (int i = 0; i < n && i < kQcorrMaxCodes; ++i)
        out[static_cast<std::size_t>(i)] = text[i];
}

QcorrEntry makeEntry(const TextCode* wrong, const TextCode* right) {
    QcorrEntry e;
    const int wn = textLength(wrong);
    const int rn = textLength(right);
    setText(e.wrong, wrong, wn);
    setText(e.right, right, rn);
    // Both lengths leave out the leading dash, so they count codes of the document and can be
    // subtracted from a word's length.
    e.wrongLength = static_cast<uint16_t>(wn - (wrong[0] == kDash ? 1 : 0));
    e.rightLength = static_cast<uint16_t>(rn - (right[0] == kDash ? 1 : 0));
    return e;
}

void noteMatch(const QcorrEntry& e, int index) {
    g_qcorr.current = e;
    g_qcorr.currentIndex = index;
}

bool optionOn(int n) {
    return getQcorrOption(n) != 0;
}

// The greatest suffix rule whose reversed text is a prefix of the key (a leading final-only
// syllable of the rule compared up to its final consonant) and longer than the tail limit.
int findSuffixRule(const std::vector<uint8_t>& key, int tailLimit, int wholeLength) {
    const QcorrDic& dic = g_qcorr;
    // In suffix order a rule sorts after the shorter rules that are its own ending, so going down
    // from the top meets the longest match first. This holds only while the rules are sorted by
    // their reversed jamo, not by text.
    for (int i = dic.suffixEnd - 1; i >= 0; --i) {
        const QcorrEntry& e = dic.entries[static_cast<std::size_t>(i)];
        std::vector<uint8_t> rule = suffixKey(e);
        const TextCode* body = bodyOf(e);
        // The rule's text starts with a final consonant alone: its fill medial and initial (the
        // last two reversed bytes) are not compared.
        if ((body[0] & kFillSyllableMask) == kFillSyllable && rule.size() >= 2)
            rule.resize(rule.size() - 2);
        if (rule.empty() || rule.size() > key.size() || !std::equal(rule.begin(), rule.end(), key.begin()))
            continue;
        // A rule as long as the whole word is passed over, since a suffix needs something before
        // it. The tail limit passes over rules too short to reach past a blank.
        if (e.wrongLength <= tailLimit || e.wrongLength == wholeLength)
            continue;
        return i;
    }
    return -1;
}

// Group 1 or 2: the entry whose wrong text equals the n codes; -1.
int findWord(int group, const TextCode* text, int n) {
    const QcorrDic& dic = g_qcorr;
    // The zero fill ends the key, so compareCodes demands the full length and does not accept an
    // entry that merely starts with the n codes.
    std::array<TextCode, kQcorrTextCodes> key{};
    if (n > kQcorrMaxCodes)
        return -1;
    std::copy(text, text + n, key.begin());
    int lo = groupStart(dic, group);
    int hi = groupEnd(dic, group);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = compareCodes(dic.entries[static_cast<std::size_t>(mid)].wrong.data(), key.data());
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// Gives the form of a particle that fits the code before it, or 0 when it is no particle of the
// four pairs. After a replacement that ends in a vowel, a typed 을 comes back as 를; after a final
// consonant 를 comes back as 을.
TextCode adjustParticle(TextCode particle, TextCode last) {
    static constexpr std::array<std::pair<char32_t, char32_t>, 4> kPairs = {
        {{U'은', U'는'}, {U'을', U'를'}, {U'이', U'가'}, {U'과', U'와'}}};
    const bool final = hasFinal(last);
    for (auto [afterFinal, afterVowel] : kPairs) {
        const TextCode a = unicodeToTextCode(afterFinal);
        const TextCode v = unicodeToTextCode(afterVowel);
        if (particle == a || particle == v)
            return final ? a : v;
    }
    return 0;
}

bool findTailRule(const TextCode* word, int n, QcorrEntry& entry, int tailLimit);

// The look-up of a span: 1 with the replacement in `out`, -2 when nothing matched. While typing the
// suffix rules and the semi dictionary follow their options; otherwise the suffix rules always apply.
int lookupQcorrMatch(const TextCode* span, int n, int afterBlank, int tailLimit, std::vector<TextCode>& out, int& start,
                     int& length, bool typing = true) {
    if (n >= kQcorrLookupLimit || n <= 0)
        return -2;
    const QcorrDic& dic = g_qcorr;
    if (!isAsciiLetter(span[0])) {
        // With a blank in the span, a match has to reach past it. For two codes, a blank and two
        // codes, afterBlank is 3 and the shortest length tried is 4.
        const int shortest = afterBlank > 0 ? afterBlank + 1 : 1;
        // Longest first, so an entry is preferred to a shorter one that it starts with.
        for (int len = std::min(n, kQcorrMaxCodes); len >= shortest; --len) {
            const int i = findWord(kQcorrOther, span, len);
            if (i < 0)
                continue;
            const QcorrEntry& e = dic.entries[static_cast<std::size_t>(i)];
            out.assign(e.right.begin(), e.right.begin() + textLength(e.right.data()));
            start = 0;
            length = e.wrongLength;
            noteMatch(e, i);
            // Exactly one code is left after the match. If it is a particle, it is replaced along
            // with the word, because the new last syllable may need its other form; length then
            // covers it too.
            if (n == len + 1 && !out.empty() && isHangulSyll(out.back())) {
                if (const TextCode particle = adjustParticle(span[len], out.back())) {
                    out.push_back(particle);
                    ++length;
                }
            }
            return 1;
        }
    } else {
        int len = n;
        for (;;) {
            const int i = findWord(kQcorrLatin, span, len);
            if (i >= 0) {
                const QcorrEntry& e = dic.entries[static_cast<std::size_t>(i)];
                out.assign(e.right.begin(), e.right.begin() + textLength(e.right.data()));
                // Whatever followed the Latin word is carried over unchanged, so the replaced
                // length is the whole span.
                out.insert(out.end(), span + len, span + n);
                start = 0;
                length = n;
                noteMatch(e, i);
                return 1;
            }
            // Only codes that are no ASCII letters are given up at the end: teh가 is tried as a
            // whole and then as teh, but never as te.
            if (len <= 1 || isAsciiLetter(span[len - 1]))
                break;
            --len;
        }
    }
    QcorrEntry rule;
    // While typing, lookupQcorrTail checks the options and may use the semi dictionary; otherwise
    // the stored rules are asked directly.
    const bool found = typing ? lookupQcorrTail(span, n, rule, tailLimit) == 0
                              : n > 0 && dic.suffixEnd > 0 && findTailRule(span, n, rule, tailLimit);
    if (!found)
        return -2;
    const TextCode* right = rule.right[0] == kDash ? rule.right.data() + 1 : rule.right.data();
    out.assign(right, right + textLength(right));
    const int tailStart = n - rule.wrongLength;
    // If the first code of the replacement that is no blank is a final alone, it stands for the
    // syllable in the text and is exchanged for it. A rule from final ㄹ + 께 to final ㄹ + 게 on 해볼께
    // has length 2, so tailStart is 1, and the result is 볼게 with start 1 and length 2.
    for (TextCode& c : out) {
        if (c == kBlank)
            continue;
        if ((c & kFillSyllableMask) == kFillSyllable && tailStart >= 0)
            c = span[tailStart];
        break;
    }
    start = std::max(tailStart, 0);
    length = n - start;
    return 1;
}

} // namespace

namespace quick_correct {

int textLength(const TextCode* text, int max) {
    int n = 0;
    while (n < max && text[n])
        ++n;
    return n;
}

// The order of two entries of one group.
bool entryBefore(const QcorrEntry& a, const QcorrEntry& b, bool suffixOrder) {
    // Suffix rules sort by their reversed jamo, or by text while the list is shown that way; the
    // other groups always sort by text, which findWord relies on.
    if (suffixOrder)
        return suffixKey(a) < suffixKey(b);
    return compareCodes(bodyOf(a), bodyOf(b)) < 0;
}

// Drops the entries and their run ends but keeps the sort order flag, the observer, the key
// converter and the loaded semi section.
void clearDic(QcorrDic& dic) {
    dic.entries.clear();
    dic.suffixEnd = dic.latinEnd = 0;
    dic.reserved = 0;
    dic.changed = false;
}

} // namespace quick_correct

// Replaces the whole object, so what setQuickCorrectObserver and setQcorrKeyConverter stored is
// lost as well.
void resetQuickCorrect() {
    g_qcorr = QcorrDic{};
}

void setQuickCorrectObserver(QuickCorrectObserver observer) {
    g_qcorr.observer = observer;
}

void noteQuickCorrectRequest() {
    if (g_qcorr.observer)
        g_qcorr.observer();
}

int getQcorrOption(int n) {
    // Option 0 is the correction itself, 1 the bell and 2 the look-up in the semi dictionary; any
    // other number reads as off.
    switch (n) {
    case 0:
        return g_config.get(cfg::kQuickCorrection);
    case 1:
        return g_config.get(cfg::kCorrectionBeep);
    case 2:
        return g_config.get(cfg::kAutoHangulEnglish);
    default:
        return 0;
    }
}

void setQcorrOption(int n, int value) {
    // Any value other than 0 is stored as 1, and an unknown option number is ignored.
    const uint8_t v = value ? 1 : 0;
    if (n == 0)
        g_config.set(cfg::kQuickCorrection, v);
    else if (n == 1)
        g_config.set(cfg::kCorrectionBeep, v);
    else if (n == 2)
        g_config.set(cfg::kAutoHangulEnglish, v);
}

void setQcorrKeyConverter(QcorrKeyConverter convert) {
    g_qcorr.keysToHangul = convert;
}

int getQcorrCount() {
    return static_cast<int>(g_qcorr.entries.size());
}

QcorrGroup qcorrGroupOf(const TextCode* wrong) {
    if (wrong[0] == kDash)
        return kQcorrSuffixes;
    return isAsciiLetter(wrong[0]) ? kQcorrLatin : kQcorrOther;
}

bool isValidQcorrPair(const TextCode* wrong, const TextCode* right, bool report) {
    // The limit stops the count on a text without a near 0; such a text then fails the length
    // test.
    const int wn = textLength(wrong, kQcorrTextCodes + 1);
    const int rn = textLength(right, kQcorrTextCodes + 1);
    bool ok = wn > 0 && rn > 0 && wn <= kQcorrMaxCodes && rn <= kQcorrMaxCodes;
    if (ok) {
        const bool dash = wrong[0] == kDash;
        // Both texts must have the leading dash or neither, and something must follow it.
        ok = dash == (right[0] == kDash) && wn > (dash ? 1 : 0) && rn > (dash ? 1 : 0);
        const int from = dash ? 1 : 0;
        // applyQuickCorr splits its text at one blank and cuts it after the last word code; the
        // wrong text has to fit that form.
        ok = ok && std::count(wrong + from, wrong + wn, kBlank) <= 1 && isWordCode(wrong[wn - 1]);
    }
    if (!ok && report)
        g_errorState.code = kErrBadEntry;
    return ok;
}

int addQcorrPair(const TextCode* wrong, const TextCode* right, bool report) {
    if (!isValidQcorrPair(wrong, right, report))
        return -1;
    QcorrDic& dic = g_qcorr;
    const QcorrEntry e = makeEntry(wrong, right);
    const QcorrGroup group = qcorrGroupOf(wrong);
    // The search must use the order the suffixes are in at the moment, or the entry would land in
    // the wrong place.
    const bool suffixOrder = group == kQcorrSuffixes && !dic.textOrder;
    int lo = groupStart(dic, group);
    int hi = groupEnd(dic, group);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QcorrEntry& m = dic.entries[static_cast<std::size_t>(mid)];
        // The same wrong text exists once: a second pair overwrites the first in place, and the
        // count and run ends stay as they are.
        if (compareCodes(m.wrong.data(), e.wrong.data()) == 0) {
            dic.entries[static_cast<std::size_t>(mid)] = e;
            dic.changed = true;
            return mid;
        }
        if (entryBefore(m, e, suffixOrder))
            lo = mid + 1;
        else
            hi = mid;
    }
    // Equal suffix keys of different texts cannot occur: the jamo bytes spell the text.
    dic.entries.insert(dic.entries.begin() + lo, e);
    // latinEnd is an index into the whole vector, so a new suffix rule moves both ends, a Latin
    // word only the second and any other word neither.
    if (group == kQcorrSuffixes)
        ++dic.suffixEnd;
    if (group != kQcorrOther)
        ++dic.latinEnd;
    dic.changed = true;
    return lo;
}

bool delQcorrItem(int n) {
    QcorrDic& dic = g_qcorr;
    if (n < 0 || n >= getQcorrCount())
        return false;
    dic.entries.erase(dic.entries.begin() + n);
    // The mirror of the insertion: removing a suffix rule lowers both ends, because its index is
    // below latinEnd too.
    if (n < dic.suffixEnd)
        --dic.suffixEnd;
    if (n < dic.latinEnd)
        --dic.latinEnd;
    dic.changed = true;
    return true;
}

void sortQcorrSuffixes(bool byText) {
    QcorrDic& dic = g_qcorr;
    // addQcorrPair reads this flag to insert in the same order. Text order suits a list;
    // findSuffixRule finds the longest rule first only after a sort with byText false.
    dic.textOrder = byText;
    std::stable_sort(dic.entries.begin(), dic.entries.begin() + dic.suffixEnd,
                     [&](const QcorrEntry& a, const QcorrEntry& b) { return entryBefore(a, b, !byText); });
}

int findQcorrPrefix(const TextCode* text) {
    const QcorrDic& dic = g_qcorr;
    const int n = textLength(text, kQcorrTextCodes + 1);
    if (n == 0)
        return -1;
    // A leading dash searches the suffix rules only, any other text the two word groups; a dash
    // alone finds the first suffix rule. The scan is linear, so it works in either suffix order.
    const bool suffix = text[0] == kDash;
    const int from = suffix ? 0 : dic.suffixEnd;
    const int to = suffix ? dic.suffixEnd : static_cast<int>(dic.entries.size());
    for (int i = from; i < to; ++i) {
        const QcorrEntry& e = dic.entries[static_cast<std::size_t>(i)];
        if (n <= kQcorrMaxCodes && std::equal(text, text + n, e.wrong.begin()))
            return i;
    }
    return -1;
}

void getQcorrItem(int n, TextCode* out, int size) {
    if (size <= 0)
        return;
    out[0] = 0;
    if (n < 0 || n >= getQcorrCount())
        return;
    const QcorrEntry& e = g_qcorr.entries[static_cast<std::size_t>(n)];
    int o = 0;
    int pixels = 0;
    auto put = [&](TextCode c) {
        // Codes that do not fit are dropped, with the last place kept for the 0.
        if (o < size - 1)
            out[o++] = c;
    };
    for (int i = 0; e.wrong[static_cast<std::size_t>(i)]; ++i) {
        const TextCode c = e.wrong[static_cast<std::size_t>(i)];
        put(c);
        pixels += isHangulSyll(c) || isHanja(c) ? 16 : 8;
    }
    // Three Hangul syllables take 48 pixels, so 25 blanks bring the right text to pixel 248. A
    // wrong text that is already wider gets no blank.
    for (; pixels < kListHalfPixels; pixels += 8)
        put(kBlank);
    for (int i = 0; e.right[static_cast<std::size_t>(i)]; ++i)
        put(e.right[static_cast<std::size_t>(i)]);
    out[o] = 0;
}

void fmtQcorrTitle(char* out, int size) {
    std::snprintf(out, static_cast<std::size_t>(size), "빠른 교정 [전체: %3d개]"_jh, getQcorrCount());
}

namespace {

// The suffix rules against the word's end: the rule in entry, or false.
bool findTailRule(const TextCode* word, int n, QcorrEntry& entry, int tailLimit) {
    // No rule is longer than kQcorrMaxCodes, so only that many codes at the end of the word are
    // looked at.
    const int from = std::max(n - kQcorrMaxCodes, 0);
    const TextCode* tail = word + from;
    const int count = n - from;
    auto tryKey = [&](const TextCode* text, int len) {
        // The length of the whole word is passed even for a shortened tail, so a rule as long as
        // the word is refused in each try.
        const int i = findSuffixRule(reversedJamo(text, len), tailLimit, n);
        if (i < 0)
            return false;
        entry = g_qcorr.entries[static_cast<std::size_t>(i)];
        noteMatch(entry, i);
        return true;
    };
    if (tryKey(tail, count))
        return true;
    // The tail is shortened from the front one code at a time. Before a syllable with a final
    // consonant is given up, it is tried once more as that final alone, the form in which rules
    // such as final ㄹ + 께 are stored.
    for (int dropped = 1; dropped < count; ++dropped) {
        const TextCode gone = tail[dropped - 1];
        if (hasFinal(gone)) {
            std::vector<TextCode> kept(tail + dropped - 1, tail + count);
            kept[0] = hangul::makeCode(hangul::kInitialFill, hangul::kMedialFill, hangul::finalOf(gone));
            if (tryKey(kept.data(), static_cast<int>(kept.size())))
                return true;
        }
        if (tryKey(tail + dropped, count - dropped))
            return true;
    }
    return false;
}

// The section the configured keyboards ask for: the first of the four keyboards of both pairs that
// is a Hangul one decides; -1 with none, with the romaja keyboard first, or while the current
// keyboard is neither a Hangul one nor one of the two English ones.
int semiSectionWanted() {
    constexpr int kRomaja = 5;
    constexpr int kLastLatinLayout = 7;
    const int current = g_config.get(cfg::kCurrentKeyboard);
    if (current > kLastLatinLayout || current == kRomaja)
        return -1;
    for (int slot = 0; slot < 4; ++slot) {
        const int keyboard = g_config.get(cfg::kKeyboardSlots, slot);
        // With the slots 6, 3, 2 and 0 the first is passed over and the second decides for the
        // three-set section.
        if (keyboard < kRomaja)
            return keyboard == 1 || keyboard == 3 ? kQcorrSemiThreeSet : kQcorrSemiTwoSet;
        if (keyboard == kRomaja)
            return -1;
    }
    return -1;
}

// The section in memory, read once; another section replaces it.
const QcorrSemiDic* semiSection(int section) {
    QcorrSemiDic& semi = g_qcorr.semi;
    // The section number is the cache key: as long as the keyboards ask for the same section, the
    // file is not read again.
    if (semi.section != section) {
        std::vector<uint8_t> bytes;
        const std::string path = installDir(kDirDict) + kQcorrSemiFileName;
        if (!fileExists(path) || !readFileBytes(path, kQcorrSemiFileMax, bytes) ||
            !parseQcorrSemiBytes(bytes, section, semi)) {
            // A failed read is remembered under the section's number as well, so a missing or
            // unreadable file is not tried again for each word.
            semi = QcorrSemiDic{};
            semi.section = section;
        }
    }
    return semi.usable ? &semi : nullptr;
}

// The stored key sequence that is the longest start of the reversed codes (their end first): its
// length, or 0. The codes are packed two to a unit, the first in the high byte, up to the first
// code that is not ASCII; an odd last one pairs with the wildcard.
int walkSemiTrie(const QcorrSemiDic& semi, const std::vector<TextCode>& reversed) {
    std::vector<uint16_t> units;
    for (std::size_t i = 0; i < reversed.size() && reversed[i] < 0x80; i += 2) {
        // The word's end always starts a unit, so an ending is paired alike in words of any
        // length. For 가abc the reversed codes give the unit c, b and then a with the wildcard; 가
        // stops the loop.
        const bool pair = i + 1 < reversed.size() && reversed[i + 1] < 0x80;
        units.push_back(static_cast<uint16_t>(reversed[i] << 8 | (pair ? reversed[i + 1] : kSemiPad)));
        if (!pair)
            break;
    }
    if (units.empty())
        return 0;
    // The walk gets a pointer without a count, so this 0 marks the end of the units.
    units.push_back(0);
    const int nodeCount = static_cast<int>(semi.trie.size() / kTrieNode4Size);
    const uint16_t first =
        findTrieIndex(semi.index, static_cast<int>(semi.index.size() / kTrieIndexEntrySize), units[0]);
    if (first == kNoTrieNode || first >= nodeCount)
        return 0;
    // The walk leaves its result in the trie module. getTrieMatchLen, getTrieEndFlag and
    // getTrieMatch must be read before the next walk.
    walkQcorrTrie(semi.trie, first, units.data());
    return getTrieMatchLen();
}

// The end of a word typed on the English layout that the semi dictionary holds as a Hangul word's
// keys, shorter than the word: entry made up for it, or false.
bool findSemiTail(const TextCode* word, int n, QcorrEntry& entry) {
    const QcorrKeyConverter convert = g_qcorr.keysToHangul;
    // A word wholly in capitals is taken as meant that way and left alone.
    if (!convert || std::all_of(word, word + n, [](TextCode c) { return c >= 'A' && c <= 'Z'; }))
        return false;
    const int section = semiSectionWanted();
    const QcorrSemiDic* semi = section < 0 ? nullptr : semiSection(section);
    if (!semi)
        return false;
    std::vector<TextCode> reversed(word, word + n);
    std::reverse(reversed.begin(), reversed.end());
    int length = walkSemiTrie(*semi, reversed);
    if (length == 0) {
        // Keys typed with Caps Lock on.
        for (TextCode& c : reversed)
            if (isAsciiLetter(c))
                c ^= 0x20;
        length = walkSemiTrie(*semi, reversed);
    }
    // As with the suffix rules, something of the word must remain before the match.
    if (length == 0 || length >= n || getTrieEndFlag())
        return false;
    const std::span<const uint16_t> match = getTrieMatch();
    std::string keys;
    // The match is stored from the word's end, so it is read backwards to get the keys in typing
    // order.
    for (auto it = match.rbegin(); it != match.rend(); ++it)
        keys += static_cast<char>(*it);
    std::vector<TextCode> hangul;
    if (!convert(keys, hangul, section == kQcorrSemiThreeSet, kQcorrSemiMaxCodes) || hangul.empty() ||
        hangul.size() > static_cast<std::size_t>(kQcorrSemiMaxCodes))
        return false;
    entry = QcorrEntry{};
    // The entry is shaped like a stored suffix rule so that lookupQcorrMatch can treat both alike.
    // wrongLength is the full key count even when the copied text below is cut, and the replaced
    // span is worked out from wrongLength.
    entry.wrongLength = static_cast<uint16_t>(length);
    entry.wrong[0] = kDash;
    for (int i = 0; i < length && i < kQcorrMaxCodes - 1; ++i)
        entry.wrong[static_cast<std::size_t>(i + 1)] = static_cast<TextCode>(keys[static_cast<std::size_t>(i)]);
    entry.rightLength = static_cast<uint16_t>(hangul.size());
    entry.right[0] = kDash;
    std::copy(hangul.begin(), hangul.end(), entry.right.begin() + 1);
    return true;
}

} // namespace

// Finds a rule for the end of a word: 0 with the rule in entry, else -1. Stored rules under option
// 0 come before the semi dictionary under option 2.
int lookupQcorrTail(const TextCode* word, int n, QcorrEntry& entry, int tailLimit) {
    if (n <= 0)
        return -1;
    if (optionOn(0) && g_qcorr.suffixEnd > 0 && findTailRule(word, n, entry, tailLimit))
        return 0;
    // A tail limit means the span holds a blank. The semi dictionary is then left for the second
    // pass of applyQuickCorr, which gets the word after the blank alone.
    if (n < kQcorrSemiWordLimit && optionOn(2) && tailLimit == 0 && findSemiTail(word, n, entry))
        return 0;
    return -1;
}

int lookupQcorrWord(const TextCode* text, int n, int& start, int& length) {
    const QcorrDic& dic = g_qcorr;
    // -1 says that no look-up took place, for lack of entries or because the text is too long; -2
    // says that nothing matched.
    if (dic.entries.empty() || n >= kQcorrLookupLimit)
        return -1;
    if (n <= 0)
        return -2;
    if (isAsciiLetter(text[0])) {
        // A Latin word must match in full here; trailing codes are not given up as they are in
        // lookupQcorrMatch. The suffix rules are not asked either.
        const int i = findWord(kQcorrLatin, text, n);
        if (i < 0)
            return -2;
        noteMatch(dic.entries[static_cast<std::size_t>(i)], i);
        start = 0;
        length = n;
        return 1;
    }
    for (int len = std::min(n, kQcorrMaxCodes); len >= 1; --len) {
        const int i = findWord(kQcorrOther, text, len);
        if (i >= 0) {
            // The caller gets only the span; the entry itself is left in g_qcorr.current.
            noteMatch(dic.entries[static_cast<std::size_t>(i)], i);
            start = 0;
            length = len;
            return 1;
        }
    }
    return -2;
}

bool quickCorrectionOfWord(const TextCode* word, int n, std::vector<TextCode>& out) {
    // Takes a single word only, so a blank anywhere in it refuses the look-up.
    if (g_qcorr.entries.empty() || n <= 0 || n >= kQcorrLookupLimit || std::find(word, word + n, kBlank) != word + n)
        return false;
    // The look-up notes the entry it applied for the typing; a word looked up here was not typed.
    const QcorrEntry current = g_qcorr.current;
    const int currentIndex = g_qcorr.currentIndex;
    std::vector<TextCode> replacement;
    int start = 0, length = 0;
    // The last argument applies the suffix rules whatever the options say and keeps the semi
    // dictionary out.
    const int r = lookupQcorrMatch(word, n, 0, 0, replacement, start, length, false);
    g_qcorr.current = current;
    g_qcorr.currentIndex = currentIndex;
    if (r != 1)
        return false;
    // The parts of the word outside the match are kept: 해볼께 with start 1 and length 2 gives 해 +
    // 볼게. out is filled even when the result equals the word and false is returned.
    out.assign(word, word + start);
    out.insert(out.end(), replacement.begin(), replacement.end());
    out.insert(out.end(), word + start + length, word + n);
    return !std::equal(out.begin(), out.end(), word, word + n);
}

int applyQuickCorr(const TextCode* text, int end, TextCode* out, int max, int& start, int& length) {
    if (!optionOn(0) || end <= 0)
        return 0;
    int last = end - 1;
    // Closing punctuation after the word is stepped over, but a blank there means that no word
    // ends here. For "word." end is 5, last becomes 3 and n is 4.
    while (last >= 0 && !isWordCode(text[last])) {
        if (text[last] == kBlank)
            return 0;
        --last;
    }
    if (last < 0)
        return 0;
    const int n = last + 1;
    int afterBlank = 0;
    // Only the first blank counts; the text is treated as one word before it and the rest after
    // it.
    for (int i = 0; i < n; ++i)
        if (text[i] == kBlank) {
            afterBlank = i + 1;
            break;
        }
    // The codes after the blank and the blank itself. With n 5 and afterBlank 3 the limit is 3, so
    // a suffix rule needs 4 codes and thus reaches into the word before the blank.
    const int tailLimit = afterBlank > 0 ? n - afterBlank + 1 : 0;
    std::vector<TextCode> replacement;
    int s = 0;
    int len = 0;
    int r = lookupQcorrMatch(text, n, afterBlank, tailLimit, replacement, s, len);
    // The first pass looked for entries that span the blank; now the word after it is tried alone.
    // Its start counts from that word and is moved back to the whole text.
    if (r != 1 && afterBlank > 0) {
        r = lookupQcorrMatch(text + afterBlank, n - afterBlank, 0, 0, replacement, s, len);
        s += afterBlank;
    }
    if (r != 1)
        return 0;
    const int rn = static_cast<int>(replacement.size());
    // One place of out is kept for the 0. On this and every other return of 0, out, start and
    // length stay untouched.
    if (rn > max - 1)
        return 0;
    bool same = true;
    // Running to the longer of the two lengths, with 0 past the shorter, makes a difference in
    // length count as a change. A replacement equal to the text neither rings the bell nor reports
    // a correction.
    for (int i = 0; i < std::max(rn, len) && same; ++i) {
        const TextCode a = i < rn ? replacement[static_cast<std::size_t>(i)] : 0;
        const TextCode b = i < len ? text[s + i] : 0;
        same = a == b;
    }
    if (same)
        return 0;
    if (optionOn(1))
        ringBell(0);
    std::copy(replacement.begin(), replacement.end(), out);
    out[rn] = 0;
    start = s;
    length = len;
    // The code that now ends the text: the last one of the replacement if that reaches the end of
    // the word, otherwise the last code passed in.
    g_qcorr.switchCode = s + len >= n && rn > 0 ? replacement.back() : text[end - 1];
    return 1;
}

} // namespace qel
