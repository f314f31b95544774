// The interface's measure of characters, kept apart from the document model's headers: the font
// records and the character shape both name the attribute bits.
#include "core/editor_services.h"
#include "render/fonts/font_manager.h"

namespace qel {

namespace {

constexpr int kUnitsPerScreenPixel = 15; // the screen at 100 %

// The width of a code in the interface's screen cell: 10 points, font 0 and ratio 100 in every
// script group, measured by the font manager.
int getScreenCellWidth(TextCode code) {
    GlyphShape screenCell;
    screenCell.size = 250;
    return getShapeCharWidth(code, &screenCell);
}

} // namespace

int getCharCells(TextCode code) {
    if (code <= kFirstCharCode)
        return 1;
    return getScreenCellWidth(code) <= 200 ? 1 : 2;
}

int getScreenCharWidth(TextCode code) {
    if (code <= kFirstCharCode)
        return 8;
    return getScreenCellWidth(code) / kUnitsPerScreenPixel;
}

} // namespace qel
