#include "core/undelete.h"
#include "core/scrap.h"

#include "base/johab_literal.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_copy.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "gfx/graphics.h"
#include "render/view_services.h"

#include <algorithm>

namespace qel {

using namespace qel::literals;

UndeleteState g_undelete;

namespace {

// Codes the code pass numbers or refreshes.
constexpr uint32_t kNumberedCodeMask = 1u << kCodeDateFormat | 1u << kCodeDate | 1u << kCodeBox | 1u << kCodePicture |
                                       1u << kCodeLine | 1u << kCodeComment | 1u << kCodeHeader | 1u << kCodeNote |
                                       1u << kCodeAutoNumber | 1u << kCodeNewNumber | 1u << kCodeOutline;

bool ensureRings() {
    for (DeletedTextBuf& buf : g_undelete.bufs) {
        if (!buf.ring)
            buf.ring = newParaRing();
        if (!buf.ring)
            return false;
    }
    return true;
}

bool hasText(const ParaNode* para) {
    return para->length > 1;
}

// Removes the text between two positions of the current text without keeping it; the cursor
// ends at the start.
void deleteTextRange(ParaNode* startPara, int startIndex, ParaNode* endPara, int endIndex) {
    EditState& state = g_editState;
    ParaNode* head = state.curText;
    setCursor(startPara, startIndex);
    if (startPara == endPara) {
        if (endIndex > startIndex)
            delAtCursor(endIndex - startIndex, false, true, false);
        return;
    }
    while (startPara->next != endPara && startPara->next != head)
        deletePara(head, startPara->next, kOwnerDocument);
    DelCodesReq endPart{endPara, 0, endIndex, false, kOwnerDocument};
    if (endIndex > 0)
        delParaCodes(endPart);
    DelCodesReq startPart{startPara, startIndex, startPara->length - 1 - startIndex, false, kOwnerDocument};
    if (startPart.count > 0)
        delParaCodes(startPart);
    joinParas(head, startPara, kOwnerDocument);
    renumberParas(head, startPara);
    setCursor(startPara, startIndex);
    relayoutPara(startPara, state.cursorLine);
    markPagesDirty(startPara, 0);
}

// Pastes the ring's paragraphs at the cursor: the first joins the text before the cursor, each
// further one starts a paragraph, an empty one standing alone for a paragraph break; the last
// joins the text after the cursor. The pasted text becomes the marked block.
bool pasteRingAtCursor(const ParaNode* ring, bool piecesAreBreaks) {
    EditState& state = g_editState;
    ParaNode* head = state.curText;
    ParaNode* para = state.cursorPara;
    int at = state.cursorIndex;
    if (!splitPara(para, state.cursorLine, at))
        return false;
    ParaNode* second = para->next;
    ParaNode* fill = para;
    uint32_t codes = 0;
    bool first = true;
    for (const ParaNode* piece = ring->next; piece != ring; piece = piece->next) {
        codes |= piece->codeMask;
        bool startsPara = piecesAreBreaks ? !hasText(piece) : !first;
        first = false;
        ParaNode* copy = copyParaPart(piece, fill, 0, piece->length - 1, kParaCopyIntoText);
        if (!copy)
            break;
        if (startsPara)
            fill = copy;
        else
            joinParas(head, fill, kOwnerDocument);
    }
    // The text before the cursor keeps its paragraph's look.
    if (para->paraShape != second->paraShape || para->style != second->style)
        copyParaLook(second, para);
    ParaNode* endPara = fill;
    int endIndex = fill->length - 1;
    if (fill != para && !hasText(fill)) {
        // A break restored last: the text after the cursor goes on in the break's paragraph.
        copyParaLook(fill, second);
        deletePara(head, fill, kOwnerDocument);
        endPara = second;
        endIndex = 0;
    } else {
        joinParas(head, fill, kOwnerDocument);
    }
    renumberParas(head, para);
    for (ParaNode* p = para;; p = p->next) {
        relayoutPara(p, 0);
        if (p == endPara)
            break;
    }
    if (codes & kNumberedCodeMask)
        renumberDoc();
    state.blockMode = kBlockOrdinary;
    state.blockStartPara = para;
    state.blockStartIndex = at;
    state.blockEndPara = endPara;
    state.blockEndIndex = endIndex;
    setCursor(para, at);
    markPagesDirty(para == head ? para : para->prev, 0);
    invalidateView(kRepaintView, nullptr, 0);
    return true;
}

// The x at which the code at `index` of the paragraph's first line starts (its line's end x for
// an index past that line), as the area columns are measured.
int xInFirstLine(const ParaNode* para, int index) {
    const LineRec* record = getLineRec(para, 0);
    const int end = para->lineCount > 1 ? getLineRec(para, 1)->start : para->length - 1;
    const TextCode* text = paraText(para);
    int x = record->leftStart;
    for (int i = record->start; i < index && i < end; i += getCodeLength(text[i]))
        x += getCharAdvance(para, 0, i, nullptr);
    return x;
}

// Pastes an area buffer back in its columns at the cursor through the scrap's area paste; the
// pasted columns become the marked area, from the cursor's x to the x behind the last pasted piece.
bool pasteAreaAtCursor(ParaNode* ring) {
    EditState& state = g_editState;
    scrollToCursor();
    const int columnX = state.cursorX;
    ParaNode* realScrap = swapScrapList(ring);
    const int realKind = g_scrap.pasteKind;
    g_scrap.pasteKind = kPasteAsArea;
    CodePos start{}, end{};
    const bool pasted = pasteScrap(false, &start, &end);
    g_scrap.pasteKind = realKind;
    swapScrapList(realScrap);
    if (!pasted)
        return false;
    const int endX = xInFirstLine(end.para, end.index);
    state.blockMode = kBlockArea;
    state.blockStartPara = start.para;
    state.blockStartIndex = start.index;
    state.blockEndPara = end.para;
    state.blockEndIndex = end.index;
    state.areaLeftX = std::min(columnX, endX);
    state.areaRightX = std::max(columnX, endX);
    invalidateView(kRepaintView, nullptr, 0);
    return true;
}

} // namespace

void deleteRestoredBlock() {
    EditState& state = g_editState;
    if (state.blockMode == kBlockArea) {
        // The restored columns go again; the cursor returns to the area's start.
        copyCutBlock(kScrapDelete);
        invalidateView(kRepaintView, nullptr, 0);
        return;
    }
    state.blockMode = kBlockNone;
    deleteTextRange(state.blockStartPara, state.blockStartIndex, state.blockEndPara, state.blockEndIndex);
}

void resetUndelete() {
    for (DeletedTextBuf& buf : g_undelete.bufs) {
        if (buf.ring) {
            clearParaRing(buf.ring, kOwnerScrap);
            freeParaList(buf.ring, kOwnerNone);
        }
    }
    g_undelete = UndeleteState{};
}

void noteCursorMoveForUndelete() {
    g_undelete.newBufferNext = true;
}

bool rotateDeleteBufs() {
    UndeleteState& undelete = g_undelete;
    if (!ensureRings())
        return false;
    DeletedTextBuf oldest = undelete.bufs[kDeleteBufCount - 1];
    clearParaRing(oldest.ring, kOwnerScrap);
    for (int i = kDeleteBufCount - 1; i > 0; --i)
        undelete.bufs[static_cast<std::size_t>(i)] = undelete.bufs[static_cast<std::size_t>(i - 1)];
    undelete.bufs[0] = DeletedTextBuf{oldest.ring, kDeletedTyping};
    undelete.count = std::min(undelete.count + 1, kDeleteBufCount);
    undelete.newBufferNext = false;
    return true;
}

bool skipBookmarkDelete(ParaNode* para, int at, int count) {
    // Deleting the code takes the bookmark out of the document's tables (and its block partner
    // with it); a bookmark is never brought back.
    return paraText(para)[at] == kCodeBookmark && count <= CtrlCodeLengths[kCodeBookmark];
}

void saveForUndelete(ParaNode* para, int at, int count) {
    UndeleteState& undelete = g_undelete;
    const EditState& state = g_editState;
    if (!state.keepForUndo || !para || at < 0 || at > para->length - 1)
        return;
    if (skipBookmarkDelete(para, at, count))
        return;
    if ((undelete.newBufferNext || undelete.count == 0) && !rotateDeleteBufs())
        return;
    ParaNode* ring = undelete.bufs[0].ring;
    bool backward = undelete.backward > 0;
    ParaNode* after = backward ? ring : ring->prev;
    ParaNode* piece;
    if (at == para->length - 1) {
        // The paragraph break: the next paragraph's end code with its look.
        if (para->next == state.curText)
            return;
        piece = copyParaPart(para->next, after, para->next->length - 1, para->next->length - 1, kParaCopyIntoScrap);
    } else {
        piece = copyParaPart(para, after, at, at + count, kParaCopyIntoScrap);
    }
    if (!piece || !hasText(piece))
        return;
    stripScrapBookmarks(ring);
    // Successive deletions read as one text in the order they were made.
    if (backward) {
        if (piece->next != ring && hasText(piece->next))
            joinParas(ring, piece, kOwnerScrap);
    } else if (piece->prev != ring && hasText(piece->prev)) {
        joinParas(ring, piece->prev, kOwnerScrap);
    }
}

bool deleteBlockToBuffers() {
    EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara || !state.blockEndPara)
        return false;
    if (!rotateDeleteBufs())
        return false;
    DeletedTextBuf& buf = g_undelete.bufs[0];
    buf.kind = state.blockMode;
    ParaNode* start = state.blockStartPara;
    ParaNode* end = state.blockEndPara;
    if (state.blockMode == kBlockArea) {
        state.blockMode = kBlockNone;
        for (ParaNode* para = start;; para = para->next) {
            int left = findIndexAtX(para, 0, state.areaLeftX);
            int right = findIndexAtX(para, 0, state.areaRightX);
            copyParaPart(para, buf.ring->prev, left, right, kParaCopyIntoScrap);
            DelCodesReq part{para, left, right - left, false, kOwnerDocument};
            if (part.count > 0 && delParaCodes(part))
                relayoutPara(para, 0);
            if (para == end || para->next == state.curText)
                break;
        }
        setCursor(start, state.blockStartIndex);
        markPagesDirty(start, 0);
        return true;
    }
    for (ParaNode* para = start;; para = para->next) {
        int from = para == start ? state.blockStartIndex : 0;
        int to = para == end ? state.blockEndIndex : para->length - 1;
        if (!copyParaPart(para, buf.ring->prev, from, to, kParaCopyIntoScrap))
            return false;
        if (para == end || para->next == state.curText)
            break;
    }
    stripScrapBookmarks(buf.ring);
    deleteRestoredBlock();
    return true;
}

bool restoreTypedDeletion(int i) {
    if (i < 0 || i >= g_undelete.count)
        return false;
    const ParaNode* ring = g_undelete.bufs[static_cast<std::size_t>(i)].ring;
    if (!ring || ring->next == ring || !g_editState.cursorPara)
        return false;
    return pasteRingAtCursor(ring, true);
}

bool restoreBlockDeletion(int i) {
    if (i < 0 || i >= g_undelete.count)
        return false;
    const DeletedTextBuf& buf = g_undelete.bufs[static_cast<std::size_t>(i)];
    if (!buf.ring || buf.ring->next == buf.ring || buf.kind == kDeletedTyping || !g_editState.cursorPara)
        return false;
    if (buf.kind == kDeletedArea)
        return pasteAreaAtCursor(buf.ring);
    return pasteRingAtCursor(buf.ring, false);
}

} // namespace qel
