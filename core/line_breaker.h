// The line breaker: one paragraph's text into line records (alignment, tabs, word spacing, the
// Korean line-start and line-end rules, frames), whole rings outside the page, and the relayout
// after an edit that tells geometry changes (repaginate) from text moves (repaint).
#pragma once

#include "base/text_code.h"

#include <array>
#include <cstdint>

namespace qel {

struct BoxObj;
struct FrameObj;
struct ParaNode;
struct TabStop;

enum BreakClass : uint8_t {
    kBreakPoint = 0x01,     // a line may break here
    kBreakLatinWord = 0x02, // belongs to a Latin word
    kBreakLatinJoin = 0x04, // the Latin-word back-off steps over it
};

// Classes of the codes 0 to 32; characters above 32 have none.
extern const std::array<uint8_t, 33> BreakClassTable;
bool isBreakPoint(TextCode unit);

// 0-terminated: the codes after which a line may not end, those that may not begin one, and the
// text a soft hyphen shows at a line end.
extern const TextCode noLineEndChars[];
extern const TextCode noLineStartChars[];
extern const TextCode softHyphenText[];

// A line narrower than this is laid out at this width without its indent.
inline constexpr int kMinLineWidth = 360;
// A run without a break point is cut after this many units.
inline constexpr int kMaxWordUnits = 512;

// The most lines a paragraph's text block can hold beside its text (the line count is bounded by
// the block limit, not by a fixed count); the last of them takes whatever text is left.
int getMaxParaLines(const ParaNode* para);

// Whether the stop can take the text of a tab at x, its end at endX and its decimal point at pointX.
bool tabStopFits(const TabStop& stop, int x, int endX, int pointX);
// Chooses the stop for the tab code at `tabIndex` and stores its width and leader in the code's
// units 1 and 2; returns the width. A stop other than a left one waits for the second pass (the
// first pass returns 0 and writes nothing).
int calcTabWidth(ParaNode* para, int tabX, int endX, int pointX, int tabIndex, int indent, bool firstPass,
                 int alignment);
// Where the Latin run (and its non-breaking blanks) that ends before `index` begins.
int findLatinRunStart(const TextCode* text, int index);
// Moves a break before `index` back (at most twice) for the line-start and line-end rules.
int applyLineStartRules(const TextCode* text, int index);

// Lays out the paragraph from line startLine to its end; y is that line's position in its column
// (for the frame test). True when the geometry changed (line count, heights, starts or limits).
// False, with the line table as it was, when memory runs out or startLine lies beyond the text.
bool layoutParaLines(ParaNode* para, int startLine, int page, int column, int y);
// Every paragraph of the ring from `first` up to the ring's head, at a width, outside any page.
void layoutParaChain(ParaNode* first, int width);
// A frame's caption at its caption width; the frame's size then follows the text.
void layoutFrameText(FrameObj* frame);
// A table cell's text at the cell width less the box's inner margins.
void layoutCellText(BoxObj* box, int cell);
// Relayout of the edited text after an edit at `line`: from the line before it; marks pagination
// dirty when the geometry changed, else asks for a repaint of the lines that moved.
void relayoutPara(ParaNode* para, int line);

} // namespace qel
