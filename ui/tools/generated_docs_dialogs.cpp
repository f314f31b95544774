/*
 * Puts up a three-row menu for the destination and a form for the file name, and reduces each
 * answer to a plain result: an item index or -1, and true or false with the name left in the
 * caller's string.
 */
#include "ui/tools/generated_docs_dialogs.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "gfx/key_code.h"
#include "tools/generated_docs_hooks.h"
#include "ui/files/doc_commands.h"
#include "ui/menus/menu_engine.h"

#include <array>
#include <cstdio>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kDestinationItemSize = 20;
constexpr int kDestinationCount = 3;

} // namespace

int chooseGenDestination(int command) {
    std::array<std::array<char, kDestinationItemSize>, kDestinationCount> items{};
    const char* const labels[kDestinationCount] = {"파일로만 "_jh, "파일과 현재 위치 "_jh, "현재 위치로만 "_jh};
    // The menu steps through its items by a fixed stride, so the labels are copied into 20-byte
    // cells; snprintf cuts a longer label at 19 bytes and keeps the closing zero.
    for (int i = 0; i < kDestinationCount; ++i)
        std::snprintf(items[static_cast<std::size_t>(i)].data(), kDestinationItemSize, "%s", labels[i]);
    MenuDesc list;
    const bool index = command == kGenIndex;
    list.title = index ? "찾아보기 만들기"_jh : "차례 만들기"_jh;
    list.items = items.data();
    list.stride = kDestinationItemSize;
    list.itemWidth = kDestinationItemSize - 1;
    list.rows = kDestinationCount;
    list.last = kDestinationCount - 1;
    list.flags = kMenuOwnBox | kMenuResetCurrent;
    list.helpTopic = static_cast<int16_t>(index ? help_topic::kIndexDestination : help_topic::kContentsDestination);
    const int chosen = runMenu(list);
    // A result outside 0 to 2 becomes -1, so callers have one value to test for no choice.
    return chosen >= 0 && chosen < kDestinationCount ? chosen : -1;
}

bool askGenFileName(const char* title, std::string& name) {
    name.clear();
    std::string docTitle;
    if (askFileNameForm(title, name, docTitle, help_topic::kGenFileName) == kKeyEscape)
        return false;
    return !name.empty();
}

} // namespace qel
