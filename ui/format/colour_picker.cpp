/*
 * Turns colour numbers into names and runs the one-column menu that picks one, both reading the
 * same name table, so a row's position is the colour number itself.
 */
#include "ui/format/colour_picker.h"

#include "base/johab_literal.h"
#include "core/bridge/help_topic_ids.h"
#include "core/char_shape_cond.h"
#include "ui/menus/menu_engine.h"

#include <array>
#include <cstring>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kColourItemSize = 5; // two Hangul syllables and the terminator

// The menu steps through items by a fixed stride, so the names are copied into one contiguous
// block. The zeroed array and the four-byte copy limit leave the fifth byte as terminator.
struct ColourItems {
    std::array<std::array<char, kColourItemSize>, kShapeColours> items{};
    ColourItems() {
        for (int colour = 0; colour < kShapeColours; ++colour)
            std::strncpy(items[static_cast<std::size_t>(colour)].data(), getColourName(colour), kColourItemSize - 1);
    }
};

} // namespace

const char* getColourName(int colour) {
    static const std::array<const char*, kShapeColours> kNames = {
        "검정"_jh, "파랑"_jh, "초록"_jh, "청록"_jh, "빨강"_jh, "자주"_jh, "노랑"_jh, "흰색"_jh,
    };
    return colour >= 0 && colour < kShapeColours ? kNames[static_cast<std::size_t>(colour)] : "";
}

int pickColor(int x, int y, int colour) {
    static const ColourItems kItems;
    MenuDesc list;
    list.items = const_cast<char*>(kItems.items[0].data());
    list.stride = kColourItemSize;
    list.itemWidth = kColourItemSize;
    list.columns = 1;
    list.rows = kShapeColours;
    list.last = kShapeColours - 1;
    // A colour outside 0-7, such as -1, starts the list on row 0.
    list.current = static_cast<int16_t>(colour >= 0 && colour < kShapeColours ? colour : 0);
    list.x = static_cast<int16_t>(x);
    list.y = static_cast<int16_t>(y);
    list.flags = kMenuOwnBox;
    list.helpTopic = help_topic::kColourList;
    const int chosen = runMenu(list);
    return chosen >= 0 && chosen < kShapeColours ? chosen : -1;
}

} // namespace qel
