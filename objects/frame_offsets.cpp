/*
 * Converts the spot where a floating frame was last placed back into offsets from its current
 * anchor, shifting coordinates that count from the text area by that anchor's own origin.
 */
#include "objects/frame_offsets.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "objects/frame_obj.h"
#include "render/page_setup.h"

#include <algorithm>
#include <cstdint>

namespace qel {

namespace {

int16_t offsetOf(int value) {
    // Clamping before the cast keeps the value from wrapping: -40 becomes 0 and 40000 becomes
    // 32767.
    return static_cast<int16_t>(std::clamp(value, 0, static_cast<int>(INT16_MAX)));
}

} // namespace

void recomputeFrameOffsets(FrameObj* frame) {
    if (!frame)
        return;
    if (frame->anchorKind == kAnchorChar) {
        frame->hPos = 0;
        frame->vPos = 0;
        return;
    }
    if (g_docWindows.editCtx < kEditMainText)
        return;
    // This comes before the switch because the paragraph case reads the column pitch; a placement
    // of -1 has no column page to load.
    if (frame->placement >= 0)
        calcPageColumns(frame->placement);
    // The inverse of where pagination puts a frame of each anchor (placeFrame).
    int x = frame->placedX;
    int y = frame->placedY;
    const PageSetup& setup = curDocSlot().pageSetup;
    switch (frame->anchorKind) {
    case kAnchorPara:
        x -= g_editState.cursorPos.column * g_editState.pagination.colPitch;
        y -= g_editState.cursorPos.y;
        break;
    case kAnchorPage:
        break;
    default:
        x += setup.margins[kMarginLeft];
        y += setup.margins[kMarginTop] + setup.margins[kMarginHeader];
        break;
    }
    frame->hPos = offsetOf(x);
    frame->vPos = offsetOf(y);
}

} // namespace qel
