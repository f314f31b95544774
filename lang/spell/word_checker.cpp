// The word checker: each word's verdict (the better analysis, the spacing marks, the compound-noun
// and auxiliary second chance), the particle after a non-Hangul word, and the repeated-unit check,
// over the tokens of word_tokens.cpp.
#include "lang/spell/word_checker.h"
#include "base/hangul_fields.h"
#include "lang/spell/analyser.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/word_tokens.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qel {

using namespace tokenizer;

namespace {

// --- The verdict for one word.

struct Verdict {
    int state = 0;   // 0 accepted
    int checked = 0; // codes verified
    SpellAnalysis analysis;
    bool analysed = false;
    int repeatStart = 0;
    int repeatLength = 0;
};

// Blanks inside the verified span against the entry's spacing marks: 0, -1 .. -4.
int compareSpacing(const TextCode* word, int n, const SpellAnalysis& a) {
    std::vector<int> blanks; // positions in solid codes before each blank
    int solid = 0;
    for (int i = 0; i < n; ++i) {
        if (word[i] == ' ')
            blanks.push_back(solid);
        else
            ++solid;
    }
    const int stemCodes = static_cast<int>(a.entry.stemLength);
    std::vector<bool> used(blanks.size(), false);
    for (int m = 0; m < a.entry.markCount; ++m) {
        const uint8_t mark = a.entry.marks[static_cast<std::size_t>(m)];
        const int at = mark & 0x3F;
        const auto found = std::find(blanks.begin(), blanks.end(), at);
        const bool present = found != blanks.end();
        if (present)
            used[static_cast<std::size_t>(found - blanks.begin())] = true;
        if ((mark & 0xC0) == kMarkBlankRequired && !present)
            return -2;
        if ((mark & 0xC0) == kMarkNoBlank && present)
            return -3;
    }
    for (std::size_t k = 0; k < blanks.size(); ++k)
        if (!used[k])
            return blanks[k] < stemCodes ? -1 : -4;
    return 0;
}

int analyseCodes(const TextCode* word, int n, SpellAnalysis& best) {
    std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
    if (n * 3 > kMaxAnalysedBytes)
        return 0;
    std::array<TextCode, kMaxAnalysedBytes / 3 + 1> codes{};
    std::copy_n(word, n, codes.begin());
    encodeJamoBytes(codes.data(), jamo.data(), n);
    return analyseBest(jamo.data(), best);
}

// The blank may stay when both halves analyse on their own in one of the ways Korean spacing
// allows (a particle or ending after the blank of a first half that stands alone, a one-code first
// half, a bare counter or noun of category 10 or 11, or 이 before the blank of a particle).
bool secondLookAccepts(const TextCode* word, int n, const SpellAnalysis& whole) {
    int blank = 0;
    while (blank < n && word[blank] != ' ')
        ++blank;
    if (blank >= n)
        return false;
    const int32_t spacing = spellEngine().options[kOptSpacing];
    spellEngine().options[kOptSpacing] = 0;
    SpellAnalysis left, right;
    const int l = analyseCodes(word, blank, left);
    const int r = analyseCodes(word + blank + 1, n - blank - 1, right);
    spellEngine().options[kOptSpacing] = spacing;
    if (l <= 0 || r <= 0 || l != blank * 3 || r != (n - blank - 1) * 3)
        return false;
    if (whole.entry.source != kFromMainDic && whole.entry.source != kFromSupplemental)
        return false;
    const bool bareTen = (left.covered == left.stemEnd && (left.category == 10 || left.category == 11)) ||
                         (right.covered == right.stemEnd && (right.category == 10 || right.category == 11));
    const bool particleAfter = whole.particleLength > 0 && blank * 3 <= whole.particleStart;
    const bool iBefore = whole.particleLength > 0 && blank > 0 && word[blank - 1] == johabOfCodePoint(U'이');
    return particleAfter || blank == 1 || blank + 1 >= n || bareTen || iBefore;
}

bool isCompoundPartEntry(const DicEntryInfo& e) {
    bool part = false;
    for (int i = 0; i < e.categoryCount; ++i) {
        const uint8_t c = categoryNumber(e.categories[static_cast<std::size_t>(i)]);
        if (c == kCategoryNoCompound)
            return false;
        part = part || (categoryFlags(c) & kCatCompoundPart) != 0;
    }
    return part;
}

bool isRemarkedEntry(const DicEntryInfo& e) {
    const int level = spellEngine().options[kOptConfusable];
    for (int i = 0; i < e.categoryCount; ++i)
        if (e.categories[static_cast<std::size_t>(i)] & kNonStandardCategory)
            return true;
    return level > 0 && e.confusableLevel >= level;
}

// A compound noun split greedily from the left into known nouns of two syllables or more; the last
// part may carry a particle or an ending. ends receives each part's end.
bool splitCompound(const TextCode* word, int start, int n, std::vector<int>& ends, bool& remark, int depth) {
    if (depth > 8)
        return false;
    const int rest = n - start;
    SpellAnalysis last;
    if (rest >= 2 && analyseCodes(word + start, rest, last) == rest * 3 && last.stemEnd >= 6 &&
        isCompoundPartEntry(last.entry) && last.remarks >= 0) {
        ends.push_back(n);
        remark = remark || last.remarks != 0;
        return true;
    }
    for (int len = std::min(rest - 2, kMaxKeyCodes); len >= 2; --len) {
        DicEntryInfo entry;
        std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
        std::array<TextCode, kMaxAnalysedBytes / 3 + 1> codes{};
        std::copy_n(word + start, len, codes.begin());
        encodeJamoBytes(codes.data(), jamo.data(), len);
        bool first = true;
        if (lookUpStemFrom(jamo.data(), entry, -1, first) != len * 3 || !isCompoundPartEntry(entry))
            continue;
        ends.push_back(start + len);
        bool partRemark = isRemarkedEntry(entry);
        if (splitCompound(word, start + len, n, ends, partRemark, depth + 1)) {
            remark = remark || partRemark;
            return true;
        }
        ends.pop_back();
    }
    return false;
}

// The compound-noun second chance: 0 rejected, 1 accepted, 2 accepted with a remark.
int compoundChance(const TextCode* word, int n, Verdict& v) {
    if (!option(kOptCompoundNouns) || n < 4 || n > 15)
        return 0;
    std::vector<int> ends;
    bool remark = false;
    if (!splitCompound(word, 0, n, ends, remark, 0))
        return 0;
    if (option(kOptRepeatedUnits)) {
        // The first run of parts written twice in a row: its second copy's place and length.
        std::vector<int> bounds{0};
        bounds.insert(bounds.end(), ends.begin(), ends.end());
        bool found = false;
        for (std::size_t i = 0; i < bounds.size() && !found; ++i)
            for (std::size_t j = i + 1; j < bounds.size() && !found; ++j) {
                const int a0 = bounds[i], a1 = bounds[j], b1 = a1 + (a1 - a0);
                if (std::find(bounds.begin() + static_cast<std::ptrdiff_t>(j), bounds.end(), b1) == bounds.end() ||
                    !std::equal(word + a0, word + a1, word + a1))
                    continue;
                v.repeatStart = a1 * 3;
                v.repeatLength = (a1 - a0) * 3;
                found = true;
            }
    }
    return remark ? 2 : 1;
}

// The predicate analysis of n codes, both analyses on as for a part of a split: the jamo bytes it
// covers, 0 none.
int analysePredicateCodes(const TextCode* word, int n, SpellAnalysis& b) {
    if (n <= 0 || n * 3 > kMaxAnalysedBytes)
        return 0;
    std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
    std::array<TextCode, kMaxAnalysedBytes / 3 + 1> codes{};
    std::copy_n(word, n, codes.begin());
    encodeJamoBytes(codes.data(), jamo.data(), n);
    const bool both = bothAnalyses();
    setBothAnalyses(true);
    SpellAnalysis a;
    analyseWord(jamo.data(), a, b, nullptr, nullptr);
    setBothAnalyses(both);
    return b.kind == 3 ? b.covered : 0;
}

// Whether an auxiliary predicate may begin after code i of the word (a predicate and its ending
// before it): after an open syllable whose vowel an ending 아/어 leaves (먹어|보다, 가|보다), after
// a final ㄹ before 만하, 듯하, 법하 or 성싶 and a final ㄴ before 척하 (하 in any form), and from the third syllable
// on after 게 before ㄷ and after 고 before 싶 or 있.
bool isAuxiliaryStart(const TextCode* word, int n, int i) {
    if (i < 1 || i >= n)
        return false;
    const TextCode before = word[i - 1];
    const unsigned medial = hangul::medialOf(before), final = hangul::finalOf(before);
    static constexpr char32_t kOpenVowelSyllables[] = U"가거과궈개겨갸걔계괘";
    if (final == hangul::kFinalFill)
        for (char32_t v : std::u32string_view(kOpenVowelSyllables))
            if (hangul::medialOf(johabOfCodePoint(v)) == medial)
                return true;
    const auto followedBy = [&](std::u32string_view syllables) {
        if (i + static_cast<int>(syllables.size()) > n)
            return false;
        for (std::size_t k = 0; k < syllables.size(); ++k)
            if (word[i + static_cast<int>(k)] != johabOfCodePoint(syllables[k]))
                return false;
        return true;
    };
    // The syllable, then 하 in any of its forms: with a final of its ending (만한, 척했다) or
    // contracted with 여 (만해서, 듯해).
    const auto followedByHa = [&](char32_t syllable) {
        if (i + 2 > n || word[i] != johabOfCodePoint(syllable))
            return false;
        const TextCode ha = johabOfCodePoint(U'하'), hae = johabOfCodePoint(U'해'), next = word[i + 1];
        return hangul::initialOf(next) == hangul::initialOf(ha) &&
               (hangul::medialOf(next) == hangul::medialOf(ha) || hangul::medialOf(next) == hangul::medialOf(hae));
    };
    const unsigned finalR = hangul::finalOf(johabOfCodePoint(U'갈')), finalN = hangul::finalOf(johabOfCodePoint(U'간'));
    if (final == finalR && (followedByHa(U'만') || followedByHa(U'듯') || followedByHa(U'법') || followedBy(U"성싶")))
        return true;
    if (final == finalN && followedByHa(U'척'))
        return true;
    if (i < 2)
        return false;
    if (before == johabOfCodePoint(U'게') && hangul::initialOf(word[i]) == hangul::initialOf(johabOfCodePoint(U'다')))
        return true;
    return before == johabOfCodePoint(U'고') && (followedBy(U"싶") || followedBy(U"있"));
}

// The auxiliary-predicate second chance: a predicate with its ending written solid with an
// auxiliary predicate (먹어보다, 알만하다). The first start from the left whose two parts analyse.
bool auxiliaryChance(const TextCode* word, int n, Verdict& v) {
    if (!option(kOptAuxiliaryPredicates) || n < 2 || n > 15)
        return false;
    for (int i = 1; i < n; ++i) {
        if (!isAuxiliaryStart(word, n, i))
            continue;
        SpellAnalysis before, after;
        if (analysePredicateCodes(word, i, before) != i * 3 || before.remarks != 0)
            continue;
        if (analysePredicateCodes(word + i, n - i, after) != (n - i) * 3 ||
            !entryHasCategory(after.entry, kCategoryAuxiliary))
            continue;
        after.unitOffset = static_cast<uint8_t>(i * 3);
        v.analysis = after;
        v.analysed = true;
        return true;
    }
    return false;
}

// The verdict for a Hangul word of n codes (the scan), shortened to own codes when that fails.
Verdict checkHangulWord(const TextCode* word, int n, int own) {
    Verdict v;
    if (!option(kOptCheckHangul)) {
        v.checked = n;
        return v;
    }
    const int longest = mainDicLongestWord();
    if (longest > 0 && own > longest + 4) {
        v.state = kStateTooLong;
        return v;
    }
    while (true) {
        SpellAnalysis a;
        const int covered = analyseCodes(word, n, a);
        v.analysed = true;
        if (covered >= own * 3) {
            const int checked = covered / 3;
            v.analysis = a;
            int spacing = compareSpacing(word, checked, a);
            if (spacing == 0) {
                v.state = a.remarks == -2 ? kStateAdverbIHi : a.remarks > 0 ? kStateMarked : 0;
                v.checked = checked;
                return v;
            }
            const bool lookAgain = (spacing == -1 || spacing == -4) && !(a.category >= 19 && a.category <= 24);
            if (option(kOptSpacing)) {
                if (lookAgain && secondLookAccepts(word, checked, a)) {
                    v.checked = checked;
                    return v;
                }
                v.state = kStateSpacing;
                v.checked = checked;
                return v;
            }
            if (spacing != -1 && a.entry.stemLength > 3) {
                v.state = kStateSpacing;
                v.checked = checked;
                return v;
            }
        } else if (n == own && auxiliaryChance(word, n, v)) {
            v.checked = n;
            if (v.analysis.remarks > 0)
                v.state = kStateMarked;
            return v;
        } else if (const int chance = n == own ? compoundChance(word, n, v) : 0; chance > 0) {
            v.checked = n;
            if (chance == 2)
                v.state = kStateMarked, v.analysis.remarks = 1;
            return v;
        }
        if (n == own) {
            v.state = kStateMisspelt;
            return v;
        }
        n = own;
    }
}

// The particle after a non-Hangul word: 1 accepted, 0 not a particle, -1 a wrong form (detail set).
// afterHangul: the token begins its own unit right after a Hangul word (no particle check then; an
// English word's final sound is a Hangul code too, so the code alone does not tell).
int checkParticleAfter(const TextCode* token, int n, TextCode preceding, bool afterHangul, uint8_t& detail,
                       Verdict& v) {
    if (!option(kOptCheckHangul) || preceding == 0 || preceding == ' ' || afterHangul)
        return 0;
    TextCode finalSound = 0;
    if (lookUpMark(preceding, finalSound) == 0)
        preceding = finalSound;
    std::array<TextCode, kMaxKeyCodes + 1> particle{};
    std::copy_n(token, std::min(n, kMaxKeyCodes), particle.begin());
    const int agreement = checkParticleAgreement(particle.data(), nullptr, preceding);
    if (agreement == 1) {
        v.checked = n;
        return 1;
    }
    static constexpr char32_t kPairStarts[] = U"은는을를이가와과으로";
    const uint8_t finalClass = getFinalClass(preceding);
    bool pairStart = false;
    for (char32_t s : std::u32string_view(kPairStarts))
        pairStart = pairStart || token[0] == johabOfCodePoint(s);
    if (agreement == -1 && pairStart)
        detail = finalClass == kJamoByteNoFinal ? 0xFF : finalClass == (kJamoByteFinal | 9) ? 1 : 2;
    // The copula and its ending (or a particle chain) after the word.
    std::array<uint8_t, kMaxAnalysedBytes + 4> jamo{};
    if (n * 3 <= kMaxAnalysedBytes && finalClass != kJamoByteUnknownFinal) {
        encodeJamoBytes(particle.data(), jamo.data(), n);
        SpellAnalysis a;
        if (analyseAfterWord(jamo.data(), finalClass, a) == n * 3 && (detail == 0 || a.copula)) {
            detail = 0;
            v.checked = n;
            return 1;
        }
    }
    return detail != 0 ? -1 : 0;
}

Verdict checkOtherWord(const TextCode* word, int n, int kind) {
    Verdict v;
    v.checked = n;
    if (kind == kTokenHanja && option(kOptCheckHanja)) {
        if (checkHanjaWord(word, n, nullptr) == n || checkHanjaVariants(word, n))
            return v;
        v.state = kStateMisspelt;
    }
    if (kind == kTokenEnglish && option(kOptCheckEnglish) && !isEnglishWordKnown(word, n))
        v.state = kStateMisspelt;
    return v;
}

void fillResult(SpellResult& r, const Token& t, const Verdict& v, int start, int length) {
    r = SpellResult{};
    r.state = v.state;
    r.start = static_cast<uint16_t>(start);
    r.length = static_cast<uint16_t>(length);
    r.unitStart = static_cast<uint16_t>(t.unitStart);
    r.unitLength = static_cast<uint16_t>(t.unitLength);
    r.analysed = v.analysed ? 1 : 0;
    r.analysis = v.analysis;
    r.repeatStart = v.repeatStart;
    r.repeatLength = v.repeatLength;
    if (v.state == kStateSpacing && v.checked > length)
        r.length = static_cast<uint16_t>(v.checked);
}

} // namespace

int splitAuxiliaryPredicate(const TextCode* word, int n, int& remarks) {
    Verdict v;
    if (!auxiliaryChance(word, n, v))
        return 0;
    remarks = v.analysis.remarks;
    return v.analysis.unitOffset / 3;
}

bool splitCompoundNoun(const TextCode* word, int n, std::vector<int>& ends, bool& remark) {
    ends.clear();
    remark = false;
    return n >= 4 && n <= 15 && splitCompound(word, 0, n, ends, remark, 0);
}

bool isEnglishWordKnown(const TextCode* word, int n) {
    if (!word || n < 0)
        return false;
    // The English checker works on 8-bit words; any word longer than the buffer is longer than every
    // word of its list, so cutting it keeps the answer.
    std::array<char, 64> ascii{};
    const int kept = std::min(n, static_cast<int>(ascii.size()) - 1);
    for (int i = 0; i < kept; ++i)
        ascii[static_cast<std::size_t>(i)] = word[i] < 0x80 ? static_cast<char>(word[i]) : '?';
    return checkEngWord(ascii.data()) != 0;
}

int checkSpellText(const TextCode* text, int& pos, SpellResult* results, int max, bool fresh, bool resume) {
    SpellCheckerState& s = checker();
    if (!text || max <= 0)
        return 0;
    if (fresh) {
        s.context = TokenizerContext{};
        s.rememberedValid = false;
    }
    if (resume) {
        s.context = s.saved;
        s.rememberedValid = true;
    }
    int length = 0;
    while (text[length] != 0)
        ++length;
    pos = std::clamp(pos, 0, length);
    int filled = 0;
    // The previous word for the repeated-unit check: its start and length, 0 when restarted.
    int previousStart = 0, previousLength = 0;
    bool previousValid = false;
    while (filled < max) {
        Token t;
        const TokenizerContext before = s.context;
        if (!readToken(text, pos, t)) {
            pos = length;
            break;
        }
        if (t.length == 0) {
            pos = std::max(t.start, pos + 1);
            if (text[t.start] != 0 && !isHangul(text[t.start]) && !isLetter(text[t.start]) && !isDigit(text[t.start]) &&
                !isHanja(text[t.start]) && t.start > pos - 1)
                pos = t.start;
            continue;
        }
        if (before.haveWord) {
            previousStart = before.wordStart;
            previousLength = before.wordLength;
            previousValid = true;
            for (int i = previousStart + previousLength; i < t.start; ++i)
                if (text[i] != ' ')
                    previousValid = false;
        }
        const TextCode preceding = s.rememberedValid && s.rememberedCode != 0 ? s.rememberedCode : t.preceding;
        s.rememberedValid = false;
        const TextCode* word = text + t.start;
        const int maxScan = t.kind == kTokenEnglish ? kMaxScanEnglish : kMaxScanCodes;
        if (t.length > maxScan) {
            pos = t.start + t.length;
            continue;
        }
        const int scan = t.scan > maxScan ? t.length : t.scan;
        // The word without the sentence marks at its end.
        int own = t.length;
        while (own > 1 && isSentenceMark(word[own - 1]))
            --own;
        Verdict v;
        uint8_t detail = 0;
        bool unitFailed = false;
        // The part of the token reported when it fails.
        int reportStart = t.start, reportLength = t.state == 7 ? t.length : own;
        bool sideReported = false;
        const bool ownUnit = !t.bracketClosed && !t.afterParenthesis;
        const bool afterHangul = ownUnit && isHangul(preceding) && before.wordKind != kTokenEnglish;
        if (t.state == 7) {
            v.state = kStateNoBlankAfterMark;
            if (t.kind == kTokenEnglish && (!option(kOptCheckEnglish) || isEnglishWordKnown(word, t.length)))
                v.state = 0;
            v.checked = t.length;
            // Words joined by a mark are checked each on its own: a wrong one is reported alone, so
            // that it gets its own suggestions; the joined unit only when each side is a word.
            if (t.kind == kTokenHangul) {
                for (int side = 0, end = 0; side < t.length; side = end) {
                    end = side;
                    while (end < t.length && !isSentenceMark(word[end]))
                        ++end;
                    const int n = end - side;
                    while (end < t.length && isSentenceMark(word[end]))
                        ++end;
                    if (n == 0 || n > maxScan)
                        continue;
                    uint8_t sideDetail = 0;
                    Verdict sv;
                    // Only the first side may be a particle after what comes before the token.
                    const int particle =
                        side == 0 ? checkParticleAfter(word, n, preceding, afterHangul, sideDetail, sv) : 0;
                    if (particle == 0)
                        sv = checkHangulWord(word + side, n, n);
                    else if (particle < 0)
                        sv.state = kStateMisspelt;
                    if (sv.state != 0) {
                        v = sv;
                        detail = sideDetail;
                        reportStart = t.start + side;
                        reportLength = n;
                        sideReported = true;
                        break;
                    }
                }
            }
        } else if (t.kind == kTokenHangul) {
            if (!ownUnit && t.bracketClosed && t.unitLength > t.length) {
                // The quoted part of the unit first.
                const int inner = t.start - t.unitStart - 1;
                if (inner > 0 && isHangul(text[t.unitStart + 1]) &&
                    checkHangulWord(text + t.unitStart + 1, inner, inner).state != 0)
                    unitFailed = true;
            }
            const int particle = checkParticleAfter(word, own, preceding, afterHangul, detail, v);
            if (particle == 0)
                v = checkHangulWord(word, scan == t.length ? own : scan, own);
            else if (particle < 0) {
                v.state = kStateMisspelt;
                if (!ownUnit) {
                    s.rememberedCode = preceding;
                }
            }
        } else {
            v = checkOtherWord(word, own, t.kind);
        }
        if (unitFailed && v.state == 0)
            v.state = kStateMisspelt;
        if (v.state == 0) {
            int checked = std::max(v.checked, own);
            if (checked == own)
                checked = t.length;
            pos = t.start + checked;
            if (checked != t.length)
                s.context.joined = true;
            if (option(kOptRepeatedUnits) && previousValid && previousLength == t.length && !t.restartRepeat &&
                compareCodesN(text + previousStart, word, t.length) == 0 && t.kind == before.wordKind) {
                fillResult(results[filled], t, v, previousStart, t.start + t.length - previousStart);
                results[filled].state = kStateRepeated;
                results[filled].previousStart = static_cast<uint16_t>(previousStart);
                results[filled].previousLength = static_cast<uint16_t>(previousLength);
                ++filled;
                pos = t.start + t.length;
                s.context.haveWord = false;
                continue;
            }
            if (option(kOptRepeatedUnits) && v.repeatLength > 0) {
                Verdict r = v;
                r.state = kStateRepeated;
                fillResult(results[filled], t, r, t.start, t.length);
                const bool fits = v.repeatStart < 16 && v.repeatLength < 16;
                results[filled].detail = fits ? static_cast<uint8_t>(v.repeatStart * 16 + v.repeatLength) : 0;
                ++filled;
                pos = t.start + t.length;
            }
            continue;
        }
        // A reported word leaves its sentence marks out, so that a correction keeps them.
        fillResult(results[filled], t, v, reportStart, reportLength);
        results[filled].detail = detail;
        results[filled].previousStart = static_cast<uint16_t>(previousStart);
        results[filled].previousLength = static_cast<uint16_t>(previousValid ? previousLength : 0);
        if (unitFailed) {
            results[filled].start = static_cast<uint16_t>(t.unitStart);
            results[filled].length = static_cast<uint16_t>(t.unitLength);
        }
        ++filled;
        pos = sideReported ? reportStart + reportLength : t.start + std::max(t.length, 1);
    }
    return filled;
}

int checkSpellWord(const TextCode* word, SpellResult& result) {
    int pos = 0;
    result = SpellResult{};
    return checkSpellText(word, pos, &result, 1, true, false);
}

} // namespace qel
