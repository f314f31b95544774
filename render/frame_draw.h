// Drawing frames (the box, picture and line objects placed as characters or anchored to pages)
// with background, caption, contents and border; the column separators, the page edges of the
// normal view and the page border; an equation in an area and the equation preview pane.
#pragma once

namespace qel {

struct FrameObj;

enum FrameDrawResult : int { kFrameDrawn = 0, kFrameDeferred = 1, kFrameNotDrawn = 2 };

int drawFrameObj(FrameObj* frame, int pageY, int xOffset, bool defer);
void drawFrameIfVisible(FrameObj* frame, int pageY, int xOffset, bool defer);
// The floating frames of a page.
void drawPageFrames(int page, int pageY, int xOffset);
void drawColumnSeparators(int page, int column, int pageY, int xOffset);
void drawPaperEdge(int y, int breakKind);
bool clearViewRect(int x1, int y1, int x2, int y2);
void drawPageBorder(int page, int pageY, int xOffset);
int drawEqnInArea(FrameObj* frame, int x, int y, int w, int h);
void repaintEqnPreview();
// One side of a frame or page border, a separator or paragraph border: kind in the low 7 bits,
// 0x80 widens the band both ways; side 0 left, 1 right, 2 top, 3 bottom.
void drawBorderSide(int x1, int y1, int x2, int y2, int side, int kind);

} // namespace qel
