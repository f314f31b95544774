// The picture dialog with its options dialog and the copy of an embedded picture to a file.
#pragma once

namespace qel {

struct PictureObj;

// The picture menu "그림" on a copy of the picture, written back when it ends without Esc; with
// `creating` it makes a new picture's record. Returns frame dialog result bits, 0 for cancel.
int pictureDlg(PictureObj* picture, bool creating);
// Copies an embedded picture's file to a file the user names; true when copied.
bool savePictureAs(PictureObj* picture);

} // namespace qel
