// Copying part of a paragraph into another ring as a paragraph of its own, with its shapes, its
// codes' payloads and its style carried into the style table of the side it goes to.
#pragma once

namespace qel {

struct ParaNode;

enum ParaCopyDirection : int {
    kParaCopyIntoText = 0,  // from the scrap side into a text
    kParaCopyIntoScrap = 1, // from a text into the scrap or a deleted-text buffer
};

// A copy of units [from, to) of `src`, closed by an end code, linked after `after`; null (nothing
// linked) when memory runs out or a payload cannot be copied.
ParaNode* copyParaPart(const ParaNode* src, ParaNode* after, int from, int to, int direction);

} // namespace qel
