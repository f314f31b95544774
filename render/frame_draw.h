// Drawing frames (the box, picture and line objects placed as characters or anchored to pages)
// with background, caption, contents and border; the column separators, the page edges of the
// normal view and the page border; an equation in an area and the equation preview pane.
#pragma once

#include <cstdint>

namespace qel {

struct BoxObj;
struct FrameObj;

enum FrameDrawResult : int { kFrameDrawn = 0, kFrameDeferred = 1, kFrameNotDrawn = 2 };

int drawFrameObj(FrameObj* frame, int pageY, int xOffset, bool defer);
void drawFrameIfVisible(FrameObj* frame, int pageY, int xOffset, bool defer);
// The box whose cells are edited, at a frame origin as drawFrameObj takes it: whole (caption,
// every cell, border) or only the cells whose state changed and the current one.
void drawEditedBox(BoxObj* box, int originX, int originY, bool whole);
// The top left of a frame's contents for a frame origin as drawFrameObj takes it.
void getFrameContentsOrigin(const FrameObj* frame, int originX, int originY, int* x, int* y);
// The floating frames of a page.
void drawPageFrames(int page, int pageY, int xOffset);
void drawColumnSeparators(int page, int column, int pageY, int xOffset);
void drawPaperEdge(int y, int breakKind);
bool clearViewRect(int x1, int y1, int x2, int y2);
void drawPageBorder(int page, int pageY, int xOffset);
int drawEqnInArea(FrameObj* frame, int x, int y, int w, int h);
// Repaints the equation pane while an equation is being edited: the equation centred in the pane,
// or the message of its script's error on the pane's message line.
void repaintEqnPreview();
// Draws a script's error message (Johab bytes) on the pane's message line, in the pane's viewport.
using EqnMessageDrawer = void (*)(const char* message);
void setEqnMessageDrawer(EqnMessageDrawer drawer);
// One side of a border from (x1, y1) to (x2, y2); side 0 left, 1 right, 2 top, 3 bottom. Without
// kinds (frames, separators, paragraph borders) kindOrMask holds the line kind in its low 7 bits and
// 0x80 widens the band both ways. With a table cell's four border kinds, kindOrMask says which
// table edges the cell touches (1 left, 2 right, 4 top, 8 bottom): on the screen a side shared
// with a neighbour is drawn once, by the neighbour's left or top side, and double lines are fitted
// at the corners.
void drawBorderSide(int x1, int y1, int x2, int y2, int side, int kindOrMask, const uint8_t* kinds = nullptr);

} // namespace qel
