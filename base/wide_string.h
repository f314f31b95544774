// Operations on 16-bit strings of TextCode ended by 0 (counts are codes, never bytes), a few on
// byte strings of ASCII and two-byte Johab, and the choice of the object particle after a word.
// Nothing here allocates; letter case exists only for the ASCII letters.
#pragma once

#include "base/text_code.h"

namespace qel {

inline constexpr TextCode kBlankCode = 32;

// Copies the source with its 0; returns the destination.
TextCode* copyWstr(TextCode* destination, const TextCode* source);
// Copies until n codes were copied or a copied code was 0: no padding, and no 0 when n stops it.
TextCode* copyWstrN(TextCode* destination, const TextCode* source, int n);
// Copies exactly n codes, terminators included.
TextCode* copyCodes(TextCode* destination, const TextCode* source, int n);
TextCode* appendWstr(TextCode* destination, const TextCode* source);
TextCode* reverseCodes(TextCode* codes, int n);
int getWstrLen(const TextCode* text);

// 0 when equal, else 1 or -1 at the first differing code, compared unsigned (a shorter string is
// smaller). The N form compares at most n codes.
int compareWstr(const TextCode* first, const TextCode* second);
int compareWstrN(const TextCode* first, const TextCode* second, int n);

// The first code equal to `code` (a value outside 1..65535 never matches), or null.
const TextCode* findWstrCode(const TextCode* text, int code);
TextCode* findWstrCode(TextCode* text, int code);
// The first occurrence of the needle, or null; an empty needle is never found.
const TextCode* findWstrSub(const TextCode* haystack, const TextCode* needle);
TextCode* findWstrSub(TextCode* haystack, const TextCode* needle);

// The decimal digits at the start of the text; no sign, no blank skipping, no overflow check.
int parseWstrNum(const TextCode* text);

void upperWstr(TextCode* text);
void lowerWstr(TextCode* text);
TextCode toUpperCode(TextCode code);
TextCode toLowerCode(TextCode code);
// Sets n codes to the value; nothing for n <= 0.
void fillCodes(TextCode* codes, TextCode value, int n);

// Blank removal in place; a null text is ignored. The end trim always keeps the first code, so a
// text of blanks keeps one blank.
void delWstrBlanks(TextCode* text);
void trimWstrEnd(TextCode* text);
void trimWstrStart(TextCode* text);

// Byte strings. reverseStr reverses bytes, not characters, and returns the text.
char* reverseStr(char* text);
void delStrBlanks(char* text);
void trimStrEnd(char* text);
void trimStrStart(char* text);

// "을" after a word ending in a Johab syllable with a final consonant, else "를" (Johab bytes).
const char* pickObjParticle(const char* word);

} // namespace qel
