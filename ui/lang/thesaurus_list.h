// The line lists of the thesaurus windows: a step's senses and related words laid out as lines of
// at most 26 columns, grouped by kind of relation or by part of speech as the settings say.
#pragma once

#include "base/text_code.h"
#include "lang/dict/thesaurus.h"
#include "ui/lang/thesaurus_window.h"

#include <array>
#include <vector>

namespace qel::thes {

inline constexpr int kLineCodes = 27; // a list line: 26 codes and a 0
inline constexpr int kLineColumns = 26;
inline constexpr int kMaxLines = 50;

// Prefix codes of the list lines the window tells apart.
inline constexpr TextCode kBlank = 13313;
inline constexpr TextCode kHeadingMark = 12055;
inline constexpr TextCode kSenseMark = 11099;

using Line = std::array<TextCode, kLineCodes>;
static_assert(kThesWindowListBytes == kMaxLines * sizeof(Line));

// The codes of a 0-ended text.
std::vector<TextCode> codesOf(const TextCode* text);
// The columns a code takes in a line: one for a one-byte code and the note brackets, else two.
int columnsOf(TextCode c);
bool isHangulCode(TextCode c);
// A heading line: its mark and the text, filled out to the line's width.
Line headingLine(const char* utf8);
// The lines of a step's window (at most 50).
std::vector<Line> buildThesList(const ThesResult& result, int senses, const ThesSettings& s);

} // namespace qel::thes
