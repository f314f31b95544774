/*
 * Collects the numbers found at a document's target codes and writes them into the text of the
 * references that name those targets. walkCrossRefs follows a ring of paragraphs and, through
 * walkPara and walkObject, the rings inside objects, handing the cross-reference codes to
 * visitCrossRef. Pass 1 adds one record per target code to g_crossRefRun; later passes compare
 * with those records in walking order. The caller therefore starts from an empty run and calls
 * restartCollectedTargets before each later pass. The or-ed result bits tell it what changed.
 */
#include "tools/cross_refs.h"

#include "base/memory.h"
#include "core/code_text.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/outline_num.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "tools/generated_docs_passes.h"
#include "tools/office_ui_hooks.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qel {

CrossRefRun g_crossRefRun;

void resetCrossRefRun() {
    g_crossRefRun = CrossRefRun{};
}

// Pass 1 leaves the counters at 0. After pass 2 a name with two records has its counter at 2, and
// without the restart pass 3 would append a third record instead of comparing with the first.
void restartCollectedTargets() {
    for (CollectedTarget& target : g_crossRefRun.targets)
        target.passCounter = 0;
}

namespace {

// One bit per code number, tested against a paragraph's codeMask. An object kind added to
// walkObject needs its bit here too, or a paragraph holding no other walked code is skipped.
constexpr uint32_t kWalkedCodes = 1u << kCodeBox | 1u << kCodePicture | 1u << kCodeLine | 1u << kCodeComment |
                                  1u << kCodeHeader | 1u << kCodeNote | 1u << kCodeCrossRef;

// A name that fills its whole array has no terminating 0, hence the bounded length.
std::string targetName(const CrossRefPayload& payload) {
    return std::string(payload.name.data(), strnlen(payload.name.data(), payload.name.size()));
}

// The pointer leads into the vector, so adding another name can invalidate it.
CollectedTarget* findCollected(const std::string& name) {
    for (CollectedTarget& target : g_crossRefRun.targets)
        if (target.name == name)
            return &target;
    return nullptr;
}

// The numbers of the object right after the target code at `index` of `para`.
TargetRecord makeTargetRecord(ParaNode* para, int index, ParaNode* holder, int at) {
    TargetRecord record;
    record.numbers[0] = getPageNumberAt(holder, at);
    const int next = index + CtrlCodeLengths[kCodeCrossRef];
    // A target with nothing but the paragraph's last code after it keeps just its page number.
    if (next >= para->length - 1)
        return record;
    const TextCode* code = paraText(para) + next;
    switch (*code) {
    case kCodeNote:
        if (const auto* note = getCodePayload<NotePayload>(code))
            record.numbers[note->kind == kEndnote ? 2 : 1] = note->number;
        break;
    case kCodePicture:
        if (const auto* picture = getCodePayload<PictureObj>(code))
            record.numbers[3] = picture->number;
        break;
    case kCodeBox:
        if (const auto* box = getCodePayload<BoxObj>(code)) {
            if (box->boxKind == kBoxTable)
                record.numbers[4] = box->number;
            else if (box->boxKind == kBoxEquation)
                record.numbers[5] = box->number;
        }
        break;
    case kCodeOutline: {
        OutlineLabel label{};
        const int length = std::min(fmtOutlineNum(readOutlineCode(code), label), kTargetOutlineCodes);
        if (length > 0) {
            // Clears the default "?" as well, and since at most 30 of the 31 codes are then
            // filled, a 0 always ends the text.
            record.outline.fill(0);
            std::copy_n(label.begin(), length, record.outline.begin());
        }
        break;
    }
    default:
        break;
    }
    return record;
}

int visitTarget(int pass, const CrossRefPayload& payload, ParaNode* para, int index, ParaNode* holder, int at) {
    const TargetRecord record = makeTargetRecord(para, index, holder, at);
    const std::string name = targetName(payload);
    CollectedTarget* target = findCollected(name);
    if (pass == 1) {
        if (!target) {
            g_crossRefRun.targets.push_back(CollectedTarget{name, 0, {}});
            target = &g_crossRefRun.targets.back();
        }
        target->records.push_back(record);
        return kRefTargetChanged;
    }
    if (!target)
        return 0;
    // Records are matched by order of visit: the second target code of a name is compared with
    // records[1]. A visit past the stored records appends a new one.
    const std::size_t slot = static_cast<std::size_t>(target->passCounter++);
    if (slot < target->records.size()) {
        if (target->records[slot] == record)
            return 0;
        target->records[slot] = record;
    } else {
        target->records.push_back(record);
    }
    return kRefTargetChanged;
}

// The text a reference shows for its target's records: each number (or its outline text) joined
// by ", ", cut after the last one that fits whole.
std::vector<TextCode> makeRefText(const CollectedTarget& target, int kind) {
    // Footnotes 3 and 12 under one name give "3, 12"; a record without the wanted number gives
    // "?".
    std::vector<TextCode> text;
    for (const TargetRecord& record : target.records) {
        std::vector<TextCode> piece;
        if (!text.empty())
            piece = {',', ' '};
        if (kind == kOutlineNumberKind) {
            for (int i = 0; i < kTargetOutlineCodes && record.outline[static_cast<std::size_t>(i)]; ++i)
                piece.push_back(record.outline[static_cast<std::size_t>(i)]);
        } else {
            const int32_t number =
                record.numbers[static_cast<std::size_t>(std::clamp(kind, 0, kTargetNumberKinds - 1))];
            const std::string digits = number < 0 ? "?" : std::to_string(number);
            piece.insert(piece.end(), digits.begin(), digits.end());
        }
        // The separator counts with its number: at 1020 codes, ", 12" would make 1024, so the text
        // ends there and later, shorter numbers are not tried either.
        if (text.size() + piece.size() > static_cast<std::size_t>(kRefTextCodes))
            break;
        text.insert(text.end(), piece.begin(), piece.end());
    }
    return text;
}

// The reference's current text, terminated, within its buffer.
std::vector<TextCode> currentRefText(const CrossRefPayload& payload) {
    std::vector<TextCode> text;
    const int units = payload.data ? payload.dataLength / 2 : 0;
    for (int i = 0; i < units && payload.data[i]; ++i)
        text.push_back(payload.data[i]);
    return text;
}

int textWidth(std::vector<TextCode> text, const ParaNode* para, int index) {
    text.push_back(0);
    return getCodeTextWidth(kCodeCrossRef, getCharShape(getCharShapeAt(para, index)), text.data());
}

// Puts the text into the reference's buffer, growing it when it is too small.
bool storeRefText(CrossRefPayload& payload, const std::vector<TextCode>& text) {
    const int needed = 2 * static_cast<int>(text.size()) + 2;
    if (!payload.data || payload.dataLength < needed) {
        // Rounds the needed bytes up to a multiple of 32: 15 codes need 32 bytes and get 32, 16
        // codes need 34 and get 64. The longest text, 1023 codes, takes 2048.
        const int capacity = (2 * static_cast<int>(text.size()) + 33) & ~31;
        auto* grown = static_cast<TextCode*>(allocMem(static_cast<std::size_t>(capacity)));
        // The old buffer is released after the new one is there, so a failed allocation leaves the
        // reference's text as it was.
        if (!grown)
            return false;
        freeMem(payload.data);
        payload.data = grown;
        payload.dataLength = static_cast<uint16_t>(capacity);
    }
    std::fill_n(payload.data, payload.dataLength / 2, TextCode{0});
    std::copy(text.begin(), text.end(), payload.data);
    return true;
}

bool walkRing(int pass, ParaNode* ring, ParaNode* holder, int at, int& result);

// The texts of the object whose code stands at `index` of `para`.
bool walkObject(int pass, const TextCode* code, ParaNode* holder, int at, int& result) {
    // A missing payload or a code without texts returns true; false is kept for a walk stopped by
    // Esc.
    switch (*code) {
    case kCodeBox: {
        BoxObj* box = getCodePayload<BoxObj>(code);
        if (!box)
            return true;
        for (int c = 0; c < box->cellCount && box->cells; ++c)
            if (!walkRing(pass, box->cells[c].text, holder, at, result))
                return false;
        return walkRing(pass, box->caption, holder, at, result);
    }
    case kCodePicture:
        if (PictureObj* picture = getCodePayload<PictureObj>(code))
            return walkRing(pass, picture->caption, holder, at, result);
        return true;
    case kCodeLine:
        if (LineObj* line = getCodePayload<LineObj>(code))
            return walkRing(pass, line->caption, holder, at, result);
        return true;
    case kCodeComment:
        if (CommentPayload* comment = getCodePayload<CommentPayload>(code))
            return walkRing(pass, comment->text, holder, at, result);
        return true;
    case kCodeHeader:
        if (HeaderPayload* header = getCodePayload<HeaderPayload>(code))
            return walkRing(pass, header->text, holder, at, result);
        return true;
    case kCodeNote:
        if (NotePayload* note = getCodePayload<NotePayload>(code))
            return walkRing(pass, note->text, holder, at, result);
        return true;
    default:
        return true;
    }
}

bool walkPara(int pass, ParaNode* para, ParaNode* holder, int at, int& result) {
    if (!(para->codeMask & kWalkedCodes))
        return true;
    const TextCode* text = paraText(para);
    // Stops short of the paragraph's last code and steps by whole codes, so the data inside a
    // control code is never read as a code.
    for (int i = 0; i + 1 < para->length; i += getCodeLength(text[i])) {
        if (!isCtrlCode(text[i]) || i + getCodeLength(text[i]) > para->length)
            continue;
        // In the main text holder is null and the code's own place is used. Deeper down the first
        // place is passed on unchanged: a note in a table cell keeps the paragraph and index of
        // the table's code.
        ParaNode* place = holder ? holder : para;
        const int placeIndex = holder ? at : i;
        if (text[i] == kCodeCrossRef) {
            if (auto* payload = getCodePayload<CrossRefPayload>(text + i))
                result |= visitCrossRef(pass, *payload, para, i, place, placeIndex);
        } else if (!walkObject(pass, text + i, place, placeIndex, result)) {
            return false;
        }
    }
    return true;
}

bool walkRing(int pass, ParaNode* ring, ParaNode* holder, int at, int& result) {
    if (!ring)
        return true;
    ParaNode* para = ring;
    do {
        if (!walkPara(pass, para, holder, at, result))
            return false;
        // Asked after each paragraph, nested ones included. The false passes up through every
        // level, while the bits gathered so far stay in result.
        if (g_officeUiHooks.escPressed && g_officeUiHooks.escPressed()) {
            g_crossRefRun.cancelled = true;
            return false;
        }
        para = para->next;
    } while (para != ring);
    return true;
}

} // namespace

int walkCrossRefs(int pass, ParaNode* ring) {
    int result = 0;
    // The return value is dropped, so a caller learns of a stopped walk from
    // g_crossRefRun.cancelled.
    walkRing(pass, ring, nullptr, 0, result);
    return result;
}

int visitCrossRef(int pass, CrossRefPayload& payload, ParaNode* para, int index, ParaNode* holder, int at) {
    if (!payload.isReference)
        return visitTarget(pass, payload, para, index, holder, at);
    return updateRefText(pass, payload, para, index, holder != para);
}

int updateRefText(int pass, CrossRefPayload& payload, const ParaNode* para, int index, bool insideObject) {
    // Text and width are taken before storeRefText overwrites the buffer.
    const std::vector<TextCode> old = currentRefText(payload);
    const int oldWidth = textWidth(old, para, index);
    const CollectedTarget* target = findCollected(targetName(payload));
    // In pass 1 a reference sees just the targets walked before it: one standing between two
    // targets of its name shows the first alone, and the next pass adds the second.
    const std::vector<TextCode> text = target ? makeRefText(*target, payload.kind) : std::vector<TextCode>{'?'};
    if (!storeRefText(payload, text))
        return 0;
    // A reference ahead of its target shows "?" in pass 1, and this bit reports that the text is
    // not final. In later passes an unknown name is no longer reported.
    int result = !target && pass == 1 ? kRefTargetChanged : 0;
    if (textWidth(text, para, index) != oldWidth) {
        result |= insideObject ? kRefWidthInObject : kRefWidthInText;
        // A new text of equal width also marks the document modified, but sets no width bit.
        setDocModified(kDocModified);
    } else if (text != old) {
        setDocModified(kDocModified);
    }
    return result;
}

} // namespace qel
