// Tab sets written as text for tests: "L1000 R.2000" is a left stop at 1000 and a right stop with a
// dot leader at 2000 (kinds L, R, C, N for left, right, centre, decimal; "." after the kind for the
// leader), the used stops in slot order.
#pragma once

#include "core/shape_pool.h"

#include <sstream>
#include <string>

namespace qel::test {

inline constexpr const char* kTabKindLetters = "LRCN";

// The stops fill the slots from the first in the order written.
inline TabSet parseTabStops(const std::string& text) {
    TabSet tabs;
    std::istringstream in(text);
    std::string word;
    std::size_t slot = 0;
    while (in >> word) {
        TabStop& stop = tabs.stops.at(slot++);
        stop.kind = static_cast<uint8_t>(std::string(kTabKindLetters).find(word[0]));
        std::size_t digits = 1;
        if (word.size() > 1 && word[1] == '.') {
            stop.leader = 1;
            digits = 2;
        }
        stop.position = static_cast<int16_t>(std::stoi(word.substr(digits)));
    }
    return tabs;
}

inline std::string describeTabStops(const TabSet& tabs) {
    std::string text;
    for (const TabStop& stop : tabs.stops) {
        if (stop.position == 0)
            continue;
        if (!text.empty())
            text += ' ';
        text += kTabKindLetters[stop.kind & 3];
        if (stop.leader)
            text += '.';
        text += std::to_string(stop.position);
    }
    return text;
}

// Stops of one kind from `first` every `step` units, `count` of them.
inline std::string tabStopRun(char kind, int first, int step, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::string(1, kind) + std::to_string(first + i * step);
    return text;
}

} // namespace qel::test
