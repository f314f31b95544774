#include "storage/doc_reader.h"

#include "base/byte_order.h"
#include "base/current_dir.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/editor_services.h"
#include "core/font_name_lists.h"
#include "core/help_topic_ids.h"
#include "core/line_breaker.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payload_stream.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "objects/object_services.h"
#include "render/fonts/font_manager.h"
#include "render/paper_sizes.h"
#include "storage/doc_convert.h"
#include "storage/doc_file_ui.h"
#include "storage/doc_password.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"
#include "storage/file_history.h"
#include "storage/file_names.h"
#include "storage/typed_file.h"
#include "tools/office_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

// Codes whose payload a code pass must renumber or whose date it must refresh after a load.
constexpr uint32_t kRefreshCodesMask = 0x24d00;
// Codes whose bits a file's paragraph header may have wrong: the frame and text codes.
constexpr uint32_t kLaxMaskCodes = 0x3cc00;

bool damaged() {
    if (g_errorState.code == kErrNone)
        setError(kErrDamagedFile);
    return false;
}

// Whether the input can still deliver `bytes`; a declared size beyond it marks the file damaged.
bool inputHolds(uint64_t bytes) {
    return bytes <= inputRemainingBound() || damaged();
}

bool readBytes(void* destination, std::size_t n) {
    return readInBytes(destination, n) || damaged();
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
        if (count >= kMaxFileFonts || !inputHolds(uint64_t{count} * kFontNameBytes))
            return damaged();
        auto& entries = g_docFile.fontMap[static_cast<std::size_t>(group)];
        entries.resize(count);
        for (FileFontEntry& entry : entries) {
            if (!readBytes(entry.name.data(), kFontNameBytes))
                return false;
            entry.name[kFontNameSize] = 0;
            int index = findFontIndex(entry.name.data(), group);
            // The older layout names this font with a suffix its writer adds.
            if (index < 0 && isVersion(kDocV200) && group == 1 && std::string(entry.name.data()) == "필기체"_jh) {
                index = findFontIndex("필기"_jh, group);
                if (index >= 0)
                    std::strcpy(entry.name.data(), "필기"_jh);
            }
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
        if (font >= entries.size()) {
            font = 0;
            continue;
        }
        FileFontEntry& entry = entries[font];
        if ((entry.marks & kFontMissing) && !(entry.marks & kFontUsed) && g_docFile.loadMode != kLoadSilent) {
            int index = registerMenuFont(group, entry.name.data(), 0);
            entry.programIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
        }
        entry.marks |= kFontUsed;
        if (entry.programIndex < getFontCount(group))
            OpenFont0(entry.programIndex, group);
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
    if (g_docFile.revision <= kFormatRevision)
        shape.reserved = {};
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
    int tabSet = internShape(tabs);
    if (tabSet < 0)
        return -1;
    shape.tabSet = static_cast<int16_t>(tabSet);
    return internShape(shape);
}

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
    if (count == 0 || count > kMaxFileStyles)
        return damaged();
    StyleTable& staged = g_docFile.fileStyles;
    for (int i = 0; i < count; ++i) {
        StyleRec record;
        if (!readBytes(record.name.data(), kStyleNameBytes))
            return false;
        record.name.back() = 0;
        CharShape shape;
        if (!readCharShape(shape))
            return false;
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
        g_docFile.styleMap[static_cast<std::size_t>(i)] = static_cast<int16_t>(at);
    }
    g_docFile.fileStyleCount = count;
    return true;
}

bool readLineRecs(ParaNode* node) {
    for (int line = 0; line < node->lineCount; ++line) {
        uint8_t packed[2 * kLineRecStoredWords];
        if (!readBytes(packed, sizeof packed))
            return false;
        LineRec& rec = *getLineRec(node, line);
        int16_t* fields[kLineRecStoredWords] = {&rec.start,     &rec.justifyExtra, &rec.tallest,   &rec.y,
                                                &rec.leftStart, &rec.leftLimit,    &rec.rightLimit};
        for (std::size_t k = 0; k < kLineRecStoredWords; ++k)
            *fields[k] = static_cast<int16_t>(loadLe16(packed + 2 * k));
        rec.height = 0;
    }
    // Line starts index the text: a damaged table must not point outside it or run backwards.
    int previous = 0;
    for (int line = 0; line < node->lineCount; ++line) {
        LineRec& rec = *getLineRec(node, line);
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
    for (int i = 0; i < length;) {
        uint16_t unit = 0;
        if (!readWord(unit))
            return false;
        if (scrambled)
            unit = static_cast<uint16_t>(unscrambleCode(unit) ^ i);
        if (isVersion(kDocV200))
            unit = swapSymbolPagesV200(unit);
        if (!isCtrlCode(unit)) {
            text[i++] = unit;
            continue;
        }
        if (unit == kParaEndCode) {
            if (i != length - 1)
                return damaged();
            text[i++] = unit;
            continue;
        }
        const int codeLength = getCodeLengthIn(g_docFile.version, unit);
        if (codeLength == 0)
            return damaged();
        if (isVersion(kDocV200) && codeLength != CtrlCodeLengths[unit] && unit != kCodeMergeField &&
            unit != kCodeOutline)
            return damaged();
        if (codeLength == 1) {
            text[i++] = unit;
            continue;
        }
        if (i + codeLength > length - 1)
            return damaged();
        text[i] = unit;
        for (int k = 1; k < codeLength; ++k)
            if (!readWord(text[i + k]))
                return false;
        if (text[i + codeLength - 1] != unit)
            return damaged();
        if (hasPayload(unit)) {
            if (!readCodePayload(text + i))
                return damaged();
            payloadCodes.push_back(i);
        }
        if (unit != kCodeTab)
            node->codeMask |= 1u << unit;
        if (isVersion(kDocV200))
            lengthDiff += CtrlCodeLengths[unit] - codeLength;
        i += codeLength;
    }
    return true;
}

} // namespace

int readPara(const ParaNode* previous, ParaNode** out) {
    *out = nullptr;
    std::array<uint8_t, kParaHeadSize> packedHead;
    if (!readBytes(packedHead.data(), packedHead.size()))
        return 0;
    ParaHead head = unpackParaHead(packedHead);
    CharShape headShape;
    if (!readCharShape(headShape))
        return 0;
    if (head.length == 0)
        return 2;
    const int length = head.length;
    const int lines = head.lineCount;
    const bool perChar = head.perCharShapes != 0;
    const uint64_t least = uint64_t{2} * length + uint64_t{2 * kLineRecStoredWords} * lines + (perChar ? length : 0);
    if (lines < 1 || lines > kMaxParaLines || checkParaBufSize(length, lines, perChar) < 0) {
        g_errorState.code = kErrNone;
        return damaged(), 0;
    }
    if (!inputHolds(least))
        return 0;

    int paraShape = 0;
    if (head.sameShape) {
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
    releaseParaShape(paraShape);
    node->charShape = static_cast<int16_t>(charShape);
    std::fill(paraText(node), paraText(node) + length, TextCode{0});
    node->flags = head.flags;
    node->codeMask = 0;
    // The style the file's style number got in the staging table (equal names share one).
    const int fileStyle = head.style < g_docFile.fileStyleCount ? head.style : 0;
    const int staged = g_docFile.styleMap[static_cast<std::size_t>(fileStyle)];
    node->style = static_cast<uint8_t>(g_docFile.inserting ? kForeignStyleBit | staged : staged);

    std::vector<int> payloadCodes;
    int lengthDiff = 0;
    bool read = readLineRecs(node);
    if (read && perChar) {
        int16_t* shapes = paraShapes(node);
        for (int i = 0; read && i < length; ++i) {
            uint8_t same = 0;
            read = readBytes(&same, 1);
            if (read && same && i > 0) {
                shapes[i] = shapes[i - 1];
            } else if (read) {
                CharShape shape;
                int index = -1;
                read = readCharShape(shape) && (index = internShape(shape)) >= 0;
                shapes[i] = static_cast<int16_t>(std::max(index, 0));
            }
        }
    }
    read = read && readParaText(node, length, payloadCodes, lengthDiff);
    if (read && paraText(node)[length - 1] != kParaEndCode)
        read = damaged();
    if (read && lengthDiff != 0) {
        const int newLength = length + lengthDiff;
        ParaNode* wide = nullptr;
        if (checkParaBufSize(newLength, lines, perChar) < 0) {
            g_errorState.code = kErrNone;
            read = damaged();
        } else {
            wide = newParaNode(newLength, lines, perChar);
            read = wide != nullptr;
        }
        if (read && !convPara20to21(node, wide, perChar)) {
            freeParaNode(wide, kOwnerNone);
            read = damaged();
        }
        if (read) {
            // The payloads moved to the wide node with their codes.
            payloadCodes.clear();
            discardPara(node, payloadCodes);
            node = wide;
        }
    }
    if (read) {
        uint32_t fileMask = head.codeMask;
        updateCodeMask(node);
        if (((node->codeMask ^ fileMask) & ~kLaxMaskCodes) != 0)
            read = damaged();
    }
    if (!read) {
        discardPara(node, payloadCodes);
        return 0;
    }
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
        if (result == 0 || ++count > kMaxRingParas) {
            if (node)
                freeParaNode(node, kOwnerNone);
            freeParaList(head, kOwnerNone);
            if (result != 0)
                damaged();
            return false;
        }
        if (head) {
            linkParaAfter(last, node);
        } else {
            const uint8_t flags = node->flags;
            initParaRing(node);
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
    if (++g_docFile.nesting > kMaxNesting) {
        --g_docFile.nesting;
        *ring = nullptr;
        return damaged();
    }
    bool read = readParaRing(nullptr, ring);
    --g_docFile.nesting;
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
    remaining -= static_cast<long>(kInfoBlockHeadSize);
    return true;
}

ParaNode* getNthPara(ParaNode* node, int n) {
    ParaNode* head = g_editState.curText ? g_editState.curText : node;
    for (; node && n > 0 && node->next != head; --n)
        node = node->next;
    return node;
}

namespace {

// The document being read, built aside until it is complete.
struct LoadedDoc {
    std::array<uint8_t, kInfoBlockSize> info{};
    int extraLength = 0;
    uint16_t passwordWord = 0;
    bool compressed = false;
    bool relayout = false;
    DocPassword password;
    DocSummary summary;
    std::vector<uint8_t> keptBlocks;
    ParaNode* ring = nullptr;
    std::string dataFileName;
    bool dataFileMade = false;
    std::string tempToRemove; // a converter's output

    ~LoadedDoc() {
        // The window took its copy of the password; this one goes.
        wipeSecret(password.text.data(), sizeof password.text);
        freeParaList(ring, kOwnerNone);
        if (dataFileMade)
            deleteOwnTempFile(dataFileName);
    }
};

bool readInfoBlocks(LoadedDoc& doc) {
    long remaining = doc.extraLength;
    if (g_docFile.loadMode == kLoadStyles)
        return skipInBytes(static_cast<std::size_t>(remaining)) || damaged();
    while (remaining > 0) {
        uint16_t id = 0;
        uint16_t length = 0;
        if (remaining < static_cast<long>(kInfoBlockHeadSize) || !readInfoBlockHead(id, length, remaining))
            return damaged();
        if (length > remaining)
            return damaged();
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
        if (doc.compressed && !startStreamCodec(true))
            return damaged();
        if (g_docCipher.level >= kProtectEnciphered && !skipInBytes(kRandomBlockSize))
            return damaged();
    }
    return readFontTables() && readStyleTable();
}

bool createDataFile(LoadedDoc& doc, int& fd) {
    std::string name;
    if (makeTempName(installDir(kDirTemp) + "qel", name, ".$$d") != 0)
        return false;
    noteOwnTempFile(name);
    doc.dataFileName = name;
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
    for (EmbeddedPictureRef& ref : g_docFile.pictures)
        if (!ref.filled && strncasecmp(ref.name.data(), name, kEmbeddedNameBytes) == 0)
            return &ref;
    return nullptr;
}

bool readEmbeddedPicture(uint32_t length) {
    if (length < kEmbeddedPictureHead)
        return damaged();
    std::array<char, kEmbeddedPictureHead> head{};
    if (!readBytes(head.data(), head.size()))
        return false;
    char name[kEmbeddedNameBytes + 1] = {};
    std::memcpy(name, head.data(), kEmbeddedNameBytes);
    EmbeddedPictureRef* ref = findEmbeddedPicture(name);
    if (!ref)
        return damaged();
    const uint64_t size = length - kEmbeddedPictureHead;
    if (!inputHolds(size))
        return false;
    ref->filled = true;
    const char* dot = std::strrchr(name, '.');
    std::string file;
    int fd = -1;
    if (makeTempName(installDir(kDirTemp) + "qel", file, dot ? dot : ".$$p") == 0) {
        noteOwnTempFile(file);
        fd = openFile(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    PictureObj* picture = ref->picture;
    const bool copied = fd >= 0 && copyInputTo(fd, size);
    if (fd >= 0 && !closeFd(fd) && copied)
        setError(kErrDiskFull);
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
            sound = damaged();
            break;
        }
        const uint32_t type = loadLe32(head);
        const uint32_t length = loadLe32(head + 4);
        if (type == kEmbeddedEnd)
            break;
        if (type == kEmbeddedPicture) {
            sound = readEmbeddedPicture(length);
        } else if (type == kEmbeddedLinks) {
            sound = inputHolds(length) && (loadLinkRecs(docName, length) || damaged());
        } else {
            sound = inputHolds(length) && (dataFd >= 0 || createDataFile(doc, dataFd)) &&
                    writeFd(dataFd, head, sizeof head) && copyInputTo(dataFd, length);
            if (!sound && g_errorState.code == kErrNone)
                setError(kErrDiskFull);
        }
        if (!sound)
            break;
    }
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

// Appends the records of another data file to a window's; a failure loses only those records.
void appendFileTo(const std::string& target, const std::string& source) {
    const int in = openFile(source, O_RDONLY | O_CLOEXEC);
    const int out = openFile(target, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (in >= 0 && out >= 0)
        copyFd(in, out);
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        closeFd(out);
}

// The texts nested in a code's payload: the cells and caption of a box, the caption of a picture
// or line, the text of a comment, header or note.
template <class VisitRing>
void forNestedRings(TextCode* code, void* object, VisitRing visit) {
    switch (*code) {
    case kCodeBox: {
        auto* box = static_cast<BoxObj*>(object);
        for (int cell = 0; box->cells && cell < box->cellCount; ++cell)
            visit(box->cells[cell].text);
        visit(box->caption);
        break;
    }
    case kCodePicture:
    case kCodeLine:
        visit(static_cast<FrameObj*>(getCodeFrame(code))->caption);
        break;
    case kCodeComment:
        visit(static_cast<CommentPayload*>(object)->text);
        break;
    case kCodeHeader:
        visit(static_cast<HeaderPayload*>(object)->text);
        break;
    case kCodeNote:
        visit(static_cast<NotePayload*>(object)->text);
        break;
    default:
        break;
    }
}

// Walks a ring and every text nested in its codes' payloads: each paragraph, then each of its
// codes with a payload.
template <class VisitPara, class VisitCode>
void walkNestedTexts(ParaNode* ring, VisitPara visitPara, VisitCode visitCode) {
    if (!ring)
        return;
    ParaNode* para = ring;
    do {
        visitPara(para);
        TextCode* text = paraText(para);
        for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
            if (!isCtrlCode(text[i]) || !hasPayload(text[i]))
                continue;
            visitCode(text + i);
            if (void* object = lookupPayload(getCodeHandle(text + i), text[i]))
                forNestedRings(text + i, object,
                               [&](ParaNode* nested) { walkNestedTexts(nested, visitPara, visitCode); });
        }
        para = para->next;
    } while (para != ring);
}

template <class Visit>
void walkNestedCodes(ParaNode* ring, Visit visit) {
    walkNestedTexts(
        ring, [](ParaNode*) {}, visit);
}

// Whether a paragraph's stored lines account for its text: every line was laid out for a width
// (it has limits and a height), and the text it holds, blanks at its end aside, ends within its
// right limit. A file saved without a layout pass, or made by another program, fails this.
bool linesCoverText(const ParaNode* para) {
    const TextCode* text = paraText(para);
    const auto lineFits = [para](int line, int textWidth) {
        const LineRec& record = *getLineRec(para, line);
        return record.rightLimit > record.leftLimit && record.tallest > 0 &&
               record.leftStart + textWidth <= record.rightLimit + 1;
    };
    int line = 0;
    int width = 0;
    int textWidth = 0; // up to the last unit that is no break point
    for (int i = 0; i < para->length - 1; i += getCodeLength(text[i])) {
        while (line + 1 < para->lineCount && getLineRec(para, line + 1)->start <= i) {
            if (!lineFits(line, textWidth))
                return false;
            ++line;
            width = textWidth = 0;
        }
        width += getCharAdvance(para, line, i, nullptr);
        if (!isBreakPoint(text[i]))
            textWidth = width;
    }
    for (; line < para->lineCount; ++line, textWidth = 0)
        if (!lineFits(line, textWidth))
            return false;
    return true;
}

// Bookmarks and cross-reference targets of text that joined the window enter its tables.
void registerDocRefs(ParaNode* first, ParaNode* stop, int window) {
    for (ParaNode* para = first;;) {
        ParaNode* next = para->next;
        ParaNode* alone = para;
        // Visit one paragraph at a time: the ring may continue into the window's own text.
        ParaNode* savedNext = para->next;
        ParaNode* savedPrev = para->prev;
        alone->next = alone->prev = alone;
        walkNestedCodes(alone, [window](const TextCode* code) {
            if (*code == kCodeBookmark) {
                if (auto* bookmark = getCodePayload<BookmarkPayload>(code))
                    addBookmark(*bookmark);
            } else if (*code == kCodeCrossRef) {
                auto* crossRef = getCodePayload<CrossRefPayload>(code);
                if (crossRef && !crossRef->isReference)
                    addRefTarget(window, crossRef->name.data(), crossRef->kind);
            }
        });
        alone->next = savedNext;
        alone->prev = savedPrev;
        if (next == stop)
            break;
        para = next;
    }
}

// The cursor on a code boundary at or before the stored position.
int snapToCode(const ParaNode* para, int position) {
    int at = 0;
    const TextCode* text = paraText(para);
    while (at < para->length - 1 && at + getCodeLength(text[at]) <= position)
        at += getCodeLength(text[at]);
    return at;
}

void applyDocHeader(LoadedDoc& doc, PageSetup& setup) {
    setup = unpackPageSetup(std::span(doc.info).subspan(kInfoPageSetup, kPageSetupSize));
    if (isVersion(kDocV200))
        setup.paperKind = setup.paperKind == 7 ? 0 : static_cast<uint8_t>(setup.paperKind + 1);
    if (setup.paperKind > 8) {
        setError(kErrUnsuitablePaper);
        setup = makeDefaultPageSetup();
        doc.relayout = true;
    }
    if (setup.paperKind == 0)
        g_paperState.userPaperSize = {setup.paperWidth, setup.paperLength};
}

void resetWindowEditState(ParaNode* ring) {
    EditState& state = g_editState;
    state.topPara = ring;
    state.blockStartPara = ring;
    state.blockStartIndex = 0;
    state.blockEndPara = ring;
    state.blockEndIndex = 0;
    state.lastPage = 0;
    state.pageFrames = nullptr;
    state.captionFrames = nullptr;
    state.endnotes = nullptr;
    resetPageTable();
}

void swapInOpened(LoadedDoc& doc, int window) {
    DocSlot& slot = curDocSlot();
    g_docWindows.editCtx = kEditMainText;
    resetBookmarks(window);
    clearRefTargets(window);
    freeParaList(slot.paraList, kOwnerNone);
    slot.paraList = doc.ring;
    doc.ring = nullptr;
    useParaList(slot.paraList);
    renumberParas(slot.paraList, slot.paraList);

    StyleTable& styles = curStyleTable();
    clearStyleTable(styles);
    styles = g_docFile.fileStyles;
    g_docFile.fileStyles = StyleTable{};

    if (g_docFile.loadMode != kLoadSilent)
        slot.summary = doc.summary;
    PageSetup setup;
    applyDocHeader(doc, setup);
    setup.passwordMarker = doc.passwordWord;
    setup.blockFlag = doc.passwordWord ? makeScrambleKey(doc.password.text.data()) : 0;
    slot.password = doc.password;
    slot.password.marker = doc.passwordWord;
    slot.password.scrambleKey = setup.blockFlag;
    setPageSetup(setup);

    slot.keptInfoBlocks = std::move(doc.keptBlocks);
    if (!slot.dataFileName.empty())
        deleteOwnTempFile(slot.dataFileName);
    slot.dataFileName = doc.dataFileMade ? doc.dataFileName : std::string();
    doc.dataFileMade = false;
    slot.foreignExt.clear();
    slot.modified = kDocSaved;

    resetWindowEditState(slot.paraList);
    registerDocRefs(slot.paraList, slot.paraList, window);
    const StyleRec& base = getStyle(0);
    g_editState.pendingCharShapeIdx = base.charShape;
    g_editState.pendingCharShape = getCharShape(base.charShape);

    ParaNode* cursor = getNthPara(slot.paraList, loadLe16(&doc.info[kInfoCursorPara]));
    setCursor(cursor, snapToCode(cursor, loadLe16(&doc.info[kInfoCursorPos])));
}

void swapInInserted(LoadedDoc& doc, int window) {
    DocSlot& slot = curDocSlot();
    // The file's styles join the window's by name; its paragraphs are settled by the code pass.
    std::array<int16_t, kMaxStyles> map{};
    for (int i = 0; i < g_docFile.fileStyles.count; ++i) {
        int at = addStyle(window, g_docFile.fileStyles.styles[i], kAddStyleKeep);
        map[static_cast<std::size_t>(i)] = static_cast<int16_t>(at < 0 ? 0 : at);
    }
    if (g_errorState.code == kErrTooManyStyles)
        g_errorState.code = kErrNone;
    ParaNode* after = g_editState.cursorPara ? g_editState.cursorPara : slot.paraList;
    ParaNode* first = doc.ring;
    ParaNode* last = first->prev;
    ParaNode* next = after->next;
    after->next = first;
    first->prev = after;
    last->next = next;
    next->prev = last;
    doc.ring = nullptr;
    renumberParas(slot.paraList, after);

    if (doc.dataFileMade) {
        if (slot.dataFileName.empty()) {
            slot.dataFileName = doc.dataFileName;
            doc.dataFileMade = false;
        } else {
            appendFileTo(slot.dataFileName, doc.dataFileName);
        }
    }
    registerDocRefs(first, next, window);
    setForeignStyles(&g_docFile.fileStyles, &map);
    refreshCodes(slot.paraList,
                 ((g_docFile.docCodeMask & kRefreshCodesMask) ? kPassRefreshDates : 0) | kPassForce |
                     kPassForeignStyles,
                 kTextTopLevel, 0);
    setForeignStyles(nullptr, nullptr);
    setDocModified(kDocModified);
}

bool checkKnownPassword(const LoadedDoc& doc, const TextCode* text, int fd, off_t bodyStart) {
    switch (g_docCipher.level) {
    case kProtectScrambled:
        return hashPassword(text) == doc.passwordWord;
    case kProtectEnciphered:
        return checkPasswordBlock(fd, bodyStart, text);
    case kProtectEncipheredOld:
        return checkPasswordBlock(fd, bodyStart, text) || checkPasswordByInflate(fd, bodyStart, text);
    default:
        return true;
    }
}

int loadFile(const char* name, int mode, bool noNotice, const TextCode* knownPassword, const char* foreignTag);

// A file that is not a current document: the converter or an importer takes it.
int loadOtherFile(const char* name, int mode, int kindFound, const std::array<uint8_t, kInfoBlockSize>& head,
                  bool noNotice) {
    OpenAsInfo info;
    const WipedOnExit wipePassword(info.password);
    int kind = chooseOpenAs(kindFound, name, head.data(), static_cast<int>(head.size()), info, mode);
    if (kind < 0)
        return 0;
    const char* switchText = kind == kOpenAsOldDoc    ? kSwitchOldDoc
                             : kind == kOpenAsForeign ? kSwitchForeign
                             : kind == kOpenAsOther   ? kSwitchOther
                                                      : nullptr;
    if (!switchText) {
        if (!g_openAsHooks.importFile)
            return reportCmdNotAvailable(), 0;
        return g_openAsHooks.importFile(info, mode);
    }
    if (!runConverter(info, switchText))
        return 0;
    const int result = loadFile(info.destination.c_str(), mode, noNotice, info.password.data(), info.tag);
    const int cause = g_errorState.code;
    removeFile(info.destination);
    g_errorState.code = cause;
    return result;
}

int loadFile(const char* name, int mode, bool noNotice, const TextCode* knownPassword, const char* foreignTag) {
    const int window = g_docWindows.curWin;
    LoadedDoc doc;
    const int fd = openInFile("", name, kStreamBufferSize);
    if (fd < 0)
        return 0;
    const bool notWritable = mode == kLoadOpen && !fileAccessible(name, W_OK);

    if (mode == kLoadStyles) {
        const int kind = readFileKindHeader(fd, kFileKindStyleV300, 0, doc.info);
        if (kind != kFileKindStyleV300 && kind != kFileKindStyleV210) {
            closeInFile();
            if (kind == kFileKindStyleV200)
                return damaged(), 0;
            g_errorState.code = kErrNone;
            return 0;
        }
        g_docFile.version = kind == kFileKindStyleV300 ? kDocV300 : kDocV210;
    } else {
        std::array<uint8_t, kInfoBlockSize> head{};
        const int kind = readFileKindHeader(fd, kFileKindDocV300, 0, head);
        if (kind < kFileKindDocV300 || kind > kFileKindDocV200) {
            // A recognised older document left its information block in the buffer: the decision
            // needs the file's first bytes.
            if (kind != kFileKindNone && ::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
                head.fill(0);
            closeInFile();
            // A document's signature with less than its information block behind it.
            for (int k = kFileKindDocV300; k <= kFileKindDocV200; ++k)
                if (std::equal(head.begin(), head.begin() + kFileSigSize,
                               FileSigTable[static_cast<std::size_t>(k)].begin()))
                    return damaged(), 0;
            if (mode == kLoadSilent)
                return 0;
            return loadOtherFile(name, mode, kind, head, noNotice);
        }
        doc.info = head;
        g_docFile.version = kind - kFileKindDocV300;
    }

    const bool v300 = isVersion(kDocV300);
    g_docFile.revision = v300 ? doc.info[kInfoRevision] : 0;
    doc.extraLength = isVersion(kDocV200) ? 0 : loadLe16(&doc.info[kInfoExtraLength]);
    doc.passwordWord = loadLe16(&doc.info[kInfoPageSetup + kSetupPasswordWord]);
    doc.compressed = !isVersion(kDocV200) && doc.info[kInfoPageSetup + kSetupCompress] != 0;
    const PageSetup fileSetup = unpackPageSetup(std::span(doc.info).subspan(kInfoPageSetup, kPageSetupSize));
    if (v300 && g_docFile.revision > kFormatRevision && mode != kLoadSilent)
        showDocFileNotice("현재 큐엘 3.0보다 높은 판에서 작성된 파일입니다."_jh, help_topic::kLaterVersion, 0);
    doc.relayout = mode == kLoadOpen && (fileSetup.blockFlag != 0 || g_docFile.revision > kFormatRevision);
    const bool docReadOnly = v300 && fileSetup.readOnly == 1;

    if (doc.passwordWord == 0) {
        g_docCipher.level = kProtectNone;
    } else {
        if (mode == kLoadSilent) {
            closeInFile();
            return 0;
        }
        g_docCipher.level =
            v300 && g_docFile.revision >= 1
                ? (doc.passwordWord == kPasswordWordEnciphered ? kProtectEnciphered : kProtectEncipheredOld)
                : kProtectScrambled;
        const off_t bodyStart = kExtraBlocksOffset + doc.extraLength;
        bool passed;
        if (knownPassword) {
            std::copy_n(knownPassword, kPasswordCapacity, doc.password.text.begin());
            passed = checkKnownPassword(doc, knownPassword, fd, bodyStart) || (setError(kErrBadPassword), false);
        } else {
            passed = askDocPassword(doc.password, doc.passwordWord, fd, bodyStart);
        }
        if (!passed) {
            closeInFile();
            return 0;
        }
    }

    showDocFileStatus(mode == kLoadStyles   ? " 스타일읽기... "_jh
                      : mode == kLoadInsert ? " 끼워넣기... "_jh
                                            : " 불러오기... "_jh);
    if (!readDocBodyHead(doc)) {
        closeInFile();
        return 0;
    }
    if (mode == kLoadStyles) {
        if (!closeInFile())
            return damaged(), 0;
        for (int i = 0; i < g_docFile.fileStyles.count; ++i)
            addStyle(window, g_docFile.fileStyles.styles[i], kAddStyleCarry);
        setDocModified(kDocModified);
        return g_errorState.code == kErrNone ? 1 : 0;
    }

    const ParaNode* before = mode == kLoadInsert ? g_editState.cursorPara : nullptr;
    bool read = readParaRing(before, &doc.ring);
    if (read)
        checkMissingFonts();
    if (read && v300)
        read = readEmbeddedData(doc, name);
    if (!closeInFile() && g_errorState.code == kErrNone)
        setError(kErrDamagedCompressed);
    if (!read || g_errorState.code != kErrNone)
        return 0;

    if (mode == kLoadInsert) {
        if (doc.ring)
            swapInInserted(doc, window);
        return g_errorState.code == kErrNone ? 1 : 0;
    }
    if (!doc.ring) {
        doc.ring = newParaRing();
        if (!doc.ring)
            return 0;
        setParaShape(doc.ring, g_docFile.fileStyles.styles[0].paraShape);
        doc.ring->charShape = g_docFile.fileStyles.styles[0].charShape;
    }
    swapInOpened(doc, window);
    DocSlot& slot = curDocSlot();
    // Lines the file holds that do not account for the text would show each paragraph cut to its
    // first line: the document is laid out again.
    if (mode == kLoadOpen)
        walkNestedTexts(
            slot.paraList, [&doc](const ParaNode* para) { doc.relayout = doc.relayout || !linesCoverText(para); },
            [](const TextCode*) {});
    if (foreignTag)
        slot.foreignExt = std::string(".") + foreignTag;
    const int flags = (g_docFile.docCodeMask & kRefreshCodesMask) ? kPassRefreshDates : 0;
    refreshCodes(slot.paraList, flags, kTextTopLevel, 0);
    if (doc.relayout)
        relayoutDoc();
    slot.modified = kDocSaved;
    slot.notWritable = notWritable && !docReadOnly;
    slot.readOnly = docReadOnly || notWritable;
    setReadOnlyMode(slot.readOnly);
    if (slot.notWritable && !noNotice)
        setNotice(kNoticeReadOnly);
    return g_errorState.code == kErrNone ? 1 : 0;
}

} // namespace

int loadDocFile(const char* name, int mode) {
    const bool noNotice = mode & kLoadNoReadOnlyNotice;
    mode &= ~kLoadNoReadOnlyNotice;
    const bool recovering = mode == kLoadRecover;
    if (recovering)
        mode = kLoadOpen;
    const int keptLevel = g_docCipher.level;
    resetDocFileState();
    g_docFile.loadMode = mode;
    g_docFile.inserting = mode == kLoadInsert;
    const int result = loadFile(name, mode, noNotice, nullptr, nullptr);
    if (mode != kLoadOpen && mode != kLoadSilent)
        g_docCipher.level = keptLevel;
    if (result && mode == kLoadOpen && !recovering) {
        std::string full = name;
        makeFullPath(full);
        addToHistory(full, kHistoryClosed);
    }
    endDocCipher();
    resetDocFileState();
    showDocFileStatus(nullptr);
    return result;
}

} // namespace qel
