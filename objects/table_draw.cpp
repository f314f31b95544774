/*
 * Paints the cells of a box and answers pointer picks with the same walk: drawTable settles the
 * mode, clears what a shrunken table left behind and hands the cells one by one to drawCell. On
 * the screen the marks of a cell tell what it already shows, so a changed-only pass can skip it,
 * and drawCell updates them as it goes. Fill, shade, text, inversion and borders go down in that
 * order. The selection and the last drawn size come from g_tableCtx.
 */
#include "objects/table_draw.h"

#include "core/bridge/doc_ui_hooks.h"
#include "gfx/graphics.h"
#include "objects/table_ctx.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/frame_draw.h"
#include "render/hit_test.h"
#include "render/text_line_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"

#include <algorithm>

namespace qel {

namespace {

constexpr uint8_t kBlockShown = kCellSelected | kCellShownBlock;
constexpr uint8_t kDrawMarks = kCellSelected | kCellRedraw | kCellShownBlock;
constexpr int kMaskLeft = 1;
constexpr int kMaskRight = 2;
constexpr int kMaskTop = 4;
constexpr int kMaskBottom = 8;

// One pixel in document units at the current scale, at least 1.
int unitsPerDot() {
    // The doubling can overshoot: if 5 units were enough for a pixel, the answer is 8. At a scale
    // where no step reaches a pixel the bound ends the loop at 16384.
    int dot = 1;
    while (docToDevX(dot) < 1 && dot < 10000)
        dot *= 2;
    return dot;
}

// What a smaller table no longer covers is cleared: the strip right of its new width and the strip
// below its new height, each widened by a dot before and two after.
void eraseShrunkArea(const BoxObj& box, int x, int y) {
    const TableCtx& table = g_tableCtx;
    const int dot = unitsPerDot();
    const int bg = g_graphics.current.bg;
    const int oldWidth = table.drawnWidth;
    const int oldHeight = table.drawnHeight;
    // With a drawn width of 1000, a new width of 800 and a dot of 4, the strip starts at x + 796
    // and is 212 wide, so it ends at x + 1008. It takes the larger of the two heights, which
    // covers the corner when both sizes shrink.
    if (box.contentWidth < oldWidth)
        fillDocRectPixels(x + box.contentWidth - dot, y - dot, oldWidth - box.contentWidth + 3 * dot,
                          std::max<int>(oldHeight, box.contentHeight) + 3 * dot, bg);
    if (box.contentHeight < oldHeight)
        fillDocRectPixels(x - dot, y + box.contentHeight - dot, std::max<int>(oldWidth, box.contentWidth) + 3 * dot,
                          oldHeight - box.contentHeight + 3 * dot, bg);
}

} // namespace

void drawCell(BoxObj* box, int index, int x, int y, int mode) {
    CellRec& cell = box->cells[index];
    if (!cell.live)
        return;
    const TableCtx& table = g_tableCtx;
    const bool screen = isScreenMode() && g_devScale.mode == kPrintNone;
    const bool edited = box == table.box;
    const int left = x + cell.x;
    const int top = y + cell.y;
    const int right = left + cell.width;
    const int bottom = top + cell.height;
    if (g_hitTest.active) {
        // A pick in the cell takes the cell and where in it the pointer lies.
        if (isPtrInDocRect(left, top, right - 1, bottom - 1)) {
            recordHit(kHitCell, box, nullptr, index);
            // These hide the parameters of the same names; left and top were worked out from the
            // parameters before, so the stored point is relative to the cell's own corner.
            int x = 0, y = 0;
            getPtrDocXY(&x, &y);
            g_hitTest.cellX = x - left;
            g_hitTest.cellY = y - top;
        }
        return;
    }
    if (screen) {
        const uint8_t state = edited && table.blockActive && (cell.marks & kCellSelected) ? kBlockShown : 0;
        // The block rectangle is inclusive, hence the - 1: a cell at 0 with width 500 ends at 499.
        if (state && (cell.x < table.blockX1 || cell.y < table.blockY1 || right - x - 1 > table.blockX2 ||
                      bottom - y - 1 > table.blockY2))
            g_tableCtx.blockRectangular = false;
        // A cell already shown inverted has marks 0x12 equal to state 0x12 and is skipped. The
        // current cell is painted even when its marks agree.
        if (mode == kTableDrawChanged && cell.marks == state && !(edited && index == table.curCell))
            return;
        // Marks 0x12 with state 0 become 0x08, and a newly selected cell gets 0x1A; either way the
        // redraw bit forces the fill below. It is set before the span test, so a cell outside the
        // span keeps it for a later pass.
        if ((cell.marks | state) & kDrawMarks)
            cell.marks = static_cast<uint8_t>((state | kCellRedraw) & kDrawMarks);
        else
            cell.marks = state & kDrawMarks;
        if (!isYSpanToDraw(top, bottom))
            return;
    } else if (!isDocRectInBand(left, top, right, bottom, true)) {
        return;
    }

    const int marginTop = box->cellMargins[kFrameTop];
    const int marginHeight = marginTop + box->cellMargins[kFrameBottom];
    // With a height of 1000, content of 600 and margins of 50 above and below, centring is 200:
    // the text starts 250 below the cell's top and has 700 left.
    int centring = 0;
    if (cell.centred && cell.contentHeight < cell.height)
        centring = (cell.height - cell.contentHeight) / 2;
    const int textLeft = left + box->cellMargins[kFrameLeft];
    const int textRight = right - 1 - box->cellMargins[kFrameRight];
    const int textTop = top + marginTop + centring;
    const int textHeight = cell.height - marginHeight - centring;

    const bool shaded = cell.shading > 0;
    if (screen && (shaded || mode == kTableDrawAll || (cell.marks & kCellRedraw))) {
        fillDocRectPixels(left, top, cell.width, cell.height, g_graphics.current.bg);
        cell.marks &= static_cast<uint8_t>(~kCellRedraw);
    }
    // The shade goes under the text: on the screen the text of a shaded cell is then drawn without
    // clearing its lines and the space below them, which an unshaded cell's text does clear. An
    // unshaded cell has no shade to draw after its text.
    if (shaded)
        fillDocShade(left, top, cell.width, cell.height, cell.shading, cell.colour);
    if (cell.text) {
        const bool savedFilled = g_repaint.bandFilled;
        g_repaint.bandFilled = shaded || !screen;
        drawParasInRect(cell.text, 0, textTop, textHeight, textLeft, textRight, nullptr);
        endLineDraw(); // the next cell draws outside this text's line band
        g_repaint.bandFilled = savedFilled;
    }
    // Inverting twice would restore the plain look. A selected mark was set above together with
    // the redraw bit, so the fill has run and the inversion lands on a freshly painted cell.
    if (screen && (cell.marks & kCellSelected)) {
        int x1 = left, y1 = top, x2 = right, y2 = bottom;
        docToDevXY(&x1, &y1);
        docToDevXY(&x2, &y2);
        vdXorRect(x1, y1, x2 - x1, y2 - y1);
    }

    int mask = 0;
    mask |= cell.x == 0 ? kMaskLeft : 0;
    mask |= cell.x + cell.width == box->contentWidth ? kMaskRight : 0;
    mask |= cell.y == 0 ? kMaskTop : 0;
    mask |= cell.y + cell.height == box->contentHeight ? kMaskBottom : 0;
    const uint8_t* kinds = cell.borders.data();
    drawBorderSide(left, top, left, bottom, 0, mask, kinds);
    drawBorderSide(right, top, right, bottom, 1, mask, kinds);
    drawBorderSide(left, top, right, top, 2, mask, kinds);
    drawBorderSide(left, bottom, right, bottom, 3, mask, kinds);
    if (cell.diagonals & 0x01)
        drawDocLine(left, top, right, bottom, 0);
    if (cell.diagonals & 0x02)
        drawDocLine(left, bottom, right, top, 0);
}

int drawTable(BoxObj* box, int x, int y, bool interruptible, int mode) {
    if (!box || !box->cells)
        return 0;
    TableCtx& table = g_tableCtx;
    const bool screen = isScreenMode() && g_devScale.mode == kPrintNone;
    if (screen && !g_hitTest.active && box == table.box && table.cellMode) {
        if (table.redrawBits & (kTableRedrawSize | kTableRedrawAll))
            eraseShrunkArea(*box, x, y);
        table.drawnWidth = box->contentWidth;
        table.drawnHeight = box->contentHeight;
    }
    // For other boxes kTableDrawAsAsked goes through to drawCell, where no cell is skipped by its
    // marks and, on the screen, only shaded cells and those with the redraw bit are filled.
    if (mode == kTableDrawAsAsked && box == table.box && table.cellMode)
        mode = g_repaint.drawKind < kPendingStrip ? kTableDrawChanged : kTableDrawAll;
    for (int i = 0; i < box->cellCount; ++i) {
        // A stopped pass leaves relayout and repaintOnLeave as they were; the cells not reached
        // keep their marks for the next pass.
        if (interruptible && isKeyWaiting())
            return 1;
        drawCell(box, i, x, y, mode);
    }
    if (g_hitTest.active)
        return 0;
    if (g_repaint.drawKind >= kPendingStrip)
        table.repaintOnLeave = std::min(table.repaintOnLeave + 1, 2);
    box->relayout = 0;
    return 0;
}

} // namespace qel
