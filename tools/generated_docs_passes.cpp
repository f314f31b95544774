/*
 * Walks the current document's paragraphs and, depending on the pass, collects index marks or
 * writes paragraphs to the open output. runGenPass goes round the main text, genParaPass passes
 * over paragraphs without a code of interest, and scanPara reads the others code by code, going
 * down through scanRing into cells and captions. Contents lines are built by makeContentsLine and
 * written by writeGenLine with a paragraph shape that g_genState keeps until endGenCommand
 * releases it. The merge passes bypass the scan and hand each paragraph to writeParaMerged.
 */
#include "tools/generated_docs_passes.h"

#include "base/error_state.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/outline_num.h"
#include "core/page_table.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "storage/doc_encoder.h"
#include "tools/doc_index_sort.h"

#include <algorithm>
#include <string>

namespace qel {

GenState g_genState;

void resetGenState() {
    g_genState = GenState{};
}

void endGenCommand() {
    if (g_genState.contentsShape >= 0)
        releaseParaShape(g_genState.contentsShape);
    g_genState = GenState{};
}

namespace {

constexpr uint32_t codeBit(int code) {
    // The code must be below 32, or the shift is undefined.
    return 1u << code;
}

// The codes whose paragraphs a pass scans.
uint32_t getPassCodeMask(int pass) {
    if (pass == kPassIndexMarks)
        return codeBit(kCodeIndexMark);
    return codeBit(kCodeContentsMark) | codeBit(kCodeBox) | codeBit(kCodePicture) | codeBit(kCodeNote);
}

void appendNumber(std::vector<TextCode>& out, int value) {
    for (char digit : std::to_string(value))
        out.push_back(static_cast<TextCode>(digit));
}

// The paragraph shape of contents lines: no margins or indent, spacing 150, mixed alignment and
// one right tab with a dotted leader at the right edge of the column.
int getContentsShape() {
    // Interned once and reused for the following lines; endGenCommand gives it back.
    if (g_genState.contentsShape >= 0)
        return g_genState.contentsShape;
    TabSet tabs;
    // Columns count from 0: with 80 columns the tab stands at 79.
    tabs.stops[0] = TabStop{kTabRight, 1, static_cast<int16_t>(calcPageColumns(0) - 1)};
    const int tabSet = internShape(tabs);
    if (tabSet < 0)
        return -1;
    ParaShape shape = makeDefaultParaShape();
    shape.leftMargin = 0;
    shape.rightMargin = 0;
    shape.indent = 0;
    shape.lineSpacing = 150;
    shape.alignment = kAlignMixed;
    shape.tabSet = static_cast<int16_t>(tabSet);
    // A negative result is not taken for a cached shape, so the next call tries again.
    g_genState.contentsShape = internShape(shape);
    return g_genState.contentsShape;
}

bool writeContentsLine(const ParaNode* para, int page) {
    const int shape = getContentsShape();
    if (shape < 0)
        return false;
    const std::vector<TextCode> line = makeContentsLine(para, page);
    return writeGenLine(line.data(), static_cast<int>(line.size()), shape);
}

bool scanRing(ParaNode* head, int pass, ParaNode* anchor, int anchorIndex);

// Scans one paragraph code by code. Marks inside cells and captions take the page of the frame
// code in the main text (anchor, anchorIndex); main-text marks their own.
bool scanPara(ParaNode* para, int pass, ParaNode* anchor, int anchorIndex) {
    TextCode* text = paraText(para);
    // Steps by whole codes, so that the units inside a code are not read as codes, and stops
    // before the last unit, the paragraph end.
    for (int i = 0; i + 1 < para->length; i += getCodeLength(text[i])) {
        const TextCode code = text[i];
        if (!isCtrlCode(code) || i + getCodeLength(code) > para->length)
            continue;
        // The outermost frame's position is handed down unchanged, so a mark in a box within a
        // cell still takes the page of the frame in the main text.
        ParaNode* holder = anchor ? anchor : para;
        const int at = anchor ? anchorIndex : i;
        switch (code) {
        case kCodeIndexMark:
            if (pass == kPassIndexMarks && g_genState.collector &&
                !g_genState.collector->addMark(text + i, para->length - i, getPageNumberAt(holder, at)))
                return false;
            break;
        case kCodeContentsMark:
            // The unit after the code is the subtype: pass 6 takes the marks with 1 there.
            if (pass >= kPassContents && text[i + 1] == pass - kPassContents &&
                !writeContentsLine(para, getPageNumberAt(holder, at)))
                return false;
            break;
        case kCodeBox: {
            BoxObj* box = getCodePayload<BoxObj>(text + i);
            if (!box)
                break;
            // Cells are searched for the contents alone; the table and picture lists look into
            // captions.
            if (pass == kPassContents)
                for (int c = 0; c < box->cellCount && box->cells; ++c)
                    if (!scanRing(box->cells[c].text, pass, holder, at))
                        return false;
            if (pass == kPassTables && box->hasCaption && !scanRing(box->caption, pass, holder, at))
                return false;
            break;
        }
        case kCodePicture: {
            PictureObj* picture = getCodePayload<PictureObj>(text + i);
            if (pass == kPassPictures && picture && picture->hasCaption &&
                !scanRing(picture->caption, pass, holder, at))
                return false;
            break;
        }
        case kCodeNote: {
            const NotePayload* note = getCodePayload<NotePayload>(text + i);
            if (pass != kPassNotes || !note || !note->text)
                break;
            // The note's paragraphs form a ring, so the loop ends on meeting the first one again.
            ParaNode* p = note->text;
            do {
                if (!writePara(p, false))
                    return false;
                p = p->next;
            } while (p != note->text);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool scanRing(ParaNode* head, int pass, ParaNode* anchor, int anchorIndex) {
    if (!head)
        return true;
    ParaNode* para = head;
    do {
        if (!scanPara(para, pass, anchor, anchorIndex))
            return false;
        para = para->next;
    } while (para != head);
    return true;
}

} // namespace

int getPageNumberAt(ParaNode* para, int index) {
    int line = 0;
    while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= index)
        ++line;
    LinePos pos = makeTextPos(para, line);
    searchPageTable(pos);
    // The number comes from the page's record, as it need not equal the page's position in the
    // table.
    return getPageTable()[pos.page].pageNumber;
}

std::vector<TextCode> makeContentsLine(const ParaNode* para, int page) {
    std::vector<TextCode> out;
    const TextCode* text = paraText(para);
    for (int i = 0; i + 1 < para->length && static_cast<int>(out.size()) < kContentsTextUnits;
         i += getCodeLength(text[i])) {
        const TextCode code = text[i];
        if (!isCtrlCode(code)) {
            out.push_back(code);
        } else if (code == kCodeAutoNumber && i + 2 < para->length) {
            appendNumber(out, text[i + 2]);
        } else if (code == kCodeOutline && i + getCodeLength(code) <= para->length) {
            // The label is worked out from the code's own units, so the whole code must lie within
            // the paragraph.
            OutlineLabel label{};
            const int n = fmtOutlineNum(readOutlineCode(text + i), label);
            out.insert(out.end(), label.begin(), label.begin() + n);
        }
    }
    // The loop tests the limit before a code is added, so a label can overshoot: 449 units and a
    // label of 4 make 453, cut to 450 here. The tab and page number come on top of the limit.
    if (static_cast<int>(out.size()) > kContentsTextUnits)
        out.resize(kContentsTextUnits);
    out.insert(out.end(), std::begin(kContentsTab), std::end(kContentsTab));
    appendNumber(out, page);
    return out;
}

bool writeGenLine(const TextCode* text, int count, int paraShape) {
    // One unit more than the text, for the paragraph end.
    ParaNode* node = newParaNode(count + 1, 1, false);
    if (!node)
        return false;
    std::copy_n(text, count, paraText(node));
    paraText(node)[count] = kParaEndCode;
    node->length = static_cast<int16_t>(count + 1);
    // The text was copied in directly, so the mask of its codes has to be brought up to date
    // before the paragraph is written.
    updateCodeMask(node);
    if (paraShape >= 0)
        setParaShape(node, paraShape);
    const bool written = writePara(node, false);
    // The node exists just for this write and is freed whether or not it succeeded.
    freeParaNode(node, kOwnerNone);
    return written;
}

bool genParaPass(ParaNode* para, int pass) {
    if (pass == kPassMergeFirst || pass == kPassMergeSecond)
        return writeParaMerged(para, pass);
    // Having nothing to scan is a success; the walk goes on.
    if (!(para->codeMask & getPassCodeMask(pass)))
        return true;
    return scanPara(para, pass, nullptr, 0);
}

bool runGenPass(int pass) {
    DocSlot& slot = curDocSlot();
    // Put back after the walk, also after a failure, so that generating a list does not change the
    // document's modified state.
    const uint8_t modified = slot.modified;
    ParaNode* head = slot.paraList;
    bool ok = true;
    if (head) {
        ParaNode* para = head;
        do {
            // An error left in the error state ends the walk even when the paragraph reported
            // success, so the state must be clear at the start; startGenOutput clears it.
            ok = genParaPass(para, pass) && g_errorState.code == kErrNone;
            para = para->next;
        } while (ok && para != head);
    }
    slot.modified = modified;
    return ok;
}

} // namespace qel
