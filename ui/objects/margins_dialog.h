// Lists of distances edited one row at a time: the dialog of four distances (left, right, top,
// bottom) that frames and the page border share, and the engine behind it that other distance
// lists (the page margins) run with their own rows and limits.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace qel {

inline constexpr int kMaxMarginDistance = 18000;

// One row of a distance list: its label (Johab bytes, cut or padded to the list's label width) and
// the prompt that asks for its value.
struct DistanceRow {
    const char* label = nullptr;
    const char* prompt = nullptr;
};

struct DistanceList {
    std::span<const DistanceRow> rows;
    int labelBytes = 7;   // the label column
    int valueColumns = 4; // the value, in the list's unit, after it
    int x = 0;            // 8-pixel column and pixel row of the list; the prompts stand beside it
    int y = 0;
    int helpTopic = 0;
    // The largest value row i may take, given the values as they stand.
    std::function<int(const int16_t* values, int row)> maximum;
};

// Shows each row with its value and asks the chosen row's value with the number prompt (0 to its
// maximum), in millimetres until the user types another unit. Esc in a prompt returns to the list,
// Esc in the list ends. Returns whether any value changed.
bool editDistanceList(const DistanceList& list, int16_t* values);

// Edits four distances in the order left, right, top, bottom as lengths with units; the menu
// stands at 8-pixel column x and pixel row y, the prompt `label` (null: "여백은") beside it. When
// `limited`, left and right may not pass `width` together, nor top and bottom `height`; otherwise
// each goes up to 18000. Esc in a prompt returns to the menu, Esc in the menu ends. Returns whether
// any value changed.
bool editMarginsDlg(int16_t values[4], int x, int y, const char* label, int width, int height, bool limited);

} // namespace qel
