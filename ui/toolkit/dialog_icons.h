// The pictures of the mouse-driven dialogs (compiled at build time from data/icons/dialog_icons.txt):
// the two layers of the title icon, the resize grip, the drop-down's arrow button raised and
// pressed, the radio circle and its dot.
#pragma once

#include <cstdint>

namespace qel {

// Rows padded to whole bytes, most significant bit leftmost; a 4-plane image holds per row
// plane 0 first.
struct DialogImage {
    int width;
    int height;
    int planes; // 1 or 4
    const uint8_t* bits;
};

extern const DialogImage kTitleIcon0; // white layer
extern const DialogImage kTitleIcon1; // dark grey layer
extern const DialogImage kResizeGrip;
extern const DialogImage kArrowButton;
extern const DialogImage kArrowButtonPressed;
extern const DialogImage kRadioCircle;
extern const DialogImage kRadioDot;

} // namespace qel
