#include "storage/doc_install.h"

#include "base/byte_order.h"
#include "base/error_state.h"
#include "base/fd_io.h"
#include "base/file_system.h"
#include "base/johab_literal.h"
#include "base/temp_registry.h"
#include "core/bridge/editor_services.h"
#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "core/shape_pool.h"
#include "objects/frame_obj.h"
#include "render/paper_sizes.h"
#include "storage/doc_records.h"
#include "storage/nested_texts.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace qel {

using namespace literals;

namespace {

// Codes whose payload a code pass must renumber or whose date it must refresh after a load.
constexpr uint32_t kRefreshCodesMask = 0x24d00;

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

// Whether a paragraph's stored lines account for its text: every line was laid out for a width
// (it has limits and a height), and the text it holds, blanks at its end aside, ends within its
// right limit. A file saved without a layout pass, or made by another program, fails this.
bool linesCoverText(const ParaNode* para) {
    const auto lineFits = [para](int line, int textWidth) {
        const LineRec& record = *getLineRec(para, line);
        return record.rightLimit > record.leftLimit && record.tallest > 0 &&
               record.leftStart + textWidth <= record.rightLimit + 1;
    };
    const int textEnd = para->length - 1;
    int i = 0;
    for (int line = 0; line < para->lineCount; ++line) {
        const int end =
            line + 1 < para->lineCount ? std::min<int>(getLineRec(para, line + 1)->start, textEnd) : textEnd;
        if (!lineFits(line, getLineTextWidth(para, line, &i, end)))
            return false;
    }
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
    if (g_docFile.version == kDocV200)
        setup.paperKind = setup.paperKind == 7 ? 0 : static_cast<uint8_t>(setup.paperKind + 1);
    if (setup.paperKind > 8) {
        setError(kErrUnsuitablePaper);
        setup = makeDefaultPageSetup();
        doc.relayout = true;
    }
    if (setup.paperKind == 0)
        g_paperState.userPaperSize = {setup.paperWidth, setup.paperLength};
}

void swapInOpened(LoadedDoc& doc, int window) {
    DocSlot& slot = curDocSlot();
    g_docWindows.editCtx = kEditMainText;
    setDocRing(doc.ring);
    doc.ring = nullptr;
    resetBookmarks(window);
    clearRefTargets(window);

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

    resetDocView(slot.paraList);
    resetPageTable();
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

} // namespace

int installStyles(int window) {
    for (int i = 0; i < g_docFile.fileStyles.count; ++i)
        addStyle(window, g_docFile.fileStyles.styles[i], kAddStyleCarry);
    setDocModified(kDocModified);
    return g_errorState.code == kErrNone ? 1 : 0;
}

int installInsertedDoc(LoadedDoc& doc, int window) {
    // Paragraph numbers are 16-bit: a document that would grow past them is left as it was, and
    // what was read is freed with `doc`.
    const ParaNode* into = g_editState.cursorPara ? g_editState.cursorPara : curDocSlot().paraList;
    if (doc.ring && countRingParas(into) + countRingParas(doc.ring) > kMaxRingParas) {
        char text[kErrorTextSize];
        std::snprintf(text, sizeof text, "문단이 %d개를 넘게 되어 끼워 넣지 않았습니다."_jh, kMaxRingParas);
        setCustomError(text);
        return 0;
    }
    if (doc.ring)
        swapInInserted(doc, window);
    return g_errorState.code == kErrNone ? 1 : 0;
}

int installOpenedDoc(LoadedDoc& doc, int window, const OpenedFile& file) {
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
    if (g_docFile.loadMode == kLoadOpen)
        walkNestedTexts(
            slot.paraList, [&doc](const ParaNode* para) { doc.relayout = doc.relayout || !linesCoverText(para); },
            [](const TextCode*) {});
    if (file.foreignTag)
        slot.foreignExt = std::string(".") + file.foreignTag;
    const int flags = (g_docFile.docCodeMask & kRefreshCodesMask) ? kPassRefreshDates : 0;
    refreshCodes(slot.paraList, flags, kTextTopLevel, 0);
    if (doc.relayout)
        relayoutDoc();
    slot.modified = kDocSaved;
    slot.notWritable = file.notWritable && !file.markedReadOnly;
    slot.readOnly = file.markedReadOnly || file.notWritable;
    setReadOnlyMode(slot.readOnly);
    if (slot.notWritable && !file.noReadOnlyNotice)
        setNotice(kNoticeReadOnly);
    return g_errorState.code == kErrNone ? 1 : 0;
}

ParaNode* getNthPara(ParaNode* node, int n) {
    ParaNode* head = g_editState.curText ? g_editState.curText : node;
    for (; node && n > 0 && node->next != head; --n)
        node = node->next;
    return node;
}

} // namespace qel
