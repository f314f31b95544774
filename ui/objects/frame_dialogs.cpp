/*
 * Makes a frame at the cursor or edits an existing one, then brings the document into line with
 * the outcome. editFrame is the way in: without a frame, createFrame asks for the details and puts
 * a code into the text; otherwise runFrameDialog opens the dialog that fits the code. Either way
 * the answer is a set of FrameDlgResult bits, which editFrame acts on after the dialog has closed,
 * laying out first and entering the object or its caption last. The text position comes from the
 * shared g_editState, so the cursor has to stay on the new code until its record is in place.
 */
#include "ui/objects/frame_dialogs.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/editor_services.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "gfx/key_code.h"
#include "objects/frame_obj.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "objects/table_nav.h"
#include "render/view_services.h"
#include "ui/objects/frame_subdialogs.h"
#include "ui/objects/line_dialog.h"
#include "ui/objects/picture_dialogs.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/item_menu.h"
#include "ui/tools/link_dialogs.h"

#include <array>
#include <string>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kHelpTableSize = 465;
constexpr int kHelpBoxDlg = 883;
constexpr int kHelpHyperTextDlg = 1226;
constexpr int kHelpTableFrameDlg = 886;

// The looks of a hypertext button.
constexpr uint8_t kLinkTextColour = 2;
constexpr int16_t kButtonCellColour = 6;
constexpr uint8_t kButtonShading = 10;
enum CellBorderKind : uint8_t { kBorderNone = 0, kBorderThin = 1, kBorderThick = 2 };

// Characters of the interface font: a toggle on or off after its label.
constexpr char kToggleOn = kIconCircle;
constexpr char kToggleOff = kIconCross;

constexpr int kTableSizeFormWidth = 160;
constexpr int kTableSizeLabelX = 16;
constexpr int kTableSizeFieldX = 96;

// The label column (ten bytes) and the widest value, the list of four margins.
constexpr int kFrameDlgItemWidth = 10 + kFrameMarginListLength;

// The table size answered last.
struct TableSizeMemory {
    int16_t cols = kFirstNewTableSide;
    int16_t rows = kFirstNewTableSide;
};
// One per program: the next new table starts from the size answered last, in either window.
TableSizeMemory g_tableSize;

std::string toggle(bool on) {
    return std::string(1, on ? kToggleOn : kToggleOff);
}

// The items a frame menu may have, in the order they are listed.
enum FrameItem : int {
    kItemEdit,
    kItemSize,
    kItemInner,
    kItemOuter,
    kItemPlace,
    kItemCaption,
    kItemLink,
    kItemSizeLock,
    kItemKeepSpacing,
    kItemDone,
};

struct FrameMenuLayout {
    const char* title;
    // Sized for the longest menus. A table or an equation fills eight places and leaves the ninth
    // zero, which equals kItemEdit, so a loop must stop at `count` and not at the array's size.
    std::array<FrameItem, 9> items;
    int count;
    // One letter for each shown item in the same order, so an item added or moved needs the same
    // change here. In the hypertext menu's "ESIOPCTLD" the C belongs to kItemLink.
    const char* hotKeys;
    int helpTopic;
};

// The menus by box kind; a table has its own.
FrameMenuLayout layoutFor(const BoxObj& box) {
    switch (box.boxKind) {
    case kBoxEquation:
        return {"수식"_jh,
                {kItemEdit, kItemSize, kItemInner, kItemOuter, kItemPlace, kItemCaption, kItemKeepSpacing, kItemDone},
                8,
                "ESIOPCLD",
                kHelpBoxDlg};
    case kBoxHyperText:
        return {"하이퍼텍스트"_jh,
                {kItemEdit, kItemSize, kItemInner, kItemOuter, kItemPlace, kItemLink, kItemSizeLock, kItemKeepSpacing,
                 kItemDone},
                9,
                "ESIOPCTLD",
                kHelpHyperTextDlg};
    case kBoxTable:
        return {
            "표"_jh,
            {kItemEdit, kItemInner, kItemOuter, kItemPlace, kItemCaption, kItemSizeLock, kItemKeepSpacing, kItemDone},
            8,
            "EIOPCTLD",
            kHelpTableFrameDlg};
    default:
        return {box.boxKind == kBoxTextButton ? "글단추"_jh : "글상자"_jh,
                {kItemEdit, kItemSize, kItemInner, kItemOuter, kItemPlace, kItemCaption, kItemSizeLock,
                 kItemKeepSpacing, kItemDone},
                9,
                "ESIOPCTLD",
                kHelpBoxDlg};
    }
}

// Labels fill ten Johab bytes, two for a syllable and one for a blank, so that the values line up:
// "크기" takes four bytes and six blanks. "줄간격보호" fills all ten, and the blank after it puts its
// mark in the eleventh.
std::string itemText(FrameItem item, const BoxObj& box, const FrameValueTexts& values) {
    const bool equation = box.boxKind == kBoxEquation;
    switch (item) {
    case kItemEdit:
        return "편집"_jh;
    case kItemSize:
        if (equation)
            return std::string("형태      "_jh) + ((box.flags & kFrameFitToLine) ? "문단"_jh : "글자"_jh);
        return "크기      "_jh + values.size;
    case kItemInner:
        return "안여백    "_jh + values.inner;
    case kItemOuter:
        return "밖여백    "_jh + values.outer;
    case kItemPlace:
        return "위치      "_jh + values.anchor;
    case kItemCaption:
        return "캡션"_jh;
    case kItemLink:
        return "설정"_jh;
    case kItemSizeLock:
        return "틀보호    "_jh + toggle(box.sizeProtected != 0);
    case kItemKeepSpacing:
        return "줄간격보호 "_jh + toggle(box.keepLineSpacing == 1);
    case kItemDone:
        return "- 완료 -"_jh;
    }
    return {};
}

// The frame menu of a box on a copy; the copy is written back when the menu ends without Esc.
int runBoxMenu(BoxObj* box) {
    BoxObj copy = *box;
    // The link is edited on a copy of its own, since the box copy shares the record.
    LinkRec link = box->link ? *box->link : LinkRec{};
    const FrameMenuLayout layout = layoutFor(copy);
    const bool table = copy.boxKind == kBoxTable;
    const bool equation = copy.boxKind == kBoxEquation;
    ItemMenu menu(layout.title, kFrameDlgItemWidth, layout.count, layout.hotKeys, layout.helpTopic);
    // Starts as accepted, so leaving through the last item gives a nonzero result even when no
    // value was touched. 0 is kept for Esc, on which editFrame skips the layout and the modified
    // mark.
    int result = kFrameDlgAccepted;
    for (;;) {
        FrameValueTexts values;
        showFrameValues(values, copy, equation);
        for (int i = 0; i < layout.count; ++i)
            menu.setItem(i, itemText(layout.items[static_cast<std::size_t>(i)], copy, values));
        const int chosen = menu.run();
        if (chosen < 0)
            return 0;
        const int x = menu.sideColumn();
        const int y = menu.itemRow(chosen);
        bool done = false;
        switch (layout.items[static_cast<std::size_t>(chosen)]) {
        case kItemEdit:
            result |= kFrameDlgEnter;
            done = true;
            break;
        case kItemSize:
            result |= frameSizeDlg(&copy, x, y, equation);
            break;
        case kItemInner:
            // Equations edit their inner margins and other boxes their cell margins, the same
            // choice showFrameValues makes for the text of this row. Only a table asks for all its
            // cells to be laid out again.
            if (frameMarginsDlg(&copy, x, y, equation ? 1 : 2) && table && copy.cells)
                result |= kFrameDlgCellMargins;
            break;
        case kItemOuter:
            frameMarginsDlg(&copy, x, y, 0);
            break;
        case kItemPlace:
            result |= placementDlg(&copy, x, y, 0) & ~kFrameDlgAccepted;
            break;
        case kItemCaption:
            if (table) {
                // A new caption position only adds kFrameDlgResized and stays in this menu.
                // Choosing to edit the caption ends the menu, because the caption is entered after
                // the copy has been written back.
                const int caption = captionDlg(&copy, x, y);
                result |= caption & ~kFrameDlgAccepted;
                done = (caption & kFrameDlgCaption) != 0;
            } else {
                if (equation)
                    copy.flags |= kFrameFitToLine;
                result |= kFrameDlgCaption;
                done = true;
            }
            break;
        case kItemLink:
            if (copy.link)
                linkSettingsDlg(link, nullptr);
            break;
        case kItemSizeLock:
            copy.sizeProtected = copy.sizeProtected ? 0 : 1;
            break;
        case kItemKeepSpacing:
            copy.keepLineSpacing = copy.keepLineSpacing == 1 ? 0 : 1;
            break;
        case kItemDone:
            done = true;
            break;
        }
        if (done) {
            *box = copy;
            if (box->link)
                *box->link = link;
            return result;
        }
    }
}

// True without a caption ring, or for a ring of one paragraph (its `next` is itself) of length 1
// or less. Two paragraphs count as a caption even if both are blank.
bool isCaptionEmpty(const FrameObj& frame) {
    const ParaNode* caption = frame.caption;
    return !caption || (caption->next == caption && caption->length <= 1);
}

// After a new frame code was put in its own paragraph, the paragraphs around it are laid out too.
void relayoutAround(ParaNode* para) {
    // Paragraphs are linked in a ring: one that stands alone is its own `prev` and would be laid
    // out twice. The test against curText below likewise keeps the pass from wrapping round after
    // the last paragraph.
    if (para->prev != para)
        relayoutPara(para->prev, 0);
    relayoutPara(para, 0);
    if (para->next != g_editState.curText)
        relayoutPara(para->next, 0);
    markPagesDirty(para->prev, 0);
}

// Copies a dialog's record into the payload of the code just inserted at the cursor, keeping the
// payload's caption ring.
template <class T>
T* placeRecord(const T& record) {
    auto* payload = getCodePayload<T>(paraText(g_editState.cursorPara) + g_editState.cursorIndex);
    if (!payload)
        return nullptr;
    // The whole-record copy overwrites the caption pointer with the one in the dialog's record, so
    // the payload's own ring is held here and put back afterwards.
    ParaNode* caption = payload->caption;
    *payload = record;
    payload->caption = caption;
    payload->nextFrame = nullptr;
    payload->nextCaptioned = nullptr;
    return payload;
}

// A new box (kind 0-3) at the cursor; null when cancelled or nothing could be made.
BoxObj* createBox(int kind, int& result) {
    int rows = 1;
    int cols = 1;
    if (kind == kBoxTable && !askTableSize(rows, cols))
        return nullptr;
    // A hypertext button starts from its link dialog.
    LinkRec link;
    int style = kLinkStyleTextLook;
    if (kind == kBoxHyperText && !linkSettingsDlg(link, &style))
        return nullptr;
    BoxObj built;
    initNewFrame(&built, kCodeBox, kind);
    BoxObj* box = initBoxCells(built, kind, rows, cols);
    if (!box)
        return nullptr;
    if (kind == kBoxHyperText) {
        box->link = static_cast<LinkRec*>(allocMem(sizeof(LinkRec)));
        if (box->link) {
            // allocMem gives raw memory, so the record is constructed in place. On null the button
            // is still made, but without a link, and kFrameHyperLink stays out so that the flag
            // does not announce a record that is not there.
            new (box->link) LinkRec(link);
            box->flags |= kFrameHyperLink;
        }
        styleLinkButton(box, style);
    }
    result = kFrameDlgAccepted | kFrameDlgEnter;
    return box;
}

template <class T, int (*Dialog)(T*, bool)>
T* createByDialog(int code, int kind, int& result) {
    // The dialog runs on a local record before anything goes into the text, so cancelling leaves
    // nothing to take out. Only after it is accepted is the code inserted and the record copied
    // into its payload.
    T record;
    initNewFrame(&record, code, kind);
    result = Dialog(&record, true);
    if (!result)
        return nullptr;
    if (!insCodeAtCursor(code))
        return nullptr;
    return placeRecord(record);
}

// A new frame of the code at the cursor, in its own paragraph when it stands as a character;
// null with nothing left in the text when cancelled or out of memory.
FrameObj* createFrame(int code, int kind, int& result) {
    FrameObj* frame = nullptr;
    switch (code) {
    case kCodeBox:
        frame = createBox(kind, result);
        break;
    case kCodePicture:
        frame = createByDialog<PictureObj, pictureDlg>(code, kind, result);
        break;
    case kCodeLine:
        frame = createByDialog<LineObj, lineDlg>(code, kind, result);
        break;
    default:
        break;
    }
    if (!frame)
        return nullptr;
    frame->placement = -1;
    frame->ownerCode = static_cast<int16_t>(code);
    // A table, text box or picture on the character anchor gets a paragraph to itself. Lines,
    // frames with another anchor, and the boxes that run within text (text button, hypertext
    // button, equation) stay where the code was inserted.
    const bool ownParagraph =
        code != kCodeLine && frame->anchorKind == kAnchorChar &&
        !(code == kCodeBox && (kind == kBoxTextButton || kind == kBoxHyperText || kind == kBoxEquation));
    if (ownParagraph && !isolateFrameCode()) {
        removeCodeAtCursor();
        return nullptr;
    }
    renumberDoc();
    relayoutAround(g_editState.cursorPara);
    return frame;
}

// `code` must match the real type behind `frame`, since it alone decides the cast. An unknown code
// gives 0, which editFrame treats as a cancelled dialog.
int runFrameDialog(FrameObj* frame, int code) {
    switch (code) {
    case kCodeBox:
        return boxDlg(static_cast<BoxObj*>(frame));
    case kCodePicture:
        return pictureDlg(static_cast<PictureObj*>(frame), false);
    case kCodeLine:
        return lineDlg(static_cast<LineObj*>(frame), false);
    default:
        return 0;
    }
}

// Does nothing when no hook is set. Codes other than a picture's go in as a table caption, and the
// last argument tells the hook whether the caption is still empty.
void enterCaption(FrameObj* frame, int code) {
    const int kind = code == kCodePicture ? kSubPictureCaption : kSubTableCaption;
    if (g_tableEditHooks.enterCaption)
        g_tableEditHooks.enterCaption(frame, kind, isCaptionEmpty(*frame));
}

} // namespace

void resetFrameDialogs() {
    g_tableSize = TableSizeMemory{};
}

bool askTableSize(int& rows, int& cols) {
    // The form writes to these two locals, so Esc leaves the caller's values alone too. After an
    // answer of 3 columns and 8 rows the next form opens with 3 and 8, until resetFrameDialogs
    // brings back 5 and 5.
    int16_t c = g_tableSize.cols;
    int16_t r = g_tableSize.rows;
    std::array<NumField, 2> fields{};
    fields[0] = NumField{"칸 수"_jh, 0, 0, 1, kMaxNewTableSide, 0, kUnitPlain, &c, kHelpTableSize};
    fields[1] = NumField{"줄 수"_jh, 0, 0, 1, kMaxNewTableSide, 0, kUnitPlain, &r, kHelpTableSize};
    if (runNumberForm(fields.data(), 2, 0, 0, kTableSizeFormWidth, "표 만들기"_jh, kTableSizeLabelX, kTableSizeFieldX,
                      kHelpTableSize) == kKeyEscape)
        return false;
    g_tableSize.cols = c;
    g_tableSize.rows = r;
    rows = r;
    cols = c;
    return true;
}

int boxDlg(BoxObj* box) {
    if (!box)
        return 0;
    if (box->boxKind == kBoxTable)
        return tableFrameDlg(box);
    return runBoxMenu(box);
}

int tableFrameDlg(BoxObj* box) {
    return box ? runBoxMenu(box) : 0;
}

bool styleLinkButton(BoxObj* box, int style) {
    if (!box || !box->cells || box->cellCount <= 0)
        return false;
    CellRec& cell = box->cells[0];
    CharShape chars = makeDefaultCharShape();
    if (style == kLinkStyleTextLook) {
        cell.borders = {kBorderNone, kBorderNone, kBorderNone, kBorderNone};
        chars.charColour = kLinkTextColour;
        chars.shadeColour = kLinkTextColour;
        chars.attributes |= kAttrUnderline;
    } else {
        cell.colour = kButtonCellColour;
        cell.shading = kButtonShading;
        cell.borders = {kBorderThin, kBorderThick, kBorderThin, kBorderThick};
        chars.charColour = 0;
    }
    ParaShape para = makeDefaultParaShape();
    para.alignment = kAlignCentre;
    ParaNode* text = cell.text;
    if (!text)
        return true;
    // The character shape is interned first and stored last, so a failure of either step leaves
    // the text with both old shapes. The cell's borders and colours are already set by then.
    const int charIndex = internShape(chars);
    if (charIndex < 0)
        return false;
    if (!replaceParaShape(text->paraShape, para))
        return false;
    text->charShape = static_cast<int16_t>(charIndex);
    cell.needsRelayout = 1;
    return true;
}

bool editFrame(FrameObj* frame, int code, int kind) {
    const bool creating = frame == nullptr;
    int result = 0;
    if (creating) {
        if (!g_editState.cursorPara)
            return false;
        frame = createFrame(code, kind, result);
        if (!frame)
            return false;
    } else {
        // The code the frame stands in, when the caller knows it, rather than the owning code the
        // record carries (a record read from a file may say anything).
        if (code != kCodeBox && code != kCodePicture && code != kCodeLine)
            code = frame->ownerCode;
        kind = code == kCodeBox ? static_cast<BoxObj*>(frame)->boxKind : -1;
        // Read before the dialog runs, since an accepted dialog may have written a new anchor into
        // the frame.
        const uint8_t anchorBefore = frame->anchorKind;
        result = runFrameDialog(frame, code);
        if (!result)
            return false;
        // Only a move to or from the character anchor needs new numbering. From paragraph to page,
        // for example, both comparisons are false and nothing is renumbered.
        if ((anchorBefore == kAnchorChar) != (frame->anchorKind == kAnchorChar)) {
            renumberDoc();
            g_docWindows.subText.flags |= kSubTextRenumber;
        }
    }

    EditState& state = g_editState;
    frame->relayout = 1;
    auto* box = code == kCodeBox ? static_cast<BoxObj*>(frame) : nullptr;
    if ((result & kFrameDlgCellMargins) && box)
        relayoutAllCells(box);
    relayoutPara(state.cursorPara, 0);
    setCursor(state.cursorPara, state.cursorIndex);
    markPagesDirty(state.cursorPara, 0);
    invalidateView(kRepaintView, nullptr, 0);
    setDocModified(kDocModified);

    if ((result & kFrameDlgResized)) {
        if (box && box->boxKind == kBoxEquation)
            refreshEquationSize(box);
        layoutFrameText(frame);
    }
    if ((result & kFrameDlgEnter) && box) {
        // The text around the new or changed object is shown before the object is entered:
        // once inside it only the object is drawn.
        refreshDocView();
        // For an existing table F5 is put back as input before the table is entered; a new table
        // is entered without it. When the caption bit is set as well, entering the box wins.
        if (!creating && kind == kBoxTable && g_tableEditHooks.pushBackKey)
            g_tableEditHooks.pushBackKey(kKeyF5);
        enterTable(box, 0, 0, false, kKeyRight);
    } else if (result & kFrameDlgCaption) {
        enterCaption(frame, code);
    }
    if (creating) {
        // Leaving the new object repaints the whole view.
        SubTextState& sub = g_docWindows.subText;
        // The redraw field is cleared before 2 goes in, so its old bits do not mix with the new
        // value. Flags outside the mask are kept.
        sub.flags = static_cast<uint8_t>((sub.flags & ~kSubTextRedrawMask) | 2);
        g_tableCtx.repaintOnLeave = 2;
    }
    return true;
}

} // namespace qel
