// Document statistics: characters, words, lines, paragraphs and the objects whose contents are not
// counted, and the lines of Korean manuscript paper (20 squares a line, counted in half-squares)
// the text would fill.
#pragma once

#include "base/text_code.h"

#include <cstdint>

namespace qel {

struct ParaNode;

struct DocStats {
    int64_t characters = 0;
    int64_t words = 0;
    int64_t lines = 0;
    int64_t paragraphs = 0;
    int64_t uncountedObjects = 0; // tables, equations, pictures
};

inline constexpr int kHalfSquaresPerLine = 40;
inline constexpr int kManuscriptLinesPerSheet = 10;

// Counts a ring of paragraphs into `stats` (when given) and its manuscript lines into
// `manuscriptLines` (when given). A text box's cells count as text; headers, footers and notes
// count for the manuscript lines only; a box alone in its paragraph does not count that paragraph.
void countDocStats(const ParaNode* ring, DocStats* stats, int64_t* manuscriptLines);

// The half-squares of manuscript paper the unit at `code` takes (a paragraph's text, ended by the
// paragraph end): '.' none, but every third in a row a whole square (`dotRun` counts the run and
// is reset by any other character); ',' none; a blank or tab none before the paragraph end, else a
// blank a square and a tab its laid-out width in half-width characters; capitals and some marks a
// square; other codes below 0x4000 half a square except three ranges of symbols; the rest a square.
int getSquareWidth(const TextCode* code, int& dotRun);

} // namespace qel
