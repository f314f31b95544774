// The block sort: the paragraphs of a marked block, or the rows of a one-column cell block in a
// table, reordered by up to three keys set as horizontal positions in the text, with the settings
// of the sort dialog kept between runs.
#pragma once

#include "objects/table_rows.h"
#include "tools/korean_collation.h"

#include <array>

namespace qel {

struct BlockSortState {
    // Key positions in layout units, -1 unset; key 1 is always set.
    std::array<int, kSortKeyCount> keyX{0, -1, -1};
    SortOptions options;
    // The row move of a cell block (moveTableRow); tests put a failing one in its place.
    bool (*moveRow)(int destCell, int srcCell, bool checkOnly) = moveTableRow;
};

// One per program: the sort dialog's keys and options are kept for the next sort, in either window.
extern BlockSortState g_blockSort;
void resetBlockSort();

// The method bits the settings keep are taken and put back by takeKeptSortMethod and
// keepSortMethod (core/office_services.h).

// Whether the sort works on a cell block (the table editor is current).
bool isSortInTable();
// Sorts the marked block with the current settings; false when nothing was sorted (a message
// says why, unless memory ran out).
bool sortBlock();

} // namespace qel
