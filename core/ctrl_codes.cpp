/*
 * Describes control codes in tables and creates, inserts and deletes them in paragraphs. A code is
 * a run of units with its number at both ends; larger data sits in a payload record reached
 * through a registry handle. Insertion opens units, builds and registers the record, then writes
 * the end units. Deletion widens the range to whole codes, asks where needed, saves for undelete,
 * frees the records and renumbers if notes or frames went. A record must leave the lists that
 * point to it before it is freed, and a paragraph's codeMask must cover its codes.
 */
#include "core/ctrl_codes.h"

#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/temp_registry.h"
#include "base/wide_string.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/bridge/editor_services.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/code_text.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/undelete.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "render/view_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

// Length in units by code, with the opening and closing code unit counted: length 4 leaves two
// units between them, length 2 none. insCodeAtCursor opens this many units and puts the code in
// the first and last, so a changed entry changes the layout of the text.
const std::array<uint8_t, 32> CtrlCodeLengths = {
    1, 4, 4, 4, 4, 4, 4,  42, 48, 4, 4,   4, 4,  1, 4, 4, //
    4, 4, 4, 4, 4, 4, 12, 5,  3,  3, 123, 4, 32, 4, 2, 2,
};

// The key is code + 256 * subtype: 1298 is 18 + 5 * 256. findCodeName compares whole keys, so a
// new subtype needs its own entry or it shows as "*".
const std::array<CtrlCodeName, kCtrlCodeNameCount> CtrlCodeNames = {{
    {"쪽나눔"_jh, 269},        {"머리말"_jh, 16},      {"꼬리말"_jh, 272},    {"", 13},
    {"각주"_jh, 17},           {"미주"_jh, 273},       {"탭"_jh, 9},          {"홀수쪽시작"_jh, 21},
    {"감추기"_jh, 277},        {"그림"_jh, 11},        {"표"_jh, 10},         {"수식"_jh, 522},
    {"글상자"_jh, 266},        {"글단추"_jh, 778},     {"선"_jh, 14},         {"쪽번호위치"_jh, 20},
    {"날짜형식"_jh, 7},        {"날짜코드"_jh, 8},     {"제목차례"_jh, 25},   {"표차례"_jh, 281},
    {"그림차례"_jh, 537},      {"메일머지"_jh, 22},    {"찾아보기"_jh, 26},   {"글자겹침"_jh, 23},
    {"쪽번호"_jh, 18},         {"각주번호"_jh, 274},   {"미주번호"_jh, 530},  {"그림번호"_jh, 786},
    {"표번호"_jh, 1042},       {"수식번호"_jh, 1298},  {"새쪽번호"_jh, 19},   {"새각주번호"_jh, 275},
    {"새미주번호"_jh, 531},    {"새그림번호"_jh, 787}, {"새표번호"_jh, 1043}, {"새수식번호"_jh, 1299},
    {"숨은설명"_jh, 15},       {"고정폭빈칸"_jh, 31},  {"묶음빈칸"_jh, 30},   {"[-]하이픈"_jh, 24},
    {"개요모양"_jh, 28},       {"개요번호"_jh, 284},   {"스타일"_jh, 525},    {"책갈피"_jh, 6},
    {"하이퍼텍스트"_jh, 1034}, {"참조대상"_jh, 29},    {"참조"_jh, 285},
}};

uint32_t getEditableCodeMask() {
    constexpr int kEditable[] = {kCodeBookmark,  kCodeDateFormat, kCodeBox,         kCodePicture,
                                 kCodeLine,      kCodeComment,    kCodeHeader,      kCodeNote,
                                 kCodeNewNumber, kCodePageNumPos, kCodeOddPageHide, kCodeMergeField,
                                 kCodeOverlap,   kCodeIndexMark,  kCodeOutline,     kCodeCrossRef};
    uint32_t mask = 0;
    for (int code : kEditable)
        mask |= 1u << code;
    return mask;
}

bool isEditableCode(int code) {
    // The range test has to come first: shifting a 32-bit mask by a negative count or by 32 and
    // more is undefined.
    return code >= 0 && code < 32 && (getEditableCodeMask() >> code & 1);
}

bool isVariablePayloadCode(int code) {
    return (code >= 1 && code <= 5) || code == 12 || code == 27;
}

bool hasPayload(int code) {
    // Tests for not 0 instead of above 0, because variable payloads report -1 and still have a
    // record to free.
    return getPayloadSize(code) != 0;
}

int getPayloadSize(int code) {
    switch (code) {
    case kCodeBookmark:
        return sizeof(BookmarkPayload);
    case kCodeBox:
        return sizeof(BoxObj);
    case kCodePicture:
        return sizeof(PictureObj);
    case kCodeLine:
        return sizeof(LineObj);
    case kCodeComment:
        return sizeof(CommentPayload);
    case kCodeHeader:
        return sizeof(HeaderPayload);
    case kCodeNote:
        return sizeof(NotePayload);
    case kCodeCrossRef:
        return sizeof(CrossRefPayload);
    default:
        return isVariablePayloadCode(code) ? -1 : 0;
    }
}

namespace {

// The frame head of a frame payload object registered for `code`.
FrameObj* frameOf(int code, void* object) {
    switch (code) {
    case kCodeBox:
        return static_cast<BoxObj*>(object);
    case kCodePicture:
        return static_cast<PictureObj*>(object);
    case kCodeLine:
        return static_cast<LineObj*>(object);
    default:
        return nullptr;
    }
}

// The text ring field of a payload object, or null for payloads without text.
ParaNode** getRingField(int code, void* object) {
    // Gives the address of the field, not the ring, so newRingPayload can fill it and
    // destroyPayloadImpl can clear it. Frames keep their caption there.
    switch (code) {
    case kCodeBox:
    case kCodePicture:
    case kCodeLine:
        return &frameOf(code, object)->caption;
    case kCodeComment:
        return &static_cast<CommentPayload*>(object)->text;
    case kCodeHeader:
        return &static_cast<HeaderPayload*>(object)->text;
    case kCodeNote:
        return &static_cast<NotePayload*>(object)->text;
    default:
        return nullptr;
    }
}

// The lists the code pass rebuilt must not keep a payload that is going away.
void forgetFrameInLists(FrameObj* frame) {
    // Walking the links instead of the frames lets the head be unhooked like any other entry. The
    // two chains use separate next fields, so a frame is looked for in both; one found in neither
    // changes nothing.
    for (FrameObj** link = &g_editState.pageFrames; *link; link = &(*link)->nextFrame)
        if (*link == frame) {
            *link = frame->nextFrame;
            break;
        }
    for (FrameObj** link = &g_editState.captionFrames; *link; link = &(*link)->nextCaptioned)
        if (*link == frame) {
            *link = frame->nextCaptioned;
            break;
        }
}

void forgetNoteInList(NotePayload* note) {
    for (NotePayload** link = &g_editState.endnotes; *link; link = &(*link)->nextNote)
        if (*link == note) {
            *link = note->nextNote;
            break;
        }
}

// Frees a payload object that is no longer registered: what it owns, then the record.
void destroyPayloadImpl(int code, void* object, int owner) {
    if (ParaNode** ring = getRingField(code, object)) {
        freeParaList(*ring, owner);
        *ring = nullptr;
    }
    switch (code) {
    case kCodeBookmark:
        freePayload(static_cast<BookmarkPayload*>(object));
        return;
    case kCodeCrossRef: {
        auto* crossRef = static_cast<CrossRefPayload*>(object);
        freeMem(crossRef->data);
        freePayload(crossRef);
        return;
    }
    case kCodeBox: {
        auto* box = static_cast<BoxObj*>(object);
        forgetFrameInLists(box);
        forgetTableBox(box);
        freeCellTexts(box, box->cellCount, true, owner);
        freeMem(box->link);
        freePayload(box);
        return;
    }
    case kCodePicture: {
        auto* picture = static_cast<PictureObj*>(object);
        forgetFrameInLists(picture);
        // Only a file this program made is ever deleted: the name comes from the document.
        if (picture->storageKind == kPictureInTempFile)
            deleteOwnTempFile(picture->fileName.data());
        freeMem(picture->data);
        freePicCache(picture);
        freePayload(picture);
        return;
    }
    case kCodeLine: {
        auto* line = static_cast<LineObj*>(object);
        forgetFrameInLists(line);
        freePayload(line);
        return;
    }
    case kCodeComment:
        freePayload(static_cast<CommentPayload*>(object));
        return;
    case kCodeHeader:
        forgetPayloadInPages(object);
        freePayload(static_cast<HeaderPayload*>(object));
        return;
    case kCodeNote: {
        auto* note = static_cast<NotePayload*>(object);
        forgetNoteInList(note);
        forgetPayloadInPages(note);
        freePayload(note);
        return;
    }
    default:
        if (isVariablePayloadCode(code)) {
            auto* variable = static_cast<VarPayload*>(object);
            freeMem(variable->bytes);
            freePayload(variable);
        }
        return;
    }
}

// Takes the code's payload out of the registry and frees it, leaving the document's tables first.
void freeCodePayload(TextCode* code, int owner) {
    int kind = code[0];
    void* object = takePayload(getCodeHandle(code), kind);
    setCodeHandle(code, kNoPayload);
    if (!object)
        return;
    // Bookmark names and reference targets are given up only for codes of the document itself;
    // codes freed for another owner leave these lists alone.
    if (kind == kCodeBookmark && owner == kOwnerDocument) {
        auto* bookmark = static_cast<BookmarkPayload*>(object);
        delBookmarkByName(*bookmark);
        // A block bookmark is one of a start and an end. A copy is left in the edit state, with a
        // flag that its partner is still to be dealt with, and it must be taken before the record
        // is destroyed.
        if (bookmark->kind != kBookmarkPosition) {
            g_editState.bookmarkPartnerPending = true;
            g_editState.bookmarkPartner = *bookmark;
        }
    }
    if (kind == kCodeCrossRef && owner == kOwnerDocument) {
        auto* crossRef = static_cast<CrossRefPayload*>(object);
        if (!crossRef->isReference)
            delRefTarget(g_docWindows.curWin, crossRef->name.data());
    }
    destroyPayloadImpl(kind, object, owner);
}

// A new text ring for a payload: the look of the ring of the previous code of the same kind
// before the cursor, else the pending typing shape.
ParaNode* newPayloadRing(int code) {
    ParaNode* ring = newParaRing();
    if (!ring)
        return nullptr;
    ParaNode* prevPara = nullptr;
    int prevIndex = 0;
    if (findPrevCode(code, &prevPara, &prevIndex)) {
        TextCode* prevCode = paraText(prevPara) + prevIndex;
        void* prevObject = lookupPayload(getCodeHandle(prevCode), code);
        ParaNode** prevRing = prevObject ? getRingField(code, prevObject) : nullptr;
        if (prevRing && *prevRing) {
            copyParaLook(*prevRing, ring);
            return ring;
        }
    }
    applyPendingCharShape(ring);
    return ring;
}

template <class T>
void* newRingPayload(int code) {
    // T must be the record type of `code`, and `code` one that has a ring, since the field address
    // is used without a null test. If the ring cannot be made the empty record is freed, so the
    // caller gets a payload with a ring or null.
    T* payload = allocPayload<T>();
    if (!payload)
        return nullptr;
    ParaNode** ring = getRingField(code, payload);
    *ring = newPayloadRing(code);
    if (!*ring) {
        freePayload(payload);
        return nullptr;
    }
    return payload;
}

void* newCrossRefPayload() {
    const CrossRefPayload& pending = g_editState.pendingCrossRef;
    auto* crossRef = allocPayload<CrossRefPayload>();
    if (!crossRef)
        return nullptr;
    *crossRef = pending;
    // The struct copy also copied the pointer to the pending data. It is cleared before anything
    // can fail, so this record never shares that buffer; it gets its own copy or none.
    crossRef->data = nullptr;
    if (pending.dataLength && pending.data) {
        // The length is in bytes, the buffer in 16-bit units, so an odd length is rounded up: 5
        // bytes take 3 units.
        int units = (pending.dataLength + 1) / 2;
        crossRef->data = static_cast<TextCode*>(allocMem(units * sizeof(TextCode)));
        if (!crossRef->data) {
            freePayload(crossRef);
            return nullptr;
        }
        std::copy_n(pending.data, units, crossRef->data);
    } else {
        crossRef->dataLength = 0;
    }
    // The name is registered last, so the failures above have no target to take back; a reference
    // only points to a name and registers none.
    if (!crossRef->isReference && !addRefTarget(g_docWindows.curWin, crossRef->name.data(), crossRef->kind)) {
        freeMem(crossRef->data);
        freePayload(crossRef);
        return nullptr;
    }
    return crossRef;
}

void* newCodePayload(int code) {
    switch (code) {
    case kCodeBookmark: {
        auto* bookmark = allocPayload<BookmarkPayload>();
        if (bookmark)
            *bookmark = g_editState.pendingBookmark;
        return bookmark;
    }
    case kCodeCrossRef:
        return newCrossRefPayload();
    case kCodeLine:
        return newRingPayload<LineObj>(code);
    case kCodeBox:
        return newRingPayload<BoxObj>(code);
    case kCodePicture:
        return newRingPayload<PictureObj>(code);
    case kCodeComment:
        return newRingPayload<CommentPayload>(code);
    case kCodeHeader:
        return newRingPayload<HeaderPayload>(code);
    case kCodeNote:
        return newRingPayload<NotePayload>(code);
    default:
        return nullptr;
    }
}

// Takes back the addRefTarget of newCrossRefPayload when the record could not be registered;
// destroyPayloadImpl frees memory but leaves the target list alone.
void undoRefTarget(int code, void* object) {
    if (code != kCodeCrossRef)
        return;
    auto* crossRef = static_cast<CrossRefPayload*>(object);
    if (!crossRef->isReference)
        delRefTarget(g_docWindows.curWin, crossRef->name.data());
}

bool isNumberingCode(int code) {
    return code == kCodeDateFormat || code == kCodeNote || code == kCodeNewNumber || code == kCodeOutline;
}

bool isFrameCode(int code) {
    return code == kCodeBox || code == kCodePicture || code == kCodeLine;
}

// Deleted without a question.
bool isSilentDelCode(int code) {
    return code == kCodeBookmark || code == kCodeTab || code == kCodeOverlap || code == kCodeOutline ||
           code == kCodeFixedBlank || code == kCodeEmpty;
}

void appendText(char* out, int size, const char* text) {
    std::size_t used = std::strlen(out);
    if (used + 1 >= static_cast<std::size_t>(size))
        return;
    std::snprintf(out + used, static_cast<std::size_t>(size) - used, "%s", text);
}

constexpr int kCodeNameSize = 64;
constexpr int kQuestionSize = 256;

} // namespace

void destroyPayloadObject(int code, void* object, int owner) {
    if (object)
        destroyPayloadImpl(code, object, owner);
}

bool insCodeAtCursor(int code) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    // Codes 1 to 5, 12 and 27 are refused because newCodePayload has no way to build their
    // records; the bound of 32 also keeps the length lookup and the mask shift in range.
    if (!para || code <= kCodeEmpty || code >= 32 || code == kCodeParaEnd || isVariablePayloadCode(code))
        return false;
    int at = state.cursorIndex;
    int length = CtrlCodeLengths[code];
    if (!insParaBlanks(para, state.cursorLine, at, length, 0))
        return false;
    TextCode* units = paraText(para) + at;
    // Zeros keep the opened units from looking like a code until the record is registered; the end
    // units are written only when nothing can fail any more.
    std::fill_n(units, length, 0);
    if (code == kCodeAutoNumber)
        units[2] = static_cast<TextCode>(state.subTextNumber);
    if (code == kCodeDate)
        getTodayDate(0, units, nullptr);
    if (hasPayload(code)) {
        void* object = newCodePayload(code);
        PayloadHandle handle = object ? registerPayload(code, object) : kNoPayload;
        if (handle == kNoPayload) {
            // The target is taken back while the record still holds its name; then the record is
            // freed and the opened units are cut out again.
            if (object) {
                undoRefTarget(code, object);
                destroyPayloadImpl(code, object, kOwnerNone);
            }
            cutParaUnits(para, at, length);
            return false;
        }
        setCodeHandle(units, handle);
    }
    units[0] = static_cast<TextCode>(code);
    units[length - 1] = static_cast<TextCode>(code);
    // freeCodesInRange returns at once for a mask of 0, so without this bit the record might not
    // be freed with the text.
    para->codeMask |= 1u << code;
    return true;
}

void freeCodesInRange(ParaNode* node, int from, int to, int owner) {
    if (!node->codeMask)
        return;
    // The last unit is the paragraph end and is left out. `from` must not lie inside a code, and a
    // code that begins before `to` is freed whole: with `to` 10, a code of 4 units at 8 is treated
    // up to 12.
    int end = std::min(to, node->length - 1);
    for (int i = std::max(from, 0); i < end;) {
        TextCode* code = paraText(node) + i;
        if (!isCtrlCode(*code)) {
            ++i;
            continue;
        }
        int length = getCodeLength(*code);
        if (i + length > node->length - 1)
            break;
        if (hasPayload(*code))
            freeCodePayload(code, owner);
        blankParaCodes(node, i, length);
        i += length;
    }
}

void makeDelCodesQuestion(const char* const* names, int namedCount, char* out, int size) {
    if (size <= 0)
        return;
    out[0] = 0;
    if (namedCount <= 0)
        return;
    // Korean picks the object particle by the sound that ends the name, so a single name needs
    // pickObjParticle; several share a fixed plural ending. With five codes, three names are
    // listed and "..." follows, so `names` needs no more than three entries.
    if (namedCount == 1) {
        std::snprintf(out, static_cast<std::size_t>(size), "%s%s %s", names[0], pickObjParticle(names[0]),
                      "지울까요?"_jh);
        return;
    }
    for (int i = 0; i < namedCount && i < 3; ++i) {
        if (i > 0)
            appendText(out, size, ", ");
        appendText(out, size, names[i]);
    }
    appendText(out, size, namedCount > 3 ? "... 등을 지울까요?"_jh : "들을 지울까요?"_jh);
}

bool confirmDelCodes(ParaNode* node, int& at, int& count, int owner) {
    const TextCode* text = paraText(node);
    int last = node->length - 1;
    int end = std::min(at + count, last);
    // A range that starts inside a code starts at the code; without codes it starts where it is.
    int start = node->codeMask ? 0 : at;
    // Units inside a code can hold values that look like codes, so only a walk from the start of
    // the paragraph shows where codes begin. With a code of 4 units at 6, at = 8 and count = 1
    // become at = 6 and count = 4. Both are changed even when the answer is no.
    while (start < at) {
        int length = getCodeLength(text[start]);
        if (start + length > at)
            break;
        start += length;
    }
    at = std::min(start, last);
    int codes = 0;
    int namedCount = 0;
    bool numbering = false;
    bool frames = false;
    char names[3][kCodeNameSize] = {};
    int i = at;
    while (i < end) {
        TextCode code = text[i];
        if (isCtrlCode(code) && code != kCodeEmpty) {
            ++codes;
            numbering |= isNumberingCode(code);
            frames |= isFrameCode(code);
            if (!isSilentDelCode(code)) {
                if (namedCount < 3)
                    getCodeName(text + i, names[namedCount], kCodeNameSize, 0);
                // The count goes on past the three stored names, because the question's wording
                // depends on the total.
                ++namedCount;
            }
        }
        i += getCodeLength(code);
    }
    count = std::min(i, last) - at;
    if (namedCount > 0) {
        const char* shown[3] = {names[0], names[1], names[2]};
        char question[kQuestionSize];
        makeDelCodesQuestion(shown, namedCount, question, sizeof question);
        if (askDocYesNo(question, 1) != 0)
            return false;
    }
    // Saved before the records leave the registry and the units are blanked; afterwards the
    // payloads could no longer be saved.
    saveForUndelete(node, at, count);
    if (codes > 0) {
        freeCodesInRange(node, at, at + count, owner);
        // The mask is rebuilt from the codes that are left before renumberDoc walks the text, so
        // it does not report codes that are gone.
        updateCodeMask(node);
        if (frames) {
            invalidateView(kRepaintView, nullptr, 0);
            forgetCurFrame();
        }
        if (numbering || frames)
            renumberDoc();
        markPagesDirty(node, 0);
    }
    return true;
}

bool confirmDelCode(const TextCode* code) {
    // Only asks: nothing is freed, and codes that confirmDelCodes deletes silently are asked about
    // here too.
    char name[kCodeNameSize];
    getCodeName(code, name, sizeof name, 0);
    const char* names[1] = {name};
    char question[kQuestionSize];
    makeDelCodesQuestion(names, 1, question, sizeof question);
    return askDocYesNo(question, 1) == 0;
}

} // namespace qel
