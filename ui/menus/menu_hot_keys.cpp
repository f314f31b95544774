/*
 * Turns the key notation at the end of a menu text into key codes and finds the command that
 * belongs to a pressed key. initMenus stores what parseItemHotKey reads from the composed texts,
 * and findMenuHotKey searches those entries and the sub-items' keys among what is enabled. A
 * command of one key is chosen at once; commands that need a second key are gathered and settled
 * by chooseTwoKeyCommand. The choice is left in g_menuChoice, and the return value tells whether
 * there is one.
 */
#include "ui/menus/menu_bar.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "ui/input/key_input.h"
#include "ui/menus/menu_bar_internal.h"
#include "ui/menus/menu_choice.h"
#include "ui/menus/menu_engine.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qel {

using namespace literals;

namespace {

// Indexed by letter, 0 for A to 25 for Z.
constexpr std::array<KeyCode, 26> kAltLetterCodes = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                                                     305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};

} // namespace

void chooseCommand(int menu, int item, int sub) {
    g_menuChoice = MenuChoice{menu, item, sub};
}

// Relies on composeText placing the notation in the last four bytes, padded with blanks on the
// left. An empty result, key 0, means no hot key.
MenuHotKey parseItemHotKey(int globalItem) {
    if (globalItem < 0 || globalItem >= kMainItemCount)
        return {};
    const MenuText& text = g_menuBar.itemTexts[static_cast<std::size_t>(globalItem)];
    const int length = static_cast<int>(std::strlen(text.data()));
    if (length < kHotKeyBytes)
        return {};
    char c0 = text[static_cast<std::size_t>(length - 4)];
    char c1 = text[static_cast<std::size_t>(length - 3)];
    char c2 = text[static_cast<std::size_t>(length - 2)];
    const char c3 = text[static_cast<std::size_t>(length - 1)];
    // '~' stands for Shift, '^' for Ctrl and '@' for Alt; any other byte adds nothing.
    auto modifierOffset = [](char c, int shift, int ctrl, int alt) {
        return c == '~' ? shift : c == '^' ? ctrl : c == '@' ? alt : 0;
    };
    if (c3 == ' ' || c3 == 7)
        return {};
    int n = 0;
    if (c3 >= 'A' && c3 <= 'Z') {
        n = c3 - 'A';
    } else if (c3 == '0') {
        // A final 0 can belong to F10 alone, so the bytes move up by one to line up with F1 to F9.
        // "~F10" becomes n = 9 with 'F' in c2 and '~' in c1, giving kKeyF1 + 9 + 25.
        n = 9;
        c2 = c1;
        c1 = c0;
    } else if (c3 >= '1' && c3 <= '9') {
        // F11 and F12 have base codes and modifier offsets of their own: "^F12" gives kKeyF12 + 4.
        if (c1 == 'F' && c2 == '1')
            return {(c3 == '1' ? kKeyF11 : kKeyF12) + modifierOffset(c0, 2, 4, 6), 0};
        n = c3 - '1';
    } else {
        return {};
    }
    if (c2 == 'F')
        return {kKeyF1 + n + modifierOffset(c1, 25, 35, 45), 0};
    if (c2 == '@')
        return {kAltLetterCodes[static_cast<std::size_t>(n)], 0};
    // Ctrl with a letter is the control code of that letter: "^B" gives 2.
    if (c2 == '^')
        return {n + 1, 0};
    // Two letters are a two-key command, Ctrl with the first and then the second: "KB" gives key
    // 11 and second 'B'.
    if (c2 >= 'A' && c2 <= 'Z')
        return {c2 - 64, c3};
    return {};
}

namespace {

// The text of a candidate in the two-key list: without its check mark.
std::string candidateText(const MenuText& text) {
    std::string t = text.data();
    if (!t.empty() && (t[0] == '@' || t[0] == '$'))
        t.erase(0, 1);
    // The limit leaves room for the closing 0 when the text is copied into a list slot.
    return t.substr(0, kMenuTextSize - 1);
}

struct TwoKeyCandidate {
    int menu, item, sub;
    char second;
    std::string text;
};

// A second key that matches picks its command at once; any other key opens a list of the
// candidates.
bool chooseTwoKeyCommand(const std::vector<TwoKeyCandidate>& candidates) {
    KeyCode next = waitKey();
    // Small letters and Ctrl codes are brought to capitals, so 'b', 'B' and Ctrl+B (2) all match
    // 'B'.
    if (next >= 'a' && next <= 'z')
        next -= 32;
    if (next >= 1 && next <= 26)
        next += 'A' - 1;
    for (const TwoKeyCandidate& c : candidates) {
        if (c.second == next) {
            chooseCommand(c.menu, c.item, c.sub);
            return true;
        }
    }
    // The list steps through its items by a fixed stride, so each text gets a zero-filled slot of
    // kMenuTextSize bytes. `list` holds plain pointers into slots and hotKeys, which must live
    // until runMenu returns.
    std::vector<char> slots(candidates.size() * kMenuTextSize, 0);
    std::string hotKeys;
    int longest = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::memcpy(&slots[i * kMenuTextSize], candidates[i].text.data(), candidates[i].text.size());
        hotKeys += candidates[i].second;
        longest = std::max(longest, static_cast<int>(candidates[i].text.size()));
    }
    MenuDesc list;
    list.title = "명령"_jh;
    list.items = slots.data();
    list.columns = 1;
    list.rows = static_cast<uint8_t>(candidates.size());
    list.itemWidth = longest + 1;
    list.stride = kMenuTextSize;
    list.last = static_cast<int16_t>(candidates.size() - 1);
    list.textKind = kStrEllipsis;
    list.hotKeys = hotKeys.c_str();
    list.flags = kMenuOwnBox | kMenuResetCurrent;
    list.helpTopic = help_topic::kCommandList;
    const int chosen = runMenu(list);
    // A negative result is Esc or a command key; nothing is chosen then, though the second key has
    // been read.
    if (chosen < 0 || chosen >= static_cast<int>(candidates.size()))
        return false;
    const TwoKeyCandidate& c = candidates[static_cast<std::size_t>(chosen)];
    chooseCommand(c.menu, c.item, c.sub);
    return true;
}

} // namespace

// Menu items are searched before sub-items, and the first enabled match without a second key wins,
// even when two-key candidates were already gathered. Key 0 is refused because it marks entries
// without a hot key.
bool findMenuHotKey(KeyCode key) {
    MenuBarState& s = g_menuBar;
    if (!s.initialised)
        initMenus();
    if (key == 0)
        return false;
    std::vector<TwoKeyCandidate> candidates;
    auto collect = [&](int menu, int item, int sub, char second, const MenuText& text) {
        if (candidates.size() < kMaxTwoKeyCandidates)
            candidates.push_back({menu, item, sub, second, candidateText(text)});
    };
    for (int menu = 0; menu < kMenuCount; ++menu) {
        for (int item = 0; item < menuItemCount(menu); ++item) {
            const int n = globalItemNumber(menu, item);
            const MenuHotKey& hk = s.hotKeys[static_cast<std::size_t>(n)];
            if (hk.key != key || !isMenuItemEnabled(menu, item))
                continue;
            if (hk.second == 0) {
                chooseCommand(menu, item, 0);
                return true;
            }
            collect(menu, item, 0, hk.second, s.itemTexts[static_cast<std::size_t>(n)]);
        }
    }
    for (const SubHotKey& hk : s.subHotKeys) {
        if (hk.key != key || !isMenuItemEnabled(hk.menu, hk.item))
            continue;
        const int sub = findSubMenu(hk.menu, hk.item);
        // During toolbox editing this drops sub-items that the toolbox does not offer.
        if (sub >= 0 && !isSubItemChoosable(s.subMenus[static_cast<std::size_t>(sub)], hk.sub))
            continue;
        if (hk.second == 0) {
            chooseCommand(hk.menu, hk.item, hk.sub);
            return true;
        }
        collect(hk.menu, hk.item, hk.sub, hk.second, s.subTexts[static_cast<std::size_t>(hk.text)]);
    }
    if (candidates.empty())
        return false;
    return chooseTwoKeyCommand(candidates);
}

} // namespace qel
