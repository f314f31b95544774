// The table menu of the table key loop: the fourteen commands on the current cell or the marked
// cells (cell shape, lines, splitting and merging, rows and columns, the cell-block keys), each
// listed and reachable by its key only while its conditions hold.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

// When an entry may run (TableMenuItem::flags). Without kTableCmdAnyBlock, kTableCmdNeedsBlock set
// asks for a cell block and clear forbids one.
enum TableCmdFlag : uint8_t {
    kTableCmdAnyBlock = 0x01,
    kTableCmdNeedsBlock = 0x02,
    kTableCmdNotSizeProtected = 0x04,
    kTableCmdTablesOnly = 0x08,
    kTableCmdRectangular = 0x10, // with a cell block, the block must be a rectangle
};

enum TableMenuEntry : int {
    kTableCellShape = 0,
    kTableLines = 1,
    kTableSplit = 2,
    kTableMerge = 3,
    kTableDeleteStrip = 4,
    kTableInsertStrip = 5,
    kTableAddStrip = 6,
    kTableBlockCopy = 7,
    kTableMenuEntries = 14,
};

inline constexpr int kTableMenuTextSize = 19;

struct TableMenuItem {
    uint8_t flags;
    // The label padded with blanks, the key's name at its end (Johab, terminated).
    std::array<char, kTableMenuTextSize> text;
    int16_t key;
};

extern const std::array<TableMenuItem, kTableMenuEntries> kTableMenuItems;

// The key that opens the menu.
inline constexpr int kTableMenuKey = 'T';

// Whether an entry with these flags may run now: the block state, the box's size protection and
// kind, and whether the block is a rectangle.
bool isTableCmdAllowed(uint8_t flags);

// The entries the menu lists now, in order.
std::vector<int> listTableMenu();

// What ran for a key of the table key loop.
struct TableMenuOutcome {
    bool ran = false;      // an entry ran and the key loop has nothing left to do with the key
    bool endsLoop = false; // a structure command ran (or its question was answered): the loop ends
    int handOnKey = 0;     // a cell-block entry hands its key to the loop; 0 none
};

// T opens the menu; any other key runs the first allowed entry bound to it.
TableMenuOutcome tableMenuKey(int key);
// Runs entry 0-13 when it is allowed.
TableMenuOutcome runTableCmd(int entry);

// The question "<title> : R) 줄  C) 칸 ?": 1 rows (R), 0 columns (C), 2 Esc.
int askRowsOrCols(const char* title, int helpTopic);

} // namespace qel
