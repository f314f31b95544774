// The sub-dialogs every frame dialog shares: the caption, the placement, the margins and the size,
// and the texts that show a frame's current values in a dialog's items. Each works on the frame
// it is given (the calling dialog's copy); lengths are shown and asked in millimetres until the
// user types another unit.
#pragma once

#include "base/length_units.h"

#include <string>

namespace qel {

struct FrameObj;

inline constexpr LengthUnit kFrameDialogUnit = kUnitMillimetre;
// The range of a frame's width and height in the size form.
inline constexpr int kMinFrameSize = 71;
inline constexpr int kMaxFrameSize = 27000;

// A margin list of the frame menus holds all four margins, each of at most three columns: a
// menu's value column is this wide, so that no margin is left out or cut.
inline constexpr int kFrameMarginListLength = 4 * 3 + 3;

// The item texts showFrameValues fills (Johab bytes).
struct FrameValueTexts {
    std::string size;   // "widthxheight"
    std::string inner;  // inner margins (cell margins for boxes other than equations)
    std::string outer;  // outer margins
    std::string anchor; // the anchor's name and a blank
};

// The name of anchor kind 0-3 ("글자", "문단", "쪽  ", "종이"; Johab), "" for another value.
const char* frameAnchorName(int anchor);
// The anchor list beside a dialog at 8-pixel column x and pixel row y, starting on `current`; the
// chosen kind, or -1 for Esc.
int pickFrameAnchor(int current, int x, int y);

// The caption menu at (x, y) ("편집", "위치 " with the position's name): "편집" gives 0x04; a new
// position gives 0x08 (a side position asks the caption's width first). 0 for Esc.
int captionDlg(FrameObj* frame, int x, int y);
// The placement menu (anchor, horizontal and vertical position, wrap) at (x, y). Inside a sub-text
// or table the anchor of a box or picture at the cursor (of any frame in mode 2) is forced to the
// character anchor and cannot be changed; the other three items do nothing under the character
// anchor. Returns 0x01 when anything changed, else 0.
int placementDlg(FrameObj* frame, int x, int y, int mode);
// The outer (which 0), inner (1) or cell margins (2, limited by the content size) of the frame,
// then the outer size again; true when any changed.
bool frameMarginsDlg(FrameObj* frame, int x, int y, int which);
// The size form "크  기" (width and height 71 to 27000); with formToggle (equations) only the
// paragraph form flips. Returns 0x08 when the width or height changed (or the form flipped), else 0.
int frameSizeDlg(FrameObj* frame, int x, int y, bool formToggle);
// The frame's current values as item texts: inner margins when useInner (or for pictures and
// equations), cell margins for other boxes.
void showFrameValues(FrameValueTexts& texts, const FrameObj& frame, bool useInner);

} // namespace qel
