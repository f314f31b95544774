/*
 * Keeps two copies of a character grid, the wanted cells and those last drawn, and repaints only
 * rows where they differ. Writers change the wanted cells alone; nothing reaches the screen until
 * flush() compares the rows and hands the changed ones to drawRow().
 */
#include "ui/toolkit/cell_grid.h"

#include "gfx/graphics.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>

namespace qel {

void CellGrid::resize(int columns, int rows, int left, int top) {
    m_columns = columns;
    m_rows = rows;
    m_left = left;
    m_top = top;
    m_cells.assign(static_cast<std::size_t>(columns * rows), kCellBlank);
    // No cell piece or character has the value -1, so the next flush() draws every row.
    m_shown.assign(m_cells.size(), -1);
}

void CellGrid::clear() {
    std::fill(m_cells.begin(), m_cells.end(), static_cast<int>(kCellBlank));
}

// Needed when the screen under the grid was overwritten or the drawing colours changed, since
// flush() compares cell values only.
void CellGrid::forget() {
    std::fill(m_shown.begin(), m_shown.end(), -1);
}

void CellGrid::text(int x, int y, const std::string& bytes, int maxCells) {
    for (std::size_t i = 0; i < bytes.size() && static_cast<int>(i) < maxCells; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            // With maxCells 5, a two-byte character starting at byte 4 would need 6 cells, so the
            // text stops before it. A lone first byte at the end stops it too.
            if (static_cast<int>(i) + 2 > maxCells || i + 1 >= bytes.size())
                break;
            put(x + static_cast<int>(i), y, c);
            ++i;
            put(x + static_cast<int>(i), y, static_cast<unsigned char>(bytes[i]));
            continue;
        }
        // Control bytes become blanks because values below 32 would be taken for line pieces or
        // markers.
        put(x + static_cast<int>(i), y, c < ' ' ? ' ' : c);
    }
}

void CellGrid::flush() {
    for (int y = 0; y < m_rows; ++y) {
        const auto from = m_cells.begin() + y * m_columns;
        if (std::equal(from, from + m_columns, m_shown.begin() + y * m_columns))
            continue;
        std::copy(from, from + m_columns, m_shown.begin() + y * m_columns);
        drawRow(y);
    }
}

void CellGrid::drawRow(int y) {
    const int top = cellY(y);
    vdFillRect(m_left, top, m_columns * kGridCellWidth, kGridCellHeight, g_graphics.current.bg);
    const int fg = g_graphics.current.fg;
    int x = 0;
    while (x < m_columns) {
        const int value = at(x, y);
        const int left = cellX(x);
        // Lines run through the cell's middle out to its edges, so pieces in neighbouring cells
        // join up.
        const int midX = left + kGridCellWidth / 2;
        const int midY = top + kGridCellHeight / 2;
        const int right = left + kGridCellWidth - 1;
        const int bottom = top + kGridCellHeight - 1;
        switch (value) {
        case kCellHorizontal:
            vdLine(left, midY, right, midY, fg);
            break;
        case kCellVertical:
            vdLine(midX, top, midX, bottom, fg);
            break;
        case kCellBranchDown:
            vdLine(left, midY, right, midY, fg);
            vdLine(midX, midY, midX, bottom, fg);
            break;
        case kCellBranchRight:
            vdLine(midX, top, midX, bottom, fg);
            vdLine(midX, midY, right, midY, fg);
            break;
        case kCellCorner:
            vdLine(midX, top, midX, midY, fg);
            vdLine(midX, midY, right, midY, fg);
            break;
        case kCellMoreAbove:
        case kCellMoreBelow: {
            // A small triangle pointing the way the list goes on.
            for (int k = 0; k < 4; ++k) {
                const int row = value == kCellMoreAbove ? midY - 2 + k : midY + 1 - k;
                vdLine(midX - k, row, midX + k, row, fg);
            }
            break;
        }
        default: {
            // Neighbouring characters are drawn in one call, so both bytes of a two-byte character
            // arrive together. The run must take at least one cell for x to advance, which relies
            // on cells holding only 0 to 6 or values from 32 up.
            std::string run;
            int end = x;
            while (end < m_columns && at(end, y) >= kCellBlank) {
                run += static_cast<char>(at(end, y));
                ++end;
            }
            drawStrAt(left, cellX(end) - 1, top, 0, run.c_str(), 0);
            x = end;
            continue;
        }
        }
        ++x;
    }
}

} // namespace qel
