// The list of the words collected in collecting mode: each shown with its context, checked again,
// corrected or sorted by word or by place, and the corrections applied to the text in one pass.
#include "ui/lang/spell_check.h"
#include "ui/lang/spell_screen.h"

#include "base/error_state.h"
#include "base/install_dirs.h"
#include "base/johab_literal.h"
#include "base/memory.h"
#include "core/bridge/help_topic_ids.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/payload_registry.h"
#include "core/payloads.h"
#include "gfx/graphics.h"
#include "lang/spell/spell_engine.h"
#include "objects/eqn_script.h"
#include "objects/frame_obj.h"
#include "objects/table_nav.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/lang/dic_lookup.h"
#include "ui/lang/dict_window.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_commands.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/status_line.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"
#include "ui/toolkit/win_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace qel {

using namespace literals;

namespace spell_screen {

namespace {

// The collected words' list: its seven rows fill the pane above the key-help line, from 1 pixel
// into the pane; its texts start 16 pixels in.
constexpr int kListRows = 7;

constexpr int kListColumns = 40;

constexpr int kListTop = 1;

// With the inset of 6 taken off, the list's viewport begins at pixel 10.
constexpr int kListItemX = 16;

constexpr int kListTextInset = 6;   // where the list engine draws an item's text in its row
constexpr int kListLabelsRight = 3; // in 8-pixel columns
constexpr int kContextFieldCodes = kSpellContextCodes;

const char* kListKeyHelp = " Enter 고침  Esc 마침  F8 맞춤법  Tab 정렬(낱말/위치순)"_jh;

// The records of the list that runs; the list engine reaches them through the owner's callbacks.
std::vector<SpellErrRec>* g_errListRecords = nullptr;

// Gives 0 while no list runs, which keeps the pointer from being followed then.
int errListCount() {
    return g_errListRecords ? static_cast<int>(g_errListRecords->size()) : 0;
}

// The text is cut to leave room for the ending 0; the index must be that of an existing record.
void errListItem(int index, TextCode* out, int size) {
    const SpellErrRec& rec = (*g_errListRecords)[static_cast<std::size_t>(index)];
    const int codes = std::min(codeCount(rec.text.data()), size - 1);
    std::copy_n(rec.text.begin(), codes, out);
    out[codes] = 0;
}

KeyCode readErrListItemKey(MenuDesc&, int index) {
    return readErrListKey(*g_errListRecords, index);
}

// F8 on a record: its context checked again, and a suggestion's digit puts the item in.
void recheckRecord(SpellErrRec& rec, std::vector<TextCode>& suggestions) {
    // The check works on a copy; the record itself changes only once a suggestion has been chosen.
    std::array<TextCode, kSpellContextCodes + 1> context = rec.text;
    int pos = 0;
    SpellResult result;
    // A result of 0 or less leaves both the record and the pane as they are.
    if (checkSpellText(context.data(), pos, &result, 1, true, false) <= 0)
        return;
    clearPane();
    drawPaneText(32, paneTop(), context.data(), kStrWide);
    drawPaneKeyHelp(" 1..숫자 ?"_jh);
    makeSuggestions(context.data(), result, suggestions);
    SpellCheckState& s = g_spellCheck;
    int choice = -1;
    // With autoTake set, the first suggestion is taken without waiting for a key.
    if (s.autoTake && !s.items.empty()) {
        choice = 0;
    } else {
        const HelpTopicGuard help(help_topic::kSpellRecheck);
        int current = 0;
        for (;;) {
            const KeyCode key = waitKey();
            const int count = static_cast<int>(s.items.size());
            if ((key == kKeyUp || key == kKeyDown) && count > 0) {
                // Wraps round at both ends: with five items, Up from 0 gives (0 + 4) % 5 = 4 and
                // Down from 4 gives 0.
                current = (current + (key == kKeyUp ? count - 1 : 1)) % count;
                showExplanation(current);
                continue;
            }
            if (key == kKeyF6) {
                compareConfusables(current);
                continue;
            }
            // A digit beyond the last item, like any key not handled above, ends the loop with
            // choice still -1, and the record stays unchanged.
            if (key >= '1' && key <= '9' && key - '1' < count)
                choice = key - '1';
            break;
        }
    }
    if (choice < 0)
        return;
    const TextCode* item = itemText(s.items[static_cast<std::size_t>(choice)]);
    // The new context is the part before the reported word, the suggestion, then the part after
    // it. With 10 codes, start 3, length 2 and a suggestion of 4 codes, that is 3 + 4 + 5 = 12.
    std::vector<TextCode> rebuilt(context.begin(), context.begin() + result.start);
    rebuilt.insert(rebuilt.end(), item, item + codeCount(item));
    const int after = result.start + result.length;
    rebuilt.insert(rebuilt.end(), context.begin() + after, context.begin() + codeCount(context.data()));
    // Cut to 24 codes, since the record's array needs its last place for the ending 0.
    rebuilt.resize(std::min<std::size_t>(rebuilt.size(), kSpellContextCodes));
    rec.text.fill(0);
    std::copy(rebuilt.begin(), rebuilt.end(), rec.text.begin());
    // Only marked records reach the document. The record's length is left alone, because it still
    // counts the codes of the old context that applyErrList replaces.
    rec.changed = 1;
}

// Orders by code value from the word onward, past the context in front of it. The comparison runs
// on into the following context, so equal words are ordered by what comes after them.
int compareByWord(const SpellErrRec& a, const SpellErrRec& b) {
    const TextCode* x = a.text.data() + a.wordOffset;
    const TextCode* y = b.text.data() + b.wordOffset;
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// Negative when a comes first in the document. Without the hook only paragraph number and start
// are compared, and the sub-text places are not looked at.
int compareByPlace(const SpellErrRec& a, const SpellErrRec& b) {
    const DocWindowHooks& w = g_docWindowHooks;
    if (w.compareEditPos)
        return w.compareEditPos(a.place, a.para, static_cast<int>(a.start), b.place, b.para, static_cast<int>(b.start));
    if (a.para != b.para)
        return a.para->number - b.para->number;
    return static_cast<int>(a.start) - static_cast<int>(b.start);
}

// The sub-text is entered first, because the record's paragraph belongs to it and the cursor is
// then set there.
void gotoRecord(const SpellErrRec& rec) {
    const DocWindowHooks& w = g_docWindowHooks;
    if (w.gotoSubTextLoc)
        w.gotoSubTextLoc(rec.place);
    setCursor(rec.para, static_cast<int>(rec.start));
}

} // namespace

void runErrListDlg(std::vector<SpellErrRec>& records, std::vector<TextCode>& suggestions) {
    // The callbacks see the caller's vector itself, so edits and sorting show in the list at once.
    // It must outlive the run, and the pointer is cleared at the end.
    g_errListRecords = &records;
    ListOwner owner;
    owner.count = errListCount;
    owner.itemText = errListItem;
    owner.readKey = readErrListItemKey;
    const ListOwnerScope owned(help_topic::kSpellErrors, owner);
    MenuDesc list;
    list.rows = kListRows;
    list.columns = 1;
    list.itemWidth = kListColumns;
    // In bytes: the 24 codes of a context and its ending 0.
    list.stride = (kSpellContextCodes + 1) * static_cast<int>(sizeof(TextCode));
    list.textKind = kStrWide | kStrFillRow;
    list.helpTopic = help_topic::kSpellErrors;
    // The digit labels shown while Shift is held go left of the rows, at the screen's edge.
    list.x = kListLabelsRight;
    list.y = static_cast<int16_t>(paneTop() + kListTop);
    // What the next Tab sorts by, not the present order: the first Tab sorts by word, the second
    // by place.
    bool byWord = true;
    for (;;) {
        // Drawn anew each round, because the prompt and the recheck both draw over the screen the
        // list uses.
        clearPane();
        drawPaneKeyHelp(kListKeyHelp);
        pushScreenCtx();
        // The frame is 8 * 40 + 5 = 325 pixels wide and 16 * 7 + 1 = 113 high, seven rows of 16
        // and one pixel more. It is popped right after the menu, so the prompt and the recheck do
        // not draw inside it.
        setViewport(kListItemX - kListTextInset, paneTop() + kListTop - 1, 8 * kListColumns + 5, 16 * kListRows + 1);
        const int result = runMenu(list);
        popDrawCtx(0);
        if (result == kMenuEsc)
            break;
        if (result >= 0) {
            SpellErrRec& rec = records[static_cast<std::size_t>(result)];
            TextCode field[kEditLineCodes] = {};
            std::copy_n(rec.text.begin(), kContextFieldCodes, field);
            const KeyCode k = promptInput("새 낱말은?"_jh, kEditWide, 40, field, kPromptX, screenHeight() - 114,
                                          help_topic::kSpellListNewWord);
            if (k == kKeyReturn) {
                // Holds the typed text to the 24 codes a record can keep.
                field[kContextFieldCodes] = 0;
                // Enter on an unaltered text does not mark the record, so its place in the
                // document is not rewritten.
                if (!std::equal(field, field + kContextFieldCodes + 1, rec.text.begin())) {
                    rec.text.fill(0);
                    std::copy_n(field, codeCount(field), rec.text.begin());
                    rec.changed = 1;
                }
            }
        } else if (result == kMenuTab) {
            // Stable, so records that compare equal keep the order they had from the sort before.
            std::stable_sort(records.begin(), records.end(), [&](const SpellErrRec& a, const SpellErrRec& b) {
                return (byWord ? compareByWord(a, b) : compareByPlace(a, b)) < 0;
            });
            byWord = !byWord;
        } else if (result == kMenuInsert) {
            recheckRecord(records[static_cast<std::size_t>(list.current)], suggestions);
        }
    }
    g_errListRecords = nullptr;
}

// Writes the marked records into the document and returns the cursor to where it was. The records
// are left sorted from the last place to the first.
void applyErrList(std::vector<SpellErrRec>& records) {
    SubTextPos home;
    const DocWindowHooks& w = g_docWindowHooks;
    if (w.getSubTextLoc)
        w.getSubTextLoc(home);
    ParaNode* homePara = g_editState.cursorPara;
    const int homeIndex = g_editState.cursorIndex;
    // Going backwards keeps the stored starts valid: with records at 10 and 40 in one paragraph, a
    // longer text put in at 40 does not move the one at 10.
    std::stable_sort(records.begin(), records.end(),
                     [](const SpellErrRec& a, const SpellErrRec& b) { return compareByPlace(a, b) > 0; });
    for (const SpellErrRec& rec : records) {
        if (!rec.changed)
            continue;
        gotoRecord(rec);
        // The new text may be longer or shorter than the rec.length codes it replaces. A missing
        // hook or a refused replacement ends the pass, and the corrections already made stay.
        if (!w.replaceAtCursor || !w.replaceAtCursor(rec.text.data(), rec.length))
            break;
    }
    if (w.gotoSubTextLoc)
        w.gotoSubTextLoc(home);
    // The home paragraph may have become shorter, so the index is held to its last code.
    setCursor(homePara, std::min<int>(homeIndex, homePara->length - 1));
}

} // namespace spell_screen

using namespace spell_screen;

// Runs each time the list wants a key, so the document follows the selection. An index outside the
// records skips the drawing and just reads the key.
KeyCode readErrListKey(std::vector<SpellErrRec>& records, int current) {
    if (current >= 0 && current < static_cast<int>(records.size())) {
        const SpellErrRec& rec = records[static_cast<std::size_t>(current)];
        // The document is drawn in its own state; the list goes on in the pane's.
        pushDrawCtx();
        gotoRecord(rec);
        // gotoRecord stops at the start of the context; the word lies further on. Start 40 and
        // wordOffset 5 put the cursor at 45.
        setCursor(rec.para, static_cast<int>(rec.start) + rec.wordOffset);
        scrollToCursor();
        repaintView(false);
        popDrawCtx(0);
    }
    return waitKey();
}

} // namespace qel
