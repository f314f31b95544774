// The position offsets of a floating frame from where it stands now, for a new anchor.
#pragma once

namespace qel {

struct FrameObj;

// Gives the frame position offsets for its (new) anchor kind that put it where it was last placed:
// a character frame gets 0 and 0; a paragraph, page or paper frame in the main text gets its placed
// position measured from that anchor's origin (the cursor's column and line, the text area, the
// paper), never below 0. The column geometry of the frame's column page is loaded first when it
// has one. Frames in other texts keep their offsets.
void recomputeFrameOffsets(FrameObj* frame);

} // namespace qel
