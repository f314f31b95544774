// The word checker's tokenizer: the kinds of codes, the brackets and quotes a particle sees
// through, the final sound an English word is read with, and the reading of one token with the
// context it leaves for the next.
#include "lang/spell/word_tokens.h"

#include "base/johab_literal.h"

#include <cstring>

namespace qel {

namespace tokenizer {

// The tokenizer looks through these marks: they do not become the last code before a particle, and
// a token's trailing marks are cut off before its final sound is taken.
bool isSentenceMark(TextCode c) {
    switch (c) {
    case '.':
    case ',':
    case '!':
    case ':':
    case ';':
    case '?':
    case 0x3409:
    case 0x340A:
    case 0x34C1:
    case 0x34CC:
    case 0x34CE:
    case 0x34DA:
    case 0x34DB:
    case 0x34DF:
        return true;
    default:
        return c >= 0x3403 && c <= 0x3407;
    }
}

namespace {

// The closing code of an opening code, 0 for any other.
TextCode closingOf(TextCode c) {
    switch (c) {
    case '(':
        return ')';
    case '[':
        return ']';
    case '`':
        return '\'';
    case '{':
        return '}';
    case 0x81:
        return 0x82;
    case 0x83:
        return 0x84;
    case 0x2066:
        return 0x2067;
    case 0x2068:
        return 0x2069;
    case 0x206A:
        return 0x206B;
    case 0x3062:
        return 0x3063;
    case 0x3067:
        return 0x3068;
    case 0x309B:
        return 0x309D;
    case 0x30BB:
        return 0x30BD;
    default:
        // In this range each even code opens and the odd code after it closes, as 0x340E and
        // 0x340F.
        if (c >= 0x340E && c <= 0x341C && c % 2 == 0)
            return static_cast<TextCode>(c + 1);
        return 0;
    }
}
// This must accept each code that closingOf can return, or readToken would not take the bracket
// off its stack. The double quote is added because it closes itself.
bool isClosingCode(TextCode c) {
    return c == ')' || c == ']' || c == '\'' || c == '}' || c == 0x82 || c == 0x84 || c == 0x2067 || c == 0x2069 ||
           c == 0x206B || c == 0x3063 || c == 0x3068 || c == 0x309D || c == 0x30BD ||
           (c >= 0x340F && c <= 0x341D && c % 2 == 1) || c == '"';
}

// --- The final sound an English word is read with.

struct GuessRow {
    const char* ending; // forwards; a leading ',' any consonant, '.' any vowel
    char32_t final;     // the syllable whose final it is; 0 none
};
// The first row that matches decides. "rule" meets ".le" (vowel before le) and has no final, while
// "apple" meets ",le" and is read with the final of 블. The last character of a row must be a plain
// letter, since guessEnglishFinal compares it directly.
constexpr GuessRow kGuessRows[] = {
    {"ic", U'극'},   {"ed", 0},      {"id", 0},     {".nd", 0},     {"nce", 0},     {"ee", 0},      {"age", 0},
    {"able", U'블'}, {"re", 0},      {"te", 0},     {"ue", 0},      {"ive", 0},     {"ze", 0},      {",f", 0},
    {"ing", U'응'},  {"tch", 0},     {".gh", 0},    {"ti", 0},      {"ck", U'극'},  {"ook", U'극'}, {"al", U'블'},
    {".ll", U'블'},  {"ul", U'블'},  {".le", 0},    {",le", U'블'}, {"am", U'음'},  {"sm", U'음'},  {"um", U'음'},
    {"nym", U'음'},  {"urn", U'은'}, {".n", U'은'}, {"no", 0},      {"hip", U'읖'}, {"er", 0},      {"ir", 0},
    {"or", 0},       {"ur", 0},      {"our", 0},    {"es", 0},      {"is", 0},      {"ss", 0},      {"ts", 0},
    {"ous", 0},      {"s", 0},       {"ct", 0},     {"nt", 0},      {"ment", 0},    {"tt", 0},      {",t", 0},
    {"ex", 0},       {"ix", 0},      {"ly", 0},     {"ty", 0},      {",y", 0},
};

// Expects a lower-case letter. As y counts as a vowel, ",y" does not match "day", which no other
// row matches either.
bool isVowelLetter(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

} // namespace

} // namespace tokenizer

using namespace tokenizer;

TextCode guessEnglishFinal(const TextCode* word, int n) {
    if (n <= 0)
        return kUnknownFinalCode;
    // A single letter is returned as it is, even with the option off.
    if (n == 1)
        return word[0];
    // A word that ends in a capital or in something other than a letter is not guessed.
    if (!option(kOptEnglishParticle) || !isLetter(word[n - 1]) || (word[n - 1] >= 'A' && word[n - 1] <= 'Z'))
        return kUnknownFinalCode;
    for (const GuessRow& row : kGuessRows) {
        const int m = static_cast<int>(std::strlen(row.ending));
        if (m > n || row.ending[m - 1] != static_cast<char>(word[n - 1] | 0x20))
            continue;
        bool matches = true;
        // Setting bit 0x20 lower-cases a letter. Each code is first checked to be one, so an
        // apostrophe inside the compared part fails the row.
        for (int k = 0; k < m && matches; ++k) {
            const TextCode c = word[n - m + k];
            if (!isLetter(c))
                matches = false;
            else if (row.ending[k] == ',' || row.ending[k] == '.')
                matches = isVowelLetter(static_cast<char>(c | 0x20)) == (row.ending[k] == '.');
            else
                matches = static_cast<char>(c | 0x20) == row.ending[k];
        }
        // A row without a final answers with 가, an open syllable, which differs from the unknown
        // code given when no row matches.
        if (matches)
            return row.final == 0 ? johabOfCodePoint(U'가') : johabOfCodePoint(row.final);
    }
    return kUnknownFinalCode;
}

namespace tokenizer {

namespace {

// The last code of a token for the particle after it.
TextCode tokenLastCode(const TextCode* text, const Token& t) {
    int end = t.start + t.length;
    // Trailing sentence marks belong to the token's length, so they are stepped over here; at
    // least one code is kept.
    while (end > t.start + 1 && isSentenceMark(text[end - 1]))
        --end;
    if (t.kind == kTokenEnglish)
        return guessEnglishFinal(text + t.start, end - t.start);
    return text[end - 1];
}

} // namespace

// Reads one token from pos; false at the end of the text.
bool readToken(const TextCode* text, int pos, Token& t) {
    TokenizerContext& c = context();
    // The copy keeps the joined flag as it was on entry, which is cleared below but still needed
    // to choose the preceding code.
    checker().saved = c;
    t = Token{};
    const int previousEnd = c.haveWord ? c.wordStart + c.wordLength : -1;
    t.restartRepeat = pos == 0 || !c.haveWord;
    c.joined = false;
    int i = pos;
    while (true) {
        const TextCode code = text[i];
        if (code == 0)
            return false;
        // A parenthesis is passed over as a remark: the word before it becomes the context again.
        // In 학교(school)를 the particle agrees with 교, not with "school", and the unit starts at 학교.
        if ((code == ')' || code == 0x2069) && c.depth > 0 &&
            c.stack[static_cast<std::size_t>(c.depth - 1)].closing == (code == 0x2069 ? 0x2069 : ')')) {
            const BracketEntry e = c.stack[static_cast<std::size_t>(--c.depth)];
            t.unitStart = e.start;
            t.unitLength = e.length;
            t.afterParenthesis = true;
            // If a blank or nothing stood before the parenthesis, there is no word to go back to,
            // and the last code inside it stays.
            if (e.length > 0 || (e.start != 0 && e.last != ' '))
                c.lastCode = e.last;
            ++i;
            continue;
        }
        // Other brackets and quotes keep the context of their contents, so a particle after a
        // quoted word agrees with that word. The unit starts at the closing code.
        if (isClosingCode(code) && c.depth > 0 && c.stack[static_cast<std::size_t>(c.depth - 1)].closing == code) {
            --c.depth;
            t.unitStart = i;
            t.unitLength = 0;
            t.bracketClosed = true;
            ++i;
            continue;
        }
        // A straight quote is its own closing code. It gets here only when the innermost open
        // entry does not wait for it, so it opens a new one.
        const TextCode closing = code == '"' || code == '\'' ? code : closingOf(code);
        if (closing != 0) {
            if (c.depth < kBracketDepth) {
                // Only a word that touches the bracket is stored with its length; otherwise the
                // length is 0.
                const bool adjoining = c.haveWord && previousEnd == i;
                c.stack[static_cast<std::size_t>(c.depth++)] = {
                    adjoining ? c.wordStart : i, adjoining ? c.wordLength : 0, c.wordKind, c.lastCode, closing};
            }
            // An opening code ends the call with an empty token whose start lies behind it.
            t.start = i + 1;
            t.length = 0;
            t.scan = 0;
            return true;
        }
        if (isClosingCode(code)) {
            ++i;
            continue;
        }
        if (isHangul(code) || isLetter(code) || isDigit(code) || isHanja(code))
            break;
        if ((t.bracketClosed || t.afterParenthesis) && !isSentenceMark(code) && code != ' ') {
            t.start = i;
            return true;
        }
        // Blanks and symbols become the last code, so a particle after a blank does not see the
        // word before it.
        if (!isSentenceMark(code))
            c.lastCode = code;
        ++i;
    }
    t.preceding = c.joined ? c.joinedLastCode : c.lastCode;
    if (checker().saved.joined)
        t.preceding = checker().saved.joinedLastCode;
    t.start = i;
    const TextCode first = text[i];
    t.kind = isHangul(first)   ? kTokenHangul
             : isLetter(first) ? kTokenEnglish
             : isDigit(first)  ? kTokenDigits
                               : kTokenHanja;
    const auto inWord = [&](TextCode x) {
        switch (t.kind) {
        case kTokenHangul:
            return isHangul(x);
        case kTokenEnglish:
            return isLetter(x) || x == '\'';
        case kTokenDigits:
            return isDigit(x);
        default:
            return isHanja(x);
        }
    };
    int j = i;
    while (text[j] != 0) {
        // An apostrophe belongs to an English word only if a letter follows: "don't" is one token,
        // while "dogs'" stops before the apostrophe.
        if (inWord(text[j]) && !(t.kind == kTokenEnglish && text[j] == '\'' && !isLetter(text[j + 1]))) {
            ++j;
            continue;
        }
        // Marks followed directly by the same kind of code do not end the token: 왔다.그는 is read
        // whole, with state 7. Otherwise the marks are added to its end. Digits are left out, so
        // "3.14" stops after the 3.
        if (t.kind != kTokenDigits && (isSentenceMark(text[j]) || (t.kind == kTokenEnglish && text[j] == '\''))) {
            int k = j;
            while (isSentenceMark(text[k]))
                ++k;
            if (text[k] != 0 && inWord(text[k]) && text[k] != '\'') {
                t.state = 7;
                j = k;
                continue;
            }
            j = k;
        }
        break;
    }
    t.length = j - i;
    t.scan = t.length;
    // With the spacing option, the scan also takes in the next Hangul word across exactly one
    // blank: 학교 앞 has length 2 and scan 4.
    if (t.kind == kTokenHangul && option(kOptSpacing) && t.state == 0 && !isSentenceMark(text[j - 1]) &&
        text[j] == ' ' && isHangul(text[j + 1])) {
        int k = j + 1;
        while (isHangul(text[k]))
            ++k;
        t.scan = k - i;
        c.joinedLastCode = text[k - 1];
    }
    if (t.unitStart < 0) {
        t.unitStart = t.start;
        t.unitLength = t.length;
    } else {
        // After a closed bracket the unit runs from its stored start to the end of this token: 11
        // codes for 학교(school)를.
        t.unitLength = t.start + t.length - t.unitStart;
    }
    // The context changes only now, after preceding has been taken from its old value.
    c.haveWord = true;
    c.wordStart = t.start;
    c.wordLength = t.length;
    c.wordKind = t.kind;
    c.lastCode = tokenLastCode(text, t);
    return true;
}

} // namespace tokenizer

} // namespace qel
