/*
 * Edits the outline codes held in a paragraph's text units and keeps the tabs before them in step.
 * Level changes go through moveItemToLevel, which rewrites the code and lets fixOutlineTabs add or
 * delete tabs; both work on the cursor's paragraph and leave the cursor after the code, which
 * tells the caller where it went. Tab edits shift the text, so indexes saved earlier have to be
 * corrected. Item numbers are settled by renumberDoc once the codes are written.
 */
#include "core/outline_edit.h"

#include "core/char_metrics.h"
#include "core/code_pass.h"
#include "core/ctrl_codes.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/line_breaker.h"
#include "core/para_edit.h"
#include "core/para_node.h"
#include "render/view_services.h"
#include "storage/config.h"

namespace qel {

namespace {

constexpr int kTabUnits = 4;

bool isItemCode(const TextCode* code) {
    return code[0] == kCodeOutline && code[1] == kOutlineItem;
}

// The level an item would move to, or -1 when that leaves 0-6.
int shiftedLevel(const TextCode* code, int step) {
    // The stored level is used as it is, even above 6: with step -1 a level of 7 gives 6, while 9
    // gives -1 and the item stays.
    const int level = readOutlineCode(code).level + step;
    return level >= 0 && level < kOutlineLevels ? level : -1;
}

// Gives the item at `index` of the cursor's paragraph its new level and its tabs; the cursor ends
// after the code. Returns how far the code moved.
int moveItemToLevel(int index, int level) {
    ParaNode* para = g_editState.cursorPara;
    TextCode* code = paraText(para) + index;
    OutlineCodeRec record = readOutlineCode(code);
    record.level = static_cast<uint8_t>(level);
    // The code is written before the tabs change, while the index and pointer still locate it.
    writeOutlineCode(record, code);
    fixOutlineTabs(index, level);
    // With the code at 4 behind one tab and level 2 asked for, a tab goes in, the cursor ends at
    // 40 and the result is 4; a deleted tab gives -4.
    return g_editState.cursorIndex - kOutlineCodeUnits - index;
}

} // namespace

// The setting is stored inverted: 0 means the tabs are on.
bool areOutlineTabsOn() {
    return g_config.get(cfg::kNoOutlineTabs) == 0;
}

void setOutlineTabsOn(bool on) {
    g_config.set(cfg::kNoOutlineTabs, on ? 0 : 1);
}

void fixOutlineTabs(int position, int level) {
    ParaNode* para = g_editState.cursorPara;
    if (!para)
        return;
    if (areOutlineTabsOn()) {
        int tabs = 0;
        // Tabs anywhere before the code count, not just leading ones, and the first `level` of
        // them stay. With tabs at 0, 4 and 8, the code at 12 and level 1, both later tabs go and
        // position ends at 4.
        for (int i = 0; i < position;) {
            if (paraText(para)[i] != kCodeTab) {
                i += getCodeLength(paraText(para)[i]);
                continue;
            }
            if (tabs < level) {
                ++tabs;
                i += kTabUnits;
                continue;
            }
            DelCodesReq tab;
            tab.para = para;
            tab.index = i;
            tab.count = kTabUnits;
            tab.owner = kOwnerDocument;
            if (!delParaCodes(tab))
                break;
            // The index stays put, since the text after the deleted tab has moved down to it.
            position -= kTabUnits;
        }
        for (; tabs < level; ++tabs) {
            setCursor(para, position);
            if (!insCodeAtCursor(kCodeTab))
                break;
            position += kTabUnits;
        }
    }
    setCursor(para, position + kOutlineCodeUnits);
}

bool shiftOutlineLevel(int step) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return false;
    const TextCode* text = paraText(para);
    int found = -1;
    // The last match wins, so an item that cannot move is passed over: with step 1, a level 2 item
    // followed by a level 6 one moves the level 2 item.
    for (int i = 0; i <= state.cursorIndex && i < para->length - 1; i += getCodeLength(text[i]))
        if (isItemCode(text + i) && shiftedLevel(text + i, step) >= 0)
            found = i;
    if (found < 0) {
        // At column 1 the cursor stands before the tabs that indent the item, ahead of its code.
        int start = 0;
        while (start < para->length - 1 && text[start] == kCodeTab)
            start += getCodeLength(text[start]);
        if (state.cursorIndex <= start && start < para->length - 1 && isItemCode(text + start) &&
            shiftedLevel(text + start, step) >= 0)
            found = start;
    }
    if (found < 0)
        return false;
    moveItemToLevel(found, shiftedLevel(text + found, step));
    setDocModified(kDocModified);
    relayoutPara(para, 0);
    renumberDoc();
    return true;
}

bool shiftBlockOutlineLevels(int step) {
    EditState& state = g_editState;
    if (state.blockMode == kBlockNone || !state.blockStartPara || !state.blockEndPara)
        return false;
    ParaNode* last = state.blockEndPara;
    int endIndex = state.blockEndIndex;
    bool moved = false;
    // Whole paragraphs are handled, including items outside the block's start and end indexes.
    for (ParaNode* para = state.blockStartPara;; para = para->next) {
        bool changed = false;
        for (int i = 0; i < para->length - 1;) {
            const TextCode* code = paraText(para) + i;
            const int level = isItemCode(code) ? shiftedLevel(code, step) : -1;
            if (level < 0) {
                i += getCodeLength(*code);
                continue;
            }
            setCursor(para, i);
            const int shift = moveItemToLevel(i, level);
            // Tabs changed before the block's end move that end too: for an item at 4 that gains a
            // tab, an end at 40 becomes 44.
            if (para == last && i < endIndex)
                endIndex += shift;
            // The scan resumes after the moved code, so no item is shifted twice.
            i = state.cursorIndex;
            changed = true;
        }
        if (changed) {
            relayoutPara(para, 0);
            moved = true;
        }
        if (para == last || para->next == state.curText)
            break;
    }
    state.blockMode = kBlockNone;
    invalidateView(kRepaintFromPara, state.blockStartPara, 0);
    if (moved) {
        setDocModified(kDocModified);
        renumberDoc();
    }
    setCursor(last, endIndex);
    return moved;
}

bool putOutlineCode(bool insert, int kind, const OutlineCodeRec& record) {
    EditState& state = g_editState;
    ParaNode* para = state.cursorPara;
    if (!para)
        return false;
    const int at = state.cursorIndex;
    OutlineCodeRec placed = record;
    if (insert) {
        if (kind == kOutlineItem) {
            ParaNode* prevPara = nullptr;
            int prevIndex = 0;
            // The search runs before the insertion, so it cannot find the new code itself.
            if (findPrevCode(kCodeOutline, &prevPara, &prevIndex)) {
                placed = readOutlineCode(paraText(prevPara) + prevIndex);
                if (placed.kind == kOutlineItem)
                    ++placed.counters[static_cast<std::size_t>(placed.levelIndex())];
            } else {
                placed = OutlineCodeRec{};
                placed.style = kOutlineLegal;
            }
        }
        if (!insCodeAtCursor(kCodeOutline))
            return false;
        placed.kind = static_cast<uint16_t>(kind);
        if (kind == kOutlineItem) {
            uint16_t& counter = placed.counters[static_cast<std::size_t>(placed.levelIndex())];
            // A counter is 0 after a definition that had none, or after wrapping from 65535; an
            // item starts from 1.
            if (counter == 0)
                counter = 1;
        }
        writeOutlineCode(placed, paraText(para) + at);
        if (kind == kOutlineItem)
            fixOutlineTabs(at, placed.levelIndex());
        else
            setCursor(para, at + kOutlineCodeUnits);
    } else {
        TextCode* code = paraText(para) + at;
        // Only a definition is replaced; an item at the cursor is left untouched.
        if (code[0] != kCodeOutline || code[1] != kOutlineShape)
            return false;
        placed.kind = kOutlineShape;
        writeOutlineCode(placed, code);
    }
    setDocModified(kDocModified);
    renumberDoc();
    relayoutPara(state.cursorPara, 0);
    return true;
}

// The empty record is a placeholder: for an item, putOutlineCode replaces it with the previous
// code's record or a default one.
bool insOutlineNum() {
    return putOutlineCode(true, kOutlineItem, OutlineCodeRec{});
}

} // namespace qel
