// The editing state of the current text: the ring being edited, the cursor, the typing shape, the
// column being laid out and the lists the code pass rebuilds. One record for the program; window
// and sub-text switches save it and restore it by value.
#pragma once

#include "core/page_records.h"
#include "core/payloads.h"
#include "core/shape_pool.h"

#include <cstdint>

namespace qel {

struct FrameObj;
struct ParaNode;

struct EditState {
    ParaNode* curText = nullptr; // head of the ring being edited
    ParaNode* cursorPara = nullptr;
    int cursorIndex = 0; // on the first unit of a code, never past the paragraph end
    int cursorLine = 0;
    int cursorLineStart = 0;
    LinePos cursorPos;
    ParaNode* topPara = nullptr; // first paragraph shown in the view
    uint8_t blockMode = 0;       // 0 no block, 1 a block is marked, 2 a column block
    ParaNode* blockStartPara = nullptr;
    int blockStartIndex = 0;
    ParaNode* blockEndPara = nullptr;
    int blockEndIndex = 0;
    int lastPage = 0; // highest page index in use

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

extern EditState g_editState;
void resetEditState();

// Whether the ring is the current text.
inline bool isCurText(const ParaNode* head) {
    return head && head == g_editState.curText;
}

} // namespace qel
