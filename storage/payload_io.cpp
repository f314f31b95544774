// The on-disk halves of payload transfer: each control code's payload record read from and
// written to the document stream in the layout of the file's version.
#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/memory.h"
#include "base/temp_registry.h"
#include "core/ctrl_codes.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_stream.h"
#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "storage/doc_format.h"
#include "storage/doc_reader.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace qel {

uint32_t getPayloadFileLength(const TextCode* code);

namespace {

// The caption gap the frames of older files get, whose heads do not carry it.
constexpr int16_t kDefaultTextGap = 213;

// Returns false on every path, so a caller can end a test with `|| damaged()` and both fail and
// leave an error code. An error that is already set stays: a failure with a more exact cause,
// noted deeper down, is not overwritten by the general one.
bool damaged() {
    if (g_errorState.code == kErrNone)
        setError(kErrDamagedFile);
    return false;
}

bool readBytes(void* destination, std::size_t n) {
    return readInBytes(destination, n) || damaged();
}

// Checks a size taken from the file before memory is allocated or bytes are read for it. The limit
// is a bound, so passing here does not replace the checks on the reads that follow. The parameter
// has 64 bits so that a count times a record size can be compared without wrapping.
bool inputHolds(uint64_t bytes) {
    return bytes <= inputRemainingBound() || damaged();
}

bool skipBytes(std::size_t n) {
    return skipInBytes(n) || damaged();
}

template <std::size_t N>
bool readRecord(std::array<uint8_t, N>& packed) {
    return readBytes(packed.data(), N);
}

template <std::size_t N>
bool writeRecord(const std::array<uint8_t, N>& packed) {
    return writeOutBytes(packed.data(), N);
}

// n must not exceed 16, the size of the local array the zeros are written from.
bool writeZeros(std::size_t n) {
    const std::array<uint8_t, 16> zeros{};
    return writeOutBytes(zeros.data(), n);
}

// `value` is assigned only after both bytes have arrived, so a failed read leaves the caller's
// value as it was.
bool readWord(uint16_t& value) {
    uint8_t bytes[2];
    if (!readBytes(bytes, 2))
        return false;
    value = loadLe16(bytes);
    return true;
}

bool writeWord(uint16_t value) {
    return writeOutWord(value);
}

// g_docFile.version steers reading and writing alike, so it must be set before a payload goes
// either way.
bool isV300() {
    return g_docFile.version == kDocV300;
}

template <class T>
T* newPayload() {
    return allocPayload<T>();
}

// A frame read from a file is placed again by the layout; older files lack the caption fields.
void settleReadFrame(FrameObj& frame) {
    frame.placement = -1;
    frame.relayout = 1;
    if (!isV300()) {
        frame.textGap = kDefaultTextGap;
        frame.sideCaptionWidth = 0;
        frame.captionBand = 0;
        frame.captionTextHeight = 0;
    }
    // Comes last because takesCaptionRoom is handed the whole frame, and the branch above may just
    // have replaced its caption fields.
    frame.hasCaption = takesCaptionRoom(frame);
}

// The head names the code it belongs to; drawing and freeing take the frame's C++ type from that
// name, so a head that names another code than the one it was read for is damage.
bool readFrameHead(FrameObj& frame, int code) {
    std::array<uint8_t, kFrameHeadSize> packed;
    if (!readRecord(packed))
        return false;
    unpackFrameHead(packed, frame);
    return frame.ownerCode == code || damaged();
}

// The order on disk is pointer bytes, frame head, reserved word, tail, all cell records, all cell
// texts, and then the caption; writeBox writes the same order. A false return leaves a half-filled
// box, which readObject destroys, so the box has to be in a state that can be freed at every exit.
bool readBox(BoxObj& box) {
    if (!skipBytes(kPayloadPointerBytes) || !readFrameHead(box, kCodeBox))
        return false;
    uint16_t reserved = 0;
    std::array<uint8_t, kBoxTailSize> tail;
    if (!readWord(reserved) || !readRecord(tail))
        return false;
    unpackBoxTail(tail, box);
    const bool earlyRevision = g_docFile.revision <= kFormatRevision;
    // The word takes up its place in files of each revision and has to be read even where its
    // value is dropped.
    box.reserved = earlyRevision ? 0 : static_cast<int16_t>(reserved);
    // A negative count must stop here: cast to uint64_t or size_t further down it would become a
    // huge number.
    if (box.boxKind > kMaxBoxKind || box.cellCount < 0)
        return damaged();
    // The count is held in a local and the field cleared until the array exists. If the size check
    // or the allocation fails, the box then does not claim cells it has no memory for.
    const int count = box.cellCount;
    box.cellCount = 0;
    // Each cell takes its record and at least the end record of its text.
    if (!inputHolds(uint64_t(count) * (kCellSize + kParaHeadSize + kCharShapeSizeV200)))
        return false;
    if (count > 0) {
        box.cells = static_cast<CellRec*>(allocMem(static_cast<std::size_t>(count) * sizeof(CellRec)));
        if (!box.cells)
            return false;
        // allocMem is given only a byte count, so each cell is constructed in place. This is done
        // for all of them before the first record is read, because a failed read leaves the later
        // cells to be destroyed with the box.
        for (int i = 0; i < count; ++i)
            new (&box.cells[i]) CellRec{};
        box.cellCount = static_cast<int16_t>(count);
    }
    for (int i = 0; i < count; ++i) {
        std::array<uint8_t, kCellSize> packed;
        if (!readRecord(packed))
            return false;
        CellRec& cell = box.cells[i];
        unpackCell(packed, cell);
        // A colour outside 0 to 7 does not fail the file: 9 or -1 becomes 0 and reading goes on.
        if (cell.colour > 7 || cell.colour < 0)
            cell.colour = 0;
        if (earlyRevision)
            cell.spare2 = {};
        cell.live = 1;
    }
    // The texts follow the last cell record and are not mixed in with the records, hence a second
    // loop over the same cells.
    for (int i = 0; i < count; ++i)
        if (!readParaList(&box.cells[i].text))
            return false;
    if (!readParaList(&box.caption))
        return false;
    settleReadFrame(box);
    // Listed as the last step, so a box whose own reading failed never gets in. Entries added by
    // boxes nested in its texts are taken back by readCodePayload when the outer box is given up.
    if (box.flags & kFrameHyperLink)
        g_docFile.linkBoxes.push_back(&box);
    return true;
}

// While this is null, pictures are read without a probe and `probed` keeps the value the new
// object had.
PictureFileProbe s_pictureProbe = nullptr;

// The first four bytes, which are pointer bytes in the other frames, hold the size of the picture
// data here. The size counts only in the kDocV300 layout; for other versions it is read past and
// no data is expected.
bool readPicture(PictureObj& picture) {
    uint8_t dataSize[4];
    if (!readBytes(dataSize, sizeof dataSize) || !readBytes(picture.dataInfo.data(), picture.dataInfo.size()) ||
        !readFrameHead(picture, kCodePicture))
        return false;
    const uint32_t size = loadLe32(dataSize);
    if (isV300()) {
        std::array<uint8_t, kPictureRefSize> ref;
        if (!readRecord(ref))
            return false;
        unpackPictureRef(ref, picture);
        if (!readBytes(picture.fileName.data(), picture.fileName.size()))
            return false;
        // The fixed limit is tested first, then the remaining input, both before allocMem sees the
        // size.
        if (size > kMaxPictureDataBytes || !inputHolds(size))
            return damaged();
        if (size > 0) {
            picture.data = static_cast<unsigned char*>(allocMem(size));
            if (!picture.data || !readBytes(picture.data, size))
                return false;
            // dataSize is set only after all the bytes are in, so it never covers data that was
            // not read.
            picture.dataSize = static_cast<int32_t>(size);
        }
    } else {
        std::array<uint8_t, kPictureRefSizeOld> ref;
        if (!readRecord(ref))
            return false;
        unpackPictureRefOld(ref, picture);
        // Only the first kPictureNameHead bytes are stored in this layout; the rest of fileName
        // stays as the new object had it.
        if (!readBytes(picture.fileName.data(), kPictureNameHead))
            return false;
    }
    // The name comes from the file and may fill its whole field. The forced zero is what lets the
    // probe here, and strrchr and strlen in nameEmbeddedPicture, treat it as a C string.
    picture.fileName.back() = 0;
    if (!readParaList(&picture.caption))
        return false;
    settleReadFrame(picture);
    // The answer stays in memory: the frame's flag byte is written back as it was read.
    if (s_pictureProbe && picture.storageKind == 0 && picture.fileName[0] != 0)
        picture.probed = static_cast<int8_t>(s_pictureProbe(picture.fileName.data()));
    if (picture.storageKind == kPictureInTempFile) {
        EmbeddedPictureRef ref;
        ref.picture = &picture;
        // Copied by count, so a name that fills all kEmbeddedNameBytes has no terminator in `ref`;
        // compare such names with a length limit.
        std::memcpy(ref.name.data(), picture.fileName.data(), kEmbeddedNameBytes);
        g_docFile.pictures.push_back(ref);
    }
    return true;
}

bool readLine(LineObj& line) {
    std::array<uint8_t, kLineTailSize> tail;
    if (!skipBytes(kPayloadPointerBytes) || !readFrameHead(line, kCodeLine) || !readRecord(tail))
        return false;
    unpackLineTail(tail, line);
    // The head has no fields of its own for the line's start point: x1 travels as captionPos and
    // y1 as number. writeLine makes the opposite exchange, so the two must be changed together.
    line.x1 = line.captionPos;
    line.y1 = line.number;
    if (line.colour > 7 || line.colour < 0)
        line.colour = 0;
    settleReadFrame(line);
    return true;
}

// A declared length above the known size is accepted and the surplus skipped: with
// kBookmarkPayloadSize + 4 declared, the last 4 bytes are passed over and the stream stands at the
// next item. A shorter one is damage, and that test also keeps the subtraction at the end from
// wrapping.
bool readBookmark(BookmarkPayload& bookmark, uint32_t declared) {
    std::array<uint8_t, kBookmarkPayloadSize> packed;
    if (declared < kBookmarkPayloadSize || !inputHolds(declared) || !readRecord(packed))
        return damaged();
    unpackBookmark(packed, bookmark);
    return skipBytes(declared - kBookmarkPayloadSize);
}

bool readCrossRef(CrossRefPayload& crossRef, uint32_t declared) {
    std::array<uint8_t, kCrossRefHeadSize> packed;
    if (declared < kCrossRefHeadSize || !inputHolds(declared) || !readRecord(packed))
        return damaged();
    unpackCrossRefHead(packed, crossRef);
    // dataLength counts bytes, while the data is stored in whole words, so an odd length is
    // rounded up: 5 bytes take 3 words, that is 6 bytes in the file.
    const uint32_t units = (crossRef.dataLength + 1u) / 2u;
    // Head and words together must fit in the declared length. Otherwise the read would run into
    // what follows the payload, and the count passed to skipBytes below would wrap.
    if (kCrossRefHeadSize + 2 * units > declared)
        return damaged();
    if (units > 0) {
        crossRef.data = static_cast<TextCode*>(allocMem(units * sizeof(TextCode)));
        if (!crossRef.data || !readInWords(crossRef.data, units))
            return damaged();
    }
    return skipBytes(declared - kCrossRefHeadSize - 2 * units);
}

// The content is kept as raw bytes without being interpreted. A declared length of 0 is valid and
// gives a payload with no buffer, which getPayloadFileLength reports as 0 again.
bool readVariable(VarPayload& variable, uint32_t declared) {
    if (declared > kMaxVarPayloadBytes || !inputHolds(declared))
        return damaged();
    variable.length = static_cast<int32_t>(declared);
    if (declared == 0)
        return true;
    variable.bytes = static_cast<unsigned char*>(allocMem(declared));
    return variable.bytes && readBytes(variable.bytes, declared);
}

// Owns the object until it is returned. When the reader fails, whatever it had already attached is
// released along with the object, under kOwnerNone because no handle has been registered yet. A
// null result covers both a failed allocation and a failed read.
template <class T, class Read>
void* readObject(Read read, int code) {
    T* object = newPayload<T>();
    if (!object)
        return nullptr;
    if (!read(*object)) {
        destroyPayloadObject(code, object, kOwnerNone);
        return nullptr;
    }
    return object;
}

// Only bookmarks, cross references and variable payloads use `declared`; the others find their end
// from their own records and paragraph lists. A code that carries no payload gives null, which
// readCodePayload treats as damage, so callers should pass only codes that have one.
void* readPayloadObject(int code, uint32_t declared) {
    switch (code) {
    case kCodeBookmark:
        return readObject<BookmarkPayload>([&](BookmarkPayload& p) { return readBookmark(p, declared); }, code);
    case kCodeCrossRef:
        return readObject<CrossRefPayload>([&](CrossRefPayload& p) { return readCrossRef(p, declared); }, code);
    case kCodeBox:
        return readObject<BoxObj>(readBox, code);
    case kCodePicture:
        return readObject<PictureObj>(readPicture, code);
    case kCodeLine:
        return readObject<LineObj>(readLine, code);
    case kCodeComment:
        return readObject<CommentPayload>(
            [](CommentPayload& p) { return skipBytes(kPayloadPointerBytes) && readParaList(&p.text); }, code);
    case kCodeHeader:
        return readObject<HeaderPayload>(
            [](HeaderPayload& p) {
                return skipBytes(kPayloadPointerBytes) && readBytes(&p.kind, 1) && readBytes(&p.pages, 1) &&
                       readParaList(&p.text);
            },
            code);
    case kCodeNote:
        return readObject<NotePayload>(
            [](NotePayload& p) {
                uint16_t number = 0, kind = 0, width = 0;
                if (!skipBytes(kPayloadPointerBytes) || !readWord(number) || !readWord(kind) || !readWord(width))
                    return false;
                p.number = static_cast<int16_t>(number);
                p.kind = static_cast<int16_t>(kind);
                p.width = static_cast<int16_t>(width);
                return readParaList(&p.text);
            },
            code);
    default:
        if (isVariablePayloadCode(code))
            return readObject<VarPayload>([&](VarPayload& p) { return readVariable(p, declared); }, code);
        return nullptr;
    }
}

} // namespace

void setPictureFileProbe(PictureFileProbe probe) {
    s_pictureProbe = probe;
}

// On success the code holds a registered handle, on failure kNoPayload and an error is set.
// Payloads with texts can bring further codes with payloads of their own, so a call may run inside
// another one.
bool readCodePayload(TextCode* code) {
    const int kind = code[0];
    // Low word first: code[1] = 0x0010 and code[2] = 0x0001 give 0x00010010, or 65552 bytes. It
    // has to be taken before setCodeHandle below changes the code.
    const uint32_t declared = uint32_t{code[1]} | uint32_t{code[2]} << 16;
    // Whatever the file put here must never be taken for a handle.
    setCodeHandle(code, kNoPayload);
    // Both lists only grow while a payload is read, so their sizes now mark where the entries of
    // this payload and of everything nested in it begin.
    const std::size_t picturesBefore = g_docFile.pictures.size();
    const std::size_t linksBefore = g_docFile.linkBoxes.size();
    void* object = readPayloadObject(kind, declared);
    PayloadHandle handle = object ? registerPayload(kind, object) : kNoPayload;
    if (handle == kNoPayload) {
        // The frames met inside what was given up are gone with it.
        g_docFile.pictures.resize(std::min(g_docFile.pictures.size(), picturesBefore));
        // std::min lets the resize only shrink the list; growing it would append null boxes.
        g_docFile.linkBoxes.resize(std::min(g_docFile.linkBoxes.size(), linksBefore));
        // Reached with an object only when registerPayload gave no handle. An object whose reading
        // failed has already been destroyed in readObject.
        if (object)
            destroyPayloadObject(kind, object, kOwnerNone);
        return damaged();
    }
    setCodeHandle(code, handle);
    return true;
}

namespace {

// Writing never changes a payload: a code whose payload is gone is written with an empty one.
template <class T>
const T& payloadOr(const TextCode* code) {
    // One static object for each payload type, so the reference returned stays valid after the
    // call. It is shared, and must stay const for that reason.
    static const T kEmpty{};
    const T* payload = getCodePayload<T>(code);
    return payload ? *payload : kEmpty;
}

bool writeFrameHead(const FrameObj& frame) {
    return writeRecord(packFrameHead(frame));
}

// Mirrors readBox step by step; any change to the order or to a record's size has to be made in
// both.
bool writeBox(const BoxObj& box) {
    // Hypertext boxes go into the file as text buttons. Only the written kind changes; the box in
    // memory keeps its own.
    const uint8_t kind = box.boxKind == kBoxHyperText ? uint8_t{kBoxTextButton} : box.boxKind;
    if (!writeZeros(kPayloadPointerBytes) || !writeFrameHead(box) || !writeWord(static_cast<uint16_t>(box.reserved)) ||
        !writeRecord(packBoxTail(box, kind)))
        return false;
    const int count = box.cells ? box.cellCount : 0;
    // The two differ only when cells is null while cellCount is not 0. The save fails here, since
    // going on would leave a box without the cell records its count promises.
    if (box.cellCount != count)
        return setError(kErrDamagedFile), false;
    for (int i = 0; i < count; ++i)
        if (!writeRecord(packCell(box.cells[i])))
            return false;
    for (int i = 0; i < count; ++i)
        if (!writeParaList(box.cells[i].text))
            return false;
    if (!writeParaList(box.caption))
        return false;
    // A save collects its link boxes just as a load does, but only those that have a link
    // attached. The cast is needed because the list holds non-const pointers; nothing is changed
    // here.
    if ((box.flags & kFrameHyperLink) && box.link)
        g_docFile.linkBoxes.push_back(const_cast<BoxObj*>(&box));
    return true;
}

// The name a picture's embedded file travels under: the name it came with, unless another
// picture of this save uses it, else its file's own name.
void nameEmbeddedPicture(EmbeddedPictureRef& ref) {
    const PictureObj& picture = *ref.picture;
    // Looks only through the pictures listed so far in this save; writePicture adds `ref` after
    // the name is settled. strncmp stops at kEmbeddedNameBytes because a name of full length has
    // no terminator.
    auto taken = [](const char* name) {
        for (const EmbeddedPictureRef& other : g_docFile.pictures)
            if (std::strncmp(other.name.data(), name, kEmbeddedNameBytes) == 0)
                return true;
        return false;
    };
    if (picture.embeddedName[0] && !taken(picture.embeddedName.data())) {
        std::memcpy(ref.name.data(), picture.embeddedName.data(), kEmbeddedNameBytes);
        return;
    }
    // Takes what follows the last slash: "/tmp/a/pic01" gives "pic01", and a path without a slash
    // is used whole. A longer name is cut to kEmbeddedNameBytes.
    const char* path = picture.fileName.data();
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    std::memcpy(ref.name.data(), base, std::min(std::strlen(base), kEmbeddedNameBytes));
}

bool writePicture(const PictureObj& picture) {
    const bool v300 = isV300();
    uint8_t dataSize[4];
    // The size must agree with the bytes written further down: it is 0 when there is no data, when
    // dataSize is negative, and for the older layout, which has no room for data.
    storeLe32(dataSize, v300 && picture.data ? static_cast<uint32_t>(std::max(picture.dataSize, 0)) : 0);
    if (!writeOutBytes(dataSize, sizeof dataSize) || !writeOutBytes(picture.dataInfo.data(), picture.dataInfo.size()) ||
        !writeFrameHead(picture))
        return false;
    // A copy, because an embedded picture's name is replaced below for the file only; in memory
    // fileName must go on naming the temporary file.
    std::array<char, kPictureNameSize> name = picture.fileName;
    if (v300) {
        if (!writeRecord(packPictureRef(picture)))
            return false;
        if (picture.storageKind == kPictureInTempFile) {
            EmbeddedPictureRef ref;
            ref.picture = const_cast<PictureObj*>(&picture);
            nameEmbeddedPicture(ref);
            g_docFile.pictures.push_back(ref);
            // The whole field is cleared first, so nothing of the temporary path remains behind
            // the shorter embedded name.
            name.fill(0);
            std::memcpy(name.data(), ref.name.data(), kEmbeddedNameBytes);
        }
        if (!writeOutBytes(name.data(), name.size()))
            return false;
        // Comes after the name and before the caption, where readPicture expects it.
        if (picture.data && picture.dataSize > 0 &&
            !writeOutBytes(picture.data, static_cast<std::size_t>(picture.dataSize)))
            return false;
    } else if (!writeRecord(packPictureRefOld(picture)) || !writeOutBytes(name.data(), kPictureNameHead)) {
        return false;
    }
    return writeParaList(picture.caption);
}

// The start point goes into the head through a copy, which leaves the line's own captionPos and
// number untouched. The tail is packed from the line itself.
bool writeLine(const LineObj& line) {
    LineObj head = line;
    head.captionPos = line.x1;
    head.number = line.y1;
    return writeZeros(kPayloadPointerBytes) && writeFrameHead(head) && writeRecord(packLineTail(line));
}

bool writeCrossRef(const CrossRefPayload& crossRef) {
    if (!writeRecord(packCrossRefHead(crossRef)))
        return false;
    const uint32_t units = crossRef.data ? (crossRef.dataLength + 1u) / 2u : 0;
    for (uint32_t i = 0; i < units; ++i)
        if (!writeWord(crossRef.data[i]))
            return false;
    return true;
}

} // namespace

// For bookmarks, cross references and variable payloads this equals the bytes writeCodePayload
// puts out, and it is the length their readers check as `declared`. A change to one of those
// writers must be made here too.
uint32_t getPayloadFileLength(const TextCode* code) {
    switch (code[0]) {
    case kCodeBookmark:
        return kBookmarkPayloadSize;
    case kCodeCrossRef: {
        const CrossRefPayload* crossRef = getCodePayload<CrossRefPayload>(code);
        // Rounds up as readCrossRef does: a dataLength of 5 counts 3 words, so the result is
        // kCrossRefHeadSize + 6. Without data only the head is counted.
        const uint32_t units = crossRef && crossRef->data ? (crossRef->dataLength + 1u) / 2u : 0;
        return kCrossRefHeadSize + 2 * units;
    }
    default: {
        const VarPayload* variable = getCodePayload<VarPayload>(code);
        // A missing payload, a missing buffer and a negative length all give 0, so a non-zero
        // result guarantees that there are bytes to write.
        return variable && variable->bytes ? static_cast<uint32_t>(std::max(variable->length, 0)) : 0;
    }
    }
}

// Codes that carry no payload succeed without writing anything. A code whose payload is missing
// still gets a complete record, so the stream keeps the layout the reader expects.
bool writeCodePayload(const TextCode* code) {
    switch (code[0]) {
    case kCodeBookmark:
        return writeRecord(packBookmark(payloadOr<BookmarkPayload>(code)));
    case kCodeCrossRef: {
        const CrossRefPayload* crossRef = getCodePayload<CrossRefPayload>(code);
        // Declared outside the branch because crossRef may point to it until writeCrossRef
        // returns.
        CrossRefPayload empty;
        if (!crossRef || !crossRef->data) {
            // The other head fields are kept when only the data is missing. The length has to
            // become 0 along with it, or the head would announce words that are not written.
            empty = crossRef ? *crossRef : CrossRefPayload{};
            empty.data = nullptr;
            empty.dataLength = 0;
            crossRef = &empty;
        }
        return writeCrossRef(*crossRef);
    }
    case kCodeBox:
        return writeBox(payloadOr<BoxObj>(code));
    case kCodePicture:
        return writePicture(payloadOr<PictureObj>(code));
    case kCodeLine:
        return writeLine(payloadOr<LineObj>(code));
    case kCodeComment:
        return writeZeros(kPayloadPointerBytes) && writeParaList(payloadOr<CommentPayload>(code).text);
    case kCodeHeader: {
        const HeaderPayload& header = payloadOr<HeaderPayload>(code);
        return writeZeros(kPayloadPointerBytes) && writeOutBytes(&header.kind, 1) && writeOutBytes(&header.pages, 1) &&
               writeParaList(header.text);
    }
    case kCodeNote: {
        const NotePayload& note = payloadOr<NotePayload>(code);
        return writeZeros(kPayloadPointerBytes) && writeWord(static_cast<uint16_t>(note.number)) &&
               writeWord(static_cast<uint16_t>(note.kind)) && writeWord(static_cast<uint16_t>(note.width)) &&
               writeParaList(note.text);
    }
    default: {
        if (!isVariablePayloadCode(code[0]))
            return true;
        const VarPayload* variable = getCodePayload<VarPayload>(code);
        const uint32_t length = getPayloadFileLength(code);
        // `variable` is not tested here: getPayloadFileLength returns a non-zero length only if
        // both the payload and its bytes exist.
        return length == 0 || writeOutBytes(variable->bytes, length);
    }
    }
}

// Writes the list as plain text in 16-bit words, between a line "{{" and a line "}}". Paragraphs
// "ab" and "c" give the lines {{, ab, c and }}, each ended by CR LF, with one CR LF before the
// first. A null ring writes the two marks alone.
bool writeParaListText(const ParaNode* ring) {
    static constexpr char kOpen[] = "\r\n{{\r\n";
    static constexpr char kClose[] = "}}\r\n";
    auto writeAscii = [](const char* text) {
        for (; *text; ++text)
            if (!writeOutWord(static_cast<uint8_t>(*text)))
                return false;
        return true;
    };
    if (!writeAscii(kOpen))
        return false;
    if (ring) {
        const ParaNode* para = ring;
        // The paragraphs form a circle with no null at the end, so the loop tests after each step
        // and stops on coming back to the start.
        do {
            const TextCode* text = paraText(para);
            // The last code of the paragraph is left out: a length of 4 made of one-word codes
            // writes at most 3. Stepping by getCodeLength jumps over the words inside a control
            // code, which would otherwise be taken for characters.
            for (int i = 0; i < para->length - 1; i += getCodeLength(text[i]))
                if (!isCtrlCode(text[i]) && !writeOutWord(text[i]))
                    return false;
            if (!writeAscii("\r\n"))
                return false;
            para = para->next;
        } while (para != ring);
    }
    return writeAscii(kClose);
}

} // namespace qel
