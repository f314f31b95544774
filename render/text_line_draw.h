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

// Draws one line on the screen with its top at `top` in a column at `columnX`; returns its bottom.
int drawTextLine(ParaNode* para, int line, int top, int columnX, int rightClip);
// Draws one line on a printer; returns its bottom.
int drawPrintLine(ParaNode* para, int line, int top, int columnX, int rightLimit);
// Paragraphs from a line into a rectangle, then the notes of a note list after the first.
void drawParasInRect(ParaNode* para, int firstLine, int top, int height, int left, int right, NotePayload* notes);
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
// Whether the paragraph lies in the marked block, and the code range it covers.
bool getBlockSpanInPara(const ParaNode* para, int* start, int* end);
// The paragraph border at the top of the paragraph's first line and the bottom of its last.
void drawParaBorder(int x1, int y1, int x2, int y2, const ParaNode* para, int line);
// Draws a character and extends line-drawing characters across letter and line spacing.
void drawLineDrawingChar(TextCode code, const CharShape& shape, int x, int baseline, int advance, int gapBelow);

// The band of one text line: cleared, clipped to, drawn transparently; ended by endLineDraw.
void beginLineDraw(int x1, int y1, int x2, int y2);
void endLineDraw();

} // namespace qel
