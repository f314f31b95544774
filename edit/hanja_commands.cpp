/*
 * Converts text at the cursor between Hangul, Hanja and kana. A marked block brings up a menu of
 * conversions to Hangul; without one, the range in which the code under the cursor lies picks the
 * helper, and a code outside those ranges just moves the cursor right. Two further commands
 * register the Hangul word at the cursor and type a Hanja picked by radical. The conversions ask
 * for the read-only state before they write.
 */
#include "edit/hanja_commands.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/edit_state.h"
#include "core/kana_command.h"
#include "core/para_node.h"
#include "edit/typing.h"
#include "lang/hanja/hanja_doc.h"
#include "lang/hanja/hanja_reading.h"
#include "ui/files/choice_menu.h"
#include "ui/input/key_input.h"
#include "ui/lang/hanja_list.h"
#include "ui/lang/hanja_radical.h"
#include "ui/screen/mode_answers.h"
#include "ui/toolkit/message_box.h"

namespace qel {

namespace {

using namespace literals;

// The candidates' form may hold a word, "(", the other form and ")".
constexpr int kWordCodes = 33;
// Two forms of kHangulWordMax codes, the two brackets and the closing zero.
constexpr int kFormCodes = 2 * kHangulWordMax + 3;

void convHanjaRun() {
    if (convHanjaToHangul() < 0)
        msgBox("13자 이상의 한자는 블록을 설정하여 변환하십시오."_jh, -1, -1, help_topic::kHanjaRunTooLong);
}

void convToHanjaAtCursor() {
    TextCode text[kWordCodes + kFormCodes] = {};
    const int count = copyCodesBeforeCursor(text, kWordCodes + 1);
    const int n = count > 0 ? pickHanjaForWord(text, count - 1, true) : -1;
    if (n > 0 && !isReadOnlyState()) {
        // The picked form is read from the same buffer, where a zero ends it; m counts its codes.
        int m = 0;
        while (text[m])
            ++m;
        if (writeFormOverWord(text, m, n))
            return;
    }
    // Reached when nothing was picked, the text is read-only or the write failed: the cursor steps
    // past the character instead.
    const EditState& state = g_editState;
    setCursor(state.cursorPara, getNextCharIndex(state.cursorPara, state.cursorIndex));
}

} // namespace

void convCharAtCursor() {
    const EditState& state = g_editState;
    if (state.blockMode != kBlockNone) {
        if (isReadOnlyState())
            return;
        const int chosen =
            runChoiceMenu("한글로 바꿈"_jh, {"한자를 한글로"_jh, "일어를 한글로"_jh}, 0, help_topic::kToHangulMenu);
        if (chosen == 0)
            convHanjaRun();
        else if (chosen == 1)
            kanaToHangulCmd();
        return;
    }
    if (!state.cursorPara)
        return;
    const TextCode code = paraText(state.cursorPara)[state.cursorIndex];
    if (isHangulSyllable(code))
        convToHanjaAtCursor();
    else if (code >= kFirstKanaCode && code < kFirstSymbolCode) {
        if (!isReadOnlyState())
            kanaToHangulCmd();
    } else if (code >= kFirstHanjaCode && code < kFirstHangulCode) {
        if (!isReadOnlyState())
            convHanjaRun();
    } else {
        moveCharRight();
    }
}

void registerHanjaWordCmd() {
    const EditState& state = g_editState;
    TextCode word[kHangulWordMax + 1] = {};
    int n = 0;
    if (state.cursorPara) {
        // The Hangul run that ends at the cursor, or just before it when the cursor follows a word.
        const TextCode* text = paraText(state.cursorPara);
        int end = state.cursorIndex;
        if (!isHangulSyllable(text[end]) && end > 0)
            --end;
        const int start = findHanjaWordStart(text, word, end, true);
        // Both ends count: a word from index 3 to 5 has 3 codes. Without a word n is 0, and
        // registerHanjaWord still runs.
        n = start < 0 ? 0 : end - start + 1;
    }
    registerHanjaWord(word, n);
}

void insHanjaByRadical() {
    const TextCode code = pickHanjaByRadical();
    // The picker opens in read-only text too; only the typing is held back.
    if (code != 0 && !isReadOnlyState())
        insCharAtCursor(code, kCompFinished);
}

} // namespace qel
