/*
 * Turns headwords into the 16-bit units of the index and units back into letters. A word is first
 * reduced to its key letters by the rules of its mode, which drop bracketed notes and cut it at a
 * maximum length; makeKey then packs one Hangul syllable or three Latin letters into each unit.
 * The lowest bit of a unit is set while more units follow and clear in the last one. The mode
 * comes in as an argument, so the codec does not depend on g_dictModeState.
 */
#include "lang/dict/compressed_dict_format.h"

namespace qel {

DictModeState g_dictModeState;

void resetDictModeState() {
    g_dictModeState = DictModeState{};
}

TextCode endCodeOf(DictMode mode) {
    return mode == DictMode::Hangul ? kHangulEndCode : kLatinEndCode;
}

bool isMarkupCode(DictMode mode, TextCode code) {
    if (mode == DictMode::Hangul)
        return code >= kHangulFirstMarkup && code <= kHangulLastMarkup;
    return code >= kLatinFirstMarkup && code <= kLatinLastMarkup;
}

namespace {

// The brackets of a part that keys skip (a note in a headword).
constexpr TextCode kSkipOpen = 0x321B;
constexpr TextCode kSkipClose = 0x321D;
// Hangul syllables lie above this code.
constexpr TextCode kLastNonSyllable = 0x8040;

bool isKeyEnd(DictMode mode, TextCode code) {
    if (code == endCodeOf(mode) || code == '?' || code == '*')
        return true;
    // The range up to 31 takes in the Latin markup codes, so they need no separate test.
    if (mode == DictMode::Latin)
        return code <= 31 || code == ',' || code == 0x340D || code == 0x2065;
    return code <= 15 || isMarkupCode(mode, code) || code == '.';
}

// The letters a special Latin letter keys as; empty when it keys as nothing.
std::u16string_view latinExpansion(TextCode code) {
    switch (code) {
    case 0xC6:
        return u"AE";
    case 0xE6:
        return u"ae";
    case 0x152:
        return u"OE";
    case 0x153:
        return u"oe";
    // The blanks around "and" count against the blank budget too. In "rock & roll" the typed blank
    // and the one before "and" use up both, so the blank after it ends the word and the key
    // letters are rockand.
    case 0x26:
        return u" and ";
    case 0xC7:
        return u"C";
    case 0xE7:
        return u"c";
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
        return u"i";
    default:
        return {};
    }
}

bool isAsciiLetter(TextCode code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

// Skips a bracketed part from its opening code; returns the position after its closing code, or
// of the end of the word when the part does not close.
const TextCode* skipPart(const TextCode* p, TextCode close) {
    while (*p && *p != close)
        ++p;
    return *p ? p + 1 : p;
}

std::vector<TextCode> normaliseLatin(const TextCode* p, std::size_t max) {
    std::vector<TextCode> out;
    std::size_t letters = 0;
    int blanks = 0;
    while (*p == ' ')
        ++p;
    // Takes one code within the budgets; false when it ends the word.
    auto take = [&](TextCode code) {
        if (code == ' ') {
            if (blanks == 2)
                return false;
            ++blanks;
        } else {
            if (letters == max)
                return false;
            ++letters;
        }
        out.push_back(code);
        return true;
    };
    for (; *p && !isKeyEnd(DictMode::Latin, *p); ++p) {
        if (*p == kSkipOpen) {
            // Steps back one so that the loop's increment lands just behind the closing code. A 0
            // at p[1] means the word ends there, whether or not the part was closed.
            p = skipPart(p + 1, kSkipClose) - 1;
            if (!p[1])
                break;
            continue;
        }
        bool going = true;
        if (*p == ' ' || isAsciiLetter(*p)) {
            going = take(*p);
        } else {
            // A code without an expansion, such as a digit or hyphen, runs this loop zero times
            // and is dropped without ending the word.
            for (char16_t c : latinExpansion(*p))
                if (!(going = take(c)))
                    break;
        }
        if (!going)
            break;
    }
    return out;
}

std::vector<TextCode> normaliseHangul(const TextCode* p, std::size_t max) {
    std::vector<TextCode> out;
    std::size_t letters = 0;
    // A full stop ends a Hangul key, so a leading one has to be stepped over or the key would be
    // empty.
    if (*p == '.')
        ++p;
    for (; *p && !isKeyEnd(DictMode::Hangul, *p); ++p) {
        const TextCode close = *p == kSkipOpen ? kSkipClose : *p == '{' ? TextCode('}') : TextCode(0);
        if (close) {
            p = skipPart(p + 1, close) - 1;
            if (!p[1])
                break;
            continue;
        }
        if (*p != ' ' && *p <= kLastNonSyllable)
            continue;
        // Blanks are not counted here; makeKey leaves them out, so at most max syllables reach the
        // key.
        if (*p != ' ' && letters++ == max)
            break;
        out.push_back(*p);
    }
    return out;
}

} // namespace

std::vector<TextCode> normaliseKeyWord(DictMode mode, const TextCode* word, std::size_t max) {
    static constexpr TextCode kEmpty[] = {0};
    if (!word)
        word = kEmpty;
    return mode == DictMode::Hangul ? normaliseHangul(word, max) : normaliseLatin(word, max);
}

DictKey makeKey(DictMode mode, const TextCode* word) {
    DictKey key;
    const std::vector<TextCode> letters = normaliseKeyWord(mode, word);
    if (mode == DictMode::Hangul) {
        // The shift drops the syllable's top bit, which decodeKeyUnit adds back as 0x8000: 0x8861
        // becomes 0x10C3, or 0x10C2 as the last unit.
        for (TextCode c : letters)
            if (c != ' ')
                key.units[static_cast<std::size_t>(key.count++)] = static_cast<uint16_t>(c << 1 | 1);
        // An empty word still gets one unit, which the next step turns into 0.
        if (key.count == 0)
            key.units[static_cast<std::size_t>(key.count++)] = 1;
        key.units[static_cast<std::size_t>(key.count - 1)] &= 0xFFFE;
        // Our prefix mask: a word also finds the first headword it begins (0xFFFF would find only
        // exact headwords).
        key.units[static_cast<std::size_t>(key.count)] = 0xFFFE;
        key.units[static_cast<std::size_t>(key.count + 1)] = 0xFFFF;
        return key;
    }
    static constexpr int kShifts[] = {11, 6, 1};
    static constexpr uint16_t kMasks[] = {0xF800, 0xFFC0, 0xFFFE};
    int inUnit = 0;
    for (TextCode c : letters) {
        if (c == ' ')
            continue;
        if (inUnit == 0)
            key.units[static_cast<std::size_t>(key.count++)] = 1;
        // Keeping five bits folds upper and lower case together. For "cat" the values 3, 1 and 20
        // give 0x1800, 0x40 and 0x28, which make 0x1868 once the lowest bit is cleared.
        key.units[static_cast<std::size_t>(key.count - 1)] |= static_cast<uint16_t>((c & 31) << kShifts[inUnit]);
        inUnit = (inUnit + 1) % 3;
    }
    // Without letters there is no last unit to mark; count and prefixMask() are both 0.
    if (key.count == 0)
        return key;
    key.units[static_cast<std::size_t>(key.count - 1)] &= 0xFFFE;
    // The mask covers just the letters present in the last unit: after "ca" inUnit is 2, which
    // picks 0xFFC0, and after "cat" it is back at 0, which picks 0xFFFE.
    key.units[static_cast<std::size_t>(key.count)] = kMasks[(inUnit + 2) % 3];
    return key;
}

std::array<TextCode, 3> decodeKeyUnit(DictMode mode, uint16_t unit) {
    if (mode == DictMode::Hangul)
        return {static_cast<TextCode>((unit >> 1) + 0x8000), 0, 0};
    std::array<TextCode, 3> out{};
    static constexpr int kShifts[] = {11, 6, 1};
    for (int k = 0; k < 3; ++k) {
        const int value = unit >> kShifts[k] & 31;
        // Gives lower case whatever the headword had: 0x1840 decodes to c, a and 0.
        out[static_cast<std::size_t>(k)] = value ? static_cast<TextCode>(0x60 | value) : 0;
    }
    return out;
}

} // namespace qel
