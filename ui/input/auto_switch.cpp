/*
 * Judges whether the word just typed was meant for the other keyboard of the toggle pair and, if
 * so, replaces it. autoSwitchHanEng has retypeWordKeys run the kept keystrokes through the normal
 * key input under the other keyboard, then hands both versions to decideAutoSwitch, which compares
 * their scoreWord results. The trigram table and the editor hooks live in g_autoSwitch; without
 * the table or the hooks that read and replace text, no word is switched. retypeLastWord replays
 * the keys without judging them. convKeysToHangul and keysOfSyllable form a separate path,
 * composing a given key string through a local composer.
 */
#include "ui/input/auto_switch.h"

#include "base/byte_order.h"
#include "base/code_conv.h"
#include "base/file_system.h"
#include "base/hangul_fields.h"
#include "base/install_dirs.h"
#include "core/bridge/status_line_hooks.h"
#include "gfx/graphics.h"
#include "ui/input/hangul_composer.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

AutoSwitchState g_autoSwitch;

// Drops the hooks as well as the table, so they have to be set again afterwards. The cleared
// trigramsTried lets englishTrigrams read the file once more.
void resetAutoSwitch() {
    g_autoSwitch = AutoSwitchState{};
}

// Replaces the whole set: a member left null in the argument removes the hook that was there.
void setAutoSwitchHooks(const AutoSwitchHooks& hooks) {
    g_autoSwitch.hooks = hooks;
}

// --- Trigram table.

bool loadTrigramTable(std::string_view path, TrigramTable& table) {
    // Cleared first and filled only by the final move, so that any failure leaves the caller an
    // unloaded table instead of a half-read one.
    table = TrigramTable{};
    FILE* file = openRegularFileStream(path);
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    std::size_t n;
    // The cap lies above the largest valid file, 8 + 210 bytes of head plus at most 65535 low
    // bytes. A longer file therefore stops being read but still fails the exact size test below.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < 65536 + 1024)
        bytes.insert(bytes.end(), buffer, buffer + n);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    std::size_t head = kTrigramMagic.size() + 2 * (kTrigramBuckets + 1);
    if (failed || bytes.size() < head || std::memcmp(bytes.data(), kTrigramMagic.data(), kTrigramMagic.size()) != 0)
        return false;
    TrigramTable read;
    for (std::size_t k = 0; k <= kTrigramBuckets; ++k) {
        std::size_t at = kTrigramMagic.size() + 2 * k;
        read.start[k] = loadLe16(&bytes[at]);
        // Starts may repeat, which makes an empty bucket, but must not fall: isEnglishTrigram uses
        // neighbouring starts as the two ends of a range.
        if (k > 0 && read.start[k] < read.start[k - 1])
            return false;
    }
    // The last start doubles as the count of low bytes, so this equality keeps all the ranges
    // inside lowBytes.
    if (read.start[0] != 0 || bytes.size() != head + read.start[kTrigramBuckets])
        return false;
    read.lowBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(head), bytes.end());
    // Strictly rising bytes within a bucket are what the binary search relies on. Order is not
    // compared across buckets, since each one begins afresh.
    for (std::size_t k = 0; k < kTrigramBuckets; ++k)
        for (std::size_t i = read.start[k] + 1u; i < read.start[k + 1]; ++i)
            if (read.lowBytes[i] <= read.lowBytes[i - 1])
                return false;
    read.loaded = true;
    table = std::move(read);
    return true;
}

const TrigramTable& englishTrigrams() {
    AutoSwitchState& s = g_autoSwitch;
    if (!s.trigramsTried) {
        // Set before the load, so a missing or damaged file is tried once and not again at each
        // word; the table then stays unloaded until resetAutoSwitch.
        s.trigramsTried = true;
        loadTrigramTable(installDir(kDirDict) + kTrigramFileName, s.trigrams);
    }
    return s.trigrams;
}

bool isEnglishTrigram(const TrigramTable& table, char c1, char c2, char c3) {
    auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    if (!table.loaded || !letter(c1) || !letter(c2) || !letter(c3))
        return false;
    // For "the" the letters are 19, 7 and 4, giving 19456 + 224 + 4 = 19684: bucket 76, low byte
    // 228. The highest code, "zzz", is 26425 and falls in bucket 103, the last one.
    int code = (c1 - 'a') * 1024 + (c2 - 'a') * 32 + (c3 - 'a');
    int bucket = code / 256;
    if (bucket >= kTrigramBuckets)
        return false;
    auto first = table.lowBytes.begin() + table.start[static_cast<std::size_t>(bucket)];
    auto last = table.lowBytes.begin() + table.start[static_cast<std::size_t>(bucket) + 1];
    return std::binary_search(first, last, static_cast<uint8_t>(code % 256));
}

// --- Words and scores.

namespace {

bool isAsciiLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isThreeSetWordChar(int c) {
    return (c >= '0' && c <= '9') || c == ';' || c == '\'' || c == '/' || c == '<' || c == '>' || c == '!' ||
           c == 131 || c == 132;
}

bool isHangulSyll(TextCode code) {
    return hangul::isHangulCode(code);
}

// Bracket classes: the typed and the retyped ending compare equal when their classes are.
int bracketClass(int code) {
    switch (code) {
    case '"':
    case 129:
    case 130:
        return -1;
    case '\'':
    case 131:
    case 132:
        return -2;
    case '[':
    case 12443:
        return -3;
    case ']':
    case 12445:
        return -4;
    case '{':
    case 12475:
        return -5;
    case '}':
    case 12477:
        return -6;
    case '`':
    case 133:
        return -7;
    default:
        return code;
    }
}

bool isArchaicMedial(unsigned field) {
    return field == hangul::kMedialAraeA || field == hangul::kMedialAraeAe;
}

} // namespace

bool isSwitchWordCode(TextCode code, bool threeSet) {
    return isHangulSyll(code) || isAsciiLetter(code) || (threeSet && isThreeSetWordChar(code));
}

// The last code is taken into the word without a test, so a punctuation mark that ended the word
// counts with it: "go the," gives start 3 and length 4. Only an empty text yields length 0.
int findWordStart(const TextCode* text, int length, bool threeSet, int& wordLength) {
    wordLength = 0;
    if (length <= 0)
        return 0;
    int pos = length - 1;
    wordLength = 1;
    while (pos > 0 && isSwitchWordCode(text[pos - 1], threeSet)) {
        --pos;
        ++wordLength;
    }
    return pos;
}

// Both branches return the share of bad positions in percent, with -100 and -150 as special
// answers outside that range. `bad` is set anew on each call and is forced to 0 on some of the
// special answers, so it must be read before the next call.
int scoreWord(bool hangulWord, const TextCode* text, int length, int& bad, bool threeSet) {
    bad = 0;
    while (length > 0 && !isSwitchWordCode(*text, threeSet)) {
        ++text;
        --length;
    }
    int r = length;
    if (hangulWord) {
        // `considered` keeps the full length while r drops for codes that are not Hangul, so that
        // those neither count as bad nor dilute the percentage.
        int considered = r;
        bool onlyVowelBad = false;
        int loneConsonants = 0;
        for (int i = 0; i < considered; ++i) {
            TextCode code = text[i];
            if (!isHangulSyll(code)) {
                --r;
                continue;
            }
            unsigned ini = hangul::initialOf(code), med = hangul::medialOf(code), fin = hangul::finalOf(code);
            bool noInitial = ini == hangul::kInitialFill;
            bool loneInitial = !noInitial && med == hangul::kMedialFill && fin == hangul::kFinalFill;
            bool isBad;
            // A consonant standing alone is tolerated only as the very first code; a later one, or
            // a second one, is bad.
            if (loneInitial)
                isBad = ++loneConsonants > 1 || i != 0;
            else
                isBad = noInitial || (!isKsSyllable(code) && !isArchaicMedial(med));
            if (isBad)
                ++bad;
            onlyVowelBad = isBad && noInitial && med != hangul::kMedialFill && fin == hangul::kFinalFill;
        }
        // One code is too little for a percentage. Only a bare vowel without initial and final is
        // held against it, as 100; anything else gives -100.
        if (considered == 1) {
            if (bad && onlyVowelBad)
                return 100;
            bad = 0;
            return -100;
        }
        // An empty word ends here as well, with r at 0, which also avoids the division by zero.
        // One bad syllable in three gives 33.
        return r == 0 ? -150 : bad * 100 / r;
    }
    int upper = 0, lower = 0;
    const TrigramTable& table = englishTrigrams();
    auto lowerOf = [](int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (int i = 0; i < length; ++i) {
        int c = text[i];
        // A non-letter inside the word is bad only when a letter follows it, so trailing marks
        // cost nothing here.
        if (!isAsciiLetter(c)) {
            if (i + 1 < length && isAsciiLetter(text[i + 1]))
                ++bad;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            ++upper;
        else
            ++lower;
        // The last two positions start no trigram; this is why r is lowered by 2 before the
        // division. Five letters hold three trigrams, and one bad among them gives 33.
        if (i + 2 >= length)
            continue;
        if (isAsciiLetter(text[i + 1]) && isAsciiLetter(text[i + 2])) {
            if (!isEnglishTrigram(table, lowerOf(c), lowerOf(text[i + 1]), lowerOf(text[i + 2])))
                ++bad;
        } else {
            ++bad;
        }
    }
    if (upper + lower == 0 || (r <= 3 && bad == 0)) {
        bad = 0;
        return -100;
    }
    // With at least two letters of each case and something bad, the count is set to half the
    // length whatever it was: six letters give 3 bad out of 4 trigrams, or 75.
    if (upper > 1 && lower > 1 && bad > 0)
        bad = r / 2;
    r -= 2;
    return r <= 0 ? -100 : bad * 100 / r;
}

// Returns 1 to switch and 0 to leave the word alone. The two word lengths stay 0 when it gives up
// before finding the words; otherwise they include the shared ending, since the caller replaces
// that too.
int decideAutoSwitch(const TextCode* typed, int typedLength, int& typedWordLength, const TextCode* retyped,
                     int retypedLength, int& retypedWordLength, int endingCode, bool threeSet) {
    (void)endingCode;
    typedWordLength = retypedWordLength = 0;
    int current = currentKeyboard();
    int other = otherOfPairA();
    bool hangulTyped = isHangulKeyboard(current);
    auto hangulNotRomaja = [](int k) { return isHangulKeyboard(k) && k != kKbdHangulRomaja; };
    if (other < 0 ||
        !((hangulNotRomaja(current) && other == kKbdEnglish) || (current == kKbdEnglish && hangulNotRomaja(other))))
        return 0;
    // Without the trigram table every English word would look bad.
    if (!englishTrigrams().loaded)
        return 0;

    // The ending that both versions share says nothing about the language, so it is left out of
    // the scoring. Bracket classes let a straight quote match its typographic form. If nothing but
    // the shared ending remains of either word, there is nothing to judge.
    int common = 0;
    while (common < typedLength && common < retypedLength &&
           bracketClass(typed[typedLength - 1 - common]) == bracketClass(retyped[retypedLength - 1 - common]))
        ++common;
    int typedN = 0, retypedN = 0;
    int typedStart = findWordStart(typed, typedLength, threeSet, typedN);
    int retypedStart = findWordStart(retyped, retypedLength, threeSet, retypedN);
    if (typedN - common <= 0 || retypedN - common <= 0)
        return 0;
    typedWordLength = typedN;
    retypedWordLength = retypedN;
    const TextCode* typedWord = typed + typedStart;
    const TextCode* retypedWord = retyped + retypedStart;
    int typedLen = typedN - common;
    int retypedLen = retypedN - common;

    const AutoSwitchHooks& hooks = g_autoSwitch.hooks;
    // A matching suffix rule means the ending would be valid in mixed form, so the first scoring
    // leaves it off, by its English length on the English side and its Korean length on the Hangul
    // side.
    bool secondPass = false;
    int englishCut = 0, koreanCut = 0;
    if (hooks.lookupQcorrTail) {
        const TextCode* english = hangulTyped ? retypedWord : typedWord;
        int englishLen = hangulTyped ? retypedLen : typedLen;
        if (hooks.lookupQcorrTail(english, englishLen, englishCut, koreanCut) >= 0)
            secondPass = true;
    }
    int firstTypedLen = typedLen - (secondPass ? (hangulTyped ? koreanCut : englishCut) : 0);
    int firstRetypedLen = retypedLen - (secondPass ? (hangulTyped ? englishCut : koreanCut) : 0);

    // The last vetoes on a switch: several typed Hangul codes are not collapsed into a single one,
    // and with quick correction on, a typed word that is a dictionary entry stays as it is.
    auto accept = [&]() {
        if (hangulTyped && retypedN == 1 && typedN > 1)
            return 0;
        if (g_inputMethod.settings.quickCorrection && hooks.lookupQcorrWord &&
            hooks.lookupQcorrWord(typedWord, typedN) >= 0)
            return 0;
        return 1;
    };

    int bad = 0;
    int s1 = scoreWord(hangulTyped, typedWord, std::max(firstTypedLen, 0), bad, threeSet);
    int s2 = scoreWord(!hangulTyped, retypedWord, std::max(firstRetypedLen, 0), bad, threeSet);
    // `bad` now belongs to the retyped word alone. It is the English one exactly when Hangul was
    // typed, and only that branch below reads this flag.
    bool englishHadBad = bad > 0;
    // Typed English gives way only to Korean without a single bad syllable.
    if (!hangulTyped && s2 > 0)
        return 0;
    if (s1 == -150 || s2 == -150)
        return 0;
    if (s1 == 100 && s2 == 100 && hangulTyped)
        return accept();
    // The typed word must be worse, and the other either -100 or below 50. English typed at 75
    // against Korean at 0 switches at once; Hangul typed at 33 against English at 25 switches only
    // when it has three codes or fewer.
    if (s1 > s2 && ((s1 > 0 && s2 == -100) || (s2 >= 0 && s2 <= 49))) {
        if (!hangulTyped)
            return accept();
        if (s1 >= 50)
            return accept();
        if (s1 == 1)
            return 0;
        return typedN <= 3 || s2 == 0 ? accept() : 0;
    }
    if (hangulTyped) {
        if (s1 == -100 && ((s2 >= 0 && s2 <= 50) || s2 == -100) && englishHadBad)
            return accept();
        if (s1 <= s2)
            return 0;
        // Two cases are left with s1 above s2: both at 50 or more, which switches, and Hangul at 0
        // against English at -100, which switches only up to three codes.
        return s1 >= 50 || typedN <= 3 || s2 == 0 ? accept() : 0;
    }
    if (!secondPass)
        return 0;
    // English typed with a suffix rule matched: both words are scored again with their endings on.
    // The Korean must now be exactly 0, and the English must show something bad or have been -100
    // in the first scoring.
    int firstS1 = s1;
    s1 = scoreWord(false, typedWord, typedLen, bad, threeSet);
    s2 = scoreWord(true, retypedWord, retypedLen, bad, threeSet);
    if (s2 != 0)
        return 0;
    return s1 != 0 || firstS1 == -100 ? accept() : 0;
}

// --- Retyping.

int retypeWordKeys(std::array<int, kRetypeMax>& out) {
    KeyInputState& k = g_keyInput;
    InputMethodState& im = g_inputMethod;
    int n = k.lastInput.count ? k.lastInput.count : k.keptWordKeys;
    int original = currentKeyboard();
    int other = otherOfPairA();
    if (other < 0 || n <= 0)
        return 0;
    // One place more than kMacroMaxKeys, for the blank that closes the last syllable.
    std::array<int, kMacroMaxKeys + 1> keys{};
    for (int i = 0; i < n; ++i)
        keys[static_cast<std::size_t>(i)] = k.lastInput.keys[static_cast<std::size_t>(i)] & 0xFF;
    keys[static_cast<std::size_t>(n)] = ' ';

    // The keys go through the live input state, so the keyboard, the composition state and this
    // flag are all put back before returning. The composition starts as finished so that the word
    // does not join onto an earlier syllable.
    im.retyping = true;
    setCurrentKeyboard(other);
    k.compState = kCompFinished;
    int count = 0;
    bool reuse = false;
    for (int i = 0; i <= n;) {
        if (!reuse)
            ungetKey(keys[static_cast<std::size_t>(i)]);
        int code = getInputKey(0, 0, kCaretNone);
        int state = k.compState;
        // An ended syllable is returned while the key that ended it still waits inside the input,
        // so the next round asks again without feeding a key; feeding it twice would double the
        // character.
        reuse = state == kCompEnded;
        if (count < kRetypeMax)
            out[static_cast<std::size_t>(count)] = code;
        // A started or changed syllable keeps its slot and is overwritten by the next code; only a
        // finished one moves count on. Two keys making 가 and the blank fill slot 0 with ㄱ, then 가,
        // then 가 once more as it ends, and slot 1 with the blank: count 2, result 1.
        if (state == kCompStarted)
            k.compState = kCompComposing;
        else if (state != kCompChanged && count < kRetypeMax)
            ++count;
        if (!reuse)
            ++i;
    }
    setCurrentKeyboard(original);
    k.compState = kCompFinished;
    im.retyping = false;
    return count > 0 ? count - 1 : 0;
}

int autoSwitchHanEng(int endingCode) {
    KeyInputState& k = g_keyInput;
    InputMethodState& im = g_inputMethod;
    int keys = k.lastInput.count ? k.lastInput.count : k.keptWordKeys;
    if (!im.settings.autoSwitch || k.restartAfterReplay || k.restartAfterSwitch || g_macros.mode == kMacroPlaying)
        return 0;
    int current = currentKeyboard();
    int other = otherOfPairA();
    if (other < 0 ||
        !((isHangulKeyboard(current) && other == kKbdEnglish) || (current == kKbdEnglish && isHangulKeyboard(other))))
        return 0;
    std::array<int, kRetypeMax> retypedInts{};
    int c = retypeWordKeys(retypedInts);
    if (c == 0)
        return 0;
    bool threeSet = pairUsesThreeSet();
    bool endsInWord = isSwitchWordCode(static_cast<TextCode>(endingCode), threeSet) || endingCode == kKeyTab ||
                      endingCode == kKeyReturn || endingCode == kKeyShiftSpace;
    // The key that ended the word is among the kept keys and its character among the retyped ones,
    // so both counts drop by one. Codes that are part of a word, and Tab, Return and Shift+Space,
    // take nothing off.
    if (!endsInWord) {
        --keys;
        if (--c == 0)
            return 0;
    }
    std::vector<TextCode> retyped(static_cast<std::size_t>(c));
    for (int i = 0; i < c; ++i)
        retyped[static_cast<std::size_t>(i)] = static_cast<TextCode>(retypedInts[static_cast<std::size_t>(i)]);
    std::vector<TextCode> typed(kRetypeMax);
    const AutoSwitchHooks& hooks = g_autoSwitch.hooks;
    // Without the hook or a known word start the typed text is empty, and decideAutoSwitch then
    // answers 0.
    int typedLength = hooks.textBeforeCursor && k.wordStart >= 0
                          ? hooks.textBeforeCursor(k.wordStart, typed.data(), static_cast<int>(typed.size()))
                          : 0;
    int typedWord = 0, retypedWord = 0;
    int answer = decideAutoSwitch(typed.data(), std::max(typedLength, 0), typedWord, retyped.data(), c, retypedWord,
                                  endingCode, threeSet);
    if (answer == 1) {
        if (keys <= 0 || k.typedCount <= 0 || otherOfPairA() < 0)
            return 0;
        // Only the tail of the retyped codes that forms the word is put in. The keyboard changes
        // after the text did, so a refused replacement leaves both as they were.
        if (!hooks.replaceBeforeCursor ||
            !hooks.replaceBeforeCursor(typedWord, retyped.data() + (c - retypedWord), retypedWord))
            return 0;
        k.typedCount = c;
        setCurrentKeyboard(other);
        redrawStatusLine();
        if (im.settings.switchBeep)
            ringBell(0);
    }
    // Set after a negative decision too. While it stands, further calls return 0 at the top.
    k.restartAfterSwitch = true;
    return answer;
}

bool retypeLastWord() {
    KeyInputState& k = g_keyInput;
    if (k.lastInput.count <= 0 || k.typedCount <= 0 || g_macros.mode != kMacroCollecting || otherOfPairA() < 0)
        return false;
    // The text has to go before the replay starts, or the replayed word would be added to the old
    // one. If the deletion fails, nothing is replayed. The keyboard itself is not changed here.
    auto hook = g_autoSwitch.hooks.deleteAt;
    if (!hook || !hook(k.wordStart, std::min(k.typedCount, kMacroMaxKeys)))
        return false;
    k.typedCount = 0;
    g_macros.repeatCount = 1;
    startMacroPlay(k.lastInput);
    return true;
}

// --- Keystrokes to Hangul through a composer of their own.

namespace {

// A syllable or character the keys gave, with what the checks below need to know of its keys.
struct Composed {
    TextCode code = 0;
    bool character = false;     // a key without a jamo
    bool twoKeyInitial = false; // the initial joined from two keys (ㄱ ㄱ for ㄲ)
    bool twoKeyFinal = false;   // the final joined from two keys
};

// The keys through a composer of the 2-set or the 3-set keyboard. The 2-set one is the #2
// arrangement: it reads the same keys and also joins ㄱ ㄱ and ㅅ ㅅ into a final, so that the keys
// of either 2-set keyboard compose. On the 3-set '/' always types ㅗ, and the first key without a
// jamo ends the keys that count.
std::vector<Composed> composeKeys(std::string_view keys, bool threeSet) {
    int upper = 0, lower = 0;
    for (char c : keys) {
        upper += c >= 'A' && c <= 'Z';
        lower += c >= 'a' && c <= 'z';
    }
    // More capitals than small letters are taken as Caps Lock, and the case of each letter is
    // swapped: "RKk" is read as "rkK". A tie changes nothing.
    bool capsLock = upper > lower;
    int layout = threeSet ? kKbdHangul3 : kKbdHangul2;
    HangulComposer composer;
    composer.setKeyboard(threeSet ? kKbdHangul3 : kKbdHangul2Doubles);
    std::vector<Composed> out;
    Composed open;
    bool composing = false;
    for (char c : keys) {
        auto key = static_cast<KeyCode>(static_cast<unsigned char>(c));
        if (capsLock && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            key ^= 0x20;
        if (threeSet && key == '/')
            key = 'v';
        if (keyToJamo(layout, key, 0, 0).kind == kJamoNone) {
            if (threeSet)
                break;
            // On the 2-set a key without a jamo closes the open syllable first, so that the output
            // keeps the order of the keys.
            if (composing)
                out.push_back(open);
            composing = false;
            out.push_back({static_cast<TextCode>(key & 0x7F), true});
            continue;
        }
        JamoTriple before;
        if (composing)
            splitSyllable(open.code, before);
        ComposerStep step = composer.feed(composing ? kCompComposing : kCompFinished, {key});
        if (step.state == kCompChanged) {
            JamoTriple after;
            splitSyllable(static_cast<TextCode>(step.code), after);
            // The jamo before and after the key tell whether it joined: an initial that changes
            // while no vowel is there yet, or a final that was present and changed, was made from
            // two keys.
            open.twoKeyInitial |= !before.medial && after.initial != before.initial;
            open.twoKeyFinal |= before.final && after.final != before.final;
            open.code = static_cast<TextCode>(step.code);
            continue;
        }
        if (step.state == kCompEnded) {
            if (step.code != open.code) { // the final was split: what stays of it was one key
                open.code = static_cast<TextCode>(step.code);
                open.twoKeyFinal = false;
            }
            out.push_back(open);
            // The ended syllable is stored, and the one its last key began is fetched from the
            // composer to become the open one, with both flags cleared.
            step = composer.takePending();
        }
        open = {static_cast<TextCode>(step.code)};
        composing = true;
    }
    if (composing)
        out.push_back(open);
    return out;
}

// Whether the syllables read as Hangul that was meant: each has its vowel, only the first of a
// word may lack its initial consonant, no archaic vowel, and on the 2-set an initial typed as two
// keys does not follow a one-key final (the consonants after a vowel belong to its final up to
// the one before the next vowel, and a final with the first of them would not have joined).
bool looksMeant(const std::vector<Composed>& syllables, bool threeSet) {
    const Composed* before = nullptr;
    for (const Composed& s : syllables) {
        JamoTriple t;
        bool startsWord = !before || before->character;
        if (!s.character) {
            splitSyllable(s.code, t);
            if ((t.initial && !t.medial) || (!t.initial && !startsWord) || t.medial == kVowAraeA ||
                t.medial == kVowAraeAe)
                return false;
            // `before` is not null here, because a syllable that does not start a word has a
            // predecessor.
            if (!threeSet && s.twoKeyInitial && !startsWord && !before->twoKeyFinal)
                return false;
        }
        before = &s;
    }
    return true;
}

} // namespace

// Keys past the first 240 are ignored. On false `out` is empty, but empty keys give true with an
// empty `out`, so callers must check for that. Plain characters count towards maxSyllables like
// syllables.
bool convKeysToHangul(std::string_view keys, std::vector<TextCode>& out, bool threeSet, int maxSyllables) {
    out.clear();
    std::vector<Composed> composed = composeKeys(keys.substr(0, std::min<std::size_t>(keys.size(), 240)), threeSet);
    if (static_cast<int>(composed.size()) > maxSyllables || !looksMeant(composed, threeSet))
        return false;
    for (const Composed& c : composed)
        out.push_back(c.code);
    return true;
}

// Tries the last key, then the last two and so on, and takes the shortest run whose first code is
// the syllable: for "rkr" on the 2-set and 각, runs of one and two keys fail and the answer is 3.
// `keys` must hold at least `count` characters.
int keysOfSyllable(const char* keys, int count, bool threeSet, TextCode syllable) {
    int m = std::min(count, 6);
    std::vector<TextCode> codes;
    for (int k = 1; k <= m; ++k) {
        std::string_view last(keys + count - k, static_cast<std::size_t>(k));
        if (convKeysToHangul(last, codes, threeSet, 4) && !codes.empty() && codes[0] == syllable)
            return k;
    }
    return 1;
}

} // namespace qel
