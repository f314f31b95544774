/*
 * Writes the current window's document to the output stream in the layout that g_docFile.version
 * names, so the version must be set before any of this runs. writeDocBody drives the work: the
 * head comes first, then one record for each paragraph, an empty closing record and, for some
 * modes, the embedded data. writeDocHead also sets g_docCipher, which the paragraph writer reads
 * to decide on scrambling, so no paragraph may go out before it. Lengths and positions are counted
 * in units of the output, which differ from those in memory where a version lacks a code or stores
 * it in another size. A false return stops the whole save.
 */
#include "storage/doc_encoder.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/font_name_lists.h"
#include "core/office_services.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_stream.h"
#include "core/payload_transfer.h"
#include "core/shape_pool.h"
#include "core/style_table.h"
#include "objects/frame_obj.h"
#include "render/fonts/font_manager.h"
#include "storage/codec.h"
#include "storage/config.h"
#include "storage/doc_convert.h"
#include "storage/doc_format.h"
#include "storage/doc_password.h"
#include "storage/doc_records.h"
#include "storage/doc_stream.h"
#include "storage/doc_writer.h"
#include "storage/typed_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qel {

using namespace literals;

// The payload's length in its control-code header: defined with the payload transfer.
uint32_t getPayloadFileLength(const TextCode* code);

namespace {

constexpr uint16_t kEndOfText = 0x1A;
constexpr int kErrExtraBlocksTooLong = kErrParaTooLong;

bool isVersion(int version) {
    return g_docFile.version == version;
}

bool writeWord(uint16_t value) {
    return writeOutWord(value);
}

// The shape is written out in full, because an index into the shape pool has no meaning in a file.
bool writeCharShapeOut(int index) {
    const CharShape& shape = getCharShape(index);
    if (isVersion(kDocV200)) {
        const auto packed = packCharShapeV200(shape);
        return writeOutBytes(packed.data(), packed.size());
    }
    const auto packed = packCharShape(shape);
    return writeOutBytes(packed.data(), packed.size());
}

// The tab set goes into the same record, since the file has no separate table that an index could
// refer to.
bool writeParaShapeRec(int index) {
    const ParaShape& shape = getParaShape(index);
    const auto packed = packParaShape(shape, getTabSet(shape.tabSet));
    return writeOutBytes(packed.data(), packed.size());
}

// The units a character or code takes in the output; 0 for codes the version lacks.
int getOutLength(TextCode unit) {
    return isCtrlCode(unit) ? getCodeLengthIn(g_docFile.version, unit) : 1;
}

// Character codes the older layouts hold elsewhere: five symbols of the Latin range and the two
// symbol pages that changed places.
TextCode toV200Char(TextCode unit) {
    // Indexed by unit - 129, so 131 gives 0x3067 and 133 gives 0x3066. The values are not in
    // ascending order and must not be sorted.
    static constexpr TextCode kMoved[] = {0x3062, 0x3063, 0x3067, 0x3068, 0x3066};
    if (unit >= 129 && unit <= 133)
        return kMoved[unit - 129];
    return swapSymbolPagesV200(unit);
}

// Built from the text and not taken from the node, so that a code the output version lacks sets no
// bit. The last unit is left out of the walk.
uint32_t getOutCodeMask(const ParaNode* node) {
    uint32_t mask = 0;
    const TextCode* text = paraText(node);
    // Stepping by whole codes keeps a code's inner units from being mistaken for codes.
    for (int i = 0; i < node->length - 1; i += getCodeLength(text[i]))
        if (isCtrlCode(text[i]) && text[i] != kParaEndCode && getOutLength(text[i]) > 0)
            mask |= 1u << text[i];
    return mask;
}

// Version 3.00 protects the whole stream with a cipher instead, so its units are written as they
// are.
bool scramblesText() {
    return !isVersion(kDocV300) && g_docCipher.level == kProtectScrambled;
}

// The units of a code as the output version holds them.
void makeOutCodeUnits(const TextCode* code, std::vector<TextCode>& units) {
    // The code must have a nonzero output length, because units.back() needs an element; writePara
    // skips the others first.
    const int kind = code[0];
    const int length = getOutLength(code[0]);
    // Copies no more than the code holds in memory. If the output form is longer, the resize below
    // fills the rest with zeros; if it is shorter, the tail is cut.
    units.assign(code, code + std::min<int>(length, CtrlCodeLengths[kind]));
    units.resize(static_cast<std::size_t>(length), 0);
    // A payload's handle means nothing outside this run of the program.
    if (hasPayload(kind)) {
        units[1] = 0;
        units[2] = 0;
    }
    if (isVersion(kDocV200)) {
        if (kind == kCodePageNumPos) {
            // Folds the position into 0 to 2, so 5 is written as 2.
            units[2] = static_cast<TextCode>(code[2] % 3);
        } else if (kind == kCodeMergeField) {
            units[1] = static_cast<TextCode>(getMergeFieldNumberV200(code));
        } else if (kind == kCodeOutline) {
            // Styles 1 to 5 become 0 to 4 and all others 0, while the high byte is kept: 0x0203
            // becomes 0x0202 and 0x0207 becomes 0x0200.
            const int style = code[2] & 0xFF;
            const int lowered = style >= 1 && style <= 5 ? style - 1 : 0;
            units[2] = static_cast<TextCode>((code[2] & 0xFF00) | lowered);
        }
    }
    // A code ends with its own number. This is set last, since cutting or zero filling has left
    // something else there.
    units.back() = static_cast<TextCode>(kind);
}

} // namespace

// Measures the output first, because the head needs the final length, then writes the head, the
// shapes, the line records, the shape flags and the text, in that order. All these parts must
// agree on which codes are left out.
bool writePara(const ParaNode* node, bool notFirst) {
    const TextCode* text = paraText(node);
    const int length = node->length;
    // Output index of each unit: line starts and the scrambling count units of the output.
    std::vector<int> outAt(static_cast<std::size_t>(length) + 1, 0);
    int out = 0;
    for (int i = 0; i < length;) {
        // The limit keeps a code that is cut off at the paragraph's end from running past the
        // arrays.
        const int units = std::min(getCodeLength(text[i]), length - i);
        // Every unit of a code maps to the code's output start. If a four-unit code at index 2 is
        // left out, indexes 2 to 5 and the character after it at 6 all map to 2.
        for (int k = 0; k < units; ++k)
            outAt[static_cast<std::size_t>(i + k)] = out;
        out += getOutLength(text[i]);
        i += units;
    }
    // The extra entry serves a line that starts at the very end of the text.
    outAt[static_cast<std::size_t>(length)] = out;

    ParaHead head;
    // Compares with the previous node, so notFirst may be true only if that node's record was
    // written just before. When the shapes match, the paragraph shape is left out below.
    head.sameShape = notFirst && node->prev->paraShape == node->paraShape;
    head.length = static_cast<uint16_t>(out);
    head.lineCount = static_cast<uint16_t>(node->lineCount);
    // Must agree with the test of paraShapes below, or the head would announce shape flags that do
    // not follow.
    head.perCharShapes = node->shapeOffset != 0;
    head.flags = node->flags;
    head.codeMask = getOutCodeMask(node);
    // writeStyleTable cuts the table at the same limit, so a style beyond it would point at
    // nothing and becomes style 0.
    head.style = isVersion(kDocV200) && node->style >= kMaxStylesV200 ? 0 : node->style;
    const auto packedHead = packParaHead(head);
    if (!writeOutBytes(packedHead.data(), packedHead.size()) || !writeCharShapeOut(node->charShape))
        return false;
    if (!head.sameShape && !writeParaShapeRec(node->paraShape))
        return false;

    for (int line = 0; line < node->lineCount; ++line) {
        const LineRec& rec = *getLineRec(node, line);
        // Keeps a stale line start from indexing outside outAt.
        const int start = std::clamp<int>(rec.start, 0, length);
        const int16_t fields[kLineRecStoredWords] = {
            static_cast<int16_t>(isVersion(kDocV300) ? rec.start : outAt[static_cast<std::size_t>(start)]),
            rec.justifyExtra,
            rec.tallest,
            rec.y,
            rec.leftStart,
            rec.leftLimit,
            rec.rightLimit};
        for (int16_t field : fields)
            if (!writeWord(static_cast<uint16_t>(field)))
                return false;
    }

    if (const int16_t* shapes = paraShapes(node)) {
        // The first unit has no predecessor. Without this flag an opening shape of 0 would equal
        // the initial `last`, and its shape record would never be written.
        bool first = true;
        int16_t last = 0;
        for (int i = 0; i < length;) {
            const int units = std::min(getCodeLength(text[i]), length - i);
            // Version 3.00 compares every unit with the one before; the older layouts give a
            // code one flag for its first unit and flags of 1 for the rest.
            const int flagged = isVersion(kDocV300) ? units : getOutLength(text[i]);
            // One byte goes out for each output unit: 1 repeats the last shape, 0 is followed by a
            // full one. Shapes 5, 5, 9 give 0 with shape 5, then 1, then 0 with shape 9. A code
            // left out of the output gets no flag, which keeps the flags in step with head.length.
            for (int k = 0; k < flagged; ++k) {
                const int16_t shape = shapes[isVersion(kDocV300) ? i + k : i];
                const uint8_t same = !first && (k > 0 && !isVersion(kDocV300) ? true : shape == last);
                if (!writeOutBytes(&same, 1) || (!same && !writeCharShapeOut(shape)))
                    return false;
                first = false;
                last = shape;
            }
            i += units;
        }
    }

    std::vector<TextCode> units;
    for (int i = 0; i < length;) {
        const TextCode unit = text[i];
        const int codeLength = std::min(getCodeLength(unit), length - i);
        // Scrambling depends on the position in the output, not in memory.
        const int outIndex = outAt[static_cast<std::size_t>(i)];
        i += codeLength;
        if (!isCtrlCode(unit)) {
            TextCode value = isVersion(kDocV200) ? toV200Char(unit) : unit;
            // Done after the version 2.00 mapping, on the value as stored: 0x41 at output index 3
            // passes 0x42 to scrambleCode.
            if (scramblesText())
                value = scrambleCode(static_cast<uint16_t>(outIndex ^ value));
            if (!writeWord(value))
                return false;
            continue;
        }
        if (getOutLength(unit) == 0)
            continue;
        // The index has already moved on, so step back to the code's first unit.
        const TextCode* code = text + i - codeLength;
        // These codes go out as a short head with the payload's length, then the payload. The
        // length is written first and must match what writeCodePayload produces.
        if (isVersion(kDocV300) && isHeaderFormCode(unit)) {
            const auto codeHead = packCtrlCodeHead(unit, getPayloadFileLength(code));
            if (!writeOutBytes(codeHead.data(), codeHead.size()) || !writeCodePayload(code))
                return false;
            continue;
        }
        makeOutCodeUnits(code, units);
        // Only the first unit is scrambled; the arguments and the closing unit stay plain.
        if (scramblesText())
            units[0] = scrambleCode(static_cast<uint16_t>(outIndex ^ units[0]));
        for (TextCode value : units)
            if (!writeWord(value))
                return false;
        if (hasPayload(unit) && !writeCodePayload(code))
            return false;
    }
    // An error set along the way fails the paragraph even if each write reported success.
    return g_errorState.code == kErrNone;
}

bool writeDocEnd(bool native) {
    if (!native)
        return writeWord(kEndOfText);
    // A paragraph head and character shape of zeros, so a record of length 0, ends the list. Its
    // size follows the version's character shape, as for a real paragraph.
    const std::size_t size = kParaHeadSize + (isVersion(kDocV200) ? kCharShapeSizeV200 : kCharShapeSize);
    const std::array<uint8_t, kParaHeadSize + kCharShapeSize> zeros{};
    return writeOutBytes(zeros.data(), size);
}

namespace {

// The reader refuses a text of more paragraphs than 16-bit numbers count: such a file would never
// open again, so none is written. False with the error set for a text of `count` paragraphs.
bool paraCountFits(int count) {
    if (count <= kMaxRingParas)
        return true;
    char text[kErrorTextSize];
    std::snprintf(text, sizeof text, "문단이 %d개를 넘는 문서는 저장할 수 없습니다."_jh, kMaxRingParas);
    setCustomError(text);
    return false;
}

} // namespace

// A null ring writes just the closing record. The first paragraph is passed as such because its
// prev is the ring's last one, which has not been written yet.
bool writeParaList(const ParaNode* ring) {
    if (!paraCountFits(countRingParas(ring)))
        return false;
    if (ring) {
        const ParaNode* para = ring;
        do {
            if (!writePara(para, para != ring))
                return false;
            para = para->next;
        } while (para != ring);
    }
    return writeDocEnd(true);
}

namespace {

bool writeFontTables() {
    const int groups = isVersion(kDocV200) ? kScriptGroupsV200 : kScriptGroups;
    for (int group = 0; group < groups; ++group) {
        const int count = getFontCount(group);
        if (!writeWord(static_cast<uint16_t>(count)))
            return false;
        for (int font = 0; font < count; ++font) {
            // Each name fills a fixed field: a longer one is cut to kFontNameSize and the
            // remaining bytes stay zero.
            std::array<char, kFontNameBytes> name{};
            std::string family = getFontName(font, group);
            if (isVersion(kDocV200) && group == 1 && family == "필기"_jh)
                family += "체"_jh;
            std::memcpy(name.data(), family.data(), std::min(family.size(), kFontNameSize));
            if (!writeOutBytes(name.data(), name.size()))
                return false;
        }
    }
    return true;
}

bool writeStyleTable() {
    const StyleTable& styles = curStyleTable();
    // writePara relies on this same limit when it replaces higher style numbers with 0.
    const int count = isVersion(kDocV200) ? std::min(styles.count, kMaxStylesV200) : styles.count;
    if (!writeWord(static_cast<uint16_t>(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const StyleRec& style = styles.styles[static_cast<std::size_t>(i)];
        if (!writeOutBytes(style.name.data(), kStyleNameBytes) || !writeCharShapeOut(style.charShape) ||
            !writeParaShapeRec(style.paraShape))
            return false;
    }
    return true;
}

// A style file is never protected, even when the document has a password.
bool hasPassword(int mode) {
    return mode != kSaveStyles && curDocSlot().pageSetup.passwordMarker != 0;
}

// The information blocks read with the document, as they came, less the bookmark or
// cross-reference block when the window writes its own.
std::vector<uint8_t> keptBlocksBesides(const std::vector<uint8_t>& blocks, bool ownBookmarks, bool ownTargets) {
    if (!ownBookmarks && !ownTargets)
        return blocks;
    std::vector<uint8_t> kept;
    for (std::size_t at = 0; at + kInfoBlockHeadSize <= blocks.size();) {
        const uint16_t id = loadLe16(&blocks[at]);
        // The stored length leaves out the block's own head. The end is limited to the buffer, so
        // a length that is too large copies just what is there.
        const std::size_t end = std::min(blocks.size(), at + kInfoBlockHeadSize + loadLe16(&blocks[at + 2]));
        const bool replaced = (ownBookmarks && id == kInfoBlockBookmarks) || (ownTargets && id == kInfoBlockRefTargets);
        if (!replaced)
            kept.insert(kept.end(), blocks.begin() + static_cast<long>(at), blocks.begin() + static_cast<long>(end));
        at = end;
    }
    return kept;
}

} // namespace

bool writeDocHead(int mode, int kind, bool compressAllowed) {
    DocSlot& slot = curDocSlot();
    const bool v300 = isVersion(kDocV300);
    const bool isBlock = mode == kSaveBlock;
    const bool protect = hasPassword(mode);
    uint16_t hash = 0;
    // The cipher state is global, so an unprotected save must clear what an earlier document left
    // in it.
    if (!protect) {
        g_docCipher.level = kProtectNone;
        g_docCipher.hash = 0;
        g_docCipher.scrambleKey = 0;
    } else if (v300) {
        // The slot's marker and block flag supply the hash and key here; both fields get other
        // values in the setup written below.
        g_docCipher.level = kProtectEnciphered;
        g_docCipher.hash = slot.pageSetup.passwordMarker;
        g_docCipher.scrambleKey = slot.pageSetup.blockFlag;
    } else {
        g_docCipher.level = kProtectScrambled;
        hash = hashPassword(slot.password.text.data());
        // A marker of 0 means no password, so a hash of 0 cannot be stored and the save is
        // refused.
        if (hash == 0)
            return setError(kErrBadPassword), false;
    }
    const FileSig& sig = FileSigTable[static_cast<std::size_t>(kind)];
    if (!writeOutBytes(sig.data(), kFileSigSize))
        return false;

    std::array<uint8_t, kInfoBlockSize> info{};
    const EditState& state = g_editState;
    // The cursor is kept only while the main text is being edited; otherwise both fields stay
    // zero. The comparison depends on the numeric order of the save modes.
    if (mode <= kSaveV200 && g_docWindows.editCtx == kEditMainText && state.cursorPara) {
        storeLe16(&info[kInfoCursorPara], state.cursorPara->number);
        storeLe16(&info[kInfoCursorPos], static_cast<uint16_t>(state.cursorIndex));
    }
    // A password turns compression on even if the setting is off, but version 2.00 is never
    // compressed, nor is a stream that already has a codec.
    const bool compress = compressAllowed && mode != kSaveV200 && (g_config.get(cfg::kCompress) || protect) &&
                          g_docStream.codec == StreamCodec::None;
    // A copy, so that changes meant for the file do not reach the open document.
    PageSetup setup = slot.pageSetup;
    setup.compress = compress ? 1 : 0;
    setup.readOnly = v300 && mode == kSaveDoc && setup.readOnly ? 1 : 0;
    setup.passwordMarker = !protect ? 0 : v300 ? kPasswordWordEnciphered : hash;
    setup.blockFlag = isBlock && !isVersion(kDocV200) ? 1 : 0;
    // A saved block stands alone: its numbering starts at 1 and it names no following document.
    if (isBlock) {
        setup.continuePageNumbers = 0;
        setup.continueFootnoteNumbers = 0;
        setup.nextDoc[0] = 0;
        setup.firstPageNumber = 1;
        setup.firstFootnoteNumber = 1;
    }
    // Kinds 1 to 7 become 0 to 6 and anything else 7, so 3 is written as 2 and 0 as 7.
    if (isVersion(kDocV200))
        setup.paperKind = setup.paperKind >= 1 && setup.paperKind <= 7 ? static_cast<uint8_t>(setup.paperKind - 1) : 7;
    const auto packedSetup = packPageSetup(setup);
    std::copy(packedSetup.begin(), packedSetup.end(), info.begin() + kInfoPageSetup);
    info[kInfoRevision] = v300 ? kFormatRevision : 0;

    // The sizes are worked out before anything is written, because the information block states
    // their total ahead of the blocks themselves.
    const bool withBlocks = (mode == kSaveDoc || mode == kSaveV210 || isBlock) && !isVersion(kDocV200);
    const int window = g_docWindows.curWin;
    const int bookmarkSize = withBlocks ? getBookmarkBlkSize(window, isBlock) : 0;
    const int targetSize = withBlocks ? getRefTargetBlkSize(window, isBlock) : 0;
    const std::vector<uint8_t> kept = withBlocks && !isBlock
                                          ? keptBlocksBesides(slot.keptInfoBlocks, bookmarkSize > 0, targetSize > 0)
                                          : std::vector<uint8_t>{};
    const std::size_t keptSize = kept.size();
    const std::size_t extra = static_cast<std::size_t>(bookmarkSize + targetSize) + keptSize;
    // The total is stored in 16 bits, so 65535 bytes is the most that fits.
    if (extra > 0xFFFF)
        return setError(kErrExtraBlocksTooLong), false;
    storeLe16(&info[kInfoExtraLength], static_cast<uint16_t>(extra));
    if (!writeOutBytes(info.data(), info.size()))
        return false;

    std::array<uint8_t, kSummaryBytes> summary{};
    for (int line = 0; line < kSummaryLines; ++line)
        for (int unit = 0; unit < kSummaryLineUnits; ++unit)
            storeLe16(&summary[2 * static_cast<std::size_t>(line * kSummaryLineUnits + unit)],
                      slot.summary.lines[line][unit]);
    if (!writeOutBytes(summary.data(), summary.size()))
        return false;
    if (bookmarkSize > 0 && !writeBookmarkBlk(window, isBlock, bookmarkSize))
        return false;
    if (targetSize > 0 && !writeRefTargetBlk(window, isBlock, targetSize))
        return false;
    if (keptSize > 0 && !writeOutBytes(kept.data(), keptSize))
        return false;
    // Starts only after the signature, information block, summary and extra blocks, which
    // therefore stay uncompressed; the flag that announces compression is among them.
    if (compress && !startStreamCodec(false))
        return false;
    // Started after the codec and before the fonts. The scrambled level starts no cipher here, as
    // writePara handles it unit by unit.
    if (g_docCipher.level == kProtectEnciphered && !startDocCipher(slot.password.text.data()))
        return false;
    return writeFontTables() && writeStyleTable() && g_errorState.code == kErrNone;
}

// Writes the pictures, the link records and the slot's data file, then an end mark.
bool writeEmbeddedData(const char* name, int) {
    for (const EmbeddedPictureRef& ref : g_docFile.pictures) {
        const char* path = ref.picture->fileName.data();
        // Only a temporary file of the program itself is embedded; any other path is treated as a
        // missing file.
        const int fd = isOwnTempFile(path) ? openFile(path, O_RDONLY | O_CLOEXEC) : -1;
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < 0 ||
            static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFu - kEmbeddedPictureHead) {
            if (fd >= 0)
                ::close(fd);
            return setError(kErrFileMissing), false;
        }
        // The stored length counts the picture's head and data but not the eight bytes of tag and
        // length, which is why the size check above leaves room for the head.
        std::array<uint8_t, 8 + kEmbeddedPictureHead> head{};
        storeLe32(head.data(), kEmbeddedPicture);
        storeLe32(head.data() + 4, static_cast<uint32_t>(info.st_size + static_cast<off_t>(kEmbeddedPictureHead)));
        std::memcpy(head.data() + 8, ref.name.data(), kEmbeddedNameBytes);
        bool written = writeOutBytes(head.data(), head.size());
        std::vector<uint8_t> piece(kEmbeddedPiece);
        uint64_t left = static_cast<uint64_t>(info.st_size);
        while (written && left > 0) {
            const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(left, piece.size()));
            // A short read is a failure, because the length already written promises the full
            // size.
            written = readFd(fd, piece.data(), take) == static_cast<long>(take) && writeOutBytes(piece.data(), take);
            left -= take;
        }
        ::close(fd);
        if (!written) {
            // An error set by a failed write is kept; a short read may have set none.
            if (g_errorState.code == kErrNone)
                setError(kErrFileMissing);
            return false;
        }
    }
    if (!saveLinkRecs(name))
        return false;
    const std::string& dataFile = curDocSlot().dataFileName;
    // Copied byte for byte, with no tag or length added in front.
    if (!dataFile.empty()) {
        const int fd = openFile(dataFile, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::vector<uint8_t> piece(kEmbeddedPiece);
        long got = 0;
        bool written = true;
        while (written && (got = readFd(fd, piece.data(), piece.size())) > 0)
            written = writeOutBytes(piece.data(), static_cast<std::size_t>(got));
        ::close(fd);
        if (!written || got < 0)
            return g_errorState.code == kErrNone ? (setError(kErrDiskFull), false) : false;
    }
    // An empty tag and length close the list.
    const std::array<uint8_t, 8> end{};
    return writeOutBytes(end.data(), end.size());
}

bool writeDocBody(int mode, int kind, const char* docName) {
    // Fonts and styles are the last part of the head, so a style file is complete here; `kind` is
    // not used.
    if (mode == kSaveStyles)
        return writeDocHead(kSaveStyles, kFileKindStyleV300, false);
    if (!writeDocHead(mode, kind, true))
        return false;
    const DocSlot& slot = curDocSlot();
    ParaNode* first = slot.paraList;
    // The list is a ring, so the paragraph before the first is the last.
    ParaNode* last = slot.paraList ? slot.paraList->prev : nullptr;
    if (mode == kSaveBlock) {
        first = g_editState.blockStartPara;
        last = g_editState.blockEndPara;
    }
    if (!first || !last)
        return setError(kErrNotFound), false;
    int count = 1;
    // Counts both ends, so a single paragraph gives 1. The limit also stops the walk if `last`
    // cannot be reached from `first`.
    for (const ParaNode* para = first; para != last && count <= kMaxRingParas; para = para->next)
        ++count;
    if (!paraCountFits(count))
        return false;
    // The end is tested after writing, so that `last` is included and a single paragraph is
    // written once.
    for (ParaNode* para = first;; para = para->next) {
        updateCodeMask(para);
        if (!writePara(para, para != first))
            return false;
        if (para == last)
            break;
    }
    if (!writeDocEnd(true))
        return false;
    // The other modes end with the closing record.
    if ((mode == kSaveDoc || mode == kSaveBlock) && !writeEmbeddedData(docName, mode))
        return false;
    // The codec must be ended first, so that the check block follows the complete body.
    if (hasPassword(mode) && isVersion(kDocV300))
        return endStreamCodec(false) && writeCheckBlock();
    return true;
}

} // namespace qel
