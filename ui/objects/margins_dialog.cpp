#include "ui/objects/margins_dialog.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/help_topic_ids.h"
#include "ui/form_dialogs.h"
#include "ui/item_menu.h"

#include <algorithm>
#include <array>
#include <string>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kSides = 4;
constexpr std::size_t kLabelBytes = 7;
constexpr std::size_t kValueColumns = 4;
constexpr int kItemWidth = 12;
constexpr int kPromptOffset = 7; // columns right of the menu

// The largest value of side i with the opposite side as it is.
int upperBound(const int16_t values[4], int side, int width, int height, bool limited) {
    if (!limited)
        return kMaxMarginDistance;
    const int across = side < 2 ? width : height;
    return std::clamp(across - values[side ^ 1], 0, kMaxMarginDistance);
}

} // namespace

bool editMarginsDlg(int16_t values[4], int x, int y, const char* label, int width, int height, bool limited) {
    static const std::array<const char*, kSides> labels = {"왼쪽   "_jh, "오른쪽 "_jh, "위     "_jh, "아래   "_jh};
    ItemMenu menu(nullptr, kItemWidth, kSides, nullptr, help_topic::kMarginsDialog, 0, x, y);
    LengthUnit unit = kUnitMillimetre;
    bool changed = false;
    for (;;) {
        for (int side = 0; side < kSides; ++side) {
            char text[kLenTextSize];
            formatLen(values[side], unit, text, sizeof text);
            std::string item = std::string(labels[static_cast<std::size_t>(side)]).substr(0, kLabelBytes);
            item.append(kLabelBytes - item.size(), ' ');
            item += std::string(text).substr(0, kValueColumns);
            menu.setItem(side, item);
        }
        const int side = menu.run();
        if (side < 0)
            return changed;
        int16_t value = values[side];
        NumField field;
        field.label = label ? label : "여백은"_jh;
        field.x = static_cast<int16_t>(x + kPromptOffset);
        field.y = static_cast<int16_t>(y + 16 * side);
        field.minimum = 0;
        field.maximum = static_cast<int16_t>(upperBound(values, side, width, height, limited));
        field.unit = unit;
        field.value = &value;
        field.helpTopic = help_topic::kMarginsDialog;
        if (promptNumber(field) == kKeyEscape)
            continue;
        unit = field.unit;
        if (value != values[side]) {
            values[side] = value;
            changed = true;
        }
    }
}

} // namespace qel
