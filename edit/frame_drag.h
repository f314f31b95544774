// Moving and resizing a picked frame with a rubber band and handles.
#pragma once

namespace qel {

struct FrameObj;

// The rubber band of a picked frame (box, picture or line of control code `code`), started by
// `key`: a mouse press, or Enter from the keyboard pointer (which opens the object at once).
void dragFrame(FrameObj* frame, int code, int key);

} // namespace qel
