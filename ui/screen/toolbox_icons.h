// The pictures of the toolbox buttons, raised and pressed, compiled at build time from
// data/icons/toolbox_icons.txt.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

inline constexpr int kToolboxIconBytes = 560; // 28 rows of four 5-byte planes
inline constexpr int kToolboxIconRowBytes = 20;
inline constexpr int kToolboxIconCount = 120;

using ToolboxIcon = std::array<uint8_t, kToolboxIconBytes>;

// Entry 2 n is command n's raised button, 2 n + 1 its pressed one.
extern const std::array<ToolboxIcon, kToolboxIconCount> kToolboxIcons;

inline const ToolboxIcon& toolboxIcon(int cmd, bool pressed) {
    return kToolboxIcons[static_cast<std::size_t>(2 * cmd + (pressed ? 1 : 0))];
}

} // namespace qel
