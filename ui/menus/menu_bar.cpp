/*
 * Runs the interactive menu bar and draws its titles. runMenuBar sends F10 or a mouse press on the
 * bar to a MenuBarRun and looks other keys up as hot keys. In a run, handleKey changes only the
 * wanted menu and item, and the loop in run then brings the pull-down, sub-menu and highlight into
 * line before it waits for the next key. A choice goes out through chooseCommand or
 * findMenuHotKey, and the menu and item are remembered in g_menuBar for the next opening. Boxes,
 * colours and drawing contexts are pushed and popped in strict nesting, so a new exit path has to
 * unwind them too.
 */
#include "ui/menus/menu_bar.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "ui/help/help_topics.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar_internal.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/ui_screen.h"
#include "ui/toolkit/icon_font.h"
#include "ui/toolkit/popup_box.h"

#include <algorithm>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Equal to kShownMenuCount, so the tests for an index below that count keep the label from being
// used as a menu.
constexpr int kHelpLabelIndex = 10; // the "F1 도움말" label of the bar in a hit test

int titleX(int menu) {
    return g_menuBar.menus[static_cast<std::size_t>(menu)].left + 8;
}

// Draws a text of the menus with its check mark as the check icon or a blank.
void drawMenuText(int x, int right, int top, const MenuText& text, bool enabled) {
    // Works on a copy: the stored text keeps its '@' or '$' mark.
    MenuText shown = text;
    if (shown[0] == '@')
        shown[0] = static_cast<char>(kIconCheckMark);
    else if (shown[0] == '$')
        shown[0] = ' ';
    drawStrAt(x, right, top, 0, shown.data(), kStrEllipsis | (enabled ? 0 : kStrGrey));
}

// Maps pull-down rows to item numbers. Hidden items take no row: with items 0, 1 and 3 visible,
// row 2 is item 3. Drawing, hit tests and rowOf share this mapping and must agree on it.
std::vector<int> visibleRows(int menu) {
    std::vector<int> rows;
    for (int item = 0; item < menuItemCount(menu); ++item)
        if (isMenuItemVisible(menu, item))
            rows.push_back(item);
    return rows;
}

// The inverse of visibleRows; -1 for an item that has no row.
int rowOf(int menu, int item) {
    const std::vector<int> rows = visibleRows(menu);
    auto it = std::find(rows.begin(), rows.end(), item);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

bool isChoosable(int menu, int item) {
    return isMenuItemVisible(menu, item) && isMenuItemEnabled(menu, item) && !isSeparator(menu, item);
}

// The next choosable item from `item` in steps of `step` (wrapping), or item itself.
int stepItem(int menu, int item, int step) {
    const int count = menuItemCount(menu);
    for (int k = 1; k <= count; ++k) {
        // The second "+ count" keeps the remainder from going negative: from item 0 of 5 with step
        // -1, -1 % 5 is -1, which becomes 4. The last k comes back to the item itself.
        const int candidate = ((item + step * k) % count + count) % count;
        if (isChoosable(menu, candidate))
            return candidate;
    }
    return item;
}

// Gives 0 when nothing can be chosen, so the result may still be unchoosable and Return checks it
// again.
int firstChoosable(int menu, bool last) {
    const int count = menuItemCount(menu);
    for (int k = 0; k < count; ++k) {
        const int item = last ? count - 1 - k : k;
        if (isChoosable(menu, item))
            return item;
    }
    return 0;
}

// Each title's look as drawMenuBar draws it now: bit 2m shown, bit 2m + 1 enabled.
uint32_t titleLooks() {
    uint32_t looks = 0;
    for (int menu = 0; menu < kShownMenuCount; ++menu)
        looks |= (isMenuShown(menu) ? 1u : 0u) << (2 * menu) | (isMenuEnabled(menu) ? 2u : 0u) << (2 * menu);
    return looks;
}

// Left and Right pass over greyed and hidden titles; the menu stays the same when no other one
// qualifies.
int stepMenu(int menu, int step) {
    for (int k = 1; k <= kShownMenuCount; ++k) {
        const int candidate = ((menu + step * k) % kShownMenuCount + kShownMenuCount) % kShownMenuCount;
        if (isMenuEnabled(candidate) && isMenuShown(candidate))
            return candidate;
    }
    return menu;
}

// Swaps the foreground and background colours in a rectangle of screen coordinates, whatever
// drawing context is current; doing it again undoes it.
void toggleHighlight(int x, int y, int width, int height) {
    pushScreenCtx();
    vdXorRect(x, y, width, height);
    popDrawCtx(0);
}

struct Hit {
    int kind = kMenuHitNone;
    int index = -1; // menu, item or sub-item
};

// One run of the menu bar: the open pull-down and sub-menu and what was chosen.
class MenuBarRun {
public:
    int run(KeyCode firstKey);

private:
    void openPullDown(int menu);
    void closePullDown();
    void openSubMenu();
    void closeSubMenu();
    void highlightItem();
    void highlightSub(int sub);
    Hit hitTest(int x, int y) const;
    // 0 go on, 1 chosen, -1 closed.
    int handleKey(KeyCode key);
    int runSubMenu();

    // m_menu and m_item are the wanted selection; m_openMenu and m_openSub are what is on the
    // screen. They differ between handleKey and the next pass of the loop in run.
    int m_menu = 0;
    int m_item = 0;
    int m_openMenu = -1;
    int m_openSub = -1; // index of the open sub-menu
    int m_subTop = 0;   // screen y of the open sub-menu's inside
    int m_subLeft = 0;
    // Visible rows of the open pull-down, separators included, counted when it opens; hitTest
    // takes its lower limit from it.
    int m_rows = 0;
};

void MenuBarRun::openPullDown(int menu) {
    MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(menu)];
    // The hidden menu has no title to invert; closePullDown makes the same test so that the two
    // inversions pair up.
    if (menu < kShownMenuCount)
        toggleHighlight(titleX(menu), 0, menuTitleWidth(menu), kMenuTitleHeight);
    const std::vector<int> rows = visibleRows(menu);
    m_rows = static_cast<int>(rows.size());
    // Three rows give a bottom edge of 16 * 3 + 19 = 67, just below the rows that hitTest places
    // at y 18 to 65.
    openPopupRect(m.left, kMenuTitleHeight, m.right, 16 * m_rows + 19, true);
    const int width = m.right - m.left;
    for (int row = 0; row < m_rows; ++row) {
        const int item = rows[static_cast<std::size_t>(row)];
        const int top = 1 + 16 * row;
        if (isSeparator(menu, item)) {
            // A separator takes a full row like an item, drawn as a line of every other pixel.
            for (int x = 1; x < width - 1; x += 2)
                vdPoint(x, top + 7, g_graphics.current.fg);
            continue;
        }
        drawMenuText(11, width - 9, top, mainText(menu, item), isMenuItemEnabled(menu, item));
    }
    m_openMenu = menu;
}

void MenuBarRun::closePullDown() {
    if (m_openMenu < 0)
        return;
    // The sub-menu was opened last and closePopup names no box, so it has to close before the
    // pull-down.
    closeSubMenu();
    closePopup();
    // Uses m_openMenu, as m_menu may already be the next menu.
    if (m_openMenu < kShownMenuCount)
        toggleHighlight(titleX(m_openMenu), 0, menuTitleWidth(m_openMenu), kMenuTitleHeight);
    m_openMenu = -1;
}

// Brings the sub-menu box into line with the selected item. It is called on every pass of the loop
// in run, so it does nothing when the right box is already open or none is needed.
void MenuBarRun::openSubMenu() {
    const int sub = findSubMenu(m_menu, m_item);
    if (sub == m_openSub)
        return;
    closeSubMenu();
    if (sub < 0)
        return;
    const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(sub)];
    const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_menu)];
    // Level with the item's row: the third visible row, number 2, gives 18 + 32 = 50.
    const int top = 18 + 16 * rowOf(m_menu, m_item);
    const int shift = openPopupRect(m.right - 2, top, m.right - 2 + sm.width, top + 16 * sm.count + 3, true);
    m_subLeft = m.right - 2 + 1;
    // openPopupRect's result is taken off the requested top, so highlights and hit tests follow
    // the box to where it really lies.
    m_subTop = top - shift + 1;
    const bool enabled = isMenuItemEnabled(m_menu, m_item);
    for (int i = 0; i < sm.count; ++i)
        drawMenuText(9, sm.width - 4, 1 + 16 * i, g_menuBar.subTexts[static_cast<std::size_t>(sm.firstText + i)],
                     enabled && isSubItemChoosable(sm, i));
    m_openSub = sub;
}

void MenuBarRun::closeSubMenu() {
    if (m_openSub < 0)
        return;
    closePopup();
    m_openSub = -1;
}

// Called in pairs around waitKey, once to show and once to remove. m_menu and m_item must not
// change between the two calls, or the second would invert a different row.
void MenuBarRun::highlightItem() {
    const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_menu)];
    const int row = rowOf(m_menu, m_item);
    if (row >= 0)
        toggleHighlight(m.left + 2, 18 + 16 * row, menuPullDownColumns(m_menu) * 8 - 8, 16);
}

// Needs an open sub-menu, since m_openSub is used as an index unchecked. It is paired around
// waitKey like highlightItem.
void MenuBarRun::highlightSub(int sub) {
    const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
    toggleHighlight(m_subLeft + 1, m_subTop + 16 * sub, sm.width - 4, 16);
}

// Tests the title band first, then the sub-menu, then the pull-down. The sub-menu goes before the
// pull-down because it overlaps that box's right edge and lies on top. Greyed items and separators
// are still reported; callers check whether they can be chosen.
Hit MenuBarRun::hitTest(int x, int y) const {
    Hit hit;
    if (y >= 0 && y < kMenuTitleHeight) {
        if (x >= g_graphics.screen.width - 80)
            return {kMenuHitTitle, kHelpLabelIndex};
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (!isMenuShown(menu))
                continue;
            if (x >= titleX(menu) && x < titleX(menu) + menuTitleWidth(menu))
                return {kMenuHitTitle, menu};
        }
        return hit;
    }
    if (m_openSub >= 0) {
        const SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
        if (x >= m_subLeft && x < m_subLeft + sm.width && y >= m_subTop && y < m_subTop + 16 * sm.count)
            return {kMenuHitSubItem, (y - m_subTop) / 16};
    }
    if (m_openMenu >= 0) {
        const MenuBarMenu& m = g_menuBar.menus[static_cast<std::size_t>(m_openMenu)];
        if (x >= m.left && x <= m.right && y >= 18 && y < 18 + 16 * m_rows) {
            const std::vector<int> rows = visibleRows(m_openMenu);
            // With y = 50, (50 - 18) / 16 is row 2, which visibleRows turns into the item number.
            // The visible flags must not change while the pull-down is open, as m_rows was counted
            // at opening.
            return {kMenuHitItem, rows[static_cast<std::size_t>((y - 18) / 16)]};
        }
    }
    return hit;
}

// Takes over the keys while the sub-menu has the focus. Returns 0 to go back to the pull-down, 1
// when a command was chosen and 2 to move on to the next menu; handleKey turns 2 into a menu step.
int MenuBarRun::runSubMenu() {
    SubMenu& sm = g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)];
    // The next choosable sub-item from `from` in steps of `step` (wrapping), or `from` itself.
    const auto stepSub = [&sm](int from, int step) {
        for (int k = 1; k <= sm.count; ++k) {
            const int candidate = ((from + step * k) % sm.count + sm.count) % sm.count;
            if (isSubItemChoosable(sm, candidate))
                return candidate;
        }
        return from;
    };
    // In the toolbox editor the first sub-item a toolbox command runs, else the one used last.
    int sub = g_menuBar.toolboxEditing ? stepSub(-1, 1) : std::clamp(sm.current, 0, sm.count - 1);
    const int topic = help_topic::kFirstMenuItem + 2 * globalItemNumber(m_menu, m_item);
    for (;;) {
        highlightSub(sub);
        KeyCode key;
        {
            HelpTopicGuard help(topic);
            key = waitKey();
        }
        // Removes the highlight before any case can change sub or return.
        highlightSub(sub);
        switch (key) {
        case kKeyUp:
            sub = stepSub(sub, -1);
            continue;
        case kKeyDown:
        case kKeySpace:
            sub = stepSub(sub, 1);
            continue;
        case kKeyHome:
        case kKeyPgUp:
            // Starting at -1 makes item 0 the first candidate; End starts at sm.count in the same
            // way, so count - 1 comes first.
            sub = stepSub(-1, 1);
            continue;
        case kKeyEnd:
        case kKeyPgDn:
            sub = stepSub(sm.count, -1);
            continue;
        case kKeyLeft:
        case kKeyEscape:
            return 0;
        case kKeyRight:
            return 2;
        case kKeyReturn:
            if (!isSubItemChoosable(sm, sub))
                continue;
            sm.current = sub;
            chooseCommand(m_menu, m_item, sub);
            return 1;
        case kKeyMouseRelease:
        case kKeyMouseDrag: {
            const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
            if (hit.kind == kMenuHitSubItem && isSubItemChoosable(sm, hit.index)) {
                sub = hit.index;
                if (key == kKeyMouseRelease) {
                    sm.current = sub;
                    chooseCommand(m_menu, m_item, sub);
                    return 1;
                }
                continue;
            }
            // A release off the choosable sub-items gives the focus back to the pull-down without
            // closing the bar. A drag there leaves the selection alone.
            if (key == kKeyMouseRelease)
                return 0;
            continue;
        }
        default:
            if (findMenuHotKey(key))
                return 1;
        }
    }
}

// Changes the selection or makes the choice but draws nothing itself; the run loop shows the new
// state. Keys without a meaning here are tried as hot keys at the end.
int MenuBarRun::handleKey(KeyCode key) {
    if (key == kKeyShiftF6)
        key = kKeyF12;
    else if (key == kKeyCtrlF4)
        key = kKeyF11;
    switch (key) {
    case kKeyUp:
        m_item = stepItem(m_menu, m_item, -1);
        return 0;
    case kKeyDown:
    case kKeySpace:
        m_item = stepItem(m_menu, m_item, 1);
        return 0;
    case kKeyHome:
    case kKeyPgUp:
        m_item = firstChoosable(m_menu, false);
        return 0;
    case kKeyEnd:
    case kKeyPgDn:
        m_item = firstChoosable(m_menu, true);
        return 0;
    case kKeyLeft:
    case kKeyRight:
        m_menu = stepMenu(m_menu, key == kKeyLeft ? -1 : 1);
        // The remembered item may not be choosable; Return tests it before acting.
        m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
        return 0;
    case kKeyEscape:
        return -1;
    case kKeyReturn:
        if (!isChoosable(m_menu, m_item))
            return 0;
        if (m_openSub >= 0) {
            const int result = runSubMenu();
            if (result == 2) {
                m_menu = stepMenu(m_menu, 1);
                m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
            }
            // Only 1 ends the run: leaving the sub-menu, or stepping to the next menu, keeps the
            // bar open.
            return result == 1 ? 1 : 0;
        }
        chooseCommand(m_menu, m_item, 0);
        return 1;
    case kKeyMouseRelease:
    case kKeyMouseDrag: {
        const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
        if (hit.kind == kMenuHitTitle && hit.index < kShownMenuCount && isMenuEnabled(hit.index)) {
            m_menu = hit.index;
            m_item = g_menuBar.menus[static_cast<std::size_t>(m_menu)].current;
            return 0;
        }
        if (hit.kind == kMenuHitItem && isChoosable(m_menu, hit.index)) {
            m_item = hit.index;
            // Releasing on an item with a sub-menu only selects it, and the next pass of the loop
            // opens its box.
            if (key == kKeyMouseRelease && findSubMenu(m_menu, m_item) < 0) {
                chooseCommand(m_menu, m_item, 0);
                return 1;
            }
            return 0;
        }
        if (hit.kind == kMenuHitSubItem && key == kKeyMouseRelease && isChoosable(m_menu, m_item) &&
            isSubItemChoosable(g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)], hit.index)) {
            g_menuBar.subMenus[static_cast<std::size_t>(m_openSub)].current = hit.index;
            chooseCommand(m_menu, m_item, hit.index);
            return 1;
        }
        // Only a release outside everything closes the bar. A release on a greyed item, a
        // separator or the help label, or a drag anywhere else, leaves it open.
        return key == kKeyMouseRelease && hit.kind == kMenuHitNone ? -1 : 0;
    }
    default:
        break;
    }
    if (key >= '0' && key <= '9') {
        // '1' to '9' give menus 0 to 8, and '0' gives the tenth, menu 9.
        const int menu = key == '0' ? 9 : key - '1';
        if (isMenuEnabled(menu) && isMenuShown(menu)) {
            m_menu = menu;
            m_item = g_menuBar.menus[static_cast<std::size_t>(menu)].current;
        }
        return 0;
    }
    KeyCode index = key;
    if (getShiftDigitIndex(index)) {
        // The index counts items, not visible rows, so hidden items and separators use up numbers.
        if (isChoosable(m_menu, index)) {
            m_item = index;
            if (findSubMenu(m_menu, m_item) < 0) {
                chooseCommand(m_menu, m_item, 0);
                return 1;
            }
        }
        return 0;
    }
    return findMenuHotKey(key) ? 1 : 0;
}

// Returns 1 when a command was chosen, else 0. The caller brings the menu states up to date first,
// as the starting menu and item are picked from them.
int MenuBarRun::run(KeyCode firstKey) {
    MenuBarState& s = g_menuBar;
    if (firstKey == kKeyMousePress) {
        const Hit hit = hitTest(g_keyInput.mouseX, g_keyInput.mouseY);
        if (hit.kind != kMenuHitTitle)
            return 0;
        // A press on the help label opens the menu last used.
        if (hit.index < kShownMenuCount)
            s.current = hit.index;
    }
    m_menu = isMenuEnabled(s.current) ? s.current : stepMenu(s.current, 1);
    m_item = s.menus[static_cast<std::size_t>(m_menu)].current;
    if (!isChoosable(m_menu, m_item))
        m_item = firstChoosable(m_menu, false);

    const int width = g_graphics.screen.width;
    pushScreenCtx();
    const bool keepBar = isReadOnlyState() && g_keyInput.options.menuBarShown;
    // One row more than the titles, to take in the bar's bottom line. 0 means nothing was saved,
    // and the drawn bar then stays on the screen after the run.
    const ScreenSave saved = keepBar ? 0 : saveScreenRect(0, 0, width, kMenuTitleHeight + 1);
    pushUiColors();
    drawMenuBar();

    int result = 0;
    for (;;) {
        // m_openMenu starts at -1, so the first pass opens a pull-down.
        if (m_menu != m_openMenu) {
            closePullDown();
            openPullDown(m_menu);
        }
        openSubMenu();
        highlightItem();
        KeyCode key;
        {
            HelpTopicGuard help(help_topic::kFirstMenuItem + 2 * globalItemNumber(m_menu, m_item));
            key = waitKey();
        }
        // Must come before handleKey, which may change the item that the highlight was drawn for.
        highlightItem();
        result = handleKey(key);
        if (result != 0)
            break;
    }
    // Boxes and title highlight go first, while the bar is still there; then the saved strip,
    // colours and context are undone in the reverse of their setup order.
    closePullDown();
    if (saved) {
        restoreScreenRect(saved, 0, 0, width, kMenuTitleHeight + 1);
        freeScreenRect(saved);
    }
    popUiColors();
    popDrawCtx(0);
    // Reads g_menuChoice rather than m_menu, because a hot key can choose a command from another
    // menu. The hidden menu has no title to open at, so it is not remembered.
    if (result == 1 && g_menuChoice.menu != kHiddenMenu) {
        s.current = g_menuChoice.menu;
        s.menus[static_cast<std::size_t>(g_menuChoice.menu)].current = g_menuChoice.item;
    }
    return result == 1 ? 1 : 0;
}

} // namespace

// The two paths pass different reset flags: opening the bar also moves remembered items to enabled
// ones, while a hot-key lookup leaves them alone.
bool runMenuBar(KeyCode key) {
    const bool mouseOnBar = key == kKeyMousePress && g_keyInput.mouseY >= 0 && g_keyInput.mouseY < kMenuTitleHeight;
    if (key == kKeyF10 || mouseOnBar) {
        if (!isToolboxEditing())
            updateMenuStates(true);
        MenuBarRun run;
        return run.run(key) == 1;
    }
    if (!isToolboxEditing())
        updateMenuStates(false);
    return findMenuHotKey(key);
}

void drawMenuBar() {
    if (!g_menuBar.initialised)
        return;
    const int width = g_graphics.screen.width;
    pushScreenCtx();
    pushUiColors();
    vdFillRect(0, 0, width, kMenuTitleHeight, g_graphics.current.bg);
    for (int menu = 0; menu < kShownMenuCount; ++menu) {
        if (!isMenuShown(menu))
            continue;
        const int x = titleX(menu);
        // The right limit is the last pixel of the title, hence the - 1.
        drawStrAt(x, x + menuTitleWidth(menu) - 1, 0, 0, menuTitle(menu), isMenuEnabled(menu) ? 0 : kStrGrey);
    }
    drawStrAt(width - 80, width - 1, 0, 0, "F1 도움말"_jh, 0);
    // A title's text cell may reach the bar's bottom row: the line goes over the titles.
    vdLine(0, kMenuTitleHeight, width - 1, kMenuTitleHeight, g_graphics.current.fg);
    popUiColors();
    popDrawCtx(0);
    // Records the looks just drawn, whoever asked for the drawing, so that refreshMenuBarTitles
    // compares with what is on the screen.
    g_menuBar.drawnTitles = titleLooks();
    g_menuBar.titlesDrawn = true;
}

void refreshMenuBar() {
    updateMenuStates(false);
    drawMenuBar();
}

bool refreshMenuBarTitles() {
    if (!g_menuBar.initialised)
        return false;
    updateMenuStates(false);
    // titlesDrawn is needed because the initial 0 in drawnTitles would also match a bar with every
    // title hidden and disabled.
    if (g_menuBar.titlesDrawn && titleLooks() == g_menuBar.drawnTitles)
        return false;
    drawMenuBar();
    return true;
}

} // namespace qel
