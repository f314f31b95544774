// The document view the renderer draws: where the text window lies on the screen and which part
// of the laid-out pages it shows (a record the window code fills), and the repaint state that
// editing marks and the repaint works off, line by line.
#pragma once

#include "core/page_records.h"

#include <cstdint>

namespace qel {

struct ParaNode;

// The text window. The window code sets the rectangle from the screen layout and scrolls by
// moving the first visible page and the offset into it; the zoom is the graphics layer's units
// per pixel.
struct DocView {
    bool shown = false; // no repaint is marked or drawn while the window keeps no view
    int x = 0;          // screen pixels
    int y = 0;
    int width = 0;
    int height = 0;
    int scrollX = 0;   // document units scrolled to the right
    int topPage = 0;   // first page visible
    int topOffset = 0; // document units of that page above the view's top
};

enum RepaintFlag : uint8_t {
    kPendingManyParas = 0x04, // marks in more than one paragraph: to the bottom of the view
    kPendingStrip = 16,       // a scroll strip is being repainted
    kPendingWholeView = 0x20,
    kPendingClear = 0x80,
};

struct RepaintState {
    uint8_t pending = 0;
    ParaNode* startPara = nullptr; // the earliest marked position
    int startLine = 0;
    int lastKind = 0;
    int invalidateCount = 0;
    int linesDrawn = 0;         // text lines the view's repaints drew, counted on
    bool rulersPending = false; // the rulers are drawn again after the repaint
    int stripTop = 0;           // document units, during a strip repaint
    int stripBottom = 0;
    bool inputSeen = false;     // a key arrived during this repaint
    bool framesPending = false; // frames were deferred to idle time
    int overlapDepth = 0;       // nesting of neighbour redraws
    int drawnTop = 0;           // span of the first line drawn in this repaint
    int drawnBottom = -1;
    bool drawnSpanSet = false;
    int suppressCount = 0;       // raised while payloads are copied and copied text is laid out
    int drawKind = 0;            // the kind the drawing runs under (pending bits, 16 for a strip)
    int drawingPageNumber = 0;   // the number page-number codes show on the page being drawn
    bool drawingSubText = false; // a header, footer or note is being drawn
    bool bandFilled = false;     // a cell drew its shade: its text leaves the background
    int textOriginX = 0;         // the text area of the page being drawn: left edge and top
    int textOriginY = 0;
    // Equation editing: the pane's equation; null when not in equation mode.
    void* equationFrame = nullptr;
    // While a box's cells are edited the view shows the main text with the box at its place:
    // marks in the box's text ask for its cells only, and the main text drawn around it leaves
    // the box to be drawn afterwards, noting where its frame stands (document units over the
    // stacked pages, from the view's left edge before scrolling).
    bool boxMarked = false;
    const void* deferredBox = nullptr;
    const void* placedBox = nullptr;
    int placedBoxX = 0;
    int placedBoxY = 0;
};

// One per program: the screen shows one text window, wherever the current document is.
extern DocView g_docView;
// One per program: the marks of what the one text window must draw again, collected from every edit.
extern RepaintState g_repaint;
void resetDocView();

// The view's height in document units at the current zoom.
int getViewHeightUnits();
int getViewWidthUnits();

// The vertical scroll as one position over the stacked pages of the current view (document units
// from the first page's top edge): the cursor code scrolls through these, so that what is drawn
// always follows the cursor's scroll.
int getViewTop();
void setViewTop(int top);

} // namespace qel
