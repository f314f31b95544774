// The page table of the current text: which table is current, the column geometry of a page,
// searching a position's page and column, the dirty marks edits leave, and the page record
// routines the paginator fills pages with.
#pragma once

#include "core/edit_state.h"
#include "core/page_records.h"

namespace qel {

struct HeaderPayload;
struct NotePayload;
struct ParaNode;

// The current page table (page-limit + 1 records, made on first use): the current window's while
// its main text is the current text, slot 2's while a sub-text is.
PageRec* getPageTable();
int getPageLimit();

// Positions order by (paragraph number, line): negative, 0 or positive.
int cmpTextPos(const LinePos& a, const LinePos& b);
LinePos makeTextPos(ParaNode* para, int line);

// The page's text area: height, and the page width between the paper edges.
int getBodyHeight();
int getPageWidth();
// A page's column geometry: what calcPageColumns makes current.
struct PageColumns {
    int count = 1;
    int kind = 0; // the divider between columns
    int gap = 0;
    int width = 1;
    int pitch = 1; // width + gap
};
// The geometry of the page (clamped to the table) from its column shape and the page setup,
// without making it current.
PageColumns getPageColumns(int page);
// Makes the geometry current: colCount, colKind, colGap, colWidth and colPitch. Nothing while text
// is laid out outside the page. Inline: pagination makes its page's geometry current line by line.
inline void usePageColumns(const PageColumns& columns) {
    PaginationState& state = g_editState.pagination;
    if (state.singleColumnLayout)
        return;
    state.colCount = columns.count;
    state.colKind = columns.kind;
    state.colGap = columns.gap;
    g_editState.colWidth = columns.width;
    state.colPitch = columns.pitch;
}
// usePageColumns(getPageColumns(page)); returns colWidth, or 0 while text is laid out outside the
// page.
int calcPageColumns(int page);
// The column count of a page, without touching the current geometry.
int getPageColumnCount(int page);
// Text laid out at one width outside the page (sub-texts) and back.
void enterSingleColumn(int width);
void leaveSingleColumn();

// The page and column of a position from the table as it is; the page's geometry becomes current.
void searchPageTable(LinePos& pos);
// The same, paginating first when the table is dirty at or before the position.
void findPosPage(LinePos& pos);

// Pagination is dirty from the paragraph and line (in practice from the end of the paragraph
// before, where this one's place is decided), and anything after it may have changed.
void markPagesDirty(ParaNode* para, int line);
// The same for an edit that changed this paragraph only (its text, lines, look or flags): the
// pages that begin after it can be kept once the page breaks fall back in line.
void markParaDirty(ParaNode* para, int line);
// Notes that an edit changed the paragraph, without making pagination dirty.
void noteParaChanged(ParaNode* para);
// The table restarts empty at the text's first paragraph, everything dirty.
void resetPageTable();
// The paragraph after `prev` is going away: laid-out pages end at the page of prev's first line,
// and nothing in the table keeps the paragraph.
void cutPagesBefore(ParaNode* prev);
// A header or note payload is being freed: no page keeps it.
void forgetPayloadInPages(const void* payload);

// Whether the cursor paragraph's first line opens the column it stands in.
bool isCursorParaAtColumnTop();
bool isCursorOnFirstPage();

// Page record routines of the paginator.
// Page j starts at (para, line): page 0 afresh, later pages inheriting headers, footers, number
// settings and column shape from the page before. A footnote area written by this run stays.
void initPageRec(int page, ParaNode* para, int line);
// Columns from firstColumn on become empty columns at (para, line).
void initColumnRecs(int page, int firstColumn, ParaNode* para, int line);
// Pages after pagesDone up to lastPage start at (para, line).
void initPagesAfter(ParaNode* para, int line);
// The table reaches the page: pages up to it are in use.
void ensurePages(int page);
// Where a run restarts for a change on `page`: earlier when a note area on it belongs to text on
// an earlier page. Frames anchored from there on are placed again. Returns the page; its first
// position goes to the out-parameters.
int findRestartPage(int page, ParaNode** para, int* line);
// The page is written by the current run (its old footnote areas are gone).
void claimPageForRun(int page);

} // namespace qel
