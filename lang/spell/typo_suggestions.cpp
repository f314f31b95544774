// The typo generator: words that differ from a misspelt Hangul word by one similar-looking or
// similar-sounding letter, or by a consonant written on the wrong side of a syllable boundary.
// Only the 2350 syllables of KS C 5601 are formed, and every candidate must analyse before it is
// offered.
#include "base/code_conv.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/suggestions.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qel {

namespace {

// Bounds the words taken by the generators here, except in a loanword run, and the syllables that
// syllablesOf may build.
constexpr int kMaxTypoCodes = 10;

// Field values of letters tried in place of a letter, by the letter's field value.
struct FieldList {
    // The longest rows below hold nine letters. An eleventh would index past the array during
    // constant evaluation and fail to compile.
    std::array<uint8_t, 10> fields{};
    int count = 0;
};
using SimilarTable = std::array<FieldList, 32>;

// The same letter has a separate field value in each position, so a value from one part must not
// be used to look up another part's table.
enum class Part { Initial, Medial, Final };

// An underscore in the final rows stands for an open syllable and maps to the fill value, not to a
// letter.
consteval unsigned fieldOf(Part part, char32_t jamo) {
    switch (part) {
    case Part::Initial:
        return initialField(jamo);
    case Part::Medial:
        return medialField(jamo);
    default:
        return jamo == U'_' ? hangul::kFinalFill : finalField(jamo);
    }
}

struct SimilarRow {
    char32_t letter;
    std::u32string_view tried;
};

// Rows are placed by the field value of the typed letter, so lookup is a plain index. A value
// without a row keeps a count of 0 and yields no replacements.
consteval SimilarTable makeTable(Part part, std::initializer_list<SimilarRow> rows) {
    SimilarTable table{};
    for (const SimilarRow& row : rows) {
        FieldList& list = table[fieldOf(part, row.letter)];
        for (char32_t tried : row.tried)
            list.fields[static_cast<std::size_t>(list.count++)] = static_cast<uint8_t>(fieldOf(part, tried));
    }
    return table;
}

// The order within a row is the order of trial, and so of the suggestions. Rows need not mirror
// each other: ㄱ tries ㅇ, but ㅇ does not try ㄱ.
constexpr SimilarTable kSimilarInitials = makeTable(Part::Initial, {{U'ㄱ', U"ㄲㅋㅇ"},
                                                                    {U'ㄲ', U"ㅋㄱㅉㄸㅆㅃ"},
                                                                    {U'ㄴ', U"ㅇㄹ"},
                                                                    {U'ㄷ', U"ㄸㅌㅁㄴㅇ"},
                                                                    {U'ㄸ', U"ㅌㄷㅉㄲㅆㅃ"},
                                                                    {U'ㄹ', U"ㄴㅇㄷ"},
                                                                    {U'ㅁ', U"ㄷㅂㅇ"},
                                                                    {U'ㅂ', U"ㅃㅍ"},
                                                                    {U'ㅃ', U"ㅍㅂㅁㅉㄸㄲㅆ"},
                                                                    {U'ㅅ', U"ㅆㅈㅇ"},
                                                                    {U'ㅆ', U"ㅅㅎㅉㄲㅃㄸ"},
                                                                    {U'ㅇ', U"ㅎㄹㄴ"},
                                                                    {U'ㅈ', U"ㅉㅊ"},
                                                                    {U'ㅉ', U"ㅊㅈㅆㅃㄸㄲ"},
                                                                    {U'ㅊ', U"ㅉㅈㅎ"},
                                                                    {U'ㅋ', U"ㄲㄱㅎ"},
                                                                    {U'ㅌ', U"ㄸㄷㅎ"},
                                                                    {U'ㅍ', U"ㅃㅂㅎ"},
                                                                    {U'ㅎ', U"ㅇ"}});

// Compound vowels are single letters here, so ㅏ for ㅘ is one replacement, though it takes away one
// of two keys.
constexpr SimilarTable kSimilarMedials =
    makeTable(Part::Medial, {{U'ㅏ', U"ㅘㅣㅓㅐ"},       {U'ㅐ', U"ㅔㅕㅖㅚㅙㅞㅏ"},   {U'ㅑ', U"ㅏㅠㅖㅐ"},
                             {U'ㅒ', U"ㅖㅐㅔ"},         {U'ㅓ', U"ㅡㅢㅝㅏㅕ"},       {U'ㅔ', U"ㅐㅞㅚㅖㅒㅓ"},
                             {U'ㅕ', U"ㅓㅔㅐㅚㅒㅖㅞ"}, {U'ㅖ', U"ㅐㅔㅚㅞ"},         {U'ㅗ', U"ㅜㅛㅠㅡ"},
                             {U'ㅘ', U"ㅏㅚㅙ"},         {U'ㅙ', U"ㅚㅞㅐㅔㅒㅖ"},     {U'ㅚ', U"ㅞㅙㅔㅐㅘㅖㅗ"},
                             {U'ㅛ', U"ㅗㅠㅖ"},         {U'ㅜ', U"ㅠㅗㅡㅛ"},         {U'ㅝ', U"ㅢㅡㅟㅞㅓ"},
                             {U'ㅞ', U"ㅙㅐㅔㅚㅒㅖ"},   {U'ㅟ', U"ㅣㅢㅝㅜ"},         {U'ㅠ', U"ㅜㅛㅑㅕㅗ"},
                             {U'ㅡ', U"ㅓㅢㅜㅝㅣ"},     {U'ㅢ', U"ㅔㅐㅡㅓㅣㅟㅖㅜ"}, {U'ㅣ', U"ㅢㅟㅡㅏㅐ"}});

// An open syllable is given only ㅅ as a new final. In the other direction, only ㅅ and ㄺ can be
// dropped altogether.
constexpr SimilarTable kSimilarFinals = makeTable(Part::Final, {{U'_', U"ㅅ"},
                                                                {U'ㄱ', U"ㄲㅋㄳㄺ"},
                                                                {U'ㄲ', U"ㄱㅋㄳ"},
                                                                {U'ㄳ', U"ㄱㄲㅋㅅㅆ"},
                                                                {U'ㄴ', U"ㄹㄶㄵ"},
                                                                {U'ㄵ', U"ㄴㄶㅈ"},
                                                                {U'ㄶ', U"ㄴㄵㅎ"},
                                                                {U'ㄷ', U"ㅌㅅㅆㅈㅊㅎㅂ"},
                                                                {U'ㄹ', U"ㄴㄺㄻㄼㄽㄾㄿㅀㄷ"},
                                                                {U'ㄺ', U"ㄹㄱㄻㄼㄽㄾㄿㅀ_"},
                                                                {U'ㄻ', U"ㄹㅁㄺㄼㄽㄾㄿㅀ"},
                                                                {U'ㄼ', U"ㄹㅂㅄㄺㄻㄽㄾㄿㅀ"},
                                                                {U'ㄽ', U"ㄹㅅㄺㄻㄼㄾㄿㅀ"},
                                                                {U'ㄾ', U"ㄹㅌㄺㄻㄼㄽㄿㅀ"},
                                                                {U'ㄿ', U"ㄹㅍㄺㄻㄼㄽㄾㅀ"},
                                                                {U'ㅀ', U"ㄹㅍㄺㄻㄼㄽㄾㄿ"},
                                                                {U'ㅁ', U"ㅂㄻㄼㅄㅍ"},
                                                                {U'ㅂ', U"ㄼㅄㅍㄿ"},
                                                                {U'ㅄ', U"ㅂㅍㄼㄿ"},
                                                                {U'ㅅ', U"_ㅆㄷㅌㅈㅊㅎ"},
                                                                {U'ㅆ', U"ㅅㅌㅊㄷㅈㅎ"},
                                                                {U'ㅇ', U"ㄴㄱ"},
                                                                {U'ㅈ', U"ㅊㅅㅆㄷㅌㅎ"},
                                                                {U'ㅊ', U"ㅈㅆㅌㅅㄷㅎ"},
                                                                {U'ㅋ', U"ㄱㄲ"},
                                                                {U'ㅌ', U"ㄷㅆㅊㅅㅈㅎㄾ"},
                                                                {U'ㅍ', U"ㅂㄿ"},
                                                                {U'ㅎ', U"ㅅㅆㄷㅌㅈㅊㅀ"}});

// The final field of each initial consonant that can also close a syllable (0 for ㄸ ㅃ ㅉ).
consteval std::array<uint8_t, 32> makeFinalOfInitial() {
    // The map starts as zeros, and splitPairs reads 0 as "cannot close a syllable".
    std::array<uint8_t, 32> map{};
    for (char32_t letter : std::u32string_view(U"ㄱㄲㄴㄷㄹㅁㅂㅅㅆㅇㅈㅊㅋㅌㅍㅎ"))
        map[initialField(letter)] = static_cast<uint8_t>(finalField(letter));
    return map;
}
constexpr std::array<uint8_t, 32> kFinalOfInitial = makeFinalOfInitial();

// A re-split pair: the first syllable's new final and the second's new initial (0 keeps it).
struct SplitPair {
    // An open syllable is written as kNoFinal, never as 0; a final of 0 only marks the unused
    // second pair of a table row.
    uint8_t final = 0;
    uint8_t initial = 0;
};
constexpr uint8_t kNoFinal = hangul::kFinalFill;
// Unlike fieldOf, this and ini can also run on values known only at run time, and both give bytes
// that fit a SplitPair.
constexpr uint8_t fin(char32_t c) {
    return c == U'_' ? kNoFinal : static_cast<uint8_t>(finalField(c));
}
constexpr uint8_t ini(char32_t c) {
    return static_cast<uint8_t>(initialField(c));
}

// The two neighbours' re-split pairs, in the order they are tried.
std::vector<SplitPair> splitPairs(unsigned firstFinal, unsigned secondInitial, unsigned firstInitial) {
    // The blocks below are not exclusive: one boundary can collect pairs from several of them. The
    // same pair may come twice, as for ㄹ after an open syllable, where the explicit ㄹㄹ and the
    // copied initial agree.
    std::vector<SplitPair> out;
    const auto add = [&out](uint8_t f, uint8_t i) { out.push_back({f, i}); };
    const uint8_t sameAsFinal = kFinalOfInitial[secondInitial & 0x1F];
    // The first syllable is open, so the second's initial may belong to it as a final, with ㅇ left
    // in its place: 구기 gives 국이.
    if (firstFinal == kNoFinal) {
        if (secondInitial == ini(U'ㄱ')) {
            add(fin(U'ㄱ'), ini(U'ㅇ'));
        } else if (secondInitial == ini(U'ㄲ')) {
            add(fin(U'ㄲ'), ini(U'ㅇ'));
            add(fin(U'ㄱ'), ini(U'ㄱ'));
        } else if (secondInitial == ini(U'ㄸ')) {
            // ㄸ, ㅃ and ㅉ cannot be finals, so the tense sound is parted into ㅅ and the plain
            // consonant: 이따 gives 잇다.
            add(fin(U'ㅅ'), ini(U'ㄷ'));
        } else if (secondInitial == ini(U'ㅃ')) {
            add(fin(U'ㅅ'), ini(U'ㅂ'));
        } else if (secondInitial == ini(U'ㅉ')) {
            add(fin(U'ㅅ'), ini(U'ㅈ'));
        } else if (secondInitial == ini(U'ㄹ')) {
            add(fin(U'ㄹ'), ini(U'ㅇ'));
            add(fin(U'ㄹ'), ini(U'ㄹ'));
        } else if (secondInitial == ini(U'ㅂ')) {
            // ㅂ is tried as a moved ㅅ before it is tried as itself: 구버 gives 굿어, then 굽어.
            add(fin(U'ㅅ'), ini(U'ㅇ'));
            add(fin(U'ㅂ'), ini(U'ㅇ'));
        } else if (secondInitial == ini(U'ㅆ')) {
            add(fin(U'ㅆ'), ini(U'ㅇ'));
            add(fin(U'ㅅ'), ini(U'ㅅ'));
        } else if (sameAsFinal != 0) {
            add(sameAsFinal, ini(U'ㅇ'));
        }
        // The consonant may also stand on both sides, the second syllable staying as typed: 구기
        // gives 국기.
        if (sameAsFinal != 0)
            add(sameAsFinal, 0);
    }
    // The reverse case: a final before ㅇ is carried over as it is heard, so 국어 gives 구거.
    if (secondInitial == ini(U'ㅇ')) {
        struct Row {
            char32_t final;
            std::array<SplitPair, 2> pairs;
        };
        // A cluster leaves its first consonant behind and hands on the second, as 읽어 gives 일거,
        // while ㅎ simply vanishes, as 좋아 gives 조아. Rows with one pair leave the second at its zero
        // default.
        static constexpr Row kRows[] = {
            {U'ㄲ', {{{fin(U'_'), ini(U'ㄲ')}, {fin(U'ㄱ'), ini(U'ㄱ')}}}},
            {U'ㄳ', {{{fin(U'ㄱ'), ini(U'ㄱ')}, {fin(U'ㅅ'), ini(U'ㄱ')}}}},
            {U'ㄱ', {{{fin(U'_'), ini(U'ㄱ')}}}},
            {U'ㄴ', {{{fin(U'_'), ini(U'ㄴ')}}}},
            {U'ㄷ', {{{fin(U'_'), ini(U'ㄷ')}}}},
            {U'ㅁ', {{{fin(U'_'), ini(U'ㅁ')}}}},
            {U'ㅈ', {{{fin(U'_'), ini(U'ㅈ')}}}},
            {U'ㅊ', {{{fin(U'_'), ini(U'ㅊ')}}}},
            {U'ㅋ', {{{fin(U'_'), ini(U'ㅋ')}}}},
            {U'ㅌ', {{{fin(U'_'), ini(U'ㅌ')}}}},
            {U'ㄹ', {{{fin(U'_'), ini(U'ㄹ')}, {fin(U'ㄹ'), ini(U'ㄹ')}}}},
            {U'ㄺ', {{{fin(U'ㄹ'), ini(U'ㄱ')}}}},
            {U'ㄻ', {{{fin(U'ㄹ'), ini(U'ㅁ')}}}},
            {U'ㄼ', {{{fin(U'ㄹ'), ini(U'ㅂ')}}}},
            {U'ㄽ', {{{fin(U'ㄹ'), ini(U'ㅅ')}}}},
            {U'ㄾ', {{{fin(U'ㄹ'), ini(U'ㅌ')}}}},
            {U'ㄿ', {{{fin(U'ㄹ'), ini(U'ㅍ')}}}},
            {U'ㅀ', {{{fin(U'ㄹ'), ini(U'ㅇ')}}}},
            // ㄶ before ㅇ is read as ㄴ (the ㅎ falls silent): its letters parted, like the ㄹ pairs.
            {U'ㄶ', {{{fin(U'ㄴ'), ini(U'ㅎ')}}}},
            {U'ㅇ', {{{fin(U'_'), ini(U'ㅇ')}}}},
            {U'ㅎ', {{{fin(U'_'), ini(U'ㅇ')}}}},
            {U'ㅅ', {{{fin(U'_'), ini(U'ㄷ')}, {fin(U'_'), ini(U'ㅅ')}}}},
            {U'ㅆ', {{{fin(U'ㅅ'), ini(U'ㅅ')}, {fin(U'_'), ini(U'ㅆ')}}}},
        };
        for (const Row& row : kRows) {
            if (fin(row.final) != firstFinal)
                continue;
            // Skips the zero padding of one-pair rows; a real pair has kNoFinal or a letter here.
            for (const SplitPair& pair : row.pairs)
                if (pair.final != 0)
                    out.push_back(pair);
        }
    }
    // Aspiration: ㅎ written into the next consonant.
    if (secondInitial == ini(U'ㅊ')) {
        // 다친 gives 닫힌, and with ㄴ before the ㅊ the final grows to ㄵ: 안치 gives 앉히.
        if (firstFinal == kNoFinal || firstFinal == fin(U'ㄷ'))
            add(fin(U'ㄷ'), ini(U'ㅎ'));
        else if (firstFinal == fin(U'ㄴ'))
            add(fin(U'ㄵ'), ini(U'ㅎ'));
        else if (firstFinal == fin(U'ㅅ')) {
            add(fin(U'ㄷ'), ini(U'ㅎ'));
            add(fin(U'ㅈ'), ini(U'ㅎ'));
            add(kNoFinal, ini(U'ㅊ'));
        }
    } else if (secondInitial == ini(U'ㅋ') && (firstFinal == kNoFinal || firstFinal == fin(U'ㄱ'))) {
        // 추카 and 축카 both give 축하. The ㅍ branch does the same with ㅂ: 이팍 gives 입학.
        add(fin(U'ㄱ'), ini(U'ㅎ'));
    } else if (secondInitial == ini(U'ㅍ') && (firstFinal == kNoFinal || firstFinal == fin(U'ㅂ'))) {
        add(fin(U'ㅂ'), ini(U'ㅎ'));
    }
    // An open first syllable may also have lost a final equal to its own initial: 가 gives 각,
    // whatever follows it.
    if (firstFinal == kNoFinal && kFinalOfInitial[firstInitial & 0x1F] != 0)
        add(kFinalOfInitial[firstInitial & 0x1F], 0);
    struct Double {
        char32_t first, second, joined;
    };
    // A final and the next initial that together form one final are joined, and ㅇ takes the
    // initial's place: 업서 gives 없어.
    static constexpr Double kDoubles[] = {{U'ㄱ', U'ㄱ', U'ㄲ'}, {U'ㄱ', U'ㅅ', U'ㄳ'}, {U'ㄴ', U'ㅈ', U'ㄵ'},
                                          {U'ㄹ', U'ㄱ', U'ㄺ'}, {U'ㄹ', U'ㅁ', U'ㄻ'}, {U'ㄹ', U'ㅌ', U'ㄾ'},
                                          {U'ㄹ', U'ㅍ', U'ㄿ'}, {U'ㅂ', U'ㅅ', U'ㅄ'}};
    bool doubled = false;
    for (const Double& d : kDoubles) {
        if (fin(d.first) == firstFinal && ini(d.second) == secondInitial) {
            add(fin(d.joined), ini(U'ㅇ'));
            doubled = true;
        }
    }
    // The same consonant on both sides of the boundary may have been written once too often: 달라
    // gives 다라. ㄱ before ㄱ does not come here, because the table above has already joined it to ㄲ.
    if (!doubled && firstFinal != kNoFinal && sameAsFinal == firstFinal)
        add(kNoFinal, 0);
    return out;
}

struct TypoRun {
    // Zero-filled and one longer than the longest loanword, so a word copied in, and each
    // candidate copied from it, ends in 0.
    std::array<TextCode, kMaxLoanCodes + 1> word{};
    int length = 0;
    int flags = 0;
    // Asked once for each candidate; true abandons the run. Null means the run is never
    // interrupted.
    bool (*poll)() = nullptr;
    // When set, candidates go to the loanword dictionary instead of the Korean analysis.
    LoanDic* loans = nullptr;
};

// Tries one candidate: true when the generation stops (a full list or the poll).
bool tryCandidate(const TypoRun& run, const TextCode* candidate) {
    // Stored before the poll, so that a poll calling currentTypoCandidate sees the word now being
    // tried. The extra code copied is the terminating 0.
    spellEngine().suggestions.typoCandidate.assign(candidate, candidate + run.length + 1);
    if (run.poll && run.poll())
        return true;
    // Different changes can lead to the same word; one already in the list is not analysed again.
    if (isSuggested(candidate))
        return false;
    if (run.loans)
        return tryLoanCandidate(*run.loans, candidate) < 0;
    // Only the low two flag bits reach the check. A mark of 0 rejects the candidate, which lets
    // the run go on; a negative result from addSuggestion ends it.
    const int mark = checkCandidateCodes(candidate, run.flags & 3);
    return mark != 0 && addSuggestion(static_cast<uint16_t>(mark), candidate, nullptr, kMessageTypo, 0) < 0;
}

// Returns true when the whole run must stop, not when a candidate was accepted. The code at i must
// be Hangul, which generateTypos checks.
bool trySimilarLetters(const TypoRun& run, int i) {
    const TextCode c = run.word[static_cast<std::size_t>(i)];
    const unsigned i0 = hangul::initialOf(c), m0 = hangul::medialOf(c), f0 = hangul::finalOf(c);
    // The typed letter comes first in each list, so the loops below also cover the combinations in
    // which that part is unchanged.
    const auto withTyped = [](unsigned typed, const FieldList& similar) {
        std::vector<unsigned> out{typed};
        for (int k = 0; k < similar.count; ++k)
            out.push_back(similar.fields[static_cast<std::size_t>(k)]);
        return out;
    };
    std::array<TextCode, kMaxLoanCodes + 1> candidate = run.word;
    for (unsigned a : withTyped(i0, kSimilarInitials[i0]))
        for (unsigned b : withTyped(m0, kSimilarMedials[m0]))
            for (unsigned f : withTyped(f0, kSimilarFinals[f0])) {
                // Initial and medial never change together, but the final may change along with
                // either. For 가, three other initials, four other medials and one other final give
                // (1 + 3 + 4) × 2 − 1 = 15 combinations, the typed syllable being left out.
                if ((a != i0 && b != m0) || (a == i0 && b == m0 && f == f0))
                    continue;
                const TextCode code = hangul::makeCode(a, b, f);
                if (!isKsSyllable(code))
                    continue;
                // Only this place is ever rewritten, so the rest of the candidate stays as typed.
                candidate[static_cast<std::size_t>(i)] = code;
                if (tryCandidate(run, candidate.data()))
                    return true;
            }
    return false;
}

// Works on the boundary between i - 1 and i, so i must be at least 1. The vowels of both syllables
// and the final of the second are kept.
bool tryResplits(const TypoRun& run, int i) {
    const TextCode first = run.word[static_cast<std::size_t>(i - 1)];
    const TextCode second = run.word[static_cast<std::size_t>(i)];
    if (!hangul::isHangulCode(first) || !hangul::isHangulCode(second))
        return false;
    std::array<TextCode, kMaxLoanCodes + 1> candidate = run.word;
    for (const SplitPair& pair :
         splitPairs(hangul::finalOf(first), hangul::initialOf(second), hangul::initialOf(first))) {
        const TextCode a = hangul::makeCode(hangul::initialOf(first), hangul::medialOf(first), pair.final);
        const TextCode b = hangul::makeCode(pair.initial ? pair.initial : hangul::initialOf(second),
                                            hangul::medialOf(second), hangul::finalOf(second));
        // Some pairs merely restate what was typed, and others make a syllable outside the set;
        // neither is worth an analysis.
        if (!isKsSyllable(a) || !isKsSyllable(b) || (a == first && b == second))
            continue;
        // Both places are written for each pair tried, so nothing from the previous pair is left
        // behind.
        candidate[static_cast<std::size_t>(i - 1)] = a;
        candidate[static_cast<std::size_t>(i)] = b;
        if (tryCandidate(run, candidate.data()))
            return true;
    }
    return false;
}

// --- Slips of the two-set keyboard and spellings by the sound.

// A word as the keys of the two-set keyboard that type it: one key a letter, two for the compound
// vowels and the finals of two consonants (ㄲ and ㅆ are keys of their own).
using Keys = std::vector<char32_t>;

// The order of the two keys matters: ㄱ then ㅅ joins to ㄳ, while ㅅ then ㄱ joins to nothing.
struct KeyPair {
    char32_t first, second, joined;
};
// The same table serves both directions, appendSplit taking compounds apart and joined putting
// them together, so keysOf and syllablesOf stay in step.
constexpr KeyPair kVowelPairs[] = {{U'ㅗ', U'ㅏ', U'ㅘ'}, {U'ㅗ', U'ㅐ', U'ㅙ'}, {U'ㅗ', U'ㅣ', U'ㅚ'},
                                   {U'ㅜ', U'ㅓ', U'ㅝ'}, {U'ㅜ', U'ㅔ', U'ㅞ'}, {U'ㅜ', U'ㅣ', U'ㅟ'},
                                   {U'ㅡ', U'ㅣ', U'ㅢ'}};
constexpr KeyPair kFinalPairs[] = {{U'ㄱ', U'ㅅ', U'ㄳ'}, {U'ㄴ', U'ㅈ', U'ㄵ'}, {U'ㄴ', U'ㅎ', U'ㄶ'},
                                   {U'ㄹ', U'ㄱ', U'ㄺ'}, {U'ㄹ', U'ㅁ', U'ㄻ'}, {U'ㄹ', U'ㅂ', U'ㄼ'},
                                   {U'ㄹ', U'ㅅ', U'ㄽ'}, {U'ㄹ', U'ㅌ', U'ㄾ'}, {U'ㄹ', U'ㅍ', U'ㄿ'},
                                   {U'ㄹ', U'ㅎ', U'ㅀ'}, {U'ㅂ', U'ㅅ', U'ㅄ'}};
// The letters of the keys with and without Shift.
constexpr std::pair<char32_t, char32_t> kShifted[] = {{U'ㄱ', U'ㄲ'}, {U'ㄷ', U'ㄸ'}, {U'ㅂ', U'ㅃ'}, {U'ㅅ', U'ㅆ'},
                                                      {U'ㅈ', U'ㅉ'}, {U'ㅐ', U'ㅒ'}, {U'ㅔ', U'ㅖ'}};
// Every letter a key types.
constexpr std::u32string_view kKeyLetters = U"ㅇㄱㄴㄹㅁㅅㄷㅂㅈㅎㅆㅊㅋㅌㅍㄲㄸㅃㅉㅏㅓㅣㅡㅗㅜㅐㅔㅕㅑㅛㅠㅒㅖ";

// Relies on the compatibility jamo standing in one unbroken run from ㅏ to ㅣ, with no consonant
// among them.
bool isVowelKey(char32_t c) {
    return c >= hangul::kFirstVowelJamo && c <= U'ㅣ';
}

char32_t joined(const KeyPair* begin, const KeyPair* end, char32_t a, char32_t b) {
    for (const KeyPair* p = begin; p != end; ++p)
        if (p->first == a && p->second == b)
            return p->joined;
    return 0;
}

// A letter that is not a compound in the given table goes in as a single key, which is how ㄲ and ㅆ
// stay whole.
void appendSplit(Keys& keys, char32_t letter, const KeyPair* begin, const KeyPair* end) {
    for (const KeyPair* p = begin; p != end; ++p) {
        if (p->joined == letter) {
            keys.push_back(p->first);
            keys.push_back(p->second);
            return;
        }
    }
    keys.push_back(letter);
}

// Empty when the word holds anything but modern syllables.
Keys keysOf(const TextCode* word, int length) {
    // 닭 becomes ㄷ ㅏ ㄹ ㄱ and 의 becomes ㅇ ㅡ ㅣ. Syllable boundaries are not recorded, so a changed
    // key list may divide differently when it is joined again.
    Keys keys;
    for (int i = 0; i < length; ++i) {
        const TextCode c = word[i];
        const int initial = hangul::initialIndex(hangul::initialOf(c));
        const int medial = hangul::medialIndex(hangul::medialOf(c));
        const int final = hangul::finalIndex(hangul::finalOf(c));
        // One unsuitable code rejects the whole word, since a partial key list would stand for a
        // different word.
        if (!hangul::isHangulCode(c) || initial < 0 || medial < 0 || final < 0)
            return {};
        keys.push_back(hangul::kInitialJamo[initial]);
        appendSplit(keys, static_cast<char32_t>(hangul::kFirstVowelJamo + static_cast<char32_t>(medial)),
                    std::begin(kVowelPairs), std::end(kVowelPairs));
        // Index 0 means no final, so the letters in kFinalJamo begin at index 1.
        if (final > 0)
            appendSplit(keys, hangul::kFinalJamo[final - 1], std::begin(kFinalPairs), std::end(kFinalPairs));
    }
    return keys;
}

// The syllables the keys make as the two-set input method joins them (a consonant before a vowel
// starts a syllable); false when a letter is left alone or a syllable is not one of KS C 5601.
bool syllablesOf(const Keys& keys, std::vector<TextCode>& out) {
    out.clear();
    const std::size_t n = keys.size();
    const auto vowelAt = [&](std::size_t i) { return i < n && isVowelKey(keys[i]); };
    // A consonant closes the syllable only if no vowel follows it: ㄱㅜㄱㅇㅓ is read as 국어, but ㄱㅜㄱㅓ
    // as 구거.
    const auto finalAt = [&](std::size_t i) { return i < n && !isVowelKey(keys[i]) && !vowelAt(i + 1); };
    for (std::size_t i = 0; i < n;) {
        const std::u32string_view initials(hangul::kInitialJamo);
        const std::size_t initial = initials.find(keys[i]);
        // Each round must start with an initial and a vowel, so a stray vowel or a consonant left
        // over from the previous round fails here.
        if (initial == std::u32string_view::npos || !vowelAt(i + 1))
            return false;
        char32_t vowel = keys[i + 1];
        i += 2;
        if (vowelAt(i))
            if (const char32_t v = joined(std::begin(kVowelPairs), std::end(kVowelPairs), vowel, keys[i]); v != 0) {
                vowel = v;
                ++i;
            }
        unsigned final = hangul::kFinalFill;
        // A consonant that has no final form is not consumed. No vowel follows it, so the next
        // round returns false.
        if (finalAt(i) && hangul::finalFieldOfJamo(keys[i]) != hangul::kFinalFill) {
            char32_t letter = keys[i++];
            // The second consonant joins only if it is not needed by the next syllable: ㄷㅏㄹㄱ makes
            // 닭, while ㄷㅏㄹㄱㅣ makes 달기.
            if (finalAt(i))
                if (const char32_t f = joined(std::begin(kFinalPairs), std::end(kFinalPairs), letter, keys[i]);
                    f != 0) {
                    letter = f;
                    ++i;
                }
            final = hangul::finalFieldOfJamo(letter);
        }
        // Initial fields start at 2, so ㄱ, at index 0, gets field 2; the vowel is turned into its
        // index and then its field.
        const TextCode code =
            hangul::makeCode(static_cast<unsigned>(initial) + 2,
                             hangul::medialFieldOf(static_cast<int>(vowel - hangul::kFirstVowelJamo)), final);
        // An added or moved key can raise the number of syllables, so the bound is checked here
        // and not only on the typed word.
        if (!isKsSyllable(code) || out.size() >= kMaxTypoCodes)
            return false;
        out.push_back(code);
    }
    return !out.empty();
}

// Spellings by the sound between two syllables: ㄷ or ㅌ before 이 heard as 지 or 치 (굳이 written
// 구지), and a ㅅ between syllables written for the aspirated consonant after it (수캐 written 숫개).
bool trySoundSpellings(const std::vector<TextCode>& word, const std::function<bool(const TextCode*)>& tryOne) {
    struct Rule {
        char32_t firstFinal, secondInitial, secondVowel; // 0: any vowel
        char32_t newFinal, newInitial;
    };
    // Rules run from the spelling heard to the one meant. The first two need the vowel ㅣ; the ㅅ
    // rules accept any vowel and remove the ㅅ: 숫개 gives 수캐.
    static constexpr Rule kRules[] = {
        {U'_', U'ㅈ', U'ㅣ', U'ㄷ', U'ㅇ'}, {U'_', U'ㅊ', U'ㅣ', U'ㅌ', U'ㅇ'}, {U'ㅅ', U'ㄱ', 0, U'_', U'ㅋ'},
        {U'ㅅ', U'ㄷ', 0, U'_', U'ㅌ'},     {U'ㅅ', U'ㅂ', 0, U'_', U'ㅍ'},     {U'ㅅ', U'ㅈ', 0, U'_', U'ㅊ'},
    };
    std::vector<TextCode> candidate = word;
    candidate.push_back(0);
    for (std::size_t i = 1; i < word.size(); ++i) {
        const TextCode a = word[i - 1], b = word[i];
        for (const Rule& r : kRules) {
            if (hangul::finalOf(a) != fin(r.firstFinal) || hangul::initialOf(b) != ini(r.secondInitial) ||
                (r.secondVowel != 0 && hangul::medialOf(b) != medialField(r.secondVowel)))
                continue;
            candidate[i - 1] = hangul::makeCode(hangul::initialOf(a), hangul::medialOf(a), fin(r.newFinal));
            candidate[i] = hangul::makeCode(ini(r.newInitial), hangul::medialOf(b), hangul::finalOf(b));
            // tryOne sees the candidate only when both new syllables are in the set, and its true
            // result ends the search.
            if (isKsSyllable(candidate[i - 1]) && isKsSyllable(candidate[i]) && tryOne(candidate.data()))
                return true;
            // The next boundary shares a syllable with this one, so the typed codes are put back;
            // otherwise changes would pile up.
            candidate[i - 1] = a;
            candidate[i] = b;
        }
    }
    return false;
}

// A contraction Korean does not make: ㅟ with the 어 of an ending written as ㅕ (바뀌었다 written
// 바꼈다, 사귀어 written 사겨), the syllable split back into its ㅟ and an 어 that keeps its final.
bool tryUncontractedWi(const std::vector<TextCode>& word, const std::function<bool(const TextCode*)>& tryOne) {
    const unsigned yeo = medialField(U'ㅕ');
    for (std::size_t i = 0; i < word.size(); ++i) {
        const TextCode c = word[i];
        // A syllable starting with ㅇ, such as 여, is left alone.
        if (hangul::medialOf(c) != yeo || hangul::initialOf(c) == ini(U'ㅇ'))
            continue;
        std::vector<TextCode> candidate(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(i));
        // One syllable becomes two, so the candidate is one code longer than the word: 바꼈다, three
        // codes, gives 바뀌었다, four. A callback must not assume the typed length.
        candidate.push_back(hangul::makeCode(hangul::initialOf(c), medialField(U'ㅟ'), hangul::kFinalFill));
        candidate.push_back(hangul::makeCode(ini(U'ㅇ'), medialField(U'ㅓ'), hangul::finalOf(c)));
        candidate.insert(candidate.end(), word.begin() + static_cast<std::ptrdiff_t>(i) + 1, word.end());
        candidate.push_back(0);
        if (isKsSyllable(candidate[i]) && isKsSyllable(candidate[i + 1]) && tryOne(candidate.data()))
            return true;
    }
    return false;
}

} // namespace

// True means that tryOne accepted a candidate and the search ended there. The pointer handed to
// tryOne is valid only during the call, since it points into a local vector.
bool forEachSoundSpelling(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne) {
    if (length < 1 || length > kMaxTypoCodes)
        return false;
    const std::vector<TextCode> codes(word, word + length);
    // The boundary rules need two syllables; the ㅟ split works on a single one.
    return tryUncontractedWi(codes, tryOne) || (length >= 2 && trySoundSpellings(codes, tryOne));
}

bool forEachKeySlip(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne) {
    if (length < 1 || length > kMaxTypoCodes)
        return false;
    const std::vector<TextCode> typed(word, word + length);
    const Keys keys = keysOf(word, length);
    if (keys.empty())
        return false;
    // One buffer is reused for each attempt; syllablesOf empties it, terminator included, before
    // filling it again.
    std::vector<TextCode> syllables;
    const auto tryKeys = [&](const Keys& changed) {
        // Changed keys may join back into the typed word, which is not a suggestion. The
        // comparison has to come before the terminating 0 is added.
        if (!syllablesOf(changed, syllables) || syllables == typed)
            return false;
        syllables.push_back(0);
        return tryOne(syllables.data());
    };
    // Two keys struck in the wrong order.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        // Swapping can move syllable boundaries: 구거 is ㄱㅜㄱㅓ, and its last two keys exchanged give
        // ㄱㅜㅓㄱ, the single syllable 궉. Two equal keys are passed over, as swapping them changes
        // nothing.
        Keys changed = keys;
        std::swap(changed[i], changed[i + 1]);
        if (changed != keys && tryKeys(changed))
            return true;
    }
    // Shift missed or held.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The slip is tried in either direction: 잇다 gives 있다 and 있다 gives 잇다. A letter belongs to
        // at most one pair, so each key is changed at most once.
        for (const auto& [plain, shifted] : kShifted) {
            if (keys[i] != plain && keys[i] != shifted)
                continue;
            Keys changed = keys;
            changed[i] = keys[i] == plain ? shifted : plain;
            if (tryKeys(changed))
                return true;
        }
    }
    // A key struck twice.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (keys[i] != keys[i + 1])
            continue;
        // Removing either of two equal keys gives the same list, so the first is enough: 국가,
        // ㄱㅜㄱㄱㅏ, becomes 구가.
        Keys changed = keys;
        changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(i));
        if (tryKeys(changed))
            return true;
    }
    return false;
}

// The costliest of these searches: each of the 33 key letters is tried at each place, so a word of
// four keys takes 5 × 33 = 165 attempts before filtering.
bool forEachDroppedKey(const TextCode* word, int length, const std::function<bool(const TextCode*)>& tryOne) {
    if (length < 1 || length > kMaxTypoCodes)
        return false;
    const std::vector<TextCode> typed(word, word + length);
    const Keys keys = keysOf(word, length);
    std::vector<TextCode> syllables;
    // The place after the last key counts too, which lets 가 become 간. A word that keysOf rejects
    // gives no attempts.
    for (std::size_t i = 0; !keys.empty() && i <= keys.size(); ++i) {
        for (char32_t letter : kKeyLetters) {
            Keys changed = keys;
            changed.insert(changed.begin() + static_cast<std::ptrdiff_t>(i), letter);
            // The comma expression adds the terminating 0 only after the comparison with the typed
            // word, and just before the callback reads the buffer.
            if (syllablesOf(changed, syllables) && syllables != typed &&
                (syllables.push_back(0), tryOne(syllables.data())))
                return true;
        }
    }
    return false;
}

// Never null: before a first candidate it points to a lone 0. The pointer refers to the engine's
// vector, which the next tryCandidate refills, so it must not be kept.
const TextCode* currentTypoCandidate() {
    static constexpr TextCode kNone = 0;
    const std::vector<TextCode>& candidate = spellEngine().suggestions.typoCandidate;
    return candidate.empty() ? &kNone : candidate.data();
}

// Appends to the suggestion list already begun by the caller and neither starts nor clears it. A
// word that is empty or over the limit adds nothing.
void generateTypos(const TextCode* word, int length, int flags, bool (*poll)(), LoanDic* loans) {
    const int limit = loans ? kMaxLoanCodes : kMaxTypoCodes;
    if (length < 1 || length > limit)
        return;
    TypoRun run;
    std::copy_n(word, length, run.word.begin());
    run.length = length;
    run.flags = flags;
    run.poll = poll;
    run.loans = loans;
    int before = 0;
    // Used here only to read the present number of suggestions, the base for seeing whether the
    // typed word itself was added.
    endSuggestions(before);
    int after = 0;
    // The typed word is tried first unless the flag forbids it. In a loanword run its acceptance
    // ends the search; in a Korean run the similar words are still generated.
    if ((flags & kTypoOthersOnly) == 0 &&
        (tryCandidate(run, run.word.data()) || (loans && (endSuggestions(after), after > before))))
        return;
    // Suggestions come out from left to right: letters of one syllable first, then its boundary
    // with the syllable before. A true result from either step ends everything.
    for (int i = 0; i < length; ++i) {
        if (hangul::isHangulCode(run.word[static_cast<std::size_t>(i)]) && trySimilarLetters(run, i))
            return;
        if (i > 0 && tryResplits(run, i))
            return;
    }
}

std::span<const TextCode* const> suggestKoreanTypos(const TextCode* word, int& count, int flags, int maxItems,
                                                    TextCode* buffer, std::size_t capacity, SuggestionCallback onItem,
                                                    bool (*poll)()) {
    beginSuggestions(buffer, capacity, maxItems, onItem);
    int length = 0;
    // Counting stops one past kMaxLoanCodes, so a very long text is not read to its end. A null
    // word counts as length 0.
    while (word && word[length] != 0 && length <= kMaxLoanCodes)
        ++length;
    if (flags & kTypoLoanwords) {
        suggestLoanwords(word, length, poll);
    } else {
        const int32_t confusable = spellEngine().options[kOptConfusable];
        // The option is off while candidates are checked and gets its former value back
        // afterwards, since it belongs to the shared engine state. An early return added between
        // these lines would leave it off for later callers.
        spellEngine().options[kOptConfusable] = 0;
        generateTypos(word, length, flags, poll);
        spellEngine().options[kOptConfusable] = confusable;
    }
    return endSuggestions(count);
}

} // namespace qel
