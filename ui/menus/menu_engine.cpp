/*
 * Starts the choice lists and opens their boxes; the running itself is done by menu_list::ListRun.
 * What has to outlast a single call sits in g_menuState: the last key, the list waiting for a key,
 * whether the digit labels are open, and the owners of lists by help topic.
 */
#include "ui/menus/menu_engine.h"

#include "base/clock.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/graphics.h"
#include "gfx/input_queue.h"
#include "gfx/key_code.h"
#include "ui/help/help_topics.h"
#include "ui/input/code_input.h"
#include "ui/input/key_input.h"
#include "ui/menus/list_run.h"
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

void resetMenuState() {
    g_menuState = MenuState{};
}

// The null second argument marks a plain list; runListDlg passes its description a second time
// there for the grid part.
int runMenu(MenuDesc& desc) {
    return menu_list::ListRun(desc, nullptr).run();
}

int runListDlg(GridDlgDesc& desc) {
    return menu_list::ListRun(desc, &desc).run();
}

int openMenuBox(MenuDesc& desc) {
    const int h = menu_list::rowHeightOf(desc);
    const int columnsWidth = desc.columns * desc.itemWidth;
    if (desc.x == 0 && desc.y == 0) {
        // x counts 8-pixel columns while y counts pixels, hence 16 here and 2 below. On a screen
        // 640 wide, a box of 20 columns gets x = (640 - 160) / 16 = 30, which is pixel 240.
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
    const int h = menu_list::rowHeightOf(desc);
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
    // Measured from the top of the box, so the upward shift by openPopup does not affect it.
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
    // The range test must precede strchr, which would match the closing 0 for key 0 and cuts
    // larger codes down to a char: 289 would pass for '!'. On false the key is left unchanged.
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
    // The remainder turns the tenth label into '0'.
    for (int i = 1; i <= n; ++i)
        drawUiChar('0' + i % 10, 0, 4, 16 * i);
}

void closeDigitLabels() {
    MenuState& m = g_menuState;
    if (!m.digitLabelsOpen)
        return;
    // The flag pairs one closePopup with the openPopup of drawDigitLabels, so repeated calls close
    // no other box.
    m.digitLabelsOpen = false;
    closePopup();
}

void setListOwner(int helpTopic, const ListOwner& owner) {
    // Removing the old entry first keeps at most one owner per topic.
    clearListOwner(helpTopic);
    g_menuState.listOwners.emplace_back(helpTopic, owner);
}

void clearListOwner(int helpTopic) {
    std::erase_if(g_menuState.listOwners, [&](const auto& entry) { return entry.first == helpTopic; });
}

// The pointer leads into the vector, so it holds until the next setListOwner or clearListOwner.
const ListOwner* findListOwner(int helpTopic) {
    for (const auto& [topic, owner] : g_menuState.listOwners)
        if (topic == helpTopic)
            return &owner;
    return nullptr;
}

KeyCode lastDialogKey() {
    return g_menuState.lastDialogKey;
}

void setLastDialogKey(KeyCode key) {
    g_menuState.lastDialogKey = key;
}

} // namespace qel
