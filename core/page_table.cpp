/*
 * Keeps the records that say where pages and columns of the text begin, and answers which page and
 * column a position falls on. Edits move a dirty mark in the shared pagination state back towards
 * the start of the text; a pagination run then asks findRestartPage where to begin and refills the
 * records page by page. Searches trust only the part bounded by pagesDone and lastPageCols, and
 * they change the current column geometry as a side effect. A run stamp tells records written by
 * the present run from older ones, so notes already placed on a later page survive when that page
 * is opened.
 */
#include "core/page_table.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_layout.h"
#include "core/pagination.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "objects/table_ctx.h"
#include "render/page_setup.h"
#include "render/view_services.h"

#include <algorithm>

namespace qel {

namespace {

constexpr int kSubTextSlot = 2;

PaginationState& pagination() {
    return g_editState.pagination;
}

// A changed page limit replaces the whole table with blank records, so pointers and references
// into the old one must not be held across such a change. With a limit of 100 the table has 101
// records, while clampPage stops at index 99.
std::vector<PageRec>& getTableOfSlot(int slot) {
    std::vector<PageRec>& table = g_docWindows.slots[static_cast<std::size_t>(slot)].pageTable;
    std::size_t size = static_cast<std::size_t>(getPageLimit()) + 1;
    if (table.size() != size)
        table.assign(size, PageRec{});
    return table;
}

// The current window's table while its main text is edited, slot 2's while a sub-text is.
std::vector<PageRec>& getCurrentTable() {
    const ParaNode* text = g_editState.curText;
    bool mainText = !text || text == curDocSlot().paraList;
    return getTableOfSlot(mainText ? g_docWindows.curWin : kSubTextSlot);
}

int clampPage(int page) {
    return std::clamp(page, 0, getPageLimit() - 1);
}

// A page or column whose first position lies after the key. A page without a first position
// (never filled) counts as lying after everything.
bool startsAfter(const ParaNode* para, int line, const LinePos& key) {
    if (!para)
        return true;
    // The test is strict: a page that starts exactly at the key does not lie after it, so the
    // search takes that page. The cast only satisfies LinePos, as the comparison just reads the
    // paragraph.
    return cmpTextPos(makeTextPos(const_cast<ParaNode*>(para), line), key) > 0;
}

// The lower bound of 1 also protects the division by the column count in getPageColumns, should a
// shape hold 0.
int getColumnCountOfShape(const ParaShape& shape) {
    return std::clamp<int>(shape.columns, 1, kMaxPageColumns);
}

} // namespace

PageRec* getPageTable() {
    return getCurrentTable().data();
}

// A limit outside the range is not clamped to the nearest bound but replaced by the default.
int getPageLimit() {
    int limit = g_docWindows.pageLimit;
    return limit >= kMinPageLimit && limit <= kMaxPageLimit ? limit : kDefaultPageLimit;
}

// Order comes from the paragraph numbers, not the pointers, so numbering must be up to date. A
// null paragraph counts as number 0 and thus compares equal to the first paragraph on the same
// line.
int cmpTextPos(const LinePos& a, const LinePos& b) {
    int first = a.para ? a.para->number : 0;
    int second = b.para ? b.para->number : 0;
    if (first != second)
        return first < second ? -1 : 1;
    return a.line < b.line ? -1 : a.line > b.line ? 1 : 0;
}

LinePos makeTextPos(ParaNode* para, int line) {
    LinePos pos;
    pos.para = para;
    pos.line = static_cast<int16_t>(line);
    return pos;
}

// A fixed height in the pagination state overrides the page setup. In landscape the paper's width
// serves as its vertical length.
int getBodyHeight() {
    if (pagination().fixedBodyHeight > 0)
        return pagination().fixedBodyHeight;
    const PageSetup& setup = curDocSlot().pageSetup;
    int length = setup.landscape ? setup.paperWidth : setup.paperLength;
    return length - setup.margins[kMarginTop] - setup.margins[kMarginHeader] - setup.margins[kMarginBottom] -
           setup.margins[kMarginFooter];
}

int getPageWidth() {
    const PageSetup& setup = curDocSlot().pageSetup;
    return setup.landscape ? setup.paperLength : setup.paperWidth;
}

PageColumns getPageColumns(int page) {
    const ParaShape& shape = getParaShape(getPageTable()[clampPage(page)].columnShape);
    const PageSetup& setup = curDocSlot().pageSetup;
    PageColumns columns;
    columns.count = getColumnCountOfShape(shape);
    columns.kind = columns.count > 1 ? shape.columnDivider : 0;
    columns.gap = columns.count > 1 ? shape.columnGap : 0;
    // Only the gaps between columns are taken off: a page 1000 wide with 100 of margins, 3 columns
    // and a gap of 30 leaves 840, so width is 280 and pitch 310. The division drops any remainder,
    // and margins wider than the paper still give a width of 1.
    int across = getPageWidth() - setup.margins[kMarginLeft] - setup.margins[kMarginRight] -
                 setup.margins[kMarginBinding] - (columns.count - 1) * columns.gap;
    columns.width = std::max(across / columns.count, 1);
    columns.pitch = columns.width + columns.gap;
    return columns;
}

int calcPageColumns(int page) {
    if (pagination().singleColumnLayout)
        return 0;
    usePageColumns(getPageColumns(page));
    return g_editState.colWidth;
}

int getPageColumnCount(int page) {
    return getColumnCountOfShape(getParaShape(getPageTable()[clampPage(page)].columnShape));
}

// Writes the geometry directly because usePageColumns does nothing once the flag is set. The
// earlier geometry is not saved.
void enterSingleColumn(int width) {
    PaginationState& state = pagination();
    state.colCount = 1;
    state.colKind = 0;
    state.colGap = 0;
    g_editState.colWidth = width;
    state.colPitch = width;
    state.singleColumnLayout = true;
}

// Only lifts the block; the single-column values stay current until a page's geometry is next made
// current.
void leaveSingleColumn() {
    pagination().singleColumnLayout = false;
}

// Binary search over pages 1 to pagesDone, with page 0 as the answer when none of them starts
// early enough. With pages starting at paragraphs 0, 10, 20, 30 and 40 and a key in paragraph 25,
// it tries page 2 (20, kept), then page 3 (30, too late), and ends on 2.
void searchPageTable(LinePos& pos) {
    const PaginationState& state = pagination();
    const PageRec* pages = getPageTable();
    int done = clampPage(state.pagesDone);
    // The last page that begins at or before the key.
    int low = 1;
    int high = done;
    int page = 0;
    while (low <= high) {
        int mid = (low + high) / 2;
        const ColumnRec& first = pages[mid].columns[0];
        if (startsAfter(first.firstPara, first.firstLine, pos)) {
            high = mid - 1;
        } else {
            page = mid;
            low = mid + 1;
        }
    }
    // Must come before colCount is read, since it makes the found page's geometry current. In
    // single-column layout it changes nothing, hence the fixed count of 1.
    calcPageColumns(page);
    int count = state.singleColumnLayout ? 1 : state.colCount;
    int column = 0;
    // On the last page done, columns after lastPageCols may hold stale starts, so the walk stops
    // there.
    while (column + 1 < count && !(page == done && column >= state.lastPageCols)) {
        const ColumnRec& next = pages[page].columns[static_cast<std::size_t>(column) + 1];
        if (startsAfter(next.firstPara, next.firstLine, pos))
            break;
        ++column;
    }
    pos.page = static_cast<int16_t>(page);
    pos.column = static_cast<int16_t>(column);
}

// Only paragraph numbers are compared with the dirty mark; a position in an earlier paragraph is
// looked up without paginating.
void findPosPage(LinePos& pos) {
    PaginationState& state = pagination();
    if (pos.para && state.pending && state.dirtyPos.para && pos.para->number >= state.dirtyPos.para->number) {
        // With the pause cleared, the run starts from the restart page found for the dirty mark
        // instead of resuming in the middle.
        state.paused = false;
        paginateUpTo(pos.para->number, false);
        pos.line = static_cast<int16_t>(std::min<int>(pos.line, pos.para->lineCount - 1));
    }
    searchPageTable(pos);
}

namespace {

void markDirtyFrom(ParaNode* para, int line) {
    // Paragraphs form a ring, so the first one's prev is the last paragraph; that is why number 0
    // is handled apart below.
    PaginationState& state = pagination();
    // The previous paragraph's last line decides where this one begins.
    LinePos pos = para->number == 0 ? makeTextPos(para, line) : makeTextPos(para->prev, para->prev->lineCount - 1);
    // A pending mark only moves backwards. If paragraph 8 is already dirty, an edit in 12 leaves
    // the mark alone and asks for no repaint here.
    if (!state.pending || cmpTextPos(pos, state.dirtyPos) <= 0) {
        ParaNode* at = pos.para;
        constexpr uint8_t kBlockFlags = kParaProtFirst | kParaProtInside | kParaProtLast;
        if (at->flags & (kParaWidowOrphan | kBlockFlags)) {
            // A kept-together range is placed as a whole: start before its first paragraph.
            while ((at->flags & kParaProtInside) && !(at->flags & kParaProtFirst) && at->number != 0)
                at = at->prev;
            // In a block running from paragraph 5 to 7, an edit in 7 starts from 6, walks back to
            // 5 and sets the mark at the last line of 4. A widow/orphan paragraph outside a block
            // takes no walk, but the mark still goes to the end of the one before it.
            pos = at->number == 0 ? makeTextPos(at, 0) : makeTextPos(at->prev, at->prev->lineCount - 1);
            invalidateView(kRepaintPending, pos.para, pos.line);
        } else {
            invalidateView(kRepaintPending, para, line);
        }
        state.dirtyPos = pos;
        state.pending = true;
    }
    // Cleared even when the mark stayed put, because a paused run must not resume across edited
    // text.
    state.paused = false;
}

} // namespace

void markPagesDirty(ParaNode* para, int line) {
    PaginationState& state = pagination();
    if (!para || state.layoutSuspended)
        return;
    // While this is set, canKeepPagesFrom refuses to reuse any later page, so the run lays out the
    // text to its end.
    state.changedToEnd = true;
    markDirtyFrom(para, line);
    // The edited cell's text may have grown or shrunk.
    if (g_docWindows.editCtx == kEditTable && g_tableCtx.box)
        updateCellHeight(g_tableCtx.box, g_tableCtx.curCell);
}

void markParaDirty(ParaNode* para, int line) {
    if (!para || pagination().layoutSuspended)
        return;
    noteParaChanged(para);
    markDirtyFrom(para, line);
}

// Keeps the changed paragraph furthest down the text: changes to 3, 9 and 5 leave 9. Pages
// starting after it are candidates for reuse, and a completed run clears it.
void noteParaChanged(ParaNode* para) {
    PaginationState& state = pagination();
    if (para && (!state.lastChangedPara || para->number > state.lastChangedPara->number))
        state.lastChangedPara = para;
}

void resetPageTable() {
    PaginationState& state = pagination();
    std::vector<PageRec>& table = getCurrentTable();
    std::fill(table.begin(), table.end(), PageRec{});
    ParaNode* head = g_editState.curText;
    ++state.runStamp;
    table[0].runStamp = state.runStamp;
    table[0].pageNumber = static_cast<int16_t>(curDocSlot().pageSetup.firstPageNumber);
    table[0].columnShape = head ? head->paraShape : 0;
    initColumnRecs(0, 0, head, 0);
    state.pagesDone = 0;
    state.lastPageCols = 0;
    state.paused = false;
    // An empty text leaves nothing pending, so paginateUpTo returns at once.
    state.pending = head != nullptr;
    state.dirtyPos = makeTextPos(head, 0);
    state.columnY = 0;
    state.endnoteStartPage = 0;
    state.endnoteStartCol = 0;
    state.lastChangedPara = nullptr;
    // Also stops a run from reusing the pages described by the previous complete result, whose
    // records were just wiped.
    state.changedToEnd = true;
    state.writtenUpTo = -1;
    g_editState.lastPage = 0;
    invalidateView(kRepaintViewBackground, nullptr, 0);
}

// Call this while the leaving paragraph is still linked after prev, since it is found through
// prev->next.
void cutPagesBefore(ParaNode* prev) {
    if (!prev)
        return;
    PaginationState& state = pagination();
    ParaNode* leaving = prev->next;
    LinePos pos = makeTextPos(prev, 0);
    searchPageTable(pos);
    // Both bounds only shrink. If 9 pages were done and prev starts on page 4, column 1, then
    // pagesDone becomes 4 and lastPageCols 1, and searches no longer read the column starts
    // beyond.
    if (pos.page < state.pagesDone) {
        state.pagesDone = pos.page;
        state.lastPageCols = pos.column;
    } else if (pos.page == state.pagesDone) {
        state.lastPageCols = std::min(state.lastPageCols, static_cast<int>(pos.column));
    }
    // The dirty mark never keeps the leaving paragraph, and no paused run resumes past the cut.
    LinePos end = makeTextPos(prev, prev->lineCount - 1);
    if (!state.pending || state.dirtyPos.para == leaving || cmpTextPos(end, state.dirtyPos) < 0)
        state.dirtyPos = end;
    state.pending = true;
    state.paused = false;
    // What follows the leaving paragraph is unchanged; the change lies where it was.
    if (state.lastChangedPara == leaving)
        state.lastChangedPara = prev;
    noteParaChanged(prev);
}

// Compares bare addresses, so one routine serves headers, footers and notes. It goes through the
// tables of all slots, not just the current one.
void forgetPayloadInPages(const void* payload) {
    for (DocSlot& slot : g_docWindows.slots) {
        for (PageRec& page : slot.pageTable) {
            for (HeaderPayload*& header : page.headers)
                if (header == payload)
                    header = nullptr;
            for (HeaderPayload*& footer : page.footers)
                if (footer == payload)
                    footer = nullptr;
            for (ColumnRec& column : page.columns) {
                if (column.note == payload) {
                    column.note = nullptr;
                    // This points into the text of the note being freed, so it has to go together
                    // with the note.
                    column.notePara = nullptr;
                }
            }
        }
    }
}

bool isCursorParaAtColumnTop() {
    ParaNode* para = g_editState.cursorPara;
    if (!para)
        return false;
    // The search also makes the found page's column geometry current, so callers must not count on
    // the old geometry afterwards.
    LinePos pos = makeTextPos(para, 0);
    searchPageTable(pos);
    const ColumnRec& column = getPageTable()[pos.page].columns[static_cast<std::size_t>(pos.column)];
    return column.firstPara == para && column.firstLine == 0;
}

bool isCursorOnFirstPage() {
    if (!g_editState.cursorPara)
        return true;
    LinePos pos = makeTextPos(g_editState.cursorPara, g_editState.cursorLine);
    searchPageTable(pos);
    return pos.page == 0;
}

// Wipes a record at most once per run: the first claim clears it and stamps it, later claims in
// the same run leave it alone. The paginator sets the stamp to 0 to force another wipe when it
// fills the last page again.
void claimPageForRun(int page) {
    PageRec& record = getPageTable()[clampPage(page)];
    if (record.runStamp != pagination().runStamp) {
        record = PageRec{};
        record.runStamp = pagination().runStamp;
    }
}

// Pages must be opened in ascending order, because a page copies settings from the one before and
// takes its number plus 1. Page 0 is wiped on each call, even if this run has already claimed it.
void initPageRec(int page, ParaNode* para, int line) {
    page = clampPage(page);
    PageRec* pages = getPageTable();
    claimPageForRun(page);
    PageRec& record = pages[page];
    if (page == 0) {
        record = PageRec{};
        record.runStamp = pagination().runStamp;
        record.pageNumber = static_cast<int16_t>(curDocSlot().pageSetup.firstPageNumber);
    } else {
        const PageRec& before = pages[page - 1];
        record.headers = before.headers;
        record.footers = before.footers;
        record.numberPos = before.numberPos;
        record.numberStyle = before.numberStyle;
        record.columnShape = before.columnShape;
        record.pageNumber = static_cast<int16_t>(before.pageNumber + 1);
    }
    record.hiddenItems = 0;
    record.endKind = kPageEndFull;
    initColumnRecs(page, 0, para, line);
}

// Resets the text range in the column slots up to kMaxPageColumns, not just those the page uses.
// The note fields are left alone, so footnotes the run has already put there stay. A null lastPara
// marks a column with no text line placed.
void initColumnRecs(int page, int firstColumn, ParaNode* para, int line) {
    PageRec& record = getPageTable()[clampPage(page)];
    for (int c = std::max(firstColumn, 0); c < kMaxPageColumns; ++c) {
        ColumnRec& column = record.columns[static_cast<std::size_t>(c)];
        column.firstPara = para;
        column.firstLine = static_cast<int16_t>(line);
        column.lastPara = nullptr;
        column.lastLine = static_cast<int16_t>(line);
        column.filled = 0;
    }
}

void initPagesAfter(ParaNode* para, int line) {
    int last = std::min(g_editState.lastPage, getPageLimit() - 1);
    for (int page = pagination().pagesDone + 1; page <= last; ++page)
        initPageRec(page, para, line);
}

// Pages past the limit are ignored. From lastPage 3 to page 5 it opens 4 and 5, starting at the
// head of the text until the paginator fills them with their real start.
void ensurePages(int page) {
    if (page < 0 || page >= getPageLimit())
        return;
    for (int next = g_editState.lastPage + 1; next <= page; ++next)
        initPageRec(next, g_editState.curText, 0);
    g_editState.lastPage = std::max(g_editState.lastPage, page);
}

// If page 6 holds notes anchored on page 4, the start drops to 4 and the walk begins again there,
// as page 4 may hold notes from page 3. It ends because the start only ever gets smaller and
// cannot pass 0.
int findRestartPage(int page, ParaNode** para, int* line) {
    PaginationState& state = pagination();
    const PageRec* pages = getPageTable();
    int done = clampPage(state.pagesDone);
    int start = std::clamp(page, 0, done);
    // Notes continue from page to page, so the pages holding notes of earlier text follow each
    // other: the walk ends at the first page without such a note area.
    for (int at = start; at <= done;) {
        bool continued = false;
        int earliest = start;
        for (int c = 0; c < getPageColumnCount(at); ++c) {
            const ColumnRec& column = pages[at].columns[static_cast<std::size_t>(c)];
            if (column.noteHeight > 0 && column.noteAnchorPage < at) {
                continued = true;
                earliest = std::min<int>(earliest, std::max<int>(column.noteAnchorPage, 0));
            }
        }
        if (earliest < start) {
            start = earliest;
            at = start;
            continue;
        }
        if (!continued)
            break;
        ++at;
    }
    for (FrameObj* frame = g_editState.pageFrames; frame; frame = frame->nextFrame) {
        if (frame->anchorKind != kAnchorChar && frame->anchorPage >= start) {
            // The mark is added to the stored page number rather than replacing it. Frames
            // anchored to a character are skipped, as are those anchored before the restart page.
            frame->page = static_cast<int16_t>(static_cast<uint16_t>(frame->page) | kFramePlaceAgain);
            updateFrameYSpan(*frame);
            // A frame placed again can land elsewhere and move text on any later page.
            state.changedToEnd = true;
        }
    }
    const ColumnRec& first = pages[start].columns[0];
    *para = start == 0 || !first.firstPara ? g_editState.curText : first.firstPara;
    *line = start == 0 || !first.firstPara ? 0 : first.firstLine;
    // Every page from here on is written afresh by the new run.
    ++state.runStamp;
    return start;
}

} // namespace qel
