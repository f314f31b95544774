#include "lang/word_at_cursor.h"

#include "core/edit_state.h"
#include "core/para_node.h"

namespace qel {

namespace {

bool isWordUnit(TextCode unit) {
    return unit > kFirstCharCode;
}

} // namespace

int copyWordAtCursor(TextCode* out) {
    out[0] = 0;
    const EditState& state = g_editState;
    const ParaNode* para = state.cursorPara;
    if (!para)
        return 0;
    const TextCode* text = paraText(para);
    const int end = para->length - 1;
    int start = state.cursorIndex;
    if (start < 0 || start >= end || !isWordUnit(text[start]))
        return 0;
    // Every control code ends in its own number, below the blank, so a unit scan back stops at it.
    while (start > 0 && isWordUnit(text[start - 1]))
        --start;
    int length = 0;
    for (int i = start; i < end && isWordUnit(text[i]) && length < kCursorWordChars; ++i)
        out[length++] = text[i];
    out[length] = 0;
    return length;
}

} // namespace qel
