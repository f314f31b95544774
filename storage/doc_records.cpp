/*
 * Turns the fixed-size records of a native document into bytes and back, one pack and unpack
 * function for nearly every kind of record. Each function hands a callback to packRecord or
 * unpackRecord, which set up a packer or unpacker over the record's layout and let the callback go
 * through the fields one after another. The order of the calls is therefore the order of the
 * fields, and both directions must list them alike. Some unpackers return a new value, others fill
 * an object of the caller's and leave alone what the record does not carry. No state is kept
 * between calls.
 */
#include "storage/doc_records.h"

#include "core/payloads.h"
#include "objects/frame_obj.h"
#include "storage/record_layout.h"

#include <cassert>

namespace qel {

namespace {

// Views the array's memory as it lies, so elements wider than a byte come out in the machine's own
// byte order. The span owns nothing and must not outlive the array.
std::span<const uint8_t> bytesOf(const auto& array) {
    return {reinterpret_cast<const uint8_t*>(array.data()), array.size() * sizeof(array[0])};
}

// The writable twin, chosen when the array is not const: bytes read into the span land directly in
// the array's elements.
std::span<uint8_t> bytesOf(auto& array) {
    return {reinterpret_cast<uint8_t*>(array.data()), array.size() * sizeof(array[0])};
}

// Packs a record by layout; every field of the layout must be supplied.
template <std::size_t N, class Fill>
std::array<uint8_t, N> packRecord(int layoutId, Fill fill) {
    // Zeroed first, so that no byte of the result is ever indeterminate, whatever the callback
    // writes.
    std::array<uint8_t, N> packed{};
    RecordPacker packer(recLayout(layoutId), packed);
    fill(packer);
    // Catches a callback that leaves out a field. With NDEBUG defined the check is gone, so a
    // changed record has to be tried in a build with asserts.
    assert(packer.complete());
    return packed;
}

// The callback takes the fields strictly in turn. A field nobody needs must still be read and
// dropped, or all later ones would be taken from the wrong place.
template <class Read>
void unpackRecord(int layoutId, Packed packed, Read read) {
    RecordUnpacker unpacker(recLayout(layoutId), packed);
    read(unpacker);
}

// Keeps the bit pattern of a signed value: -200 becomes 0xFF38, and signedWord turns 0xFF38 back
// into -200.
uint16_t word(int16_t value) {
    return static_cast<uint16_t>(value);
}

// Each call uses up one field, so calls belong in separate statements; as arguments of one
// function call their order would not be fixed.
int16_t signedWord(RecordUnpacker& in) {
    return static_cast<int16_t>(in.getWord());
}

// Takes arrays of exactly four values; a list of any other length needs a loop of its own, as the
// page margins have.
void putShorts(RecordPacker& out, const std::array<int16_t, 4>& values) {
    for (int16_t value : values)
        out.putWord(word(value));
}

void getShorts(RecordUnpacker& in, std::array<int16_t, 4>& values) {
    for (int16_t& value : values)
        value = signedWord(in);
}

} // namespace

// The reserved bytes are written as the shape holds them, so they survive reading and writing
// again.
std::array<uint8_t, kCharShapeSize> packCharShape(const CharShape& shape) {
    return packRecord<kCharShapeSize>(kLayoutCharShape, [&](RecordPacker& out) {
        out.putWord(word(shape.size))
            .putBytes(shape.fonts)
            .putBytes(shape.widthRatios)
            .putBytes(bytesOf(shape.letterSpacings))
            .putByte(shape.shadeColour)
            .putByte(shape.charColour)
            .putByte(shape.shadeRatio)
            .putByte(shape.attributes)
            .putBytes(shape.reserved);
    });
}

// Starts from a plain CharShape, since this record brings the font, ratio and spacing arrays in
// full; the shorter version 2.00 record has to start from the defaults instead.
CharShape unpackCharShape(Packed packed) {
    CharShape shape;
    unpackRecord(kLayoutCharShape, packed, [&](RecordUnpacker& in) {
        shape.size = signedWord(in);
        in.getBytes(shape.fonts);
        in.getBytes(shape.widthRatios);
        in.getBytes(bytesOf(shape.letterSpacings));
        shape.shadeColour = in.getByte();
        shape.charColour = in.getByte();
        shape.shadeRatio = in.getByte();
        shape.attributes = in.getByte();
        in.getBytes(shape.reserved);
    });
    return shape;
}

// The version 2.00 record has room only for the first kScriptGroupsV200 entries of fonts, ratios
// and spacings; the entries after them are not written.
std::array<uint8_t, kCharShapeSizeV200> packCharShapeV200(const CharShape& shape) {
    return packRecord<kCharShapeSizeV200>(kLayoutCharShapeV200, [&](RecordPacker& out) {
        out.putWord(word(shape.size));
        out.putBytes(std::span(shape.fonts).first(kScriptGroupsV200));
        out.putBytes(std::span(shape.widthRatios).first(kScriptGroupsV200));
        // The cut counts bytes, not entries; the two agree only as long as a letter spacing is one
        // byte wide.
        out.putBytes(bytesOf(shape.letterSpacings).first(kScriptGroupsV200));
        out.putByte(shape.shadeColour).putByte(shape.charColour).putByte(shape.shadeRatio).putByte(shape.attributes);
        // The record ends in four zero bytes, whatever shape.reserved holds.
        const std::array<uint8_t, 4> zeros{};
        out.putBytes(zeros);
    });
}

CharShape unpackCharShapeV200(Packed packed) {
    // The script groups beyond kScriptGroupsV200 are not in the record, so they keep the values of
    // the default shape.
    CharShape shape = makeDefaultCharShape();
    unpackRecord(kLayoutCharShapeV200, packed, [&](RecordUnpacker& in) {
        shape.size = signedWord(in);
        in.getBytes(std::span(shape.fonts).first(kScriptGroupsV200));
        in.getBytes(std::span(shape.widthRatios).first(kScriptGroupsV200));
        in.getBytes(bytesOf(shape.letterSpacings).first(kScriptGroupsV200));
        shape.shadeColour = in.getByte();
        shape.charColour = in.getByte();
        shape.shadeRatio = in.getByte();
        shape.attributes = in.getByte();
        // Read only to use up the record's last field; shape.reserved stays as the default shape
        // has it.
        std::array<uint8_t, 4> zeros{};
        in.getBytes(zeros);
    });
    return shape;
}

// One record carries both the paragraph shape and its tab stops, which is why two objects go in
// here and unpackParaShape fills two.
std::array<uint8_t, kParaShapeSize> packParaShape(const ParaShape& shape, const TabSet& tabs) {
    return packRecord<kParaShapeSize>(kLayoutParaShapeWithTabs, [&](RecordPacker& out) {
        out.putWord(word(shape.leftMargin))
            .putWord(word(shape.rightMargin))
            .putWord(word(shape.indent))
            .putWord(word(shape.lineSpacing))
            .putWord(word(shape.spaceBelow))
            .putByte(shape.wordSpacing)
            .putByte(shape.alignment);
        // The stops sit in the middle of the record, between the alignment and the columns. Each
        // element of the array is written, in use or not, because the record's size is fixed.
        for (const TabStop& stop : tabs.stops)
            out.putByte(stop.kind).putByte(stop.leader).putWord(word(stop.position));
        out.putByte(shape.columns)
            .putByte(shape.columnDivider)
            .putWord(word(shape.columnGap))
            .putWord(word(shape.columnWords[0]))
            .putWord(word(shape.columnWords[1]))
            .putByte(shape.shadeRatio)
            .putByte(shape.borderLine)
            .putByte(shape.borderJoining)
            .putWord(word(shape.spaceAbove))
            .putBytes(shape.reserved);
    });
}

// Overwrites the caller's shape and each tab stop; nothing is merged with the stops that were
// there before.
void unpackParaShape(Packed packed, ParaShape& shape, TabSet& tabs) {
    unpackRecord(kLayoutParaShapeWithTabs, packed, [&](RecordUnpacker& in) {
        shape.leftMargin = signedWord(in);
        shape.rightMargin = signedWord(in);
        shape.indent = signedWord(in);
        shape.lineSpacing = signedWord(in);
        shape.spaceBelow = signedWord(in);
        shape.wordSpacing = in.getByte();
        shape.alignment = in.getByte();
        for (TabStop& stop : tabs.stops) {
            stop.kind = in.getByte();
            stop.leader = in.getByte();
            stop.position = signedWord(in);
        }
        shape.columns = in.getByte();
        shape.columnDivider = in.getByte();
        shape.columnGap = signedWord(in);
        shape.columnWords[0] = signedWord(in);
        shape.columnWords[1] = signedWord(in);
        shape.shadeRatio = in.getByte();
        shape.borderLine = in.getByte();
        shape.borderJoining = in.getByte();
        shape.spaceAbove = signedWord(in);
        in.getBytes(shape.reserved);
    });
}

// The footnote count travels with the page set-up, the empty-paragraph option does not: the
// record has no byte left for it.
std::array<uint8_t, kPageSetupSize> packPageSetup(const PageSetup& setup) {
    // Mixes bytes, words, a double word and raw arrays, so a field moved here must move in
    // unpackPageSetup and in the layout as well.
    return packRecord<kPageSetupSize>(kLayoutPageSetup, [&](RecordPacker& out) {
        out.putByte(setup.paperKind).putByte(setup.landscape);
        out.putWord(word(setup.paperLength)).putWord(word(setup.paperWidth));
        for (int16_t margin : setup.margins)
            out.putWord(word(margin));
        out.putDword(setup.readOnly).putWord(setup.blockFlag);
        out.putByte(setup.continuePageNumbers).putByte(setup.continueFootnoteNumbers);
        out.putBytes(bytesOf(setup.nextDoc)).putBytes(bytesOf(setup.title));
        out.putWord(setup.passwordMarker).putWord(setup.firstPageNumber).putWord(setup.firstFootnoteNumber);
        out.putWord(setup.footnoteCount);
        for (int16_t gap : setup.footnoteGaps)
            out.putWord(word(gap));
        out.putByte(setup.footnoteSuffix).putByte(setup.footnoteSeparator);
        putShorts(out, setup.borderGaps);
        out.putWord(word(setup.borderLine));
        out.putByte(setup.hideBlankLines).putByte(setup.moveFrames).putByte(setup.compress);
    });
}

PageSetup unpackPageSetup(Packed packed) {
    // What the record does not carry, such as the empty-paragraph option, keeps the value a new
    // PageSetup starts with.
    PageSetup setup;
    unpackRecord(kLayoutPageSetup, packed, [&](RecordUnpacker& in) {
        setup.paperKind = in.getByte();
        setup.landscape = in.getByte();
        setup.paperLength = signedWord(in);
        setup.paperWidth = signedWord(in);
        for (int16_t& margin : setup.margins)
            margin = signedWord(in);
        setup.readOnly = in.getDword();
        setup.blockFlag = in.getWord();
        setup.continuePageNumbers = in.getByte();
        setup.continueFootnoteNumbers = in.getByte();
        in.getBytes(bytesOf(setup.nextDoc));
        in.getBytes(bytesOf(setup.title));
        setup.passwordMarker = in.getWord();
        setup.firstPageNumber = in.getWord();
        setup.firstFootnoteNumber = in.getWord();
        setup.footnoteCount = in.getWord();
        for (int16_t& gap : setup.footnoteGaps)
            gap = signedWord(in);
        setup.footnoteSuffix = in.getByte();
        setup.footnoteSeparator = in.getByte();
        getShorts(in, setup.borderGaps);
        setup.borderLine = signedWord(in);
        setup.hideBlankLines = in.getByte();
        setup.moveFrames = in.getByte();
        setup.compress = in.getByte();
    });
    // Forces an end mark into the last element, so that a field filled to the brim in the file
    // still ends within the array.
    setup.nextDoc.back() = 0;
    return setup;
}

// Packs by kLayoutParaHeadWritten, while unpackParaHead reads by kLayoutParaHead. A change to the
// paragraph head therefore touches two layouts besides the two functions.
std::array<uint8_t, kParaHeadSize> packParaHead(const ParaHead& head) {
    return packRecord<kParaHeadSize>(kLayoutParaHeadWritten, [&](RecordPacker& out) {
        out.putByte(head.sameShape)
            .putWord(head.length)
            .putWord(head.lineCount)
            .putByte(head.perCharShapes)
            .putByte(head.flags)
            .putDword(head.codeMask)
            .putByte(head.style);
    });
}

// Takes the counts, flags and code mask just as they stand in the record; none of them is compared
// with another here.
ParaHead unpackParaHead(Packed packed) {
    ParaHead head;
    unpackRecord(kLayoutParaHead, packed, [&](RecordUnpacker& in) {
        head.sameShape = in.getByte();
        head.length = in.getWord();
        head.lineCount = in.getWord();
        head.perCharShapes = in.getByte();
        head.flags = in.getByte();
        head.codeMask = in.getDword();
        head.style = in.getByte();
    });
    return head;
}

// Covers only the frame's fixed head. The spare fields go out as they were read, so a frame keeps
// them when its document is saved again.
std::array<uint8_t, kFrameHeadSize> packFrameHead(const FrameObj& frame) {
    return packRecord<kFrameHeadSize>(kLayoutFrameHead, [&](RecordPacker& out) {
        out.putByte(frame.anchorKind).putByte(frame.wrapKind);
        out.putWord(word(frame.hPos)).putWord(word(frame.vPos));
        // The flag byte and the spare byte after it share a word of the layout.
        out.putWord(static_cast<uint16_t>(frame.flags | frame.spare1 << 8));
        out.putWord(word(frame.ownerCode));
        putShorts(out, frame.outerMargins);
        putShorts(out, frame.innerMargins);
        putShorts(out, frame.cellMargins);
        // The list spells out the order in the record, not the order in the struct; the matching
        // list in unpackFrameHead must be changed together with it.
        for (int16_t value : {frame.contentWidth, frame.contentHeight, frame.sideCaptionWidth, frame.captionBand,
                              frame.captionTextHeight, frame.outerWidth, frame.outerHeight, frame.textGap})
            out.putWord(word(value));
        out.putBytes(frame.spare2).putByte(frame.keepLineSpacing).putByte(frame.spare3);
        for (int16_t value :
             {frame.placedX, frame.placedY, frame.page, frame.placement, frame.captionPos, frame.number})
            out.putWord(word(value));
    });
}

// Fills a frame the caller already has; members that are not part of the head keep their values.
void unpackFrameHead(Packed packed, FrameObj& frame) {
    unpackRecord(kLayoutFrameHead, packed, [&](RecordUnpacker& in) {
        frame.anchorKind = in.getByte();
        frame.wrapKind = in.getByte();
        frame.hPos = signedWord(in);
        frame.vPos = signedWord(in);
        // Splits the shared word again: 0x0205 gives flags 0x05 from the low byte and spare1 0x02
        // from the high byte, the reverse of the shift in packFrameHead.
        uint16_t flags = in.getWord();
        frame.flags = static_cast<uint8_t>(flags);
        frame.spare1 = static_cast<uint8_t>(flags >> 8);
        frame.ownerCode = signedWord(in);
        getShorts(in, frame.outerMargins);
        getShorts(in, frame.innerMargins);
        getShorts(in, frame.cellMargins);
        // Goes through addresses so that the loop can assign to the members themselves. All
        // entries must point to int16_t, so a member of another width would not compile here.
        for (int16_t* value : {&frame.contentWidth, &frame.contentHeight, &frame.sideCaptionWidth, &frame.captionBand,
                               &frame.captionTextHeight, &frame.outerWidth, &frame.outerHeight, &frame.textGap})
            *value = signedWord(in);
        in.getBytes(frame.spare2);
        frame.keepLineSpacing = in.getByte();
        frame.spare3 = in.getByte();
        for (int16_t* value :
             {&frame.placedX, &frame.placedY, &frame.page, &frame.placement, &frame.captionPos, &frame.number})
            *value = signedWord(in);
    });
}

// The kind comes from the parameter, not from box.boxKind, so the caller decides which kind the
// record names. It is a byte in memory but takes a whole word in the record.
std::array<uint8_t, kBoxTailSize> packBoxTail(const BoxObj& box, uint8_t boxKind) {
    return packRecord<kBoxTailSize>(kLayoutBoxTail, [&](RecordPacker& out) {
        out.putWord(word(box.baseline)).putWord(boxKind).putWord(word(box.cellCount)).putWord(word(box.sizeProtected));
    });
}

void unpackBoxTail(Packed packed, BoxObj& box) {
    unpackRecord(kLayoutBoxTail, packed, [&](RecordUnpacker& in) {
        box.baseline = signedWord(in);
        uint16_t kind = in.getWord();
        // A kind too large for a byte becomes 0xFF rather than losing its high byte: 0x0102 would
        // otherwise be cut to 2 and pass for that kind.
        box.boxKind = static_cast<uint8_t>(kind > 0xFF ? 0xFF : kind);
        box.cellCount = signedWord(in);
        box.sizeProtected = signedWord(in);
    });
}

// Both spare fields are written back as the cell holds them, so bytes taken from a file are not
// lost on the next save.
std::array<uint8_t, kCellSize> packCell(const CellRec& cell) {
    return packRecord<kCellSize>(kLayoutTableCell, [&](RecordPacker& out) {
        out.putBytes(cell.spare1);
        for (int16_t value : {cell.colour, cell.x, cell.y, cell.width, cell.height, cell.contentHeight, cell.setHeight})
            out.putWord(word(value));
        out.putBytes(cell.spare2).putByte(cell.centred).putBytes(cell.borders);
        out.putByte(cell.shading).putByte(cell.diagonals).putByte(cell.isProtected);
    });
}

// The addresses are listed in the order packCell writes the values; swapping two would compile
// without complaint and exchange, say, width and height.
void unpackCell(Packed packed, CellRec& cell) {
    unpackRecord(kLayoutTableCell, packed, [&](RecordUnpacker& in) {
        in.getBytes(cell.spare1);
        for (int16_t* value :
             {&cell.colour, &cell.x, &cell.y, &cell.width, &cell.height, &cell.contentHeight, &cell.setHeight})
            *value = signedWord(in);
        in.getBytes(cell.spare2);
        cell.centred = in.getByte();
        in.getBytes(cell.borders);
        cell.shading = in.getByte();
        cell.diagonals = in.getByte();
        cell.isProtected = in.getByte();
    });
}

// Only these five words of the line belong to the record; other members of the LineObj are not
// written here.
std::array<uint8_t, kLineTailSize> packLineTail(const LineObj& line) {
    return packRecord<kLineTailSize>(kLayoutLinePayload, [&](RecordPacker& out) {
        for (int16_t value : {line.x2, line.y2, line.thickness, line.shade, line.colour})
            out.putWord(word(value));
    });
}

void unpackLineTail(Packed packed, LineObj& line) {
    unpackRecord(kLayoutLinePayload, packed, [&](RecordUnpacker& in) {
        for (int16_t* value : {&line.x2, &line.y2, &line.thickness, &line.shade, &line.colour})
            *value = signedWord(in);
    });
}

// The storage kind comes first, followed by the same four words that form the whole of the older
// record.
std::array<uint8_t, kPictureRefSize> packPictureRef(const PictureObj& picture) {
    return packRecord<kPictureRefSize>(kLayoutPictureFileRef, [&](RecordPacker& out) {
        out.putByte(picture.storageKind);
        for (int16_t value : {picture.hSkip, picture.vSkip, picture.hScale, picture.vScale})
            out.putWord(word(value));
    });
}

void unpackPictureRef(Packed packed, PictureObj& picture) {
    unpackRecord(kLayoutPictureFileRef, packed, [&](RecordUnpacker& in) {
        picture.storageKind = in.getByte();
        for (int16_t* value : {&picture.hSkip, &picture.vSkip, &picture.hScale, &picture.vScale})
            *value = signedWord(in);
    });
}

// The older record has no byte for the storage kind, so that value is not written.
std::array<uint8_t, kPictureRefSizeOld> packPictureRefOld(const PictureObj& picture) {
    return packRecord<kPictureRefSizeOld>(kLayoutPictureWords, [&](RecordPacker& out) {
        for (int16_t value : {picture.hSkip, picture.vSkip, picture.hScale, picture.vScale})
            out.putWord(word(value));
    });
}

// Leaves picture.storageKind untouched, as the record does not tell it; the caller must have set
// it if it matters afterwards.
void unpackPictureRefOld(Packed packed, PictureObj& picture) {
    unpackRecord(kLayoutPictureWords, packed, [&](RecordUnpacker& in) {
        for (int16_t* value : {&picture.hSkip, &picture.vSkip, &picture.hScale, &picture.vScale})
            *value = signedWord(in);
    });
}

// The name goes through putWords as a field of words, unlike the cross-reference's name, which is
// copied as raw bytes.
std::array<uint8_t, kBookmarkPayloadSize> packBookmark(const BookmarkPayload& bookmark) {
    return packRecord<kBookmarkPayloadSize>(
        kLayoutBookmarkPayload, [&](RecordPacker& out) { out.putWords(bookmark.name).putWord(bookmark.kind); });
}

void unpackBookmark(Packed packed, BookmarkPayload& bookmark) {
    unpackRecord(kLayoutBookmarkPayload, packed, [&](RecordUnpacker& in) {
        in.getWords(bookmark.name);
        bookmark.kind = in.getWord();
    });
    // The last word is always made the end mark, so a name that fills the whole field loses its
    // last character.
    bookmark.name.back() = 0;
}

// Packs only the head: the length of the data is recorded, while the data itself is not part of
// this record.
std::array<uint8_t, kCrossRefHeadSize> packCrossRefHead(const CrossRefPayload& crossRef) {
    return packRecord<kCrossRefHeadSize>(kLayoutCrossRefHead, [&](RecordPacker& out) {
        out.putByte(crossRef.isReference).putBytes(bytesOf(crossRef.name));
        // The data's address has no meaning in a file.
        out.putWord(crossRef.kind).putWord(crossRef.dataLength).putDword(0);
    });
}

void unpackCrossRefHead(Packed packed, CrossRefPayload& crossRef) {
    unpackRecord(kLayoutCrossRefHead, packed, [&](RecordUnpacker& in) {
        crossRef.isReference = in.getByte();
        in.getBytes(bytesOf(crossRef.name));
        crossRef.kind = in.getWord();
        crossRef.dataLength = in.getWord();
        // Uses up the address field and drops its value, so the payload's own data pointer is
        // never set from a file.
        in.getDword();
    });
    // Ends the name within its array, even when the file filled the field completely.
    crossRef.name.back() = 0;
}

// The code stands on both sides of the length: code 11 with length 20 gives the word 11, the
// double word 20 and the word 11 again. Only the low 16 bits of the code are kept.
std::array<uint8_t, kCtrlCodeHeadSize> packCtrlCodeHead(int code, uint32_t length) {
    return packRecord<kCtrlCodeHeadSize>(kLayoutCtrlCodeHead, [&](RecordPacker& out) {
        out.putWord(static_cast<uint16_t>(code)).putDword(length).putWord(static_cast<uint16_t>(code));
    });
}

} // namespace qel
