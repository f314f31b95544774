// Floating frames in the page layout: where a frame stands when pagination reaches its code, how
// far frames narrow a line at its height (or push it below them), and moving a frame's code back
// to the text beside it. Every search for room here is bounded.
#pragma once

#include "base/text_code.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"

#include <algorithm>
#include <cstdint>

namespace qel {

struct FrameObj;
struct LineRec;
struct ParaNode;

// The codes of a placed line scanLineCodes hands on.
enum LineCodeScan : int {
    kScanPageFrames = 0, // page and paper frames
    kScanFootnotes = 1,
    kScanPageCodes = 2, // header/footer, new number, page-number position, odd page / hide
    kScanParaFrames = 3,
};

// Position of an item of `size` in `room` by a FrameAlign code, or the code itself as an offset.
int alignFramePos(int kind, int room, int size);
// Whether the closed ranges meet.
bool overlapsRange(int a1, int a2, int b1, int b2);
bool overlapsFrame(const FrameObj& f, const FrameObj& g);
// The horizontal extent text flows around: an occupy frame takes whole columns of its page.
void getFrameXSpan(const FrameObj& frame, int* x0, int* x1);
// Takes the frame's vertical span for text flow; true when it changed.
bool updateFrameYSpan(FrameObj& frame);
// Whether floating frames can narrow lines of the current text: frames stand on the pages and a
// main text is edited. Without them every line has the column's whole width.
inline bool framesStandBesideLines() {
    return g_editState.pageFrames && g_docWindows.editCtx >= kEditMainText;
}
// The right limit of a line that nothing stands beside (its left limit is 0).
inline int16_t getWholeColumnRight() {
    return static_cast<int16_t>(
        std::clamp(g_editState.colWidth - 1, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}
// The left and right limits of a line at *y in the column; *y moves down below frames that leave
// no room beside them, and below objects placed as characters in earlier columns of the page that
// reach into this one. True when a frame or such an object touched the line. `band` is the height
// the line takes with its space above and its gap below, when known: no such object stands in it
// (the line's drawing reaches into the gap); 0 takes the line's tallest height.
bool getLineFrameLimits(int page, int column, int* y, LineRec* record, int band = 0);
// The same with the page's column geometry already current (calcPageColumns or usePageColumns).
bool getLineFrameLimitsAtColumns(int page, int column, int* y, LineRec* record, int band = 0);
// Places a frame whose code pagination met on a placed line; 1 when the frame's code must move
// back to the text at *y (the move-frames setting), else 0.
int placeFrame(int page, int column, FrameObj* frame, int kind, int* y);
// Walks the codes of a placed line for one LineCodeScan kind; 1 with the code's index and the
// frame's y when a frame's code must move.
int scanLineCodes(int page, int column, ParaNode* para, int line, int kind, int* index, int* y);
// How far right of its column's left edge the objects placed as characters on a line reach (the
// x just past the rightmost); 0 when it has none. Measured as the line is drawn.
int getInlineFramesEnd(const ParaNode* para, int line);
// The paragraph frames anchored on the line are placed again (the line moved to another column).
void markLineFramesReplace(ParaNode* para, int line);
// The frame code at (para, index) moves to the paragraph that begins beside the frame's y on the
// page; the page's first position goes to the out-parameters. False when it could not move.
bool moveFrameAnchor(int page, int column, ParaNode* para, int line, int index, int y, ParaNode** outPara,
                     int* outLine);
// The cursor index in `para` moves by n when it stands at or after `index`.
void shiftCursorIndex(ParaNode* para, int index, int n);

} // namespace qel
