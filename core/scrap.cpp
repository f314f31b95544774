/*
 * Keeps the scrap, a ring of paragraphs that cuts and copies fill and pastes read. copyCutBlock
 * first copies the marked block into a new ring, then removes the text if asked, and only then
 * swaps the ring in, so a failed copy or removal leaves the old scrap in place. copyCutLine marks
 * one line as a block, runs copyCutBlock and joins the result to what the scrap held. pasteScrap
 * inserts copies, either as running text or as a rectangle at the cursor's column, and leaves the
 * scrap ready for another paste. Changes to the text are followed by renumbering, layout and
 * marking pages dirty.
 */
#include "core/scrap.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_copy.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_transfer.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "storage/nested_texts.h"

namespace qel {

using namespace qel::literals;

// The ring is null until first needed, and its head holds no text. The scrap owns the ring; a ring
// taken out through swapScrapList belongs to whoever took it.
ScrapState g_scrap;

namespace {

constexpr int kDefaultBlankWidth = 125;

// Codes the code pass numbers or refreshes: moving them renumbers the document.
constexpr uint32_t kNumberedCodeMask = 1u << kCodeDateFormat | 1u << kCodeDate | 1u << kCodeBox | 1u << kCodePicture |
                                       1u << kCodeLine | 1u << kCodeComment | 1u << kCodeHeader | 1u << kCodeNote |
                                       1u << kCodeAutoNumber | 1u << kCodeNewNumber | 1u << kCodeOutline;

// An empty ring's head links to itself.
bool hasParas(const ParaNode* ring) {
    return ring && ring->next != ring;
}

// The block's parts as paragraphs of a new ring; null (nothing left behind) when a copy fails.
ParaNode* copyBlockToRing(uint32_t* codes) {
    EditState& state = g_editState;
    ParaNode* ring = newParaRing();
    if (!ring)
        return nullptr;
    for (ParaNode* para = state.blockStartPara;; para = para->next) {
        int from = 0, to = 0;
        // The code mask covers the whole paragraph, not just the marked part, so a numbered code
        // outside the block can cause a renumbering that was not needed, but none is missed.
        getBlockSpanInPara(para, &from, &to);
        *codes |= para->codeMask;
        // Inserting behind the ring's last paragraph keeps the parts in text order.
        ParaNode* copy = copyParaPart(para, ring->prev, from, to, kParaCopyIntoScrap);
        if (!copy) {
            clearParaRing(ring, kOwnerScrap);
            freeParaList(ring, kOwnerNone);
            return nullptr;
        }
        // The second test ends the walk at the text's last paragraph if the block's end has not
        // been met.
        if (para == state.blockEndPara || para->next == state.curText)
            break;
    }
    return ring;
}

// Removes the ordinary block from the text. The joined paragraph's room is made first, so that
// nothing is deleted unless the whole removal can finish.
bool deleteOrdinaryBlock() {
    EditState& state = g_editState;
    ParaNode* head = state.curText;
    ParaNode* start = state.blockStartPara;
    ParaNode* end = state.blockEndPara;
    int startIndex = state.blockStartIndex;
    int endIndex = state.blockEndIndex;
    if (start == end) {
        // An empty block counts as removed.
        if (endIndex > startIndex) {
            DelCodesReq part{start, startIndex, endIndex - startIndex, false, kOwnerDocument};
            delParaCodes(part);
        }
        return true;
    }
    // What stays of the first paragraph plus what stays of the last, closing unit included: start
    // index 5, last length 20 and end index 8 give 17.
    int joined = startIndex + end->length - endIndex;
    if (!ensureParaCap(start, joined, 0))
        return false;
    // Takes out the paragraphs in between until `end` directly follows `start`, as the join below
    // needs.
    while (start->next != end && start->next != head)
        deletePara(head, start->next, kOwnerDocument);
    if (endIndex > 0) {
        DelCodesReq endPart{end, 0, endIndex, false, kOwnerDocument};
        delParaCodes(endPart);
    }
    if (start->length - 1 > startIndex) {
        DelCodesReq startPart{start, startIndex, start->length - 1 - startIndex, false, kOwnerDocument};
        delParaCodes(startPart);
    }
    // `start` survives the join, so callers may go on using it; `end` is gone.
    joinParas(head, start, kOwnerDocument);
    return true;
}

void deleteAreaBlock() {
    EditState& state = g_editState;
    for (ParaNode* para = state.blockStartPara;; para = para->next) {
        int left = findIndexAtX(para, 0, state.areaLeftX);
        int right = findIndexAtX(para, 0, state.areaRightX);
        // The rectangle's edges are looked up in each paragraph separately; where both fall on the
        // same unit, nothing is deleted.
        if (right > left) {
            DelCodesReq part{para, left, right - left, false, kOwnerDocument};
            if (delParaCodes(part))
                relayoutPara(para, 0);
        }
        if (para == state.blockEndPara || para->next == state.curText)
            break;
    }
}

int blankWidthAt(const ParaNode* para, int index) {
    // A blank is half the character size wide. Sizes up to 5 give 2 or less and fall back to the
    // default, which also keeps pasteRectPara from dividing by zero.
    int w = getCharShape(getCharShapeAt(para, index)).size / 2;
    return w <= 2 ? kDefaultBlankWidth : w;
}

} // namespace

void resetScrap() {
    if (g_scrap.ring) {
        clearParaRing(g_scrap.ring, kOwnerScrap);
        freeParaList(g_scrap.ring, kOwnerNone);
    }
    // Puts the paste kind and area column back to their defaults too, whereas emptyScrap removes
    // only the paragraphs.
    g_scrap = ScrapState{};
}

ParaNode* getScrapRing() {
    if (!g_scrap.ring)
        g_scrap.ring = newParaRing();
    return g_scrap.ring;
}

bool isScrapEmpty() {
    return !hasParas(g_scrap.ring);
}

ParaNode* swapScrapList(ParaNode* ring) {
    // Frees nothing: the caller must release or put back the ring it receives. Null may be passed
    // to leave the scrap without a ring.
    ParaNode* previous = g_scrap.ring;
    g_scrap.ring = ring;
    return previous;
}

bool setScrapText(const TextCode* text, int n) {
    if (n <= 0 || !text)
        return false;
    ParaNode* ring = getScrapRing();
    if (!ring)
        return false;
    // Counted first so the paragraph gets its exact size: the units 65, 9, 66 keep two, and one
    // more is for the closing unit.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        kept += text[i] >= 32;
    ParaNode* para = newParaNode(kept + 1, 1, false);
    if (!para)
        return false;
    // The old contents go only after the new paragraph exists, so running out of memory loses
    // nothing.
    clearParaRing(ring, kOwnerScrap);
    TextCode* out = paraText(para);
    for (int i = 0; i < n; ++i) {
        if (text[i] >= 32)
            *out++ = text[i];
    }
    para->style = 0;
    para->flags = 0;
    // No character shape of its own: pasteRectPara gives such text the shape found where it lands.
    para->charShape = -1;
    linkParaAfter(ring, para);
    return true;
}

bool copyCutBlock(int kind) {
    EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara || !state.blockEndPara)
        return false;
    const int blockKind = state.blockMode;
    // A copy must not make the document count as modified, so this value is put back when the
    // block copy fails and again at the end.
    const uint8_t modifiedBefore = curDocSlot().modified;
    uint32_t codes = 0;
    ParaNode* copied = nullptr;
    if (kind != kScrapDelete) {
        // Makes sure the scrap has a ring, so the swap further down has an old one to release.
        if (!getScrapRing())
            return false;
        copied = copyBlockToRing(&codes);
        if (!copied) {
            if (kind == kScrapCopy)
                setDocModified(modifiedBefore);
            return false;
        }
    } else {
        // Deleting makes no copy, but the codes are still gathered to decide on renumbering.
        for (ParaNode* para = state.blockStartPara;; para = para->next) {
            codes |= para->codeMask;
            if (para == state.blockEndPara || para->next == state.curText)
                break;
        }
    }
    ParaNode* start = state.blockStartPara;
    if (kind != kScrapCopy) {
        bool removed = true;
        if (blockKind == kBlockArea)
            deleteAreaBlock();
        else
            removed = deleteOrdinaryBlock();
        // The new ring is dropped, while the old scrap and the block's marking stay as they were.
        if (!removed) {
            clearParaRing(copied, kOwnerScrap);
            freeParaList(copied, kOwnerNone);
            return false;
        }
    }
    // A cut's bookmarks are separated from the ring here, and reinsQueuedBookmarks runs last, once
    // the cursor is at the block's start. A copy has them deleted from the scrap instead.
    if (kind == kScrapCut)
        unlinkRingBookmarks(copied);
    state.blockMode = kBlockNone;
    if (copied) {
        ParaNode* old = swapScrapList(copied);
        clearParaRing(old, kOwnerScrap);
        freeParaList(old, kOwnerNone);
        // Remembers whether the block was ordinary or an area, so a paste that does not ask goes
        // in the same way.
        g_scrap.pasteKind = blockKind;
    }
    renumberParas(state.curText, state.curText);
    if (kind != kScrapCopy) {
        relayoutPara(start, 0);
        // Renumbering the whole document is left out when the block's paragraphs held no numbered
        // code.
        if (codes & kNumberedCodeMask)
            renumberDoc();
        setDocModified(kDocModified);
    }
    if (kind == kScrapCopy) {
        stripScrapBookmarks(g_scrap.ring);
        setDocModified(modifiedBefore);
    }
    markPagesDirty(start, 0);
    setCursor(start, state.blockStartIndex);
    if (kind == kScrapCut)
        reinsQueuedBookmarks(g_docWindows.curWin);
    return true;
}

void stripScrapBookmarks(ParaNode* ring) {
    // The head holds no text; the walk goes into table cells, captions and the texts of notes,
    // comments and headers too.
    walkNestedTexts(
        ring,
        [](ParaNode* para) {
            if (para->length <= 1)
                return;
            bool found = false;
            for (int i = 0; i < para->length - 1;) {
                if (paraText(para)[i] == kCodeBookmark) {
                    // `i` stays put after a deletion, because the next code has moved into its
                    // place; two bookmarks in a row are both found.
                    DelCodesReq request{para, i, CtrlCodeLengths[kCodeBookmark], false, kOwnerScrap};
                    delParaCodes(request);
                    found = true;
                    continue;
                }
                i += getCodeLength(paraText(para)[i]);
            }
            if (found)
                updateCodeMask(para);
        },
        [](const TextCode*) {});
}

void emptyScrap() {
    // Keeps the head, so the scrap can be filled again without a new ring.
    if (g_scrap.ring)
        clearParaRing(g_scrap.ring, kOwnerScrap);
}

namespace {

void dropEmptyLastPara(ParaNode* ring) {
    // A line block that ends at the start of the next paragraph brings an empty last part; left
    // in, it would put an empty paragraph between collected lines.
    if (hasParas(ring) && ring->prev->length <= 1)
        deletePara(ring, ring->prev, kOwnerScrap);
}

} // namespace

bool copyCutLine(int kind) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    // Refuses while a block is marked, since the block fields are borrowed for the line.
    if (!para || para->lineCount == 0 || state.blockMode != kBlockNone)
        return false;
    const int line = state.cursorLine;
    state.blockStartPara = para;
    state.blockStartIndex = getLineRec(para, line)->start;
    // The block ends where the next line starts; the text's last line ends before its paragraph mark.
    ParaNode* endPara = para;
    int endLine = line;
    // Moves endPara and endLine on to the next line. Within the same paragraph the block ends at
    // that line's start; in the next paragraph it ends at index 0, so the paragraph break goes
    // along.
    if (nextLineInRing(endPara, endLine, state.curText)) {
        state.blockEndPara = endPara;
        state.blockEndIndex = endLine > 0 ? getLineRec(endPara, endLine)->start : 0;
    } else {
        state.blockEndPara = para;
        state.blockEndIndex = para->length - 1;
    }
    state.blockMode = kBlockOrdinary;
    // The lines collect: what the scrap held stays in front of the new line.
    ParaNode* kept = swapScrapList(nullptr);
    if (!copyCutBlock(kind)) {
        state.blockMode = kBlockNone;
        ParaNode* fresh = swapScrapList(kept);
        if (fresh) {
            clearParaRing(fresh, kOwnerScrap);
            freeParaList(fresh, kOwnerNone);
        }
        return false;
    }
    ParaNode* ring = g_scrap.ring;
    dropEmptyLastPara(ring);
    if (kept) {
        dropEmptyLastPara(kept);
        // Takes from the back and links right behind the head, which keeps the order: A, B held
        // and C new become B, C and then A, B, C.
        while (kept->prev != kept) {
            ParaNode* last = kept->prev;
            unlinkPara(kept, last);
            linkParaAfter(ring, last);
        }
        freeParaList(kept, kOwnerNone);
    }
    renumberParas(ring, ring);
    return true;
}

int pasteRectPara(const ParaNode* src, ParaNode* dst) {
    const int n = src->length - 1;
    const int x = g_scrap.areaColumnX;
    const int lineEnd = dst->lineCount > 1 ? getLineRec(dst, 1)->start - 1 : dst->length - 1;
    const int lineEndX = findIndexAtX(dst, 0, -1);
    int at, blanks = 0;
    if (lineEndX < x && dst->lineCount <= 1) {
        at = lineEnd;
        int w = blankWidthAt(dst, at > 0 ? at - 1 : 0);
        // The gap up to the column is filled with blanks, rounded to the nearest: from 400 to 1000
        // with blanks of 125, 662 / 125 gives 5.
        blanks = (x + w / 2 - lineEndX) / w;
    } else {
        at = findIndexAtX(dst, 0, x);
    }
    if (n <= 0 && blanks == 0)
        return at;
    // Mixed or differing character shapes need a shape for each unit, so the array is made before
    // anything is inserted.
    if ((paraShapes(src) || src->charShape != dst->charShape) && !ensureShapeArray(dst))
        return -1;
    if (!insParaBlanks(dst, 0, at, blanks + n, 0))
        return -1;
    copyParaUnits(src, 0, dst, at + blanks, n);
    // The units are copied before their payloads. If a payload fails, the blanks and units are
    // taken out again and -1 reports it.
    if (!copyRangePayloads(src, 0, n, dst, at + blanks, kCopyIntoText)) {
        DelCodesReq undo{dst, at, blanks + n, false, kOwnerNone};
        delParaCodes(undo);
        updateCodeMask(dst);
        return -1;
    }
    if (src->charShape < 0 && !paraShapes(src)) {
        for (int i = 0; i < n; ++i)
            setCharShapeAt(dst, at + blanks + i, getCharShapeAt(dst, at));
    }
    updateCodeMask(dst);
    return at + blanks + n;
}

bool pasteScrap(bool ask, CodePos* start, CodePos* end) {
    EditState& state = g_editState;
    ParaNode* ring = g_scrap.ring;
    if (!hasParas(ring) || !state.cursorPara)
        return false;
    if (ask) {
        // The list counts from 0 and pasteKind from 1, hence the -1 here and the +1 below. A
        // negative choice cancels before anything is changed.
        int choice =
            chooseDocItem("붙이기"_jh, {"블록으로"_jh, "구역으로"_jh}, g_scrap.pasteKind - 1, help_topic::kPaste);
        if (choice < 0)
            return false;
        g_scrap.pasteKind = choice + 1;
    }
    ParaNode* head = state.curText;
    ParaNode* para = state.cursorPara;
    const int at = state.cursorIndex;
    uint32_t codes = 0;
    ParaNode* endPara = para;
    int endIndex = at;
    if (g_scrap.pasteKind == kPasteAsArea) {
        g_scrap.areaColumnX = state.cursorX;
        ParaNode* dst = para;
        for (ParaNode* piece = ring->next; piece != ring; piece = piece->next) {
            codes |= piece->codeMask;
            int behind = pasteRectPara(piece, dst);
            // A failure ends the rectangle here; the pieces already placed stay, and the end
            // position is that of the last one.
            if (behind < 0)
                break;
            relayoutPara(dst, 0);
            endPara = dst;
            endIndex = behind;
            if (piece->next == ring)
                break;
            // A paragraph is added only when pieces remain and the text has run out.
            if (dst->next == head && !newParaAfterLike(dst, 1, 1, false))
                break;
            dst = dst->next;
        }
    } else {
        // The split opens a gap at the cursor: the pieces go in as whole paragraphs between the
        // two halves, and both seams are joined afterwards.
        if (!splitPara(para, state.cursorLine, at))
            return false;
        ParaNode* second = para->next;
        ParaNode* fill = para;
        bool complete = true;
        for (const ParaNode* piece = ring->next; piece != ring; piece = piece->next) {
            ParaNode* copy = copyParaPart(piece, fill, 0, piece->length - 1, kParaCopyIntoText);
            if (!copy) {
                complete = false;
                break;
            }
            codes |= piece->codeMask;
            fill = copy;
        }
        if (!complete) {
            // Take back what was pasted, so a failed paste changes nothing.
            while (para->next != second)
                deletePara(head, para->next, kOwnerDocument);
            joinParas(head, para, kOwnerDocument);
            renumberParas(head, head);
            relayoutPara(para, 0);
            return false;
        }
        ParaNode* first = para->next;
        endPara = fill;
        // Taken before the joins: the text after the cursor is joined on behind this index, so it
        // still marks the end of the paste.
        endIndex = fill->length - 1;
        joinParas(head, fill, kOwnerDocument);
        // A single piece is merged into `para`, so the end moves there: pasting 3 units at index 5
        // ends at 8.
        if (first == fill)
            endPara = para, endIndex = at + endIndex;
        joinParas(head, para, kOwnerDocument);
        renumberParas(head, head);
        for (ParaNode* p = para;; p = p->next) {
            relayoutPara(p, 0);
            if (p == endPara || p->next == head)
                break;
        }
    }
    renumberParas(head, head);
    if (codes & kNumberedCodeMask)
        renumberDoc();
    // Bookmarks still in the scrap go in with this paste only; pasting again brings none.
    stripScrapBookmarks(ring);
    setDocModified(kDocModified);
    markPagesDirty(para, 0);
    // The cursor stays in front of the pasted text; a caller that wants its end takes it from
    // `end`.
    setCursor(para, at);
    if (start)
        *start = CodePos{para, at};
    if (end)
        *end = CodePos{endPara, endIndex};
    return true;
}

} // namespace qel
