/*
 * Runs a menu of distances in which the chosen row is asked with the number prompt and written
 * straight into the caller's array. There is no working copy, so Esc in the list ends the editing
 * but takes nothing back; the result only tells whether a value changed. editMarginsDlg is a thin
 * layer over editDistanceList that supplies four rows and the rule for their limits.
 */
#include "ui/objects/margins_dialog.h"

#include "base/johab_literal.h"
#include "base/length_units.h"
#include "core/bridge/help_topic_ids.h"
#include "ui/toolkit/form_dialogs.h"
#include "ui/toolkit/item_menu.h"

#include <algorithm>
#include <array>
#include <string>

namespace qel {

using namespace qel::literals;

namespace {

constexpr int kSides = 4;
constexpr int kPromptOffset = 7; // columns right of the list's left edge

} // namespace

bool editDistanceList(const DistanceList& list, int16_t* values) {
    const int count = static_cast<int>(list.rows.size());
    ItemMenu menu(nullptr, list.labelBytes + list.valueColumns + 1, count, nullptr, list.helpTopic, 0, list.x, list.y);
    // One unit serves the whole list. It lives outside the loop, so a unit typed in one prompt
    // formats the rows of the next round and starts the next prompt.
    LengthUnit unit = kUnitMillimetre;
    bool changed = false;
    for (;;) {
        for (int row = 0; row < count; ++row) {
            char text[kLenTextSize];
            formatLen(values[row], unit, text, sizeof text);
            // Cutting comes before padding: the label is then no longer than labelBytes, and the
            // subtraction below cannot wrap around.
            std::string item = std::string(list.rows[static_cast<std::size_t>(row)].label)
                                   .substr(0, static_cast<std::size_t>(list.labelBytes));
            item.append(static_cast<std::size_t>(list.labelBytes) - item.size(), ' ');
            item += fitNumberText(text, list.valueColumns);
            menu.setItem(row, item);
        }
        const int row = menu.run();
        if (row < 0)
            return changed;
        int16_t value = values[row];
        NumField field;
        field.label = list.rows[static_cast<std::size_t>(row)].prompt;
        field.x = static_cast<int16_t>(list.x + kPromptOffset);
        field.y = static_cast<int16_t>(list.y + 16 * row);
        field.minimum = 0;
        // Asked anew for each prompt, since the limit may depend on values changed a moment ago.
        field.maximum = static_cast<int16_t>(list.maximum(values, row));
        field.unit = unit;
        field.value = &value;
        field.helpTopic = static_cast<int16_t>(list.helpTopic);
        if (promptNumber(field) == kKeyEscape)
            continue;
        unit = field.unit;
        if (value != values[row]) {
            values[row] = value;
            changed = true;
        }
    }
}

bool editMarginsDlg(int16_t values[4], int x, int y, const char* label, int width, int height, bool limited) {
    const char* prompt = label ? label : "여백은"_jh;
    const std::array<DistanceRow, kSides> rows = {{
        {"왼쪽   "_jh, prompt},
        {"오른쪽 "_jh, prompt},
        {"위     "_jh, prompt},
        {"아래   "_jh, prompt},
    }};
    DistanceList list;
    // The list only views this local array, which must outlive the editDistanceList call below.
    list.rows = rows;
    list.x = x;
    list.y = y;
    list.helpTopic = help_topic::kMarginsDialog;
    // The largest value of a side with the opposite side as it is.
    list.maximum = [&](const int16_t* now, int side) {
        if (!limited)
            return kMaxMarginDistance;
        const int across = side < 2 ? width : height;
        // side ^ 1 pairs 0 with 1 and 2 with 3, which relies on the row order above. With width
        // 5000 and a right margin of 1200 the left may reach 3800; a right margin above 5000
        // leaves it 0.
        return std::clamp(across - now[side ^ 1], 0, kMaxMarginDistance);
    };
    return editDistanceList(list, values);
}

} // namespace qel
