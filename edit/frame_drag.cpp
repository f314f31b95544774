#include "edit/frame_drag.h"

#include "base/length_units.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/table_nav.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/input/key_input.h"
#include "ui/objects/frame_dialogs.h"
#include "ui/screen/mode_answers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qel {

namespace {

// How close to a handle or an edge the pointer must be, in pixels.
constexpr int kNearPixels = 2;
// A handle is a square of this side centred on its point.
constexpr int kHandleSide = 6;

int unitsPerPixel() {
    return std::max(g_graphics.unitsPerPixel, 1);
}

// Division rounding towards minus infinity, for view positions above or left of the view.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int16_t toShort(int value) {
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

bool isNear(int px, int py, int x, int y) {
    return std::abs(px - x) <= kNearPixels && std::abs(py - y) <= kNearPixels;
}

bool isCorner(int handle) {
    return handle == kHandleTopLeft || handle == kHandleTopRight || handle == kHandleBottomLeft ||
           handle == kHandleBottomRight;
}

bool isMovable(const FrameObj& frame) {
    return frame.anchorKind == kAnchorPage || frame.anchorKind == kAnchorPaper;
}

// Tables and equations take their size from their contents.
bool isResizable(const FrameObj& frame, int code) {
    if (code != kCodeBox)
        return true;
    const int kind = static_cast<const BoxObj&>(frame).boxKind;
    return kind != kBoxTable && kind != kBoxEquation;
}

// The page the frame stands on: the page of its anchor for a frame placed as a character, else the
// page it was placed on; -1 when it stands on none.
int framePage(const FrameObj& frame) {
    if (frame.anchorKind == kAnchorChar)
        return frame.anchorPage;
    if (frame.page < 0 && frame.page != -1)
        return static_cast<uint16_t>(frame.page) & ~kFramePlaceAgain;
    return frame.page;
}

// The view's y (document units) of a page's top edge.
int pageTopInView(int page) {
    return (page - g_docView.topPage) * g_pageGeom.pageLength - g_docView.topOffset;
}

// The frame's outer top left in view units.
void frameOrigin(const FrameObj& frame, int* x, int* y) {
    const int page = framePage(frame);
    *x = pageXOffset(page) + frame.placedX;
    *y = pageTopInView(page) + g_pageGeom.textTop + frame.placedY;
}

int bandLeft(const FrameBand& b) {
    return std::min(b.x1, b.x2);
}
int bandRight(const FrameBand& b) {
    return std::max(b.x1, b.x2);
}
int bandTop(const FrameBand& b) {
    return std::min(b.y1, b.y2);
}
int bandBottom(const FrameBand& b) {
    return std::max(b.y1, b.y2);
}

void xorRect(int x, int y, int w, int h) {
    if (w > 0 && h > 0)
        vdXorRect(x, y, w, h);
}

void drawHandle(int x, int y) {
    xorRect(x - kHandleSide / 2, y - kHandleSide / 2, kHandleSide, kHandleSide);
}

// The band's outline and handles, XOR-drawn in the document view: drawing it twice leaves the
// view as it was.
void drawRubberBand(const FrameBand& b, bool isLine) {
    pushDrawCtx();
    setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    const int left = bandLeft(b), right = bandRight(b), top = bandTop(b), bottom = bandBottom(b);
    const int width = right - left + 1;
    xorRect(left, top, width, 1);
    if (bottom > top)
        xorRect(left, bottom, width, 1);
    xorRect(left, top + 1, 1, bottom - top - 1);
    if (right > left)
        xorRect(right, top + 1, 1, bottom - top - 1);
    if (isLine) {
        drawHandle((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    } else {
        drawHandle((left + right) / 2, top);
        drawHandle((left + right) / 2, bottom);
        drawHandle(left, (top + bottom) / 2);
        drawHandle(right, (top + bottom) / 2);
        drawHandle(b.x2, b.y1);
        drawHandle(b.x1, b.y2);
    }
    drawHandle(b.x1, b.y1);
    drawHandle(b.x2, b.y2);
    popDrawCtx(0);
}

// Moves every end of a line by (dx, dy) units.
void shiftLine(LineObj& line, int dx, int dy) {
    line.x1 = toShort(line.x1 + dx);
    line.x2 = toShort(line.x2 + dx);
    line.y1 = toShort(line.y1 + dy);
    line.y2 = toShort(line.y2 + dy);
}

// A frame placed on the page or the paper takes the position its band was moved to: the offsets
// from the page's text area (placement kind 2) or from the paper (kind 3), kept inside the page.
void placeMovedFrame(FrameObj& frame, int code, int dx, int dy) {
    const PageSetup& setup = curDocSlot().pageSetup;
    const auto& m = setup.margins;
    int x = frame.placedX + dx;
    int y = frame.placedY + dy;
    int width = getPageWidth() - m[kMarginBinding];
    int height = setup.landscape ? setup.paperWidth : setup.paperLength;
    if (frame.anchorKind == kAnchorPage) {
        width -= m[kMarginLeft] + m[kMarginRight];
        height -= m[kMarginTop] + m[kMarginHeader] + m[kMarginBottom] + m[kMarginFooter];
    } else {
        x += m[kMarginLeft];
        y += m[kMarginTop] + m[kMarginHeader];
    }
    const int fx = std::max(std::min(x, width - frame.outerWidth), 0);
    const int fy = std::max(std::min(y, height - frame.outerHeight), 0);
    if (code == kCodeLine) {
        // The ends are measured in the same system as the offsets, which stand at the smaller x
        // and the smaller y of the two.
        auto& line = static_cast<LineObj&>(frame);
        shiftLine(line, fx - std::min(line.x1, line.x2), fy - std::min(line.y1, line.y2));
    }
    frame.hPos = toShort(fx);
    frame.vPos = toShort(fy);
    frame.page = static_cast<int16_t>(static_cast<uint16_t>(frame.page) | kFramePlaceAgain);
    frame.redraw = 2;
}

// The frame takes the band it was dragged to from `from`. Positions and sizes change by the pixels
// the band's edges moved, so that edges not dragged keep their exact place.
void applyBand(FrameObj& frame, int code, const FrameBand& from, const FrameBand& to, bool moving) {
    const int upp = unitsPerPixel();
    int dx = (bandLeft(to) - bandLeft(from)) * upp;
    int dy = (bandTop(to) - bandTop(from)) * upp;
    if (code == kCodeLine) {
        auto& line = static_cast<LineObj&>(frame);
        const int oldLeft = std::min(line.x1, line.x2), oldTop = std::min(line.y1, line.y2);
        line.x1 = toShort(line.x1 + (to.x1 - from.x1) * upp);
        line.y1 = toShort(line.y1 + (to.y1 - from.y1) * upp);
        line.x2 = toShort(line.x2 + (to.x2 - from.x2) * upp);
        line.y2 = toShort(line.y2 + (to.y2 - from.y2) * upp);
        dx = std::min(line.x1, line.x2) - oldLeft;
        dy = std::min(line.y1, line.y2) - oldTop;
        if (!moving) {
            frame.contentWidth = toShort(std::abs(line.x2 - line.x1) + 1);
            frame.contentHeight = toShort(std::abs(line.y2 - line.y1) + 1);
        }
    } else if (!moving) {
        const int dw = (bandRight(to) - bandLeft(to) - bandRight(from) + bandLeft(from)) * upp;
        const int dh = (bandBottom(to) - bandTop(to) - bandBottom(from) + bandTop(from)) * upp;
        frame.contentWidth = toShort(std::max(frame.contentWidth + dw, 0));
        frame.contentHeight = toShort(std::max(frame.contentHeight + dh, 0));
    }
    if (!moving) {
        calcFrameSize(&frame);
        layoutFrameText(&frame);
        if (code == kCodeBox)
            relayoutAllCells(static_cast<BoxObj*>(&frame));
    }
    if (isMovable(frame))
        placeMovedFrame(frame, code, dx, dy);
    EditState& state = g_editState;
    if (state.cursorPara) {
        relayoutPara(state.cursorPara, 0);
        markPagesDirty(state.cursorPara, 0);
    }
    setDocModified(kDocModified);
    invalidateView(kRepaintView, nullptr, 0);
}

// A box is entered for editing (not after a press away from it); pictures and lines open their
// dialog.
void openFrame(FrameObj* frame, int code, int handle) {
    if (code == kCodeBox) {
        if (handle != kHandleNone)
            enterTable(static_cast<BoxObj*>(frame), 0, 0, false, 0);
        return;
    }
    editFrame(frame, code, 0);
}

} // namespace

int hitFrameHandle(int px, int py, const FrameBand& b, bool isLine) {
    if (isNear(px, py, b.x1, b.y1))
        return kHandleTopLeft;
    if (isNear(px, py, b.x2, b.y2))
        return kHandleBottomRight;
    if (!isLine) {
        if (isNear(px, py, b.x2, b.y1))
            return kHandleTopRight;
        if (isNear(px, py, b.x1, b.y2))
            return kHandleBottomLeft;
        const bool alongX = px >= b.x1 + kNearPixels && px <= b.x2 - kNearPixels;
        const bool alongY = py >= b.y1 + kNearPixels && py <= b.y2 - kNearPixels;
        if (alongX && std::abs(py - b.y1) <= kNearPixels)
            return kHandleTop;
        if (alongX && std::abs(py - b.y2) <= kNearPixels)
            return kHandleBottom;
        if (alongY && std::abs(px - b.x1) <= kNearPixels)
            return kHandleLeft;
        if (alongY && std::abs(px - b.x2) <= kNearPixels)
            return kHandleRight;
    }
    const bool inside = px >= bandLeft(b) - kNearPixels && px <= bandRight(b) + kNearPixels &&
                        py >= bandTop(b) - kNearPixels && py <= bandBottom(b) + kNearPixels;
    return inside ? kHandleMove : kHandleNone;
}

FrameBand getFrameBand(const FrameObj& frame, int code) {
    const int upp = unitsPerPixel();
    int x = 0;
    int y = 0;
    frameOrigin(frame, &x, &y);
    FrameBand band;
    if (code == kCodeLine) {
        // The frame is the line's bounding box.
        const auto& line = static_cast<const LineObj&>(frame);
        const int left = std::min(line.x1, line.x2), top = std::min(line.y1, line.y2);
        band.x1 = floorDiv(x + line.x1 - left, upp);
        band.y1 = floorDiv(y + line.y1 - top, upp);
        band.x2 = floorDiv(x + line.x2 - left, upp);
        band.y2 = floorDiv(y + line.y2 - top, upp);
        return band;
    }
    const auto& m = frame.outerMargins;
    const int width = frame.outerWidth - m[kFrameLeft] - m[kFrameRight];
    const int height = frame.outerHeight - m[kFrameTop] - m[kFrameBottom];
    band.x1 = floorDiv(x + m[kFrameLeft], upp);
    band.y1 = floorDiv(y + m[kFrameTop], upp);
    // The right and bottom edges where the frame's border is drawn.
    band.x2 = std::max(floorDiv(x + m[kFrameLeft] + width, upp), band.x1 + 1);
    band.y2 = std::max(floorDiv(y + m[kFrameTop] + height, upp), band.y1 + 1);
    return band;
}

FrameBand dragFrameHandle(const FrameBand& band, int handle, int px, int py, int aspect, bool isLine) {
    FrameBand b = band;
    if (handle & kHandleLeft)
        b.x1 = px;
    if (handle & kHandleTop)
        b.y1 = py;
    if (handle & kHandleRight)
        b.x2 = px;
    if (handle & kHandleBottom)
        b.y2 = py;
    if (isLine)
        return b;
    int width = b.x2 - b.x1;
    int height = b.y2 - b.y1;
    if (isCorner(handle) && width > 0 && height > 0 && aspect > 0) {
        if (mulDivRound(width, 1000, height) < aspect)
            height = mulDivRound(width, 1000, aspect);
        else
            width = mulDivRound(height, aspect, 1000);
        if (handle & kHandleLeft)
            b.x1 = b.x2 - width;
        else
            b.x2 = b.x1 + width;
        if (handle & kHandleTop)
            b.y1 = b.y2 - height;
        else
            b.y2 = b.y1 + height;
    }
    return b.x1 < b.x2 && b.y1 < b.y2 ? b : band;
}

void dragFrame(FrameObj* frame, int code, int key) {
    if (!frame || isReadOnlyState())
        return;
    if (key == kKeyReturn) {
        openFrame(frame, code, kHandleMove);
        return;
    }
    if (framePage(*frame) < 0 || framePage(*frame) > g_editState.lastPage)
        return;
    const bool isLine = code == kCodeLine;
    const FrameBand start = getFrameBand(*frame, code);
    FrameBand band = start;
    const int aspect = mulDivRound(std::max(start.x2 - start.x1, 1), 1000, std::max(start.y2 - start.y1, 1));
    int handle = kHandleMove;
    bool changed = true;
    int presses = 0;
    bool moving = true;
    int px = g_keyInput.mouseX - g_docView.x;
    int py = g_keyInput.mouseY - g_docView.y;
    // The band after the pointer moved by (dx, dy) to (px, py) with the handle held.
    const auto followPointer = [&](int dx, int dy) {
        if (handle == kHandleMove) {
            if (!isMovable(*frame))
                return;
            band.x1 += dx;
            band.x2 += dx;
            band.y1 += dy;
            band.y2 += dy;
        } else if (handle != kHandleNone && isResizable(*frame, code)) {
            band = dragFrameHandle(band, handle, px, py, aspect, isLine);
        } else {
            return;
        }
        changed = true;
        presses = 3;
    };
    for (;;) {
        const int lastX = px, lastY = py;
        drawRubberBand(band, isLine);
        const KeyCode k = waitKey();
        px = g_keyInput.mouseX - g_docView.x;
        py = g_keyInput.mouseY - g_docView.y;
        drawRubberBand(band, isLine);
        switch (k) {
        case kKeyMousePress:
            handle = hitFrameHandle(px, py, band, isLine);
            if (handle == kHandleNone) {
                // A press away from the frame lets it go and acts where it was made.
                ungetKey(kKeyMousePress);
                return;
            }
            moving = handle == kHandleMove;
            changed = false;
            presses = std::min(presses + 1, 3);
            break;
        case kKeyMouseDrag:
            followPointer(px - lastX, py - lastY);
            break;
        case kKeyMouseRelease:
            // The window system may fold the last motions into the release.
            if (presses > 0 && (px != lastX || py != lastY))
                followPointer(px - lastX, py - lastY);
            if (!changed) {
                openFrame(frame, code, handle);
                return;
            }
            if (presses == 0) {
                handle = kHandleNone;
                break;
            }
            applyBand(*frame, code, start, band, moving);
            return;
        default:
            return;
        }
    }
}

} // namespace qel
