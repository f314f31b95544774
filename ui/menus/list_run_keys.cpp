/*
 * Turns one key or mouse press into a move of the highlight, a change to the list or a result that
 * ends the run. handleKey() offers the key to a chain of stages in a fixed order: the owner, the
 * grid's special keys, the list's kind, file actions, then the common keys and, last, characters.
 * The first stage to take it decides, so moving a stage changes what a key means. An empty
 * optional from handleKey() keeps the list open, while a value goes back to the caller of run().
 * Picking up, dropping and cancelling share m_picked, which is -1 when nothing is carried.
 */
#include "ui/menus/list_run.h"

#include "base/clock.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "ui/help/help_topics.h"
#include "ui/input/code_input.h"
#include "ui/input/key_input.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qel::menu_list {

namespace {

constexpr int kDriverNameOffset = 37; // the name inside an item of the driver lists

KeyCode upperKey(KeyCode key) {
    return key >= 'a' && key <= 'z' ? key - 32 : key;
}

// Space is left out because movementTarget() and the check marks use it; codes of 256 and above
// are not characters.
bool isCharKey(KeyCode key) {
    return key > 32 && key < 256;
}

// Shift was down with the last key (Enter reads the same with and without it).
bool shiftHeld() {
    // The value kMouseShiftByte does not count as Shift, whatever its low bits are.
    return g_keyInput.shiftByte != kMouseShiftByte && (g_keyInput.shiftByte & 0x03) != 0;
}

} // namespace

std::optional<int> ListRun::handleKey(KeyCode key) {
    // The owner is passed over while an item is carried: a refill would rebuild the items and
    // leave m_picked pointing at another one.
    if (m_owner && !moving() && ownerKey(key))
        return std::nullopt;
    if (m_grid) {
        if (key == kKeySpoolerChanged) {
            // The event is reported as Tab, so finish() stores Tab as the last dialog key and the
            // result matches Tab's place among the special keys.
            m_key = kKeyTab;
            const int tab = specialIndex(kKeyTab);
            return tab >= 0 ? -(tab + 2) : kMenuEsc;
        }
        const int k = specialIndex(key);
        // Special key 0 returns -2 and key 2 returns -4. M is excepted because in this table it
        // only permits moving; it goes on to charKey(), which picks up or drops.
        if (k >= 0 && key != 'M' && key != 'm')
            return -(k + 2);
    }
    if (std::optional<int> r = listKindKey(key))
        return r;
    if (m_d.flags & kMenuFileList) {
        // '+' and '=' edit the title: never the start of a typed name.
        if (key == '+' || key == '=')
            return fileAction(g_menuState.fileActions.editTitle, kMenuTitleEdited);
        if (std::optional<int> r = fileListKey(key))
            return r;
    }

    if (key == kKeyEscape || key == kKeyShiftEsc) {
        // Nothing is shifted before the drop, so forgetting m_picked is enough to cancel a move.
        // On item 0 of a plain list, or of a grid that fixes its first item, Escape ends the run
        // even while carrying.
        if (moving() && !(m_d.current == 0 && (!m_grid || firstFixed()))) {
            m_picked = -1;
            return std::nullopt;
        }
        return kMenuEsc;
    }
    if (key == kKeyReturn) {
        if (m_d.last < 0)
            return std::nullopt;
        if (moving())
            return pickOrDrop();
        return m_d.current;
    }
    if (key == kKeyMousePress)
        return mousePress();
    if (m_grid && m_grid->checkMarks && m_d.last >= 0) {
        // This test has to precede movementTarget(), which would take Space as a step to the
        // right.
        if (key == kKeySpace) {
            char& mark = item(m_d.current)[0];
            mark = mark == kIconCheckMarkByte ? ' ' : kIconCheckMarkByte;
            // Only this cell is redrawn, so the mark shows without a pass over all rows.
            drawItem(m_d.current, m_hlRow, m_d.current % m_d.columns);
            const int next = m_d.current + m_d.columns;
            // Space goes one row down so that marks can be set in sequence; past the end it
            // returns to item 0 if the list is unscrolled, else it stops at the last item.
            moveTo(next <= m_d.last ? next : m_top == 0 ? 0 : m_d.last);
            return std::nullopt;
        }
        if (key == kKeyCtrlT || key == kKeyCtrlU) {
            for (int i = 0; i <= m_d.last; ++i)
                item(i)[0] = key == kKeyCtrlT ? kIconCheckMarkByte : ' ';
            m_rowsDirty = true;
            return std::nullopt;
        }
    }
    if (std::optional<int> target = movementTarget(key)) {
        // For an empty list the computed target has no meaning, and the key is dropped.
        if (m_d.last >= 0)
            moveTo(keepOffEnds(key, *target));
        return std::nullopt;
    }
    if (!isCharKey(key) && key != kKeyBackspace)
        return std::nullopt;
    return charKey(key);
}

// The owner's callbacks return the item to make current, or a negative number when nothing
// changed. A refused Ins or Del still counts as taken, while a refused other key goes on to the
// later stages.
bool ListRun::ownerKey(KeyCode key) {
    int current = -1;
    // Ins and Del belong to the owner only when it handles them; an owner of other keys leaves
    // them to the list's kind.
    const bool insert = key == kKeyIns && m_owner->insert;
    const bool remove = key == kKeyDel && m_owner->remove;
    if (insert)
        current = m_owner->insert(m_d.current);
    else if (remove)
        current = m_d.last >= 0 && m_owner->remove(m_d.current) ? m_d.current : -1;
    else if (m_owner->otherKey)
        current = m_owner->otherKey(m_d, m_d.current, key);
    else
        return false;
    if (current < 0)
        return insert || remove;
    refillFromOwner();
    // The index is cut to the refilled list: after deleting item 4 of five, last is 3 and so is
    // current. placeFirstRow() needs this done first, since it works from current.
    m_d.current = static_cast<int16_t>(std::clamp<int>(current, 0, std::max<int>(m_d.last, 0)));
    placeFirstRow();
    drawFrame();
    m_rowsDirty = true;
    return true;
}

// Answers the keys that only certain kinds of list have. It runs before the common keys, so the
// code table can hand PgUp and PgDn to its caller instead of moving a page.
std::optional<int> ListRun::listKindKey(KeyCode key) {
    switch (m_d.helpTopic) {
    case help_topic::kTabEnds:
        if (key == kKeyTab)
            return kMenuTab;
        break;
    case help_topic::kCodeTable:
        if (key == kKeyTab)
            return kMenuTab;
        if (key == kKeyShiftTab)
            return kMenuShiftTab;
        if (key == kKeyCtrlF10)
            return kMenuCodeTable;
        if (key == kKeyPgUp || key == kKeyPgDn)
            return kMenuKindKey;
        break;
    case help_topic::kSpellErrors:
        if (key == kKeyTab)
            return kMenuTab;
        if (key == kKeyF8 || key == kKeyIns)
            return kMenuInsert;
        break;
    case help_topic::kMacroSlotList:
        if (key >= kKeyAlt1 && key <= kKeyAltMinus)
            return key - kKeyAlt1;
        // A plain digit gives the slot index directly, '1' being 0 and '9' being 8; '0' and '-'
        // borrow their index from the distance between the Alt key codes.
        if (key >= '1' && key <= '9')
            return key - '1';
        if (key == '0')
            return kKeyAlt0 - kKeyAlt1;
        if (key == '-')
            return kKeyAltMinus - kKeyAlt1;
        break;
    case help_topic::kStyleList:
        if (m_grid || moving())
            break;
        if (key == kKeyIns)
            return kMenuInsert;
        if (key == '+' || key == kKeyAltO || key == kKeyAltS)
            return kMenuKindKey;
        // The index is folded into the result, so deleting item 3 returns kMenuDeletedBase - 3.
        if (key == kKeyDel && m_d.last >= 0)
            return kMenuDeletedBase - m_d.current;
        break;
    case help_topic::kGlossaryList:
        // "+" edits the current entry and Del deletes it; the caller shows the list again.
        if (m_grid || m_d.last < 0)
            break;
        if (key == '+')
            return kMenuKindKey;
        if (key == kKeyDel)
            return kMenuDeletedBase - m_d.current;
        break;
    case help_topic::kHanjaCandidates:
        if (m_grid || m_d.last < 0)
            break;
        // M picks a candidate up and M or Enter drops it; the other keys wait until it is down.
        // Item 0 is the word's Hangul reading: it is neither picked up nor dropped on.
        if (key == 'M' || key == 'm')
            return pickOrDrop();
        if (moving())
            break;
        if (key == kKeyTab)
            return kMenuTab;
        if (key == kKeyCtrlF10)
            return kMenuCodeTable;
        // The bracket forms and Del act on a candidate; on the reading they do nothing.
        if (m_d.current == 0)
            break;
        if (key == kKeyShiftTab || (key == kKeyReturn && shiftHeld()))
            return kMenuShiftTab;
        if (key == kKeyIns || key == kKeyF8 || key == kKeyCtrlEnter)
            return kMenuInsert;
        if (key == kKeyDel)
            return kMenuDeletedBase - m_d.current;
        break;
    case help_topic::kEditKeys:
        // A list of 13 rows takes both groups of keys, one of 11 or 12 rows only the second.
        if (m_d.rows == 13 && (key == kKeyIns || key == kKeyDel))
            return kMenuTab;
        if (m_d.rows >= 11 && (key == 2 || key == 3 || key == 4 || key == 5 || key == 19 || key == 22 || key == 24 ||
                               key == kKeyShiftIns))
            return kMenuTab;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// An empty list, an unset action and an action that reports no change all leave the list open.
std::optional<int> ListRun::fileAction(bool (*action)(MenuDesc&, int), int result) {
    if (m_d.last >= 0 && action && action(m_d, m_d.current))
        return result;
    return std::nullopt;
}

std::optional<int> ListRun::fileListKey(KeyCode key) {
    const FileListActions& actions = g_menuState.fileActions;
    switch (key) {
    case kKeyIns:
        return fileAction(actions.renameFile, kMenuInsert);
    case kKeyDel:
        return fileAction(actions.deleteFile, kMenuDeleted);
    case kKeyShiftIns:
        return fileAction(actions.copyFile, kMenuCopied);
    case kKeyTab:
        return kMenuTab;
    case kKeyShiftTab:
        return kMenuShiftTab;
    case kKeyShiftF10:
        return kMenuShiftF10;
    case kKeyAltO:
    case kKeyCtrlO:
        return kMenuAltO;
    case kKeyAltQ:
        return kMenuAltQ;
    default:
        return std::nullopt;
    }
}

bool ListRun::typeAheadActive() const {
    return (m_d.flags & kMenuFileList) || m_d.helpTopic == help_topic::kPrinterDrivers ||
           m_d.helpTopic == help_topic::kDeviceDrivers;
}

// The prefix must already be in lower case, as charKey() makes it, since only the name is
// converted. An empty prefix matches item 0 of a list that has items.
int ListRun::findPrefix(const std::string& prefix) const {
    const int offset = (m_d.flags & kMenuFileList) ? 0 : kDriverNameOffset;
    for (int i = 0; i <= m_d.last; ++i) {
        const char* name = item(i) + offset;
        bool match = true;
        // A zero byte ends the match, so a name shorter than the prefix is not read past its end.
        for (std::size_t k = 0; k < prefix.size() && match; ++k)
            match = name[k] && std::tolower(static_cast<unsigned char>(name[k])) == prefix[k];
        if (match)
            return i;
    }
    return -1;
}

std::optional<int> ListRun::charKey(KeyCode key) {
    if (typeAheadActive()) {
        if (key == kKeyBackspace) {
            if (!m_typeAhead.empty())
                m_typeAhead.pop_back();
            // With the buffer emptied the highlight goes back to the top; otherwise the shorter
            // prefix is searched again from item 0.
            const int found = m_typeAhead.empty() ? 0 : findPrefix(m_typeAhead);
            if (found >= 0)
                moveTo(found);
            drawBottomLine();
            return std::nullopt;
        }
        std::string candidate = m_typeAhead;
        // A dot typed first is stored as "/.", so it finds names that begin with those two
        // characters.
        candidate += m_typeAhead.empty() && key == '.' ? std::string("/.")
                                                       : std::string(1, static_cast<char>(std::tolower(key)));
        if (candidate.size() > static_cast<std::size_t>(kTypeAheadSize))
            return std::nullopt;
        const int found = findPrefix(candidate);
        // The buffer grows only when some item matches, so a mistyped letter leaves both it and
        // the highlight alone.
        if (found >= 0) {
            m_typeAhead = candidate;
            moveTo(found);
            drawBottomLine();
            return std::nullopt;
        }
        // Once a name has been started, a letter without a match is swallowed; with an empty
        // buffer it may still act as a hot key, digit or command.
        if (!m_typeAhead.empty())
            return std::nullopt;
    }
    if (key == kKeyBackspace)
        return std::nullopt;
    const KeyCode upper = upperKey(key);
    const bool findOnly = (m_d.flags & kMenuFindMoves) != 0;
    if (hasHotKeys(m_d)) {
        int count = std::min<int>(m_d.last + 1, static_cast<int>(std::strlen(m_d.hotKeys)));
        if (m_d.helpTopic == help_topic::kHanjaCandidates)
            count = std::min(count, 10);
        // The search starts behind the current item and wraps round to it, so items sharing a
        // letter take turns: with hot keys "ABA" and current 0, A goes to item 2. A current item
        // beyond the hot keys starts the search at 0. An empty list gives count 0, and the loop
        // with its modulo is skipped.
        const int start = m_d.current < count ? m_d.current : -1;
        for (int k = 1; k <= count; ++k) {
            const int index = (start + k) % count;
            if (static_cast<unsigned char>(m_d.hotKeys[index]) == upper) {
                moveTo(index);
                return findOnly ? std::nullopt : std::optional<int>(index);
            }
        }
        return upper == 'D' && !findOnly ? std::optional<int>(kMenuEsc) : std::nullopt;
    }
    KeyCode digit = key;
    // On success digit holds an index counted from the first visible row: with one column and
    // m_top 5, index 2 means item 7.
    if (getShiftDigitIndex(digit)) {
        const int index = m_top * m_d.columns + digit;
        if (index > m_d.last)
            return std::nullopt;
        moveTo(index);
        return findOnly ? std::nullopt : std::optional<int>(index);
    }
    if (moveAllowed() && upper == 'M' && m_d.last >= 0)
        return pickOrDrop();
    if (upper == 'D') {
        if (m_d.flags & kMenuDChoosesLast) {
            moveTo(m_d.last);
            return m_d.last;
        }
        return kMenuEsc;
    }
    return std::nullopt;
}

std::optional<int> ListRun::pickOrDrop() {
    const int cur = m_d.current;
    if (!moving()) {
        // Refusing these items at pick-up keeps a grid's last item and a fixed first item in
        // place.
        if ((cur != m_d.last || !m_grid) && !(cur == 0 && firstFixed()))
            m_picked = cur;
        return std::nullopt;
    }
    // Dropping an item where it was picked up cancels the move, so the run goes on and
    // dropPicked() never sees equal places.
    if (cur == m_picked) {
        m_picked = -1;
        return std::nullopt;
    }
    // The drop is refused but the item stays carried, so another place can be chosen.
    if (cur == 0 && firstFixed())
        return std::nullopt;
    return dropPicked();
}

std::optional<int> ListRun::mousePress() {
    const DrawState& c = g_graphics.current;
    const int px = g_keyInput.mouseX - c.originX;
    const int py = g_keyInput.mouseY - c.originY;
    // A press outside the list's own area closes it like Escape.
    if (px < 0 || py < 0 || px >= c.clipW || py >= c.clipH)
        return kMenuEsc;
    if (py >= m_itemTop && py < m_itemTop + m_d.rows * m_h) {
        // The cell at the left edge is margin, hence the minus one. With items 10 cells wide, px =
        // 95 is cell 11 and (11 - 1) / 10 gives column 1. The lower bound of 1 prevents a division
        // by zero.
        const int column = (px / 8 - 1) / std::max(m_d.itemWidth, 1);
        const int row = (py - m_itemTop) / m_h;
        const int index = (m_top + row) * m_d.columns + column;
        if (column >= m_d.columns || index > m_d.last)
            return std::nullopt;
        // This is read before moveTo() changes current. In a list with kMenuFindMoves the first
        // press only moves the highlight, and a press on the highlighted item chooses it.
        const bool wasCurrent = index == m_d.current;
        moveTo(index);
        if (wasCurrent || !(m_d.flags & kMenuFindMoves))
            return index;
        return std::nullopt;
    }
    if (m_d.helpLine && py > m_bottomLine) {
        const int cell = px / 8;
        const int shown = marks();
        // A mark reacts only while it is shown, so a press on its blank cell does nothing.
        if (cell == 1 && (shown & 2))
            repeatScroll(1);
        else if (cell == 2 && (shown & 1))
            repeatScroll(-1);
    }
    return std::nullopt;
}

} // namespace qel::menu_list
