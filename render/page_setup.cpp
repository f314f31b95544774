/*
 * Turns the page set-up in the current document slot into g_pageGeom, the shared geometry for
 * drawing and printing. loadPageSetup takes the printer sheet and the view from the configuration,
 * swaps an unusable record for the built-in one, fits page to sheet and places the text. The print
 * scale, n-up option and landscape flag are inputs held in g_pageGeom itself, so they must be set
 * before that call. usePageViewGeometry comes after it and replaces the view-dependent fields.
 */
#include "render/page_setup.h"

#include "base/error_state.h"
#include "base/length_units.h"
#include "core/doc_slot.h"
#include "render/paper_sizes.h"
#include "storage/config.h"

#include <algorithm>
#include <utility>

namespace qel {

PageGeometry g_pageGeom;

void resetPageGeometry() {
    g_pageGeom = PageGeometry{};
}

PageSetup makeDefaultPageSetup() {
    if (g_paperState.newDocSetupSet)
        return g_paperState.newDocSetup;
    return makeBuiltinPageSetup();
}

PageSetup makeBuiltinPageSetup() {
    PageSetup setup;
    setup.paperKind = kPaperKindA4;
    setup.paperLength = paperSizes[kPaperKindA4].length;
    setup.paperWidth = paperSizes[kPaperKindA4].width;
    // PageMargin order, 1800 units to the inch: 1417 is 20 mm, 1063 is 15 mm, binding is 0. On A4
    // the text gets 14882 - 2834 = 12048 across and 21047 - 4960 = 16087 down.
    setup.margins = {1417, 1417, 1417, 1417, 1063, 1063, 0};
    return setup;
}

namespace {

// The paper the set-up names, turned when landscape: a named paper's size from the table, else its own.
PaperSize pageOf(const PageSetup& setup) {
    PaperSize paper{setup.paperWidth, setup.paperLength};
    // Kind 0 and kinds past the table keep the record's own size, which also keeps the index in
    // range.
    if (setup.paperKind >= 1 && setup.paperKind < kPaperKinds)
        paper = paperSizes[setup.paperKind];
    if (setup.landscape)
        std::swap(paper.width, paper.length);
    return paper;
}

} // namespace

bool marginsFitPaper(const PageSetup& setup) {
    const PaperSize page = pageOf(setup);
    const auto& m = setup.margins;
    const int across = page.width - m[kMarginLeft] - m[kMarginRight] - m[kMarginBinding];
    const int down = page.length - m[kMarginTop] - m[kMarginBottom] - m[kMarginHeader] - m[kMarginFooter];
    return across >= kMinTextWidth && down >= kMinTextHeight;
}

// Only notes the flag; the sheet is turned at the next loadPageSetup.
void setLandscapePrint(bool turned) {
    g_pageGeom.landscapePrint = turned;
}

namespace {

bool hasUsableSize(const PageSetup& setup) {
    return setup.paperLength > 0 && setup.paperWidth > 0;
}

bool hasUsableMargins(const PageSetup& setup) {
    return setup.margins[kMarginTop] >= 0 && setup.margins[kMarginBottom] >= 0 && setup.margins[kMarginHeader] >= 0 &&
           setup.margins[kMarginFooter] >= 0;
}

// Sheets needed across one scaled page side: they overlap, so each adds its size less the overlap.
int sheetsFor(int scaled, int sheet) {
    // Taking 1 off keeps an exact fit on one sheet: 14882 on 14882 gives 13463 / 13464 + 1 = 1,
    // while 29764 gives 28345 / 13464 + 1 = 3. A sheet no larger than the overlap counts as 1.
    const int step = sheet - kSheetOverlap;
    return step > 0 ? std::max((scaled - kSheetOverlap - 1) / step + 1, 1) : 1;
}

} // namespace

bool loadPageSetup() {
    PageGeometry& geom = g_pageGeom;
    PageSetup& setup = curDocSlot().pageSetup;

    int sheetWidth = g_config.get(cfg::kPrinterPaperWidth);
    int sheetLength = g_config.get(cfg::kPrinterPaperLength);
    if (sheetWidth <= 0 || sheetLength <= 0) {
        sheetWidth = paperSizes[kPaperKindA4].width;
        sheetLength = paperSizes[kPaperKindA4].length;
    }
    if (geom.landscapePrint)
        std::swap(sheetWidth, sheetLength);
    geom.sheetWidth = sheetWidth;
    geom.sheetLength = sheetLength;

    // Writes through the reference into the document slot: one bad value replaces the whole
    // record, numbering and options included.
    if (!hasUsableSize(setup) || !hasUsableMargins(setup))
        setup = makeBuiltinPageSetup();
    // A named paper takes its size from the table; the record keeps what it holds, so that a
    // document is written back as it was read.
    const PaperSize page = pageOf(setup);
    geom.pageWidth = page.width;
    geom.pageLength = page.length;
    geom.scaledWidth = mulDivRound(geom.pageWidth, geom.printScaleX, 100);
    geom.scaledLength = mulDivRound(geom.pageLength, geom.printScaleY, 100);
    // The added unit absorbs a scaled size rounded up: 10524 fits twice on 21047, as 21048 / 10524
    // = 2. The inner max prevents division by zero.
    geom.pagesAcross = std::max((sheetWidth + 1) / std::max(geom.scaledWidth, 1), 1);
    geom.pagesDown = std::max((sheetLength + 1) / std::max(geom.scaledLength, 1), 1);
    geom.sheetsAcross = sheetsFor(geom.scaledWidth, sheetWidth);
    geom.sheetsDown = sheetsFor(geom.scaledLength, sheetLength);
    geom.sheetsPerPage = geom.sheetsAcross * geom.sheetsDown;
    geom.nUp = geom.sheetsPerPage == 1 && geom.pagesAcross * geom.pagesDown > 1 && geom.nUpOption;

    geom.topMargin = setup.margins[kMarginTop];
    geom.bottomMargin = setup.margins[kMarginBottom];
    geom.headerMargin = setup.margins[kMarginHeader];
    geom.footerMargin = setup.margins[kMarginFooter];
    const int textHeight = geom.pageLength - geom.topMargin - geom.headerMargin - geom.bottomMargin - geom.footerMargin;
    geom.pageView = g_config.get(cfg::kPageOutline) != 0;
    geom.viewLeft = geom.pageView ? setup.margins[kMarginLeft] : 0;
    if (textHeight < kMinTextHeight) {
        setError(kErrUnsuitablePaper);
        return false;
    }
    if (!geom.pageView) {
        geom.topMargin = geom.bottomMargin = kNormalViewMargin;
        geom.headerMargin = geom.footerMargin = 0;
        // From here pageLength is no longer the paper's: 16087 of text gives 16327, with text from
        // 120 to 16207. The sheet counts above already used the paper's length.
        geom.pageLength = textHeight + 2 * kNormalViewMargin;
    }
    geom.textTop = geom.topMargin + geom.headerMargin;
    geom.textBottom = geom.pageLength - geom.bottomMargin - geom.footerMargin;
    return true;
}

// Leaves the page width, scaling and sheet fields as loadPageSetup made them; the next
// loadPageSetup takes the view from the configuration again.
void usePageViewGeometry() {
    PageGeometry& geom = g_pageGeom;
    const PageSetup& setup = curDocSlot().pageSetup;
    geom.pageView = true;
    geom.pageLength = setup.landscape ? setup.paperWidth : setup.paperLength;
    geom.topMargin = setup.margins[kMarginTop];
    geom.bottomMargin = setup.margins[kMarginBottom];
    geom.headerMargin = setup.margins[kMarginHeader];
    geom.footerMargin = setup.margins[kMarginFooter];
    geom.viewLeft = setup.margins[kMarginLeft];
    geom.textTop = geom.topMargin + geom.headerMargin;
    geom.textBottom = geom.pageLength - geom.bottomMargin - geom.footerMargin;
}

} // namespace qel
