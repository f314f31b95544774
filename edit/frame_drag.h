// Moving and resizing a picked frame with a rubber band and handles.
#pragma once

namespace qel {

struct FrameObj;

// What a press on the band takes hold of: bits of the edges that follow the pointer, the corners
// as two edges together, the whole frame to move it, or nothing.
enum FrameHandle : int {
    kHandleNone = 0,
    kHandleLeft = 0x01,
    kHandleTop = 0x02,
    kHandleRight = 0x04,
    kHandleBottom = 0x08,
    kHandleTopLeft = kHandleLeft | kHandleTop,
    kHandleTopRight = kHandleRight | kHandleTop,
    kHandleBottomLeft = kHandleLeft | kHandleBottom,
    kHandleBottomRight = kHandleRight | kHandleBottom,
    kHandleMove = 0x0F,
};

// The band of a frame in view pixels. For a line (x1, y1) is its first end and (x2, y2) its
// second, in any order; for other frames the rectangle's corners, left top and right bottom.
struct FrameBand {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The handle under the pointer (px, py): a corner handle within 2 pixels of it, an edge within 2
// pixels of it away from the corners, the whole frame inside the band grown by 2 pixels, else
// none. A line has only its two ends and its body.
int hitFrameHandle(int px, int py, const FrameBand& band, bool isLine);

// The band of a frame as the view shows it now.
FrameBand getFrameBand(const FrameObj& frame, int code);

// The band after the handle `handle` was dragged to (px, py): the edges the handle names follow
// the pointer; a corner of a frame keeps the width-to-height ratio `aspect` (x 1000) with the
// opposite corner fixed. A frame band that would turn inside out stays as it was.
FrameBand dragFrameHandle(const FrameBand& band, int handle, int px, int py, int aspect, bool isLine);

// The rubber band of a picked frame (box, picture or line of control code `code`), started by
// `key`: a mouse press, or Enter from the keyboard pointer (which opens the object at once).
// Drags move frames placed on the page or the paper and resize all but tables and equations; a
// press and release without a drag opens the object; a press away from the band or any other key
// leaves it.
void dragFrame(FrameObj* frame, int code, int key);

} // namespace qel
