/*
 * Keeps a text as a circular, doubly linked list of paragraphs whose head has number 0 and whose
 * other members count up in ring order. A split copies the tail of one node into a new node linked
 * behind it; a join appends the next node's units and frees that node. Both get their memory
 * before they touch any text, then bring lengths, flags, code masks and numbers back in step. The
 * document functions put a whole ring into the window's slot and reset the cursor, block and page
 * state that referred to the old one.
 */
#include "core/para_list.h"

#include "base/temp_registry.h"

#include "storage/file_names.h"

#include "base/error_state.h"
#include "base/text_bytes.h"
#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "objects/object_services.h"
#include "render/page_setup.h"
#include "render/view_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

namespace {

// With 65536 paragraphs numbered from 0 the last number is 65535; one more would wrap to 0 in 16
// bits and look like the head.
constexpr uint32_t kLastParaNumber = kMaxRingParas - 1;

// These breaks go with a paragraph's end: a split hands them to the second part, and a join takes
// them from the second paragraph.
constexpr uint8_t kBreakFlags = kParaColumnBreak | kParaPageBreak;

// Has to walk from the start of the text, stepping over whole codes. If an 8-unit code starts at
// unit 3, the walk jumps from 3 to 11, so index 5 is refused while 3 and 11 are accepted.
bool isCodeBoundary(const ParaNode* node, int index) {
    const TextCode* text = paraText(node);
    int i = 0;
    while (i < index)
        i += getCodeLength(text[i]);
    return i == index;
}

// The number the ring's last paragraph will have, walking from `node` to the head (the one
// paragraph numbered 0). Split and join keep the numbers in ring order, so this is exact for them.
uint32_t findLastParaNumber(const ParaNode* node) {
    uint32_t number = node->number;
    for (const ParaNode* p = node->next; p->number != 0 && p != node; p = p->next)
        ++number;
    return number;
}

// Renumbers from `node` up to the head, which is found as the paragraph numbered 0.
bool renumberFrom(ParaNode* node) {
    // Counts in 32 bits so that the limit test below sees the true value before it is narrowed to
    // the 16-bit field.
    uint32_t number = node->number;
    for (ParaNode* p = node->next; p->number != 0 && p != node; p = p->next) {
        if (number >= kLastParaNumber)
            return setError(kErrOutOfMemory), false;
        p->number = static_cast<uint16_t>(++number);
    }
    return true;
}

// Relinks the neighbours without freeing `node`. Callers pass keepBlockMarks as false when the
// marks of `node` have already been merged into another paragraph.
void unlinkParaLinks(ParaNode* head, ParaNode* node, bool keepBlockMarks) {
    if (node == head)
        return;
    ParaNode* prev = node->prev;
    ParaNode* next = node->next;
    // Runs while `node` is still linked; `prev` is the paragraph that survives and takes over.
    if (isCurText(head)) {
        cutPagesBefore(prev);
        moveRepaintMark(node, prev);
    }
    if (keepBlockMarks) {
        // When one end of a protected block goes, the mark passes to the neighbour inside it: with
        // A first, B inside and C last, removing A makes B first, and removing C makes B last. A
        // paragraph that is both first and last was the whole block, so its marks vanish with it.
        // Marks never pass to the head.
        bool first = node->flags & kParaProtFirst;
        bool last = node->flags & kParaProtLast;
        if (first && !last && next != head) {
            next->flags |= kParaProtFirst | kParaProtInside;
            if (isCurText(head))
                noteParaChanged(next);
        }
        if (last && !first && prev != head)
            prev->flags |= kParaProtLast | kParaProtInside;
    }
    prev->next = next;
    next->prev = prev;
}

// Makes the ring the slot's text and the text edited, with the cursor at its start.
void useDocRing(DocSlot& slot, ParaNode* ring) {
    slot.paraList = ring;
    useParaList(ring);
    EditState& state = g_editState;
    state.cursorPara = ring;
    state.cursorIndex = 0;
    state.cursorLine = 0;
    state.cursorLineStart = 0;
}

// The untitled name of the current window: number 2 when the other window holds the untitled
// name with number 1, else 1.
void nameUntitledDoc() {
    curDocSlot().fileName = makeNonameName();
}

} // namespace

void initParaRing(ParaNode* node) {
    node->prev = node;
    node->next = node;
    node->number = 0;
    node->flags = 0;
}

ParaNode* newParaRing() {
    ParaNode* node = newParaNode(1, 1, false);
    if (node)
        initParaRing(node);
    return node;
}

void linkParaAfter(ParaNode* node, ParaNode* newNode) {
    newNode->prev = node;
    // node->next is read here and on the next line before it is overwritten; in a ring of one
    // paragraph it is `node` itself, whose prev then correctly becomes the new node.
    newNode->next = node->next;
    node->next->prev = newNode;
    node->next = newNode;
    newNode->number = static_cast<uint16_t>(node->number + 1);
}

ParaNode* newParaAfter(ParaNode* node, int capacity, int lines, bool withShapes) {
    // Refused before anything is allocated, because the number after 65535 would be stored as 0.
    if (node->number >= kLastParaNumber)
        return setError(kErrOutOfMemory), nullptr;
    ParaNode* newNode = newParaNode(capacity, lines, withShapes);
    if (newNode)
        linkParaAfter(node, newNode);
    return newNode;
}

ParaNode* newParaAfterLike(ParaNode* node, int capacity, int lines, bool withShapes) {
    ParaNode* newNode = newParaAfter(node, capacity, lines, withShapes);
    if (!newNode)
        return nullptr;
    copyParaLook(node, newNode);
    // Behind the last paragraph of a protected block the new one lies outside the block, so it
    // gets no mark. Behind the first or a middle one it is still inside.
    if ((node->flags & kParaProtInside) && !(node->flags & kParaProtLast))
        newNode->flags |= kParaProtInside;
    newNode->flags |= node->flags & (kBreakFlags | kParaWidowOrphan);
    node->flags &= static_cast<uint8_t>(~kBreakFlags);
    return newNode;
}

void copyParaShapes(const ParaNode* src, ParaNode* dst) {
    // Equal shapes are left alone, so the reference count never drops for a shape that stays in
    // use. Otherwise the old reference is given up and one is taken on the new shape.
    if (src->paraShape != dst->paraShape) {
        releaseParaShape(dst->paraShape);
        dst->paraShape = src->paraShape;
        retainParaShape(dst->paraShape);
    }
    dst->charShape = src->charShape == -1 ? g_editState.pendingCharShapeIdx : src->charShape;
}

void copyParaLook(const ParaNode* src, ParaNode* dst) {
    copyParaShapes(src, dst);
    dst->style = src->style;
}

// The caller must have made room in `dst` and must set its length and code mask; neither is
// touched here. If `dst` has no shape array, the copied units simply take its single character
// shape, so differing shapes in `src` are lost unless the array was created first.
void copyParaUnits(const ParaNode* src, int srcPos, ParaNode* dst, int dstPos, int n) {
    if (n <= 0)
        return;
    std::copy_n(paraText(src) + srcPos, n, paraText(dst) + dstPos);
    if (int16_t* dstShapes = paraShapes(dst)) {
        if (const int16_t* srcShapes = paraShapes(src))
            std::copy_n(srcShapes + srcPos, n, dstShapes + dstPos);
        else
            std::fill_n(dstShapes + dstPos, n, src->charShape);
    }
    setDocModified(kDocModified);
}

void unlinkPara(ParaNode* head, ParaNode* node) {
    unlinkParaLinks(head, node, true);
}

// Unlinking comes first because it reads the node's links and flags, which are gone after the
// free.
void deletePara(ParaNode* head, ParaNode* node, int owner) {
    if (node == head)
        return;
    unlinkPara(head, node);
    freeParaNode(node, owner);
}

int countRingParas(const ParaNode* head) {
    if (!head)
        return 0;
    int count = 1;
    for (const ParaNode* para = head->next; para != head; para = para->next)
        ++count;
    return count;
}

// Finds the end of the ring by comparing with `head`, so it works even when the old numbers are
// meaningless. The number of `from` is trusted unless it is the head: from number 4, the next
// paragraphs get 5, 6 and so on.
bool renumberParas(ParaNode* head, ParaNode* from) {
    head->number = 0;
    uint32_t number = from->number;
    if (from == head)
        number = 0;
    for (ParaNode* p = from->next; p != head; p = p->next) {
        if (number >= kLastParaNumber) {
            for (; p != head; p = p->next)
                p->number = static_cast<uint16_t>(kLastParaNumber);
            return setError(kErrOutOfMemory), false;
        }
        p->number = static_cast<uint16_t>(++number);
    }
    return true;
}

// With length 10 and index 4, the second part gets 6 units including the old end code, and `node`
// keeps 4 units plus a new end code, length 5. Index 9 is allowed too and gives a second paragraph
// holding the end code alone. All checks and the allocation come before the first change to the
// text.
bool splitPara(ParaNode* node, int line, int index) {
    if (index < 0 || index > node->length - 1 || !isCodeBoundary(node, index))
        return false;
    if (findLastParaNumber(node) >= kLastParaNumber)
        return setError(kErrOutOfMemory), false;
    int moved = node->length - index;
    bool withShapes = node->shapeOffset != 0;
    ParaNode* second = newParaAfterLike(node, moved, 1, withShapes);
    if (!second)
        return false;
    copyParaUnits(node, index, second, 0, moved);
    paraText(node)[index] = kParaEndCode;
    std::fill(paraText(node) + index + 1, paraText(node) + node->length, 0);
    node->length = static_cast<int16_t>(index + 1);
    node->lineCount = static_cast<int16_t>(std::clamp(line + 1, 1, static_cast<int>(node->lineCount)));
    // With only the end code moved, no control code changed paragraph, so the first part's mask
    // still holds and the second's is rightly 0.
    if (moved > 1) {
        updateCodeMask(node);
        updateCodeMask(second);
        dropUniformShapes(node);
        dropUniformShapes(second);
    }
    // The new node took the number its old successor still has, so the successors move up by one.
    // This cannot run out of numbers, since the last one was checked above.
    renumberFrom(node);
    return true;
}

bool splitParaAtCursor() {
    EditState& state = g_editState;
    ParaNode* node = state.cursorPara;
    if (!node || !splitPara(node, state.cursorLine, state.cursorIndex))
        return false;
    // Tests the cursor paragraph, which is now the first part; it holds just the end code when the
    // split was made at index 0.
    fixEmptyColumnTop();
    relayoutPara(node, state.cursorLine);
    relayoutPara(node->next, 0);
    markParaDirty(node, state.cursorLine);
    return true;
}

// The end code of `node` is dropped and that of `next` ends the result: lengths 5 and 6 give 4 + 6
// = 10.
bool joinParas(ParaNode* head, ParaNode* node, int owner) {
    ParaNode* next = node->next;
    if (next == head)
        return false;
    int kept = node->length - 1;
    bool emptyNode = kept == 0;
    // An empty `node` has no text whose shape needs keeping, so it counts as having the shape of
    // `next` and takes over its look below.
    int16_t nodeCharShape = emptyNode ? next->charShape : node->charShape;
    // Only when neither paragraph has a shape array and both use one shape can the result do
    // without an array. Otherwise resizeParaBuf() creates it, even if the capacity is already
    // enough, so that copyParaUnits() can store each unit's shape.
    bool uniform = !node->shapeOffset && !next->shapeOffset && nodeCharShape == next->charShape;
    int joined = kept + next->length;
    // The room comes first, so a join that cannot happen changes nothing.
    if (uniform ? !ensureParaCap(node, joined, 0) : !resizeParaBuf(node, joined, 0, true))
        return false;
    if (emptyNode) {
        copyParaLook(next, node);
        node->flags = static_cast<uint8_t>((node->flags & ~kParaLayoutBreak) | (next->flags & kParaLayoutBreak));
        invalidateView(kRepaintView, nullptr, 0);
    }
    // Must precede the copy, which takes the shapes of `next` along with its units.
    if (!uniform && isCurText(head))
        restyleParaTo(next, node->style);

    copyParaUnits(next, 0, node, kept, next->length);
    node->length = static_cast<int16_t>(joined);
    node->codeMask |= next->codeMask;
    // The payloads moved with the codes: deleting `next` must not free them.
    next->codeMask = 0;

    // The column and page breaks of `node` are dropped along with its end. If `next` is inside a
    // block, `node` cannot be the last of it; if `node` is inside one, `next` cannot be the first.
    // So first + inside joined with inside + last gives one paragraph carrying all three marks.
    uint8_t own =
        node->flags & (kParaLayoutBreak | kParaProtFirst | kParaProtInside | kParaProtLast | kParaWidowOrphan);
    uint8_t taken = next->flags & (kBreakFlags | kParaProtFirst | kParaProtInside | kParaProtLast | kParaWidowOrphan);
    if (next->flags & kParaProtInside)
        own &= static_cast<uint8_t>(~kParaProtLast);
    if (node->flags & kParaProtInside)
        taken &= static_cast<uint8_t>(~kParaProtFirst);
    node->flags = own | taken;

    // Read now because `next` is freed before the repaint below needs it.
    bool nextHadLayoutBreak = next->flags & kParaLayoutBreak;
    // `node` already carries the merged block marks, so the neighbours keep theirs.
    unlinkParaLinks(head, next, false);
    freeParaNode(next, owner);
    renumberParas(head, node);

    if (isCurText(head)) {
        if (nextHadLayoutBreak)
            invalidateView(kRepaintView, nullptr, 0);
        // lineCount still describes `node` before the join. The appended text continues its old
        // last line, so the layout starts there and the lines above stay.
        int lastOldLine = node->lineCount - 1;
        relayoutPara(node, lastOldLine);
        markParaDirty(node, lastOldLine);
        if (node != head && getParaShapeOf(node->prev).borderLine != 0)
            invalidateView(kRepaintFromLine, node->prev, node->prev->lineCount - 1);
    }
    return true;
}

bool joinParaWithNext(ParaNode* node, int owner) {
    return joinParas(g_editState.curText, node, owner);
}

bool isParaAtColumnTop() {
    return g_docWindows.editCtx >= kEditMainText && isCursorParaAtColumnTop();
}

// Acts only on an empty paragraph at the top of a column in the main text, past the first page,
// and only with the page set-up's option on. It just marks the paragraph dirty.
void fixEmptyColumnTop() {
    const EditState& state = g_editState;
    if (!curDocSlot().pageSetup.emptyParaNoRoom || !state.cursorPara || state.cursorPara->length != 1)
        return;
    if (g_docWindows.editCtx != kEditMainText || isCursorOnFirstPage() || !isParaAtColumnTop())
        return;
    markParaDirty(state.cursorPara, 0);
}

void setPageSetup(const PageSetup& record) {
    curDocSlot().pageSetup = record;
    loadPageSetup();
    invalidateView(kRepaintView, nullptr, 0);
}

bool newEmptyDoc() {
    leaveDocSubText(true);
    g_errorState.code = kErrNone;
    DocWindows& windows = g_docWindows;
    DocSlot& slot = curDocSlot();
    DocSlot& other = windows.slots[1 - windows.curWin];

    // Every new ring exists before anything is freed, so running out of memory keeps the old document.
    ParaNode* ring = newParaRing();
    ParaNode* otherRing = nullptr;
    if (ring && windows.winCount == 1)
        otherRing = newParaRing();
    // Nothing else needs freeing here: otherRing is made only when `ring` exists, so in this
    // branch it is null. freeParaList() accepts a null `ring`.
    if (!ring || (windows.winCount == 1 && !otherRing)) {
        freeParaList(ring, kOwnerNone);
        return false;
    }
    // The old paragraphs give back their paragraph shape references here, before the window's
    // styles are reset.
    freeParaList(slot.paraList, kOwnerDocument);
    slot.paraList = nullptr;
    if (windows.winCount == 1) {
        // The other window is closed; its old text belongs to no open document.
        freeParaList(other.paraList, kOwnerNone);
        other.paraList = otherRing;
        resetPicCounters();
    }

    resetWinStyles(windows.curWin);
    // The new ring was made before the styles were reset: it takes style 0's shapes now.
    const StyleTable& styles = curStyleTable();
    if (styles.count > 0) {
        setParaShape(ring, styles.styles[0].paraShape);
        ring->charShape = styles.styles[0].charShape;
    }
    useDocRing(slot, ring);

    EditState& state = g_editState;
    state.cursorPos = LinePos{ring, 0, 0, 0, 0};
    resetDocView(ring);

    resetSavedPos();
    setPageSetup(makeDefaultPageSetup());

    slot.summary = DocSummary{};
    slot.password = DocPassword{};
    slot.keptInfoBlocks.clear();
    // The file must be deleted while its name is still known.
    if (!slot.dataFileName.empty())
        deleteOwnTempFile(slot.dataFileName);
    slot.dataFileName.clear();
    slot.foreignExt.clear();
    slot.notWritable = false;
    // A date code's units: the format, then year, month, weekday, day, hour and minute, the code.
    TextCode dateCode[kDateYearUnit + 7] = {};
    dateCode[0] = kCodeDate;
    TextCode dateText[kDateTextUnits + 1] = {};
    getTodayDate(0, dateCode, dateText);
    // Copies at most kSummaryLineUnits - 1 units, so the line's last unit is never overwritten by
    // the date.
    std::copy_n(dateText, std::min(kDateTextUnits, kSummaryLineUnits - 1), slot.summary.lines[kSummaryDate].data());

    nameUntitledDoc();

    // The typing shape is held both as an index and as a copy of the record, so the two are set
    // together.
    state.pendingCharShapeIdx = styles.count > 0 ? styles.styles[0].charShape : 0;
    state.pendingCharShape = getCharShape(state.pendingCharShapeIdx);
    resetPageTable();

    slot.readOnly = false;
    setReadOnlyMode(false);
    slot.modified = kDocSaved;

    resetBookmarks(windows.curWin);
    clearRefTargets(windows.curWin);
    resetLinkHistory();

    calcDocTextWin();
    setCursor(ring, 0);
    scrollToCursor();
    return true;
}

void resetDocView(ParaNode* ring) {
    EditState& state = g_editState;
    state.topPara = ring;
    state.blockStartPara = ring;
    state.blockStartIndex = 0;
    state.blockEndPara = ring;
    state.blockEndIndex = 0;
    state.lastPage = 0;
    state.pageFrames = nullptr;
    state.captionFrames = nullptr;
    state.endnotes = nullptr;
}

// `ring` must not be the ring the slot already holds, because that one is freed first.
void setDocRing(ParaNode* ring) {
    DocSlot& slot = curDocSlot();
    freeParaList(slot.paraList, kOwnerDocument);
    // The cursor stood in the freed ring: until it is placed it stands at the new text's start,
    // where whatever draws meanwhile (the status line's style field) can read it.
    useDocRing(slot, ring);
    // Nor may the block's ends, which the block commands read even with no block marked.
    EditState& state = g_editState;
    state.blockStartPara = state.blockEndPara = ring;
    state.blockStartIndex = state.blockEndIndex = 0;
    resetPageTable(); // the table must not keep the old ring
    renumberParas(ring, ring);
}

void relayoutCurText() {
    ParaNode* head = g_editState.curText;
    // The test stands at the end so that the head is laid out too, also when it is the only
    // paragraph.
    ParaNode* para = head;
    do {
        relayoutPara(para, 0);
        para = para->next;
    } while (para != head);
}

void layoutWholeDoc() {
    relayoutCurText();
    // Emptied between the two layouts, so that no page entry based on the old line breaks survives
    // into the pagination.
    resetPageTable();
    paginateUpTo(-1, false);
}

void installAndLayoutDoc(ParaNode* ring) {
    setDocRing(ring);
    layoutWholeDoc();
}

} // namespace qel
