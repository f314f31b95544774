/*
 * Builds a one-column menu from a short list of texts and runs it. runChoiceMenu packs the texts
 * into one block of equal-sized slots, because the menu takes a single pointer and a stride, and
 * turns a negative answer into -1. The other two functions wrap it with fixed lists.
 */
#include "ui/files/choice_menu.h"

#include "base/code_conv.h"
#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "ui/menus/menu_engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

using namespace literals;

int runChoiceMenu(const char* title, std::initializer_list<const char*> items, int current, int helpTopic) {
    std::size_t widest = title ? std::strlen(title) : 0;
    for (const char* item : items)
        widest = std::max(widest, std::strlen(item));
    // Two spare bytes per slot keep each text terminated. With a longest text of 9 bytes, three
    // items start at 0, 11 and 22.
    const std::size_t stride = widest + 2;
    std::vector<char> buffer(stride * items.size() + 1, 0);
    std::size_t at = 0;
    for (const char* item : items) {
        std::memcpy(buffer.data() + at, item, std::strlen(item));
        at += stride;
    }
    MenuDesc desc;
    desc.title = title;
    desc.items = buffer.data();
    desc.current = static_cast<int16_t>(std::clamp(current, 0, static_cast<int>(items.size()) - 1));
    desc.columns = 1;
    desc.rows = static_cast<uint8_t>(items.size());
    desc.itemWidth = static_cast<int32_t>(widest + 1);
    desc.stride = static_cast<int32_t>(stride);
    desc.last = static_cast<int16_t>(items.size() - 1);
    desc.flags = kMenuOwnBox;
    desc.helpTopic = static_cast<int16_t>(helpTopic);
    const int chosen = runMenu(desc);
    return chosen >= 0 ? chosen : -1;
}

bool pickExtCode(int current) {
    // The item order is the code numbering, since setExtCode receives the chosen index.
    const int chosen = runChoiceMenu("한글코드"_jh, {" 조 합 형"_jh, " 완 성 형"_jh, " 2 바이트"_jh}, current,
                                     help_topic::kHangulCodeSet);
    if (chosen < 0)
        return false;
    setExtCode(chosen);
    return true;
}

int chooseReadMethod(int preselected) {
    return runChoiceMenu("읽는 방식"_jh, {" 한글 줄"_jh, " 한글 문단"_jh, " 영문"_jh}, preselected, 0);
}

} // namespace qel
