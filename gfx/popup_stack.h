// The stack of pop-up boxes open on the screen, each with the screen area saved under it. The
// toolkit opens and closes the boxes (ui/toolkit/popup_box.h); the depth tells any floor, the view repaint
// among them, whether a box covers the screen.
#pragma once

#include "gfx/driver_ops.h"

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kMaxPopups = 7;

struct PopupEntry {
    int32_t x = 0; // top-left pixel of the saved area
    int32_t y = 0;
    int32_t width = 0; // the box and one pixel of shadow to the right and below
    int32_t height = 0;
    ScreenSave save = 0; // 0 when nothing was saved
};

struct PopupState {
    std::array<PopupEntry, kMaxPopups> entries{};
    int depth = -1;            // index of the top entry; -1 when no box is open
    int refused = 0;           // boxes refused for want of room whose closePopup is still to come
    bool tooltipStyle = false; // the toolbox's button tips: a rounded label instead of a frame
};

// One per program: the screen has one stack of pop-up boxes, whichever screen opened them.
extern PopupState g_popups;

void resetPopups();

// How many boxes are open.
int openPopupCount();

} // namespace qel
