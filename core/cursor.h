// The cursor of the current text and everything derived from it: its line, its x in the line, its
// page and column, where the caret stands in the view and the view's scroll; the character classes
// word moves and word deletion use, line measuring and the ruled-line protection test.
#pragma once

#include "base/text_code.h"
#include "core/char_metrics.h"

namespace qel {

struct ParaNode;

// The line whose first index is the last one not above the index.
int findLineOfIndex(const ParaNode* para, int index);

// A character above 32 that is not a horizontal line-drawing piece.
bool isWordChar(const TextCode* code);
// 2 for tab, fixed blank, blank and horizontal line pieces; 1 for other control codes; 0 else.
int getEditClass(TextCode code);

// The run a word deletion takes: the characters of a word and the blanks after it, or a control
// code and the blanks after it, or a run of blanks. A fresh WordRun starts a new run.
struct WordRun {
    int state = 0; // 0 start, 1 in a word, 2 in blanks
};
// Whether the code still belongs to the run.
bool wordRunStep(WordRun& run, TextCode code);

// With x = -1 the x at which the line's last code starts; else the index of the first code whose
// right edge passes x, or the line's last code.
int findIndexAtX(ParaNode* para, int line, int x);
// With `heights` the ring's height (stopping once past 20000 units), else its widest line.
int measureParaRing(ParaNode* first, bool heights);
int getTextHeight(ParaNode* first);

// The cursor's line number in its column, when the status line shows it or when forced.
void calcCursorLineNo(bool force);
// cursorX, caretX and caretScreenX, with horizontal scrolling.
void calcCursorX();
// Horizontal scroll to show x with a character of width w; true when the view scrolled.
bool scrollX(int x, int w, int* screenX);
int roundUpToPixel(int length);
// Vertical scroll and caret placement after any cursor change.
void scrollToCursor();
// The drawn view follows the cursor's scroll: its top at `top` over the stacked pages and its
// horizontal scroll at viewLeft.
void showViewFrom(int top);
// The pending typing shape becomes that of the character before the cursor.
void loadCursorCharShape();
// The automatic ruled-line protection of the cursor line.
void applyAutoRuleGuard();

// Moves the cursor; the index is clamped to the paragraph.
void setCursor(ParaNode* para, int index);
void setCursorParaStart(ParaNode* para);
void setCursorParaEnd(ParaNode* para);

// Puts the cursor at the text drawn under a screen pixel of the document view: the line of the
// pixel's page and column that starts at or above it, at the code under the pixel. False when the
// pixel lies outside the view or no text is laid out there.
bool placeCursorAtPixel(int x, int y);

enum VertDir : int { kMoveUp = 1, kMoveDown = 2 };
// The position a vertical move of `distance` units (or exactly one line) reaches; returns its line.
int getLineMoveTarget(int distance, int dir, CodePos* out, bool oneLine);
// Performs a vertical move keeping the goal x.
void moveLinesVert(int distance, int dir, bool oneLine, int key);

// While one lives, cursor steps are not taken as moves (the undelete buffers and cursorMoved).
class CursorMoveSuppressor {
public:
    CursorMoveSuppressor();
    ~CursorMoveSuppressor();
    CursorMoveSuppressor(const CursorMoveSuppressor&) = delete;
    CursorMoveSuppressor& operator=(const CursorMoveSuppressor&) = delete;
};

} // namespace qel
