// The sub-dialogs every frame dialog shares: the caption, the placement, the margins and the size,
// and the texts that show a frame's current values in a dialog's items.
#pragma once

#include <string>

namespace qel {

struct FrameObj;

// The item texts showFrameValues fills (Johab bytes).
struct FrameValueTexts {
    std::string size;   // "width-height"
    std::string inner;  // inner margins (cell margins for boxes other than equations)
    std::string outer;  // outer margins
    std::string anchor; // the anchor's name and a blank
};

// The caption menu at (x, y): returns frame dialog result bits (0x04 edit the caption, 0x08 a
// new position), 0 for Esc.
int captionDlg(FrameObj* frame, int x, int y);
// The placement menu (anchor, horizontal and vertical position, wrap) at (x, y); mode 2 forces the
// character anchor inside a sub-text or table. Returns result bits.
int placementDlg(FrameObj* frame, int x, int y, int mode);
// The outer (which 0), inner (1) or cell margins (2) of the frame; true when any changed.
bool frameMarginsDlg(FrameObj* frame, int x, int y, int which);
// The size form "크  기"; with formToggle (equations) only the paragraph form flips. Returns 0x08
// when the size changed, else 0.
int frameSizeDlg(FrameObj* frame, int x, int y, bool formToggle);
// The frame's current values as item texts.
void showFrameValues(FrameValueTexts& texts, const FrameObj& frame, bool useInner);

} // namespace qel
