/*
 * Lays out a menu list, draws it and keeps its highlight and scroll position while one run waits
 * for keys. The constructor fills the items and title from the list's owner if it has one, and
 * run() then computes the geometry and loops: draw dirty rows, show the highlight, wait, hide it,
 * pass the key to handleKey(). A value from handleKey() ends the loop through finish(), which
 * hands the caller's pointers back. The moving methods share m_d.current, m_top and m_hlRow and
 * keep m_hlRow equal to the current row minus m_top. They run while the highlight is hidden, since
 * it is drawn by inversion.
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

// The scroll marks repeat while the button is held: first after 25 ticks of the 100 Hz clock the
// old timing counted in, then every 6 ticks.
constexpr int kRepeatFirstMs = 250;
constexpr int kRepeatNextMs = 60;

} // namespace

// kMenuLargeRows wins when both row flags are set.
int rowHeightOf(const MenuDesc& d) {
    if (d.flags & kMenuLargeRows)
        return 27;
    return (d.flags & kMenuTallRows) ? 19 : 16;
}

// The caller's items and title are saved before the refill replaces them in the shared descriptor;
// finish() depends on these copies.
ListRun::ListRun(MenuDesc& desc, GridDlgDesc* grid) : m_d(desc), m_grid(grid) {
    if (const ListOwner* owner = findListOwner(desc.helpTopic))
        m_owner = *owner;
    m_callerItems = desc.items;
    m_callerTitle = desc.title;
    refillFromOwner();
}

void ListRun::refillFromOwner() {
    if (!m_owner)
        return;
    if (m_owner->title) {
        char title[128] = {};
        m_owner->title(title, sizeof title);
        m_ownerTitle = title;
        // The descriptor points into m_ownerTitle, so the pointer holds only until the next refill
        // or the end of this object.
        m_d.title = m_ownerTitle.c_str();
    }
    if (!m_owner->count || !m_owner->itemText)
        return;
    const int count = std::max(m_owner->count(), 0);
    // Item size is counted in whole codes, at least one, and the stride is rewritten to match:
    // with two-byte codes a stride of 35 gives 17 codes and becomes 34.
    const int codes = std::max(m_d.stride / static_cast<int>(sizeof(TextCode)), 1);
    // One zeroed item more than the count is allocated, so an empty list still has a readable item
    // 0.
    m_ownerItems.assign(static_cast<std::size_t>(codes) * static_cast<std::size_t>(count + 1), 0);
    for (int i = 0; i < count; ++i)
        m_owner->itemText(i, m_ownerItems.data() + static_cast<std::ptrdiff_t>(codes) * i, codes);
    m_d.stride = codes * static_cast<int>(sizeof(TextCode));
    m_d.items = m_ownerItems.data();
    m_d.last = static_cast<int16_t>(count - 1);
    m_d.current = static_cast<int16_t>(std::clamp<int>(m_d.current, 0, std::max(count - 1, 0)));
}

int ListRun::run() {
    if (m_d.flags & kMenuOwnBox) {
        openMenuBox(m_d);
        m_ownBox = true;
    }
    // An empty list has last = -1, so current becomes 0 here; code that reads an item must still
    // test last first.
    if (m_d.current < 0 || m_d.current > m_d.last)
        m_d.current = 0;
    m_h = rowHeightOf(m_d);
    m_w = 8 * m_d.itemWidth;
    m_width = m_d.columns * m_w + 5;
    if (m_d.flags & kMenuFileList)
        m_width = std::max(m_width, 8 * m_d.stride + 5);
    m_itemTop = m_d.title ? 18 : 1;
    // Ten rows of 16 pixels under a title put the line at 10 * 16 + 18 + 1 = 179.
    m_bottomLine = m_d.rows * m_h + m_itemTop + 1;
    placeFirstRow();
    drawFrame();

    // A draw-only grid is painted once and returns without waiting for a key, with the same
    // -(index + 2) result a special key gives.
    if (specialIndex(kGridDrawOnly) >= 0) {
        drawRows(false);
        drawBottomLine();
        return finish(-(specialIndex(kGridDrawOnly) + 2));
    }
    const bool ownF1 = specialIndex(kKeyF1) >= 0;
    for (;;) {
        // The first pass runs to its end so that the box is never left half drawn; later ones may
        // stop for a waiting key. A stopped pass leaves the rows dirty, and the highlight stays
        // off until a pass completes.
        if (m_rowsDirty && drawRows(m_drawnOnce)) {
            m_rowsDirty = false;
            m_drawnOnce = true;
            drawBottomLine();
        }
        if (!m_rowsDirty)
            showHighlight(true);
        const bool publish = m_d.columns == 1 && !hasHotKeys(m_d);
        if (publish)
            g_menuState.published = &m_d;
        KeyCode key;
        {
            HelpTopicGuard help(m_d.helpTopic);
            if (m_owner && m_owner->readKey)
                key = m_owner->readKey(m_d, m_d.current);
            else
                key = ownF1 ? waitKeyNoHelp() : waitKey();
        }
        // The highlight has to go before the key is handled, because hiding it later would invert
        // the new place instead of the old one.
        g_menuState.published = nullptr;
        closeDigitLabels();
        showHighlight(false);
        m_key = key;
        if (std::optional<int> result = handleKey(key))
            return finish(*result);
        if (isCodeTable())
            drawBottomLine();
    }
}

// A grid dialog resumes at its saved scroll row and shifts only if the current row is out of view,
// leaving one row of context. With 10 rows, scroll row 0 and current row 12 the top becomes 12 -
// 10 + 2 = 4. A plain list puts row 12 at the bottom instead, with top 3.
void ListRun::placeFirstRow() {
    const int row = m_d.current / m_d.columns;
    if (m_grid) {
        int top = m_grid->scrollRow;
        if (row < top)
            top = std::max(row - 1, 0);
        else if (row >= top + m_d.rows)
            top = std::clamp(row - m_d.rows + 2, 0, row);
        m_top = std::clamp(top, 0, std::max(row, 0));
    } else {
        m_top = row < m_d.rows ? 0 : row - m_d.rows + 1;
    }
    m_hlRow = row - m_top;
}

// The owner's items and title live in this object and die with it, so the descriptor must get the
// caller's pointers back before the run returns.
int ListRun::finish(int result) {
    if (m_owner) {
        m_d.items = m_callerItems;
        m_d.title = m_callerTitle;
    }
    if (m_ownBox)
        closePopup();
    if (m_grid)
        m_grid->scrollRow = static_cast<int16_t>(m_top);
    setLastDialogKey(m_key);
    return result;
}

void ListRun::drawFrame() {
    const DrawState& c = g_graphics.current;
    if (m_d.title) {
        setTitleBarColors(true);
        vdFillRect(0, 0, m_width, 16, g_graphics.current.bg);
        drawStrCentered(0, m_width - 1, 0, 0, m_d.title);
        setTitleBarColors(false);
        vdLine(0, 16, m_width - 1, 16, c.fg);
    }
    if (m_grid && m_d.last < 0 && m_grid->emptyText)
        drawStrAt(5, m_width - 1, 19, 0, m_grid->emptyText, 0);
}

void ListRun::drawItem(int index, int row, int column) {
    const int x = column * m_w + 6;
    const int y = row * m_h + m_itemTop;
    const int right = column * m_w + m_w + 5;
    const bool large = (m_d.flags & kMenuLargeRows) != 0;
    const int attr = large ? kUiAttrLarge : 0;
    // A row is cleared before its text: a list drawn again in its open box (a dialog showing new
    // values) would otherwise keep the ink of the old text under the new one.
    const int flags = m_d.textKind | kStrFillRow;
    // Cells past the last item are still painted blank, which clears what a scroll left there. The
    // empty string is a char string, so the wide flag is taken off.
    if (index > m_d.last || m_d.last < 0) {
        drawStrAt(x, right, y, attr, "", flags & ~kStrWide);
        return;
    }
    const char* text = item(index);
    const bool wide = (m_d.textKind & kStrWide) != 0;
    // The code table holds the page's codes; a code without a character shows as a blank.
    static constexpr TextCode kBlankItem[] = {' ', 0};
    if (isCodeTable() && wide && !isCodeTableChar(itemCode(index)))
        text = reinterpret_cast<const char*>(kBlankItem);
    std::vector<TextCode> cut;
    // These items are copied with a zero code added, so drawing stops at the item's size even when
    // its text fills it. A stride of 16 gives 8 codes; an entry list takes only its first 3 here.
    if (wide && (m_d.stride <= 17 || (m_d.flags & kMenuEntryList))) {
        const int codes = (m_d.flags & kMenuEntryList) ? 3 : m_d.stride / 2;
        cut.assign(static_cast<std::size_t>(codes) + 1, 0);
        std::memcpy(cut.data(), text, static_cast<std::size_t>(codes) * sizeof(TextCode));
        text = reinterpret_cast<const char*>(cut.data());
    }
    const int textRight = m_d.textCells > 0 ? std::min(right, x + 8 * m_d.textCells - 1) : right;
    drawStrAt(x, textRight, y, attr, static_cast<const void*>(text), flags);
    // When textCells narrows the text, the rest of the cell is blanked separately: 4 cells from x
    // = 6 end at 37 and the blank starts at 38.
    if (textRight < right)
        drawStrAt(textRight + 1, right, y, attr, "", flags & ~kStrWide);
    // The codes after the third go 40 pixels further right, without the fill flag because the
    // first draw has already filled the row.
    if ((m_d.flags & kMenuEntryList) && wide)
        drawStrAt(x + 40, right, y, attr, static_cast<const void*>(item(index) + 3 * sizeof(TextCode)),
                  flags & ~kStrFillRow);
}

bool ListRun::drawRows(bool abortable) {
    for (int r = 0; r < m_d.rows; ++r) {
        if (abortable && isKeyPending())
            return false;
        for (int c = 0; c < m_d.columns; ++c)
            drawItem((m_top + r) * m_d.columns + c, r, c);
    }
    return true;
}

// Bit 0 means rows above, bit 1 rows below. The sum indexes kMarks, and mousePress() tests the
// same bits.
int ListRun::marks() const {
    if (m_d.last < 0)
        return 0;
    return (m_top > 0 ? 1 : 0) + (moreBelow() ? 2 : 0);
}

void ListRun::drawBottomLine() {
    if (!m_d.helpLine)
        return;
    const DrawState& c = g_graphics.current;
    const int top = m_bottomLine + 1;
    vdLine(0, m_bottomLine, m_width - 1, m_bottomLine, c.fg);
    vdFillRect(0, top, m_width, 16, c.bg);
    std::string helpLine = m_d.helpLine;
    if (isCodeTable() && m_d.last >= 0) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", itemCode(m_d.current));
        helpLine += code;
    }
    drawStrCentered(0, m_width - 1, top, 0, helpLine.c_str());
    static constexpr std::array<const char*, 4> kMarks = {"  ", " \x02", "\x03 ", "\x03\x02"};
    // The down mark stands in the first cell and the up mark in the second; mousePress() reads
    // cells 1 and 2 in that order, so change both together.
    drawStrAt(7, 7 + 15, top, 0, kMarks[static_cast<std::size_t>(marks())], 0);
    if (!m_typeAhead.empty()) {
        const int width = 8 * static_cast<int>(m_typeAhead.size());
        drawStrAt(m_width - width - 4, m_width - 5, top, kUiAttrHighlight, m_typeAhead.c_str(), 0);
    }
}

void ListRun::showHighlight(bool on) {
    // Inverting twice restores the picture, so a repeated call with the same state must draw
    // nothing.
    if (on == m_hlShown)
        return;
    if (on && m_d.last < 0)
        return;
    m_hlShown = on;
    const int column = m_d.current % m_d.columns;
    const int x = column * m_w + 1;
    const int y = m_hlRow * m_h + m_itemTop;
    const int w = m_w + 4;
    const int h = (m_d.flags & kMenuLargeRows) ? 24 : 16;
    if (!moving()) {
        vdXorRect(x, y, w, h);
        return;
    }
    // While an item is carried, the highlight is a frame around the place it would go.
    vdXorRect(x, y, w, 1);
    vdXorRect(x, y + h - 1, w, 1);
    // The sides leave out the corners, which the top and bottom strips have already inverted; a
    // second inversion would erase them.
    vdXorRect(x, y + 1, 1, h - 2);
    vdXorRect(x + w - 1, y + 1, 1, h - 2);
}

void ListRun::moveTo(int index) {
    if (m_d.last < 0)
        return;
    index = std::clamp(index, 0, static_cast<int>(m_d.last));
    m_d.current = static_cast<int16_t>(index);
    const int row = index / m_d.columns;
    if (row < m_top || row >= m_top + m_d.rows) {
        // The highlight keeps its screen row where the list's ends allow it. With 10 rows, top 0
        // and the highlight on row 3, a move to row 13 gives top 10 and row 3 again.
        m_top = std::clamp(row - m_hlRow, 0, maxTop());
        m_rowsDirty = true;
    }
    m_hlRow = row - m_top;
}

// The highlight stays on its item until that item leaves the window, then shifts one row with it.
// Rows are drawn at once because repeatScroll() calls this without returning to run().
bool ListRun::scrollRow(int direction) {
    if (direction > 0 ? !moreBelow() : m_top == 0)
        return false;
    m_top += direction;
    int row = m_d.current / m_d.columns;
    if (row < m_top)
        m_d.current = static_cast<int16_t>(m_d.current + m_d.columns);
    else if (row >= m_top + m_d.rows)
        m_d.current = static_cast<int16_t>(m_d.current - m_d.columns);
    // One row further down can lie past the end of a short last row, so the index is cut to the
    // last item.
    m_d.current = static_cast<int16_t>(std::min<int>(m_d.current, m_d.last));
    m_hlRow = m_d.current / m_d.columns - m_top;
    drawRows(false);
    drawBottomLine();
    return true;
}

void ListRun::repeatScroll(int direction) {
    if (!scrollRow(direction))
        return;
    g_keyInput.listScrollHeld = 1;
    int64_t due = monotonicMillis() + kRepeatFirstMs;
    for (;;) {
        pollMouseEvent();
        if (peekInputEvent(nullptr, inputKindBit(kEvButton1Release), false) || kbdKeyWaiting())
            break;
        // The due time advances by a fixed step, so a late wake-up does not stretch the rhythm. A
        // mark held for 400 ms scrolls at about 0, 250, 310 and 370 ms.
        if (monotonicMillis() >= due) {
            scrollRow(direction);
            due += kRepeatNextMs;
        }
        waitForInput(static_cast<int>(std::max<int64_t>(due - monotonicMillis(), 0)));
    }
    m_rowsDirty = false;
}

std::optional<int> ListRun::movementTarget(KeyCode key) const {
    const int cur = m_d.current;
    const int last = m_d.last;
    const int cols = m_d.columns;
    const int page = m_d.rows * cols;
    const int column = cur % cols;
    switch (key) {
    case kKeyLeft:
        if (cur > 0)
            return cur - 1;
        // Going back from item 0 wraps only when the whole list fits the window; going forward
        // from the end needs only m_top to be 0.
        return fitsOnePage() ? std::optional<int>(last) : std::nullopt;
    case kKeyRight:
    case kKeySpace:
        if (cur < last)
            return cur + 1;
        return m_top == 0 ? std::optional<int>(0) : std::nullopt;
    case kKeyUp:
        if (cur >= cols)
            return cur - cols;
        return fitsOnePage() ? std::optional<int>(last) : std::nullopt;
    case kKeyDown:
        if (cur + cols <= last)
            return cur + cols;
        return m_top == 0 ? 0 : last;
    case kKeyPgUp:
        return cur - page >= 0 ? cur - page : column;
    case kKeyPgDn: {
        const int rowsLeft = last / cols - cur / cols;
        // A page down stops at the last row and then at the last item. With 3 columns, last 10 and
        // current 5, two rows are left, and 5 + 6 = 11 is cut to 10.
        return std::min(cur + std::min<int>(m_d.rows, rowsLeft) * cols, last);
    }
    case kKeyHome:
        return column != 0 ? cur - column : 0;
    case kKeyEnd: {
        const int rowEnd = std::min(cur - column + cols - 1, last);
        return cur != rowEnd ? rowEnd : last;
    }
    default:
        return std::nullopt;
    }
}

// The item before the last acts as the end. With last 5 and current 4, Down gives target 5, which
// becomes 0 if the list is unscrolled and 4 otherwise; the quick-jump list then turns 0 into 1.
int ListRun::keepOffEnds(KeyCode key, int target) const {
    if (!moving() || !m_grid)
        return target;
    if (target == m_d.last && m_d.last > 0) {
        if ((key == kKeyRight || key == kKeyDown) && m_d.current == m_d.last - 1 && m_top == 0)
            target = 0;
        else
            target = m_d.last - 1;
    }
    if (target == 0 && m_d.helpTopic == help_topic::kQuickJump && m_d.last > 1)
        target = 1;
    return target;
}

// Expects an item to be carried and the target to differ from its old place, which pickOrDrop()
// checks. Items between the two places shift by one: from 1 to 3, items 2 and 3 move to 1 and 2,
// and the carried one lands in 3.
int ListRun::dropPicked() {
    const int from = m_picked;
    const int to = m_d.current;
    m_picked = -1;
    const std::size_t stride = static_cast<std::size_t>(m_d.stride);
    // The copy comes first, since the shift overwrites the carried item's old slot.
    std::vector<char> carried(item(from), item(from) + stride);
    if (from < to)
        std::memmove(item(from), item(from + 1), stride * static_cast<std::size_t>(to - from));
    else
        std::memmove(item(to + 1), item(to), stride * static_cast<std::size_t>(from - to));
    std::memcpy(item(to), carried.data(), stride);
    if (m_grid)
        m_grid->movedFrom = static_cast<int16_t>(from);
    return m_grid ? kGridMovedBase - to : kMenuMovedBase - to;
}

} // namespace qel::menu_list
