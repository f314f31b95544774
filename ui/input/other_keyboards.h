// What the keyboards other than the Hangul ones (6 to 28) make of a key: English, kana by key, by
// romaji and through a Hangul syllable, Hanja by meaning, Greek, Cyrillic, Hebrew with points,
// full-width Latin, the symbol and shape pages, circled and parenthesized characters, user pages.
#pragma once

#include "base/text_code.h"

namespace qel {

inline constexpr TextCode kHiraganaBase = 0x1F00;
inline constexpr TextCode kKatakanaOffset = 96;
inline constexpr TextCode kHebrewBase = 2048;

// One result of keyboard 6-28; the composition state is left in g_keyInput.compState.
int readOtherKeyboard(int keyboard, int x, int y, int caretKind);

// The character of a key ('!'..'~') on the symbol pages, Greek, Cyrillic, full-width Latin and the
// user pages (keyboards 16-28); other keys stand for themselves.
int symbolPageCode(int keyboard, int key);

// The kana of one key on keyboards 8 and 9 (hiragana; 0 for a key without one).
TextCode kanaOfKey(int key);

// The romaji table: the kana and the optional second kana of a spelling of 1-3 upper-case letters;
// false when the spelling is no entry.
bool lookUpRomaji(const char* spelling, TextCode& kana, TextCode& second);

} // namespace qel
