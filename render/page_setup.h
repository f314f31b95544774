// A document window's page set-up: paper, margins, page and footnote numbering and the layout
// options pagination reads. The built-in default record is what a new document starts with.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

enum PageMargin : int {
    kMarginTop = 0,
    kMarginBottom = 1,
    kMarginLeft = 2,
    kMarginRight = 3,
    kMarginHeader = 4,
    kMarginFooter = 5,
    kMarginBinding = 6,
};

struct PageSetup {
    uint8_t paperKind = 0; // 0 user size, 1..8 the named papers
    uint8_t landscape = 0;
    int16_t paperLength = 0;
    int16_t paperWidth = 0;
    std::array<int16_t, 7> margins{}; // PageMargin order
    uint32_t readOnly = 0;
    uint16_t blockFlag = 0;
    uint8_t continuePageNumbers = 0;
    uint8_t continueFootnoteNumbers = 0;
    std::array<char, 40> nextDoc{};
    std::array<char, 24> title{};
    uint16_t passwordMarker = 0;
    uint16_t firstPageNumber = 1;
    uint16_t firstFootnoteNumber = 1;
    uint8_t footnoteSuffix = 0; // 0 or ')'
    uint16_t footnoteCount = 0; // written by the code pass in the main text
    std::array<int16_t, 3> footnoteGaps{};
    uint8_t footnoteSeparator = 0;
    std::array<int16_t, 4> borderGaps{};
    int16_t borderLine = 0;
    uint8_t hideBlankLines = 0;
    uint8_t moveFrames = 0;
    uint8_t emptyParaNoRoom = 0; // an empty paragraph at the top of a column takes no room
    uint8_t compress = 0;
};

// The page set-up of new documents: the built-in one until the settings give their paper block.
PageSetup makeDefaultPageSetup();
// A4 upright with 20 mm margins and 15 mm header and footer space.
PageSetup makeBuiltinPageSetup();

} // namespace qel
