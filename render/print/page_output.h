// The page output loop: which pages of the document go out, in which order, several to a sheet or
// one page over several sheets, with crop marks, and the pauses between sheets.
#pragma once

#include <cstdint>
#include <vector>

namespace qel {

// Page range kinds of the print dialog; a range of 0 or more is a first page number.
enum PageRangeKind : int {
    kRangeWholeDoc = -1,
    kRangeToCurrent = -2,
    kRangeFromCurrent = -3,
    kRangeCurrentPage = -4,
    kRangeCurrentDoc = -5,
};

enum OddEvenChoice : int { kBothSides = 0, kOddPagesOnly = 1, kEvenPagesOnly = 2 };

// Print flags: crop marks wanted, and while a page is drawn, whether it is centred across or down.
enum PrintFlag : int { kFlagCropMarks = 1, kFlagCentredAcross = 2, kFlagCentredDown = 4 };

// The settings' print options byte: bit 0 places a page smaller than the sheet on it.
inline constexpr uint8_t kPrintOptionCentre = 1;

// The print dialog's choices as the loop reads them.
struct PrintOptions {
    int copies = 1;
    int rangeFirst = kRangeWholeDoc; // a kind, or the first page number
    int rangeLast = 10000;
    int oddEven = kBothSides;
    bool reverse = false;
    int pauseEvery = 0; // sheets between pauses, 0 none
    bool singleSheets = false;
    bool pagesPerSheet = false; // several pages on one sheet
    bool split = false;         // one page over several sheets
    int flags = 0;
    int scaleX = 100;
    int scaleY = 100;
    bool pictures = true; // pictures are printed
    // A page smaller than the sheet is moved onto it: odd pages to the right end, even pages to
    // the left, both centred down; off, every page starts at the sheet's top left corner.
    bool centre = true;
    int currentPage = 0; // index of the page holding the cursor
};

extern PrintOptions g_printOptions;
void resetPrintOptions();

// The print scale the options box takes, in per cent.
inline constexpr int kMinPrintScale = 50;
inline constexpr int kMaxPrintScale = 150;

// The options the settings keep from one run to the next (reverse order, pause count, pages per
// sheet, split, scale, crop marks and centring): taken from g_config at start, put back into it at
// exit. A scale the settings do not hold (0 in an older file) reads as 100.
void takeKeptPrintOptions();
void keepPrintOptions();

// The page indices of the table (0 .. lastPage) that the options select, in output order;
// `pageNumbers` gives the printed number of each index.
std::vector<int> selectPages(const PrintOptions& options, const std::vector<int>& pageNumbers);

// Where a page that takes one sheet goes on it, in units at the print scale, and which way it was
// moved (kFlagCentredAcross, kFlagCentredDown): nothing with centring off or a page needing several
// sheets; else a narrower page to the sheet's right end when its number is odd and its left end
// when even, a shorter one centred down.
struct PagePlace {
    int x = 0;
    int y = 0;
    int moved = 0;
};
PagePlace placePageOnSheet(bool centre, int pageNumber);

// Draws the selected pages of the current document through the output device; false when a page
// failed or a stop was asked.
bool runPageOutput();

// How far the pages of the running job have gone out, for the progress field and bar: whole
// sheets and, on a band device, the bands of the current one. It never moves backwards.
struct PrintProgress {
    int sheets = 0;  // sheets of the job
    int done = 0;    // sheets finished
    int percent = 0; // last shown
};
extern PrintProgress g_printProgress;

} // namespace qel
