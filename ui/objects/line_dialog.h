// The line dialog: end points, thickness, shade, colour and anchor of a line object.
#pragma once

namespace qel {

struct LineObj;

// The menu "선" on a copy of the line, written back when it ends without Esc; with `creating` it
// makes a new line's record. Returns frame dialog result bits, 0 for cancel.
int lineDlg(LineObj* line, bool creating);
// The frame of a line from its end points: placed at the smaller x and y, as wide and high as the
// distance between the ends and one unit more.
void placeLineFrame(LineObj& line);

} // namespace qel
