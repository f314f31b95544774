/*
 * Puts characters into the text and handles the Tab and Enter keys. The code dialogs, the keyboard
 * picture and the date text type through insCharAtCursor, which runs word-end processing, gets
 * room from insParaBlanks or fitOverwrite, writes the code with its shape, and draws one glyph
 * where that is enough. Word-end processing can replace text before the cursor, so callers read
 * the cursor's place again after it. g_typing.mode chooses between inserting, overwriting and
 * ruled-line protection, and the shared layoutChanged flag decides whether the single glyph will
 * do.
 */
#include "edit/typing.h"

#include "base/line_dirs.h"
#include "core/bridge/keyboard_macro.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/main_text_scope.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/ruled_rows.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "gfx/graphics.h"
#include "lang/quick_correct.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/fonts/glyph_types.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "ui/input/auto_switch.h"
#include "ui/input/code_input.h"
#include "ui/input/input_method.h"
#include "ui/input/key_input.h"
#include "ui/input/keyboard_map.h"
#include "ui/screen/mode_answers.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

bool isLatinLetter(TextCode ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// The 3-set keyboards type letters with their digit and punctuation keys.
bool switchedKeyboardIsThreeSet() {
    // One such keyboard in either of the first two slots is enough, even if it is not the current
    // one.
    for (int slot = 0; slot < 2; ++slot) {
        int keyboard = keyboardSlot(slot);
        if (keyboard == kKbdHangul3 || keyboard == kKbdHangul3File)
            return true;
    }
    return false;
}

bool isThreeSetLetterKey(TextCode ch) {
    if (ch >= '0' && ch <= '9')
        return true;
    switch (ch) {
    case ';':
    case '\'':
    case '/':
    case '<':
    case '>':
    case '!':
    case 0x83:
    case 0x84:
        return true;
    default:
        return false;
    }
}

bool isLinePiece(TextCode code) {
    return !isCtrlCode(code) && getLineDirs(code) != 0;
}

// Whatever the shape makes the renderer draw beyond the glyph, and objects of the columns left of
// the line drawn over it, force a repaint of the line.
bool needsFullRepaint(const CharShape& shape, TextCode ch, const ParaNode* para) {
    // Letter spacing is stored per language, so the character decides which value is tested.
    int group = getCodeLang(ch);
    return shape.shadeRatio != 0 || (shape.attributes & kAttrUnderline) ||
           shape.letterSpacings[static_cast<std::size_t>(group)] < 0 || getParaShapeOf(para).borderLine != 0 ||
           getEditedBox() != nullptr || isLineUnderFramesPast(g_editState.cursorPara, g_editState.cursorLine);
}

void drawGlyphAtCaret(TextCode ch, const CharShape& shape, TextCode replaced = 0,
                      const CharShape* replacedShape = nullptr) {
    const EditState& state = g_editState;
    // At least 1, so the divisions below never divide by zero.
    const int upp = std::max(g_graphics.unitsPerPixel, 1);
    ViewGlyph glyph;
    glyph.code = ch;
    glyph.shape = &shape;
    glyph.erased = replaced;
    glyph.erasedShape = replacedShape;
    glyph.x = state.caretScreenX / upp;
    glyph.y = state.caretBaseY / upp;
    // The rows a repaint of the line draws: from its top through the gap below it, each cut to the
    // pixel; a glyph may hang below the line's height into the gap.
    const int band =
        getLineHeight(state.cursorPara, state.cursorLine) + std::max(getLineGap(state.cursorPara, state.cursorLine), 0);
    glyph.lineTop = state.caretScreenY / upp;
    // Both edges are cut to pixels before subtracting. With 4 units per pixel, a top at 10 and a
    // band of 10, the rows run from 2 to 5, which is 3; cutting the band alone would give 2.
    glyph.lineHeight = (state.caretScreenY + band) / upp - glyph.lineTop;
    drawViewGlyph(glyph);
}

// Makes the unit at the cursor ready to take a character in overwrite mode (or in insert mode
// under protection): keeps full-width and half-width characters in their cells. False when the
// character is refused.
bool fitOverwrite(ParaNode* para, TextCode ch) {
    EditState& state = g_editState;
    int at = state.cursorIndex;
    TextCode old = paraText(para)[at];
    bool protectedLines = g_typing.mode & kTypingProtected;
    if (protectedLines) {
        // A drawn line is never broken: a piece is not written over, and a full-width character
        // does not end on one.
        bool onPiece = isLinePiece(old) && !isLinePiece(ch);
        // A full-width character also covers the next unit; the test against length - 1 leaves out
        // the end code.
        bool endsOnPiece = getCharCells(ch) == 2 && at + 1 < para->length - 1 && isLinePiece(paraText(para)[at + 1]);
        if (onPiece || endsOnPiece) {
            // The text goes on in the next row of the cell.
            if (!moveToNextRuledRow(ch))
                return false;
            // The cursor now stands in another row, so paragraph, index and old unit are read
            // again before anything is decided there.
            para = state.cursorPara;
            at = state.cursorIndex;
            old = paraText(para)[at];
            if (getCharCells(ch) == 2 && at + 1 < para->length - 1 && isLinePiece(paraText(para)[at + 1]))
                return false;
            // Overwriting a character of another width is not finished here; it goes on to the
            // cell fitting below, at the new place.
            if ((g_typing.mode & kTypingInsert) || getCharCells(old) == getCharCells(ch))
                return openRoomAtCursor(ch, g_typing.mode & kTypingInsert);
        } else if (g_typing.mode & kTypingInsert) {
            return openRoomAtCursor(ch, true);
        }
    }
    int oldCells = getCharCells(old);
    int newCells = getCharCells(ch);
    if (oldCells == newCells)
        return true;
    state.pagination.layoutChanged = true;
    if (newCells < oldCells) {
        // The column stays two cells wide: the character and a blank.
        paraText(para)[at] = kFirstCharCode;
        // One unit becomes two blanks, and the caller writes the character over the first.
        return insParaBlanks(para, state.cursorLine, at, 1, 0);
    }
    int next = at + 1;
    // A full-width character over a half-width one needs a cell of the next unit. Before the end
    // code nothing stands behind it that must keep its column.
    TextCode following = paraText(para)[next];
    if (following == kParaEndCode)
        return true;
    // A control code, or a drawn line under protection, cannot give up a cell, so the character is
    // refused.
    if ((protectedLines && isLinePiece(following)) || isCtrlCode(following))
        return false;
    // Before a full-width unit, 1 + 2 cells become 2 + 1, with a blank in the last one. Before a
    // half-width unit, 1 + 1 cells become 2 and that unit is cut.
    if (getCharCells(following) == 2)
        paraText(para)[next] = kFirstCharCode;
    else
        cutParaUnits(para, next, 1);
    return true;
}

int internPendingShape() {
    EditState& state = g_editState;
    // -1 means the typing shape is not in the pool yet. If interning fails, this call returns -1
    // and the character keeps the shape of its place; later calls return 0 without trying again.
    if (state.pendingCharShapeIdx == -1) {
        int shape = internShape(state.pendingCharShape);
        if (shape < 0) {
            state.pendingCharShapeIdx = 0;
            return -1;
        }
        state.pendingCharShapeIdx = static_cast<int16_t>(shape);
    }
    return state.pendingCharShapeIdx;
}

} // namespace

bool endsWord(TextCode ch) {
    // Hangul and Latin letters carry a word on. The digit 5 ends one, unless a 3-set keyboard is
    // configured, where its key types a letter.
    if (ch >= kFirstHangulCode || isLatinLetter(ch))
        return false;
    return !(switchedKeyboardIsThreeSet() && isThreeSetLetterKey(ch));
}

namespace {

constexpr int kQcorrOutCodes = 4096;

// The input mode follows the replacement: a Hangul syllable leaves an English keyboard for the first
// configured Hangul one, an ASCII letter leaves a Hangul one for the first configured English one.
void followReplacement(TextCode code) {
    const int current = currentKeyboard();
    int wanted = -1;
    // The first fitting slot wins. The comparisons rely on the Hangul keyboards being numbered up
    // to kKbdHangulRomaja.
    for (int slot = 0; slot < 4 && wanted < 0; ++slot) {
        const int keyboard = keyboardSlot(slot);
        if (code >= kFirstHangulCode && current > kKbdHangulRomaja && keyboard <= kKbdHangulRomaja)
            wanted = keyboard;
        else if (isLatinLetter(code) && current != kKbdEnglish && keyboard == kKbdEnglish)
            wanted = keyboard;
    }
    if (wanted < 0 || wanted == current)
        return;
    setCurrentKeyboard(wanted);
    redrawStatusLine();
}

} // namespace

void quickCorrAtCursor() {
    // Noted before the checks below, so the request counts even when nothing can be corrected.
    noteQuickCorrectRequest();
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    const int cursor = state.cursorIndex;
    if (!para || cursor <= 0 || g_macros.mode == kMacroPlaying || isBottomPaneOpen())
        return;
    const TextCode* text = paraText(para);
    // Back to a control code, two blanks in a row or the second blank: at most two words.
    int from = cursor;
    int blanks = 0;
    // With "a b c" and the cursor at 5, the blank at 3 is passed and the one at 1 stops the walk,
    // so from is 2 and the span is "b c".
    while (from > 0) {
        const TextCode c = text[from - 1];
        if (isCtrlCode(c))
            break;
        if (c == ' ') {
            if ((from >= 2 && text[from - 2] == ' ') || ++blanks == 2)
                break;
        }
        --from;
    }
    // The walk may have passed a single blank at the start of the paragraph or behind a control
    // code; it is not part of a word.
    while (from < cursor && text[from] == ' ')
        ++from;
    if (from >= cursor)
        return;
    std::vector<TextCode> span(text + from, text + cursor);
    std::vector<TextCode> out(kQcorrOutCodes, 0);
    int start = 0;
    int length = 0;
    if (!applyQuickCorr(span.data(), static_cast<int>(span.size()), out.data(), kQcorrOutCodes, start, length))
        return;
    int n = 0;
    while (n < kQcorrOutCodes && out[static_cast<std::size_t>(n)])
        ++n;
    // start and length count from the beginning of the span, so from is added to get paragraph
    // indexes.
    if (!replaceParaText(para, from + start, from + start + length, out.data(), n))
        return;
    // Keeps the count in step with the text: 7 typed characters, with 3 codes replaced by 5,
    // become 9.
    g_keyInput.typedCount = std::max(g_keyInput.typedCount + n - length, 0);
    followReplacement(g_qcorr.switchCode);
}

void runWordEnd(TextCode ch, bool correctAnyway) {
    // The switch must stay the left operand: it then runs for a blank too, where correctAnyway
    // alone would already decide the result.
    if (autoSwitchHanEng(ch) || correctAnyway)
        quickCorrAtCursor();
}

namespace {

void insChosenCode(TextCode code) {
    if (code != 0 && !isReadOnlyState())
        insCharAtCursor(code, kCompFinished);
}

} // namespace

void codeTableInsertCmd() {
    insChosenCode(codeTableDlg(0));
}

void codeInputInsertCmd() {
    insChosenCode(inputCodeDlg());
}

void insDateText() {
    // The date code is built in a local buffer and does not enter the text; just the characters
    // formatted from it are typed.
    std::vector<TextCode> code(static_cast<std::size_t>(CtrlCodeLengths[kCodeDate]), 0);
    code[0] = kCodeDate;
    getTodayDate(0, code.data(), nullptr);
    ParaNode* para = nullptr;
    int index = 0;
    if (findPrevCode(kCodeDateFormat, &para, &index)) {
        const TextCode* format = paraText(para) + index + 1;
        // The format overwrites the units behind the date code up to its 0 or kDateFormatUnits.
        // Without a format code before the cursor, what getTodayDate left there stays.
        for (int i = 0; i < kDateFormatUnits && format[i]; ++i)
            code[static_cast<std::size_t>(1 + i)] = format[i];
    }
    std::vector<TextCode> text(kDateTextUnits + 1, 0);
    formatDateCodeText(code.data(), text.data());
    for (TextCode c : text) {
        if (!c)
            break;
        // Typed one by one, so overwrite mode and word-end processing apply as they do for a typed
        // character.
        insCharAtCursor(c, kCompFinished);
    }
}

void keyboardMapCmd() {
    std::vector<TextCode> typed;
    if (!keyboardMapDlg(typed))
        return;
    for (TextCode code : typed)
        insChosenCode(code);
}

int insCharAtCursor(TextCode ch, int compState) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (ch < kFirstCharCode || !para)
        return 0;
    // Runs before the character goes in, while the cursor is still right behind the finished word.
    // A blank asks for correction even when the keyboard was not switched.
    if (compState == kCompFinished && endsWord(ch))
        runWordEnd(ch, ch == kFirstCharCode);
    para = state.cursorPara;
    bool& layoutChanged = state.pagination.layoutChanged;
    // The flag starts anew for this character: protection rules out the one-glyph drawing at once,
    // and fitOverwrite sets it when the widths differ.
    layoutChanged = g_typing.mode & kTypingProtected;
    // Off while this function moves the cursor; the refusal below and the normal end must both
    // turn it on again.
    state.reloadShapeOnMove = false;
    // A finished or just started character takes a new place; the other states rewrite the
    // syllable already at the cursor.
    bool inserting = compState == kCompFinished || compState == kCompStarted;
    int at = state.cursorIndex;
    if (inserting) {
        // The test is for plain insert mode, so inserting under protection goes to fitOverwrite. A
        // control code at the cursor is not written over in any mode; room is made before it.
        bool room = g_typing.mode == kTypingInsert || isCtrlCode(paraText(para)[at])
                        ? insParaBlanks(para, state.cursorLine, at, 1, 0)
                        : fitOverwrite(para, ch);
        if (!room) {
            state.reloadShapeOnMove = true;
            return 0;
        }
        // Under ruled-line protection typing may have gone on in the next row.
        para = state.cursorPara;
        at = state.cursorIndex;
    }
    // Saved before the write, because drawGlyphAtCaret needs the old code and shape to erase the
    // old syllable.
    const TextCode replaced = paraText(para)[at];
    const int replacedShape = getCharShapeAt(para, at);
    paraText(para)[at] = ch;

    int shapeIndex = getCharShapeAt(para, at);
    // Later composing steps keep the shape the syllable started with and do not raise typedCount
    // again.
    if (inserting) {
        int pending = internPendingShape();
        if (pending >= 0) {
            setCharShapeAt(para, at, pending);
            shapeIndex = pending;
        }
        ++g_keyInput.typedCount;
    }
    setDocModified(kDocModified);
    const CharShape& shape = getCharShape(shapeIndex);

    bool needFull;
    // Without a fixed Hangul width a composing step can change the syllable's width, so the line
    // is laid out again instead of one glyph being swapped.
    if (!inserting && getHangulFixedWidth(shape.fonts[0]) == 0) {
        relayoutPara(para, state.cursorLine);
        needFull = true;
    } else {
        needFull = needsFullRepaint(shape, ch, para);
    }

    if (!inserting) {
        if (needFull)
            invalidateView(kRepaintFromLine, para, state.cursorLine);
        else
            drawGlyphAtCaret(ch, shape, replaced, &getCharShape(replacedShape));
        // kCompChanged leaves the cursor on the syllable so that the next step replaces it; in the
        // other states the cursor passes it.
        if (compState != kCompChanged)
            setCursor(para, at + 1);
    } else {
        // One glyph is enough just at the paragraph's end. Typing at index 2 of a paragraph of
        // length 3 gives length 4, and 2 = 4 - 2 means that nothing but the end code follows.
        layoutChanged =
            layoutChanged || isRepaintPending() || g_config.get(cfg::kMarksShown) || at != para->length - 2 || needFull;
        relayoutPara(para, state.cursorLine);
        if (compState == kCompStarted)
            g_keyInput.compState = kCompComposing;
        // Tested after relayoutPara, so a flag raised during the layout counts as well.
        if (!layoutChanged) {
            clearRepaintPending();
            scrollToCursor();
            drawGlyphAtCaret(ch, shape);
        }
        // A started syllable keeps the cursor on it for the composing steps to come.
        if (compState == kCompFinished)
            setCursor(para, at + 1);
    }
    layoutChanged = true;
    state.reloadShapeOnMove = true;
    return 1;
}

void tabMove(int direction) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    scrollToCursor();
    const TabSet& tabs = getTabSet(getParaShapeOf(para).tabSet);
    int target = -1;
    if (direction > 0) {
        // The first stop beyond the cursor is taken, which relies on ascending positions. With
        // stops at 100, 200 and 300 and the cursor at 250, the target is 301.
        for (const TabStop& stop : tabs.stops)
            if (stop.position > state.cursorX) {
                target = stop.position + 1;
                break;
            }
    } else {
        // Has no break, so the last stop before the cursor remains: 200 with the same stops and
        // cursor.
        for (const TabStop& stop : tabs.stops)
            if (stop.position > 0 && stop.position < state.cursorX)
                target = stop.position;
    }
    int oldX = state.cursorX;
    if (target >= 0) {
        setCursor(para, findIndexAtX(para, state.cursorLine, target));
        scrollToCursor();
    }
    // With no stop found, or when the search ends at the same place, the cursor still has to move:
    // one character on, or back to the line's start.
    if (state.cursorX != oldX)
        return;
    if (direction > 0)
        moveCharRight();
    else
        moveLineStart();
}

void tabKey() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    runWordEnd(kCodeTab, false);
    para = state.cursorPara;
    bool atParaEnd = state.cursorIndex == para->length - 1;
    // Outside plain insert mode Tab just moves, except at the paragraph's end, where a tab code is
    // inserted in any mode.
    if (g_typing.mode != kTypingInsert && !atParaEnd) {
        tabMove(1);
        return;
    }
    int at = state.cursorIndex;
    if (!insCodeAtCursor(kCodeTab))
        return;
    relayoutPara(para, state.cursorLine);
    // A tab code takes several units, and the cursor has to pass them together so as not to stand
    // inside it.
    setCursor(para, at + CtrlCodeLengths[kCodeTab]);
}

void enterKey() {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return;
    bool viewOnly = curDocSlot().readOnly;
    if (viewOnly)
        return;
    runWordEnd(kParaEndCode, false);
    para = state.cursorPara;
    bool lastPara = para->next == state.curText;
    // Overwrite mode splits just in the last paragraph, where no next one exists to move to. Under
    // ruled-line protection Enter moves down instead of splitting.
    bool split = g_typing.mode == kTypingInsert || (g_typing.mode == 0 && lastPara);
    if (!split) {
        moveLineDown();
        moveLineStart();
        return;
    }
    // Taken and cleared together, so that the box affects this one split and not the next Enter.
    uint8_t box = g_typing.ruledBoxState;
    g_typing.ruledBoxState = kRuledBoxNone;
    if (!splitParaAtCursor())
        return;
    // The text before or after a box drawn with line pieces goes back to the plain style.
    if (box == kRuledBoxAbove)
        applyStyle(0, true, true, false);
    // The order matters: for a box above, the style is applied before the cursor goes to the new
    // paragraph, for a box below after it.
    setCursorParaStart(para->next);
    if (box == kRuledBoxBelow)
        applyStyle(0, true, true, false);
}

bool openQuoteBeforeCursor(TextCode opening, TextCode closing) {
    const EditState& state = g_editState;
    const ParaNode* para = state.cursorPara;
    if (!para)
        return false;
    const TextCode* text = paraText(para);
    // The nearest quote before the cursor decides: an opening one is still unmatched, while a
    // closing one means the pair is complete.
    for (int i = std::min(state.cursorIndex, para->length - 1); i > 0;) {
        i = getPrevCharIndex(text, i);
        if (text[i] == opening)
            return true;
        if (text[i] == closing)
            return false;
    }
    return false;
}

} // namespace qel
