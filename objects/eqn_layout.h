// Laying out an equation's node tree: the vertical pass (baselines, ascents and descents in percent
// of the base size) and the horizontal pass (offsets and widths in document units, measured through
// the fonts), and the spacing the two share.
#pragma once

#include "objects/eqn_script.h"

namespace qel {

// Marks and glyphs the layout and drawing passes share.
inline constexpr uint16_t kEqnBarMark = 0x04A5;
inline constexpr uint16_t kEqnUnderMark = 0x04D2;
inline constexpr uint16_t kEqnBoldMark = 0x2101;
inline constexpr uint16_t kEqnIntegralTop = 0x2320;

// Font kinds of the equation's fonts.
inline constexpr int kEqnFontItalic = 4;
inline constexpr int kEqnFontUpright = 6;

// How the layout measures a character: its advance in document units at a size in document units.
struct EqnMeasure {
    void* ctx = nullptr;
    int (*charWidth)(void* ctx, TextCode code, int size, int fontKind, bool bold) = nullptr;
};

// Where the drawing pass puts characters and lines: document units, y growing downwards, a character
// by its left end and baseline at a size in document units and a width ratio in percent.
struct EqnCanvas {
    void* ctx = nullptr;
    void (*drawChar)(void* ctx, TextCode code, int x, int y, int size, int widthRatio, int fontKind,
                     bool bold) = nullptr;
    void (*drawLine)(void* ctx, int x1, int y1, int x2, int y2, int thickness) = nullptr;
};

// One layout run over a parsed script. The state (scale, font kind, bold) is saved and restored
// around every list.
struct EqnLayout {
    EqnPool* pool = nullptr;
    const std::vector<uint16_t>* tokens = nullptr; // quoted strings are measured from the stream
    int baseSize = 1000;                           // document units
    EqnMeasure measure;
    int scale = 100;
    int fontKind = kEqnFontItalic;
    bool bold = false;
};

// The spacing class of a character and of a node.
int eqnCharClass(uint16_t code);
int eqnNodeClass(const EqnNode& node);
// Eighteenths of a blank between a left and a right class (0-7).
int eqnSpacing(int left, int right);

// The list's ascent and descent (percent) go to node 0; every node gets its vertical offset,
// ascent and descent.
void layoutEqnVertical(EqnLayout& layout, int first);
// The list's width (document units) goes to node 0; every node gets its horizontal offset (from
// the end of the node before it in its list, or from its parent's left edge for a part) and width.
void layoutEqnHorizontal(EqnLayout& layout, int first);

// A node's size in document units under the layout's scale.
int eqnNodeSize(const EqnLayout& layout, const EqnNode& node);
// The width of a word node's text as drawn, in document units.
int measureEqnWord(EqnLayout& layout, const EqnNode& node);
// Measures a word node's text and, with a canvas, draws it from x on the baseline y.
int walkEqnWord(EqnLayout& layout, const EqnNode& node, const EqnCanvas* canvas, int x, int y);
// The advance of a character at a size (document units) in a font kind, in the layout's bold state.
int eqnCharWidth(EqnLayout& layout, uint16_t code, int size, int fontKind);

// Draws a laid-out list from x with its baseline at document y (downwards).
void drawEqnList(EqnLayout& layout, const EqnCanvas& canvas, int first, int x, int y);

} // namespace qel
