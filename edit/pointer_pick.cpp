#include "edit/pointer_pick.h"

#include "core/cursor.h"
#include "core/edit_state.h"
#include "gfx/key_code.h"
#include "render/dev_scale.h"
#include "render/hit_test.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/key_input.h"

namespace qel {

namespace {

// Moves a pointer over the view from the cursor by the arrows; false when Esc ends it.
bool runKeyboardPointer(int& x, int& y) {
    scrollToCursor();
    const EditState& state = g_editState;
    x = docToDevX(state.caretScreenX);
    y = docToDevY(state.caretScreenY);
    for (;;) {
        const KeyCode key = getKey(g_docView.x + x, g_docView.y + y, kCaretMarker);
        switch (key) {
        case kKeyLeft:
            if (x > kPointerStep)
                x -= kPointerStep;
            break;
        case kKeyUp:
            if (y > kPointerStep)
                y -= kPointerStep;
            break;
        case kKeyRight:
            x += kPointerStep;
            break;
        case kKeyDown:
            if (y < g_docView.height - kPointerStep)
                y += kPointerStep;
            break;
        case kKeyReturn:
            return true;
        case kKeyEscape:
            return false;
        default:
            break;
        }
    }
}

} // namespace

void pickAtPointer(bool textOnly) {
    int x = 0;
    int y = 0;
    if (g_keyInput.shiftByte == kMouseShiftByte) {
        x = g_keyInput.mouseX;
        y = g_keyInput.mouseY;
    } else {
        if (!runKeyboardPointer(x, y))
            return;
        x += g_docView.x;
        y += g_docView.y;
    }
    beginHitTest(x, y);
    const RepaintState saved = g_repaint;
    invalidateView(kRepaintView, nullptr, 0);
    repaintView(false);
    g_repaint = saved;
    const HitTestState hit = g_hitTest;
    endHitTest(0);
    if (textOnly && hit.kind != kHitTextPos)
        return;
    if (hit.kind == kHitTextPos && hit.para && hit.offset >= 0)
        setCursor(hit.para, hit.offset);
}

void pointerModeCmd() {
    pickAtPointer(false);
}

} // namespace qel
