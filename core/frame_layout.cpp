#include "core/frame_layout.h"

#include "core/bridge/editor_services.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/footnote_areas.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/page_setup.h"
#include "render/view_services.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace qel {

namespace {

constexpr uint32_t kFrameCodeMask = 1u << kCodeBox | 1u << kCodePicture | 1u << kCodeLine;
// Text beside a frame needs at least this much room.
constexpr int kMinFlowRoom = 360;
constexpr int kMinFrameContentWidth = 360;

PaginationState& pagination() {
    return g_editState.pagination;
}

bool isFrameCode(TextCode unit) {
    return unit == kCodeBox || unit == kCodePicture || unit == kCodeLine;
}

bool isMarkedForPlacing(const FrameObj& frame) {
    return frame.page < 0;
}

int countFrames() {
    int count = 0;
    for (const FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame)
        ++count;
    return count;
}

// The note area at a column's bottom with the separator's spaces.
int getNoteReserve(int page, int column) {
    const ColumnRec& record = getPageTable()[page].columns[static_cast<std::size_t>(column)];
    if (record.noteHeight <= 0)
        return 0;
    const PageSetup& setup = curDocSlot().pageSetup;
    return record.noteHeight + setup.footnoteGaps[0] + setup.footnoteGaps[1];
}

int getPaperHeight() {
    const PageSetup& setup = curDocSlot().pageSetup;
    return setup.landscape ? setup.paperWidth : setup.paperLength;
}

int16_t toShort(int value) {
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

// The column width and pitch of a page, without making its geometry current.
void getPageColumnGeometry(int page, int* width, int* pitch) {
    const PaginationState& state = pagination();
    if (state.singleColumnLayout || page < 0) {
        *width = g_editState.colWidth;
        *pitch = std::max(state.colPitch, 1);
        return;
    }
    const PageColumns columns = getPageColumns(page);
    *width = columns.width;
    *pitch = std::max(columns.pitch, 1);
}

// The rows of a line of an earlier column that its objects placed as characters cover where they
// reach into a later column.
struct ReachingRows {
    int top = 0;
    int bottom = 0;
};

// Each line of a column whose paragraph holds frame codes: `visit(para, line)`.
template <class Visit>
void forEachFrameLineOfColumn(const ColumnRec& column, Visit visit) {
    ParaNode* para = column.firstPara;
    if (!para || !column.lastPara)
        return;
    int line = column.firstLine;
    for (;;) {
        bool last = para == column.lastPara;
        if (para->codeMask & kFrameCodeMask) {
            int lastLine = std::min<int>(last ? column.lastLine : para->lineCount - 1, para->lineCount - 1);
            for (; line <= lastLine; ++line)
                visit(para, line);
        }
        if (last || para->next->number == 0)
            return;
        para = para->next;
        line = 0;
    }
}

// The rows of the page's earlier columns whose objects placed as characters reach into `column`:
// its text goes below them as below a frame that occupies it. Only the columns the page table
// holds are read: every column of the pages before the last one laid out, and on that one those up
// to its last column filled (while pagination fills the page, all that it filled).
void collectReachingRows(int page, int column, std::vector<ReachingRows>* rows) {
    const PaginationState& state = pagination();
    if (column <= 0 || page < 0 || page > state.pagesDone || page >= getPageLimit())
        return;
    int columns = page < state.pagesDone ? column : std::min(column, state.lastPageCols + 1);
    int colLeft = column * state.colPitch;
    const PageRec& record = getPageTable()[page];
    for (int c = 0; c < columns; ++c) {
        int earlierLeft = c * state.colPitch;
        forEachFrameLineOfColumn(record.columns[static_cast<std::size_t>(c)], [&](ParaNode* para, int line) {
            if (earlierLeft + getInlineFramesEnd(para, line) <= colLeft)
                return;
            const LineRec* lineRecord = getLineRec(para, line);
            // The baseline stands one unit into the line's rows: an object as tall as its line
            // rises one unit above the line's top.
            rows->push_back(
                {lineRecord->y - 1, lineRecord->y + std::max<int>(getLineHeight(para, line), lineRecord->tallest) - 1});
        });
    }
}

// The avoidance walk of a paragraph frame: below, or past, the page and paper frames already
// standing on its page and the objects of earlier columns that reach into its column. Bounded:
// every step moves down, to a later column or to a later page, and the walk gives up where it is
// after a fixed number of steps.
void avoidPlacedFrames(const FrameObj* frame, int room, int* page, int* column, int* x, int* y) {
    const PaginationState& state = pagination();
    int limit = getPageLimit();
    int steps = 4 * (countFrames() + 1) * (state.colCount + 1);
    // The top of the next column, or of the next page's first.
    const auto moveOn = [&] {
        if (*column + 1 < state.colCount) {
            ++*column;
            *x += state.colPitch;
        } else {
            *column = 0;
            *x = 0;
            *page = *page + 1 < limit ? *page + 1 : -1;
            if (*page >= 0 && *page <= g_editState.lastPage)
                room = state.bodyHeight - getNoteReserve(*page, 0) - frame->outerHeight;
            else
                room = state.bodyHeight - frame->outerHeight;
        }
        *y = 0;
    };
    // Below what ends just above `below`, when the frame still fits there.
    const auto moveBelow = [&](int below) {
        if (below > room)
            moveOn();
        else
            *y = below;
    };
    FrameObj probe = *frame;
    std::vector<ReachingRows> reaching;
    bool moved = true;
    while (moved && steps-- > 0 && *page >= 0) {
        moved = false;
        probe.placedX = toShort(*x);
        probe.placedY = toShort(*y);
        reaching.clear();
        collectReachingRows(*page, *column, &reaching);
        for (const ReachingRows& rows : reaching) {
            if (overlapsRange(*y, *y + frame->outerHeight - 1, rows.top, rows.bottom)) {
                moveBelow(rows.bottom + 1);
                moved = true;
                break;
            }
        }
        for (const FrameObj* other = g_editState.pageFrames; other && other != frame && !moved;
             other = other->nextFrame) {
            bool pageFrame = other->anchorKind == kAnchorPage || other->anchorKind == kAnchorPaper;
            if (!pageFrame || other->page != *page || !overlapsFrame(probe, *other))
                continue;
            moveBelow(other->placedY + other->outerHeight);
            moved = true;
        }
    }
}

// Where a frame's code goes on the page when the frame stands at y: the start of the last
// paragraph that begins on a line at or above y in column 0, past page and paper frame codes.
void findTextPosAtY(int page, int y, ParaNode** outPara, int* outIndex) {
    const ColumnRec& column = getPageTable()[page].columns[0];
    ParaNode* dest = column.firstPara;
    int index = column.firstLine == 0 || !dest ? 0 : getLineRec(dest, column.firstLine)->start;
    ParaNode* para = column.firstPara;
    int line = column.firstLine;
    LinePos last = makeTextPos(column.lastPara, column.lastLine);
    while (para && column.lastPara && cmpTextPos(makeTextPos(para, line), last) <= 0) {
        if (getLineRec(para, line)->y > y)
            break;
        if (line == 0) {
            dest = para;
            index = 0;
        }
        if (!nextLineBeforeHead(para, line))
            break;
    }
    const TextCode* text = paraText(dest);
    while (index < dest->length - 1 && (text[index] == kCodeBox || text[index] == kCodePicture)) {
        const FrameObj* frame = getCodeFrame(text + index);
        if (!frame || (frame->anchorKind != kAnchorPage && frame->anchorKind != kAnchorPaper))
            break;
        index += getCodeLength(text[index]);
    }
    *outPara = dest;
    *outIndex = index;
}

void applyPageCode(int page, const TextCode* code) {
    switch (*code) {
    case kCodeHeader:
        setPageHeaderFooter(page, getCodePayload<HeaderPayload>(code));
        break;
    case kCodeNewNumber:
        applyNewNumberCode(page, code);
        break;
    case kCodePageNumPos:
        applyPageNumPosCode(page, code);
        break;
    case kCodeOddPageHide:
        applyOddPageCode(page, code);
        break;
    default:
        break;
    }
}

// A box that follows its line's width takes it before it is placed.
void fitFrameToLine(ParaNode* para, int line, FrameObj* frame) {
    const LineRec* record = getLineRec(para, line);
    int outer = record->rightLimit - record->leftStart - getParaShapeOf(para).rightMargin + 1;
    if (outer == frame->outerWidth)
        return;
    frame->redraw = 2;
    int margins = frame->outerMargins[kFrameLeft] + frame->outerMargins[kFrameRight];
    frame->contentWidth = toShort(std::max(outer - margins, kMinFrameContentWidth));
    frame->outerWidth = toShort(frame->contentWidth + margins);
    layoutFrameText(frame);
}

// The limits of a line beside the floating frames of the main text. Kept out of line: most lines
// of most documents have no frame beside them and take the short way in
// getLineFrameLimitsAtColumns.
[[gnu::noinline]] bool limitLineBesideFrames(int page, int column, int* y, LineRec* record, int band) {
    const PaginationState& state = pagination();
    int colLeft = column * state.colPitch;
    int colRight = colLeft + g_editState.colWidth - 1;
    int height = std::max<int>(record->tallest, 1);
    band = std::max(band, height);
    int left = colLeft;
    int right = colRight;
    bool touched = false;
    std::vector<ReachingRows> reaching;
    collectReachingRows(page, column, &reaching);
    // Every restart moves y below the bottom of a frame or of reaching rows that met the line, so
    // they bound the restarts.
    for (int restarts = countFrames() + static_cast<int>(reaching.size()) + 1; restarts >= 0; --restarts) {
        left = colLeft;
        right = colRight;
        int lowest = INT_MAX;
        bool roomless = false;
        for (const ReachingRows& rows : reaching) {
            if (!overlapsRange(*y, *y + band - 1, rows.top, rows.bottom))
                continue;
            lowest = std::min(lowest, rows.bottom + 1);
            touched = true;
            roomless = true;
        }
        for (const FrameObj* frame = g_editState.pageFrames; frame && !roomless; frame = frame->nextFrame) {
            if (frame->anchorKind == kAnchorChar || frame->page != page || frame->wrapKind == kFlowTransparent ||
                frame->drawnBottom < frame->drawnTop)
                continue;
            if (!overlapsRange(*y, *y + height - 1, frame->drawnTop, frame->drawnBottom))
                continue;
            int x0 = 0;
            int x1 = 0;
            getFrameXSpan(*frame, &x0, &x1);
            if (!overlapsRange(x0, x1, left, right))
                continue;
            lowest = std::min(lowest, frame->drawnBottom + 1);
            touched = true;
            int spaceLeft = x0 - left;
            int spaceRight = right - x1;
            if (spaceLeft >= spaceRight && spaceLeft > kMinFlowRoom) {
                right = x0 - 1;
            } else if (spaceRight >= kMinFlowRoom) {
                left = x1 + 1;
            } else {
                roomless = true;
                break;
            }
        }
        if (!roomless)
            break;
        *y = lowest;
    }
    record->leftLimit = toShort(left - colLeft);
    record->rightLimit = toShort(right - colLeft);
    return touched;
}

} // namespace

int alignFramePos(int kind, int room, int size) {
    switch (kind) {
    case kAlignFrameLeft:
        return 0;
    case kAlignFrameRight:
        return size > room ? 0 : room - size;
    case kAlignFrameCentre:
        return size > room ? 0 : (room - size) / 2;
    default:
        return kind;
    }
}

bool overlapsRange(int a1, int a2, int b1, int b2) {
    return (a1 >= b1 && a1 <= b2) || (b1 >= a1 && b1 <= a2);
}

bool overlapsFrame(const FrameObj& f, const FrameObj& g) {
    return overlapsRange(f.placedX, f.placedX + f.outerWidth - 1, g.placedX, g.placedX + g.outerWidth - 1) &&
           overlapsRange(f.placedY, f.placedY + f.outerHeight - 1, g.placedY, g.placedY + g.outerHeight - 1);
}

void getFrameXSpan(const FrameObj& frame, int* x0, int* x1) {
    *x0 = frame.placedX;
    *x1 = frame.placedX + frame.outerWidth - 1;
    if (frame.anchorKind == kAnchorChar || frame.wrapKind != kFlowOccupy)
        return;
    // An occupy frame takes the whole width of every column it touches.
    int width = 0;
    int pitch = 1;
    getPageColumnGeometry(frame.page, &width, &pitch);
    auto columnStart = [pitch](int x) { return (x >= 0 ? x / pitch : (x - pitch + 1) / pitch) * pitch; };
    *x0 = columnStart(*x0);
    *x1 = columnStart(*x1) + width - 1;
}

bool updateFrameYSpan(FrameObj& frame) {
    int bottom = frame.placedY + frame.outerHeight - 1;
    bool changed = frame.drawnTop != frame.placedY || frame.drawnBottom != bottom || frame.layoutChanged;
    frame.drawnTop = frame.placedY;
    frame.drawnBottom = toShort(bottom < frame.placedY ? getPaperHeight() : bottom);
    frame.layoutChanged = 0;
    return changed;
}

bool getLineFrameLimits(int page, int column, int* y, LineRec* record, int band) {
    calcPageColumns(page);
    return getLineFrameLimitsAtColumns(page, column, y, record, band);
}

bool getLineFrameLimitsAtColumns(int page, int column, int* y, LineRec* record, int band) {
    if (framesStandBesideLines())
        return limitLineBesideFrames(page, column, y, record, band);
    // Nothing stands beside the line: it has the column's whole width.
    record->leftLimit = 0;
    record->rightLimit = getWholeColumnRight();
    return false;
}

int placeFrame(int page, int column, FrameObj* frame, int kind, int* y) {
    frame->anchorPage = toShort(page);
    if (frame->anchorKind == kAnchorChar)
        return 0;
    if (!isMarkedForPlacing(*frame) || g_docWindows.editCtx < kEditMainText) {
        updateFrameYSpan(*frame);
        return 0;
    }
    const PaginationState& state = pagination();
    const PageSetup& setup = curDocSlot().pageSetup;
    int limit = getPageLimit();
    int room = state.bodyHeight - getNoteReserve(page, column) - frame->outerHeight;
    int newPage = page;
    int x = 0;
    int newY = 0;
    bool paraFrame = frame->anchorKind == kAnchorPara;
    if (paraFrame && kind == kScanParaFrames) {
        x = alignFramePos(frame->hPos, g_editState.colWidth, frame->outerWidth);
        newY = state.columnY + frame->vPos;
        int at = column;
        if (newY > room) {
            newY = 0;
            if (at + 1 < state.colCount) {
                ++at;
            } else {
                at = 0;
                newPage = page + 1 < limit ? page + 1 : -1;
            }
        }
        x += at * state.colPitch;
        if (frame->wrapKind != kFlowTransparent && newPage >= 0)
            avoidPlacedFrames(frame, room, &newPage, &at, &x, &newY);
    } else if (!paraFrame && kind == kScanPageFrames) {
        int textWidth =
            getPageWidth() - setup.margins[kMarginLeft] - setup.margins[kMarginRight] - setup.margins[kMarginBinding];
        if (frame->anchorKind == kAnchorPage) {
            x = alignFramePos(frame->hPos, textWidth, frame->outerWidth);
            newY = alignFramePos(frame->vPos, state.bodyHeight, frame->outerHeight);
        } else {
            x = alignFramePos(frame->hPos, getPageWidth() - setup.margins[kMarginBinding], frame->outerWidth) -
                setup.margins[kMarginLeft];
            newY = alignFramePos(frame->vPos, getPaperHeight(), frame->outerHeight) -
                   (setup.margins[kMarginTop] + setup.margins[kMarginHeader]);
        }
        if (!setup.moveFrames && newY > room)
            newPage = page + 1 < limit ? page + 1 : -1;
        if (frame->wrapKind != kFlowTransparent && state.columnY != 0 && newPage == page) {
            int colLeft = column * state.colPitch;
            bool leftOfColumn = x < colLeft && (!setup.moveFrames || column > 0);
            bool aboveText = x < colLeft + g_editState.colWidth && newY < state.columnY;
            if (leftOfColumn || aboveText) {
                bool mayMove = setup.moveFrames && !state.anchorMovesRefused;
                if (mayMove && (column + 1 < state.colCount || state.columnY < state.frameMoveLimit)) {
                    *y = newY;
                    return 1;
                }
                newPage = page + 1 < limit ? page + 1 : -1;
            }
        }
    } else {
        updateFrameYSpan(*frame);
        return 0;
    }
    int oldPage = static_cast<uint16_t>(frame->page) & ~kFramePlaceAgain;
    if (x != frame->placedX || newY != frame->placedY || newPage != oldPage)
        frame->redraw = 2;
    frame->placedX = toShort(x);
    frame->placedY = toShort(newY);
    frame->page = toShort(newPage);
    if (newPage >= 0)
        ensurePages(newPage);
    updateFrameYSpan(*frame);
    return 0;
}

int scanLineCodes(int page, int column, ParaNode* para, int line, int kind, int* index, int* y) {
    bool mainText = g_docWindows.editCtx >= kEditMainText;
    int start = getLineRec(para, line)->start;
    int end = std::min(start + getLineLen(para, line), para->length - 1);
    for (int i = start; i < end; i += getCodeLength(paraText(para)[i])) {
        TextCode* code = paraText(para) + i;
        if (!isCtrlCode(*code))
            continue;
        if (isFrameCode(*code) && (kind == kScanPageFrames || kind == kScanParaFrames)) {
            FrameObj* frame = getCodeFrame(code);
            if (!frame)
                continue;
            if (*code == kCodeBox && (frame->flags & kFrameFitToLine))
                fitFrameToLine(para, line, frame);
            if (placeFrame(page, column, frame, kind, y)) {
                *index = i;
                return 1;
            }
        } else if (*code == kCodeNote && kind == kScanFootnotes && mainText) {
            if (NotePayload* note = getCodePayload<NotePayload>(code))
                placeFootnote(page, column, note);
        } else if (kind == kScanPageCodes && mainText) {
            applyPageCode(page, code);
        }
    }
    return 0;
}

void markLineFramesReplace(ParaNode* para, int line) {
    if (!(para->codeMask & kFrameCodeMask))
        return;
    int start = getLineRec(para, line)->start;
    int end = std::min(start + getLineLen(para, line), para->length - 1);
    for (int i = start; i < end; i += getCodeLength(paraText(para)[i])) {
        if (!isFrameCode(paraText(para)[i]))
            continue;
        FrameObj* frame = getCodeFrame(paraText(para) + i);
        if (frame && frame->anchorKind == kAnchorPara)
            frame->page = static_cast<int16_t>(static_cast<uint16_t>(frame->page) | kFramePlaceAgain);
    }
}

int getInlineFramesEnd(const ParaNode* para, int line) {
    if (!(para->codeMask & kFrameCodeMask))
        return 0;
    const LineRec* record = getLineRec(para, line);
    const TextCode* text = paraText(para);
    int end = line + 1 < para->lineCount ? getLineRec(para, line + 1)->start : para->length;
    int pen = std::max(record->leftLimit, record->leftStart);
    int reach = 0;
    for (int i = record->start; i < end; i += getCodeLength(text[i])) {
        if (isFrameCode(text[i])) {
            const FrameObj* frame = getCodeFrame(text + i);
            if (frame && frame->anchorKind == kAnchorChar)
                reach = std::max(reach, pen + frame->outerWidth);
        }
        if (text[i] != kParaEndCode)
            pen += getCharAdvance(para, line, i, nullptr);
    }
    return reach;
}

void shiftCursorIndex(ParaNode* para, int index, int n) {
    EditState& state = g_editState;
    if (state.cursorPara == para && state.cursorIndex >= index)
        state.cursorIndex = std::clamp(state.cursorIndex + n, 0, para->length - 1);
}

bool moveFrameAnchor(int page, int, ParaNode* para, int, int index, int y, ParaNode** outPara, int* outLine) {
    PaginationState& state = pagination();
    bool savedSuspended = state.layoutSuspended;
    state.layoutSuspended = true;
    EditState& edit = g_editState;
    bool cursorOnCode = edit.cursorPara == para && edit.cursorIndex == index;

    ParaNode* dest = nullptr;
    int destIndex = 0;
    findTextPosAtY(page, y, &dest, &destIndex);
    int length = getCodeLength(paraText(para)[index]);
    bool moved = false;
    if (dest && !(dest == para && destIndex == index)) {
        moved = insParaBlanks(dest, findLineOfIndex(dest, destIndex), destIndex, length, 0);
        if (moved) {
            // The source moved on by the gap when it lies behind it in the same paragraph.
            int source = dest == para && destIndex <= index ? index + length : index;
            std::copy_n(paraText(para) + source, length, paraText(dest) + destIndex);
            blankParaCodes(para, source, length);
            cutParaUnits(para, source, length);
            updateCodeMask(para);
            updateCodeMask(dest);
            // Where the code ends up once its old place is gone.
            int placed = dest == para && destIndex > index ? destIndex - length : destIndex;
            if (cursorOnCode) {
                edit.cursorPara = dest;
                edit.cursorIndex = placed;
            } else {
                shiftCursorIndex(para, index + 1, -length);
                shiftCursorIndex(dest, placed, length);
            }
            setCursor(edit.cursorPara, edit.cursorIndex);
        }
    }
    state.layoutSuspended = savedSuspended;
    if (!moved)
        return false;
    const ColumnRec& first = getPageTable()[page].columns[0];
    *outPara = first.firstPara;
    *outLine = first.firstLine;
    return true;
}

} // namespace qel
