#include "ui/objects/frame_subdialogs.h"

namespace qel {

int captionDlg(FrameObj*, int, int) {
    return 0;
}

int placementDlg(FrameObj*, int, int, int) {
    return 0;
}

bool frameMarginsDlg(FrameObj*, int, int, int) {
    return false;
}

int frameSizeDlg(FrameObj*, int, int, bool) {
    return 0;
}

void showFrameValues(FrameValueTexts& texts, const FrameObj&, bool) {
    texts = {};
}

} // namespace qel
