// The records of pagination: a text position with its place on the pages, the columns and pages of
// a window's page table, and the pagination progress of the current text. The paginator owns them;
// the cursor, the renderer and printing read them.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

struct HeaderPayload;
struct NotePayload;
struct ParaNode;

// A text position with its place on the pages. Positions order by (paragraph number, line).
struct LinePos {
    ParaNode* para = nullptr;
    int16_t line = 0;
    int16_t page = 0;   // index in the page table, 0 = first page
    int16_t column = 0; // column on that page
    int32_t y = 0;      // vertical position of the line in its column
};

inline constexpr int kMaxPageColumns = 8;

// One column of a page. A column that received no line has lastPara null; its first position is
// where the text goes on after it, so searches never land in it.
struct ColumnRec {
    ParaNode* firstPara = nullptr;
    ParaNode* lastPara = nullptr;
    int16_t firstLine = 0;
    int16_t lastLine = 0;
    int32_t filled = 0; // y below the last line placed
    // The footnote area at the column's bottom: the first note whose text starts in it, where that
    // text is entered (in the endnote part of the flow: the endnote at the column's start), the
    // area's height (0: none) and the page of the text that refers to those notes.
    NotePayload* note = nullptr;
    ParaNode* notePara = nullptr;
    int16_t noteLine = 0;
    int32_t noteHeight = 0;
    int16_t noteAnchorPage = 0;
};

enum PageEndKind : uint8_t {
    kPageEndFull = 0,
    kPageEndColumnBreak = 1,
    kPageEndPageBreak = 2,
    kPageEndNewColumns = 4, // a paragraph with new column settings follows
};

enum HeaderSlot : int { kEvenPageSlot = 0, kOddPageSlot = 1 };

struct PageRec {
    std::array<ColumnRec, kMaxPageColumns> columns{}; // the first column count entries are used
    std::array<HeaderPayload*, 2> headers{};          // in force: even pages, odd pages
    std::array<HeaderPayload*, 2> footers{};
    uint8_t hiddenItems = 0; // bits of a hide code for this page
    uint8_t endKind = kPageEndFull;
    int16_t pageNumber = 0; // the number printed on the page
    uint8_t numberPos = 0;
    uint8_t numberStyle = 0;
    int16_t columnShape = 0; // ParaShape whose column settings the page uses
    // The pagination run that last wrote the page: a footnote may reach a page before the text
    // does, and what it wrote stays only for the run that wrote it.
    uint32_t runStamp = 0;
};

inline constexpr int kDefaultPageLimit = 1023;
inline constexpr int kMinPageLimit = 40;
inline constexpr int kMaxPageLimit = 5119;

// Where a complete pagination of the text ended: what a run that keeps the rest of the table
// sets back.
struct PaginationEnd {
    int pagesDone = 0;
    int lastPageCols = 0;
    int lastPage = 0;
    int endnoteStartPage = 0;
    int endnoteStartCol = 0;
};

// Pagination progress and the column geometry of the page being handled, for the current text.
// Window and sub-text switches save and restore it by value with the rest of the editing state.
struct PaginationState {
    int pagesDone = 0;    // last page whose columns were laid out
    int lastPageCols = 1; // columns filled on the last page (during a run: its column count)
    bool pending = false; // the table is dirty from dirtyPos
    bool paused = false;  // a run stopped early and can resume at dirtyPos (page included)
    LinePos dirtyPos;
    int32_t columnY = 0;
    int32_t bodyHeight = 0; // the page's text area height
    // A sub-text shown as a page of its own sets its text area height here; 0: the page set-up's.
    int32_t fixedBodyHeight = 0;
    // Three quarters of bodyHeight: a frame in the way of the text of a page's last column is moved
    // on the page while that column is filled less deep than this, and goes to the next page after.
    int32_t frameMoveLimit = 0;
    int colCount = 1;
    int colKind = 0;
    int colGap = 0;
    int colPitch = 0; // column width + gap; the width is EditState::colWidth
    int endnoteStartPage = 0;
    int endnoteStartCol = 0;
    bool layoutSuspended = false;    // a frame's code is being moved: no dirty marks
    bool singleColumnLayout = false; // text laid out outside the page (sub-texts, captions)
    bool layoutChanged = false;      // the last relayout moved more than the edited text
    uint32_t runStamp = 0;
    // A frame that asks for its code to move goes to the next page instead (a page laid out
    // again too often for moved codes).
    bool anchorMovesRefused = false;

    // What the edits since the table was last complete changed: the last paragraph they changed,
    // or anything from the first dirty position on (a change of unknown reach, frames placed
    // again, a table never completed). A run keeps the rest of the table from a page that begins
    // after the last changed paragraph where it began before, after a page that hands it what it
    // had before.
    ParaNode* lastChangedPara = nullptr;
    bool changedToEnd = true;
    // The last page the runs since then wrote (-1 none): the pages after it still hold the
    // complete table, whose end is `complete`.
    int writtenUpTo = -1;
    PaginationEnd complete;
};

} // namespace qel
