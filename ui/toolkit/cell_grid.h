// A character grid in a box for the tree and list screens: cells hold line pieces, two list
// markers or the bytes of ASCII and two-byte characters; flushing draws only the rows that changed.
#pragma once

#include <string>
#include <vector>

namespace qel {

// Cell values: line pieces, the two markers of a list that goes on, characters from 32.
enum GridCell : int {
    kCellHorizontal = 0,
    kCellVertical = 1,
    kCellBranchDown = 2,
    kCellBranchRight = 3,
    kCellCorner = 4,
    kCellMoreAbove = 5,
    kCellMoreBelow = 6,
    kCellBlank = ' ',
};

inline constexpr int kGridCellWidth = 8;
inline constexpr int kGridCellHeight = 16;

// What should be shown and what is shown; flushing draws the rows that differ, each whole so
// two-byte characters stay one glyph.
class CellGrid {
public:
    void resize(int columns, int rows, int left, int top);
    void clear();
    void forget();
    void put(int x, int y, int value) {
        if (x >= 0 && y >= 0 && x < m_columns && y < m_rows)
            m_cells[static_cast<std::size_t>(y * m_columns + x)] = value;
    }
    int at(int x, int y) const { return m_cells[static_cast<std::size_t>(y * m_columns + x)]; }
    // Bytes from cell x on; a two-byte character that would not fit whole is left out.
    void text(int x, int y, const std::string& bytes, int maxCells);
    void flush();
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int cellX(int x) const { return m_left + x * kGridCellWidth; }
    int cellY(int y) const { return m_top + y * kGridCellHeight; }

private:
    void drawRow(int y);

    int m_columns = 0;
    int m_rows = 0;
    int m_left = 0;
    int m_top = 0;
    std::vector<int> m_cells;
    std::vector<int> m_shown;
};

} // namespace qel
