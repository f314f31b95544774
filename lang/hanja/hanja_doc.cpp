/*
 * Edits the document at the cursor through the shared g_editState, in two directions. A chosen
 * form is written over the word that ends at the cursor, with blanks inserted first when the form
 * is longer; a run or block of Hanja is replaced code by code with readings from getHanjaReading,
 * adjusted by applyInitSoundRule. Both edits follow the text change with the modified mark,
 * relayout, repaint and cursor move, in that order.
 */
#include "lang/hanja/hanja_doc.h"

#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "lang/hanja/hanja_reading.h"
#include "render/view_services.h"

#include <algorithm>

namespace qel {

namespace {

bool isHanja(TextCode code) {
    return code >= kFirstHanjaCode && code < kFirstHangulCode;
}

} // namespace

int copyCodesBeforeCursor(TextCode* out, int capacity) {
    const EditState& state = g_editState;
    if (!state.cursorPara || capacity < 2)
        return 0;
    const TextCode* text = paraText(state.cursorPara);
    const int end = state.cursorIndex + 1;
    // The codes nearest the cursor win and one place stays for the 0: capacity 10 with the cursor
    // at index 20 copies indices 12 to 20, nine codes.
    const int start = std::max(0, end - (capacity - 1));
    std::copy(text + start, text + end, out);
    out[end - start] = 0;
    return end - start;
}

bool writeFormOverWord(const TextCode* form, int m, int n) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para || n <= 0 || m <= 0)
        return false;
    const int start = state.cursorIndex - n + 1;
    if (start < 0)
        return false;
    // Room is made before anything is written, so a refusal leaves the text alone. With n 2, m 4
    // and the cursor at 5, start is 4, two blanks go in and the form covers 4 to 7.
    if (m > n && !insParaBlanks(para, findLineOfIndex(para, state.cursorIndex), state.cursorIndex, m - n, 0))
        return false;
    std::copy(form, form + m, paraText(para) + start);
    setDocModified(kDocModified);
    relayoutPara(para, 0);
    invalidateView(kRepaintFromPara, para, 0);
    setCursor(para, start + m);
    return true;
}

int convHanjaToHangul() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para || !state.curText)
        return 0;
    const ConvRange range = blockOrRunAtCursor(isHanja);
    const bool block = range.block;
    para = range.para;
    int index = range.index;
    ParaNode* endPara = range.endPara;
    const int endIndex = range.endIndex;
    if (!block && endIndex - index > kHanjaRunMax)
        return -1;
    int converted = 0;
    ParaNode* lastPara = nullptr;
    int lastEnd = 0;
    int position = 0;
    TextCode previous = 0;
    for (;;) {
        TextCode* text = paraText(para);
        if ((para == endPara && index >= endIndex) || index >= para->length)
            break;
        const TextCode code = text[index];
        if (code == kCodeParaEnd) {
            // The next paragraph starts a new run, so its first Hanja gets the word-start form of
            // the rule.
            position = 0;
            if (para == endPara || para->next == state.curText)
                break;
            para = para->next;
            index = 0;
            continue;
        }
        const TextCode reading = isHanja(code) ? getHanjaReading(code) : TextCode{0};
        if (!reading) {
            position = 0;
            index += getCodeLength(code);
            continue;
        }
        // The walk goes forward, so this neighbour is still unconverted when the rule looks at it.
        const TextCode next = index + 1 < para->length ? text[index + 1] : TextCode{0};
        previous = applyInitSoundRule(reading, position, previous, code, next);
        text[index] = previous;
        ++position;
        ++converted;
        setDocModified(kDocModified);
        // Layout waits until a later paragraph gets its first conversion; the last changed
        // paragraph is laid out after the loop.
        if (lastPara && lastPara != para) {
            relayoutPara(lastPara, 0);
            invalidateView(kRepaintFromPara, lastPara, 0);
        }
        lastPara = para;
        lastEnd = ++index;
    }
    if (lastPara) {
        relayoutPara(lastPara, 0);
        invalidateView(kRepaintFromPara, block ? state.blockStartPara : lastPara, 0);
        setCursor(lastPara, lastEnd);
    }
    return converted;
}

} // namespace qel
