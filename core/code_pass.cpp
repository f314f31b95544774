/*
 * Walks a text's paragraphs and brings up to date what depends on the order of its codes: frame
 * and note numbers, date formats and outline numbers, with style changes on request. runPass sets
 * the counters to their start, walkRing goes through a ring of paragraphs and walkCodes through
 * the codes of each, calling walkRing again for nested texts. One CodePass is shared by all
 * levels, so numbering runs on through nested texts in the order they are met. A nested walk only
 * reports a change and its caller lays the text out; top-level paragraphs are laid out by walkRing
 * itself.
 */
#include "core/code_pass.h"

#include "core/bridge/editor_services.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/outline_num.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "render/hit_test.h"
#include "render/page_setup.h"
#include "render/view_services.h"

#include <array>

namespace qel {

namespace {

constexpr uint32_t codeBit(int code) {
    return 1u << code;
}

// walkRing skips walkCodes for a paragraph with none of these codes, so a kind newly handled there
// has to be added here too.
constexpr uint32_t kNumberedCodes = codeBit(kCodeDateFormat) | codeBit(kCodeDate) | codeBit(kCodeBox) |
                                    codeBit(kCodePicture) | codeBit(kCodeLine) | codeBit(kCodeComment) |
                                    codeBit(kCodeHeader) | codeBit(kCodeNote) | codeBit(kCodeAutoNumber) |
                                    codeBit(kCodeNewNumber) | codeBit(kCodeOutline);

constexpr int kOtherStyleFlags = kPassForeignStyles | kPassDelStyle | kPassFindStyle | kPassReorderStyles;

// Kind values below this are a note's or caption's number kind.
constexpr int kFirstTextKindWithoutNumbers = 128;

// Holds the state of one pass. The tail pointers start out pointing at members of the same object,
// so a CodePass must not be copied: the copy would append to the original's lists.
struct CodePass {
    int flags = 0;
    std::array<int, kNumberKinds> counters{};
    std::array<TextCode, kDateFormatCodeUnits + 1> dateFormat{}; // the current date format
    const StyleRec* oldStyle = nullptr;
    const StyleRec* newStyle = nullptr;
    int style = -1;
    bool buildLists = false; // the pass walks the window's main text
    FrameObj* frames = nullptr;
    FrameObj** framesTail = &frames;
    FrameObj* captioned = nullptr;
    FrameObj** captionedTail = &captioned;
    NotePayload* endnotes = nullptr;
    NotePayload** endnotesTail = &endnotes;
    int footnoteCount = 0;
    OutlineRunState outline;
    // The first changed top-level paragraph in text order; runPass marks the pages dirty from it.
    ParaNode* firstChanged = nullptr;
};

bool walkRing(CodePass& pass, ParaNode* ring, int kind, int number);

bool isForced(const CodePass& pass) {
    return pass.flags & kPassForce;
}

int getTextWidth() {
    const PageSetup& setup = curDocSlot().pageSetup;
    // Landscape takes the paper's length as width. Paper 210 wide and 297 long with margins 30, 30
    // and 0 leaves 150 upright and 237 in landscape.
    int width = setup.landscape ? setup.paperLength : setup.paperWidth;
    return width - setup.margins[kMarginLeft] - setup.margins[kMarginRight] - setup.margins[kMarginBinding];
}

bool takeDateFormat(CodePass& pass, TextCode* dateCode) {
    TextCode* format = dateCode + 1;
    // A date whose format starts with 8 or 9 keeps its own format.
    if (format[0] == '8' || format[0] == '9')
        return false;
    bool same = true;
    for (int i = 0; i < kDateFormatUnits; ++i) {
        if (format[i] != pass.dateFormat[i]) {
            same = false;
            break;
        }
        if (!format[i])
            break;
    }
    if (same)
        return false;
    bool ended = false;
    for (int i = 0; i < kDateFormatUnits; ++i) {
        // The pass's format may hold leftovers of a longer one behind its terminator: units 1 2 3
        // 4 5 overwritten by 6 7 read 6 7 0 4 5. From the first 0 on only zeros are written, so
        // the leftovers do not reach the code.
        ended |= pass.dateFormat[i] == 0;
        format[i] = ended ? 0 : pass.dateFormat[i];
    }
    return true;
}

void appendFrame(CodePass& pass, FrameObj* frame) {
    if (!pass.buildLists)
        return;
    // The lists are threaded through the frames themselves, so a link from an earlier pass is cut
    // before the frame is appended.
    frame->nextFrame = nullptr;
    *pass.framesTail = frame;
    pass.framesTail = &frame->nextFrame;
    if (frame->hasCaption) {
        frame->nextCaptioned = nullptr;
        *pass.captionedTail = frame;
        pass.captionedTail = &frame->nextCaptioned;
    }
}

// The number kind of a frame, or -1 for frames without a number.
int getFrameNumberKind(int code, const FrameObj* frame) {
    if (code == kCodePicture)
        return kNumPicture;
    if (code != kCodeBox)
        return -1;
    int boxKind = static_cast<const BoxObj*>(frame)->boxKind;
    return boxKind == kBoxTable ? kNumTable : boxKind == kBoxEquation ? kNumEquation : -1;
}

bool refreshFrame(CodePass& pass, TextCode* code) {
    FrameObj* frame = getCodeFrame(code);
    if (!frame)
        return false;
    // Cells are walked only in a forced pass, and before the box is appended or numbered, so
    // frames inside them come ahead of the box in the lists and take earlier numbers.
    if (*code == kCodeBox && isForced(pass)) {
        auto* box = static_cast<BoxObj*>(frame);
        for (int cell = 0; box->cells && cell < box->cellCount; ++cell) {
            if (box->cells[cell].text && walkRing(pass, box->cells[cell].text, kTextNested, 0)) {
                if (box->boxKind == kBoxEquation)
                    refreshEquationSize(box);
                else
                    layoutCellText(box, cell);
            }
        }
        relayoutTable(0);
    }
    appendFrame(pass, frame);
    if (*code == kCodeLine)
        return false;
    int numberKind = getFrameNumberKind(*code, frame);
    if (numberKind < 0) {
        if (frame->caption && walkRing(pass, frame->caption, kTextNested, 0)) {
            layoutFrameText(frame);
            return true;
        }
        return false;
    }
    // The counter moves on even when this frame's number is already right, since later frames
    // depend on it. With a picture put in before pictures 1 and 2, the three get 1, 2 and 3.
    int value = pass.counters[numberKind]++;
    if (frame->number == value && !isForced(pass))
        return false;
    frame->number = static_cast<int16_t>(value);
    if (frame->caption && walkRing(pass, frame->caption, numberKind, value)) {
        layoutFrameText(frame);
        return true;
    }
    return false;
}

bool refreshNote(CodePass& pass, TextCode* code) {
    NotePayload* note = getCodePayload<NotePayload>(code);
    if (!note)
        return false;
    // The kind is flipped first, so that the note is listed and numbered under its new kind.
    if (pass.flags & kPassSwapNotes)
        note->kind = note->kind == kEndnote ? kFootnote : kEndnote;
    bool endnote = note->kind == kEndnote;
    if (endnote && pass.buildLists) {
        note->nextNote = nullptr;
        *pass.endnotesTail = note;
        pass.endnotesTail = &note->nextNote;
    }
    if (!endnote)
        ++pass.footnoteCount;
    int numberKind = endnote ? kNumEndnote : kNumFootnote;
    int value = pass.counters[numberKind]++;
    if (note->number == value && !isForced(pass))
        return false;
    note->number = static_cast<int16_t>(value);
    if (note->text && walkRing(pass, note->text, numberKind, value))
        layoutParaChain(note->text, note->width);
    // A renumbered note counts as a change whether or not its text did, unlike a frame, which
    // reports only its caption's.
    return true;
}

bool refreshAutoNumber(CodePass& pass, const ParaNode* para, int index, int kind, int number) {
    TextCode* code = paraText(const_cast<ParaNode*>(para)) + index;
    // `kind` is the note's kind after refreshNote flipped it, so the number code inside follows
    // its note.
    if (pass.flags & kPassSwapNotes) {
        if (code[1] == kNumFootnote && kind == kNumEndnote)
            code[1] = kNumEndnote;
        else if (code[1] == kNumEndnote && kind == kNumFootnote)
            code[1] = kNumFootnote;
    }
    if (code[1] != kind || code[2] == number)
        return false;
    const CharShape& shape = getCharShape(getCharShapeAt(para, index));
    int before = getNumberTextWidth(kCodeAutoNumber, code[2], shape);
    code[2] = static_cast<TextCode>(number);
    // Only a new width calls for layout: 9 to 10 adds a digit, while a number that measures the
    // same is just stored.
    return getNumberTextWidth(kCodeAutoNumber, number, shape) != before;
}

// The text of a hidden comment, header or footer.
ParaNode* getSideTextRing(const TextCode* code) {
    if (*code == kCodeComment) {
        CommentPayload* comment = getCodePayload<CommentPayload>(code);
        return comment ? comment->text : nullptr;
    }
    HeaderPayload* header = getCodePayload<HeaderPayload>(code);
    return header ? header->text : nullptr;
}

// The object a pick in the view can find for a code of the text: a frame, a header or footer, a
// note.
void* getPickObject(const TextCode* code) {
    switch (*code) {
    case kCodeBox:
    case kCodePicture:
    case kCodeLine:
        return getCodeFrame(code);
    case kCodeHeader:
        return getCodePayload<HeaderPayload>(code);
    case kCodeNote:
        return getCodePayload<NotePayload>(code);
    default:
        return nullptr;
    }
}

bool walkCodes(CodePass& pass, ParaNode* para, int kind, int number) {
    bool changed = false;
    for (int i = 0; i < para->length - 1;) {
        TextCode* code = paraText(para) + i;
        if (!isCtrlCode(*code)) {
            ++i;
            continue;
        }
        int length = getCodeLength(*code);
        // A code whose units would run into the paragraph end stops the walk, so the cases below
        // can read its units.
        if (i + length > para->length - 1)
            break;
        if (kind == kTextTopLevel && g_hitTest.active)
            recordPickPos(getPickObject(code), para, i);
        switch (*code) {
        case kCodeDateFormat: {
            int k = 0;
            for (; k < kDateFormatCodeUnits && code[1 + k]; ++k)
                pass.dateFormat[k] = code[1 + k];
            pass.dateFormat[k] = 0;
            break;
        }
        case kCodeDate:
            if (pass.flags & kPassRefreshDates) {
                getTodayDate(0, code, nullptr);
                changed = true;
            }
            changed |= takeDateFormat(pass, code);
            break;
        case kCodeBox:
        case kCodePicture:
        case kCodeLine:
            changed |= refreshFrame(pass, code);
            break;
        case kCodeComment:
        case kCodeHeader:
            // A change in these texts is laid out here and not reported, so the paragraph holding
            // the code is not laid out for it.
            if (isForced(pass)) {
                ParaNode* ring = getSideTextRing(code);
                if (ring && walkRing(pass, ring, kTextNested, 0))
                    layoutParaChain(ring, getTextWidth());
            }
            break;
        case kCodeNote:
            changed |= refreshNote(pass, code);
            break;
        case kCodeAutoNumber:
            // Kinds below 128 are those of notes and numbered captions, which have a number to
            // hand on; elsewhere the code keeps the number it has.
            if (kind < kFirstTextKindWithoutNumbers)
                changed |= refreshAutoNumber(pass, para, i, kind, number);
            break;
        case kCodeNewNumber:
            // The check keeps the write inside the counters. A new number 5 for pictures gives the
            // next picture 5 and the one after it 6.
            if (code[1] < kNumberKinds)
                pass.counters[code[1]] = code[2];
            break;
        case kCodeOutline:
            changed |= stepOutlineNum(pass.outline, code);
            break;
        default:
            break;
        }
        i += length;
    }
    return changed;
}

bool runStylePasses(CodePass& pass, ParaNode* para) {
    bool changed = false;
    if ((pass.flags & kPassStyleChange) && pass.oldStyle && pass.newStyle)
        changed |= applyStyleChange(para, *pass.oldStyle, *pass.newStyle, pass.style) == kStyleChanged;
    if (pass.flags & kOtherStyleFlags)
        changed |= runStylePass(para, pass.flags);
    return changed;
}

bool walkRing(CodePass& pass, ParaNode* ring, int kind, int number) {
    if (!ring)
        return false;
    // Both flags are needed. The walks below still run for a paragraph already marked, as |= does
    // not skip its right side.
    bool markAll = (pass.flags & (kPassMarkAll | kPassRunning)) == (kPassMarkAll | kPassRunning);
    bool anyChanged = false;
    ParaNode* para = ring;
    do {
        bool changed = markAll;
        if (para->codeMask & kNumberedCodes)
            changed |= walkCodes(pass, para, kind, number);
        changed |= runStylePasses(pass, para);
        if (changed) {
            anyChanged = true;
            // A nested ring is laid out by its caller, which knows the cell, frame or width it
            // belongs to.
            if (kind == kTextTopLevel) {
                relayoutPara(para, 0);
                if (!pass.firstChanged)
                    pass.firstChanged = para;
            }
        }
        para = para->next;
    } while (para != ring);
    return anyChanged;
}

bool runPass(CodePass& pass, ParaNode* ring, int kind, int number) {
    if (!ring)
        return false;
    const PageSetup& setup = curDocSlot().pageSetup;
    pass.counters.fill(1);
    pass.counters[kNumPage] = setup.firstPageNumber;
    pass.counters[kNumFootnote] = setup.firstFootnoteNumber;
    bool mainText = ring == curDocSlot().paraList;
    // A pass that looks for a style leaves the window's lists as they were.
    pass.buildLists = mainText && !(pass.flags & kPassFindStyle);

    // The context is changed for the walk only and put back before the cursor is set; a return
    // added in between would leave it changed.
    uint8_t savedCtx = g_docWindows.editCtx;
    g_docWindows.editCtx = kEditLayoutOnly;
    bool changed = walkRing(pass, ring, kind, number);
    g_docWindows.editCtx = savedCtx;

    if (mainText) {
        if (pass.buildLists) {
            g_editState.pageFrames = pass.frames;
            g_editState.captionFrames = pass.captioned;
            g_editState.endnotes = pass.endnotes;
            curDocSlot().pageSetup.footnoteCount = static_cast<uint16_t>(pass.footnoteCount);
        }
        if (changed) {
            markPagesDirty(pass.firstChanged ? pass.firstChanged : ring, 0);
            invalidateView(kRepaintView, nullptr, 0);
        }
        setCursor(g_editState.cursorPara, g_editState.cursorIndex);
    }
    return changed;
}

} // namespace

// The mask must be made again when a paragraph's codes change, since walkRing relies on it: a
// numbered code missing from the mask could keep an old number.
void updateCodeMask(ParaNode* node) {
    uint32_t mask = 0;
    const TextCode* text = paraText(node);
    for (int i = 0; i < node->length - 1;) {
        TextCode code = text[i];
        if (isCtrlCode(code) && code != kCodeParaEnd)
            mask |= codeBit(code);
        i += getCodeLength(code);
    }
    node->codeMask = mask;
}

bool hasNumberedCodes(const ParaNode* node) {
    return node->codeMask & kNumberedCodes;
}

bool refreshCodes(ParaNode* ring, int flags, int kind, int number) {
    CodePass pass;
    pass.flags = flags;
    return runPass(pass, ring, kind, number);
}

void renumberDoc() {
    if (!g_editState.curText)
        return;
    refreshCodes(g_editState.curText, 0, kTextTopLevel, 0);
    // runPass sets the cursor only for the main text, and the current text may be another.
    setCursor(g_editState.cursorPara, g_editState.cursorIndex);
}

void relayoutDoc() {
    ParaNode* text = g_editState.curText;
    if (!text)
        return;
    if (!curDocSlot().readOnly)
        setDocModified(kDocModified);
    loadPageSetup();
    resetPageTable();
    // Forced and marked, the pass also walks nested texts and lays out every paragraph, even where
    // no number changed.
    refreshCodes(text, kPassForce | kPassMarkAll | kPassRunning, kTextTopLevel, 0);
    markPagesDirty(text, 0);
    setCursor(g_editState.cursorPara, g_editState.cursorIndex);
    drawDocRulers();
}

// kPassForce takes the change into cells, notes, headers and comments too, which an ordinary pass
// walks only in part or not at all.
bool carryStyleChange(const StyleRec& oldStyle, const StyleRec& newStyle, int style) {
    CodePass pass;
    pass.flags = kPassForce | kPassStyleChange;
    pass.oldStyle = &oldStyle;
    pass.newStyle = &newStyle;
    pass.style = style;
    return runPass(pass, curDocSlot().paraList, kTextTopLevel, 0);
}

} // namespace qel
