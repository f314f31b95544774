/*
 * Shows the current window's styles as a list and turns what the user does there into changes of
 * the style table. styleDlg loops over runStyleList, decodes each menu result into a command, and
 * shows the list again unless the command ends the dialog. Editing goes through editStyle, which
 * works on a copy and writes it to the table only through storeStyle. Paragraph shapes are
 * reference counted here: the copy holds one reference, which is released when editing is given up
 * and passes to the table when it is stored.
 */
#include "ui/format/style_dialog.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/editor_services.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_shape_cond.h"
#include "core/cursor.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/para_node.h"
#include "core/shape_pool.h"
#include "gfx/key_code.h"
#include "storage/file_names.h"
#include "ui/files/doc_commands.h"
#include "ui/format/char_shape_dialog.h"
#include "ui/format/para_shape_dialog.h"
#include "ui/format/tab_editor.h"
#include "ui/menus/menu_engine.h"
#include "ui/toolkit/line_editor.h"
#include "ui/toolkit/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kListRows = 11;
constexpr int kListRowSize = 22; // "%-19s %d" and its terminator
constexpr int kNameCells = kStyleNameSize - 1;
constexpr int kShownNameCells = 15;

// The style definition menu: its items in order, their hot keys and the row layout.
enum DefItem : int { kDefName, kDefChars, kDefPara, kDefTabs, kDefCurrent, kDefDone, kDefItems };
// One letter for each DefItem in the same order, since fillDefRows picks the letter by item
// number. A new item needs its letter at the same place.
constexpr const char* kDefHotKeys = "NLTPCD";
constexpr int kDefLabelCells = 6;
// Text is padded to 22 cells, the key letter goes to index 22 and the terminator to index 23. The
// name row needs 6 + 15 = 21 cells, so a blank still separates the name from its letter.
constexpr int kDefRowSize = 24; // label, the key letter in the last cell, the terminator

// At most `cells` bytes of a Johab text, never splitting a two-byte code.
std::string fitText(const char* text, int cells) {
    int n = 0;
    while (text[n]) {
        // A lead byte counts as two only when a second byte follows, so a text cut off after a
        // lead byte never runs past its terminator. With 15 cells, eight two-byte codes give 14
        // bytes, as the eighth would need 16.
        const int step = static_cast<unsigned char>(text[n]) >= 0x80 && text[n + 1] ? 2 : 1;
        if (n + step > cells)
            break;
        n += step;
    }
    return std::string(text, static_cast<std::size_t>(n));
}

// Runs the list of the current window's styles; `current` is kept in and out. For a drop after
// moving, `movedFrom` receives the index the carried style had.
int runStyleList(const char* title, const char* extraItem, int helpTopic, bool withExtra, int& current,
                 int* movedFrom) {
    const StyleTable& table = curStyleTable();
    const int count = table.count + (withExtra && extraItem ? 1 : 0);
    // An empty table still gets one zeroed row, so the menu has a valid buffer to point at.
    std::vector<char> rows(static_cast<std::size_t>(std::max(count, 1)) * kListRowSize, 0);
    auto row = [&rows](int i) { return rows.data() + static_cast<std::ptrdiff_t>(i) * kListRowSize; };
    for (int i = 0; i < table.count; ++i)
        std::snprintf(row(i), kListRowSize, "%s", formatStyleListRow(i).c_str());
    if (count > table.count)
        std::snprintf(row(table.count), kListRowSize, "%s", extraItem);
    // Taken before the menu runs, because a move rearranges the rows in place and the old order is
    // then needed to find where the carried row came from.
    const std::vector<char> before = rows;

    MenuDesc list;
    list.title = title;
    list.helpLine = helpTopic == help_topic::kStyleList ? "+ 고치기"_jh : nullptr;
    list.items = rows.data();
    list.stride = kListRowSize;
    list.itemWidth = kListRowSize;
    list.rows = static_cast<uint8_t>(std::clamp(count, 1, kListRows));
    list.last = static_cast<int16_t>(count - 1);
    // The inner max keeps the upper bound of the clamp from falling below 0 when the list is
    // empty.
    list.current = static_cast<int16_t>(std::clamp(current, 0, std::max(count - 1, 0)));
    list.flags = kMenuOwnBox;
    list.helpTopic = static_cast<int16_t>(helpTopic);
    const int result = runMenu(list);
    // Handed back for every result, so a caller that loops reopens the list on the row the user
    // left.
    current = list.current;
    // A drop is coded as the base minus the target index: kMenuMovedBase - 3 means the row now
    // stands at index 3.
    if (movedFrom && result <= kMenuMovedBase) {
        // The rows are unique (so are the names): the carried one is found where it came from.
        const char* dropped = row(kMenuMovedBase - result);
        for (int i = 0; i < count; ++i)
            if (std::strcmp(before.data() + static_cast<std::ptrdiff_t>(i) * kListRowSize, dropped) == 0)
                *movedFrom = i;
    }
    return result;
}

// The style's character shape in the character shape dialog; true with a new shape index.
bool editStyleChars(StyleRec& style) {
    CharShapeCond cond;
    cond.shape = getCharShape(style.charShape);
    cond.onBits = cond.shape.attributes;
    // The two masks are complements, so each attribute starts as definitely on or definitely off.
    // Attributes 0x05 give on bits 0x05 and off bits 0xFA.
    cond.offBits = static_cast<uint8_t>(~cond.shape.attributes);
    if (charShapeDlg("글자 모양"_jh, cond, 0) != 1)
        return false;
    // The dialog's answer for the attributes is read from the on bits, so they must be put into
    // the shape before it is interned.
    cond.shape.attributes = cond.onBits;
    const int shape = internShape(cond.shape);
    // Without a place in the pool the style keeps its former character shape.
    if (shape < 0)
        return false;
    style.charShape = static_cast<int16_t>(shape);
    return true;
}

// Opens the ruler editor on the style's paragraph shape. Esc leaves the style as it was, and on
// Enter the edited shape replaces the one the working copy refers to.
bool editStyleTabs(StyleRec& style) {
    const ParaShape shape = getParaShape(style.paraShape);
    ParaShape edited = shape;
    if (editTabSet(shape, &edited) != kKeyReturn)
        return false;
    return replaceParaShape(style.paraShape, edited);
}

// The cursor's paragraph shape and the shape of the character before the cursor (which also
// becomes the typing shape).
void takeCursorShapes(StyleRec& style) {
    ParaNode* para = g_editState.cursorPara;
    if (!para)
        return;
    // Must come before pendingCharShapeIdx is read, as it is the call that loads the shape at the
    // cursor into it.
    loadCursorCharShape();
    style.charShape = g_editState.pendingCharShapeIdx;
    // The new reference is taken before the old one is given back. If both are the same shape, the
    // opposite order could drop its last reference in between.
    retainParaShape(para->paraShape);
    releaseParaShape(style.paraShape);
    style.paraShape = para->paraShape;
}

// Stores the edited record at n: a new style is counted; a changed style's paragraphs take the
// change first. The table takes over the record's paragraph-shape reference.
bool storeStyle(const StyleRec& style, int n) {
    StyleTable& table = curStyleTable();
    if (n >= table.count) {
        // On failure nothing has been stored, and the reference still belongs to the caller, who
        // has to release it.
        if (table.count >= kMaxStyles)
            return setError(kErrTooManyStyles), false;
        n = table.count++;
        table.styles[n] = style;
        table.useCounts[n] = 0;
    } else {
        const StyleRec old = table.styles[n];
        // Runs while the table still holds the old record and gets both versions. Only afterwards
        // is the record overwritten and the table's reference to the old paragraph shape released.
        applyStyleChange(nullptr, old, style, n);
        table.styles[n] = style;
        releaseParaShape(old.paraShape);
    }
    setDocModified(kDocModified);
    return true;
}

void fillDefRows(std::vector<char>& rows, const StyleRec& style) {
    static const char* const kLabels[kDefItems] = {"이름"_jh,   "글자 모양"_jh,     "문단 모양"_jh,
                                                   "탭설정"_jh, "- 현재 모양 -"_jh, "- 완료 -"_jh};
    std::fill(rows.begin(), rows.end(), 0);
    for (int i = 0; i < kDefItems; ++i) {
        std::string text = kLabels[i];
        if (i == kDefName) {
            text.resize(kDefLabelCells, ' ');
            text += fitText(style.name.data(), kShownNameCells);
        }
        text.resize(kDefRowSize - 2, ' ');
        text += kDefHotKeys[i];
        std::memcpy(rows.data() + static_cast<std::ptrdiff_t>(i) * kDefRowSize, text.data(), text.size());
    }
}

} // namespace

int styleListBox(const char* title, const char* extraItem, int helpTopic, bool withExtra, int current) {
    return runStyleList(title, extraItem, helpTopic, withExtra, current, nullptr);
}

bool askStyleName(const char* prompt, std::array<char, kStyleNameSize>& name, int n) {
    std::array<char, kEditLineCodes> typed{};
    // The terminator is not copied. The buffer starts zeroed, which ends the text.
    std::memcpy(typed.data(), name.data(), std::strlen(name.data()));
    for (;;) {
        if (promptInput(prompt, kEditBytes, kNameCells, typed.data(), 0, 0, help_topic::kStyleName) == kKeyEscape)
            return false;
        if (typed[0] == 0)
            continue;
        const int other = findStyle(typed.data());
        // Finding style n itself is no clash, so a style may keep its own name.
        if (other >= 0 && other != n) {
            // Shown when the prompt waits for its first key.
            setError(kErrSameStyleName);
            continue;
        }
        // Clears the tail as well, so nothing of a longer former name stays behind a shorter one.
        // Up to this point the name is untouched, which is why Esc leaves it as it was.
        name.fill(0);
        const std::string kept = fitText(typed.data(), kNameCells);
        std::memcpy(name.data(), kept.data(), kept.size());
        return true;
    }
}

bool editStyle(StyleRec& record, int n) {
    StyleRec style = record;
    // The copy holds its own reference for the time of editing.
    retainParaShape(style.paraShape);
    // Captures the copy by reference, so it releases the paragraph shape held at that moment,
    // which may no longer be the one retained at the start.
    auto giveUp = [&style] {
        releaseParaShape(style.paraShape);
        return false;
    };
    // A new style without a name is asked for one before the menu appears, and Esc there gives up
    // the whole style. Style 0 is left out, as its name is not edited here.
    if (style.name[0] == 0 && n != 0 && !askStyleName("새 스타일 이름은?"_jh, style.name, n))
        return giveUp();

    std::vector<char> rows(static_cast<std::size_t>(kDefItems) * kDefRowSize, 0);
    MenuDesc menu;
    menu.title = "스타일 정의"_jh;
    menu.items = rows.data();
    menu.stride = kDefRowSize;
    menu.itemWidth = kDefRowSize;
    menu.rows = kDefItems;
    menu.last = kDefItems - 1;
    menu.hotKeys = kDefHotKeys;
    menu.flags = kMenuOwnBox;
    menu.helpTopic = help_topic::kStyleDefinition;
    for (;;) {
        // Filled anew each round, so that a changed name shows in its row.
        fillDefRows(rows, style);
        const int item = runMenu(menu);
        if (item < 0)
            return giveUp();
        if (style.name[0] == 0 && item != kDefName)
            continue;
        switch (item) {
        case kDefName:
            if (n != 0)
                askStyleName("새 스타일 이름은?"_jh, style.name, n);
            break;
        case kDefChars:
            editStyleChars(style);
            break;
        case kDefPara:
            editParaShape(&style.paraShape);
            break;
        case kDefTabs:
            editStyleTabs(style);
            break;
        case kDefCurrent:
            // The answer 0 means yes.
            if (askYesNo("현재 모양을 이 스타일 내용으로 반영할까요?"_jh, 1) == 0)
                takeCursorShapes(style);
            break;
        case kDefDone:
            if (!storeStyle(style, n))
                return giveUp();
            // The table now owns the reference. The caller's record only carries the same indices
            // and must not release it.
            record = style;
            return true;
        default:
            break;
        }
    }
}

void styleDlg() {
    int current = g_editState.cursorPara ? g_editState.cursorPara->style : 0;
    for (;;) {
        int movedFrom = -1;
        const int result = runStyleList("스타일"_jh, nullptr, help_topic::kStyleList, false, current, &movedFrom);
        StyleTable& table = curStyleTable();
        if (result >= 0) {
            // Without a marked block the style goes to a single paragraph.
            const bool singlePara = g_editState.blockMode == kBlockNone;
            applyStyle(result, false, false, singlePara);
            return;
        }
        // Moves are tested before deletions because their codes lie lower. In the other order each
        // move would also pass the deletion test.
        if (result <= kMenuMovedBase) {
            const int to = kMenuMovedBase - result;
            moveStyle(movedFrom, to);
            current = to;
        } else if (result <= kMenuDeletedBase) {
            delStyle(kMenuDeletedBase - result);
            // The count is already the reduced one. Deleting the last of five styles leaves a
            // count of 4, and the highlight goes from 4 to 3.
            current = std::min(current, table.count - 1);
        } else if (result == kMenuInsert) {
            if (table.count >= kMaxDialogStyles) {
                setError(kErrTooManyStyles);
                return;
            }
            // The second list gets its own highlight, so that cancelling it keeps the place in the
            // style list.
            int from = current;
            const int chosen = runStyleList("복사해 올 스타일은?"_jh, "- 현재 모양 -"_jh, help_topic::kStyleCopyFrom,
                                            true, from, nullptr);
            if (chosen < 0)
                continue;
            StyleRec style;
            // An index equal to the count is the extra row, which takes the shapes at the cursor
            // instead of those of a style.
            if (chosen < table.count) {
                style.paraShape = table.styles[chosen].paraShape;
                style.charShape = table.styles[chosen].charShape;
            } else if (g_editState.cursorPara) {
                loadCursorCharShape();
                style.paraShape = g_editState.cursorPara->paraShape;
                style.charShape = g_editState.pendingCharShapeIdx;
            }
            // The count as index means a new style. Once stored it has raised the count, so count
            // - 1 is the new style.
            if (editStyle(style, table.count))
                current = table.count - 1;
        } else if (result == kMenuKindKey && lastDialogKey() == '+') {
            StyleRec style = table.styles[current];
            editStyle(style, current);
        } else if (result == kMenuKindKey) {
            // The file dialog offers style files while the command runs.
            const std::string defaultExt = g_fileNameState.dlgDefaultExt;
            g_fileNameState.dlgDefaultExt = ".sty";
            if (lastDialogKey() == kKeyAltO)
                loadStyleFileCmd();
            else if (lastDialogKey() == kKeyAltS)
                saveStyleFileCmd();
            // Put back whichever key was pressed, so later file dialogs see their former
            // extension.
            g_fileNameState.dlgDefaultExt = defaultExt;
        } else {
            return;
        }
    }
}

} // namespace qel
