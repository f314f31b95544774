/*
 * Collects the places of one kind of control code over a stretch of text into a linked list.
 * walkRing goes through the paragraphs and walkPara through the codes of each, while
 * walkNestedTexts starts walkRing again on texts hanging from a code of another kind, so recursion
 * is as deep as the nesting. One CodeWalk is shared by all levels and carries the count and the
 * failure flag. Nodes go to the front, so the list runs from the last code found back to the
 * first.
 */
#include "core/code_list.h"

#include "base/error_state.h"
#include "base/memory.h"
#include "core/ctrl_codes.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"

#include <algorithm>
#include <new>

namespace qel {

namespace {

// Counts what one walk pushed; the first failure ends the walk.
struct CodeWalk {
    // This is the caller's own list head; nodes already in the list stay behind the new ones and
    // are not counted.
    CodePosNode*& list;
    int kind;
    int count = 0;
    bool failed = false;
};

void walkPara(CodeWalk& walk, ParaNode* para, int from, int to);

void walkRing(CodeWalk& walk, ParaNode* first, int fromIndex, ParaNode* lastPara, int toIndex) {
    if (!first)
        return;
    ParaNode* para = first;
    int from = fromIndex;
    // The body runs before the test, so a ring of one paragraph is walked once. When lastPara is
    // null or not met, coming back to `first` ends the walk.
    do {
        bool last = para == lastPara;
        walkPara(walk, para, from, last ? toIndex : para->length);
        if (last || walk.failed)
            return;
        from = 0;
        para = para->next;
    } while (para != first);
}

// The text rings hanging from a code: every cell of a box and the caption of any frame, or the
// text of a comment, header, footer or note.
void walkNestedTexts(CodeWalk& walk, const TextCode* code) {
    switch (*code) {
    case kCodeBox:
    case kCodePicture:
    case kCodeLine: {
        FrameObj* frame = getCodeFrame(code);
        if (!frame)
            return;
        if (*code == kCodeBox) {
            auto* box = static_cast<BoxObj*>(frame);
            for (int cell = 0; box->cells && cell < box->cellCount && !walk.failed; ++cell)
                walkRing(walk, box->cells[cell].text, 0, nullptr, 0);
        }
        if (!walk.failed)
            walkRing(walk, frame->caption, 0, nullptr, 0);
        return;
    }
    case kCodeComment:
        if (auto* comment = getCodePayload<CommentPayload>(code))
            walkRing(walk, comment->text, 0, nullptr, 0);
        return;
    case kCodeHeader:
        if (auto* header = getCodePayload<HeaderPayload>(code))
            walkRing(walk, header->text, 0, nullptr, 0);
        return;
    case kCodeNote:
        if (auto* note = getCodePayload<NotePayload>(code))
            walkRing(walk, note->text, 0, nullptr, 0);
        return;
    default:
        return;
    }
}

void walkPara(CodeWalk& walk, ParaNode* para, int from, int to) {
    TextCode* text = paraText(para);
    // The end code at length - 1 is not visited, whatever `to` says.
    int end = std::min(to, para->length - 1);
    for (int i = std::max(from, 0); i < end && !walk.failed;) {
        TextCode* unit = text + i;
        if (*unit == walk.kind) {
            if (!pushCodePos(walk.list, unit)) {
                walk.failed = true;
                return;
            }
            ++walk.count;
        } else if (isCtrlCode(*unit)) {
            walkNestedTexts(walk, unit);
        }
        // Stepping by the code's length keeps its inner units from being taken for codes.
        i += getCodeLength(*unit);
    }
}

int finishWalk(CodeWalk& walk) {
    if (!walk.failed)
        return walk.count;
    // This also frees nodes that were in the list before the call.
    freeCodeList(walk.list);
    return -1;
}

} // namespace

bool pushCodePos(CodePosNode*& list, TextCode* code) {
    void* memory = allocMem(sizeof(CodePosNode));
    if (!memory)
        return false;
    auto* node = new (memory) CodePosNode{code, nullptr, list};
    if (list)
        list->prev = node;
    list = node;
    return true;
}

void freeCodeList(CodePosNode*& list) {
    while (list) {
        CodePosNode* next = list->next;
        list->~CodePosNode();
        freeMem(list);
        list = next;
    }
}

int collectCodesInPara(CodePosNode*& list, int kind, ParaNode* para, int from, int to) {
    CodeWalk walk{list, kind};
    if (para)
        walkPara(walk, para, from, to);
    return finishWalk(walk);
}

int collectCodes(CodePosNode*& list, int kind, ParaNode* first, int fromIndex, ParaNode* lastPara, int toIndex) {
    CodeWalk walk{list, kind};
    walkRing(walk, first, fromIndex, lastPara, toIndex);
    return finishWalk(walk);
}

} // namespace qel
