// Conversion between the internal TextCode and the external Hangul codes (Johab, KS C 5601 with
// its extended code) for single codes and strings, the upper half of code page 437, the numbering
// of the 2350 KS syllables, Hangul <-> kana readings, and the selected external code (ExtCodeKind).
#pragma once

#include "base/text_code.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel {

// The external Hangul code. The converters treat kExtCodeKs as KS C 5601 with its extended code
// (code page 949, what Korean systems write: the 8822 syllables KS C 5601 lacks on lead bytes
// 0x81-0xC6) and every other value as Johab; kExtCodeTwoByte only tells the plain-text export to
// write the internal codes as they are.
enum ExtCodeKind : uint8_t {
    kExtCodeJohab = 0,
    kExtCodeKs = 1,
    kExtCodeTwoByte = 2,
};

struct CodeConvState {
    uint8_t extCodeKind = kExtCodeJohab; // not saved with the settings
};

// One per program: the code set of foreign text is one setting every import, export and selection follows.
extern CodeConvState g_codeConvState;

void resetCodeConvState();
// Selects the external code (any byte value; see ExtCodeKind); returns 1.
int setExtCode(int kind);

// The external code is Johab for as long as it lives (a word list in Johab is being converted).
class JohabScope {
public:
    JohabScope() : m_kind(g_codeConvState.extCodeKind) { g_codeConvState.extCodeKind = kExtCodeJohab; }
    ~JohabScope() { g_codeConvState.extCodeKind = m_kind; }
    JohabScope(const JohabScope&) = delete;
    JohabScope& operator=(const JohabScope&) = delete;

private:
    uint8_t m_kind;
};

// --- Single codes. An external code is a number whose high byte is its first byte; a result below
// 256 is one byte.

uint16_t intToExt(TextCode code);
TextCode extToInt(uint16_t ext);
// The same for an explicitly given kind: kExtCodeKs is KS C 5601 with its extended code, anything
// else Johab.
uint16_t convCharToExtOf(TextCode code, int kind);
TextCode convCharFromExtOf(uint16_t ext, int kind);
// Whether the external form of a code in `kind` stands for its character: it reads back as the
// same code or character, or it is the ASCII likeness the converters give quotes, brackets and
// line pieces. False when the form only stands in for a character the code has no place for (a
// blank, a syllable's first letter).
bool hasExtForm(TextCode code, int kind);

// KS C 5601 alone: a syllable outside its 2350 becomes its first letter (see jamoToKs).
uint16_t intToKs(TextCode code);
// KS C 5601 with its extended code: every modern syllable has its own code.
uint16_t intToKsExtended(TextCode code);
uint16_t intToJohab(TextCode code);
// Reads KS C 5601 and the syllables of its extended code.
TextCode ksToInt(uint16_t ks);
TextCode johabToInt(uint16_t johab);

// The symbol and kana rows; 0 when the code lies outside them.
TextCode ksSymToInt(uint16_t ks);
uint16_t intSymToKs(TextCode code);
uint16_t intSymToJohab(TextCode code);
TextCode johabSymToInt(uint16_t johab);

// One-byte ASCII stand-in for codes that have no external form: quotes and brackets by their kind,
// line-drawing pieces by their strokes ('-', '|', '+'), ASCII itself, a blank for the rest.
uint8_t intCharToAscii(TextCode code);
// KS C 5601 compatibility jamo (row 0xA4) of a Hangul code without a KS syllable: its initial, else its
// vowel, else its final; the full-width blank 0xA1A1 when there is none.
uint16_t jamoToKs(TextCode code);

// Writes the selected external form, high byte first; returns the byte count, 1 or 2.
int convCharToExt(TextCode code, std::span<char, 2> out);
// Internal code of a code page 437 byte (bytes below 128 are themselves).
TextCode convPcCharToInt(uint8_t byte);

// Bit 15 set with valid fields (fill fields allowed, archaic vowels not), or the archaic syllable.
bool isHangulSyllable(TextCode code);

// --- The 2350 syllables of KS C 5601 in KS order (rows 0xB0-0xC8, cells 0xA1-0xFE).
inline constexpr int kKsSyllableCount = 2350;

// Johab code of syllable number `index`; 0 outside 0-2349.
uint16_t getKsSyllJohab(int index);
// Binary search for a Johab code: its index, or the last index probed when absent.
int findKsSyllIdx(uint16_t johab);
// Whether a Johab code is one of the 2350 (or the archaic syllable, which has a KS place of its own).
bool isKsSyllable(uint16_t johab);
// KS C 5601 code of syllable number `index`; 0 outside 0-2349.
uint16_t ksSyllCode(int index);
// Johab code of a syllable of KS C 5601 or of its extended code; 0x2020 (two ASCII blanks) for any
// other code.
uint16_t ksToJohab(uint16_t ks);
// The way back: the KS code of a modern syllable's Johab code (KS C 5601's, else the extended
// code's) or of the archaic syllable (its place in the user-defined row 0xC9); 32 for any other code.
uint16_t johabToKs(uint16_t johab);

// --- Strings. A byte with the top bit set and the byte after it form one code, but only when that byte
// can be a trail byte of the code (KS C 5601: 0xA1-0xFE, after the lead bytes 0x81-0xC6 of the
// extended code also 0x41-0x5A, 0x61-0x7A and 0x81-0xA0; Johab: 0x31-0x7E or 0x81-0xFE). A lead byte
// directly before the terminator ends the string; a lead byte before any other non-trail byte becomes a
// blank and the byte after it is read on its own. Nothing is read past the terminator.

// Converts the selected external code up to the terminator, '\n' becoming the paragraph end 13; writes
// at most dstSize codes, the terminating 0 included (none when dstSize is 0). Returns the codes written
// before the terminator.
std::size_t convStrFromExt(const char* src, TextCode* dst, std::size_t dstSize);
// Converts at most n codes, bytes below 128 kept as they are; adds a 0 only when fewer than n codes
// were written. Returns dst.
TextCode* convStrFromExtN(const char* src, TextCode* dst, std::size_t n);
// Converts a 0-terminated internal string while fewer than n - 2 bytes were written, then writes a 0:
// the output, terminator included, never exceeds n bytes (n = 0 writes nothing). Returns the bytes
// written before the terminator.
std::size_t convStrToExt(const TextCode* src, char* dst, std::size_t n);
// Converts a 0-terminated byte string between Johab and KS C 5601 in place (the output is never longer);
// nothing happens when both kinds are the same. A code without a form in the target becomes its one-byte
// stand-in.
void convExtStr(char* text, int fromKind, int toKind);

// --- Kana.

// Kana reading of a Hangul code as hiragana, with a small ya/yu/yo for a syllable with that vowel:
// 1 found (the syllable is complete), -1 a provisional kana (a lone initial consonant, or o), 0 none.
int hangulToKana(TextCode code, TextCode& kana, TextCode& smallKana);
// Hangul syllable of a kana, or of a kana and the small ya/yu/yo after it (count 2; else 1). 0 when the
// first code is no kana (count 0) or has no syllable (count 1).
TextCode kanaToHangul(TextCode kana, TextCode next, int& count);

} // namespace qel
