/*
 * Decodes a native document into a LoadedDoc, apart from any window. readDocBodyHead goes first
 * and fills the font map and the staged styles in g_docFile; readDocContents then reads the
 * paragraphs, which refer to both by number, and the embedded data after them. The input is one
 * forward stream, so every reader must consume exactly its own bytes or whatever follows is
 * misread. Counts and lengths from the file are checked before they are used, and a failing step
 * returns false with the first error kept. Objects built by then are freed on the spot or left to
 * the destructor of LoadedDoc.
 */
#include "storage/doc_reader.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/font_name_lists.h"
#include "core/office_services.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_stream.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/fonts/font_manager.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"
#include "storage/file_names.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>

namespace qel {

using namespace literals;

bool markDocDamaged() {
    // An error already set, such as one from the stream, is more exact and is kept. The result is
    // false in either case, so callers can write "read || markDocDamaged()".
    if (g_errorState.code == kErrNone)
        setError(kErrDamagedFile);
    return false;
}

namespace {

// Codes whose bits a file's paragraph header may have wrong: the frame and text codes.
constexpr uint32_t kLaxMaskCodes = 0x3cc00;

// Whether the input can still deliver `bytes`; a declared size beyond it marks the file damaged.
bool inputHolds(uint64_t bytes) {
    return bytes <= inputRemainingBound() || markDocDamaged();
}

bool readBytes(void* destination, std::size_t n) {
    return readInBytes(destination, n) || markDocDamaged();
}

bool readWord(uint16_t& value) {
    uint8_t bytes[2];
    if (!readBytes(bytes, sizeof bytes))
        return false;
    value = loadLe16(bytes);
    return true;
}

bool isVersion(int version) {
    return g_docFile.version == version;
}

bool readFontTables() {
    const int groups = isVersion(kDocV200) ? kScriptGroupsV200 : kScriptGroups;
    for (int group = 0; group < groups; ++group) {
        uint16_t count = 0;
        if (!readWord(count))
            return false;
        // Checked before the resize, so that a damaged count can neither overfill the table nor
        // ask for memory the file could not fill.
        if (count >= kMaxFileFonts || !inputHolds(uint64_t{count} * kFontNameBytes))
            return markDocDamaged();
        auto& entries = g_docFile.fontMap[static_cast<std::size_t>(group)];
        entries.resize(count);
        for (FileFontEntry& entry : entries) {
            if (!readBytes(entry.name.data(), kFontNameBytes))
                return false;
            // The stored name need not end in a zero, and the searches below need one.
            entry.name[kFontNameSize] = 0;
            int index = findFontIndex(entry.name.data(), group);
            // The older layout names this font with a suffix its writer adds.
            if (index < 0 && isVersion(kDocV200) && group == 1 && std::string(entry.name.data()) == "필기체"_jh) {
                index = findFontIndex("필기"_jh, group);
                if (index >= 0)
                    std::strcpy(entry.name.data(), "필기"_jh);
            }
            // A font the program lacks stands in as font 0 for now. Registering it waits until a
            // shape really uses it, so unused names from the file do not reach the font menu.
            entry.programIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
            entry.marks = index < 0 ? kFontMissing : 0;
        }
    }
    return true;
}

// The file's font of each group becomes the program's; a missing font is registered now.
void mapShapeFonts(CharShape& shape) {
    for (int group = 0; group < kScriptGroups; ++group) {
        auto& entries = g_docFile.fontMap[static_cast<std::size_t>(group)];
        uint8_t& font = shape.fonts[static_cast<std::size_t>(group)];
        // A number outside the file's table falls back to font 0 instead of failing the load; this
        // covers a group with an empty table too.
        if (font >= entries.size()) {
            font = 0;
            continue;
        }
        FileFontEntry& entry = entries[font];
        // kFontUsed is set on first use, so a missing font is registered once however many shapes
        // name it, and later shapes take the index stored here. A silent load keeps font 0.
        if ((entry.marks & kFontMissing) && !(entry.marks & kFontUsed) && g_docFile.loadMode != kLoadSilent) {
            int index = registerMenuFont(group, entry.name.data(), 0);
            entry.programIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
        }
        entry.marks |= kFontUsed;
        if (entry.programIndex < getFontCount(group))
            OpenFont0(entry.programIndex, group);
        // From here on the shape holds the program's font number, so a shape must not be mapped
        // twice.
        font = entry.programIndex;
    }
}

bool readCharShape(CharShape& shape) {
    if (isVersion(kDocV200)) {
        std::array<uint8_t, kCharShapeSizeV200> packed;
        if (!readBytes(packed.data(), packed.size()))
            return false;
        shape = unpackCharShapeV200(packed);
    } else {
        std::array<uint8_t, kCharShapeSize> packed;
        if (!readBytes(packed.data(), packed.size()))
            return false;
        shape = unpackCharShape(packed);
    }
    // Up to this revision the reserved bytes are cleared, so leftover values in them cannot make
    // otherwise equal shapes differ when interned.
    if (g_docFile.revision <= kFormatRevision)
        shape.reserved = {};
    // Colours run from 0 to 7; a stored 8 or more becomes 0 instead of reaching code that expects
    // a valid colour.
    if (shape.shadeColour > 7)
        shape.shadeColour = 0;
    if (shape.charColour > 7)
        shape.charColour = 0;
    mapShapeFonts(shape);
    return true;
}

// A paragraph shape record with its tab set, interned; the index with one reference, or -1.
int readParaShapeRec() {
    std::array<uint8_t, kParaShapeSize> packed;
    if (!readBytes(packed.data(), packed.size()))
        return -1;
    ParaShape shape;
    TabSet tabs;
    unpackParaShape(packed, shape, tabs);
    if (g_docFile.revision <= kFormatRevision) {
        shape.columnWords = {};
        shape.reserved = {};
    }
    // The tab set is interned first because the paragraph shape stores its index and is itself
    // interned with that index in it.
    int tabSet = internShape(tabs);
    if (tabSet < 0)
        return -1;
    shape.tabSet = static_cast<int16_t>(tabSet);
    return internShape(shape);
}

// Runs after the paragraphs, since only then is it known which missing fonts are in use. Each
// group's name list is rebuilt at most once, and the user sees one notice however many fonts were
// added.
void checkMissingFonts() {
    if (g_docFile.loadMode == kLoadSilent)
        return;
    bool any = false;
    for (int group = 0; group < kScriptGroups; ++group) {
        bool groupHas = false;
        for (const FileFontEntry& entry : g_docFile.fontMap[static_cast<std::size_t>(group)])
            groupHas |= (entry.marks & (kFontMissing | kFontUsed)) == (kFontMissing | kFontUsed);
        if (groupHas)
            buildFontNameList(group);
        any |= groupHas;
    }
    if (any)
        showDocFileNotice("없는 글꼴을 임시로 등록했습니다."_jh, 0, 1);
}

// The file's styles into the staging table, each with the index it got there.
bool readStyleTable() {
    uint16_t count = 0;
    if (!readWord(count))
        return false;
    // At least one style is required: readPara falls back on style 0 for a bad style number and
    // for a first paragraph without a shape of its own.
    if (count == 0 || count > kMaxFileStyles)
        return markDocDamaged();
    StyleTable& staged = g_docFile.fileStyles;
    for (int i = 0; i < count; ++i) {
        StyleRec record;
        if (!readBytes(record.name.data(), kStyleNameBytes))
            return false;
        record.name.back() = 0;
        CharShape shape;
        if (!readCharShape(shape))
            return false;
        // The paragraph shape is read even if interning the character shape failed, so both
        // results are tested together and a reference already taken on the paragraph shape is
        // given back.
        int charShape = internShape(shape);
        int paraShape = readParaShapeRec();
        if (charShape < 0 || paraShape < 0) {
            if (paraShape >= 0)
                releaseParaShape(paraShape);
            return false;
        }
        record.charShape = static_cast<int16_t>(charShape);
        record.paraShape = static_cast<int16_t>(paraShape);
        int at = addStyleTo(staged, record);
        // The table holds its own reference now.
        releaseParaShape(paraShape);
        if (at < 0)
            return false;
        // Paragraphs give style numbers in file order, and this turns them into places in the
        // staging table. Two file styles may share a place when their names are equal.
        g_docFile.styleMap[static_cast<std::size_t>(i)] = static_cast<int16_t>(at);
    }
    // Set only when every style has been read, so styleMap is valid for each number below it.
    g_docFile.fileStyleCount = count;
    return true;
}

bool readLineRecs(ParaNode* node) {
    for (int line = 0; line < node->lineCount; ++line) {
        uint8_t packed[2 * kLineRecStoredWords];
        if (!readBytes(packed, sizeof packed))
            return false;
        LineRec& rec = *getLineRec(node, line);
        // The order of this list is the order of the words in the file, seven to a line.
        int16_t* fields[kLineRecStoredWords] = {&rec.start,     &rec.justifyExtra, &rec.tallest,   &rec.y,
                                                &rec.leftStart, &rec.leftLimit,    &rec.rightLimit};
        for (std::size_t k = 0; k < kLineRecStoredWords; ++k)
            *fields[k] = static_cast<int16_t>(loadLe16(packed + 2 * k));
        // The file does not hold the height, so it starts at 0.
        rec.height = 0;
    }
    // Line starts index the text: a damaged table must not point outside it or run backwards.
    int previous = 0;
    for (int line = 0; line < node->lineCount; ++line) {
        LineRec& rec = *getLineRec(node, line);
        // The first line starts at 0, and each later start is held between the one before it and
        // the last unit. With a length of 10, stored starts 0, 7, 3, 20 become 0, 7, 7, 9.
        rec.start = static_cast<int16_t>(line == 0 ? 0 : std::clamp<int>(rec.start, previous, node->length - 1));
        previous = rec.start;
    }
    return true;
}

// The payloads registered for codes of a paragraph that is given up: freed, and the text blanked
// so that nothing walks it as codes any more.
void discardPara(ParaNode* node, const std::vector<int>& payloadCodes) {
    TextCode* text = paraText(node);
    for (int at : payloadCodes) {
        // The handle is taken from the code's own units, so this has to happen before the text is
        // blanked below. Taking the payload out of the registry first means it is destroyed once.
        void* object = takePayload(getCodeHandle(text + at), text[at]);
        destroyPayloadObject(text[at], object, kOwnerNone);
    }
    std::fill(text, text + node->capacity, TextCode{0});
    node->codeMask = 0;
    freeParaNode(node, kOwnerNone);
}

// Reads the text of a paragraph of `length` units in the file's form.
bool readParaText(ParaNode* node, int length, std::vector<int>& payloadCodes, int& lengthDiff) {
    TextCode* text = paraText(node);
    const bool scrambled = g_docCipher.level == kProtectScrambled && !isVersion(kDocV300);
    // Units the file holds as they are come in runs of characters up to the next control code.
    const bool asStored = !scrambled && !isVersion(kDocV200);
    for (int i = 0; i < length;) {
        uint16_t unit = 0;
        if (asStored) {
            // Reads straight into the text and stops after the first unit below the character
            // range, or when the paragraph is full.
            const long run = readInWordsUntilBelow(text + i, static_cast<std::size_t>(length - i), kFirstCharCode);
            if (run < 0)
                return markDocDamaged();
            i += static_cast<int>(run);
            // The run ended on an ordinary character, so there is no code to handle and the loop
            // condition decides whether more is to be read.
            if (!isCtrlCode(text[i - 1]))
                continue;
            // Steps back onto the control code, so that the rest of the loop sees i at the code's
            // first unit, as in the other branch.
            unit = text[--i];
        } else {
            if (!readWord(unit))
                return false;
            // The position in the paragraph was mixed in after scrambling, so the xor with i comes
            // after unscrambling. The remaining units of a control code are read further down
            // without this step.
            if (scrambled)
                unit = static_cast<uint16_t>(unscrambleCode(unit) ^ i);
            if (isVersion(kDocV200))
                unit = swapSymbolPagesV200(unit);
            if (!isCtrlCode(unit)) {
                text[i++] = unit;
                continue;
            }
        }
        if (unit == kParaEndCode) {
            // The end code is valid only as the last unit; anywhere earlier the declared length
            // and the text disagree.
            if (i != length - 1)
                return markDocDamaged();
            text[i++] = unit;
            continue;
        }
        // Lengths depend on the file's version. A length of 0 marks a code that version does not
        // know, and without a length the reader could not find the next unit.
        const int codeLength = getCodeLengthIn(g_docFile.version, unit);
        if (codeLength == 0)
            return markDocDamaged();
        // In the older layout only these two codes may differ in length from the current one;
        // readPara widens the paragraph for them afterwards.
        if (isVersion(kDocV200) && codeLength != CtrlCodeLengths[unit] && unit != kCodeMergeField &&
            unit != kCodeOutline)
            return markDocDamaged();
        if (codeLength == 1) {
            text[i++] = unit;
            continue;
        }
        // The code must leave room for the paragraph end. With a length of 10, an 8-unit code may
        // start at index 1 and fill up to 8, but not start at index 2.
        if (i + codeLength > length - 1)
            return markDocDamaged();
        text[i] = unit;
        for (int k = 1; k < codeLength; ++k)
            if (!readWord(text[i + k]))
                return false;
        // A long code repeats its own value in its last unit; anything else there means the reader
        // has lost its place.
        if (text[i + codeLength - 1] != unit)
            return markDocDamaged();
        if (hasPayload(unit)) {
            // The payload follows its code directly in the input, so it is read now, before the
            // next text unit.
            if (!readCodePayload(text + i))
                return markDocDamaged();
            // Noted only once the payload has been read, so discardPara looks up just the codes
            // that have one.
            payloadCodes.push_back(i);
        }
        if (unit != kCodeTab)
            node->codeMask |= 1u << unit;
        // Adds up how many units the paragraph will gain or lose when its codes take their current
        // length.
        if (isVersion(kDocV200))
            lengthDiff += CtrlCodeLengths[unit] - codeLength;
        i += codeLength;
    }
    return true;
}

} // namespace

int readPara(const ParaNode* previous, ParaNode** out) {
    *out = nullptr;
    // Gives 1 with a paragraph in out, 2 at the end record, and 0 on failure with out null. The
    // parts come in a fixed order: header, character shape, optional paragraph shape, line
    // records, optional shape per character, text with payloads.
    std::array<uint8_t, kParaHeadSize> packedHead;
    if (!readBytes(packedHead.data(), packedHead.size()))
        return 0;
    ParaHead head = unpackParaHead(packedHead);
    CharShape headShape;
    if (!readCharShape(headShape))
        return 0;
    // The end record is a header of length 0. Its character shape has been read by now, which
    // leaves the input exactly behind the record.
    if (head.length == 0)
        return 2;
    const int length = head.length;
    const int lines = head.lineCount;
    const bool perChar = head.perCharShapes != 0;
    // The smallest size the rest can have: two bytes a unit, fourteen a line, and one flag byte a
    // unit with shapes per character. Length 10 with one line and such shapes needs 20 + 14 + 10 =
    // 44 bytes.
    const uint64_t least = uint64_t{2} * length + uint64_t{2 * kLineRecStoredWords} * lines + (perChar ? length : 0);
    if (lines < 1 || lines > kMaxParaLines || checkParaBufSize(length, lines, perChar) < 0) {
        // An error left by the size check is cleared first, because markDocDamaged would keep it
        // and the load would not be reported as damaged.
        g_errorState.code = kErrNone;
        return markDocDamaged(), 0;
    }
    if (!inputHolds(least))
        return 0;

    int paraShape = 0;
    if (head.sameShape) {
        // "Same shape" means that of the paragraph before, or of the first staged style when there
        // is none. The extra reference makes this branch own one, just as reading a record does.
        paraShape = previous ? previous->paraShape : g_docFile.fileStyles.styles[0].paraShape;
        retainParaShape(paraShape);
    } else {
        paraShape = readParaShapeRec();
        if (paraShape < 0)
            return 0;
    }
    int charShape = internShape(headShape);
    ParaNode* node = charShape < 0 ? nullptr : newParaNode(length, lines, perChar);
    if (!node) {
        releaseParaShape(paraShape);
        return 0;
    }
    setParaShape(node, paraShape);
    // The node keeps the shape through setParaShape, so the reference held here is given back on
    // this path as on the failing one above.
    releaseParaShape(paraShape);
    node->charShape = static_cast<int16_t>(charShape);
    // If reading stops halfway, the unread units are zeros and not chance values that could pass
    // for codes.
    std::fill(paraText(node), paraText(node) + length, TextCode{0});
    node->flags = head.flags;
    node->codeMask = 0;
    // The style the file's style number got in the staging table (equal names share one).
    const int fileStyle = head.style < g_docFile.fileStyleCount ? head.style : 0;
    const int staged = g_docFile.styleMap[static_cast<std::size_t>(fileStyle)];
    // During an insert the bit sets staged style numbers apart from those of the receiving
    // document.
    node->style = static_cast<uint8_t>(g_docFile.inserting ? kForeignStyleBit | staged : staged);

    std::vector<int> payloadCodes;
    int lengthDiff = 0;
    bool read = readLineRecs(node);
    if (read && perChar) {
        int16_t* shapes = paraShapes(node);
        for (int i = 0; read && i < length; ++i) {
            uint8_t same = 0;
            read = readBytes(&same, 1);
            // A nonzero flag repeats the shape of the unit before. The first unit has none before
            // it, so a shape is read there whatever its flag says.
            if (read && same && i > 0) {
                shapes[i] = shapes[i - 1];
            } else if (read) {
                CharShape shape;
                int index = -1;
                read = readCharShape(shape) && (index = internShape(shape)) >= 0;
                // A failed intern gives -1; storing 0 instead keeps the node holding a valid index
                // until it is discarded.
                shapes[i] = static_cast<int16_t>(std::max(index, 0));
            }
        }
    }
    read = read && readParaText(node, length, payloadCodes, lengthDiff);
    // readParaText turns down an end code that comes too early, but not an ordinary character in
    // the last place, so that is tested here.
    if (read && paraText(node)[length - 1] != kParaEndCode)
        read = markDocDamaged();
    if (read && lengthDiff != 0) {
        // Two codes that each grow by 3 units turn a length of 20 into 26. The node's size is
        // fixed when it is made, so the text moves to a new one.
        const int newLength = length + lengthDiff;
        ParaNode* wide = nullptr;
        if (checkParaBufSize(newLength, lines, perChar) < 0) {
            g_errorState.code = kErrNone;
            read = markDocDamaged();
        } else {
            wide = newParaNode(newLength, lines, perChar);
            read = wide != nullptr;
        }
        if (read && !convPara20to21(node, wide, perChar)) {
            // The narrow node still has its payload list and is given up at the end of the
            // function; only the new node is freed here.
            freeParaNode(wide, kOwnerNone);
            read = markDocDamaged();
        }
        if (read) {
            // The payloads moved to the wide node with their codes.
            payloadCodes.clear();
            // With the list emptied, the old node goes without destroying the payloads that the
            // wide node now uses.
            discardPara(node, payloadCodes);
            node = wide;
        }
    }
    if (read) {
        uint32_t fileMask = head.codeMask;
        updateCodeMask(node);
        // The mask worked out from the text must agree with the header, apart from the lax bits. A
        // difference in bit 10 alone passes; one in bit 9 means damage.
        if (((node->codeMask ^ fileMask) & ~kLaxMaskCodes) != 0)
            read = markDocDamaged();
    }
    if (!read) {
        discardPara(node, payloadCodes);
        return 0;
    }
    // Gathers the codes of every accepted paragraph, so the whole document can be asked which
    // codes it contains.
    g_docFile.docCodeMask |= node->codeMask;
    *out = node;
    return 1;
}

namespace {

// Reads paragraphs up to the end record into a ring of their own; null with the ring freed on
// failure. An empty list gives null with success.
bool readParaRing(const ParaNode* before, ParaNode** ring) {
    *ring = nullptr;
    ParaNode* head = nullptr;
    ParaNode* last = nullptr;
    const ParaNode* previous = before;
    int count = 0;
    for (;;) {
        ParaNode* node = nullptr;
        int result = readPara(previous, &node);
        if (result == 2)
            break;
        // A paragraph beyond the limit was read but not linked yet, so it is freed separately from
        // the ring.
        if (result == 0 || ++count > kMaxRingParas) {
            if (node)
                freeParaNode(node, kOwnerNone);
            freeParaList(head, kOwnerNone);
            // After result 0 the failure belongs to readPara; only going over the limit has to be
            // reported from here.
            if (result != 0)
                markDocDamaged();
            return false;
        }
        if (head) {
            linkParaAfter(last, node);
        } else {
            const uint8_t flags = node->flags;
            initParaRing(node);
            // initParaRing sets up the node as the start of a ring, and the flags that came from
            // the file are put back afterwards.
            node->flags = flags;
            head = node;
        }
        last = node;
        previous = node;
    }
    *ring = head;
    return true;
}

} // namespace

bool readParaList(ParaNode** ring) {
    // Limits how deeply lists may lie inside one another, so a damaged file cannot exhaust the
    // stack. The count is lowered again on every way out.
    if (++g_docFile.nesting > kMaxNesting) {
        --g_docFile.nesting;
        *ring = nullptr;
        return markDocDamaged();
    }
    bool read = readParaRing(nullptr, ring);
    --g_docFile.nesting;
    // An empty list gets a fresh ring, so success means a usable ring, unlike in readParaRing.
    if (read && !*ring) {
        *ring = newParaRing();
        read = *ring != nullptr;
    }
    return read;
}

bool readInfoBlockHead(uint16_t& id, uint16_t& length, long& remaining) {
    uint8_t head[kInfoBlockHeadSize];
    if (!readInBytes(head, sizeof head))
        return false;
    id = loadLe16(head);
    length = loadLe16(head + 2);
    // Only the head is taken off here; the caller subtracts the body once it has read it. A failed
    // read sets no damage error, which is also left to the caller.
    remaining -= static_cast<long>(kInfoBlockHeadSize);
    return true;
}

LoadedDoc::~LoadedDoc() {
    // The window took its copy of the password; this one goes.
    wipeSecret(password.text.data(), sizeof password.text);
    // Frees whatever ring is still held, so code that takes the paragraphs over has to clear the
    // pointer.
    freeParaList(ring, kOwnerNone);
    if (dataFileMade)
        deleteOwnTempFile(dataFileName);
}

namespace {

bool readInfoBlocks(LoadedDoc& doc) {
    long remaining = doc.extraLength;
    // Taking styles needs none of the blocks, but they must still be passed over to reach the font
    // tables.
    if (g_docFile.loadMode == kLoadStyles)
        return skipInBytes(static_cast<std::size_t>(remaining)) || markDocDamaged();
    while (remaining > 0) {
        uint16_t id = 0;
        uint16_t length = 0;
        if (remaining < static_cast<long>(kInfoBlockHeadSize) || !readInfoBlockHead(id, length, remaining))
            return markDocDamaged();
        // A block may not run past the declared area. With 10 bytes left the head takes 4, so a
        // body of 7 is damage.
        if (length > remaining)
            return markDocDamaged();
        // Every block is kept as it came, the bookmark and cross-reference blocks too: the save
        // writes back whatever it does not make itself.
        const std::size_t at = doc.keptBlocks.size();
        doc.keptBlocks.resize(at + kInfoBlockHeadSize + length);
        storeLe16(&doc.keptBlocks[at], id);
        storeLe16(&doc.keptBlocks[at + 2], length);
        if (!readBytes(&doc.keptBlocks[at + kInfoBlockHeadSize], length))
            return false;
        remaining -= length;
    }
    return true;
}

bool createDataFile(LoadedDoc& doc, int& fd) {
    std::string name;
    if (makeTempName(installDir(kDirTemp) + "qel", name, ".$$d") != 0)
        return false;
    noteOwnTempFile(name);
    doc.dataFileName = name;
    // Noted before the file is opened, so the destructor removes it even if opening fails.
    doc.dataFileMade = true;
    fd = openFile(name, O_WRONLY | O_APPEND | O_CLOEXEC);
    return fd >= 0;
}

// Copies n bytes of the input into a descriptor in pieces.
bool copyInputTo(int fd, uint64_t n) {
    std::array<uint8_t, kEmbeddedPiece> piece;
    while (n > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(n, piece.size()));
        if (!readBytes(piece.data(), take))
            return false;
        if (!writeFd(fd, piece.data(), take)) {
            setError(kErrDiskFull);
            return false;
        }
        n -= take;
    }
    return true;
}

EmbeddedPictureRef* findEmbeddedPicture(const char* name) {
    // Names are compared without regard to case. Filled entries are passed over, so when several
    // pictures share a name, each record goes to the next one waiting.
    for (EmbeddedPictureRef& ref : g_docFile.pictures)
        if (!ref.filled && strncasecmp(ref.name.data(), name, kEmbeddedNameBytes) == 0)
            return &ref;
    return nullptr;
}

bool readEmbeddedPicture(uint32_t length) {
    if (length < kEmbeddedPictureHead)
        return markDocDamaged();
    std::array<char, kEmbeddedPictureHead> head{};
    if (!readBytes(head.data(), head.size()))
        return false;
    char name[kEmbeddedNameBytes + 1] = {};
    std::memcpy(name, head.data(), kEmbeddedNameBytes);
    EmbeddedPictureRef* ref = findEmbeddedPicture(name);
    // A picture record must belong to a picture met in the paragraphs; a name nobody waits for
    // counts as damage.
    if (!ref)
        return markDocDamaged();
    const uint64_t size = length - kEmbeddedPictureHead;
    if (!inputHolds(size))
        return false;
    // Set before copying, so that even if the copy fails, a later record of the same name does not
    // land on this picture.
    ref->filled = true;
    const char* dot = std::strrchr(name, '.');
    std::string file;
    int fd = -1;
    // The temporary file keeps the extension of the embedded name, or gets a default one when the
    // name has no dot.
    if (makeTempName(installDir(kDirTemp) + "qel", file, dot ? dot : ".$$p") == 0) {
        noteOwnTempFile(file);
        fd = openFile(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    PictureObj* picture = ref->picture;
    const bool copied = fd >= 0 && copyInputTo(fd, size);
    // A full disk may show only when the file is closed, so a failed close counts as a failed
    // write.
    if (fd >= 0 && !closeFd(fd) && copied)
        setError(kErrDiskFull);
    // The strict comparison leaves room for the terminating zero in the picture's name field.
    if (copied && g_errorState.code == kErrNone && file.size() < picture->fileName.size()) {
        picture->fileName.fill(0);
        std::memcpy(picture->fileName.data(), file.data(), file.size());
        std::memcpy(picture->embeddedName.data(), name, sizeof name);
        return true;
    }
    // The picture loses its embedded file; what follows in the input may still be sound.
    if (!file.empty())
        deleteOwnTempFile(file);
    picture->fileName.fill(0);
    picture->storageKind = 0;
    return copied || g_errorState.code == kErrNone;
}

bool readEmbeddedData(LoadedDoc& doc, const char* docName) {
    int dataFd = -1;
    bool sound = true;
    for (;;) {
        uint8_t head[8];
        // Every writer ends the records with an end record: a file without it was cut short.
        if (!readInBytes(head, sizeof head)) {
            sound = markDocDamaged();
            break;
        }
        const uint32_t type = loadLe32(head);
        const uint32_t length = loadLe32(head + 4);
        if (type == kEmbeddedEnd)
            break;
        if (type == kEmbeddedPicture) {
            sound = readEmbeddedPicture(length);
        } else if (type == kEmbeddedLinks) {
            sound = inputHolds(length) && (loadLinkRecs(docName, length) || markDocDamaged());
        } else {
            // Records of other types are appended unchanged, head included, to one data file that
            // is made when the first of them turns up.
            sound = inputHolds(length) && (dataFd >= 0 || createDataFile(doc, dataFd)) &&
                    writeFd(dataFd, head, sizeof head) && copyInputTo(dataFd, length);
            // A failed write sets no error of its own, so one is supplied; an error from the input
            // is kept.
            if (!sound && g_errorState.code == kErrNone)
                setError(kErrDiskFull);
        }
        if (!sound)
            break;
    }
    // The descriptor is closed on failure too, but a failed close is reported only when nothing
    // went wrong earlier.
    if (dataFd >= 0 && !closeFd(dataFd) && sound) {
        setError(kErrDiskFull);
        sound = false;
    }
    // A picture whose file did not come with the document keeps no claim on a file of that name.
    for (EmbeddedPictureRef& ref : g_docFile.pictures)
        if (!ref.filled) {
            ref.picture->storageKind = 0;
            ref.picture->fileName.fill(0);
        }
    return sound;
}

} // namespace

bool readDocBodyHead(LoadedDoc& doc) {
    std::array<uint8_t, kSummaryBytes> summary;
    if (!readBytes(summary.data(), summary.size()))
        return false;
    for (int line = 0; line < kSummaryLines; ++line)
        for (int unit = 0; unit < kSummaryLineUnits; ++unit)
            doc.summary.lines[line][unit] = loadLe16(&summary[2 * (line * kSummaryLineUnits + unit)]);
    if (!isVersion(kDocV200)) {
        if (!readInfoBlocks(doc))
            return false;
        // The info blocks lie in front of the compressed part, so unpacking starts only after they
        // have been read.
        if (doc.compressed && !startStreamCodec(true))
            return markDocDamaged();
        // The random block carries no document data. It is skipped once the codec runs, because it
        // lies inside the compressed stream.
        if (g_docCipher.level >= kProtectEnciphered && !skipInBytes(kRandomBlockSize))
            return markDocDamaged();
    }
    // Fonts come before styles in the file, and the character shapes inside the styles need the
    // finished font map.
    return readFontTables() && readStyleTable();
}

bool readDocContents(LoadedDoc& doc, const ParaNode* before, const char* name) {
    // before is the paragraph whose shape the first one read may repeat; with null it takes that
    // of the first staged style.
    bool read = readParaRing(before, &doc.ring);
    if (read)
        checkMissingFonts();
    if (read && isVersion(kDocV300))
        read = readEmbeddedData(doc, name);
    return read;
}

} // namespace qel
