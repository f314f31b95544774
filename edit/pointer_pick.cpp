#include "edit/pointer_pick.h"

#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "edit/frame_drag.h"
#include "edit/sub_text.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "render/dev_scale.h"
#include "render/hit_test.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "tools/hyperlinks.h"
#include "ui/input/key_input.h"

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

// A hypertext button's link is followed instead of picking the button.
bool followFrameLink(FrameObj* frame) {
    if (frame->ownerCode != kCodeBox || !(frame->flags & kFrameHyperLink))
        return false;
    auto* box = static_cast<BoxObj*>(frame);
    if (box->boxKind != kBoxHyperText || !box->link || !g_links.followingOn)
        return false;
    // The button pressed takes the press whether or not its link leads anywhere.
    followLink(box);
    return true;
}

// A caption is a picture's or a box's (an equation's box tells itself apart on entering) by the
// code that anchors its frame.
int captionKindOf(int kind, TextCode code) {
    if (kind < kSubPictureCaption || kind > kSubEquationCaption)
        return kind;
    return code == kCodeBox ? kSubTableCaption : kSubPictureCaption;
}

// The cell under the pointer of the table being edited becomes current, the cursor where the
// pointer lies in its text.
void enterHitCell(const HitTestState& hit) {
    auto* box = static_cast<BoxObj*>(hit.object);
    if (!box || hit.offset < 0 || hit.offset >= box->cellCount)
        return;
    setCurBox(box);
    g_tableCtx.curCell = hit.offset;
    gotoCellByKey(0);
    placeCursorInCell(hit.cellX, hit.cellY);
}

} // namespace

int pickAtPointer(bool textOnly) {
    int x = 0;
    int y = 0;
    KeyCode key = kKeyMousePress;
    if (g_keyInput.shiftByte == kMouseShiftByte) {
        x = g_keyInput.mouseX;
        y = g_keyInput.mouseY;
    } else {
        if (!runKeyboardPointer(x, y))
            return kHitNone;
        x += g_docView.x;
        y += g_docView.y;
        key = kKeyReturn;
    }
    beginHitTest(x, y);
    const RepaintState saved = g_repaint;
    invalidateView(kRepaintView, nullptr, 0);
    repaintView(false);
    g_repaint = saved;
    HitTestState hit = g_hitTest;
    // The view draws only the main text: in a sub-text or a table's cell the layout places the
    // cursor under the pointer.
    if (hit.kind == kHitNone && g_docWindows.editCtx != kEditMainText) {
        endHitTest(0);
        return placeCursorAtPixel(x, y) ? kHitTextPos : kHitNone;
    }
    if (hit.kind == kHitNone || hit.kind == kHitTextPos || hit.kind == kHitCell || textOnly) {
        endHitTest(0);
        if (textOnly && hit.kind != kHitTextPos)
            return kHitNone;
        if (hit.kind == kHitTextPos && hit.para && hit.offset >= 0)
            setCursor(hit.para, hit.offset);
        else if (hit.kind == kHitCell)
            enterHitCell(hit);
        return hit.kind;
    }
    // An object drawn apart from its code: the code pass finds the code that anchors it.
    if (hit.kind != kHitFrameBeforeLine) {
        g_hitTest.para = nullptr;
        g_hitTest.offset = -1;
        renumberDoc();
        hit = g_hitTest;
    }
    endHitTest(0);
    if (!hit.para || hit.offset < 0)
        return kHitNone;
    setCursor(hit.para, hit.offset);
    if (hit.kind == kHitFrame || hit.kind == kHitFrameBeforeLine) {
        // The code the frame stands in: the record's own owning code may be anything a file said.
        auto* frame = static_cast<FrameObj*>(hit.object);
        if (!followFrameLink(frame))
            dragFrame(frame, paraText(hit.para)[hit.offset], key);
    } else {
        enterSubText(hit.object, captionKindOf(hit.kind, paraText(hit.para)[hit.offset]), kEnterExisting, false);
    }
    return hit.kind;
}

void pointerModeCmd() {
    pickAtPointer(false);
}

} // namespace qel
