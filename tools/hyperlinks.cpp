/*
 * Follows the links of hypertext buttons, keeps the way back, and converts links to and from the
 * records stored with a document. followLink finds the target file, pushes the present place on
 * the back stack, opens the document through a hook, goes to the bookmark and may start the link's
 * macro; goLinkBack pops that place and returns to it. saveLinkRecs and loadLinkRecs go through
 * g_docFile.linkBoxes in order, with targets made relative to the saved file and absolute again on
 * loading. g_links holds the back stack, the hooks, the macro being played and the flags shared by
 * these steps.
 */
#include "tools/hyperlinks.h"

#include "base/error_state.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "base/path_text.h"
#include "base/text_bytes.h"
#include "core/bridge/editor_services.h"
#include "core/code_edit.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/search.h"
#include "objects/table_ctx.h"
#include "storage/doc_format.h"
#include "storage/doc_stream.h"
#include "storage/file_names.h"
#include "storage/record_layout.h"
#include "tools/bookmarks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace qel {

using namespace literals;

const char* const kDocStartBookmark = "[문서의 처음]"_jh;

LinkState g_links;

void resetLinkState() {
    g_links = LinkState{};
}

namespace {

constexpr char kUrlBookmark[] = "[HTML]";

template <class Array>
std::span<uint8_t> bytesOf(Array& array) {
    // The size counts elements, so this suits arrays of one-byte elements.
    return std::span(reinterpret_cast<uint8_t*>(array.data()), array.size());
}

template <class Array>
std::span<const uint8_t> bytesOf(const Array& array) {
    return std::span(reinterpret_cast<const uint8_t*>(array.data()), array.size());
}

std::string targetOf(const LinkRec& link) {
    // The bounded length copes with a target that fills its array without a closing zero.
    return std::string(link.target.data(), strnlen(link.target.data(), link.target.size()));
}

void setTarget(LinkRec& link, const std::string& target) {
    link.target.fill(0);
    // Longer targets are cut so that the last byte stays zero.
    std::copy_n(target.begin(), std::min<std::size_t>(target.size(), kLinkTargetSize - 1), link.target.begin());
}

std::string docDir(std::string_view docName) {
    const std::string dir = std::filesystem::path(docName).parent_path().string();
    // "/d/a.doc" gives "/d/", "/a.doc" gives "/", and a bare "a.doc" gives an empty directory.
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

std::string curDocDir() {
    return docDir(curDocSlot().fileName);
}

bool sameBookmarkName(const LinkRec& link, const char* johab) {
    std::array<TextCode, kLinkBookmarkCodes> name{};
    bytesToWstr(johab, name.data(), static_cast<int>(name.size()));
    // Whole arrays are compared, so the units after the name must be zero on both sides.
    return link.bookmark == name;
}

// The target as the file of the record written beside `docName`: relative to its directory when
// that fits the record, else absolute; false when neither fits.
bool relativeTarget(LinkRec& link, std::string_view docName) {
    std::string target = targetOf(link);
    // No target means a place in the same document, which needs no path.
    if (target.empty())
        return true;
    std::string absolute = target;
    // The target is first resolved from the current document's directory and then made relative to
    // that of the file being written, since the two may differ.
    makeAbsPath(absolute, curDocDir(), 4096);
    std::string relative = absolute;
    makeRelPath(relative, docDir(std::filesystem::absolute(docName).string()), 4096);
    // Strictly less, which leaves a byte for the closing zero.
    if (relative.size() < kLinkTargetSize)
        return setTarget(link, relative), true;
    if (absolute.size() < kLinkTargetSize)
        return setTarget(link, absolute), true;
    return false;
}

// The codes of a link's bookmark name.
int nameLength(const std::array<TextCode, kLinkBookmarkCodes>& name) {
    int n = 0;
    while (n < kLinkBookmarkCodes && name[static_cast<std::size_t>(n)])
        ++n;
    return n;
}

} // namespace

std::array<uint8_t, kLinkRecSize> packLinkRec(const LinkRec& link) {
    LinkRec stored = link;
    if (link.kind == kLinkKindUrl) {
        // A URL record: a zero byte, then the URL; the bookmark names the kind.
        stored.target.fill(0);
        // Moved up by one byte, which costs a place at the end: a URL of up to kLinkTargetSize - 2
        // bytes comes back whole from unpackLinkRec.
        std::copy_n(link.target.begin(), kLinkTargetSize - 1, stored.target.begin() + 1);
        stored.bookmark.fill(0);
        // The literal's closing zero is left out; the fill above already supplies it.
        std::copy(std::begin(kUrlBookmark), std::end(kUrlBookmark) - 1, stored.bookmark.begin());
    }
    std::array<uint8_t, kLinkRecSize> packed{};
    // The shift bytes and the key count are one field of the record, with the count as its last
    // byte.
    std::array<uint8_t, kMacroMaxKeys + 1> shiftAndCount{};
    std::copy(stored.macro.shiftBytes.begin(), stored.macro.shiftBytes.end(), shiftAndCount.begin());
    shiftAndCount[kMacroMaxKeys] = static_cast<uint8_t>(std::clamp<int>(stored.macro.count, 0, kMacroMaxKeys));
    // The order of the puts is the order of the record's fields, and unpackLinkRec must read them
    // in the same order.
    RecordPacker packer(recLayout(kLayoutHyperlinkRec), packed);
    packer.putBytes(bytesOf(stored.target))
        .putWords(stored.bookmark)
        .putBytes(bytesOf(stored.macro.name))
        .putWords(stored.macro.keys)
        .putBytes(shiftAndCount)
        .putDword(static_cast<uint16_t>(stored.trailing));
    return packed;
}

LinkRec unpackLinkRec(const uint8_t* packed) {
    LinkRec link;
    std::array<uint8_t, kMacroMaxKeys + 1> shiftAndCount{};
    RecordUnpacker unpacker(recLayout(kLayoutHyperlinkRec), std::span(packed, kLinkRecSize));
    unpacker.getBytes(bytesOf(link.target));
    unpacker.getWords(link.bookmark);
    unpacker.getBytes(bytesOf(link.macro.name));
    unpacker.getWords(link.macro.keys);
    unpacker.getBytes(shiftAndCount);
    // The low 16 bits restore the sign: -1 is packed as 0xFFFF and becomes -1 again.
    link.trailing = static_cast<int16_t>(unpacker.getDword() & 0xFFFF);
    std::copy_n(shiftAndCount.begin(), kMacroMaxKeys, link.macro.shiftBytes.begin());
    // The count comes from the file, so it is limited to the keys the array can hold.
    link.macro.count = std::min<int16_t>(shiftAndCount[kMacroMaxKeys], kMacroMaxKeys);
    link.macro.name.back() = 0;
    link.bookmark.back() = 0;
    link.target.back() = 0;
    // A link within the document also has an empty target, so the bookmark name is needed to tell
    // a URL record apart.
    if (link.target[0] == 0 && sameBookmarkName(link, kUrlBookmark)) {
        // Undoes the shift made in packLinkRec; copying towards the front is allowed for
        // overlapping ranges.
        std::copy(link.target.begin() + 1, link.target.end(), link.target.begin());
        link.target.back() = 0;
        link.bookmark.fill(0);
        link.kind = kLinkKindUrl;
    }
    return link;
}

bool isLinkUsable(const LinkRec& link) {
    return link.bookmark[0] != 0 || link.macro.count > 0;
}

bool urlToPath(std::string& out, const LinkRec& link) {
    std::string url = targetOf(link);
    const std::size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        std::string head = url.substr(0, 8);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
        if (head != "FILE:///")
            return false;
        url = url.substr(7);
    }
    out.clear();
    for (std::size_t i = 0; i < url.size(); ++i) {
        // An anchor in the page ("/#name") is no part of the file's name.
        if ((url[i] == '/' || url[i] == '\\') && i + 1 < url.size() && url[i + 1] == '#')
            break;
        out += url[i] == '|' ? ':' : url[i];
    }
    return !out.empty();
}

bool resolveLinkFile(std::string& out, const LinkRec& link) {
    std::string candidate;
    const bool url = link.kind == kLinkKindUrl;
    // For a plain link the condition itself fills the candidate from the target.
    if (url ? !urlToPath(candidate, link) : (candidate = targetOf(link)).empty()) {
        setErrorFileName(targetOf(link).c_str());
        return setError(kErrFileMissing), false;
    }
    const std::string base = curDocDir();
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string path = candidate;
        makeAbsPath(path, base, 4096);
        if (fileExists(path))
            return out = path, true;
        // A URL may end in a slash: "/d/a.htm/" is also tried as "/d/a.htm".
        if (url && path.size() > 1 && fileExists(path.substr(0, path.size() - 1)))
            return out = path.substr(0, path.size() - 1), true;
        // The second attempt: the file's name alone, in the document's own directory.
        candidate = std::filesystem::path(candidate).filename().string();
    }
    setErrorFileName(targetOf(link).c_str());
    return setError(kErrFileMissing), false;
}

void pushLinkBack() {
    const ParaNode* para = getCursorPara();
    // The paragraph is kept by number, which can be looked up again after the document has been
    // reopened; a pointer could not.
    g_links.backStack.push_back(LinkBackEntry{curDocSlot().fileName, para ? para->number : 0, getCursorIndex()});
}

bool popLinkBack(LinkBackEntry& entry) {
    if (g_links.backStack.empty())
        return false;
    entry = g_links.backStack.back();
    g_links.backStack.pop_back();
    return true;
}

void resetLinkHistory() {
    // While openLinkedDoc is at work the history is kept, or opening a linked document would wipe
    // the way back to the one before it.
    if (!g_links.following)
        g_links.backStack.clear();
}

namespace {

bool openLinkedDoc(const std::string& path) {
    g_links.following = true;
    // Without a hook the document counts as not opened.
    const bool opened = g_links.hooks.openDoc && g_links.hooks.openDoc(path.c_str());
    g_links.following = false;
    return opened;
}

void goDocStart() {
    setCursor(g_editState.curText, 0);
}

// The paragraph of that number in the current text (the last one when there are fewer).
ParaNode* paraByNumber(int number) {
    ParaNode* head = g_editState.curText;
    ParaNode* para = head;
    // Relies on numbers rising along the ring, as it stops at the first larger one.
    for (ParaNode* p = head->next; p != head && p->number <= number; p = p->next)
        para = p;
    return para;
}

} // namespace

bool followLink(BoxObj* box) {
    if (!box || box->boxKind != kBoxHyperText || !box->link || !isLinkUsable(*box->link))
        return false;
    // A copy, because the box and its link belong to the document that opening the target may
    // replace.
    const LinkRec link = *box->link;
    leaveDocSubText(true);
    g_editState.blockMode = kBlockNone;
    bool opened = false;
    if (link.target[0]) {
        std::string path;
        if (!resolveLinkFile(path, link)) {
            // The second try uses the lower-cased name, and is skipped when that changes nothing.
            std::string lowered = targetOf(link);
            lowerFileName(lowered);
            LinkRec lower = link;
            setTarget(lower, lowered);
            if (lowered == targetOf(link) || !resolveLinkFile(path, lower))
                return false;
            // The first try left a missing-file error, which no longer holds once the lower-cased
            // name is found.
            resetErrorState();
        }
        // Pushed before the opening, while the cursor still stands at the link; taken off again if
        // the opening fails.
        pushLinkBack();
        if (!openLinkedDoc(path)) {
            g_links.backStack.pop_back();
            return false;
        }
        opened = true;
    } else {
        pushLinkBack();
    }
    // followLinkAtCursor ignores the key until this is set.
    g_links.followingOn = true;
    const int nameCodes = nameLength(link.bookmark);
    if (nameCodes > 0 && !sameBookmarkName(link, kDocStartBookmark)) {
        if (!goBookmark(link.bookmark.data())) {
            // A missing bookmark is forgiven in a newly opened document, which is then shown from
            // its start. Within the same document the jump fails, and its entry on the back stack
            // goes too.
            if (opened) {
                resetErrorState();
                goDocStart();
            } else {
                g_links.backStack.pop_back();
                return false;
            }
        }
    } else {
        goDocStart();
    }
    // The macro needs the hook's consent and does not start while another is playing.
    if (link.macro.count > 0 && g_macros.mode != kMacroPlaying && g_links.hooks.allowMacro) {
        // One byte more than the name and all zero, so a name that fills its field still ends.
        char name[kMacroNameSize + 1] = {};
        std::copy_n(link.macro.name.begin(), kMacroNameSize, name);
        if (g_links.hooks.allowMacro(name)) {
            // Playing uses the copy in g_links, as the local link is gone when this function
            // returns.
            g_links.playing = link.macro;
            g_macros.repeatCount = 1;
            startMacroPlay(g_links.playing);
        }
    }
    return true;
}

bool followLinkAtCursor() {
    if (!g_links.followingOn)
        return false;
    BoxObj* box = nullptr;
    if (g_docWindows.editCtx == kEditTable) {
        box = g_tableCtx.box;
    } else if (g_docWindows.editCtx == kEditMainText) {
        const TextCode* code = paraText(getCursorPara()) + getCursorIndex();
        box = *code == kCodeBox ? getCodePayload<BoxObj>(code) : nullptr;
    }
    if (!box || box->boxKind != kBoxHyperText || !box->link)
        return false;
    // The button takes the key whether or not its link leads anywhere.
    followLink(box);
    return true;
}

bool goLinkBack() {
    LinkBackEntry entry;
    if (!popLinkBack(entry))
        return false;
    g_editState.blockMode = kBlockNone;
    // The document is not opened again when the entry lies in the current one.
    if (entry.fileName != curDocSlot().fileName && !openLinkedDoc(entry.fileName))
        return false;
    leaveDocSubText(true);
    ParaNode* para = paraByNumber(entry.paraNumber);
    // The paragraph may have become shorter since, so the index is held to its last unit at most.
    setCursor(para, std::clamp(entry.index, 0, para->length - 1));
    return true;
}

bool saveLinkRecs(const char* docName) {
    std::size_t links = 0;
    for (const BoxObj* box : g_docFile.linkBoxes)
        links += box->link != nullptr;
    // Without links no block is written, not even its head.
    if (links == 0)
        return true;
    // The records are packed before the first byte goes out, so a name that is too long leaves no
    // partial block behind.
    std::vector<std::array<uint8_t, kLinkRecSize>> records;
    for (const BoxObj* box : g_docFile.linkBoxes) {
        if (!box->link)
            continue;
        // A copy is made relative; the link in the open document keeps its target.
        LinkRec stored = *box->link;
        if (stored.kind != kLinkKindUrl && !relativeTarget(stored, docName ? docName : "")) {
            setCustomError("하이퍼텍스트의 파일 이름이 너무 깁니다."_jh);
            return false;
        }
        records.push_back(packLinkRec(stored));
    }
    uint8_t head[8];
    const uint32_t length = static_cast<uint32_t>(links * kLinkRecSize);
    // Identifier and length go out low byte first: a length of 0x0204 becomes 04 02 00 00.
    for (int k = 0; k < 4; ++k) {
        head[k] = static_cast<uint8_t>(kEmbeddedLinks >> (8 * k));
        head[4 + k] = static_cast<uint8_t>(length >> (8 * k));
    }
    bool written = writeOutBytes(head, sizeof head);
    for (const auto& record : records)
        written = written && writeOutBytes(record.data(), record.size());
    return written;
}

bool loadLinkRecs(const char* docName, uint32_t length) {
    const std::string base = docDir(docName ? std::filesystem::absolute(docName).string() : std::string());
    std::size_t next = 0;
    // The records belong to the buttons by position, so reading ends when either runs out.
    while (length >= kLinkRecSize && next < g_docFile.linkBoxes.size()) {
        std::array<uint8_t, kLinkRecSize> packed{};
        BoxObj* box = g_docFile.linkBoxes[next++];
        if (!readInBytes(packed.data(), packed.size())) {
            // The buttons from here on have no link.
            for (std::size_t i = next - 1; i < g_docFile.linkBoxes.size(); ++i) {
                BoxObj* lost = g_docFile.linkBoxes[i];
                freeMem(lost->link);
                lost->link = nullptr;
                lost->flags &= static_cast<uint8_t>(~kFrameHyperLink);
            }
            return false;
        }
        length -= kLinkRecSize;
        LinkRec record = unpackLinkRec(packed.data());
        if (record.kind != kLinkKindUrl && record.target[0]) {
            std::string target = targetOf(record);
            // Relative targets are resolved from the loaded document's directory, the reverse of
            // relativeTarget.
            makeAbsPath(target, base, kLinkTargetSize);
            setTarget(record, target);
        }
        auto* link = static_cast<LinkRec*>(allocMem(sizeof(LinkRec)));
        if (!link)
            return false;
        // Built in memory from allocMem because links are released with freeMem, which runs no
        // destructor.
        new (link) LinkRec(record);
        freeMem(box->link);
        box->link = link;
        box->boxKind = kBoxHyperText;
    }
    if (length == 0)
        return true;
    // Records past the buttons, or a cut record: skipped.
    skipInBytes(length);
    return false;
}

} // namespace qel
