#include "core/editor_services.h"

#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/length_units.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/view_services.h"

namespace qel {

void relayoutPara(ParaNode*, int) {}

void layoutParaChain(ParaNode*, int) {}

void layoutFrameText(FrameObj*) {}

void layoutCellText(BoxObj*, int) {}

void refreshEquationSize(BoxObj*) {}

void markPagesDirty(ParaNode*, int) {}

void cutPagesBefore(ParaNode*) {}

void resetPageTable() {}

bool isCursorParaAtColumnTop() {
    return false;
}

bool isCursorOnFirstPage() {
    return true;
}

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

int getNextCharIndex(const ParaNode* para, int index) {
    if (index + 1 >= para->length)
        return para->length - 1;
    return index + getCodeLength(paraText(para)[index]);
}

int getCharCells(TextCode code) {
    if (code <= kFirstCharCode)
        return 1;
    CharShape screenCell;
    screenCell.size = 250;
    screenCell.widthRatios.fill(100);
    return getShapeCharWidth(code, screenCell) <= 200 ? 1 : 2;
}

int getCharHeight(const TextCode* code, const CharShape& shape) {
    if (*code == kCodeBox || *code == kCodePicture) {
        const FrameObj* frame = getCodeFrame(code);
        if (frame && frame->anchorKind == 0)
            return frame->outerHeight;
    }
    return shape.size;
}

int getCharWidthAt(const ParaNode* para, int index) {
    TextCode code = paraText(para)[index];
    const CharShape& shape = getCharShape(getCharShapeAt(para, index));
    if (code > kFirstCharCode)
        return getShapeCharWidth(code, shape);
    if (code == kFirstCharCode || code == kCodeNoBreakBlank) {
        int width = shape.size >> 1;
        int ratio = shape.widthRatios[0];
        return ratio == 100 ? width : mulDivRound(width, ratio, 100);
    }
    return 0;
}

void applyPendingCharShape(ParaNode* para) {
    EditState& state = g_editState;
    if (state.pendingCharShapeIdx < 0)
        state.pendingCharShapeIdx = static_cast<int16_t>(internShape(state.pendingCharShape));
    if (state.pendingCharShapeIdx >= 0)
        para->charShape = state.pendingCharShapeIdx;
}

bool findPrevCode(int, ParaNode**, int*) {
    return false;
}

void saveForUndelete(ParaNode*, int, int) {}

void leaveSubText(bool) {
    if (g_docWindows.editCtx == kEditSubText || g_docWindows.editCtx == kEditTable) {
        g_docWindows.editCtx = kEditMainText;
        useParaList(curDocSlot().paraList);
    }
}

void calcTextWin() {}

void drawRulersAtCursor() {}

void setReadOnlyMode(bool) {}

void forgetCurFrame() {}

bool openLineDrawRow() {
    return false;
}

bool stepOutlineNum(ParaNode*, TextCode*) {
    return false;
}

} // namespace qel
