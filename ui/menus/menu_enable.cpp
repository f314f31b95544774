/*
 * Works out which menu items can be chosen, which are seen and which menus stand on the bar, and
 * keeps the answers in g_menuBar. Items are held as 32-bit masks, one bit per item number with
 * separators counted. updateMenuStates derives the masks from the editing state, moves the
 * highlight if asked, then refreshes texts, check marks and pull-down edges. While the toolbox is
 * being edited, setToolboxMenuStates takes its place and builds the masks from the toolbox command
 * table. The query functions read the stored masks, so they are as fresh as the last update.
 */
#include "tools/hyperlinks.h"
#include "ui/menus/menu_bar.h"

#include "base/johab_literal.h"
#include "core/doc_slot.h"
#include "gfx/graphics.h"
#include "ui/menus/menu_bar_internal.h"
#include "ui/menus/menu_commands.h"
#include "ui/screen/mode_answers.h"
#include "ui/screen/toolbox.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>

namespace qel {

using namespace literals;

namespace {

// The sub-menu at this place gets its marks from markZoomItem, so updateCheckMarks passes it over.
constexpr int kZoomMenu = 9;
constexpr int kZoomItem = 6;
constexpr int kZoomItemCount = 6;

// '@' in the first byte is a check mark that is on, '$' one that is off; any other first byte
// means the text has no mark to switch.
bool isCheckText(const MenuText& text) {
    return text[0] == '@' || text[0] == '$';
}

// Item numbers must lie in 0-31, the width of the mask. bitsOf({0, 3}) gives 9.
uint32_t bitsOf(std::initializer_list<int> items) {
    uint32_t bits = 0;
    for (int item : items)
        bits |= 1u << item;
    return bits;
}

// Both ends are included: rangeBits(7, 10) gives 0x780. When last is below first the result is 0,
// so allItems yields an empty mask for a menu number out of range.
uint32_t rangeBits(int first, int last) {
    uint32_t bits = 0;
    for (int item = first; item <= last; ++item)
        bits |= 1u << item;
    return bits;
}

uint32_t allItems(int menu) {
    return rangeBits(0, menuItemCount(menu) - 1);
}

// Replaces the bytes of `from` by `to` (the same length) inside a text.
void rewriteWord(MenuText& text, const char* from, const char* to) {
    // A text that already holds `to` is found by the second search and gets the same bytes again,
    // so repeated calls do no harm. No closing 0 is copied; a `to` of another length would leave
    // old bytes behind or run over what follows.
    char* at = std::strstr(text.data(), from);
    if (!at) {
        at = std::strstr(text.data(), to);
        if (!at)
            return;
    }
    std::memcpy(at, to, std::strlen(to));
}

// The masks say what the editing state permits and take no account of short menus;
// updateMenuStates combines them with the visible items. Menus that no branch sets stay at 0 from
// the fill, which disables them.
void computeEnabledItems(std::array<uint32_t, kMenuCount>& on) {
    on.fill(0);
    const bool block = getBlockMode() != 0;
    const int ctx = g_docWindows.editCtx;
    const bool mainText = ctx == kEditMainText;
    const bool inTable = ctx == kEditTable;
    const bool plainMain = mainText && !block;

    // A marked block of cells has a fixed set of commands of its own; the return keeps the general
    // rules below from adding to it.
    if (inTable && isCellBlockMarked()) {
        on[0] = bitsOf({1});
        on[2] = bitsOf({1, 2, 4});
        on[3] = bitsOf({0, 1, 4});
        on[4] = bitsOf({0, 1, 2}) | rangeBits(7, 10);
        on[8] = bitsOf({13, 14});
        return;
    }

    on[0] = rangeBits(0, 9) | bitsOf({11});

    on[1] = block ? bitsOf({3}) : rangeBits(0, 4) | rangeBits(6, 9) | rangeBits(11, 15);

    on[2] = rangeBits(6, 10) | bitsOf({12, 15});
    if (!block) {
        on[2] |= bitsOf({3, 14});
        if (canUndelete())
            on[2] |= bitsOf({0});
    } else {
        on[2] |= bitsOf({1, 2, 4});
    }
    if (mainText)
        on[2] |= bitsOf({13});

    // Item 3 stays on with and without a block, since rewriteStateTexts changes its wording to
    // suit the block mode.
    on[3] = bitsOf({0, 1, 3, 4, 7, 11}) | (block ? bitsOf({7, 9}) : bitsOf({2, 6, 8, 12}));

    on[4] = bitsOf({0, 1, 2}) | rangeBits(5, 10) | (plainMain ? bitsOf({3}) : 0);

    // In a table without a block this assignment replaces item 8, while outside a table items 3 to
    // 6 are added to it. With a block marked, item 8 alone remains.
    on[5] = bitsOf({8});
    if (!block) {
        if (inTable)
            on[5] = bitsOf({3, 4});
        else
            on[5] |= bitsOf({3, 4, 5, 6});
    }
    if (plainMain)
        on[5] |= bitsOf({0, 1, 2, 9, 10});

    // With a block marked, menu 6 keeps its 0 and so is disabled as a whole.
    if (!block) {
        if (inTable) {
            on[6] = bitsOf({0, 3, 7, 8});
            if (getBoxKind() == kBoxTable)
                on[6] |= bitsOf({9, 10});
        } else {
            on[6] = bitsOf({7});
            if (ctx != kEditSubText)
                on[6] |= rangeBits(0, 5);
        }
    }

    // Below two windows items 0 and 1 are on; from two windows up, items 2, 3 and 6 take their
    // place, joined by 4 and 5 as long as the window is not zoomed.
    if (plainMain) {
        if (g_docWindows.winCount < 2) {
            on[7] = bitsOf({0, 1});
        } else {
            on[7] = bitsOf({2, 3, 6});
            if (!isWindowZoomed())
                on[7] |= bitsOf({4, 5});
        }
    }

    if (!block)
        on[8] |= bitsOf({1, 6, 9, 10, 12});
    if (plainMain)
        on[8] |= bitsOf({7, 8, 11});
    if (block)
        on[8] |= bitsOf({13, 14});
    // Pairs of item number and dictionary. These items depend on the dictionary being installed,
    // not on the block or the editing context.
    const std::array<std::pair<int, int>, 4> dictItems = {
        {{0, kDictSpelling}, {2, kDictThesaurus}, {3, kDictEngKor}, {4, kDictHanja}}};
    for (auto [item, dict] : dictItems)
        if (isDictionaryInstalled(dict))
            on[8] |= 1u << item;

    if (!block)
        on[9] = bitsOf({0});
    if (plainMain)
        on[9] |= rangeBits(0, 7);

    on[10] = rangeBits(1, 9);
    if (!block)
        on[10] |= bitsOf({11});
    if (plainMain)
        on[10] |= bitsOf({0, 1, 10, 11});
    if (block)
        on[10] |= bitsOf({11});

    // This has to come after the rules above: it takes bits away, and a later |= would bring a
    // forbidden item back. Menus 4, 5 and 6 lose everything, while menus 7, 9 and 10 are left as
    // they are.
    if (isReadOnlyState()) {
        on[1] &= ~bitsOf({2, 3});
        on[2] &= bitsOf({6, 8, 10, 12, 13, 14});
        on[3] &= bitsOf({0, 1});
        on[4] = on[5] = on[6] = 0;
        on[8] &= bitsOf({1, 3, 4, 10, 11});
    }
    if (isMailMode())
        on[1] &= ~bitsOf({4});
}

// The table is indexed by menu number, so its rows must keep the order of the menus. A 0 row hides
// nothing, as for menus 7, 9 and 10. Hiding an item does not disable it.
uint32_t visibleItemsOf(int menu) {
    if (!g_editorModes.settings.shortMenus)
        return allItems(menu);
    static const std::array<uint32_t, kMenuCount> kHiddenWhenShort = {
        bitsOf({9}),
        rangeBits(5, 9) | bitsOf({12, 14}),
        bitsOf({6, 7, 12, 14}),
        bitsOf({4, 5, 8, 9, 10}),
        bitsOf({5, 7, 8, 9}),
        bitsOf({2, 3, 4, 6, 8}),
        bitsOf({3, 5}),
        0,
        bitsOf({2}) | rangeBits(6, 12),
        0,
        0,
    };
    return allItems(menu) & ~kHiddenWhenShort[static_cast<std::size_t>(menu)];
}

// With a block of cells marked, the marks stay as the last update left them.
void updateCheckMarks(bool cellBlock) {
    if (cellBlock)
        return;
    MenuBarState& s = g_menuBar;
    for (int menu = 0; menu < kMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            MenuText& text = mainText(menu, item);
            if (text[0] == '@' || (text[0] == '$' && !(menu == kZoomMenu && item == kZoomItem))) {
                // A negative answer means there is no state to show, and the mark in the text is
                // kept.
                const int on = getOptionChecked(menu, item, 0);
                if (on >= 0)
                    text[0] = on ? '@' : '$';
            }
            const int sub = findSubMenu(menu, item);
            if (sub < 0 || (menu == kZoomMenu && item == kZoomItem))
                continue;
            const SubMenu& sm = s.subMenus[static_cast<std::size_t>(sub)];
            for (int i = 0; i < sm.count; ++i) {
                MenuText& subText = s.subTexts[static_cast<std::size_t>(sm.firstText + i)];
                if (!isCheckText(subText))
                    continue;
                int on = getOptionChecked(menu, item, i);
                // These three commands take their state from elsewhere, overriding the answer of
                // getOptionChecked. Going by command id keeps the cases right when rows of the
                // menu table move.
                switch (menuCmdAt(menu, item, i)) {
                case MenuCmd::kDocProtection:
                    on = isReadOnlyState();
                    break;
                case MenuCmd::kRuledLineGuard:
                    on = isLineProtected();
                    break;
                case MenuCmd::kLinkEditMode:
                    on = g_links.followingOn; // the edit state is off while links are followed
                    break;
                default:
                    break;
                }
                if (on >= 0)
                    subText[0] = on ? '@' : '$';
            }
        }
    }
}

void rewriteStateTexts() {
    MenuBarState& s = g_menuBar;
    // With a block marked the first word gives way to the second, without one the second to the
    // first. Both have two Hangul syllables, four bytes in Johab, as rewriteWord needs equal
    // lengths.
    rewriteWord(mainText(3, 3), getBlockMode() != 0 ? "실행"_jh : "등록"_jh,
                getBlockMode() != 0 ? "등록"_jh : "실행"_jh);
    rewriteWord(mainText(7, 6), isWindowZoomed() ? "확대"_jh : "축소"_jh, isWindowZoomed() ? "축소"_jh : "확대"_jh);
    static const std::array<const char*, 5> kUnitWords = {"밀리 "_jh, "인치 "_jh, "15cpi"_jh, "12cpi"_jh, "10cpi"_jh};
    // The clamp keeps a setting outside 0-4 from indexing past the five unit words.
    const int unit = std::clamp(g_editorModes.settings.rulerUnit, 0, 4);
    const int sub = findSubMenu(9, 4);
    if (sub >= 0) {
        const SubMenu& sm = s.subMenus[static_cast<std::size_t>(sub)];
        MenuText& text = s.subTexts[static_cast<std::size_t>(sm.firstText + 2)];
        // The label is held in a plain pointer first: clang 14 crashes on a literal spelled inside
        // this initialiser.
        const char* unitLabel = "단위 "_jh;
        // The blank after the two Korean unit words brings them to five Johab bytes, the length of
        // "15cpi", so the label stays ten bytes long in every unit and the sub-menu width from
        // initMenus still fits.
        const std::string rewritten = std::string(unitLabel) + kUnitWords[static_cast<std::size_t>(unit)];
        // Clearing first leaves no tail of a longer earlier text, and the copy stops one byte
        // short of the end to keep a closing 0.
        text.fill(0);
        std::memcpy(text.data(), rewritten.data(), std::min<std::size_t>(rewritten.size(), kMenuTextSize - 1));
    }
}

} // namespace

bool isMenuEnabled(int menu) {
    return menu >= 0 && menu < kMenuCount && g_menuBar.menus[static_cast<std::size_t>(menu)].enabled;
}

// With `reset` the highlighted item and the current menu are moved off entries that cannot be
// chosen; without it both stay where they are, as leaveToolboxEditing needs for the positions it
// has just put back.
void updateMenuStates(bool reset) {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    if (s.toolboxEditing) {
        setToolboxMenuStates();
        return;
    }
    std::array<uint32_t, kMenuCount> on{};
    computeEnabledItems(on);
    const bool cellBlock = g_docWindows.editCtx == kEditTable && isCellBlockMarked();
    const bool readOnly = isReadOnlyState();
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = s.menus[static_cast<std::size_t>(menu)];
        m.visibleItems = visibleItemsOf(menu);
        m.enabledItems = on[static_cast<std::size_t>(menu)];
        // An ordinary menu needs an item that is both enabled and visible. For kHiddenMenu enabled
        // items suffice, even when short menus hide them all.
        m.enabled = (m.enabledItems & m.visibleItems) != 0 || (menu == kHiddenMenu && m.enabledItems != 0);
        // In the read-only state a menu with nothing enabled leaves the bar; otherwise it stays on
        // the bar even when disabled.
        m.shown = menu < kShownMenuCount && (!readOnly || m.enabledItems != 0);
        // The highlight goes to the first item that is enabled and visible, and stays put if it is
        // already on such an item.
        if (reset && m.enabled && !(m.enabledItems & m.visibleItems & (1u << m.current))) {
            for (int item = 0; item < menuItemCount(menu); ++item) {
                if (m.enabledItems & m.visibleItems & (1u << item)) {
                    m.current = item;
                    break;
                }
            }
        }
    }
    // The search covers the menus of the bar; when none of them is enabled, the current menu is
    // kept.
    if (reset && !isMenuEnabled(s.current)) {
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (isMenuEnabled(menu)) {
                s.current = menu;
                break;
            }
        }
    }
    rewriteStateTexts();
    updateCheckMarks(cellBlock);
    // This must follow the loop, because the edges depend on the `shown` flags set there.
    placePullDowns();
}

// Enables exactly the items that the toolbox command table names and makes all items visible,
// whatever the short menus setting says. It does not test toolboxEditing itself.
void setToolboxMenuStates() {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    std::array<uint32_t, kMenuCount> on{};
    // The masks are built up with |= below, so bits of an earlier run have to go first.
    for (SubMenu& sm : s.subMenus)
        sm.toolboxMask = 0;
    for (const ToolboxCmd& cmd : toolboxCmdTable()) {
        if (cmd.direct)
            continue; // not a menu choice: only the list of names offers it
        on[static_cast<std::size_t>(cmd.menu)] |= 1u << cmd.item;
        const int sub = findSubMenu(cmd.menu, cmd.item);
        if (sub < 0)
            continue;
        SubMenu& sm = s.subMenus[static_cast<std::size_t>(sub)];
        // A command that keeps the current sub-item runs any of them.
        sm.toolboxMask |= cmd.sub < 0 ? rangeBits(0, sm.count - 1) : 1u << cmd.sub;
    }
    for (int menu = 0; menu < kMenuCount; ++menu) {
        MenuBarMenu& m = s.menus[static_cast<std::size_t>(menu)];
        m.visibleItems = allItems(menu);
        m.enabledItems = on[static_cast<std::size_t>(menu)];
        m.enabled = m.enabledItems != 0;
        m.shown = menu < kShownMenuCount;
        // The lowest set bit is the first enabled item: a mask of 0b1100 gives item 2. m.enabled
        // guarantees a bit is set; for 0 the count would be 32, which is no item.
        if (m.enabled && !(m.enabledItems & (1u << m.current)))
            m.current = std::countr_zero(m.enabledItems);
    }
    if (!isMenuEnabled(s.current)) {
        for (int menu = 0; menu < kShownMenuCount; ++menu) {
            if (isMenuEnabled(menu)) {
                s.current = menu;
                break;
            }
        }
    }
    placePullDowns();
}

// Editing the toolbox moves the highlights about, so the positions are copied out before
// setToolboxMenuStates changes them. The caller keeps the result and hands it to
// leaveToolboxEditing.
MenuPlaces enterToolboxEditing() {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    MenuPlaces places;
    places.current = s.current;
    for (std::size_t menu = 0; menu < places.items.size(); ++menu)
        places.items[menu] = s.menus[menu].current;
    for (std::size_t sub = 0; sub < places.subs.size(); ++sub)
        places.subs[sub] = s.subMenus[sub].current;
    s.toolboxEditing = true;
    setToolboxMenuStates();
    return places;
}

// The flag must be cleared before updateMenuStates runs, or that would go straight back to the
// toolbox masks.
void leaveToolboxEditing(const MenuPlaces& places) {
    MenuBarState& s = g_menuBar;
    s.toolboxEditing = false;
    s.current = places.current;
    for (std::size_t menu = 0; menu < places.items.size(); ++menu)
        s.menus[menu].current = places.items[menu];
    for (std::size_t sub = 0; sub < places.subs.size(); ++sub)
        s.subMenus[sub].current = places.subs[sub];
    updateMenuStates(false);
}

// Outside toolbox editing a valid sub-item number is enough; during it the sub-item's bit in
// toolboxMask must be set as well.
bool isSubItemChoosable(const SubMenu& subMenu, int sub) {
    return sub >= 0 && sub < subMenu.count && (!g_menuBar.toolboxEditing || ((subMenu.toolboxMask >> sub) & 1u));
}

// Visibility of the item is not asked for here, so a hot key still reaches an item that short
// menus hide, provided its menu is enabled.
bool isMenuItemEnabled(int menu, int item) {
    if (!isMenuEnabled(menu) || item < 0 || item >= menuItemCount(menu))
        return false;
    return (g_menuBar.menus[static_cast<std::size_t>(menu)].enabledItems >> item) & 1u;
}

bool isMenuShown(int menu) {
    return menu >= 0 && menu < kShownMenuCount && g_menuBar.menus[static_cast<std::size_t>(menu)].shown;
}

bool isMenuItemVisible(int menu, int item) {
    if (menu < 0 || menu >= kMenuCount || item < 0 || item >= menuItemCount(menu))
        return false;
    return (g_menuBar.menus[static_cast<std::size_t>(menu)].visibleItems >> item) & 1u;
}

// Bit 0x8000 tells the two text tables apart: 0x8005 is item text 5, counted over all menus, and 5
// is sub-item text 5. The first byte is overwritten whatever it holds, so the text must be one
// that starts with a mark. Numbers past the end of a table are ignored.
void setMenuItemCheck(int textNumber, bool on) {
    MenuText* text = nullptr;
    if (textNumber & 0x8000) {
        const int n = textNumber & 0x7FFF;
        if (n < kMainItemCount)
            text = &g_menuBar.itemTexts[static_cast<std::size_t>(n)];
    } else if (textNumber >= 0 && textNumber < kSubItemCount) {
        text = &g_menuBar.subTexts[static_cast<std::size_t>(textNumber)];
    }
    if (text)
        (*text)[0] = on ? '@' : '$';
}

// Marks one of the six zoom sub-items and clears the others. A negative index means the current
// scale: 10 units per pixel gives index 3, and a scale not listed clears all six marks.
void markZoomItem(int index) {
    const int sub = findSubMenu(kZoomMenu, kZoomItem);
    if (sub < 0)
        return;
    if (index < 0) {
        switch (g_graphics.unitsPerPixel) {
        case 15:
            index = 2;
            break;
        case 10:
            index = 3;
            break;
        case 6:
            index = 4;
            break;
        default:
            index = -1;
        }
    }
    const int first = g_menuBar.subMenus[static_cast<std::size_t>(sub)].firstText;
    for (int i = 0; i < kZoomItemCount; ++i)
        setMenuItemCheck(first + i, i == index);
}

} // namespace qel
