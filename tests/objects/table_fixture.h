// Tables built cell by cell for the geometry, drawing and cell-block tests: a grid of given column
// widths and row heights on the layout test document, made current, and the tiling invariant.
#pragma once

#include "core/frame_size.h"
#include "objects/table_cells.h"
#include "objects/table_ctx.h"
#include "tests/support/layout_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

inline constexpr int kGridMargin = 35;
inline constexpr int kGridEmptyHeight = kEmptyCellTextHeight + 2 * kGridMargin;

class TableTest : public LayoutTest {
protected:
    void TearDown() override {
        setCurBox(nullptr);
        for (BoxObj* box : m_boxes)
            freeFrameObj(kCodeBox, box);
        m_boxes.clear();
        LayoutTest::TearDown();
    }

    // A table of one cell per column and row, current; its cells' content height is that of an
    // empty cell.
    BoxObj* makeGrid(const std::vector<int>& widths, const std::vector<int>& heights) {
        int count = static_cast<int>(widths.size() * heights.size());
        setCurBox(nullptr);
        BoxObj* box = newCellBlockBox(count);
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        m_boxes.push_back(box);
        box->cellMargins = {kGridMargin, kGridMargin, kGridMargin, kGridMargin};
        box->outerMargins = {kGridMargin, kGridMargin, kGridMargin, kGridMargin};
        int index = 0;
        int y = 0;
        for (int height : heights) {
            int x = 0;
            for (int width : widths) {
                CellRec& cell = box->cells[index++];
                cell.x = static_cast<int16_t>(x);
                cell.y = static_cast<int16_t>(y);
                cell.width = static_cast<int16_t>(width);
                cell.height = static_cast<int16_t>(height);
                cell.contentHeight = kGridEmptyHeight;
                cell.borders = {1, 1, 1, 1};
                cell.live = 1;
                x += width;
            }
            y += height;
        }
        setCurBox(box);
        updateTableSize();
        g_tableCtx.curCell = 0;
        return box;
    }

    // A box made elsewhere that the fixture frees.
    void keep(BoxObj* box) { m_boxes.push_back(box); }

    std::vector<BoxObj*> m_boxes;
};

// The bytes of a box's cell array, to show that a refused change left it as it was.
inline std::vector<unsigned char> cellBytes(const BoxObj& box) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(box.cellCount) * sizeof(CellRec));
    if (!bytes.empty())
        std::memcpy(bytes.data(), box.cells, bytes.size());
    return bytes;
}

// "" when the live cells tile the box body exactly, each with a text, in cell order; else what
// is wrong.
inline std::string checkTiling(const BoxObj& box) {
    std::ostringstream out;
    const int width = box.contentWidth;
    const int height = box.contentHeight;
    long long area = 0;
    bool deadSeen = false;
    const CellRec* previous = nullptr;
    for (int i = 0; i < box.cellCount; ++i) {
        const CellRec& cell = box.cells[i];
        if (!cell.live) {
            deadSeen = true;
            continue;
        }
        if (deadSeen)
            out << "live cell " << i << " after a dropped one; ";
        if (previous && (cell.y < previous->y || (cell.y == previous->y && cell.x <= previous->x)))
            out << "cell " << i << " out of order; ";
        previous = &cell;
        if (!cell.text)
            out << "cell " << i << " has no text; ";
        if (cell.width <= 0 || cell.height <= 0 || cell.x < 0 || cell.y < 0 || cell.x + cell.width > width ||
            cell.y + cell.height > height)
            out << "cell " << i << " (" << cell.x << "," << cell.y << " " << cell.width << "x" << cell.height
                << ") outside " << width << "x" << height << "; ";
        area += static_cast<long long>(cell.width) * cell.height;
        for (int j = 0; j < i; ++j) {
            const CellRec& other = box.cells[j];
            if (other.live && cell.x < other.x + other.width && other.x < cell.x + cell.width &&
                cell.y < other.y + other.height && other.y < cell.y + cell.height)
                out << "cells " << j << " and " << i << " overlap; ";
        }
    }
    if (area != static_cast<long long>(width) * height)
        out << "cells cover " << area << " of " << static_cast<long long>(width) * height;
    return out.str();
}

} // namespace qel::test
