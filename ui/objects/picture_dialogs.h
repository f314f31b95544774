// The picture dialog with its options dialog and the copy of an embedded picture to a file.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

struct PictureObj;

// Where the picture dialog's name prompt starts: the pattern last used ("*.gif" at first).
struct PictureDlgState {
    std::string pattern = "*.gif";
};
// One per program: the picture dialog's name prompt starts from the pattern last used anywhere.
extern PictureDlgState g_pictureDlg;
void resetPictureDlg();

// A picture's size in document units from its size in pixels: 6 units a pixel, 7000 where that
// would not fit the signed 16-bit field.
int16_t pictureUnitsFromPixels(int pixels);
// The extension a copy of a picture of this format code gets (".img" for an unknown one).
const char* pictureFormatExtension(int formatCode);

// The picture menu "그림" on a copy of the picture, written back when it ends without Esc; with
// `creating` it makes a new picture's record. Returns frame dialog result bits, 0 for cancel.
int pictureDlg(PictureObj* picture, bool creating);
// Copies an embedded picture's file to a file the user names; true when copied.
bool savePictureAs(PictureObj* picture);

} // namespace qel
