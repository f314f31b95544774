/*
 * Builds deep copies of control code payloads and passes reads and writes on to the payload
 * stream. copyParaRing copies the paragraphs, copyRangePayloads walks the codes in them, and
 * copyCodePayload copies and registers each payload; payloads that hold a text ring call
 * copyParaRing again, so the copying recurses through nested texts. The copiers start from a flat
 * record copy and then replace the pointers it shares with the source. The direction is passed all
 * the way down, because bookmarks and cross-reference targets inside nested texts also join the
 * document's tables when copied into a text.
 */
#include "core/payload_transfer.h"

#include "base/memory.h"
#include "base/temp_registry.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/para_edit.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_stream.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

namespace {

// Null means either nothing to copy or no memory, so callers test the source and count first to
// tell the two apart.
template <class Element>
Element* duplicateArray(const Element* source, int count) {
    if (!source || count <= 0)
        return nullptr;
    auto* copy = static_cast<Element*>(allocMem(static_cast<std::size_t>(count) * sizeof(Element)));
    if (copy)
        std::copy_n(source, count, copy);
    return copy;
}

// Copies a ring field in place: the copy starts out sharing the source's pointer, which is
// replaced by a ring of its own (or null when copying failed).
bool copyRingField(ParaNode*& ring, int direction) {
    // Having no ring is a valid state and counts as copied.
    if (!ring)
        return true;
    ring = copyParaRing(ring, direction);
    return ring != nullptr;
}

// The flat copy carries the source's chain pointers and placement; left in place, they would tie
// the new frame into the source's chains.
void markNotPlaced(FrameObj& frame) {
    frame.nextFrame = nullptr;
    frame.nextCaptioned = nullptr;
    frame.placement = -1;
    frame.relayout = 1;
}

// The copy is flat: its pointers still lead to the source's data and must be replaced or cleared
// before the copy can be destroyed.
template <class T>
T* copyRecord(const void* source) {
    T* copy = allocPayload<T>();
    if (copy)
        *copy = *static_cast<const T*>(source);
    return copy;
}

void* copyVariable(const VarPayload& source) {
    auto* copy = allocPayload<VarPayload>();
    if (!copy)
        return nullptr;
    // A negative stored length becomes 0, giving a valid payload without bytes.
    copy->length = std::max(source.length, 0);
    if (copy->length > 0) {
        copy->bytes = duplicateArray(source.bytes, copy->length);
        if (!copy->bytes) {
            freePayload(copy);
            return nullptr;
        }
    }
    return copy;
}

void* copyCrossRef(const CrossRefPayload& source, int direction) {
    auto* copy = copyRecord<CrossRefPayload>(&source);
    if (!copy)
        return nullptr;
    // Cleared before allocating, so that a failure does not leave the source's data in the copy.
    copy->data = nullptr;
    if (source.dataLength && source.data) {
        // dataLength counts bytes while the array holds 16-bit units, so it is rounded up: 5 bytes
        // take 3 units.
        copy->data = duplicateArray(source.data, (source.dataLength + 1) / 2);
        if (!copy->data) {
            freePayload(copy);
            return nullptr;
        }
    } else {
        // Keeps the length in step with the null pointer when the source lacks either one.
        copy->dataLength = 0;
    }
    // Only a target enters the window's table; a reference merely names one. The table is joined
    // last, so the earlier failures have no entry to undo.
    if (direction == kCopyIntoText && !copy->isReference &&
        !addRefTarget(g_docWindows.curWin, copy->name.data(), copy->kind)) {
        freeMem(copy->data);
        freePayload(copy);
        return nullptr;
    }
    return copy;
}

// A box copy starts with no cells, link or caption of its own, so a failure part way frees only
// what was copied.
void* copyBox(const BoxObj& source, int direction) {
    auto* copy = copyRecord<BoxObj>(&source);
    if (!copy)
        return nullptr;
    markNotPlaced(*copy);
    copy->cells = nullptr;
    copy->cellCount = 0;
    copy->link = nullptr;
    copy->caption = nullptr;
    bool copied = true;
    if (source.cells && source.cellCount > 0) {
        copy->cells = static_cast<CellRec*>(allocMem(static_cast<std::size_t>(source.cellCount) * sizeof(CellRec)));
        copied = copy->cells != nullptr;
        if (copied) {
            // The cells are put in their default state before cellCount is set, so that destroying
            // a half-filled box does not run into raw memory.
            for (int i = 0; i < source.cellCount; ++i)
                copy->cells[i] = CellRec{};
            copy->cellCount = source.cellCount;
            for (int i = 0; copied && i < source.cellCount; ++i) {
                // Brings in the source's text pointer for a moment; copyRingField replaces it with
                // a new ring, or with null on failure.
                copy->cells[i] = source.cells[i];
                copy->cells[i].text = source.cells[i].text;
                copied = copyRingField(copy->cells[i].text, direction);
            }
        }
    }
    if (copied && source.link) {
        copy->link = copyRecord<LinkRec>(source.link);
        copied = copy->link != nullptr;
    }
    if (copied) {
        copy->caption = source.caption;
        copied = copyRingField(copy->caption, direction);
    }
    if (!copied) {
        destroyPayloadObject(kCodeBox, copy, kOwnerNone);
        return nullptr;
    }
    return copy;
}

void* copyPicture(const PictureObj& source, int direction) {
    auto* copy = copyRecord<PictureObj>(&source);
    if (!copy)
        return nullptr;
    markNotPlaced(*copy);
    // The caches, data and caption belong to the source, so the copy starts without them and
    // builds its own below.
    copy->caches = {};
    copy->data = nullptr;
    copy->caption = nullptr;
    // Until the copy has a temporary file of its own it must not claim one: freeing it would
    // delete the source's.
    copy->storageKind = 0;
    bool copied = true;
    if (source.data && source.dataSize > 0) {
        copy->data = duplicateArray(source.data, source.dataSize);
        copied = copy->data != nullptr;
    } else {
        copy->dataSize = 0;
    }
    if (copied && source.storageKind == kPictureInTempFile) {
        std::string name;
        // The new name must fit in fileName together with its terminating zero.
        copied = copyToOwnTempFile(source.fileName.data(), name) && name.size() < copy->fileName.size();
        if (copied) {
            std::snprintf(copy->fileName.data(), copy->fileName.size(), "%s", name.c_str());
            copy->storageKind = kPictureInTempFile;
        } else if (!name.empty()) {
            deleteOwnTempFile(name);
        }
    } else {
        copy->storageKind = source.storageKind;
    }
    if (copied) {
        copy->caption = source.caption;
        copied = copyRingField(copy->caption, direction);
    }
    if (!copied) {
        destroyPayloadObject(kCodePicture, copy, kOwnerNone);
        return nullptr;
    }
    return copy;
}

// Serves payloads whose only owned pointer is one text ring, named by the member pointer. The
// result is untyped, so callers that adjust more fields cast it back.
template <class T, class RingMember>
void* copyWithRing(const T& source, RingMember ring, int code, int direction) {
    T* copy = copyRecord<T>(&source);
    if (!copy)
        return nullptr;
    copy->*ring = source.*ring;
    // On failure the ring is already null, so destroying the copy does not reach the source's
    // text.
    if (!copyRingField(copy->*ring, direction)) {
        destroyPayloadObject(code, copy, kOwnerNone);
        return nullptr;
    }
    return copy;
}

void* copyPayloadObject(int code, const void* source, int direction) {
    switch (code) {
    case kCodeBookmark: {
        auto* copy = copyRecord<BookmarkPayload>(source);
        // A bookmark the document refuses makes the whole copy fail, so a text does not receive a
        // code whose bookmark is not in the table.
        if (copy && direction == kCopyIntoText && !addBookmark(*copy)) {
            freePayload(copy);
            return nullptr;
        }
        return copy;
    }
    case kCodeCrossRef:
        return copyCrossRef(*static_cast<const CrossRefPayload*>(source), direction);
    case kCodeBox:
        return copyBox(*static_cast<const BoxObj*>(source), direction);
    case kCodePicture:
        return copyPicture(*static_cast<const PictureObj*>(source), direction);
    case kCodeLine: {
        const auto& line = *static_cast<const LineObj*>(source);
        auto* copy = static_cast<LineObj*>(copyWithRing(line, &LineObj::caption, code, direction));
        // Done after the copy because copyWithRing knows nothing of frames; the flat copy still
        // holds the source's placement.
        if (copy)
            markNotPlaced(*copy);
        return copy;
    }
    case kCodeComment:
        return copyWithRing(*static_cast<const CommentPayload*>(source), &CommentPayload::text, code, direction);
    case kCodeHeader:
        return copyWithRing(*static_cast<const HeaderPayload*>(source), &HeaderPayload::text, code, direction);
    case kCodeNote: {
        auto* copy = static_cast<NotePayload*>(
            copyWithRing(*static_cast<const NotePayload*>(source), &NotePayload::text, code, direction));
        // The link was copied from the source's chain of notes, to which the copy does not belong.
        if (copy)
            copy->nextNote = nullptr;
        return copy;
    }
    default:
        // A code of no known kind gives null, which copyCodePayload reports as a failure.
        return isVariablePayloadCode(code) ? copyVariable(*static_cast<const VarPayload*>(source)) : nullptr;
    }
}

bool copyCodePayload(const TextCode* src, TextCode* dst, int direction) {
    int code = src[0];
    // The copied units still hold the source's handle, so it is cleared first and every early
    // return leaves dst without one. src and dst must be different codes, as src's handle is read
    // after this.
    setCodeHandle(dst, kNoPayload);
    // This is the object itself and not its slot, so it stays usable while nested copies register
    // payloads and the table moves.
    const void* source = lookupPayload(getCodeHandle(src), code);
    // A code whose payload is gone copies as the same: a code without payload.
    if (!source)
        return true;
    void* copy = copyPayloadObject(code, source, direction);
    if (!copy)
        return false;
    PayloadHandle handle = registerPayload(code, copy);
    if (handle == kNoPayload) {
        // What joined the document's tables with the copy leaves them again.
        if (direction == kCopyIntoText && code == kCodeBookmark)
            delBookmarkByName(*static_cast<BookmarkPayload*>(copy));
        if (direction == kCopyIntoText && code == kCodeCrossRef && !static_cast<CrossRefPayload*>(copy)->isReference)
            delRefTarget(g_docWindows.curWin, static_cast<CrossRefPayload*>(copy)->name.data());
        // Destroyed with kOwnerNone, which is why the table entries had to be removed by name just
        // above.
        destroyPayloadObject(code, copy, kOwnerNone);
        return false;
    }
    setCodeHandle(dst, handle);
    return true;
}

} // namespace

// Copying and writing take the code from src, reading takes it from dst. kPayloadText applies to
// whole rings only and is refused here.
bool transferCodePayload(const TextCode* src, TextCode* dst, int op, int direction) {
    switch (op) {
    case kPayloadCopy:
        return !hasPayload(src[0]) || copyCodePayload(src, dst, direction);
    case kPayloadRead:
        return !hasPayload(dst[0]) || readCodePayload(dst);
    case kPayloadWrite:
        return !hasPayload(src[0]) || writeCodePayload(src);
    default:
        return false;
    }
}

// The units must already have been copied to dst; this only replaces the handles in them and adds
// to the code mask.
bool copyRangePayloads(const ParaNode* src, int from, int to, ParaNode* dst, int at, int direction) {
    const TextCode* source = paraText(src);
    to = std::min(to, static_cast<int>(src->length));
    for (int i = from; i < to;) {
        TextCode code = source[i];
        // Codes span several units, so the walk steps over a whole code at a time; its inner units
        // would otherwise be taken for characters or codes.
        int length = getCodeLength(code);
        if (!isCtrlCode(code) || code == kParaEndCode) {
            ++i;
            continue;
        }
        // Same distance from the start of the range in both paragraphs: with from 10 and at 3,
        // source unit 14 matches target unit 7.
        TextCode* target = paraText(dst) + at + (i - from);
        // A code cut off by the end of the range also fails. With to 20, a code of 8 units at 17
        // would end at 25, so the 3 units left in the range are blanked.
        if (i + length > to || !transferCodePayload(source + i, target, kPayloadCopy, direction)) {
            // No copied unit may keep the source's handle: blanked, the rest holds no code at all.
            blankParaCodes(dst, at + (i - from), to - i);
            return false;
        }
        // Set only once the code has its own payload, so a blanked code leaves no bit behind.
        dst->codeMask |= 1u << code;
        i += length;
    }
    return true;
}

// Walks the source ring once from the given node, which becomes the head of the copy.
ParaNode* copyParaRing(const ParaNode* ring, int direction) {
    if (!ring)
        return nullptr;
    ParaNode* head = nullptr;
    ParaNode* last = nullptr;
    const ParaNode* para = ring;
    do {
        // The capacity is just the length in use, so spare room in the source is not carried over.
        ParaNode* copy = newParaNode(para->length, para->lineCount, para->shapeOffset != 0);
        if (!copy) {
            // Before the first paragraph is linked head is null, and freeing then does nothing.
            freeParaList(head, kOwnerNone);
            return nullptr;
        }
        if (head)
            linkParaAfter(last, copy);
        else
            initParaRing(head = copy);
        // The node is in the ring before its content is filled in, so one call frees it too if a
        // payload fails below.
        last = copy;
        copyParaLook(para, copy);
        copy->charShape = para->charShape;
        copy->flags = para->flags;
        copyParaUnits(para, 0, copy, 0, para->length);
        // Cached line positions and heights come along, sparing the copy a fresh start from empty
        // line records.
        std::memcpy(getLineRec(copy, 0), getLineRec(para, 0),
                    static_cast<std::size_t>(para->lineCount) * sizeof(LineRec));
        // Rebuilt from the codes actually copied. A paragraph whose mask is 0 has no codes besides
        // its end code and skips the walk.
        copy->codeMask = 0;
        // The last unit is the end code, which carries no payload, so the range stops before it.
        if (para->codeMask && !copyRangePayloads(para, 0, para->length - 1, copy, 0, direction)) {
            freeParaList(head, kOwnerNone);
            return nullptr;
        }
        para = para->next;
    } while (para != ring);
    return head;
}

// Copy and read fill *copy, write and text export leave it alone. Copying a null ring answers
// false, unlike copyRingField, which accepts it.
bool transferParaList(const ParaNode* ring, int op, int direction, ParaNode** copy) {
    switch (op) {
    case kPayloadCopy:
        *copy = copyParaRing(ring, direction);
        return *copy != nullptr;
    case kPayloadRead:
        return readParaList(copy);
    case kPayloadWrite:
        return writeParaList(ring);
    case kPayloadText:
        return writeParaListText(ring);
    default:
        return false;
    }
}

} // namespace qel
