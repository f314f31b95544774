#include "ui/menus/menu_engine.h"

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

namespace qel {

MenuState g_menuState;

namespace {

// The scroll marks repeat while the button is held: first after 25 ticks of the 100 Hz clock the
// old timing counted in, then every 6 ticks.
constexpr int kRepeatFirstMs = 250;
constexpr int kRepeatNextMs = 60;

constexpr int kDriverNameOffset = 37; // the name inside an item of the driver lists

int rowHeightOf(const MenuDesc& d) {
    if (d.flags & kMenuLargeRows)
        return 27;
    return (d.flags & kMenuTallRows) ? 19 : 16;
}

bool hasHotKeys(const MenuDesc& d) {
    return d.hotKeys && d.hotKeys[0];
}

KeyCode upperKey(KeyCode key) {
    return key >= 'a' && key <= 'z' ? key - 32 : key;
}

bool isCharKey(KeyCode key) {
    return key > 32 && key < 256;
}

// One run of a list: its geometry, scroll position, type-ahead buffer and move state.
class ListRun {
public:
    ListRun(MenuDesc& desc, GridDlgDesc* grid) : m_d(desc), m_grid(grid) {}

    int run() {
        if (m_d.flags & kMenuOwnBox) {
            openMenuBox(m_d);
            m_ownBox = true;
        }
        if (m_d.current < 0 || m_d.current > m_d.last)
            m_d.current = 0;
        m_h = rowHeightOf(m_d);
        m_w = 8 * m_d.itemWidth;
        m_width = m_d.columns * m_w + 5;
        if (m_d.flags & kMenuFileList)
            m_width = std::max(m_width, 8 * m_d.stride + 5);
        m_itemTop = m_d.title ? 18 : 1;
        m_bottomLine = m_d.rows * m_h + m_itemTop + 1;
        placeFirstRow();
        drawFrame();

        if (specialIndex(kGridDrawOnly) >= 0) {
            drawRows(false);
            drawBottomLine();
            return finish(-(specialIndex(kGridDrawOnly) + 2));
        }
        const bool ownF1 = specialIndex(kKeyF1) >= 0;
        for (;;) {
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
                key = ownF1 ? waitKeyNoHelp() : waitKey();
            }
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

private:
    int rowCount() const { return m_d.last < 0 ? 0 : m_d.last / m_d.columns + 1; }
    bool fitsOnePage() const { return rowCount() <= m_d.rows; }
    int maxTop() const { return std::max(0, rowCount() - m_d.rows); }
    bool moreBelow() const { return (m_top + m_d.rows) * m_d.columns <= m_d.last; }
    char* item(int index) const {
        return static_cast<char*>(m_d.items) + static_cast<std::ptrdiff_t>(m_d.stride) * index;
    }
    bool moving() const { return m_picked >= 0; }
    // The first code of a TextCode item.
    int itemCode(int index) const {
        TextCode code = 0;
        std::memcpy(&code, item(index), sizeof code);
        return code;
    }

    int specialIndex(KeyCode key) const {
        if (!m_grid || !m_grid->specialKeys)
            return -1;
        for (int k = 0; m_grid->specialKeys[k] != 0; ++k)
            if (m_grid->specialKeys[k] == key)
                return k;
        return -1;
    }
    bool isCodeTable() const { return m_d.helpTopic == help_topic::kCodeTable; }
    bool isStyleList() const { return !m_grid && m_d.helpTopic == help_topic::kStyleList; }
    bool isHanjaList() const { return !m_grid && m_d.helpTopic == help_topic::kHanjaCandidates; }
    bool moveAllowed() const {
        return isStyleList() || isHanjaList() || specialIndex('M') >= 0 || specialIndex('m') >= 0;
    }
    bool firstFixed() const {
        return isStyleList() || specialIndex(kGridFixFirst) >= 0 || m_d.helpTopic == help_topic::kQuickJump;
    }

    void placeFirstRow() {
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

    int finish(int result) {
        if (m_ownBox)
            closePopup();
        if (m_grid)
            m_grid->scrollRow = static_cast<int16_t>(m_top);
        setLastDialogKey(m_key);
        return result;
    }

    // --- Drawing.

    void drawFrame() {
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

    void drawItem(int index, int row, int column) {
        const int x = column * m_w + 6;
        const int y = row * m_h + m_itemTop;
        const int right = column * m_w + m_w + 5;
        const bool large = (m_d.flags & kMenuLargeRows) != 0;
        const int attr = large ? kUiAttrLarge : 0;
        const int flags = m_d.textKind | (large ? kStrFillRow : 0);
        if (index > m_d.last || m_d.last < 0) {
            drawStrAt(x, right, y, attr, "", flags & ~kStrWide);
            return;
        }
        const char* text = item(index);
        const bool wide = (m_d.textKind & kStrWide) != 0;
        // The code table holds the page's codes; a control code shows as a blank.
        static constexpr TextCode kBlankItem[] = {' ', 0};
        if (isCodeTable() && wide && !isPrintableCode(itemCode(index)))
            text = reinterpret_cast<const char*>(kBlankItem);
        std::vector<TextCode> cut;
        if (wide && (m_d.stride <= 17 || (m_d.flags & kMenuEntryList))) {
            const int codes = (m_d.flags & kMenuEntryList) ? 3 : m_d.stride / 2;
            cut.assign(static_cast<std::size_t>(codes) + 1, 0);
            std::memcpy(cut.data(), text, static_cast<std::size_t>(codes) * sizeof(TextCode));
            text = reinterpret_cast<const char*>(cut.data());
        }
        drawStrAt(x, right, y, attr, static_cast<const void*>(text), flags);
        if ((m_d.flags & kMenuEntryList) && wide)
            drawStrAt(x + 40, right, y, attr, static_cast<const void*>(item(index) + 3 * sizeof(TextCode)), flags);
    }

    // Draws every visible row; an abortable pass gives up as soon as a key waits.
    bool drawRows(bool abortable) {
        for (int r = 0; r < m_d.rows; ++r) {
            if (abortable && isKeyPending())
                return false;
            for (int c = 0; c < m_d.columns; ++c)
                drawItem((m_top + r) * m_d.columns + c, r, c);
        }
        return true;
    }

    int marks() const {
        if (m_d.last < 0)
            return 0;
        return (m_top > 0 ? 1 : 0) + (moreBelow() ? 2 : 0);
    }

    void drawBottomLine() {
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
        drawStrAt(7, 7 + 15, top, 0, kMarks[static_cast<std::size_t>(marks())], 0);
        if (!m_typeAhead.empty()) {
            const int width = 8 * static_cast<int>(m_typeAhead.size());
            drawStrAt(m_width - width - 4, m_width - 5, top, kUiAttrHighlight, m_typeAhead.c_str(), 0);
        }
    }

    void showHighlight(bool on) {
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
        vdXorRect(x, y + 1, 1, h - 2);
        vdXorRect(x + w - 1, y + 1, 1, h - 2);
    }

    // --- Moving the highlight.

    void moveTo(int index) {
        if (m_d.last < 0)
            return;
        index = std::clamp(index, 0, static_cast<int>(m_d.last));
        m_d.current = static_cast<int16_t>(index);
        const int row = index / m_d.columns;
        if (row < m_top || row >= m_top + m_d.rows) {
            m_top = std::clamp(row - m_hlRow, 0, maxTop());
            m_rowsDirty = true;
        }
        m_hlRow = row - m_top;
    }

    // Scrolls one row keeping the highlight in view; false when the list cannot scroll that way.
    bool scrollRow(int direction) {
        if (direction > 0 ? !moreBelow() : m_top == 0)
            return false;
        m_top += direction;
        int row = m_d.current / m_d.columns;
        if (row < m_top)
            m_d.current = static_cast<int16_t>(m_d.current + m_d.columns);
        else if (row >= m_top + m_d.rows)
            m_d.current = static_cast<int16_t>(m_d.current - m_d.columns);
        m_d.current = static_cast<int16_t>(std::min<int>(m_d.current, m_d.last));
        m_hlRow = m_d.current / m_d.columns - m_top;
        drawRows(false);
        drawBottomLine();
        return true;
    }

    // A held scroll mark scrolls again after a pause and then steadily until the button is
    // released or other input arrives; key input drops the release that ends it.
    void repeatScroll(int direction) {
        if (!scrollRow(direction))
            return;
        g_keyInput.listScrollHeld = 1;
        int64_t due = monotonicMillis() + kRepeatFirstMs;
        for (;;) {
            pollMouseEvent();
            if (peekInputEvent(nullptr, inputKindBit(kEvButton1Release), false) || kbdKeyWaiting())
                break;
            if (monotonicMillis() >= due) {
                scrollRow(direction);
                due += kRepeatNextMs;
            }
            waitForInput(static_cast<int>(std::max<int64_t>(due - monotonicMillis(), 0)));
        }
        m_rowsDirty = false;
    }

    // The step of a movement key, before the move-mode rules.
    std::optional<int> movementTarget(KeyCode key) const {
        const int cur = m_d.current;
        const int last = m_d.last;
        const int cols = m_d.columns;
        const int page = m_d.rows * cols;
        const int column = cur % cols;
        switch (key) {
        case kKeyLeft:
            if (cur > 0)
                return cur - 1;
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

    // While an item is carried in a grid dialog the highlight never rests on the last item (nor on
    // item 0 where that one is fixed).
    int keepOffEnds(KeyCode key, int target) const {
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

    // Takes the carried item out and puts it at the current place; the run ends.
    int dropPicked() {
        const int from = m_picked;
        const int to = m_d.current;
        m_picked = -1;
        const std::size_t stride = static_cast<std::size_t>(m_d.stride);
        std::vector<char> carried(item(from), item(from) + stride);
        if (from < to)
            std::memmove(item(from), item(from + 1), stride * static_cast<std::size_t>(to - from));
        else
            std::memmove(item(to + 1), item(to), stride * static_cast<std::size_t>(from - to));
        std::memcpy(item(to), carried.data(), stride);
        return m_grid ? kGridMovedBase - to : kMenuMovedBase - to;
    }

    // --- Keys.

    std::optional<int> handleKey(KeyCode key) {
        if (m_grid) {
            if (key == kKeySpoolerChanged) {
                m_key = kKeyTab;
                const int tab = specialIndex(kKeyTab);
                return tab >= 0 ? -(tab + 2) : kMenuEsc;
            }
            const int k = specialIndex(key);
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
            if (key == kKeySpace) {
                char& mark = item(m_d.current)[0];
                mark = mark == kIconCheckMarkByte ? ' ' : kIconCheckMarkByte;
                drawItem(m_d.current, m_hlRow, m_d.current % m_d.columns);
                const int next = m_d.current + m_d.columns;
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
            if (m_d.last >= 0)
                moveTo(keepOffEnds(key, *target));
            return std::nullopt;
        }
        if (!isCharKey(key) && key != kKeyBackspace)
            return std::nullopt;
        return charKey(key);
    }

    std::optional<int> listKindKey(KeyCode key) {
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
            if (key == kKeyF8)
                return kMenuInsert;
            break;
        case help_topic::kMacroSlotList:
            if (key >= kKeyAlt1 && key <= kKeyAltMinus)
                return key - kKeyAlt1;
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
            if (key == kKeyDel && m_d.last >= 0)
                return kMenuDeletedBase - m_d.current;
            break;
        case help_topic::kHanjaCandidates:
            if (m_grid || m_d.last < 0)
                break;
            // M picks a candidate up and M or Enter drops it; the other keys wait until it is down.
            if (key == 'M' || key == 'm')
                return pickOrDrop();
            if (moving())
                break;
            if (key == kKeyTab)
                return kMenuTab;
            if (key == kKeyShiftTab)
                return kMenuShiftTab;
            if (key == kKeyIns || key == kKeyF8 || key == kKeyCtrlEnter)
                return kMenuInsert;
            if (key == kKeyDel)
                return kMenuDeletedBase - m_d.current;
            if (key == kKeyCtrlF10)
                return kMenuCodeTable;
            break;
        case help_topic::kEditKeys:
            if (m_d.rows == 13 && (key == kKeyIns || key == kKeyDel))
                return kMenuTab;
            if (m_d.rows >= 11 && (key == 2 || key == 3 || key == 4 || key == 5 || key == 19 || key == 22 ||
                                   key == 24 || key == kKeyShiftIns))
                return kMenuTab;
            break;
        default:
            break;
        }
        return std::nullopt;
    }

    // A file action on the current row ends the run when it reports a change.
    std::optional<int> fileAction(bool (*action)(MenuDesc&, int), int result) {
        if (m_d.last >= 0 && action && action(m_d, m_d.current))
            return result;
        return std::nullopt;
    }

    std::optional<int> fileListKey(KeyCode key) {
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

    bool typeAheadActive() const {
        return (m_d.flags & kMenuFileList) || m_d.helpTopic == help_topic::kPrinterDrivers ||
               m_d.helpTopic == help_topic::kDeviceDrivers;
    }

    // The first item whose name starts with the prefix, compared without case; -1 for none.
    int findPrefix(const std::string& prefix) const {
        const int offset = (m_d.flags & kMenuFileList) ? 0 : kDriverNameOffset;
        for (int i = 0; i <= m_d.last; ++i) {
            const char* name = item(i) + offset;
            bool match = true;
            for (std::size_t k = 0; k < prefix.size() && match; ++k)
                match = name[k] && std::tolower(static_cast<unsigned char>(name[k])) == prefix[k];
            if (match)
                return i;
        }
        return -1;
    }

    std::optional<int> charKey(KeyCode key) {
        if (typeAheadActive()) {
            if (key == kKeyBackspace) {
                if (!m_typeAhead.empty())
                    m_typeAhead.pop_back();
                const int found = m_typeAhead.empty() ? 0 : findPrefix(m_typeAhead);
                if (found >= 0)
                    moveTo(found);
                drawBottomLine();
                return std::nullopt;
            }
            std::string candidate = m_typeAhead;
            candidate += m_typeAhead.empty() && key == '.' ? std::string("/.")
                                                           : std::string(1, static_cast<char>(std::tolower(key)));
            if (candidate.size() > static_cast<std::size_t>(kTypeAheadSize))
                return std::nullopt;
            const int found = findPrefix(candidate);
            if (found >= 0) {
                m_typeAhead = candidate;
                moveTo(found);
                drawBottomLine();
                return std::nullopt;
            }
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

    // M picks the current item up, or drops the carried one at the current place (ending the run).
    // A grid dialog's last item stays where it is.
    std::optional<int> pickOrDrop() {
        const int cur = m_d.current;
        if (!moving()) {
            if ((cur != m_d.last || !m_grid) && !(cur == 0 && firstFixed()))
                m_picked = cur;
            return std::nullopt;
        }
        if (cur == m_picked) {
            m_picked = -1;
            return std::nullopt;
        }
        if (cur == 0 && firstFixed())
            return std::nullopt;
        return dropPicked();
    }

    std::optional<int> mousePress() {
        const DrawState& c = g_graphics.current;
        const int px = g_keyInput.mouseX - c.originX;
        const int py = g_keyInput.mouseY - c.originY;
        if (px < 0 || py < 0 || px >= c.clipW || py >= c.clipH)
            return kMenuEsc;
        if (py >= m_itemTop && py < m_itemTop + m_d.rows * m_h) {
            const int column = (px / 8 - 1) / std::max(m_d.itemWidth, 1);
            const int row = (py - m_itemTop) / m_h;
            const int index = (m_top + row) * m_d.columns + column;
            if (column >= m_d.columns || index > m_d.last)
                return std::nullopt;
            const bool wasCurrent = index == m_d.current;
            moveTo(index);
            if (wasCurrent || !(m_d.flags & kMenuFindMoves))
                return index;
            return std::nullopt;
        }
        if (m_d.helpLine && py > m_bottomLine) {
            const int cell = px / 8;
            const int shown = marks();
            if (cell == 1 && (shown & 2))
                repeatScroll(1);
            else if (cell == 2 && (shown & 1))
                repeatScroll(-1);
        }
        return std::nullopt;
    }

    static constexpr char kIconCheckMarkByte = 6;

    MenuDesc& m_d;
    GridDlgDesc* m_grid;
    int m_h = 16;
    int m_w = 8;
    int m_width = 0;
    int m_itemTop = 1;
    int m_bottomLine = 0;
    int m_top = 0;
    int m_hlRow = 0;
    bool m_hlShown = false;
    bool m_rowsDirty = true;
    bool m_drawnOnce = false;
    bool m_ownBox = false;
    std::string m_typeAhead;
    int m_picked = -1;
    KeyCode m_key = 0;
};

} // namespace

void resetMenuState() {
    g_menuState = MenuState{};
}

int runMenu(MenuDesc& desc) {
    return ListRun(desc, nullptr).run();
}

int runListDlg(GridDlgDesc& desc) {
    return ListRun(desc, &desc).run();
}

int openMenuBox(MenuDesc& desc) {
    const int h = rowHeightOf(desc);
    const int columnsWidth = desc.columns * desc.itemWidth;
    if (desc.x == 0 && desc.y == 0) {
        desc.x = static_cast<int16_t>((g_graphics.screen.width - columnsWidth * 8) / 16);
        desc.y = static_cast<int16_t>((g_graphics.screen.height - desc.rows * h) / 2);
    }
    const int left = 8 * desc.x - 7;
    const int top = desc.title ? desc.y - 21 : desc.y - 4;
    const int right = 8 * (desc.x + columnsWidth);
    const int bottom = desc.y + desc.rows * h - 1 + (desc.helpLine ? 17 : 0);
    const int shift = openPopup(left, top, right, bottom);
    desc.y = static_cast<int16_t>(desc.y - shift);
    if (desc.flags & kMenuResetCurrent)
        desc.current = 0;
    return shift;
}

int openMenuBoxWithArea(MenuDesc& desc, int extraHeight, int* width, int* height) {
    const int h = rowHeightOf(desc);
    const int columnsWidth = desc.columns * desc.itemWidth;
    if (desc.x == 0 && desc.y == 0) {
        desc.x = static_cast<int16_t>((g_graphics.screen.width - columnsWidth * 8) / 16);
        desc.y = static_cast<int16_t>((g_graphics.screen.height - desc.rows * h - extraHeight) / 2);
    }
    const int left = 8 * desc.x - 7;
    const int top = desc.title ? desc.y - 21 : desc.y - 4;
    const int right = 8 * (desc.x + columnsWidth);
    const int itemBottom = desc.y + desc.rows * h - 1 + (desc.helpLine ? 17 : 0);
    const int shift = openPopup(left, top, right, itemBottom + extraHeight);
    desc.y = static_cast<int16_t>(desc.y - shift);
    if (desc.flags & kMenuResetCurrent)
        desc.current = 0;
    const int innerWidth = right - left - 1;
    const int lineY = itemBottom - top;
    vdLine(0, lineY, innerWidth - 1, lineY, g_graphics.current.bg);
    if (width)
        *width = innerWidth;
    if (height)
        *height = lineY;
    return shift;
}

bool getShiftDigitIndex(KeyCode& key) {
    static constexpr const char* kShiftedDigits = "!@#$%^&*()_+|";
    if (key < 33 || key > 126)
        return false;
    const char* at = std::strchr(kShiftedDigits, key);
    if (!at)
        return false;
    key = static_cast<KeyCode>(at - kShiftedDigits);
    return true;
}

void drawDigitLabels() {
    MenuState& m = g_menuState;
    if (m.digitLabelsOpen || !m.published)
        return;
    const MenuDesc& d = *m.published;
    const int n = std::min<int>(d.rows, 10);
    openPopup(8 * d.x - 24, d.y - 4, 8 * d.x - 8, d.y + 16 * n - 1);
    m.digitLabelsOpen = true;
    for (int i = 1; i <= n; ++i)
        drawUiChar('0' + i % 10, 0, 4, 16 * i);
}

void closeDigitLabels() {
    MenuState& m = g_menuState;
    if (!m.digitLabelsOpen)
        return;
    m.digitLabelsOpen = false;
    closePopup();
}

KeyCode lastDialogKey() {
    return g_menuState.lastDialogKey;
}

void setLastDialogKey(KeyCode key) {
    g_menuState.lastDialogKey = key;
}

} // namespace qel
