/*
 * Resolves frame codes to their payloads, frees a box's cell texts and measures how tall a run of
 * text is. Measuring asks of each code whether it is an inline equation with its own baseline, and
 * otherwise splits the code's height by a fixed ratio. A code without a usable payload gives null
 * or false.
 */
#include "objects/object_services.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/char_metrics.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "objects/frame_obj.h"

#include <algorithm>

namespace qel {

FrameObj* getCodeFrame(const TextCode* code) {
    switch (code[0]) {
    case kCodeBox:
        return getCodePayload<BoxObj>(code);
    case kCodePicture:
        return getCodePayload<PictureObj>(code);
    case kCodeLine:
        return getCodePayload<LineObj>(code);
    default:
        return nullptr;
    }
}

void freeCellTexts(BoxObj* box, int n, bool freeArray, int owner) {
    if (!box)
        return;
    // Each pointer is cleared once its ring is freed, so a cell array that is kept holds no
    // dangling texts.
    for (int i = 0; i < n && i < box->cellCount && box->cells; ++i) {
        freeParaList(box->cells[i].text, owner);
        box->cells[i].text = nullptr;
    }
    if (freeArray) {
        freeMem(box->cells);
        box->cells = nullptr;
        box->cellCount = 0;
    }
}

bool getInlineEqnMetrics(const TextCode* code, int* ascent, int* descent) {
    if (!code || code[0] != kCodeBox)
        return false;
    const BoxObj* box = getCodePayload<BoxObj>(code);
    if (!box || box->boxKind != kBoxEquation || box->anchorKind != kAnchorChar || (box->flags & kFrameFitToLine))
        return false;
    // With baseline 700, outer top margin 50 and inner top margin 20, the ascent is 770; an outer
    // height of 1000 then leaves a descent of 230.
    const int above = box->baseline + box->outerMargins[kFrameTop] + box->innerMargins[kFrameTop];
    *ascent = above;
    *descent = box->outerHeight - above;
    return true;
}

void measureRunHeight(const ParaNode* para, const TextCode* first, int count, int* ascent, int* height) {
    const TextCode* text = paraText(para);
    const int start = static_cast<int>(first - text);
    const int end = std::min<int>(start + std::max(count, 0), para->length);
    int above = 0;
    int below = 0;
    for (int i = start; i < end;) {
        const TextCode* code = text + i;
        int up = 0;
        int down = 0;
        if (!getInlineEqnMetrics(code, &up, &down)) {
            const int tall = getCharHeight(code, getCharShape(getCharShapeAt(para, i)));
            // The descent is taken as the remainder, so rounding loses nothing: 250 gives 212
            // above and 38 below.
            up = tall * 85 / 100;
            down = tall - up;
        }
        // The two maxima are kept apart because different codes may set them: 212/38 beside
        // 150/100 makes a height of 312.
        above = std::max(above, up);
        below = std::max(below, down);
        // Stepping by the code's length measures a multi-unit object once; the minimum of 1
        // guarantees the loop advances.
        i += std::max(getCodeLength(*code), 1);
    }
    *ascent = above;
    *height = above + below;
}

} // namespace qel
