// The two dialogs of the table menu on the current cell or the marked cells: the cell shape
// (centring, shade, colour, diagonals, protection) and the lines along the cells' edges.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// Which edges a line direction sets, one byte for the vertical lines and one for the horizontal
// ones: the low nibble tests a cell's left or top edge, the high nibble its right or bottom edge.
enum BorderEdgeBit : uint8_t {
    kBorderFirstEdge = 0x1, // the block's left or top edge
    kBorderLastEdge = 0x2,  // its right or bottom edge
    kBorderInside = 0x4,    // the lines between the block's cells
};

struct BorderDirection {
    const char* name; // Johab
    uint8_t vertical;
    uint8_t horizontal;
};

inline constexpr int kBorderDirections = 7;
extern const std::array<BorderDirection, kBorderDirections> kBorderDirectionTable;

// The samples of line kinds 1-4 in the line kind list.
inline constexpr std::array<uint16_t, 4> kLineKindSamples = {12316, 12327, 12338, 12349};
// The items of the line kind list (TextCode items): a blank for no line, then a sample of each.
std::vector<std::string> lineKindItems();

// The shape of the current cell as the dialog starts; Done applies only the items changed to
// every cell the command covers. False for Esc.
bool cellShapeDlg();

// Asks a direction and a line kind and sets those borders of the block (or the current cell); false
// when either list was left with Esc.
bool borderDlg();

// Sets the borders a direction names to `kind` over the block rectangle, or the current cell
// without a block.
void setBlockBorders(const BorderDirection& direction, int kind);

} // namespace qel
