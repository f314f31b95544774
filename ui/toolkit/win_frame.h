// The frame around the document view: the text window left by the menu bar, toolbox, rulers,
// status line, split screen and panes; the rulers with their scale, margins and tab stops; the
// splitter bar; and setting up the document windows at start-up.
#pragma once

#include <string>

#include "base/text_code.h"
#include "core/bridge/editor_services.h"
#include "gfx/driver_ops.h"
#include "gfx/rect.h"

namespace qel {

struct ParaShape;
struct TabSet;

// Fixed sizes in pixels.
inline constexpr int kMenuBarRows = 17; // the bar and the rule under it
inline constexpr int kStatusLineHeight = 17;
inline constexpr int kRulerSize = 17;
inline constexpr int kToolboxRowHeight = 28;
inline constexpr int kToolboxButtonWidth = 33;
inline constexpr int kSplitBarSize = 4;
inline constexpr int kBottomPaneHeight = 115;

int getToolboxRows();
int getScreenWidth();
// Recomputes the text window from the screen layout.
void calcTextWin();
// calcTextWin and the rulers marked for repainting.
void relayoutTextWin();
// The rulers for the cursor's paragraph.
void drawRulersAtCursor();
// Before a key is read with the caret kind 'Q' or 'R': the cursor is scrolled into view, what its
// move left stale on the status line and rulers is drawn, the menu bar's titles follow the menus'
// states, and with `repaint` the marked part of the view is repainted (giving way to keys already
// waiting, so typing ahead is not slowed).
void updateDocView(int caretKind, bool repaint);
// The text caret's rectangle in screen pixels for the caret kind 'Q'; false when none is shown.
bool getTextCaretRect(int caretKind, Rect& out);

// Where the rulers' scales start and what the marks are measured from, in document units.
struct RulerView {
    int viewLeft = 0;  // the view's left edge
    int viewTop = 0;   // the view's top
    int leftLimit = 0; // the current line's left limit
    int colWidth = 0;
};
void drawRulers(const ParaShape& shape, const TabSet& tabs, const RulerView& view);
// The view of the cursor's line: the scale from the view's left edge measured from the cursor
// column's left edge as the document is drawn, the marks from the line's left limit.
RulerView getRulerViewAtCursor();
// The screen x the horizontal ruler measures the margin markers from.
int getRulerMarginOrigin(const RulerView& view);
// Walks the ticks of one ruler from `start` (units) over `length` pixels, drawn shifted by
// `offset`; returns the position of the first tick that reaches the length.
int drawRulerScale(bool horizontal, int start, int offset, int length);
// Draws the bar between the two windows; with `saved` the screen under it is saved first.
void drawSplitBar(ScreenSave* saved);

// Gives both windows an empty text and slot 0 the screen, full screen, the splitter in the middle.
// Unless quiet, then pauses a second with what the screen shows (the start-up picture), a pause
// that anything the user does ends.
void initDocWins(bool quiet);

// How a timed wait treats the user: it ends when a key, a button press (a release alone is not
// enough) or a shift change arrives; kWaitDiscardsInput then also drops everything that arrived,
// so that a key that ended the wait does nothing else.
enum WaitMode : int { kWaitEndsOnInput = 1, kWaitDiscardsInput = 2 };
// Waits until the clock's whole seconds reach those at the start plus ms / 1000 (so less than
// 1000 ms returns at once), sleeping on the front end's input meanwhile.
void waitMs(int ms, WaitMode mode);
// As waitMs, but not at all while a keyboard macro plays or records.
void delayMs(int ms, WaitMode mode);

// The screen width of a string: mode 1 TextCode text, else bytes (ASCII and Johab).
int getStrScreenWidth(const void* text, int mode);
// A byte text (ASCII and Johab) cut to the characters that fit `width` pixels as drawn; a
// two-byte character is kept or dropped whole.
std::string cutStrToScreenWidth(const std::string& text, int width);
// A byte text as a field `width` pixels wide shows it: whole when it fits (blanks at its end may
// be cut), else cut before the two-cell ellipsis mark (kJohabEllipsisMark), so that nobody takes
// the part shown for the whole. The field draws it with kStrEllipsis.
std::string fitStrToScreenWidth(const std::string& text, int width);

} // namespace qel
