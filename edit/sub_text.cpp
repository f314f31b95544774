/*
 * Moves editing out of the current text and into the paragraph ring that a payload or frame object
 * holds. The commands find the holder in the code at the cursor or insert a new code, then pass it
 * to enterSubText, which corrects the kind from the holder, switches the edit context and lays the
 * ring out as a text of its own. The place of the holder's code is recorded before the switch,
 * because the cursor fields of g_editState then point into the ring. The kind decides how a holder
 * is cast, so the two must match.
 */
#include "edit/sub_text.h"

#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/bridge/status_line_hooks.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "edit/edit_ctx.h"
#include "objects/frame_obj.h"
#include "render/page_setup.h"
#include "render/view_services.h"
#include "ui/menus/menu_engine.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

namespace {

// Titles beyond the sub-text kinds: boxes shown by what they are.
enum ShownKind : int { kShownTextBox = 10, kShownTextButton = 11, kShownTextBoxCaption = 12, kShownButtonCaption = 13 };

// Indexed directly by what getShownKind returns: 0 to 9 are sub-text kinds, 10 to 13 the ShownKind
// values, so the order here must follow both enums.
constexpr std::array<const char*, 14> kSubTextNames = {
    "머리말"_jh,   "꼬리말"_jh, "각주"_jh, "미주"_jh,   "그림캡션"_jh, "표캡션"_jh,     "수식캡션"_jh,
    "숨은설명"_jh, "표"_jh,     "수식"_jh, "글상자"_jh, "글단추"_jh,   "글상자캡션"_jh, "글단추캡션"_jh,
};

// Text boxes and text buttons share the kinds of tables; only the box kind tells them apart. A
// kSubTableCaption of a kBoxTextBox gives 12, while a table's own caption comes back unchanged.
// enterSubText also compares the result with the kind to recognise such boxes.
int getShownKind(int kind, int boxKind) {
    if (boxKind == kBoxTextBox) {
        if (kind == kSubBoxCell)
            return kShownTextBox;
        if (kind == kSubTableCaption)
            return kShownTextBoxCaption;
    }
    if (boxKind == kBoxTextButton) {
        if (kind == kSubBoxCell)
            return kShownTextButton;
        if (kind == kSubTableCaption)
            return kShownButtonCaption;
    }
    return kind;
}

// True for the kinds whose holder is a FrameObj; the casts in this file rely on it. The caption
// kinds are tested as a range, so they must stay consecutive.
bool isFrameKind(int kind) {
    return (kind >= kSubPictureCaption && kind <= kSubEquationCaption) || kind == kSubBoxCell || kind == kSubEquation;
}

// The box kind of a frame holder, -1 for pictures and lines.
int getHolderBoxKind(int kind, void* holder) {
    if (!isFrameKind(kind))
        return -1;
    auto* frame = static_cast<FrameObj*>(holder);
    return frame->ownerCode == kCodeBox ? static_cast<BoxObj*>(frame)->boxKind : -1;
}

// The code holding the payload in the cursor's paragraph: a new note's cursor already stands
// after it, an opened one's on it. The cursor's index when none is found there.
int findHolderCode(const ParaNode* para, int cursorIndex, const void* holder) {
    const TextCode* text = paraText(para);
    // Steps by whole codes, so the units inside a control code are not taken for codes themselves.
    // The paragraph's last unit is left out.
    for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
        const TextCode* unit = text + i;
        if (isCtrlCode(*unit) && hasPayload(*unit) && lookupPayload(getCodeHandle(unit), *unit) == holder)
            return i;
    }
    return cursorIndex;
}

// Types the automatic start of a new note or caption: the caption's word, then its number code.
void typeAutoStart(int kind) {
    EditState& state = g_editState;
    // Raised for all of the typing below and lowered at the end; a return between the two would
    // leave it set.
    g_docWindows.subText.typingAutoStart = true;
    const char* word = kind == kSubPictureCaption ? "그림 "_jh : kind == kSubTableCaption ? "표 "_jh : nullptr;
    if (word) {
        std::array<TextCode, 8> units{};
        int count = bytesToWstr(word, units.data(), static_cast<int>(units.size()));
        insTextRunAtCursor(units.data(), count);
    }
    if (kind == kSubEquationCaption) {
        ParaShape shape = getParaShapeOf(state.cursorPara);
        shape.alignment = kAlignRight;
        replaceParaShape(state.cursorPara->paraShape, shape);
    }
    ParaNode* para = state.cursorPara;
    int at = state.cursorIndex;
    if (insCodeAtCursor(kCodeAutoNumber)) {
        // The unit after the code says what is numbered, as one less than the sub-text kind: a
        // footnote, kind 2, stores 1 and a picture caption, kind 4, stores 3.
        paraText(para)[at + 1] = static_cast<TextCode>(kind - 1);
        setCursor(para, at + CtrlCodeLengths[kCodeAutoNumber]);
        relayoutPara(para, 0);
    }
    g_docWindows.subText.typingAutoStart = false;
}

} // namespace

// Kinds outside the name table give an empty title. Only notes show the number. The F5 hints go by
// the shown kind, so a text box, shown as 10, gets the shorter hint and not the table's.
std::string makeSubTextTitle(int kind, int boxKind, int number) {
    int shown = getShownKind(kind, boxKind);
    if (shown < 0 || shown >= static_cast<int>(kSubTextNames.size()))
        return {};
    const char* name = kSubTextNames[static_cast<std::size_t>(shown)];
    char title[64];
    if (kind == kSubFootnote || kind == kSubEndnote)
        std::snprintf(title, sizeof title, "%s-%d (~Esc)", name, number);
    else if (shown == kSubBoxCell)
        std::snprintf(title, sizeof title, "%s (~Esc F5 ~F5)", name);
    else if (shown == kShownTextBox || shown == kShownTextButton)
        std::snprintf(title, sizeof title, "%s (~Esc F5)", name);
    else
        std::snprintf(title, sizeof title, "%s (~Esc)", name);
    return title;
}

// Null without a holder, for a box without cells and for a kind not handled here. A box answers
// with its first cell's text.
ParaNode* getSubTextRing(int kind, void* holder) {
    if (!holder)
        return nullptr;
    switch (kind) {
    case kSubHeader:
    case kSubFooter:
        return static_cast<HeaderPayload*>(holder)->text;
    case kSubFootnote:
    case kSubEndnote:
        return static_cast<NotePayload*>(holder)->text;
    case kSubComment:
        return static_cast<CommentPayload*>(holder)->text;
    case kSubBoxCell:
    case kSubEquation: {
        auto* box = static_cast<BoxObj*>(holder);
        return box->cells && box->cellCount > 0 ? box->cells[0].text : nullptr;
    }
    default:
        return isFrameKind(kind) ? static_cast<FrameObj*>(holder)->caption : nullptr;
    }
}

// Must pick the same member as getSubTextRing for each kind. The ring replaced is not released
// here, and a box without cells is left as it is, with nothing reported.
void setSubTextRing(int kind, void* holder, ParaNode* ring) {
    if (!holder)
        return;
    switch (kind) {
    case kSubHeader:
    case kSubFooter:
        static_cast<HeaderPayload*>(holder)->text = ring;
        break;
    case kSubFootnote:
    case kSubEndnote:
        static_cast<NotePayload*>(holder)->text = ring;
        break;
    case kSubComment:
        static_cast<CommentPayload*>(holder)->text = ring;
        break;
    case kSubBoxCell:
    case kSubEquation: {
        auto* box = static_cast<BoxObj*>(holder);
        if (box->cells && box->cellCount > 0)
            box->cells[0].text = ring;
        break;
    }
    default:
        if (isFrameKind(kind))
            static_cast<FrameObj*>(holder)->caption = ring;
        break;
    }
}

bool enterSubText(void* payload, int kind, int entry, bool quiet) {
    // Comes before the holder is looked at, so even a false return has left the sub-text that was
    // open. Both false returns lie before enterEditCtx; from there on the switch is carried
    // through.
    leaveSubText(quiet);
    if (!payload)
        return false;
    int boxKind = getHolderBoxKind(kind, payload);
    // The pointer pick passes kSubTableCaption for the caption of any box; the box kind settles
    // that it is an equation's. The kind must be final before the ring, number and title are taken
    // from it.
    if (kind == kSubTableCaption && boxKind == kBoxEquation)
        kind = kSubEquationCaption;
    if (kind == kSubHeader && static_cast<HeaderPayload*>(payload)->kind == kFooterKind)
        kind = kSubFooter;
    ParaNode* ring = getSubTextRing(kind, payload);
    if (!ring)
        return false;

    EditState& state = g_editState;
    if (kind == kSubFootnote || kind == kSubEndnote)
        state.subTextNumber = static_cast<NotePayload*>(payload)->number;
    else if (kind >= kSubPictureCaption && kind <= kSubEquationCaption)
        state.subTextNumber = static_cast<FrameObj*>(payload)->number;
    std::string title = makeSubTextTitle(kind, boxKind, state.subTextNumber);

    // Taken while the cursor still stands in the text that holds the code; the assignments below
    // move it into the ring.
    ParaNode* holderPara = state.cursorPara;
    const int holderIndex = holderPara ? findHolderCode(holderPara, state.cursorIndex, payload) : 0;
    FrameObj* frame = isFrameKind(kind) ? static_cast<FrameObj*>(payload) : nullptr;
    enterEditCtx(kind, frame, payload, quiet);
    g_docWindows.subText.holderPara = holderPara;
    g_docWindows.subText.holderIndex = holderIndex;

    useParaList(ring);
    // Set by hand ahead of the layout; setCursor follows once renumberDoc has run.
    state.cursorPara = ring;
    state.cursorIndex = 0;
    state.cursorLine = 0;
    if (kind != kSubBoxCell) {
        // The text is shown as a page of its own, from its first line at the view's top; leaving
        // it scrolls the main text back to where it was.
        state.caretScreenY = 0;
        state.cursorDocY = g_pageGeom.textTop;
    }
    g_docWindows.title = title;
    redrawStatusLine();

    // Cleared before renumberDoc, so the pass over the ring does not start with pages, endnotes or
    // frames of the text edited before.
    resetPageTable();
    state.endnotes = nullptr;
    state.pageFrames = nullptr;
    state.captionFrames = nullptr;
    renumberDoc();
    invalidateView(kRepaintView, nullptr, 0);

    bool isNew = entry != kEnterExisting;
    // An existing text keeps its styles, and a copied look must not be overwritten by the built-in
    // style.
    if (isNew && entry != kEnterNewLookCopied)
        useBuiltinStyle(kind, false, 0);
    setCursor(ring, 0);

    // The two note kinds and three caption kinds are consecutive. Captions of text boxes and
    // buttons drop out through boxCaption, since their shown kind differs from the kind, and so
    // get no automatic word or number.
    bool numbered = kind >= kSubFootnote && kind <= kSubEquationCaption;
    bool boxCaption = getShownKind(kind, boxKind) != kind;
    if (isNew && numbered && !boxCaption)
        typeAutoStart(kind);
    return true;
}

// The code can be set while the result is null, as for a control code that carries no payload, so
// the two have to be checked separately.
void* getCursorCodePayload(int* code) {
    const EditState& state = g_editState;
    *code = -1;
    ParaNode* para = state.cursorPara;
    if (!para || state.cursorIndex < 0 || state.cursorIndex >= para->length - 1)
        return nullptr;
    const TextCode* unit = paraText(para) + state.cursorIndex;
    if (!isCtrlCode(*unit))
        return nullptr;
    *code = *unit;
    return hasPayload(*unit) ? lookupPayload(getCodeHandle(unit), *unit) : nullptr;
}

bool editHeaderFooter(int which, bool isNew) {
    if (isNew) {
        // Three slots of 10 bytes, zeroed first so that each name ends in zeros; a name may
        // therefore take at most 9 bytes.
        std::array<char, 3 * 10> items{};
        const char* names[] = {"양쪽 면"_jh, "짝수 면"_jh, "홀수 면"_jh};
        constexpr int kStride = 10;
        for (int i = 0; i < 3; ++i)
            std::memcpy(items.data() + i * kStride, names[i], std::strlen(names[i]));
        MenuDesc menu;
        menu.title = which == kFooterKind ? "꼬리말"_jh : "머리말"_jh;
        menu.items = items.data();
        menu.rows = 3;
        menu.itemWidth = kStride - 1;
        menu.stride = kStride;
        menu.last = 2;
        menu.flags = kMenuOwnBox;
        int pages = runMenu(menu);
        // A negative result leaves before any code is inserted, so the text is unchanged.
        if (pages < 0)
            return false;
        EditState& state = g_editState;
        ParaNode* para = state.cursorPara;
        int at = state.cursorIndex;
        if (!insCodeAtCursor(kCodeHeader))
            return false;
        auto* header = getCodePayload<HeaderPayload>(paraText(para) + at);
        header->kind = static_cast<uint8_t>(which);
        header->pages = static_cast<uint8_t>(pages);
        setCursor(para, at + CtrlCodeLengths[kCodeHeader]);
        relayoutPara(para, state.cursorLine);
        // Entered as existing although it is new, so neither the built-in style nor an automatic
        // start is applied. The command's which serves directly as the sub-text kind.
        return enterSubText(header, which, kEnterExisting, false);
    }
    int code = -1;
    void* payload = getCursorCodePayload(&code);
    if (code != kCodeHeader || !payload)
        return false;
    return enterSubText(payload, static_cast<HeaderPayload*>(payload)->kind, kEnterExisting, false);
}

bool editHiddenComment(bool isNew) {
    void* payload = nullptr;
    if (isNew) {
        EditState& state = g_editState;
        ParaNode* para = state.cursorPara;
        int at = state.cursorIndex;
        if (!insCodeAtCursor(kCodeComment))
            return false;
        payload = getCodePayload<CommentPayload>(paraText(para) + at);
        setCursor(para, at + CtrlCodeLengths[kCodeComment]);
        relayoutPara(para, state.cursorLine);
    } else {
        int code = -1;
        payload = getCursorCodePayload(&code);
        if (code != kCodeComment)
            return false;
    }
    // A null payload is turned down inside enterSubText.
    return enterSubText(payload, kSubComment, kEnterExisting, false);
}

bool editFootnote(int kind, bool isNew) {
    EditState& state = g_editState;
    if (!isNew) {
        int code = -1;
        auto* note = static_cast<NotePayload*>(getCursorCodePayload(&code));
        if (code != kCodeNote || !note)
            return false;
        return enterSubText(note, note->kind + kSubFootnote, kEnterExisting, false);
    }
    // Searched before the insert, so that the new note cannot be found as its own predecessor.
    ParaNode* prevPara = nullptr;
    int prevIndex = 0;
    // The new note's text takes the look of the previous note's when there is one.
    bool lookCopied = findPrevCode(kCodeNote, &prevPara, &prevIndex);
    ParaNode* para = state.cursorPara;
    int at = state.cursorIndex;
    if (!insCodeAtCursor(kCodeNote))
        return false;
    auto* note = getCodePayload<NotePayload>(paraText(para) + at);
    calcPageColumns(state.cursorPos.page);
    // A starting value; renumberDoc has to run before enterSubText, which puts the number into the
    // title.
    note->number = 1;
    note->kind = static_cast<int16_t>(kind);
    note->width = static_cast<int16_t>(state.colWidth);
    renumberDoc();
    markPagesDirty(para, state.cursorLine);
    setCursor(para, at + CtrlCodeLengths[kCodeNote]);
    // Note kinds count from 0, so an endnote, 1, becomes kSubFootnote + 1.
    return enterSubText(note, kind + kSubFootnote, lookCopied ? kEnterNewLookCopied : kEnterNew, false);
}

} // namespace qel
