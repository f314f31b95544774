/*
 * Copies a slice of one paragraph into a newly linked one: units, shapes and flags first, then the
 * payloads, and the style last. If the payloads fail, the new paragraph is deleted again.
 */
#include "core/para_copy.h"

#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_transfer.h"
#include "core/style_table.h"

#include <algorithm>

namespace qel {

ParaNode* copyParaPart(const ParaNode* src, ParaNode* after, int from, int to, int direction) {
    // Both bounds stop at the end code's index, so an empty range still gives a paragraph.
    from = std::clamp(from, 0, src->length - 1);
    to = std::clamp(to, from, src->length - 1);
    int n = to - from;
    bool whole = from == 0 && to == src->length - 1;
    // Line records stay valid only for a whole copy; a part gets a single one.
    int lines = whole ? std::max<int>(src->lineCount, 1) : 1;
    ParaNode* copy = newParaAfter(after, n + 1, lines, src->shapeOffset != 0);
    if (!copy)
        return nullptr;
    copyParaUnits(src, from, copy, 0, n);
    copyParaShapes(src, copy);
    copy->flags = src->flags;
    if (whole) {
        copy->lineCount = src->lineCount;
        for (int k = 0; k < src->lineCount; ++k)
            *getLineRec(copy, k) = *getLineRec(src, k);
    }
    int payloadDirection = direction == kParaCopyIntoScrap ? kCopyIntoScrap : kCopyIntoText;
    if (!copyRangePayloads(src, from, to, copy, 0, payloadDirection)) {
        // Deleting needs the ring's head, the node numbered 0.
        ParaNode* head = after;
        while (head->number != 0)
            head = head->prev;
        deletePara(head, copy, kOwnerNone);
        return nullptr;
    }
    copyParaStyle(src, copy, direction == kParaCopyIntoScrap ? kStyleIntoScrap : kStyleIntoWindow);
    return copy;
}

} // namespace qel
