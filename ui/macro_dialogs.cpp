/*
 * Lets the user pick a macro slot from a menu and enter a macro name or a repeat count. In define
 * mode the picked slot's name is changed straight in g_macros before the slot number is returned,
 * and Esc at the name gives -1 just as Esc in the list does.
 */
#include "ui/macro_dialogs.h"

#include "base/johab_literal.h"
#include "core/help_topic_ids.h"
#include "core/keyboard_macro.h"
#include "ui/form_dialogs.h"
#include "ui/line_editor.h"
#include "ui/menu_engine.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kSlotItemSize = 39;
constexpr int kMacroNameCells = 23;
constexpr const char* kSlotLabels[kMacroSlotCount] = {" Alt1  ", " Alt2  ", " Alt3  ", " Alt4  ", " Alt5  ", " Alt6  ",
                                                      " Alt7  ", " Alt8  ", " Alt9  ", " Alt0  ", " Alt-  "};

bool askMacroName(MacroRec& slot) {
    std::array<char, kEditLineCodes> name{};
    std::snprintf(name.data(), kMacroNameSize, "%s", slot.name.data());
    KeyCode key =
        promptInput("매크로 이름은?"_jh, kEditBytes, kMacroNameCells, name.data(), 0, 0, help_topic::kMacroName);
    if (key == kKeyEscape)
        return false;
    // The name is cut to its field without splitting a two-byte character.
    slot.name.fill(0);
    // n stops where the next character would leave no room for the final zero: if the field had 24
    // bytes and n were 22, a two-byte character would be refused (22 + 2 >= 24) while a one-byte
    // one would still fit.
    std::size_t n = 0;
    while (name[n]) {
        std::size_t step = static_cast<unsigned char>(name[n]) >= 0x80 ? 2 : 1;
        if (n + step >= slot.name.size())
            break;
        n += step;
    }
    std::memcpy(slot.name.data(), name.data(), n);
    return true;
}

} // namespace

int pickMacroSlotDlg(int mode) {
    // A row is a 7-byte label and the name, so 39 bytes leave 31 for the name and one for the
    // final zero; snprintf cuts a longer name.
    std::array<std::array<char, kSlotItemSize>, kMacroSlotCount> items{};
    for (int i = 0; i < kMacroSlotCount; ++i)
        std::snprintf(items[static_cast<std::size_t>(i)].data(), kSlotItemSize, "%s%s", kSlotLabels[i],
                      g_macros.slots[static_cast<std::size_t>(i)].name.data());
    MenuDesc list;
    list.title = mode == 0 ? "매크로 정의"_jh : "매크로 되풀이"_jh;
    list.items = items.data();
    list.stride = kSlotItemSize;
    list.itemWidth = kSlotItemSize - 1;
    list.rows = kMacroSlotCount;
    list.last = kMacroSlotCount - 1;
    list.flags = kMenuOwnBox;
    list.helpTopic = help_topic::kMacroSlotList;
    int slot = runMenu(list);
    if (slot < 0 || slot >= kMacroSlotCount)
        return -1;
    if (mode == 0 && !askMacroName(g_macros.slots[static_cast<std::size_t>(slot)]))
        return -1;
    return slot;
}

int askMacroRepeatCount(int defaultCount) {
    // A default outside 1 to kMaxMacroRepeat becomes 1, so the prompt opens on a value within its
    // own limits.
    int16_t value = static_cast<int16_t>(defaultCount < 1 || defaultCount > kMaxMacroRepeat ? 1 : defaultCount);
    KeyCode key = promptInt("몇 번 반복할까요"_jh, 0, 0, &value, 1, kMaxMacroRepeat, help_topic::kMacroRepeat);
    return key == kKeyEscape ? -1 : value;
}

} // namespace qel
