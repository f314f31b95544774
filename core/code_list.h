// Lists of the places of one kind of control code over a range of text, descending into every
// text nested in frames, notes, headers, footers and comments. Commands that act on all such codes
// (lists of contents, renumbering, search) build one, walk it and free it.
#pragma once

#include "base/text_code.h"

namespace qel {

struct ParaNode;

// One code's place: the address of its first unit in its paragraph's text. Valid until that
// paragraph is edited.
struct CodePosNode {
    TextCode* code = nullptr;
    CodePosNode* prev = nullptr;
    CodePosNode* next = nullptr;
};

// A new node at the front; false with error 50 and the list unchanged when memory runs out.
bool pushCodePos(CodePosNode*& list, TextCode* code);
void freeCodeList(CodePosNode*& list);

// Pushes every code of the kind in [from, to) of the paragraph and in the texts nested in its
// codes; returns the count pushed. When memory runs out the whole list is freed and -1 returned
// with error 50, so nobody acts on a list that misses codes.
int collectCodesInPara(CodePosNode*& list, int kind, ParaNode* para, int from, int to);
// The same from index fromIndex of `first` to index toIndex of lastPara, or round the whole ring
// from `first` when lastPara is null.
int collectCodes(CodePosNode*& list, int kind, ParaNode* first, int fromIndex, ParaNode* lastPara, int toIndex);

} // namespace qel
