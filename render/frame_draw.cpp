#include "render/frame_draw.h"

#include "base/error_state.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "objects/eqn_format.h"
#include "objects/eqn_script.h"
#include "objects/frame_obj.h"
#include "objects/picture_obj.h"
#include "objects/table_draw.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "render/text_line_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kCaptionGap = 213;
constexpr int kThickHalfWidth = 9;
constexpr int kDoubleHalfWidth = 15;
constexpr int kWhite = 7;
constexpr int kGuideColour = 1;
enum BorderKind : int { kBorderNone = 0, kBorderThin = 1, kBorderThick = 2, kBorderDotted = 3, kBorderDouble = 4 };
// Frame flag of redraw: the frame's drawing was put off to idle time.
constexpr uint8_t kFrameDrawPending = 0x40;

bool onScreen() {
    return g_devScale.mode == kPrintNone;
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

void clearBox(const Box& box) {
    if (onScreen())
        fillDocRectPixels(box.x, box.y, box.w, box.h, g_graphics.current.bg);
}

// A frame whose contents cannot be drawn (a failed picture, or an object nothing draws yet):
// both diagonals of its border box.
void drawCross(const Box& box) {
    drawDocLine(box.x, box.y, box.x + box.w, box.y + box.h, 0);
    drawDocLine(box.x + box.w, box.y, box.x, box.y + box.h, 0);
}

// Draws a picture into its content box, moved left and up by its skips: false when it was not
// drawn (not shown or printed, kept elsewhere, or its file failed).
bool drawPictureObj(PictureObj* picture, const Box& contents) {
    if (picture->fileName[0] == 0 || picture->storageKind == 1)
        return false;
    if (onScreen() ? g_config.get(cfg::kShowPictures) == 0 : !g_printOptions.pictures)
        return false;
    PictureArea area{
        contents.x, contents.y, contents.w, contents.h, contents.x - picture->hSkip, contents.y - picture->vSkip};
    int width = 0, height = 0;
    if (renderPicture(picture, picture->fileName.data(), &width, &height, false, &area))
        return true;
    // A print goes on past a picture it cannot read, whose frame comes out as the window shows
    // it; the job names the picture when it ends.
    if (g_devScale.mode >= kPrintPrinter && (g_errorState.code == kErrNone || g_errorState.code == kErrBadPicture)) {
        notePictureNotPrinted(pictureShownName(*picture));
        g_errorState.code = kErrNone;
    }
    return false;
}

bool frameCodesShown() {
    return onScreen() && (g_config.get(cfg::kMarksShown) & 0x02) != 0;
}

} // namespace

void drawBorderSide(int x1, int y1, int x2, int y2, int side, int kindOrMask, const uint8_t* kinds) {
    const bool screen = isDocView();
    const int mask = kinds ? kindOrMask : 0;
    const bool widen = !kinds && (kindOrMask & 0x80);
    int kind = kinds ? kinds[side] : kindOrMask & 0x7F;
    int pen = 0;
    if (kinds && kind == kBorderNone && screen && g_config.get(cfg::kGuideLines)) {
        kind = kBorderDotted;
        pen = kGuideColour;
    }
    if (kind == kBorderNone && !kinds)
        return;
    if (screen && kind != kBorderThin)
        drawDocLine(x1, y1, x2, y2, kWhite);
    // A shared right or bottom side is the neighbour's left or top side on the screen.
    const bool farSide = side == 1 || side == 3;
    const int edgeBit = 1 << side; // the mask bit of this side's table edge
    if (kinds && screen && farSide && !(mask & edgeBit))
        return;
    const int half = kind == kBorderThick ? kThickHalfWidth : kind == kBorderDouble ? kDoubleHalfWidth : 0;
    int bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    if (y1 == y2 || widen) {
        by1 -= half;
        by2 += half;
    }
    if (x1 == x2 || widen) {
        bx1 -= half;
        bx2 += half;
    }
    switch (kind) {
    case kBorderThin:
        drawDocLine(x1, y1, x2, y2, 0);
        break;
    case kBorderThick:
        fillDocShade(std::min(bx1, bx2), std::min(by1, by2), std::abs(bx2 - bx1), std::abs(by2 - by1), 100, 0);
        break;
    case kBorderDotted:
        fillDocShade(std::min(bx1, bx2), std::min(by1, by2), std::abs(bx2 - bx1), std::abs(by2 - by1),
                     isScreenMode() ? 50 : 110, pen);
        break;
    case kBorderDouble: {
        const bool vertical = x1 == x2 && y1 != y2;
        // The two lines at the band's sides; the inner one lies on the cell's side of the edge.
        int innerAt = vertical ? (side == 0 ? bx2 : bx1) : (side == 2 ? by2 : by1);
        int outerAt = vertical ? (side == 0 ? bx1 : bx2) : (side == 2 ? by1 : by2);
        int from = vertical ? y1 : x1;
        int to = vertical ? y2 : x2;
        int innerFrom = from, innerTo = to, outerFrom = from, outerTo = to;
        if (kinds) {
            // The perpendicular sides of the same cell at the edge's start and end.
            const bool startDouble = kinds[vertical ? 2 : 0] == kBorderDouble;
            const bool endDouble = kinds[vertical ? 3 : 1] == kBorderDouble;
            const bool outside = mask & edgeBit;
            innerFrom += startDouble ? kDoubleHalfWidth : 0;
            innerTo -= endDouble ? kDoubleHalfWidth : 0;
            if (outside) {
                outerFrom -= kDoubleHalfWidth;
                outerTo += kDoubleHalfWidth;
            } else {
                outerFrom += startDouble ? kDoubleHalfWidth : 0;
                outerTo -= endDouble ? kDoubleHalfWidth : 0;
            }
        }
        if (vertical) {
            drawDocLine(innerAt, innerFrom, innerAt, innerTo, 0);
            drawDocLine(outerAt, outerFrom, outerAt, outerTo, 0);
        } else {
            drawDocLine(innerFrom, innerAt, innerTo, innerAt, 0);
            drawDocLine(outerFrom, outerAt, outerTo, outerAt, 0);
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// The frame's border box inside its outer margins and its caption's box, which takes its band
// from the border box by the caption's position; false when the frame shows no caption.
bool placeFrameBoxes(const FrameObj* frame, int outerX, int outerY, Box& border, Box& caption) {
    border = {outerX + frame->outerMargins[kFrameLeft], outerY + frame->outerMargins[kFrameTop],
              frame->outerWidth - frame->outerMargins[kFrameLeft] - frame->outerMargins[kFrameRight],
              frame->outerHeight - frame->outerMargins[kFrameTop] - frame->outerMargins[kFrameBottom]};
    const bool hasCaption = frame->hasCaption && frame->caption && frame->captionBand > 0;
    if (!hasCaption)
        return false;
    const int band = frame->captionBand;
    const int side = frame->sideCaptionWidth;
    switch (frame->captionPos) {
    case 1:
        caption = {border.x, border.y, border.w, band - kCaptionGap};
        border.y += band;
        border.h -= band;
        break;
    case 4:
    case 5:
        caption = {border.x, border.y, side - kCaptionGap, border.h};
        border.x += side;
        border.w -= side;
        break;
    case 6:
    case 7:
        border.w -= side;
        caption = {border.x + border.w + kCaptionGap, border.y, side - kCaptionGap, border.h};
        break;
    default:
        border.h -= band;
        caption = {border.x, border.y + border.h + kCaptionGap, border.w, band - kCaptionGap};
        break;
    }
    return true;
}

// In a hit-test pass a frame is drawn as nothing: a pointer on its caption picks the caption's
// text, anywhere else in its outer rectangle the frame itself.
void hitFrameObj(FrameObj* frame, int outerX, int outerY) {
    if (!isPtrInDocRect(outerX, outerY, outerX + frame->outerWidth - 1, outerY + frame->outerHeight - 1))
        return;
    Box border, caption;
    if (placeFrameBoxes(frame, outerX, outerY, border, caption) &&
        isPtrInDocRect(caption.x, caption.y, caption.x + caption.w - 1, caption.y + caption.h - 1)) {
        recordHit(frame->ownerCode == kCodePicture ? kSubPictureCaption : kSubTableCaption, frame, nullptr, -1);
        return;
    }
    recordHit(kHitFrame, frame, nullptr, -1);
}

} // namespace

int drawFrameObj(FrameObj* frame, int originX, int originY, bool defer) {
    if (!frame)
        return kFrameDrawn;
    const bool screen = onScreen();
    const int outerX = originX + frame->placedX;
    const int outerY = originY + frame->placedY;
    if (g_hitTest.active) {
        hitFrameObj(frame, outerX, outerY);
        return kFrameDrawn;
    }
    if (screen && frame == g_repaint.deferredBox) {
        // The box whose cells are edited is drawn after the main text around it.
        g_repaint.placedBox = frame;
        g_repaint.placedBoxX = originX + g_docView.scrollX;
        g_repaint.placedBoxY = originY + getViewTop();
        return kFrameDrawn;
    }
    if (screen) {
        if (frameCodesShown())
            return kFrameDrawn;
        if (frame->ownerCode != kCodeLine && !isYSpanToDraw(outerY, outerY + frame->outerHeight))
            return kFrameDrawn;
        if (g_repaint.inputSeen && frame->anchorKind != kAnchorChar) {
            frame->redraw |= kFrameDrawPending;
            g_repaint.framesPending = true;
            return kFrameDeferred;
        }
        if (frame->anchorKind != kAnchorChar && frame->wrapKind != kFlowTransparent)
            clearBox({outerX, outerY, frame->outerWidth, frame->outerHeight});
    } else if (!isDocRectInBand(outerX, outerY, outerX + frame->outerWidth, outerY + frame->outerHeight, true)) {
        return kFrameDrawn;
    }
    frame->redraw &= static_cast<uint8_t>(~kFrameDrawPending);

    Box border, caption;
    const bool hasCaption = placeFrameBoxes(frame, outerX, outerY, border, caption);
    const Box contents{border.x + frame->innerMargins[kFrameLeft], border.y + frame->innerMargins[kFrameTop],
                       frame->contentWidth, frame->contentHeight};

    const int savedKind = g_repaint.drawKind;
    if (savedKind != kPendingStrip)
        g_repaint.drawKind = kPendingWholeView;
    if (hasCaption)
        drawParasInRect(frame->caption, 0, caption.y, std::min(caption.h, outerY + frame->outerHeight - caption.y),
                        caption.x, caption.x + caption.w, nullptr);

    bool drawn = true;
    switch (frame->ownerCode) {
    case kCodeLine: {
        // The ends are given where the frame's position is; the frame is their bounding box.
        const auto* line = static_cast<const LineObj*>(frame);
        const int x = outerX - std::min(line->x1, line->x2);
        const int y = outerY - std::min(line->y1, line->y2);
        drawDocLineEx(x + line->x1, y + line->y1, x + line->x2, y + line->y2, line->colour,
                      std::max<int>(line->thickness, 1), line->shade == 0 ? 100 : line->shade);
        break;
    }
    case kCodeBox: {
        const auto* box = static_cast<const BoxObj*>(frame);
        if (box->boxKind == kBoxEquation)
            drawn = drawEqnInArea(frame, contents.x, contents.y, contents.w, contents.h) == kFrameDrawn;
        else
            drawTable(const_cast<BoxObj*>(box), contents.x, contents.y, false, kTableDrawAsAsked);
        break;
    }
    case kCodePicture:
        // A deferred picture is drawn later.
        drawn = defer || drawPictureObj(static_cast<PictureObj*>(frame), contents);
        break;
    default:
        break;
    }
    g_repaint.drawKind = savedKind;

    if (frame->ownerCode != kCodeLine && (!drawn || (frame->flags & kFramePictureBorder))) {
        if (!drawn)
            drawCross(border);
        drawDocRect(border.x, border.y, border.w, border.h, 0);
    }
    return kFrameDrawn;
}

void getFrameContentsOrigin(const FrameObj* frame, int originX, int originY, int* x, int* y) {
    Box border, caption;
    placeFrameBoxes(frame, originX + frame->placedX, originY + frame->placedY, border, caption);
    *x = border.x + frame->innerMargins[kFrameLeft];
    *y = border.y + frame->innerMargins[kFrameTop];
}

void drawEditedBox(BoxObj* box, int originX, int originY, bool whole) {
    if (whole) {
        drawFrameObj(box, originX, originY, false);
        return;
    }
    int x = 0, y = 0;
    getFrameContentsOrigin(box, originX, originY, &x, &y);
    drawTable(box, x, y, false, kTableDrawChanged);
}

void drawFrameIfVisible(FrameObj* frame, int originX, int originY, bool defer) {
    if (!frame)
        return;
    const int top = originY + frame->placedY;
    if (isYSpanToDraw(top, top + frame->outerHeight))
        drawFrameObj(frame, originX, originY, defer);
}

void drawPageFrames(int page, int pageY, int xOffset) {
    const int originY = pageY + g_pageGeom.textTop;
    for (FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame) {
        if (frame->anchorKind == kAnchorChar || frame->page != page)
            continue;
        if (onScreen())
            drawFrameIfVisible(frame, xOffset, originY, false);
        else
            drawFrameObj(frame, xOffset, originY, false);
    }
}

void drawColumnSeparators(int page, int column, int pageY, int xOffset) {
    const PaginationState& state = g_editState.pagination;
    const PageGeometry& geom = g_pageGeom;
    const int top = pageY + geom.textTop, bottom = pageY + geom.textBottom;
    const int columnRight = xOffset + column * state.colPitch + g_editState.colWidth;
    const bool last = column + 1 >= state.colCount;
    if (onScreen())
        clearViewRect(columnRight, top, last ? getViewWidthUnits() : columnRight + state.colGap, bottom);
    if (last) {
        if (onScreen() && geom.pageView && g_docWindows.editCtx == kEditMainText) {
            const int edge = columnRight + curDocSlot().pageSetup.margins[kMarginRight];
            drawDocLine(edge, top, edge, bottom, 0);
        }
        return;
    }
    if (state.colKind == 0)
        return;
    const int x = columnRight + state.colGap / 2;
    // Split around floating frames that cross the separator.
    int from = top;
    for (const FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame) {
        if (frame->anchorKind == kAnchorChar || frame->page != page || frame->wrapKind == kFlowTransparent)
            continue;
        const int fx = xOffset + frame->placedX, fy = top + frame->placedY;
        if (x < fx || x > fx + frame->outerWidth || fy + frame->outerHeight < from)
            continue;
        if (fy > from)
            drawBorderSide(x, from, x, fy, 0, state.colKind);
        from = std::max(from, fy + frame->outerHeight);
    }
    if (from < bottom)
        drawBorderSide(x, from, x, bottom, 0, state.colKind);
}

void drawPaperEdge(int y, int breakKind) {
    if (!onScreen())
        return;
    const PageGeometry& geom = g_pageGeom;
    clearViewRect(0, y - geom.bottomMargin, getViewWidthUnits(), y + geom.topMargin);
    if (breakKind == 255)
        return;
    const PaginationState& state = g_editState.pagination;
    const bool forced = breakKind == kPageEndPageBreak;
    const int pixel = forced ? g_config.get(cfg::kHighlightColours, 0) : g_graphics.current.fg;
    const int step = forced ? 2 : 4;
    int dummy = 0, dotY = y;
    docToDevXY(&dummy, &dotY);
    for (int c = 0; c < state.colCount; ++c) {
        int x1 = g_repaint.textOriginX + c * state.colPitch, x2 = x1 + g_editState.colWidth, y0 = 0;
        docToDevXY(&x1, &y0);
        docToDevXY(&x2, &y0);
        for (int x = x1 - ((x1 % step) + step) % step; x < x2; x += step)
            if (x >= x1)
                vdPoint(x, dotY, pixel);
    }
}

bool clearViewRect(int x1, int y1, int x2, int y2) {
    if (!onScreen() || x2 <= x1 || y2 <= y1)
        return false;
    if (g_repaint.drawKind == kPendingStrip) {
        y1 = std::max(y1, g_repaint.stripTop);
        y2 = std::min(y2, g_repaint.stripBottom);
        if (y2 <= y1)
            return false;
    }
    fillDocRectPixels(x1, y1, x2 - x1, y2 - y1, g_graphics.current.bg);
    return true;
}

void drawPageBorder(int page, int pageY, int xOffset) {
    const PageGeometry& geom = g_pageGeom;
    const PageSetup& setup = curDocSlot().pageSetup;
    if (!geom.pageView || setup.borderLine == 0 || (getPageTable()[page].hiddenItems & 0x08))
        return;
    const int kind = setup.borderLine | 0x80;
    const int left = xOffset - setup.borderGaps[0];
    const int right = xOffset + geom.pageWidth - setup.margins[kMarginLeft] - setup.margins[kMarginRight] -
                      setup.margins[kMarginBinding] + setup.borderGaps[1];
    const int top = pageY + geom.textTop - setup.borderGaps[2];
    const int bottom = pageY + geom.textBottom + setup.borderGaps[3];
    drawBorderSide(left, top, left, bottom, 0, kind);
    drawBorderSide(right, top, right, bottom, 1, kind);
    drawBorderSide(left, top, right, top, 2, kind);
    drawBorderSide(left, bottom, right, bottom, 3, kind);
}

namespace {

// One per program: an equation's error is shown in the one pane the interface above wires in.
EqnMessageDrawer g_eqnMessageDrawer = nullptr;

// Draws the box's equation: in the preview pane centred in the pane (in pixels), cleared first
// and with a separator along its bottom row; elsewhere centred across the box's own width in the
// area (document units). False when the script does not parse.
bool drawEquation(FrameObj* frame, int x, int y, int w, int h, bool pane) {
    pushDrawCtx();
    EqnDrawArea area{x, y, w, h, pane};
    if (pane) {
        // In the document's colours, as the view is drawn.
        setViewport(x, y, w, h);
        DrawState& current = g_graphics.current;
        current.fg = g_config.get(cfg::kTextColour);
        current.bg = g_config.get(cfg::kBackgroundColour);
        current.mode = kDrawCopy;
        vdFillRect(0, 0, w, h, current.bg);
        vdLine(0, h - 1, w - 1, h - 1, current.fg);
        // The equation is centred in the pane above its separator, measured in document units.
        area = {0, 0, w * g_devScale.xDen / std::max(g_devScale.xNum, 1),
                (h - 1) * g_devScale.yDen / std::max(g_devScale.yNum, 1), true};
    }
    const int error = formatEqnObj(static_cast<BoxObj*>(frame), &area);
    if (error && pane && g_eqnMessageDrawer)
        g_eqnMessageDrawer(eqnErrorMessage(error));
    popDrawCtx(0);
    return error == 0;
}

} // namespace

void setEqnMessageDrawer(EqnMessageDrawer drawer) {
    g_eqnMessageDrawer = drawer;
}

int drawEqnInArea(FrameObj* frame, int x, int y, int w, int h) {
    if (!frame || frame->ownerCode != kCodeBox || static_cast<BoxObj*>(frame)->boxKind != kBoxEquation)
        return kFrameNotDrawn;
    // A script that does not parse draws nothing; the box keeps its size.
    drawEquation(frame, x, y, w, h, false);
    return kFrameDrawn;
}

void repaintEqnPreview() {
    if (!g_repaint.equationFrame)
        return;
    // The pane takes the document area above the script's text: below the menu bar, above the
    // first ruler's strip and over the second ruler's column.
    constexpr int kBarSize = 17;
    const int top = (g_config.get(cfg::kScreenElements) & kCfgMenuBar) ? kBarSize : 0;
    const int rulers = g_config.get(cfg::kRulers);
    const int rulerStrip = (rulers & kCfgHorizontalRuler) ? kBarSize : 0;
    const int rulerColumn = (rulers & kCfgVerticalRuler) ? kBarSize : 0;
    int height = g_graphics.statusLineTop - top - rulerStrip;
    if (g_docView.y > top)
        height = std::min(height, g_docView.y - rulerStrip - top);
    const int width = g_docView.width + rulerColumn;
    auto* frame = static_cast<FrameObj*>(g_repaint.equationFrame);
    if (width <= 0 || height <= 1 || frame->ownerCode != kCodeBox)
        return;
    drawEquation(frame, g_docView.x - rulerColumn, top, width, height, true);
}

bool hasPendingFrames() {
    return g_repaint.framesPending;
}

void drawPendingFrames() {
    if (!g_repaint.framesPending)
        return;
    g_repaint.framesPending = false;
    g_repaint.inputSeen = false;
    for (FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame) {
        if (!(frame->redraw & kFrameDrawPending))
            continue;
        frame->redraw &= static_cast<uint8_t>(~kFrameDrawPending);
        // The frame is drawn where its page stands in the view.
        const int pageY = (frame->page - g_docView.topPage) * g_pageGeom.pageLength - g_docView.topOffset;
        pushDrawCtx();
        setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
        drawFrameIfVisible(frame, g_repaint.textOriginX, pageY + g_pageGeom.textTop, false);
        popDrawCtx(0);
    }
}

} // namespace qel
