// Plain-text files as documents: guessing a text's Hangul code, reading it paragraph by paragraph
// (lines joined or one paragraph per line, bytes or 16-bit units) and turning each paragraph into a
// paragraph node, and loading a whole text file into the current window.
#pragma once

#include "base/text_code.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qel {

struct ParaNode;

// The guessed code of a text (detectTextCode's choice).
enum TextCodeGuess : int {
    kGuessJohab = 0, // "ASC/KSSM"
    kGuessKs = 1,    // "ASC/KS"
    kGuessAscii = 3, // "ASC/ENG"
};

// Reading flags of one import.
enum TextReadFlag : int {
    kReadLineMode = 0x01,   // every line ends a paragraph
    kReadSingleByte = 0x02, // bytes of 128 and above are code page 437 characters
    kReadTwoByte = 0x04,    // 16-bit little-endian units
    kReadKeepTabs = 0x08,   // tabs become tab codes
};

// The reading flags of a reading method of the open-as menu (kinds 0-2) with a code set.
int getTextReadFlags(int openAsKind, int codeSet);

// A paragraph is cut at this many bytes; the rest continues in the next one.
inline constexpr int kTextParaBufSize = 3984;

// What the guess saw: counts per reading and whether any byte had its top bit set.
struct TextCodeCounts {
    int lines = 0;
    bool highBytes = false;
    struct Reading {
        int invalid = 0;
        int valid = 0;
        int frequent = 0; // class-1 characters among the frequent syllables
        int classes[5] = {};
    } johab, ks;
};

// Feeds the guess line by line (a line as a text stream delivers it: at most 1023 bytes, its line
// feed included). False once enough has been seen.
bool countTextCodeLine(TextCodeCounts& counts, std::span<const uint8_t> line);
// The guess from the counts: kGuessAscii when both readings found more than 30 invalid characters,
// else kGuessKs when its frequent syllables and symbols outnumber Johab's, else kGuessJohab (also
// for a text without two-byte characters).
int decideTextCode(const TextCodeCounts& counts);
// The guess over bytes in memory, read as a text stream.
int guessTextCode(std::span<const uint8_t> bytes, bool* highBytes = nullptr);
// Guesses the code of a text file: true with the choice and its name, false when the file does not
// open. `highBytes` tells whether any byte of what was read had its top bit set.
bool detectTextCode(const char*& codeName, const char* fileName, int& choice, bool* highBytes = nullptr);

// The source of bytes a reader takes: the next byte, or -1 at the end.
struct TextByteSource {
    int (*next)(void* context) = nullptr;
    void* context = nullptr;
};
// Bytes in memory.
struct MemoryBytes {
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
    static int next(void* context);
    TextByteSource source() { return {&MemoryBytes::next, this}; }
};
// The current input file of the document stream.
TextByteSource streamByteSource();

// Reads a text paragraph by paragraph, keeping what one paragraph left for the next (the line feed
// of a CR LF pair, the bytes a cut put back, the end of the text).
class TextParaReader {
public:
    TextParaReader(TextByteSource source, int flags) : m_source(source), m_flags(flags) {}

    // Reads one paragraph into `buffer` (bytes, or 16-bit units low byte first in two-byte mode);
    // returns the bytes (units) plus one, or 0 at the end of the text. `tabs` counts the kept tabs.
    int readTextPara(std::span<uint8_t> buffer, int& tabs);
    bool ended() const { return m_ended; }
    int flags() const { return m_flags; }
    // The line ends read so far: the next paragraph starts in line lineEnds() + 1 of the text.
    long lineEnds() const { return m_lineEnds; }

private:
    int get();
    void unget(int value);
    int readByteMode(std::span<uint8_t> buffer, int& tabs);
    int readUnitMode(std::span<uint8_t> buffer);

    TextByteSource m_source;
    int m_flags = 0;
    int m_back[2] = {};
    int m_backCount = 0;
    bool m_afterCr = false; // the last line ended with a carriage return
    bool m_ended = false;
    long m_lineEnds = 0;
};

// After an import: inserted paragraphs are renumbered and paginated again (the document changed
// when there were any); otherwise the paragraphs from `first` (an empty ring when null) become the
// document, laid out, the cursor at its start. False when memory runs out.
bool finishImportedParas(ParaNode* first, bool insert);

// A paragraph of `text` (its end code appended), linked after `after`, or the first of a new ring
// when `after` is null; null when memory runs out.
ParaNode* linkUnitsPara(std::vector<TextCode>& text, ParaNode* after);

// Turns a paragraph read by readTextPara (`count` its return value) into a node linked after
// `after` (a ring of its own when null): characters converted from `codeSet` (code page 437 with
// kReadSingleByte, units as they are with kReadTwoByte), carriage returns dropped, tabs as tab
// codes, other control characters as blanks. Null with the error set when memory runs out.
ParaNode* makeTextPara(ParaNode* after, int flags, int codeSet, std::span<const uint8_t> buffer, int count, int tabs);

// Loads the text file into the current window (flags as above, codeSet an ExtCodeKind): in place
// of its document, or after the cursor paragraph when `insert`. 1 on success; 0 with the error set
// when the file does not open or memory runs out (the paragraphs read so far stay), or when the
// text holds more paragraphs than a document can: it is cut there, and the error says at which
// line of the text.
int importTextFile(const char* name, int flags, int codeSet, bool insert);

} // namespace qel
