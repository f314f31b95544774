#include "ui/objects/picture_dialogs.h"

namespace qel {

int pictureDlg(PictureObj*, bool) {
    return 0;
}

bool savePictureAs(PictureObj*) {
    return false;
}

} // namespace qel
