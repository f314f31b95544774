// The word checker's tokenizer: a paragraph cut into tokens (Hangul, English, digits, Hanja) with
// the context a following particle needs (the final sound of the word before it, through brackets
// and quotes). Internal to the word checker (word_checker.cpp, word_tokens.cpp).
#pragma once

#include "base/hangul_fields.h"
#include "lang/spell/spell_engine_state.h"
#include "lang/spell/word_checker.h"

namespace qel::tokenizer {

inline constexpr int kMaxScanCodes = 19;
inline constexpr int kMaxScanEnglish = 29;

inline SpellCheckerState& checker() {
    return spellEngine().checker;
}
inline TokenizerContext& context() {
    return spellEngine().checker.context;
}
inline bool option(int slot) {
    return spellEngine().options[static_cast<std::size_t>(slot)] != 0;
}

inline bool isLetter(TextCode c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(TextCode c) {
    return c >= '0' && c <= '9';
}
inline bool isHanja(TextCode c) {
    return c >= kFirstHanjaCode && c <= 0x7FFF;
}
inline bool isHangul(TextCode c) {
    return hangul::isHangulCode(c);
}
// The marks that end a sentence or a clause (a blank must follow them).
bool isSentenceMark(TextCode c);

struct Token {
    int start = 0;
    int length = 0; // the token's own codes
    int scan = 0;   // the codes the check may cover (across one blank with the spacing check)
    int kind = 0;
    int state = 0; // 7: no blank after a sentence mark
    int unitStart = -1;
    int unitLength = 0;
    bool bracketClosed = false;
    bool afterParenthesis = false;
    bool restartRepeat = false;
    TextCode preceding = 0; // the code a particle at the token's start agrees with
};

// Reads one token from pos into t, and the context after it; false at the end of the text.
bool readToken(const TextCode* text, int pos, Token& t);

} // namespace qel::tokenizer
