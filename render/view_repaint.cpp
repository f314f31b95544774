#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/main_text_scope.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "gfx/popup_stack.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/glyph_types.h"
#include "render/frame_draw.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/text_line_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "storage/config.h"

#include <algorithm>
#include <utility>

namespace qel {

DocView g_docView;
RepaintState g_repaint;

namespace {
ViewInvalidateObserver s_invalidateObserver = nullptr;

int unitsPerPixel() {
    return std::max(g_graphics.unitsPerPixel, 1);
}

constexpr int kSeparatorBlankLine = 4;

// Note separator lengths by the page set-up's kind; the blank line ("빈줄") draws none.
int noteSeparatorLength(int kind, int columnWidth) {
    switch (kind) {
    case 0:
        return std::min(3545, columnWidth);
    case 1:
        return std::min(1418, columnWidth);
    case 2:
        return columnWidth / 3;
    case kSeparatorBlankLine:
        return 0;
    default:
        return columnWidth;
    }
}

bool isSmallRepaint() {
    return g_repaint.drawKind <= 3;
}

// While a block is being marked, a repaint from a line (not of the whole view or a scrolled strip)
// ends after the block repaint mark, the highlight below it staying as it was. Like a small repaint
// it may end before the page's last steps, which draw what reaches over its lines.
bool isBlockRepaintLimited() {
    return g_editState.blockMode != kBlockNone && g_editState.blockMark != BlockMark{} &&
           !(g_repaint.drawKind & (kPendingWholeView | kPendingStrip));
}

bool onScreen() {
    return g_devScale.mode == kPrintNone;
}

// The place after (para, line) in its ring; null para at the ring's end.
void stepLine(ParaNode*& para, int& line) {
    if (!nextLineBeforeHead(para, line)) {
        para = nullptr;
        line = 0;
    }
}

void clearView(int x1, int y1, int x2, int y2) {
    clearViewRect(std::max(x1, -g_docView.scrollX - getViewWidthUnits()), std::max(y1, 0), x2,
                  std::min(y2, getViewHeightUnits()));
}

// Whether (para, line) is at or past the cursor's line.
bool reachedCursor(const ParaNode* para, int line) {
    const EditState& e = g_editState;
    if (!e.cursorPara)
        return true;
    return para->number > e.cursorPara->number || (para == e.cursorPara && line >= e.cursorLine);
}

void setStart(ParaNode* para, int line) {
    g_repaint.startPara = para;
    g_repaint.startLine = line;
}

// The text whose pages the view shows: the main text while a box's cells are edited (the box is
// drawn at its place in it), else the text being edited.
ParaNode* viewText() {
    return getEditedBox() ? curDocSlot().paraList : g_editState.curText;
}

// Marks made in the text of the box whose cells are edited, rather than in the main text around
// it (which is edited through a MainTextScope meanwhile).
bool isBoxTextMark() {
    return getEditedBox() && g_editState.curText != curDocSlot().paraList;
}

} // namespace

int pageXOffset(int page) {
    const PageGeometry& geom = g_pageGeom;
    int x = geom.viewLeft - g_docView.scrollX;
    if (geom.pageView && (getPageTable()[page].pageNumber & 1))
        x += curDocSlot().pageSetup.margins[kMarginBinding];
    return x;
}

void resetDocView() {
    g_docView = DocView{};
    g_repaint = RepaintState{};
    s_invalidateObserver = nullptr;
}

int getViewHeightUnits() {
    return g_docView.height * unitsPerPixel();
}

int getViewWidthUnits() {
    return g_docView.width * unitsPerPixel();
}

int getViewTop() {
    return g_docView.topPage * g_pageGeom.pageLength + g_docView.topOffset;
}

void setViewTop(int top) {
    const int length = std::max(g_pageGeom.pageLength, 1);
    // Above the first page the view shows blank paper: the offset goes negative instead.
    g_docView.topPage = top < 0 ? 0 : top / length;
    g_docView.topOffset = top - g_docView.topPage * length;
}

void setViewInvalidateObserver(ViewInvalidateObserver observer) {
    s_invalidateObserver = observer;
}

bool isRepaintPending() {
    return g_repaint.pending != 0;
}

void clearRepaintPending() {
    g_repaint.pending = 0;
}

void drawViewGlyph(const ViewGlyph& draw) {
    GraphicsState& g = g_graphics;
    pushDrawCtx();
    setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    narrowClipRows(draw.lineTop, draw.lineHeight);
    sendClip();
    g.current.mode = kDrawTransparent;
    if (draw.erased > kFirstCharCode && draw.erasedShape) {
        // The old glyph drawn again in the paper's colour takes away exactly its own ink.
        const GlyphShape old = glyphShapeOf(*draw.erasedShape);
        int& slot = g.docColours[static_cast<std::size_t>(old.colour & 7)];
        const int saved = slot;
        slot = g_config.get(cfg::kBackgroundColour);
        drawCharGlyph(draw.erased, &old, draw.x, draw.y);
        slot = saved;
    }
    const GlyphShape glyph = glyphShapeOf(*draw.shape);
    drawCharGlyph(draw.code, &glyph, draw.x, draw.y);
    popDrawCtx(0);
}

bool isYSpanToDraw(int top, int bottom) {
    if (top >= getViewHeightUnits() || bottom < 0 || bottom < top)
        return false;
    if (g_repaint.drawKind == kPendingStrip) {
        const int widen = onScreen() ? unitsPerPixel() : 0;
        return bottom >= g_repaint.stripTop - widen && top <= g_repaint.stripBottom + widen;
    }
    return true;
}

namespace {

void repaintStrip(int kind, int pixels) {
    RepaintState& r = g_repaint;
    const int viewHeight = g_docView.height;
    pixels = std::clamp(pixels, 0, viewHeight);
    const int topPixel = kind == kRepaintStripTop ? 0 : viewHeight - pixels;
    pushDrawCtx();
    DrawState savedViewport;
    saveDocViewport(&savedViewport);
    setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    const int clipTop = std::max(topPixel - 2, 0);
    setDrawClip(0, clipTop, g_docView.width, topPixel + pixels - clipTop);
    r.stripTop = topPixel * unitsPerPixel();
    r.stripBottom = (topPixel + pixels) * unitsPerPixel();
    r.pending = kPendingStrip;
    setStart(viewText(), 0);
    repaintView(false);
    r.pending = 0;
    restoreDocViewport(&savedViewport);
    popDrawCtx(0);
}

} // namespace

void invalidateView(int kind, ParaNode* para, int line) {
    if (s_invalidateObserver)
        s_invalidateObserver(kind, para, line);
    RepaintState& r = g_repaint;
    if (!g_docView.shown || g_docWindows.editCtx == kEditLayoutOnly || r.suppressCount > 0)
        return;
    ++r.invalidateCount;
    ++g_editState.highlightRepaint; // block marking counts the requests of its round
    r.lastKind = kind;
    if (kind == kRepaintStripTop || kind == kRepaintStripBottom) {
        if (g_graphics.macroRepeating || getEditedBox()) {
            kind = kRepaintView;
        } else if (r.pending) {
            const bool manyColumns = getPageColumnCount(g_docView.topPage) > 1;
            if (!g_editState.blockMode || kind == kRepaintStripTop || r.pending > kRepaintPending || manyColumns) {
                kind = kRepaintView;
            } else {
                repaintView(false);
            }
        }
        if (kind != kRepaintView) {
            repaintStrip(kind, line);
            return;
        }
    }
    if (kind & (kRepaintView | kRepaintViewRulers | kRepaintViewBackground)) {
        r.pending |= kPendingWholeView | (kind & kPendingClear);
        r.rulersPending = r.rulersPending || (kind & kRepaintViewRulers);
        setStart(viewText(), 0);
        return;
    }
    if (!para)
        return;
    if (isBoxTextMark()) {
        r.boxMarked = true;
        r.pending |= static_cast<uint8_t>(kind & 0x07);
        return;
    }
    if (!r.pending) {
        setStart(para, line);
    } else {
        if (r.startPara != para)
            r.pending |= kPendingManyParas;
        if (r.startPara && (para->number < r.startPara->number || (para == r.startPara && line < r.startLine)))
            setStart(para, line);
        else if (!r.startPara)
            setStart(para, line);
    }
    r.pending |= static_cast<uint8_t>(kind & 0x07);
}

void moveRepaintMark(ParaNode* from, ParaNode* to) {
    RepaintState& r = g_repaint;
    if (r.pending && r.startPara == from)
        setStart(to, 0);
}

namespace {

// Each line of the page's first `columns` columns, column by column: `visit(column, para, line)`;
// true from it ends the walk, and is returned.
template <class Visit>
bool forEachLineOfColumns(const PageRec& record, int columns, Visit visit) {
    for (int c = 0; c < columns; ++c) {
        const ColumnRec& column = record.columns[static_cast<std::size_t>(c)];
        ParaNode* para = column.firstPara;
        int line = column.firstLine;
        while (column.lastPara && para) {
            if (visit(c, para, line))
                return true;
            if (para == column.lastPara && line == column.lastLine)
                break;
            stepLine(para, line);
        }
    }
    return false;
}

// The parts of objects placed as characters that reach past their lines' ends, over the columns,
// gaps and margins right of them, for the page's first `columns` columns: drawn once all of the
// page's columns stand.
void drawFramesPastColumns(const PageRec& record, int textTop, int xOffset, int columns) {
    const PaginationState& state = g_editState.pagination;
    forEachLineOfColumns(record, columns, [&](int c, ParaNode* para, int line) {
        const int columnX = xOffset + c * state.colPitch;
        const int rightClip = c + 1 >= state.colCount ? getViewWidthUnits() : columnX + g_editState.colWidth;
        drawFramesPastLine(para, line, textTop + getLineRec(para, line)->y, columnX, rightClip);
        return false;
    });
}

// A line drawn on its own clears its rows from `left` to `right` between `top` and `bottom`
// (document units): the parts of the objects of the columns left of its own, `column`, that reach
// over them are drawn there again, as the whole page draws them over the line.
void drawFramesPastColumnsOver(const PageRec& record, int textTop, int xOffset, int column, int left, int top,
                               int right, int bottom) {
    if (column <= 0)
        return;
    bottom = std::min(bottom, getViewHeightUnits());
    docToDevXY(&left, &top);
    docToDevXY(&right, &bottom);
    pushDrawCtx();
    DrawState& c = g_graphics.current;
    left = std::max(left, c.clipX);
    top = std::max(top, c.clipY);
    right = std::min(right, c.clipX + c.clipW);
    bottom = std::min(bottom, c.clipY + c.clipH);
    if (right > left && bottom > top) {
        setDrawClip(left, top, right - left, bottom - top);
        drawFramesPastColumns(record, textTop, xOffset, column);
    }
    popDrawCtx(0);
}

} // namespace

bool drawPageFrom(int pageY, bool stopOnKey, LinePos position, int xOffset) {
    RepaintState& r = g_repaint;
    const PageGeometry& geom = g_pageGeom;
    const PageSetup& setup = curDocSlot().pageSetup;
    const int page = position.page;
    PageRec& record = getPageTable()[page];
    calcPageColumns(page);
    const PaginationState& state = g_editState.pagination;
    const int columnWidth = g_editState.colWidth;
    const int textTop = pageY + geom.textTop;
    const int textBottom = pageY + geom.textBottom;
    const bool screen = onScreen();
    r.textOriginX = xOffset;
    r.textOriginY = textTop;
    r.drawingPageNumber = record.pageNumber;
    r.drawingSubText = false;
    if (!screen)
        drawPageFrames(page, pageY, xOffset);

    // A repaint that may end after any line draws over each line what the page draws last.
    const bool endsAnyLine = screen && (isSmallRepaint() || isBlockRepaintLimited());
    for (int c = position.column; c < state.colCount; ++c) {
        const ColumnRec& column = record.columns[static_cast<std::size_t>(c)];
        const int columnX = xOffset + c * state.colPitch;
        const bool lastColumn = c + 1 >= state.colCount;
        const int rightClip = screen && lastColumn ? getViewWidthUnits() : columnX + columnWidth;
        const int noteTop = column.noteHeight > 0 ? textBottom - column.noteHeight : textBottom;
        if (screen && !isSmallRepaint())
            clearView(columnX, textTop + column.filled, rightClip, noteTop);
        ParaNode* para = c == position.column && position.para ? position.para : column.firstPara;
        int line = c == position.column && position.para ? position.line : column.firstLine;
        // The bottom of the line drawn before in this column; a line above the view has a
        // negative one.
        bool afterLine = false;
        int previousBottom = 0;
        ParaNode* lastDrawn = nullptr;
        int lastDrawnLine = 0;
        while (column.lastPara && para) {
            if (screen && isBlockRepaintLimited() && isPastBlockMark(para->number, line)) {
                r.pending = 0;
                return false;
            }
            const LineRec* lineRecord = getLineRec(para, line);
            const int top = textTop + lineRecord->y;
            const int spaceAbove = line == 0 ? getParaShapeOf(para).spaceAbove : 0;
            if (screen && afterLine)
                clearView(columnX, previousBottom, rightClip, top - spaceAbove);
            previousBottom = screen ? drawTextLine(para, line, top, columnX, rightClip)
                                    : drawPrintLine(para, line, top, columnX, rightClip);
            if (screen)
                ++r.linesDrawn;
            if (endsAnyLine)
                drawFramesPastColumnsOver(record, textTop, xOffset, c, columnX, top - spaceAbove,
                                          std::min(columnX + lineRecord->rightLimit, rightClip), previousBottom);
            afterLine = true;
            lastDrawn = para;
            lastDrawnLine = line;
            const bool columnEnd = para == column.lastPara && line == column.lastLine;
            const bool paraEnd = line + 1 >= para->lineCount;
            ParaNode* nextPara = para;
            int nextLine = line;
            stepLine(nextPara, nextLine);
            if (nextPara)
                setStart(nextPara, nextLine);
            if (screen) {
                if (r.drawKind == kRepaintFromLine || (isSmallRepaint() && paraEnd)) {
                    r.pending = 0;
                    return false;
                }
                if (stopOnKey) {
                    if (isKeyWaiting()) {
                        r.inputSeen = true;
                        return true;
                    }
                    if (r.inputSeen && reachedCursor(para, line) && r.lastKind <= 3)
                        return true;
                }
            } else if (g_errorState.code != 0) {
                return true;
            }
            if (columnEnd || !nextPara)
                break;
            para = nextPara;
            line = nextLine;
        }
        // The gap below the column's last line belongs to the height the column fills.
        if (screen && !isSmallRepaint() && afterLine)
            clearView(columnX, previousBottom, rightClip, textTop + column.filled);
        // A pick below the column's last line takes that line.
        if (g_hitTest.active && g_hitTest.kind == kHitNone && lastDrawn &&
            isPtrInDocRect(columnX, textTop, rightClip, noteTop - 1)) {
            int x = 0, y = 0;
            getPtrDocXY(&x, &y);
            recordHit(kHitTextPos, nullptr, lastDrawn, findIndexAtX(lastDrawn, lastDrawnLine, x - columnX));
        }
        if (!screen || !isSmallRepaint()) {
            if (!screen || r.drawKind > 15)
                drawColumnSeparators(page, c, pageY, xOffset);
            if (column.noteHeight > 0 && column.notePara) {
                const int separatorY = noteTop - setup.footnoteGaps[1];
                const int separatorLength = noteSeparatorLength(setup.footnoteSeparator, columnWidth);
                if (separatorLength > 0)
                    drawDocLine(columnX, separatorY, columnX + separatorLength, separatorY, 0);
                const int noteKind = column.note && column.note->kind == kEndnote ? kSubEndnote : kSubFootnote;
                drawParasInRect(column.notePara, column.noteLine, noteTop, column.noteHeight, columnX,
                                columnX + columnWidth, column.note, noteKind, column.note);
            }
        }
    }

    if (screen && !isSmallRepaint())
        drawFramesPastColumns(record, textTop, xOffset, state.colCount);

    if (!(screen && isSmallRepaint())) {
        const bool lastPage = page >= g_editState.lastPage;
        if (screen) {
            clearView(xOffset - geom.viewLeft, pageY, getViewWidthUnits(), textTop);
            const int bandBottom =
                lastPage ? std::max(getViewHeightUnits(), pageY + geom.pageLength) : pageY + geom.pageLength;
            const int lastNoteBottom = textBottom;
            clearView(xOffset - geom.viewLeft, lastNoteBottom, getViewWidthUnits(), bandBottom);
        }
        drawHeadersFooters(page, pageY, xOffset, true, true);
        if (lastPage && g_editState.endnotes)
            drawEndnotePage(page, pageY, xOffset);
        if (screen && !geom.pageView) {
            drawPaperEdge(pageY, page == 0 ? 255 : getPageTable()[page - 1].endKind);
            drawPaperEdge(pageY + geom.pageLength, record.endKind);
        }
        if (screen)
            drawPageFrames(page, pageY, xOffset);
        if (page > 0)
            drawPageBorder(page - 1, pageY - geom.pageLength, xOffset);
        drawPageBorder(page, pageY, xOffset);
    }
    return false;
}

namespace {

// Draws the marked pages of the text the view shows, from the repaint start to the bottom of the
// view; true when a waiting key interrupted it.
bool drawMarkedPages(bool stopOnKey) {
    RepaintState& r = g_repaint;
    GraphicsState& g = g_graphics;
    if (r.pending & kPendingClear) {
        vdFillRect(0, 0, g_docView.width, g_docView.height, g.current.bg);
        r.pending &= static_cast<uint8_t>(~kPendingClear);
        r.drawKind = r.pending;
    }
    const PageGeometry& geom = g_pageGeom;
    if (!r.startPara)
        setStart(g_editState.curText, 0);
    LinePos position = makeTextPos(r.startPara, r.startLine);
    findPosPage(position);
    const int viewHeight = getViewHeightUnits();
    int page = position.page;
    if (page < g_docView.topPage) {
        // Marks above the view: drawing starts with the first visible page.
        page = g_docView.topPage;
        position = LinePos{};
        position.page = static_cast<int16_t>(page);
    }
    int pageY = (page - g_docView.topPage) * geom.pageLength - g_docView.topOffset;
    r.inputSeen = r.inputSeen && stopOnKey;
    while (r.pending != 0 && pageY < viewHeight && page <= g_editState.lastPage) {
        if (position.page != page) {
            position = LinePos{};
            position.page = static_cast<int16_t>(page);
        }
        if (!position.para) {
            const ColumnRec& first = getPageTable()[page].columns[0];
            position.para = first.firstPara;
            position.line = first.firstLine;
            position.column = 0;
        }
        if (pageY + geom.pageLength > 0 && drawPageFrom(pageY, stopOnKey, position, pageXOffset(page)))
            return true;
        ++page;
        pageY += geom.pageLength;
        if (page > g_editState.lastPage && g_editState.pagination.pending && pageY < viewHeight)
            paginateUpTo(-1, false);
    }
    if (r.pending != 0 && pageY < viewHeight && (r.pending & (kPendingWholeView | kPendingStrip)))
        clearView(-getViewWidthUnits(), pageY, getViewWidthUnits(), viewHeight);
    return false;
}

// While a box's cells are edited: the main text around the box where it is marked, then the box
// at its place, whole after the main text was drawn or the box changed size, else only the cells
// whose state changed. True when a waiting key interrupted the main text.
bool repaintAroundEditedBox(BoxObj* box, bool stopOnKey) {
    RepaintState& r = g_repaint;
    const bool mainMarked = r.startPara || (r.pending & (kPendingWholeView | kPendingStrip | kPendingClear));
    if (mainMarked) {
        MainTextScope mainText;
        r.deferredBox = box;
        const bool interrupted = drawMarkedPages(stopOnKey);
        r.deferredBox = nullptr;
        if (interrupted)
            return true;
    }
    TableCtx& table = g_tableCtx;
    if (r.placedBox == box) {
        const bool whole = mainMarked || (table.redrawBits & (kTableRedrawSize | kTableRedrawAll));
        drawEditedBox(box, r.placedBoxX - g_docView.scrollX, r.placedBoxY - getViewTop(), whole);
        if (box == table.box)
            table.redrawBits = 0;
    }
    return false;
}

} // namespace

int repaintView(bool stopOnKey) {
    RepaintState& r = g_repaint;
    if (openPopupCount() > 0 || !g_docView.shown)
        return 0;
    if (r.pending == 0)
        return 0;
    GraphicsState& g = g_graphics;
    const int savedFg = g.current.fg, savedBg = g.current.bg;
    g_devScaleSource.mode = kPrintNone;
    setDevScale();
    pushDrawCtx();
    if (r.pending != kPendingStrip)
        setDocViewport(g_docView.x, g_docView.y, g_docView.width, g_docView.height);
    g.current.fg = g_config.get(cfg::kTextColour);
    g.current.bg = g_config.get(cfg::kBackgroundColour);
    g.current.mode = kDrawCopy;
    r.drawKind = r.pending;

    bool interrupted = false;
    const uint8_t context = g_docWindows.editCtx;
    if (BoxObj* box = getEditedBox())
        interrupted = repaintAroundEditedBox(box, stopOnKey);
    else if (g_editState.curText && (context == kEditMainText || context == kEditSubText))
        interrupted = drawMarkedPages(stopOnKey);
    if (!interrupted) {
        r.pending = 0;
        r.inputSeen = false;
        r.startPara = nullptr;
        r.boxMarked = false;
    }
    popDrawCtx(0);
    g.current.fg = savedFg;
    g.current.bg = savedBg;
    if (!interrupted && std::exchange(r.rulersPending, false))
        drawDocRulers();
    return 0;
}

namespace {

// The current cell of the edited box as it was last drawn: its rectangle in the view (document
// units); null when the box was not drawn yet.
const CellRec* findEditedCell(int* x, int* y) {
    const BoxObj* box = getEditedBox();
    const RepaintState& r = g_repaint;
    if (!box || r.placedBox != box || !box->cells)
        return nullptr;
    const int cell = box == g_tableCtx.box ? g_tableCtx.curCell : 0;
    if (cell < 0 || cell >= box->cellCount)
        return nullptr;
    getFrameContentsOrigin(box, r.placedBoxX - g_docView.scrollX, r.placedBoxY - getViewTop(), x, y);
    const CellRec& rec = box->cells[cell];
    *x += rec.x;
    *y += rec.y;
    return &rec;
}

} // namespace

bool getEditedCellTextOrigin(int* x, int* y) {
    const CellRec* cell = findEditedCell(x, y);
    if (!cell)
        return false;
    *x += getEditedBox()->cellMargins[kFrameLeft];
    *y += getCellTextTop(*cell);
    return true;
}

bool getEditedCellRect(int* x, int* y, int* w, int* h) {
    const CellRec* cell = findEditedCell(x, y);
    if (!cell)
        return false;
    *w = cell->width;
    *h = cell->height;
    return true;
}

void repaintFromCursor() {
    invalidateView(kRepaintFromLine, g_editState.cursorPara, g_editState.cursorLine);
    if (!(g_repaint.pending & kPendingWholeView))
        repaintView(true);
}

bool isLineUnderFramesPast(ParaNode* para, int line) {
    // Only the main text stands in the pages' columns.
    if (g_docWindows.editCtx != kEditMainText)
        return false;
    // Finding the line's page makes that page's column geometry current: the current one stays.
    const PaginationState& state = g_editState.pagination;
    const PageColumns current{state.colCount, state.colKind, state.colGap, g_editState.colWidth, state.colPitch};
    LinePos position = makeTextPos(para, line);
    searchPageTable(position);
    usePageColumns(current);
    if (position.column <= 0 || position.page < 0 || position.page > g_editState.lastPage)
        return false;
    const PageRec& record = getPageTable()[position.page];
    const int columnWidth = getPageColumns(position.page).width;
    const LineRec* lineRecord = getLineRec(para, line);
    const int top = lineRecord->y - (line == 0 ? getParaShapeOf(para).spaceAbove : 0);
    const int bottom = lineRecord->y + getLineHeight(para, line) + std::max(getLineGap(para, line), 0);
    return forEachLineOfColumns(record, position.column, [&](int, ParaNode* other, int otherLine) {
        const LineRec* otherRecord = getLineRec(other, otherLine);
        // The objects stand in the line's rows and in the gap below them, as far as they reach.
        const int otherBottom = otherRecord->y + std::max<int>(getLineHeight(other, otherLine), otherRecord->tallest) +
                                std::max(getLineGap(other, otherLine), 0);
        return otherRecord->y < bottom && otherBottom > top && reachesPastColumn(other, otherLine, columnWidth);
    });
}

int printPage(int page) {
    const PageGeometry saved = g_pageGeom;
    usePageViewGeometry();
    const PageSetup& setup = curDocSlot().pageSetup;
    int xOffset = setup.margins[kMarginLeft];
    if (getPageTable()[page].pageNumber & 1)
        xOffset += setup.margins[kMarginBinding];
    LinePos position;
    position.page = static_cast<int16_t>(page);
    const ColumnRec& first = getPageTable()[page].columns[0];
    position.para = first.firstPara;
    position.line = first.firstLine;
    const int savedKind = g_repaint.drawKind;
    g_repaint.drawKind = kPendingWholeView;
    const bool stopped = drawPageFrom(0, false, position, xOffset);
    g_repaint.drawKind = savedKind;
    g_pageGeom = saved;
    return stopped || g_errorState.code != 0 ? 0 : 1;
}

} // namespace qel
