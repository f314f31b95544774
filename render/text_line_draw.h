// Drawing the content of laid-out lines: characters with underline and shade, control codes
// (dates, tab leaders, numbers, merge fields, overlapping characters, hyphens, cross-references,
// objects placed as characters), marks of shown codes, the block highlight and paragraph borders;
// runs of paragraphs in a rectangle (headers, footers, notes, captions), page numbers, endnote
// pages, and the printer's variant of a line with line-drawing characters joined.
#pragma once

#include "base/text_code.h"

#include <string>

namespace qel {

struct CharShape;
struct NotePayload;
struct ParaNode;

// Draws one line on the screen with its top at `top` in a column at `columnX`; returns the bottom
// of its band (which for a shaded paragraph takes in the gap below all lines but its last).
int drawTextLine(ParaNode* para, int line, int top, int columnX, int rightClip);
// Draws on the screen the parts of the line's objects placed as characters that reach past the
// line's right end (into the column gap, the next column or the margin), as the printer draws them
// whole. drawTextLine stops at the line's end and the lines and gaps right of it are cleared as
// they are drawn, so a page draws these parts once all of its columns stand.
void drawFramesPastLine(ParaNode* para, int line, int top, int columnX, int rightClip);
// Whether objects of the line placed as characters reach past the right end of its column,
// `columnWidth` wide.
bool reachesPastColumn(ParaNode* para, int line, int columnWidth);
// Draws one line on a printer; returns its bottom.
int drawPrintLine(ParaNode* para, int line, int top, int columnX, int rightLimit);
// Paragraphs from a line into a rectangle, then the notes of a note list after the first. The text
// of a sub-text (subKind 0-13, held by holder; with a note list the first note) reports the
// rectangle to a hit-test pass unless it is the text being edited.
void drawParasInRect(ParaNode* para, int firstLine, int top, int height, int left, int right, NotePayload* notes,
                     int subKind = -1, void* holder = nullptr);
void drawHeadersFooters(int page, int pageY, int xOffset, bool drawHeader, bool drawFooter);
void drawPageNumber(int page, int pageY, int xOffset);
void drawEndnotePage(int page, int pageY, int xOffset);
// Lower-case roman numeral of n (thousands as m); empty for 0 and below.
std::string formatRoman(int n);
// Draws a code's display text (16-bit) from x; returns the advance.
int drawCodeText(int kind, int x, int baseline, const CharShape& shape, const TextCode* text, int extraSpacing);
// Codes in a shape at a screen pixel position, transparently, with underline and shade.
void drawCodesInShape(int x, int y, const CharShape& shape, const TextCode* codes, int count);
void drawUnderline(const CharShape& shape, int x, int y, int width, int height);
// Sends the current clip to the display: transparent drawing keeps the last clip sent.
void sendClip();
// The paragraph's shading around the line from x1 to x2 (with the space above on its first line),
// and its border at the top of the paragraph's first line and the bottom of its last.
void drawParaBorder(int x1, int y1, int x2, int y2, ParaNode* para, int line);
// Draws a character and extends line-drawing characters across letter and line spacing.
void drawLineDrawingChar(TextCode code, const CharShape& shape, int x, int baseline, int advance, int gapBelow);

// The band of one text line from y1 to y2 (document units), line `line` of `para` (null: no
// paragraph): the first call of a band cuts it at the view's bottom, takes in the paragraph's space
// above on its first line, clears it, clips to it and draws transparently from then on; every call
// draws the paragraph's shading and border. endLineDraw closes the band when one is open.
void beginLineDraw(int x1, int y1, int x2, int y2, ParaNode* para, int line);
void endLineDraw();

} // namespace qel
