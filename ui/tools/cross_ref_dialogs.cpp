/*
 * Inserts and edits cross-reference codes through dialogs and rewrites the references' texts from
 * their targets. A new code is built in a local payload, filled by the dialogs and then handed
 * over through g_editState.pendingCrossRef, so Esc leaves the text as it was. Rewriting is a loop
 * towards a stable state: makeCrossRefs calls walkDoc on the document, and on those chained to it,
 * until a pass returns no flag, because a text of another width can move objects to other pages
 * and so change the numbers again. An error in g_errorState ends the loop early.
 */
#include "ui/tools/cross_ref_dialogs.h"

#include "base/code_conv.h"
#include "base/error_state.h"
#include "base/johab_literal.h"
#include "base/text_bytes.h"
#include "core/bridge/editor_modes.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/code_edit.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/office_services.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "core/para_list.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "render/page_setup.h"
#include "render/print/doc_chain.h"
#include "render/view_services.h"
#include "tools/cross_refs.h"
#include "tools/ref_targets.h"
#include "ui/files/doc_commands.h"
#include "ui/files/file_dialog.h"
#include "ui/screen/status_line.h"
#include "ui/toolkit/editable_list.h"
#include "ui/toolkit/item_menu.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kTargetCells = 36;
constexpr int kShownNameCells = 15;
constexpr int kRefStartBytes = 32;

// A payload's kind is an index into this table, so the order matters: moving a name would give the
// references already stored another number kind.
constexpr const char* kNumberKindNames[] = {"쪽번호"_jh, "각주번호"_jh, "미주번호"_jh, "그림번호"_jh,
                                            "표번호"_jh, "수식번호"_jh, "개요번호"_jh};
constexpr int kNumberKindCount = static_cast<int>(std::size(kNumberKindNames));

// The characters from the cursor on, codes skipped but counted, at most `most` places.
std::array<TextCode, kEditLineCodes> textAtCursor(int most) {
    // The array starts zeroed and the loop stops one short of its size, so the text ends in a zero
    // however much was copied.
    std::array<TextCode, kEditLineCodes> out{};
    const ParaNode* para = getCursorPara();
    if (!para)
        return out;
    const TextCode* text = paraText(para);
    std::size_t n = 0;
    // The paragraph's last code is left out. A control code can take several codes of text, so i
    // moves by its length while places goes up by one: two letters, a control code and a letter
    // use four places and give three letters.
    for (int i = getCursorIndex(), places = 0; i < para->length - 1 && places < most && n + 1 < out.size();
         i += getCodeLength(text[i]), ++places)
        if (!isCtrlCode(text[i]))
            out[n++] = text[i];
    return out;
}

// A target name (external code) as the screen's bytes.
std::string shownName(const char* name) {
    // The name is copied into a zeroed buffer, so the conversion finds a closing zero even when
    // the name fills its bytes completely.
    char bounded[kCrossRefNameSize] = {};
    std::memcpy(bounded, name, kRefTargetNameBytes);
    TextCode wide[kCrossRefNameSize] = {};
    convStrFromExt(bounded, wide, kCrossRefNameSize);
    char bytes[2 * kCrossRefNameSize + 1];
    wstrToBytes(wide, bytes, static_cast<int>(sizeof bytes));
    return bytes;
}

// Asks a target's name, starting from `typed`; false for Esc or an empty name.
bool askTargetName(std::array<TextCode, kEditLineCodes>& typed, std::array<char, kCrossRefNameSize>& name) {
    if (promptInput("참조대상의 이름은?"_jh, kEditWide, static_cast<int>(kRefTargetNameBytes), typed.data(), 0, 0,
                    help_topic::kRefTargetName) == kKeyEscape ||
        typed[0] == 0)
        return false;
    name = {};
    convStrToExt(typed.data(), name.data(), kRefTargetNameBytes + 1);
    return name[0] != 0;
}

// Inserts the pending cross-reference code at the cursor; its data stays the caller's.
bool insertPending(CrossRefPayload& pending) {
    g_editState.pendingCrossRef = pending;
    const bool inserted = insCodeAtCursor(kCodeCrossRef);
    // The global is emptied whether or not the insertion worked, because its data pointer can
    // refer to the local array of insCrossRef, which is gone soon after.
    g_editState.pendingCrossRef = CrossRefPayload{};
    if (inserted) {
        refreshAfterCodeEdit(true);
        invalidateView(kRepaintView, nullptr, 0);
    }
    return inserted;
}

// The directory of the current document as the file dialog's start pattern.
std::string docPattern() {
    const std::string& file = curDocSlot().fileName;
    const std::filesystem::path dir = std::filesystem::path(file).parent_path();
    return file.empty() || dir.empty() ? std::string("*.qel") : (dir / "*.qel").string();
}

} // namespace

bool refTargetChooser(int t, std::array<char, kCrossRefNameSize>& name, uint16_t& kind) {
    EditableList list("참조대상 선택"_jh, "Enter 선택"_jh, kTargetCells, help_topic::kRefTargetChooser, nullptr);
    list.emptyRow = false;
    for (;;) {
        const std::vector<RefTarget>& table = refTargetTable(t);
        std::vector<std::string> rows;
        for (const RefTarget& row : table)
            rows.push_back(shownName(row.name.data()));
        // This extra row has the index table.size(): with five targets, rows 0 to 4 are targets
        // and row 5 asks for a file.
        rows.push_back("- 다른 파일 -"_jh);
        const int chosen = runEditableList(list, rows);
        if (chosen < 0)
            return false;
        if (chosen < static_cast<int>(table.size())) {
            name = table[static_cast<std::size_t>(chosen)].name;
            kind = table[static_cast<std::size_t>(chosen)].kind;
            return true;
        }
        std::string file = docPattern();
        // Esc here goes back to the list as it was, while Esc in the list itself leaves the
        // chooser.
        if (selectFileByExt("참조할 파일"_jh, ".qel", help_topic::kRefTargetChooser, file) == kKeyEscape)
            continue;
        readRefTargetBlk(file, kOtherFileTargets);
        t = kOtherFileTargets;
        // The old position belonged to another table and could lie past the end of the new one.
        list.current = 0;
        list.scrollRow = 0;
    }
}

// Changes go straight into payload, including those made before Esc, so a caller passes a local
// payload or a copy and uses it only when the answer is true.
bool refSettingsDlg(CrossRefPayload& payload) {
    ItemMenu menu("상호참조 설정"_jh, 22, 3, nullptr, help_topic::kRefSettings);
    for (;;) {
        menu.setItem(0, "대상   "_jh + shownName(payload.name.data()).substr(0, kShownNameCells));
        // The remainder keeps the index inside the seven names: a kind of 9 shows name 2, while
        // payload.kind stays 9 until another is picked.
        menu.setItem(1, "종류   "_jh + std::string(kNumberKindNames[payload.kind % kNumberKindCount]));
        menu.setItem(2, "- 완료 - "_jh);
        switch (menu.run()) {
        case 0: {
            std::array<char, kCrossRefNameSize> name{};
            uint16_t kind = 0;
            if (refTargetChooser(g_docWindows.curWin, name, kind)) {
                payload.name = name;
                payload.kind = kind;
            }
            menu.setCurrent(0);
            break;
        }
        case 1: {
            std::vector<std::string> kinds(std::begin(kNumberKindNames), std::end(kNumberKindNames));
            const int chosen = runPickList(nullptr, kinds, nullptr, payload.kind % kNumberKindCount, menu.sideColumn(),
                                           menu.itemRow(1), help_topic::kRefNumberKinds);
            if (chosen >= 0)
                payload.kind = static_cast<uint16_t>(chosen);
            menu.setCurrent(1);
            break;
        }
        case 2:
            if (payload.name[0])
                return true;
            menu.setCurrent(0);
            break;
        default:
            return false;
        }
    }
}

void insCrossRef(int kind) {
    CrossRefPayload pending;
    if (kind == 1) {
        // The reference starts as a question mark followed by zeros. The array has to outlive the
        // insertPending call, since pending.data only points to it.
        std::array<TextCode, kRefStartBytes / 2> text{'?'};
        pending.isReference = 1;
        pending.dataLength = kRefStartBytes;
        pending.data = text.data();
        if (refSettingsDlg(pending))
            insertPending(pending);
        return;
    }
    std::array<TextCode, kEditLineCodes> typed = textAtCursor(static_cast<int>(kRefTargetNameBytes));
    if (!askTargetName(typed, pending.name))
        return;
    // The cursor still stands right before the object here; the kind is read before the new code
    // goes in between.
    pending.kind = refTargetKindAt();
    insertPending(pending);
}

void editCrossRef() {
    ParaNode* para = getCursorPara();
    const int at = getCursorIndex();
    TextCode* code = para ? paraText(para) + at : nullptr;
    auto* payload = code && *code == kCodeCrossRef ? getCodePayload<CrossRefPayload>(code) : nullptr;
    if (!payload) {
        msgBox("참조가 없습니다."_jh, -1, 0, -1);
        return;
    }
    if (payload->isReference) {
        CrossRefPayload copy = *payload;
        if (!refSettingsDlg(copy))
            return;
        // Just the name and the number kind are taken over; the reference's present text and its
        // length stay with the code.
        payload->name = copy.name;
        payload->kind = copy.kind;
    } else {
        std::array<TextCode, kEditLineCodes> typed{};
        convStrFromExt(payload->name.data(), typed.data(), kRefTargetNameBytes + 1);
        std::array<char, kCrossRefNameSize> name{};
        if (!askTargetName(typed, name))
            return;
        // The number kind is that of the object after the code.
        setCursor(para, at + CtrlCodeLengths[kCodeCrossRef]);
        const uint16_t kind = refTargetKindAt();
        setCursor(para, at);
        // The new name is entered before the old one is removed: if it is refused, the table and
        // the code still agree on the old name.
        if (!addRefTarget(g_docWindows.curWin, name.data(), kind))
            return;
        delRefTarget(g_docWindows.curWin, payload->name.data());
        payload->name = name;
        payload->kind = kind;
    }
    refreshAfterCodeEdit(false);
    invalidateView(kRepaintView, nullptr, 0);
}

void browseRefTargets() {
    std::array<char, kCrossRefNameSize> name{};
    uint16_t kind = 0;
    refTargetChooser(g_docWindows.curWin, name, kind);
}

namespace {

// One document's walk of a pass; the relayout the visits asked for follows.
int walkDoc(int pass) {
    if (isPaginationPending())
        paginateUpTo(-1, false);
    const int result = walkCrossRefs(pass, g_editState.curText);
    // A change inside an object needs the layout of the whole document, one in the body just that
    // of the current text. The wider case is tested first because both flags can be set.
    if (result & kRefWidthInObject)
        relayoutDoc();
    else if (result & kRefWidthInText)
        relayoutCurText();
    if (result & (kRefWidthInObject | kRefWidthInText)) {
        resetPageTable();
        paginateUpTo(-1, false);
    }
    return result;
}

// Opens the next document of the walk's chain with its start numbers following the one just
// walked; false at the chain's end, when it does not open, or when the walk met it before: the
// chain ends there, and `repeated` takes the error naming it, said when the command is done.
bool openNextChained(DocChainWalk& walk, ErrorState& repeated) {
    // Both values are taken before the next document opens, because curDocSlot then stands for
    // that one; previous is therefore a copy and not a reference.
    const PageSetup previous = curDocSlot().pageSetup;
    const int lastNumber = getPageTable()[getLastPage()].pageNumber;
    std::string next;
    const ChainStep step = walk.findNext(next);
    if (step == kChainRepeated) {
        // The error is moved aside because the loop in makeCrossRefs stops once g_errorState is
        // set, and a chain that leads back to itself still needs its further passes.
        repeated = g_errorState;
        g_errorState.code = kErrNone;
        g_errorState.detail.clear();
    }
    if (step != kChainNext || !openDocNamed(next.c_str()))
        return false;
    DocSlot& slot = curDocSlot();
    PageSetup& opened = slot.pageSetup;
    // A last page numbered 12 gives 13 here, and notes that start at 5 with 3 in the document give
    // 8. A document that does not continue the numbers starts at 1.
    const int startPage = opened.continuePageNumbers ? lastNumber + 1 : 1;
    const int startNote = opened.continueFootnoteNumbers ? previous.firstFootnoteNumber + previous.footnoteCount : 1;
    if (opened.firstPageNumber != startPage || opened.firstFootnoteNumber != startNote) {
        opened.firstPageNumber = static_cast<uint16_t>(startPage);
        opened.firstFootnoteNumber = static_cast<uint16_t>(startNote);
        // The user agreed to the chain's saving: the numbers its references were counted with go
        // into the file with them, when the document is saved on leaving it.
        if (!g_editorModes.settings.viewOnly && slot.foreignExt.empty())
            setDocModified(kDocModified);
    }
    renumberDoc();
    resetPageTable();
    paginateUpTo(-1, false);
    return true;
}

} // namespace

void makeCrossRefs() {
    leaveDocSubText(true);
    // The place is kept as a number and an index, not as a pointer, since a chained run opens
    // other documents and then the first one again.
    const int paraNumber = getCursorPara() ? getCursorPara()->number : 0;
    const int index = getCursorIndex();
    const bool chained = !nextDocName().empty();
    std::string first;
    if (chained) {
        // The chained documents are rewritten and saved: the user agrees to that first.
        if (askYesNo("연결된 문서의 참조도 고쳐 저장할까요?"_jh, 1) != 0 || !confirmSaveDoc() ||
            curDocSlot().modified == kDocModified)
            return;
        first = curDocSlot().fileName;
    }
    resetCrossRefRun();
    ErrorState repeated;
    int collected = 0;
    int pass = 1;
    do {
        char status[32];
        std::snprintf(status, sizeof status, " 참조만들기%d "_jh, pass);
        drawStatusRight(status);
        restartCollectedTargets();
        collected = walkDoc(pass);
        // The walk is new on each pass, or the documents met in the last pass would count as
        // repeats.
        DocChainWalk walk;
        while (chained && !g_crossRefRun.cancelled && g_errorState.code == 0) {
            // The user agreed to the chain's saving once: the document left for the next one,
            // the first too, is saved without asking again on every pass.
            if (curDocSlot().modified == kDocModified)
                saveDocCmd(kSaveHowPlain);
            if (!openNextChained(walk, repeated))
                break;
            collected |= walkDoc(pass);
        }
        // Each pass has to begin at the first document, because the later ones can continue its
        // numbers.
        if (chained && curDocSlot().fileName != first) {
            if (curDocSlot().modified == kDocModified)
                saveDocCmd(kSaveHowPlain);
            if (!openDocNamed(first.c_str()))
                break;
        }
        if (g_crossRefRun.cancelled) {
            setError(kErrCancelled);
            break;
        }
        // pass is raised before the test, so the message comes only when the pass about to start
        // would exceed the limit and texts still change.
        if (++pass > kMaxCrossRefPasses && collected && g_errorState.code == 0) {
            msgBox("참조 만들기를 수행할 수 없습니다."_jh, -1, 0, -1);
            break;
        }
    } while (collected && g_errorState.code == 0);
    // The repeated document is reported now, unless another error came up, which takes precedence.
    if (repeated.code != kErrNone && g_errorState.code == kErrNone)
        g_errorState = repeated;
    resetCrossRefRun();
    drawStatusRight("");
    if (!chained || curDocSlot().fileName == first) {
        // The paragraphs form a ring through curText, which is also the fallback when the number
        // is not found. The index is capped because a rewritten reference can leave the paragraph
        // shorter.
        ParaNode* para = g_editState.curText;
        for (ParaNode* p = para->next; p != g_editState.curText; p = p->next)
            if (p->number == paraNumber)
                para = p;
        setCursor(para, std::min(index, para->length - 1));
    }
    invalidateView(kRepaintView, nullptr, 0);
}

} // namespace qel
