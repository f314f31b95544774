/*
 * Owns the popup state; depth -1 means empty, giving count 0.
 */
#include "gfx/popup_stack.h"

namespace qel {

PopupState g_popups;

void resetPopups() {
    g_popups = PopupState{};
}

int openPopupCount() {
    return g_popups.depth + 1;
}

} // namespace qel
