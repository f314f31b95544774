// What editing and the main loop ask of the renderer: marking the document view for repainting
// by kind, repainting what is marked page by page and column by column (giving way to a waiting
// key and resuming later), the frames deferred to idle time, and the page drawing of printing.
#pragma once

#include "base/text_code.h"
#include "core/page_records.h"
#include "render/page_setup.h"

namespace qel {

struct CharShape;
struct ParaNode;

// Repaint request kinds.
enum ViewRepaint : int {
    kRepaintFromLine = 1, // the line only
    kRepaintFromPara = 2, // to the end of its paragraph
    kRepaintPending = 4,  // to the bottom of the view
    kRepaintView = 32,
    kRepaintStripTop = 33, // the view scrolled down by n pixels: a strip at the top is exposed
    kRepaintStripBottom = 34,
    kRepaintViewRulers = 64,
    kRepaintViewBackground = 128,
    kRepaintViewBackgroundRulers = 192,
};

// Marks the view for repainting (kinds 33 and 34 repaint the strip at once, n pixels in `line`).
void invalidateView(int kind, ParaNode* para, int line);
// Repaints what is marked; with stopOnKey a waiting key interrupts it. No document view is kept
// yet, so nothing is drawn.
int repaintView(bool stopOnKey);
// Sees every repaint request before it is handled (tests count them); null: none.
using ViewInvalidateObserver = void (*)(int kind, ParaNode* para, int line);
void setViewInvalidateObserver(ViewInvalidateObserver observer);
// A repaint of kind 1 to 4 pending on `from` moves to `to` (its paragraph is being unlinked).
void moveRepaintMark(ParaNode* from, ParaNode* to);
// Whether a repaint is pending.
bool isRepaintPending();
// Drops the waiting repaint marks (the typing fast path draws its one glyph itself).
void clearRepaintPending();
// The typing fast path: draws one glyph on the view at (x, y) pixels of the view (baseline),
// within the rows of its line as a repaint of the line would, first wiping the glyph it replaces
// (`erased` above kFirstCharCode, in its own shape) so that a changed syllable or an overwritten
// character leaves no ink of the old one.
struct ViewGlyph {
    TextCode code = 0;
    const CharShape* shape = nullptr;
    TextCode erased = 0;
    const CharShape* erasedShape = nullptr;
    int x = 0, y = 0;                // view pixels, baseline
    int lineTop = 0, lineHeight = 0; // view pixels
};
void drawViewGlyph(const ViewGlyph& glyph);

// Repaints what is marked; with stopOnKey a waiting key interrupts it after the current line and
// the next call goes on with the first line not drawn. Nothing while a pop-up box is open.
int repaintView(bool stopOnKey);
void repaintFromCursor();
// Whether a vertical span of the view (document units) is to be drawn.
bool isYSpanToDraw(int top, int bottom);
// The view's x (document units) of a page's text area left edge.
int pageXOffset(int page);
// Draws the rest of a page from a position; true when interrupted.
bool drawPageFrom(int pageY, bool stopOnKey, LinePos position, int xOffset);
// Whether parts of objects of the columns left of the line's own reach over the line's rows: a
// repaint of the line draws them again over it.
bool isLineUnderFramesPast(ParaNode* para, int line);
// Idle time: the page frames deferred during a repaint, and whether any wait.
void drawPendingFrames();
bool hasPendingFrames();
// While a box's cells are edited: where the current cell's text starts in the view (document
// units from the view's top left), as the box was last drawn; false when it was not drawn yet.
bool getEditedCellTextOrigin(int* x, int* y);
// The same cell's rectangle.
bool getEditedCellRect(int* x, int* y, int* w, int* h);
// Draws one page in printer mode; 1 printed, 0 stopped.
int printPage(int page);

} // namespace qel
