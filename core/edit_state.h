// The editing state of the current text: the ring being edited, the cursor with its screen place
// and the view's scroll, the marked block, the typing shape, the column being laid out and the
// lists the code pass rebuilds. One record for the program; window and sub-text switches save it
// and restore it by value.
#pragma once

#include "core/page_records.h"
#include "core/payloads.h"
#include "core/shape_pool.h"

#include <cstdint>

namespace qel {

struct FrameObj;
struct ParaNode;

// What scrollToCursor is told happened since the last scroll (EditState::scrollReq).
enum ScrollRequest : uint8_t {
    kScrollCursorSet = 0x01,
    kScrollKeepGoalX = 0x02, // a vertical move: the goal x stays
    kScrollPageMove = 0x04,
    kScrollPageTop = 0x08, // show the cursor line at its place on the page
    kScrollCentre = 0x10,
    kScrollToTop = 0x20,
};

enum BlockMode : uint8_t { kBlockNone = 0, kBlockOrdinary = 1, kBlockArea = 2 };

// A line of the text by paragraph number; the largest values mean "no line".
struct BlockMark {
    int32_t paraNumber = 0x7FFFFFFF;
    int32_t line = 0x7FFFFFFF;

    bool operator==(const BlockMark&) const = default;
};

struct EditState {
    ParaNode* curText = nullptr; // head of the ring being edited
    ParaNode* cursorPara = nullptr;
    int cursorIndex = 0; // on the first unit of a code, never past the paragraph end
    int cursorLine = 0;
    int cursorLineStart = 0;
    LinePos cursorPos;
    ParaNode* topPara = nullptr; // first paragraph shown in the view
    ParaNode* blockStartPara = nullptr;
    int blockStartIndex = 0;
    ParaNode* blockEndPara = nullptr;
    int blockEndIndex = 0;
    int lastPage = 0; // highest page index in use

    // Where the cursor stands on the screen; x values from the column's left edge, all in units.
    int cursorX = 0;
    int caretX = 0;    // where the caret is drawn; the goal x at a paragraph end in some vertical moves
    int goalX = 0;     // the x vertical moves aim at
    int goalViewX = 0; // the same goal as a view coordinate
    int caretScreenX = 0;
    int caretScreenY = 0; // top of the cursor line inside the view
    int caretBaseY = 0;
    int cursorDocY = 0; // the cursor line's y over stacked pages as of the last scroll
    int cursorLineNo = 1;
    int viewLeft = 0; // horizontal scroll
    int viewWidth = 9000;
    int viewHeight = 6000;
    uint8_t scrollReq = 0; // ScrollRequest bits
    bool statusDirty = false;
    bool cursorMoved = false;
    bool reloadShapeOnMove = true;
    int movesSuppressed = 0; // while above 0 a step does not count as a cursor move
    // The go-back position: where the cursor stood before the first move since the last scroll.
    ParaNode* prevPara = nullptr;
    int prevIndex = 0;
    // What the status line and ruler were last drawn for.
    int shownParaShape = -1;
    int shownLeftLimit = -1;
    int shownPage = -1;
    int shownColumn = -1;
    int shownPageOffset = 0;
    int shownX = -1; // the caret's x, y and line number in the position field
    int shownY = -1;
    int shownLineNo = -1;

    // The marked block (start never after end) while blockMode is not 0.
    uint8_t blockMode = kBlockNone;
    int areaLeftX = 0;
    int areaRightX = 0;
    BlockMark blockMark;      // the last line whose highlight this round repaints
    int highlightRepaint = 0; // repaint requests this round; the view counts them

    CharShape pendingCharShape = makeDefaultCharShape(); // the next typed character's shape
    int16_t pendingCharShapeIdx = -1;                    // its pool index; -1 until interned

    int colWidth = 0; // width of the column being laid out
    PaginationState pagination;
    int subTextNumber = 0;       // number of the note or object whose text is edited
    bool lineDrawTyping = false; // typing keeps drawn lines in their columns
    bool keepForUndo = false;    // deletions are saved for undelete

    // Rebuilt by the code pass.
    FrameObj* pageFrames = nullptr;
    FrameObj* captionFrames = nullptr;
    NotePayload* endnotes = nullptr;

    // A block bookmark end deleted with its code: its partner at the other end goes too.
    bool bookmarkPartnerPending = false;
    BookmarkPayload bookmarkPartner;

    // Prepared by the bookmark and cross-reference commands for the next inserted code.
    BookmarkPayload pendingBookmark;
    CrossRefPayload pendingCrossRef; // its data stays owned by the command
};

// One per program: the cursor and view of the current window; window and sub-text switches save and restore it.
extern EditState g_editState;
void resetEditState();

// Whether the ring is the current text.
inline bool isCurText(const ParaNode* head) {
    return head && head == g_editState.curText;
}

// Named reads for modules that need only one or two fields of the editing state.
inline ParaNode* getCurText() {
    return g_editState.curText;
}
inline ParaNode* getCursorPara() {
    return g_editState.cursorPara;
}
inline int getCursorIndex() {
    return g_editState.cursorIndex;
}
inline bool isBlockMarked() {
    return g_editState.blockMode != kBlockNone;
}
// The last page pagination has reached so far.
inline int getLastPage() {
    return g_editState.lastPage;
}
inline bool isPaginationPending() {
    return g_editState.pagination.pending;
}
// The frames anchored on the page being laid out.
inline FrameObj* getPageFrames() {
    return g_editState.pageFrames;
}
// The width of the column being laid out.
inline int getColWidth() {
    return g_editState.colWidth;
}

// The first and last paragraph of the marked block; the cursor's paragraph without a block.
void getBlockParas(ParaNode*& first, ParaNode*& last);

// Whether the paragraph lies between the block marks and covers codes of the block, and the codes
// [from, to) it covers: from the start mark's index in the first paragraph, else from 0; to the end
// mark's index in the last, else through the paragraph's end code (its break lies inside the
// block); in an area block the columns between its x limits on the paragraph's first line. What
// the block's commands act on and what the view highlights while a block is marked (a walk over a
// table's marked cells sets the marks around each cell's text without a block mode).
bool getBlockSpanInPara(ParaNode* para, int* from, int* to);

// The block repaint mark: the last line whose highlight changes this round of block marking; the
// view's repaint stops after it. Cleared, there is no limit.
void clearBlockMark();
bool isPastBlockMark(int paraNumber, int line);

// The text a conversion command works on: the marked block, or else the run of codes that `inRun`
// accepts before the cursor together with the code at the cursor. endIndex is taken before anything
// changes; the walk stops there in endPara.
struct ConvRange {
    ParaNode* para = nullptr;
    int index = 0;
    ParaNode* endPara = nullptr;
    int endIndex = 0;
    bool block = false;
};
ConvRange blockOrRunAtCursor(bool (*inRun)(TextCode));

} // namespace qel
