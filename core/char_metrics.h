// Every measurement of document text (widths, spacing, advances, heights, text-mode cells), stepping
// over multi-unit codes, the last code of a kind before the cursor and the pending typing shape.
// Layout, cursor and renderer all measure here so that they agree to the unit.
#pragma once

#include "base/text_code.h"
#include "core/ctrl_codes.h"
#include "core/shape_pool.h"

#include <cstdint>

namespace qel {

struct ParaNode;

// The shape text-mode interface cells are measured in: 10 points, font 0, width 100 % in every
// script group, no spacing.
extern const CharShape screenCellShape;

// The glyph width of a character (above 32): the font manager's. Tests may put a fixed width
// table in its place (null restores the font manager).
using GlyphWidthFunction = int (*)(TextCode code, const CharShape& shape);
void setGlyphWidthFunction(GlyphWidthFunction function);
// Back to the font manager's widths.
void resetCharMetrics();
int getGlyphWidth(TextCode code, const CharShape& shape);

// Width in DocUnit of the code at `code` (a character, or the first unit of a control code);
// 0 for codes without width.
int getCharWidth(const TextCode* code, const CharShape& shape);
int getCharWidthAt(const ParaNode* para, int index);
// The letter-spacing adjustment of a code of that width (negative when narrowed).
int getCharSpacing(TextCode code, int width, const CharShape& shape);
// A code's width and how far the pen moves over it: the width with its letter spacing.
struct CharWidths {
    int width = 0;
    int advance = 0;
};

class ShapeWidthTable;

// Measures the codes of a text one after another, looking up a character shape's width table once
// for each run of codes in that shape. The shape is named by its index in the shape pool, whose
// entries must stay as they are while the measurer is in use.
class CharMeasurer {
public:
    // The width and the advance of the code at `code` (no justification extra).
    CharWidths measure(const TextCode* code, int shapeIndex);

private:
    // The code's widths when they are not in the table at hand.
    [[gnu::noinline]] CharWidths measureNew(const TextCode* code, int shapeIndex);

    int m_shapeIndex = -1;
    ShapeWidthTable* m_table = nullptr;
    uint32_t m_tablesEpoch = 0;
    uint32_t m_fontGeneration = 0;
};

// How far the pen moves over the code at `index` on line `line`, justification included; the
// bare width (getCharWidthAt) in `bare` when it is not null.
int getCharAdvance(const ParaNode* para, int line, int index, int* bare);
// The width of the text of line `line` that runs from the code at `*index` to the code before
// `end`: the advances up to its last unit that is no break point (blanks and breaks at its end do
// not count). `*index` steps over whole codes and is left at the first code at or after `end`.
int getLineTextWidth(const ParaNode* para, int line, int* index, int end);
// Cells of the text-mode interface: ASCII always takes one, as the interface's texts are laid out
// by their bytes; other characters as getCharCells says.
int getScreenCharCells(TextCode code);
// Width in screen pixels for the text-mode interface: 8 for a one-cell character, 16 for a
// two-cell one, whatever its glyph's own width (the interface narrows a wider glyph to its cell).
int getScreenCharWidth(TextCode code);
// 1 or 2 text-mode cells.
int getCharCells(TextCode code);
// The height of a box or picture code: its frame's when placed as a character, else the size.
int getFrameCodeHeight(const TextCode* code, const CharShape& shape);
// A frame placed as a character is as high as the frame; every other code as high as its size.
inline int getCharHeight(const TextCode* code, const CharShape& shape) {
    return *code == kCodeBox || *code == kCodePicture ? getFrameCodeHeight(code, shape) : shape.size;
}
int getCharHeightAt(const ParaNode* para, int index);

// The index of the code before `index` (0 at the start); of the code after it, never past the
// paragraph-end code.
int getPrevCharIndex(const TextCode* text, int index);
int getNextCharIndex(const ParaNode* para, int index);

// A code in a text.
struct CodePos {
    ParaNode* para = nullptr;
    int index = 0;
};

// Code kind that matches every editable code kind.
inline constexpr int kAnyEditableCode = 8224;

// The last matching control code in the paragraph (in the cursor's paragraph, before the
// cursor): code `kind` (or any editable kind), a box only of `frameKind`, an outline code only of
// `outlineKind` (-1: any). `mask` says which codes may occur: a paragraph whose code mask has
// none of its bits is passed over at once.
bool findLastCodeInPara(ParaNode* para, int kind, uint32_t mask, int frameKind, int outlineKind, CodePos* out,
                        TextCode** outCode);
// The nearest matching code before the cursor of the current text: the cursor's paragraph and
// the six before it first, then the whole text up to the cursor. 1 when found.
int findPrevCodeEx(int kind, int frameKind, int outlineKind, CodePos* out, TextCode** outCode);
bool findPrevCode(int code, ParaNode** para, int* index);

// A new paragraph takes the pending typing shape (interned when it has no index yet).
void applyPendingCharShape(ParaNode* para);

} // namespace qel
