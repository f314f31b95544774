/*
 * Replaces kana codes in the text with Hangul codes in place. blockOrRunAtCursor supplies the
 * stretch to convert, and one loop walks it across paragraph ends, deleting the second code of a
 * converted pair and laying out a changed paragraph once its conversions are done. The cursor is
 * placed last, when the texts have their final lengths.
 */
#include "core/kana_command.h"

#include "base/code_conv.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/undelete.h"
#include "render/view_services.h"

#include <algorithm>

namespace qel {

namespace {

bool isKana(TextCode code) {
    return code >= kFirstKanaCode && code < kFirstSymbolCode;
}

} // namespace

bool kanaToHangulCmd() {
    EditState& state = g_editState;
    ParaNode* cursorPara = state.cursorPara;
    if (!cursorPara || !state.curText)
        return false;
    const int cursorIndex = state.cursorIndex;
    const ConvRange range = blockOrRunAtCursor(isKana);
    const bool block = range.block;
    ParaNode* para = range.para;
    int index = range.index;
    ParaNode* endPara = range.endPara;
    const int endIndex = range.endIndex;
    noteCursorMoveForUndelete();
    bool changed = false;
    bool paraChanged = false;
    for (;;) {
        TextCode* text = paraText(para);
        if ((para == endPara && index >= endIndex) || index >= para->length)
            break;
        if (text[index] == kCodeParaEnd) {
            // One layout covers all conversions in the paragraph; clearing the flag keeps the call
            // after the loop from repeating it.
            if (paraChanged)
                relayoutPara(para, 0);
            paraChanged = false;
            if (para == endPara || para->next == state.curText)
                break;
            para = para->next;
            index = 0;
            continue;
        }
        if (isKana(text[index])) {
            // At the end of the text a 0 is passed as the next code, so nothing past it is read.
            const TextCode next = index + 1 < para->length ? text[index + 1] : TextCode{0};
            int count = 0;
            const TextCode syllable = kanaToHangul(text[index], next, count);
            if (syllable) {
                text[index] = syllable;
                setDocModified(kDocModified);
                if (count == 2) {
                    // The small kana goes where undelete finds it.
                    const bool keep = state.keepForUndo;
                    state.keepForUndo = true;
                    // Saved before the deletion, while the code is still in the text, with
                    // keepForUndo forced on for this one call.
                    saveForUndelete(para, index + 1, 1);
                    state.keepForUndo = keep;
                    DelCodesReq request;
                    request.para = para;
                    request.index = index + 1;
                    request.count = 1;
                    request.owner = kOwnerDocument;
                    delParaCodes(request);
                }
                invalidateView(kRepaintFromPara, para, 0);
                changed = paraChanged = true;
            }
        }
        // Steps over whole control codes, whose inner units could otherwise pass for kana.
        index += getCodeLength(paraText(para)[index]);
    }
    if (paraChanged)
        relayoutPara(para, 0);
    // Without a block, cursor 4 in a text of length 5 aims at 5 and is held at 4, the last unit.
    const int target = block ? cursorIndex : cursorIndex + 1;
    setCursor(cursorPara, std::min<int>(target, cursorPara->length - 1));
    return changed;
}

} // namespace qel
