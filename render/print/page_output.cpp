/*
 * Sends the selected pages to the bound output device sheet by sheet. runPageOutput turns the
 * options in g_printOptions and the geometry in g_pageGeom into an order of pages and a place for
 * each, and outputSheet draws a sheet's content again for each band until the device has it all. A
 * page goes out as one cell among several, alone on its sheet, or in tiles over several sheets.
 * The device must be bound and the geometry set before the run; a failure or a cancel ends it with
 * false.
 */
#include "render/print/page_output.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/page_setup.h"
#include "render/print/band_device.h"
#include "render/print/batch_watch.h"
#include "render/print/out_device.h"
#include "render/print/print_job.h"
#include "render/print/print_ui_hooks.h"
#include "render/view_services.h"
#include "storage/config.h"

#include <algorithm>

namespace qel {

PrintProgress g_printProgress;

using namespace literals;

PrintOptions g_printOptions;

void resetPrintOptions() {
    g_printOptions = PrintOptions{};
}

namespace {

// The kept options as the settings hold them, over the rest of `o`.
void readKeptPrintOptions(PrintOptions& o) {
    o.reverse = g_config.get(cfg::kPrintReverse) != 0;
    o.pauseEvery = g_config.get(cfg::kPrintPauseCount);
    // reverse must be read first: pages per sheet is switched off with it, whatever the settings
    // hold.
    o.pagesPerSheet = g_config.get(cfg::kPrintPagesPerSheet) != 0 && !o.reverse;
    o.split = g_config.get(cfg::kPrintSplit) != 0;
    o.flags = g_config.get(cfg::kPrintFlags) & kFlagCropMarks;
    o.centre = (g_config.get(cfg::kPrintOptionsByte) & kPrintOptionCentre) != 0;
    const auto scale = [](int kept) { return kept >= kMinPrintScale && kept <= kMaxPrintScale ? kept : 100; };
    o.scaleX = scale(g_config.get(cfg::kPrintScale, 0));
    o.scaleY = scale(g_config.get(cfg::kPrintScale, 1));
}

} // namespace

void takeKeptPrintOptions() {
    readKeptPrintOptions(g_printOptions);
}

void keepPrintOptions() {
    const PrintOptions& o = g_printOptions;
    // Reading the settings over a copy gives the options as they would come back. A stored scale
    // outside the limits reads as 100, so it is not rewritten while the option is 100 and nothing
    // else has changed.
    PrintOptions held = o;
    readKeptPrintOptions(held);
    // Options as they were read leave the settings as they are (an older file's zeros included).
    if (held.reverse == o.reverse && held.pauseEvery == o.pauseEvery && held.pagesPerSheet == o.pagesPerSheet &&
        held.split == o.split && held.flags == (o.flags & kFlagCropMarks) && held.scaleX == o.scaleX &&
        held.scaleY == o.scaleY && held.centre == o.centre)
        return;
    g_config.set(cfg::kPrintReverse, o.reverse ? 1 : 0);
    // The count is kept in one byte, so 300 is stored as 255.
    g_config.set(cfg::kPrintPauseCount, static_cast<uint8_t>(std::clamp(o.pauseEvery, 0, 255)));
    g_config.set(cfg::kPrintPagesPerSheet, o.pagesPerSheet ? 1 : 0);
    g_config.set(cfg::kPrintSplit, o.split ? 1 : 0);
    g_config.set(cfg::kPrintFlags, static_cast<uint8_t>(o.flags & kFlagCropMarks));
    g_config.set(cfg::kPrintScale, 0, static_cast<int16_t>(o.scaleX));
    g_config.set(cfg::kPrintScale, 1, static_cast<int16_t>(o.scaleY));
    g_config.set(cfg::kPrintOptionsByte, o.centre ? kPrintOptionCentre : 0);
}

namespace {

// Crop marks are 1 cm on paper whatever the print scale.
constexpr int kCropMarkLength = 709;

bool isSelected(const PrintOptions& o, int index, int number) {
    // The named ranges compare the index in the page table; the default case compares the page
    // number, both ends included. The odd and even filter below goes by the number as well, so in
    // a document numbered from 2 odd only drops the first page.
    switch (o.rangeFirst) {
    case kRangeCurrentPage:
        if (index != o.currentPage)
            return false;
        break;
    case kRangeFromCurrent:
        if (index < o.currentPage)
            return false;
        break;
    case kRangeToCurrent:
        if (index > o.currentPage)
            return false;
        break;
    case kRangeWholeDoc:
    case kRangeCurrentDoc:
        break;
    default:
        if (number < o.rangeFirst || number > o.rangeLast)
            return false;
        break;
    }
    if (o.oddEven == kOddPagesOnly && number % 2 == 0)
        return false;
    if (o.oddEven == kEvenPagesOnly && number % 2 != 0)
        return false;
    return true;
}

// Page units are 1/1800 inch: 900 units at 300 dpi give 150 dots. The product is taken in 64 bits
// so that it cannot overflow, and the fraction is cut off.
int dotsAcross(int units) {
    return static_cast<int>(static_cast<int64_t>(units) * g_devScaleSource.dpiX / 1800);
}

int dotsDown(int units) {
    return static_cast<int>(static_cast<int64_t>(units) * g_devScaleSource.dpiY / 1800);
}

// A cross at each corner of the page that lies inside the paper, in page units.
void drawCropMarks(int offsetX, int offsetY) {
    const PageGeometry& geom = g_pageGeom;
    // Dividing by the print scale makes up for the scaling of the page: at 50 percent the arm is
    // 1418 units long. The lower bound of 1 prevents a division by zero.
    const int lengthX = kCropMarkLength * 100 / std::max(geom.printScaleX, 1);
    const int lengthY = kCropMarkLength * 100 / std::max(geom.printScaleY, 1);
    for (const int cx : {0, geom.pageWidth})
        for (const int cy : {0, geom.pageLength}) {
            // Horizontal strokes appear only when the page is moved down, and vertical ones only
            // when it is moved across.
            if (offsetY > 0)
                drawDocLine(cx - lengthX, cy, cx + lengthX, cy, 0);
            if (offsetX > 0)
                drawDocLine(cx, cy - lengthY, cx, cy + lengthY, 0);
        }
}

// Draws one page with its top left corner moved by the offset in dots; false when it failed.
bool drawPageAt(int index, int offsetX, int offsetY, bool crop) {
    GraphicsState& g = g_graphics;
    const DrawState saved = g.current;
    const DrawState savedViewport = g.docViewport;
    g.current.originX += offsetX;
    g.current.originY += offsetY;
    g.docViewport = g.current;
    const bool drawn = printPage(index) != 0;
    if (drawn && crop) {
        // The marks lie around the page, so they are clipped to the sheet, not to the page.
        g.current.clipX = saved.clipX - offsetX;
        g.current.clipY = saved.clipY - offsetY;
        drawCropMarks(offsetX, offsetY);
    }
    g.current = saved;
    g.docViewport = savedViewport;
    return drawn && checkDrawAbort() == 0;
}

// Ends a page the drawing gave up on, without asking for more bands.
void abandonDevicePage() {
    const OutDeviceOps& inner = g_outDevice.boundKind == kBoundBand ? g_outDevice.inner : g_outDevice.current;
    if (inner.endPage)
        inner.endPage(inner.ctx);
}

void advanceProgress();

// Draws the sheet's content once per band until the device has the whole sheet.
template <class Draw>
bool outputSheet(Draw draw) {
    devBeginPage();
    for (;;) {
        if (!draw() || batchStalled()) {
            abandonDevicePage();
            return false;
        }
        // A 0 asks for the same content once more for the next band: with three bands draw runs
        // three times before the sheet counts as done. draw must therefore produce the same
        // content at each call.
        if (devEndPage() != 0) {
            // The device has ended the page already, so a stall found here needs no
            // abandonDevicePage.
            if (batchStalled())
                return false;
            noteBatchPage();
            ++g_printProgress.done;
            advanceProgress();
            return g_errorState.code == 0;
        }
        advanceProgress();
    }
}

// Between sheets: the printer's status, and the prompt to feed the next sheet.
bool pauseForSheet(int& sinceLastPause) {
    const PrintOptions& o = g_printOptions;
    ++sinceLastPause;
    // With pauseEvery 3 the prompt comes after sheets 3, 6 and so on; 0 means no prompt, unless
    // singleSheets asks for one after each sheet.
    if (!o.singleSheets && (o.pauseEvery == 0 || sinceLastPause < o.pauseEvery))
        return true;
    sinceLastPause = 0;
    if (g_printJob.windowless)
        return true;
    checkPrnStatus();
    if (g_errorState.code != 0)
        return false;
    if (showPrintMessage("다음 종이를 준비하세요."_jh, 781) == kKeyEscape) {
        setError(kErrCancelled);
        return false;
    }
    return true;
}

// The progress field at the left of the status line, while the pages go out.
void drawProgressField() {
    const GraphicsState& g = g_graphics;
    if (g_printJob.windowless || !g.videoOpen || !g.statusLineShown)
        return;
    showPrintProgress();
}

void startProgress(int sheets) {
    // At least one sheet is assumed because advanceProgress divides by the number.
    g_printProgress = PrintProgress{std::max(sheets, 1), 0, 0};
    drawProgressField();
}

// After a band or a sheet: the sheets done and the current sheet's share of bands.
void advanceProgress() {
    PrintProgress& p = g_printProgress;
    long long part = 0;
    if (g_outDevice.boundKind == kBoundBand && g_band.total > 0 && p.done < p.sheets)
        part = std::min<long long>(g_band.progress, g_band.total) * 100 / g_band.total;
    // With 1 of 4 sheets done and band 2 of 5, part is 40 and the result is (100 + 40) / 4 = 35
    // percent. The field is redrawn only when the figure rises, so it does not run backwards
    // during a job.
    const int percent = static_cast<int>(std::min<long long>((p.done * 100LL + part) / p.sheets, 100));
    if (percent <= p.percent)
        return;
    p.percent = percent;
    drawProgressField();
}

} // namespace

std::vector<int> selectPages(const PrintOptions& options, const std::vector<int>& pageNumbers) {
    std::vector<int> order;
    const int count = static_cast<int>(pageNumbers.size());
    for (int k = 0; k < count; ++k) {
        const int index = options.reverse ? count - 1 - k : k;
        if (isSelected(options, index, pageNumbers[static_cast<std::size_t>(index)]))
            order.push_back(index);
    }
    return order;
}

PagePlace placePageOnSheet(bool centre, int pageNumber) {
    const PageGeometry& geom = g_pageGeom;
    PagePlace place;
    if (!centre || geom.sheetsPerPage > 1)
        return place;
    if (geom.scaledWidth < geom.sheetWidth) {
        // Across, the page goes to an edge, not the middle: on a sheet 12000 wide a page of 10000
        // starts at 2000 when its number is odd and at 0 when even. Down, the space left over is
        // halved, so 3000 gives 1500. The flag is set even when x is 0, which still lets
        // runPageOutput ask for crop marks.
        place.x = pageNumber % 2 != 0 ? geom.sheetWidth - geom.scaledWidth : 0;
        place.moved |= kFlagCentredAcross;
    }
    if (geom.scaledLength < geom.sheetLength) {
        place.y = (geom.sheetLength - geom.scaledLength) / 2;
        place.moved |= kFlagCentredDown;
    }
    return place;
}

// An empty selection puts out no sheet and still returns true unless an error is pending.
bool runPageOutput() {
    PrintOptions& o = g_printOptions;
    const PageGeometry& geom = g_pageGeom;
    std::vector<int> numbers;
    const PageRec* pages = getPageTable();
    for (int i = 0; i <= getLastPage(); ++i)
        numbers.push_back(pages[i].pageNumber);
    const std::vector<int> order = selectPages(o, numbers);
    const bool crop = (o.flags & kFlagCropMarks) != 0;
    int sinceLastPause = 0;

    if (geom.nUp && o.pagesPerSheet) {
        const int across = std::max(geom.pagesAcross, 1);
        const int perSheet = across * std::max(geom.pagesDown, 1);
        // Rounded up: 10 pages at 4 to a sheet need 3 sheets, the last one holding 2.
        startProgress((static_cast<int>(order.size()) + perSheet - 1) / perSheet);
        for (std::size_t first = 0; first < order.size(); first += static_cast<std::size_t>(perSheet)) {
            const std::size_t end = std::min(order.size(), first + static_cast<std::size_t>(perSheet));
            const bool ok = outputSheet([&] {
                for (std::size_t k = first; k < end; ++k) {
                    const int cell = static_cast<int>(k - first);
                    // Cells fill row by row: with 2 across, cell 3 is column 1 of row 1, counted
                    // from 0.
                    if (!drawPageAt(order[k], dotsAcross(cell % across * geom.scaledWidth),
                                    dotsDown(cell / across * geom.scaledLength), false))
                        return false;
                }
                return true;
            });
            if (!ok)
                return false;
            if (end < order.size() && !pauseForSheet(sinceLastPause))
                return false;
        }
        return g_errorState.code == 0;
    }

    // One page per sheet, placed on it when smaller than the paper, or over several sheets.
    const bool tiles = o.split && geom.sheetsPerPage > 1;
    startProgress(static_cast<int>(order.size()) * (tiles ? geom.sheetsPerPage : 1));
    for (std::size_t k = 0; k < order.size(); ++k) {
        // A page image is the page's own paper: nothing to place it on.
        const bool centre = o.centre && g_printJob.mode != kPrintPictureFiles;
        const PagePlace place = placePageOnSheet(centre, numbers[static_cast<std::size_t>(order[k])]);
        const int offsetX = dotsAcross(place.x), offsetY = dotsDown(place.y);
        // Both placement bits are replaced for each page, since the next one may be placed
        // differently, and are taken out again after the last page.
        o.flags = (o.flags & ~(kFlagCentredAcross | kFlagCentredDown)) | place.moved;
        const bool cropThis = crop && place.moved != 0;
        const int sheets = tiles ? geom.sheetsPerPage : 1;
        for (int tile = 0; tile < sheets; ++tile) {
            if (tiles) {
                // Tiles run row by row, each step being a sheet less kSheetOverlap, so
                // neighbouring sheets repeat that strip. With 2 across, tile 2 has tileX 0 and
                // tileY one step down. The offset must hold through all bands of the sheet, so it
                // is set outside outputSheet.
                g_outDevice.tileX = dotsAcross(tile % geom.sheetsAcross * (geom.sheetWidth - kSheetOverlap));
                g_outDevice.tileY = dotsDown(tile / geom.sheetsAcross * (geom.sheetLength - kSheetOverlap));
            }
            const bool ok = outputSheet([&] { return drawPageAt(order[k], offsetX, offsetY, cropThis); });
            // Reset before the result is looked at, so that no return leaves later drawing
            // shifted.
            g_outDevice.tileX = g_outDevice.tileY = 0;
            if (!ok)
                return false;
            const bool more = tile + 1 < sheets || k + 1 < order.size();
            if (more && !pauseForSheet(sinceLastPause))
                return false;
        }
    }
    o.flags &= ~(kFlagCentredAcross | kFlagCentredDown);
    return g_errorState.code == 0;
}

} // namespace qel
