// A document window's page set-up: paper, margins, page and footnote numbering and the layout
// options pagination reads; the page geometry the renderer and printing take from the current
// window's set-up. The built-in default record is what a new document starts with.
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

// Margins of the normal (not page) view: the text with a thin band above and below.
inline constexpr int kNormalViewMargin = 120;
// Text height a page must keep between its margins.
inline constexpr int kMinTextHeight = 1800;
// Text width a page must keep between its side and binding margins: an inch, as the height, a
// dozen letters of the body size a line.
inline constexpr int kMinTextWidth = 1800;
// Sheets of an enlarged page overlap by this much.
inline constexpr int kSheetOverlap = 1418;

// The geometry of the current window's page as loadPageSetup made it current.
struct PageGeometry {
    int pageWidth = 14882; // landscape-exchanged
    int pageLength = 21047;
    int topMargin = 900; // as the current view shows them
    int bottomMargin = 900;
    int headerMargin = 900;
    int footerMargin = 900;
    int textTop = 1800;     // top + header margin
    int textBottom = 19247; // page length - bottom - footer margin
    int viewLeft = 2700;    // the left margin in page view, 0 in the other views
    bool pageView = true;
    // Printing: the printer's sheet, the page at the print scale, pages per sheet and sheets per
    // enlarged page.
    bool landscapePrint = false;
    int printScaleX = 100; // percent, from the print dialog
    int printScaleY = 100;
    bool nUpOption = false; // the print dialog asks for several pages per sheet
    int sheetWidth = 14882;
    int sheetLength = 21047;
    int scaledWidth = 14882;
    int scaledLength = 21047;
    int pagesAcross = 1;
    int pagesDown = 1;
    int sheetsAcross = 1;
    int sheetsDown = 1;
    int sheetsPerPage = 1;
    bool nUp = false;
};

// One per program: the current window's page, made current on every switch, that drawing and printing read.
extern PageGeometry g_pageGeom;
void resetPageGeometry();

// Whether the margins of `setup` leave a text area of at least kMinTextWidth by kMinTextHeight on
// its paper (a named paper's size from the table, turned when landscape); the settings' page
// defaults and their dialog hold to it.
bool marginsFitPaper(const PageSetup& setup);

// Makes the current window's set-up current; false with error 57 when fewer than 1800 units
// stay between the top and bottom margins with their header and footer bands.
bool loadPageSetup();
// Printing draws whole pages whatever the view: the page view's margins become current.
void usePageViewGeometry();
// Whether the printer's paper is used turned (its width and length exchanged).
void setLandscapePrint(bool turned);

} // namespace qel
