// The selection traffic that the X event dispatch hands to the selection module.
#pragma once

#include <X11/Xlib.h>

namespace qel {

void serveSelectionRequest(const XSelectionRequestEvent& request);
void receiveSelection(const XSelectionEvent& notify);
void loseSelection(const XSelectionClearEvent& clear);
// Button-1 release with a block marked: PRIMARY and cut buffer 0 get the block.
void offerBlockOnRelease(Window window, Time time);

} // namespace qel
