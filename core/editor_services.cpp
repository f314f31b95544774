#include "core/editor_services.h"

#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"

namespace qel {

void setCursor(ParaNode* para, int index) {
    EditState& state = g_editState;
    if (!para)
        return;
    if (index > para->length - 1)
        index = para->length - 1;
    if (index < 0)
        index = 0;
    int line = 0;
    while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
        ++line;
    state.cursorPara = para;
    state.cursorIndex = index;
    state.cursorLine = line;
    state.cursorLineStart = para->lineCount ? getLineRec(para, line)->start : 0;
    state.cursorPos.para = para;
    state.cursorPos.line = static_cast<int16_t>(line);
}

void scrollToCursor() {}

void moveCursorToWordEnd() {}

void saveForUndelete(ParaNode*, int, int) {}

void setReadOnlyMode(bool) {}

void forgetCurFrame() {}

bool openLineDrawRow() {
    return false;
}

bool stepOutlineNum(ParaNode*, TextCode*) {
    return false;
}

int getOutlineNumWidth(const TextCode*, const CharShape&) {
    return 0;
}

} // namespace qel
