/*
 * Collects what lies under the pointer into one shared record, g_hitTest. beginHitTest clears it
 * and starts the pass, the drawing code fills it through the recording functions, and endHitTest
 * stops the pass but leaves the result readable until the next reset or begin.
 */
#include "render/hit_test.h"

#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/view_state.h"

#include <algorithm>

namespace qel {

HitTestState g_hitTest;

void resetHitTest() {
    g_hitTest = HitTestState{};
    g_graphics.hitTestActive = false;
}

void beginHitTest(int ptrX, int ptrY) {
    pushDrawCtx();
    setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    setDocClip(0, 0, 0, 0);
    HitTestState& h = g_hitTest;
    h = HitTestState{};
    h.active = true;
    h.ptrX = ptrX;
    h.ptrY = ptrY;
    // Raised only after the viewport and clip are set, and lowered in endHitTest before
    // popDrawCtx, so both changes of drawing state happen outside the pass.
    g_graphics.hitTestActive = true;
}

int endHitTest(int value) {
    g_hitTest.active = false;
    g_graphics.hitTestActive = false;
    popDrawCtx(0);
    return value;
}

bool isPtrInDocRect(int x1, int y1, int x2, int y2) {
    const HitTestState& h = g_hitTest;
    if (h.kind == kHitFrame)
        return false;
    docToDevXY(&x1, &y1);
    docToDevXY(&x2, &y2);
    const DrawState& c = g_graphics.current;
    const int x = h.ptrX - c.originX;
    const int y = h.ptrY - c.originY;
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void getPtrDocXY(int* x, int* y) {
    const HitTestState& h = g_hitTest;
    const DrawState& c = g_graphics.current;
    // The product is taken in 64 bits before the division: with xNum 2 and xDen 15, 100 pixels
    // from the origin give 750 units. A zero scale divides by 1.
    const DevScale& scale = g_devScale;
    *x = static_cast<int>(static_cast<long long>(h.ptrX - c.originX) * scale.xDen / std::max(scale.xNum, 1));
    *y = static_cast<int>(static_cast<long long>(h.ptrY - c.originY) * scale.yDen / std::max(scale.yNum, 1));
}

bool hitSubTextArea(int kind, void* holder, int x1, int y1, int x2, int y2) {
    const HitTestState& h = g_hitTest;
    if (!holder || kind < 0 || !h.active || h.kind != kHitNone || !isPtrInDocRect(x1, y1, x2, y2))
        return false;
    recordHit(kind, holder, nullptr, -1);
    return true;
}

void recordHit(int kind, void* object, ParaNode* para, int offset) {
    HitTestState& h = g_hitTest;
    h.kind = kind;
    h.object = object;
    h.para = para;
    h.offset = offset;
}

bool recordPickPos(void* object, ParaNode* para, int offset) {
    HitTestState& h = g_hitTest;
    if (!h.active)
        return false;
    // The null check keeps an object code without an object from matching a pass that has hit
    // nothing yet.
    if (object && object == h.object) {
        h.para = para;
        h.offset = offset;
    }
    return true;
}

} // namespace qel
