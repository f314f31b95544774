/*
 * Moves editing between a window's main text and a text held by a frame or payload, and orders or
 * revisits places across both. On entry the editing state is copied to the current window's slot,
 * and the shared sub-text record then says what is edited and who holds it. On leaving, the holder
 * is measured while that record is still filled; only then is the saved state restored, the
 * holder's paragraph laid out again and the record cleared. The steps depend on this order,
 * because the global editing state means the sub-text before the restore and the main text after
 * it.
 */
#include "edit/edit_ctx.h"

#include "core/bridge/help_topic_ids.h"
#include "core/bridge/status_line_hooks.h"
#include "core/code_pass.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/frame_size.h"
#include "core/line_breaker.h"
#include "core/main_text_scope.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "edit/doc_windows.h"
#include "edit/sub_text.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "objects/table_ctx.h"
#include "render/frame_draw.h"
#include "render/view_services.h"
#include "render/view_state.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>

namespace qel {

namespace {

// Landscape turns the sheet, so the paper's width runs down the page: paper 210 wide and 297 long
// gives 210.
int getPageLength(const PageSetup& setup) {
    return setup.landscape ? setup.paperWidth : setup.paperLength;
}

// Wide margins can make this very small or negative; enterEditCtx raises the width to
// kMinLineWidth before using it.
int getPageTextWidth(const PageSetup& setup) {
    int across = setup.landscape ? setup.paperLength : setup.paperWidth;
    return across - setup.margins[kMarginLeft] - setup.margins[kMarginRight] - setup.margins[kMarginBinding];
}

// Relies on the caption kinds standing next to each other in the enumeration; a kind inserted
// between them would count as a caption.
bool isCaptionKind(int kind) {
    return kind >= kSubPictureCaption && kind <= kSubEquationCaption;
}

// The holder is stored untyped, and only for these kinds is it a frame. For a note it is the
// payload, so the other kinds give null.
FrameObj* holderFrame() {
    int kind = g_docWindows.subText.kind;
    if (isCaptionKind(kind) || kind == kSubBoxCell || kind == kSubEquation)
        return static_cast<FrameObj*>(g_docWindows.subText.holder);
    return nullptr;
}

// What the holder's code changed on leaving a box or equation text: its size, its table layout
// and its caption.
void refreshBoxAfterEdit(FrameObj* frame) {
    // Runs before leaveSubText restores the main text, so the pagination flags tested below still
    // belong to the text being left.
    calcFrameSize(frame);
    const PaginationState& pages = g_editState.pagination;
    if (pages.pending || pages.paused) {
        paginateUpTo(-1, false);
        relayoutTable(0);
    }
    layoutFrameText(frame);
}

// Paragraph numbers decide first, then the index: paragraph 3, index 9 comes before paragraph 4,
// index 0. A null paragraph counts as number 0.
int compareMainTextPlaces(const ParaNode* paraA, int indexA, const ParaNode* paraB, int indexB) {
    int numberA = paraA ? paraA->number : 0;
    int numberB = paraB ? paraB->number : 0;
    if (numberA != numberB)
        return numberA < numberB ? -1 : 1;
    return indexA < indexB ? -1 : indexA > indexB ? 1 : 0;
}

} // namespace

// A slot keeps one saved state, so a second save overwrites the first. The paragraphs the state
// points to are shared with the copy, not duplicated.
void saveEditState(int slot) {
    g_docWindows.slots[static_cast<std::size_t>(slot)].savedState = g_editState;
}

void restoreEditState(int slot) {
    DocSlot& record = g_docWindows.slots[static_cast<std::size_t>(slot)];
    g_editState = record.savedState;
    // The restored state may have no current text; the slot's own paragraph ring then takes its
    // place.
    useParaList(g_editState.curText ? g_editState.curText : record.paraList);
    loadPageSetup();
    invalidateView(kRepaintView, nullptr, 0);
}

// The head is changed both at its owner and in the editing state, so that leaving and entering
// again finds the new one. A box without cells, or a table without a current cell, has no owner to
// update, and only the state changes.
void setTextParaList(ParaNode* para) {
    DocWindows& windows = g_docWindows;
    if (windows.editCtx == kEditTable) {
        if (CellRec* cell = getCurCell())
            cell->text = para;
    } else if (windows.editCtx != kEditSubText) {
        curDocSlot().paraList = para;
    } else if (windows.subText.kind == kSubBoxCell || windows.subText.kind == kSubEquation) {
        auto* box = static_cast<BoxObj*>(windows.subText.holder);
        if (box->cells && box->cellCount > 0)
            box->cells[0].text = para;
    } else {
        setSubTextRing(windows.subText.kind, windows.subText.holder, para);
    }
    g_editState.curText = para;
}

// Expects the main text's state to be current, since what is saved here is what leaveSubText
// brings back. Notes need a payload; captions and boxes need a frame.
void enterEditCtx(int kind, FrameObj* frame, void* payload, bool quiet) {
    DocWindows& windows = g_docWindows;
    windows.editCtx = kEditSubText;
    saveEditState(windows.curWin);
    SubTextState& sub = windows.subText;
    sub.kind = kind;
    // The payload wins when both are given. holderFrame casts this pointer back to a frame for
    // captions, boxes and equations, so a payload passed for those kinds must be the frame itself.
    sub.holder = payload ? payload : frame;
    sub.eqnPane = false;
    sub.typingAutoStart = false;

    const PageSetup& setup = curDocSlot().pageSetup;
    // The paper's length and the current column width hold for kinds that set nothing else; a
    // footnote, for instance, replaces only the width.
    int pageLength = getPageLength(setup);
    int width = g_editState.colWidth;
    switch (kind) {
    case kSubHeader:
        pageLength = setup.margins[kMarginHeader];
        width = getPageTextWidth(setup);
        break;
    case kSubFooter:
        pageLength = setup.margins[kMarginFooter];
        width = getPageTextWidth(setup);
        break;
    case kSubFootnote:
    case kSubEndnote:
        width = static_cast<NotePayload*>(payload)->width;
        break;
    // A caption beside the frame has its own width less the gap. Otherwise it spans the frame
    // between its outer margins: an outer width of 500 with margins of 20 and 20 gives 460.
    case kSubPictureCaption:
    case kSubTableCaption:
    case kSubEquationCaption:
        // As the caption is laid out in place.
        width = frame->sideCaptionWidth
                    ? frame->sideCaptionWidth - kCaptionGap
                    : frame->outerWidth - frame->outerMargins[kFrameLeft] - frame->outerMargins[kFrameRight];
        break;
    case kSubComment:
        width = getPageTextWidth(setup);
        break;
    case kSubBoxCell: {
        auto* box = static_cast<BoxObj*>(frame);
        // The size on entry is the baseline against which followEditedBoxSize detects a change.
        sub.boxWidth = box->outerWidth;
        sub.boxHeight = box->outerHeight;
        if (box->cells && box->cellCount > 0)
            width = box->cells[0].width - box->innerMargins[kFrameLeft] - box->innerMargins[kFrameRight];
        break;
    }
    case kSubEquation:
        sub.eqnPane = true;
        g_repaint.equationFrame = frame;
        width = getPageTextWidth(setup);
        break;
    default:
        break;
    }
    // Other texts than a box's are shown as a page of their own, as long as the text they hold.
    if (kind != kSubBoxCell) {
        // A header or footer margin of 0 still gives a body height of 1.
        g_editState.pagination.fixedBodyHeight = std::max(pageLength, 1);
        // Read again by leaveSubText: 2 asks for a redraw of the window or screen on leaving,
        // while the 0 of a box leaves it at laying out the holder's paragraph.
        sub.flags = 2;
    } else {
        sub.flags = 0;
    }
    calcTextWin();
    // The script's text starts below the pane: its ruler strip moved there and shows the script.
    // The ruler's top line lay over the menu bar's bottom line, which shows again above the pane.
    if (sub.eqnPane) {
        invalidateView(kRepaintViewRulers, nullptr, 0);
        if (g_keyInput.options.menuBarShown)
            drawMenuBar();
    }
    if (sub.eqnPane && !quiet)
        repaintEqnPreview();
    // Paired with leaveSingleColumn in leaveSubText, as the help topic pushed next is with
    // popHelpTopic.
    enterSingleColumn(std::max(width, kMinLineWidth));
    pushHelpTopic(help_topic::kFirstSubText + help_topic::kSubTextStep * kind);
}

namespace {

// An equation that keeps its line's spacing hangs below the cursor's line, which is all that the
// cursor's scroll brings into view: the view scrolls on until the equation's bottom shows, as far
// as the line's top stays in the view.
void showWholeEquation(const FrameObj* equation) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para || !equation)
        return;
    scrollToCursor();
    const LineRec* line = getLineRec(para, state.cursorLine);
    const int count = getLineLen(para, state.cursorLine);
    const TextCode* text = paraText(para);
    // Steps by whole codes, so that the data inside a multi-unit code is not taken for text. Only
    // the cursor's line is searched; if the equation is not on it, nothing scrolls further.
    for (int i = line->start; i < line->start + count; i += getCodeLength(text[i])) {
        int ascent = 0, descent = 0;
        if (text[i] != kCodeBox || getCodeFrame(text + i) != equation ||
            !getInlineEqnMetrics(text + i, &ascent, &descent))
            continue;
        int lineAscent = 0, lineHeight = 0;
        measureRunHeight(para, text + line->start, count, &lineAscent, &lineHeight);
        // With the line's top at 300, ascents of 40 for the line and 30 for the equation, and a
        // height of 200, the bottom is 510. A view 480 high then scrolls by 30, and never by more
        // than 300, which would put the line's top at 0.
        const int bottom = state.caretScreenY + lineAscent - ascent + equation->outerHeight;
        const int shift = std::min(bottom - state.viewHeight, state.caretScreenY);
        if (shift <= 0)
            return;
        // The caret moves up on the screen while its document position stays, so the view's start,
        // the difference of the two, moves down by the same shift.
        state.caretScreenY -= shift;
        state.caretBaseY -= shift;
        showViewFrom(state.cursorDocY - state.caretScreenY);
        invalidateView(kRepaintView, nullptr, 0);
        return;
    }
}

} // namespace

// Does nothing in the main text, so callers need not check first.
void leaveSubText(bool quiet) {
    DocWindows& windows = g_docWindows;
    if (windows.editCtx != kEditSubText && windows.editCtx != kEditTable)
        return;
    SubTextState& sub = windows.subText;
    bool eqnPaneUsed = sub.eqnPane;
    popHelpTopic();

    // Taken while the record still names the holder; the pointer is needed again after the redraw
    // to scroll the equation into view.
    FrameObj* frame = holderFrame();
    if (isCaptionKind(sub.kind)) {
        calcFrameTextSize(frame);
    } else if (sub.kind == kSubBoxCell) {
        refreshBoxAfterEdit(frame);
    } else if (sub.kind == kSubEquation) {
        // The equation's own size must be renewed first, because the frame size worked out next
        // builds on it.
        refreshEquationSize(static_cast<BoxObj*>(frame));
        refreshBoxAfterEdit(frame);
    }

    sub.eqnPane = false;
    g_repaint.equationFrame = nullptr;
    leaveSingleColumn();
    // Drops all that the sub-text set in the editing state, including its cursor and fixed body
    // height.
    restoreEditState(windows.curWin);
    windows.editCtx = kEditMainText;
    calcTextWin();
    EditState& state = g_editState;
    setCursor(state.cursorPara, state.cursorIndex);

    // The repagination flag marks pages from the start of the text, not just from the holder's
    // paragraph.
    uint8_t flags = sub.flags;
    if (flags & kSubTextRepaginate)
        markPagesDirty(state.curText, 0);
    else
        markPagesDirty(state.cursorPara, 0);
    if (flags & kSubTextRenumber)
        renumberDoc();

    if (!quiet) {
        // The object's code may have changed size.
        if (state.cursorPara && state.cursorPara != state.curText)
            relayoutPara(state.cursorPara->prev, 0);
        relayoutPara(state.cursorPara, state.cursorLine);
        if (!(flags & kSubTextRepaginate) && flags >= 2)
            invalidateView(kRepaintView, nullptr, 0);
        // With the repagination bit masked out, the rest must be exactly 2. After an equation the
        // whole screen is redrawn, as its pane had also displaced the ruler strip.
        if ((flags & ~kSubTextRepaginate) == 2) {
            if (eqnPaneUsed)
                redrawScreen();
            else
                refreshCurWin();
        }
    }
    if (!quiet && eqnPaneUsed)
        showWholeEquation(frame);
    sub = SubTextState{};
    redrawStatusLine();
}

// In the main text the result stays at its defaults. The cell is filled in only while a table is
// edited.
void getSubTextLoc(SubTextPos& loc) {
    const DocWindows& windows = g_docWindows;
    loc = SubTextPos{};
    if (windows.editCtx != kEditSubText && windows.editCtx != kEditTable)
        return;
    loc.holderPara = windows.subText.holderPara;
    loc.holderIndex = windows.subText.holderIndex;
    if (windows.editCtx == kEditTable) {
        loc.kind = kSubBoxCell;
        loc.cell = windows.subText.cell;
    } else {
        loc.kind = windows.subText.kind;
    }
}

// Leaves the present sub-text, puts the cursor on the holder's code and enters from there. When
// that code can no longer be found, editing stays in the main text.
void gotoSubTextLoc(const SubTextPos& loc) {
    if (loc.kind == kSubMainText) {
        leaveSubText(false);
        return;
    }
    SubTextPos current;
    getSubTextLoc(current);
    if (current.kind != kSubMainText && current.holderPara == loc.holderPara &&
        current.holderIndex == loc.holderIndex && current.kind == loc.kind && current.cell == loc.cell)
        return;
    leaveSubText(false);
    ParaNode* para = loc.holderPara;
    // The paragraph's last unit cannot be a holder: with length 10, indexes 0 to 8 pass.
    if (!para || loc.holderIndex < 0 || loc.holderIndex >= para->length - 1)
        return;
    setCursor(para, loc.holderIndex);
    const TextCode* code = paraText(para) + loc.holderIndex;
    if (!isCtrlCode(*code) || !hasPayload(*code))
        return;
    void* payload = lookupPayload(getCodeHandle(code), *code);
    if (payload)
        enterSubText(payload, loc.kind, false, true);
}

// A note held at paragraph 5, index 12 comes before main text at paragraph 5, index 20, and equals
// a main-text place at index 12. Inside one sub-text the cell decides before the paragraph.
int compareEditPos(const SubTextPos& a, const ParaNode* paraA, int indexA, const SubTextPos& b, const ParaNode* paraB,
                   int indexB) {
    bool sameSubText =
        a.kind != kSubMainText && a.kind == b.kind && a.holderPara == b.holderPara && a.holderIndex == b.holderIndex;
    if (sameSubText) {
        if (a.cell != b.cell)
            return a.cell < b.cell ? -1 : 1;
        return compareMainTextPlaces(paraA, indexA, paraB, indexB);
    }
    if (a.kind != kSubMainText) {
        paraA = a.holderPara;
        indexA = a.holderIndex;
    }
    if (b.kind != kSubMainText) {
        paraB = b.holderPara;
        indexB = b.holderIndex;
    }
    return compareMainTextPlaces(paraA, indexA, paraB, indexB);
}

void followEditedBoxSize() {
    BoxObj* box = getEditedBox();
    SubTextState& sub = g_docWindows.subText;
    if (!box || (box->outerWidth == sub.boxWidth && box->outerHeight == sub.boxHeight))
        return;
    // Stored before the holder check, so the same change of size is handled once.
    sub.boxWidth = box->outerWidth;
    sub.boxHeight = box->outerHeight;
    if (!sub.holderPara)
        return;
    // The paragraph holding the box is laid out again, so that the text around it moves with it
    // as it will when the box is left.
    MainTextScope mainText;
    ParaNode* para = sub.holderPara;
    // Layout starts at the line containing the box; the lines above it are not redone.
    relayoutPara(para, findLineOfIndex(para, sub.holderIndex));
    markPagesDirty(para, 0);
}

// Also ends the editing of a table, which is a context of its own, and redraws since it does not
// leave quietly.
void closeSubTextCmd() {
    if (g_docWindows.editCtx != kEditMainText)
        leaveSubText(false);
}

} // namespace qel
