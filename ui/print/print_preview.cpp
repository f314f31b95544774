#include "ui/print/print_preview.h"

#include "ui/print/print_dialog.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/bridge/error_report.h"
#include "core/cursor_moves.h"
#include "core/doc_slot.h"
#include "core/edit_state.h"
#include "core/page_table.h"
#include "core/pagination.h"
#include "gfx/graphics.h"
#include "gfx/key_code.h"
#include "gfx/rect.h"
#include "render/dev_scale.h"
#include "render/doc_draw.h"
#include "render/page_setup.h"
#include "render/paper_sizes.h"
#include "render/print/page_output.h"
#include "render/print/print_job.h"
#include "render/text_line_draw.h"
#include "render/view_services.h"
#include "storage/config.h"
#include "ui/input/key_input.h"
#include "ui/print/print_dialog.h"
#include "ui/screen/ui_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace qel {

using namespace literals;

PreviewState g_preview;
PreviewRun g_previewRun;

namespace {

// One per program: the preview reaches the page set-up dialog through the hook app/ wires in.
PreviewHooks g_previewHooks;

// Room the screen keeps around the preview, and the rows of the key line and its separator.
constexpr int kAreaMarginX = 56;
constexpr int kAreaMarginY = 64;
constexpr int kPlaceShift = 8;
constexpr int kSeparatorFromBottom = 16;
constexpr int kRowHeight = 16;
constexpr int kMarginColour = 4;
constexpr int kSheetColour = 15;
constexpr int kEdgeColour = 0;

bool reportPageSetupMissing() {
    reportCmdNotAvailable();
    return false;
}

int pageCount() {
    return getLastPage() + 1;
}

int pageNumberAt(int index) {
    return getPageTable()[index].pageNumber;
}

// The pair of facing pages that holds `index`: the even-numbered page on the left; -1 for a side
// without a page.
void facingPair(int index, int* left, int* right) {
    const int number = pageNumberAt(index);
    *left = *right = -1;
    if (number % 2 == 0) {
        *left = index;
        if (index + 1 < pageCount() && pageNumberAt(index + 1) == number + 1)
            *right = index + 1;
    } else {
        *right = index;
        if (index > 0 && pageNumberAt(index - 1) == number - 1)
            *left = index - 1;
    }
}

// The printer's paper as the job will feed it, in document units.
void printerPaper(int* width, int* length) {
    const int kind = g_config.get(cfg::kPrinterPaperKind);
    *width = g_config.get(cfg::kPrinterPaperWidth);
    *length = g_config.get(cfg::kPrinterPaperLength);
    if (kind >= 1) {
        const PaperSize& size = paperSizes[static_cast<std::size_t>(std::min(kind, kPaperKinds - 1))];
        *width = size.width;
        *length = size.length;
    }
    if (g_pageGeom.landscapePrint)
        std::swap(*width, *length);
}

int scaled(int64_t value, int64_t num, int64_t den) {
    return static_cast<int>(value * num / std::max<int64_t>(den, 1));
}

// The page (or pair) fitted into an area of the screen's width less 56 pixels and `areaH` rows,
// at the zoom. On the paper the page lies where the print puts it (`place`, in units at the print
// scale from the sheet's top left corner).
PreviewLayout fitLayout(int areaH, int zoom, const PagePlace& place) {
    const PreviewState& p = g_preview;
    const GraphicsState& g = g_graphics;
    const PageGeometry& geom = g_pageGeom;
    PreviewLayout layout;
    const int screenW = g.screen.width, screenH = g.screen.height;
    layout.keyLineTop = screenH - kSeparatorFromBottom - 1 - kRowHeight;
    const int areaW = std::max(screenW - kAreaMarginX, 1);
    areaH = std::max(areaH, 1);
    const int pageW = scaled(geom.pageWidth, std::max(geom.printScaleX, 1), 100);
    const int pageL = scaled(geom.pageLength, std::max(geom.printScaleY, 1), 100);
    int paperW = 0, paperL = 0;
    printerPaper(&paperW, &paperL);
    const bool paper = p.paper && !p.facing;
    int fitW = p.facing ? 2 * pageW : pageW, fitL = pageL;
    if (paper) {
        fitW = std::max(fitW, paperW);
        fitL = std::max(fitL, paperL);
    }
    fitW = std::max(fitW, 1);
    fitL = std::max(fitL, 1);
    // The smaller of the two ratios keeps the proportions.
    int64_t num = areaW, den = fitW;
    if (static_cast<int64_t>(areaH) * fitW < static_cast<int64_t>(areaW) * fitL) {
        num = areaH;
        den = fitL;
    }
    layout.pageWidth = std::max(scaled(pageW, num, den), 1);
    layout.pageHeight = std::max(scaled(pageL, num, den), 1);
    if (!paper && !p.facing) {
        layout.pageWidth = layout.pageWidth * zoom / 100;
        layout.pageHeight = layout.pageHeight * zoom / 100;
    }
    int boxW = p.facing ? 2 * layout.pageWidth : layout.pageWidth, boxH = layout.pageHeight;
    if (paper) {
        layout.paperShown = true;
        layout.paperWidth = scaled(paperW, num, den);
        layout.paperHeight = scaled(paperL, num, den);
        boxW = std::max(boxW, layout.paperWidth);
        boxH = std::max(boxH, layout.paperHeight);
    }
    const int boxX = std::max((areaW - boxW) / 2 + kPlaceShift, 0);
    const int boxY = std::max((areaH - boxH) / 2 + kPlaceShift, 0);
    if (paper) {
        // A page larger than the paper starts at its top left corner, as on the printer.
        layout.paperLeft = boxX;
        layout.paperTop = boxY;
        layout.left = boxX + scaled(place.x, num, den);
        layout.top = boxY + scaled(place.y, num, den);
        return layout;
    }
    const int pairW = p.facing ? 2 * layout.pageWidth : layout.pageWidth;
    layout.left = boxX + (boxW - pairW) / 2;
    layout.top = boxY + (boxH - layout.pageHeight) / 2;
    return layout;
}

// The two paper names shown at the lower right, and the width they take.
struct PaperLabels {
    std::string edit;
    std::string feed;
    int width = 0;
};

PaperLabels paperLabels() {
    // The labels are held in plain pointers first: clang 14 crashes on a literal spelled inside
    // these initialisers.
    const char* editLabel = "편집:"_jh;
    const char* feedLabel = "프린터공급:"_jh;
    PaperLabels labels;
    labels.edit = std::string(editLabel) + previewPaperName(curDocSlot().pageSetup.paperKind);
    labels.feed = std::string(feedLabel) + previewPaperName(g_config.get(cfg::kPrinterPaperKind));
    labels.width = static_cast<int>(std::max(labels.edit.size(), labels.feed.size())) * 8;
    return labels;
}

// Where the paper names stand: their rows above the key line, right-aligned.
Rect paperLabelsArea(const PreviewLayout& layout) {
    const int width = paperLabels().width;
    const int x = std::max(g_graphics.screen.width - width - kPlaceShift, 0);
    return Rect{x, layout.keyLineTop - 2 * kRowHeight, g_graphics.screen.width - x, 2 * kRowHeight};
}

// Whether the page (or pair) reaches under the paper names.
bool coversPaperLabels(const PreviewLayout& layout) {
    const Rect labels = paperLabelsArea(layout);
    const int boxW = g_preview.facing ? 2 * layout.pageWidth : layout.pageWidth;
    return layout.left + boxW > labels.x && layout.top + layout.pageHeight > labels.y;
}

// The page fitted as the screen allows; where the fitted page would reach under the paper names
// it is fitted into the rows above them instead, so that neither hides the other. The zoom then
// enlarges that fit. The page of index `page` lies on the paper as the print's centring switch
// places it.
PreviewLayout computeLayout(int page) {
    const PagePlace place = placePageOnSheet(g_printOptions.centre, pageNumberAt(page));
    int areaH = g_graphics.screen.height - kAreaMarginY;
    const PreviewLayout fitted = fitLayout(areaH, 100, place);
    if (coversPaperLabels(fitted))
        areaH = paperLabelsArea(fitted).y - kPlaceShift - 2;
    return fitLayout(areaH, g_preview.zoom, place);
}

void drawKeyLine(const PreviewLayout& layout) {
    const GraphicsState& g = g_graphics;
    pushScreenCtx();
    const int bottom = g.screen.height - kSeparatorFromBottom - 1;
    vdFillRect(0, layout.keyLineTop, g.screen.width, bottom - layout.keyLineTop, g.defaultState.bg);
    drawStrCentered(0, g.screen.width - 1, layout.keyLineTop, 0, previewKeyLine());
    vdLine(0, bottom, g.screen.width - 1, bottom, kEdgeColour);
    popDrawCtx(0);
}

// Lines at the text area, the margins with the header and footer bands and the binding edge.
void drawMarginLines(int index) {
    const PageSetup& setup = curDocSlot().pageSetup;
    const PageGeometry& geom = g_pageGeom;
    const auto margin = [&](int which) { return static_cast<int>(setup.margins[static_cast<std::size_t>(which)]); };
    const bool odd = pageNumberAt(index) % 2 != 0;
    const int width = geom.pageWidth, length = geom.pageLength;
    const int binding = margin(kMarginBinding);
    const int left = margin(kMarginLeft) + (odd ? binding : 0);
    const int right = width - margin(kMarginRight);
    const int top = margin(kMarginTop), bottom = length - margin(kMarginBottom);
    drawDocLine(left, 0, left, length, kMarginColour);
    drawDocLine(right, 0, right, length, kMarginColour);
    drawDocLine(0, top, width, top, kMarginColour);
    drawDocLine(0, bottom, width, bottom, kMarginColour);
    drawDocLine(left, top + margin(kMarginHeader), right, top + margin(kMarginHeader), kMarginColour);
    drawDocLine(left, bottom - margin(kMarginFooter), right, bottom - margin(kMarginFooter), kMarginColour);
    if (binding > 0) {
        const int edge = odd ? binding : width - binding;
        drawDocLine(edge, 0, edge, length, kMarginColour);
    }
}

// One page on its white sheet at (x, y), clipped to the area above the key line. False when the
// drawing stopped.
bool drawSheet(int index, int x, int y, const PreviewLayout& layout) {
    GraphicsState& g = g_graphics;
    pushScreenCtx();
    vdFillRect(x, y, layout.pageWidth, layout.pageHeight, kSheetColour);
    drawShadowRect(x - 1, y - 1, layout.pageWidth + 2, layout.pageHeight + 2, kEdgeColour);
    popDrawCtx(0);

    pushDrawCtx();
    DrawState savedViewport;
    saveDocViewport(&savedViewport);
    setViewport(x, y, layout.pageWidth, layout.pageHeight);
    const int clipLeft = std::max(x, 0), clipTop = std::max(y, 0);
    const int clipRight = std::min(x + layout.pageWidth, g.screen.width);
    const int clipBottom = std::min(y + layout.pageHeight, layout.keyLineTop);
    setDrawClip(clipLeft - x, clipTop - y, std::max(clipRight - clipLeft, 0), std::max(clipBottom - clipTop, 0));
    // Glyphs are put transparently, which keeps the clip last sent to the display: this one is sent.
    sendClip();
    g.current.mode = kDrawTransparent;
    g.docViewport = g.current;
    const bool drawn = printPage(index) != 0;
    if (drawn && g_preview.margins)
        drawMarginLines(index);
    restoreDocViewport(&savedViewport);
    popDrawCtx(0);
    sendClip();
    return drawn && checkDrawAbort() == 0;
}

void drawLabels(const PreviewLayout& layout, int leftPage, int rightPage) {
    const GraphicsState& g = g_graphics;
    pushScreenCtx();
    const int pairW = g_preview.facing ? 2 * layout.pageWidth : layout.pageWidth;
    std::string label;
    if (leftPage >= 0 && rightPage >= 0)
        label = formatPreviewPageLabel(pageNumberAt(leftPage), pageNumberAt(rightPage));
    else
        label = formatPreviewPageLabel(pageNumberAt(leftPage >= 0 ? leftPage : rightPage), 0);
    const int labelW = static_cast<int>(label.size()) * 8;
    int labelX = std::max(layout.left + pairW + kPlaceShift, kPlaceShift);
    labelX = std::min(labelX, g.screen.width - labelW);
    // A page zoomed in under the labels keeps its place: the labels are left out.
    if (labelX >= layout.left + pairW)
        drawStrAt(labelX, g.screen.width - 1, layout.top, 0, label.c_str(), kStrTransparent);
    if (coversPaperLabels(layout)) {
        popDrawCtx(0);
        return;
    }
    const PaperLabels names = paperLabels();
    const Rect area = paperLabelsArea(layout);
    drawStrAt(area.x, g.screen.width - 1, area.y, 0, names.edit.c_str(), kStrTransparent);
    drawStrAt(area.x, g.screen.width - 1, area.y + kRowHeight, 0, names.feed.c_str(), kStrTransparent);
    popDrawCtx(0);
}

// Draws the shown page or pair; false when a key or an error stopped it.
bool drawPreview(int page, bool keyLineDrawn) {
    const GraphicsState& g = g_graphics;
    // The preview shows whole pages as printed, whatever view the editor uses.
    const PageGeometry viewGeometry = g_pageGeom;
    usePageViewGeometry();
    struct GeometryBack {
        const PageGeometry& kept;
        ~GeometryBack() { g_pageGeom = kept; }
    } back{viewGeometry};
    const PreviewLayout layout = computeLayout(page);
    g_previewRun.layout = layout;
    DevScaleSource& source = g_devScaleSource;
    source.mode = kPrintPreview;
    source.previewPixelsX = layout.pageWidth;
    source.previewUnitsX = std::max(g_pageGeom.pageWidth, 1);
    source.previewPixelsY = layout.pageHeight;
    source.previewUnitsY = std::max(g_pageGeom.pageLength, 1);
    setDevScale();

    pushScreenCtx();
    vdFillRect(0, 0, g.screen.width, layout.keyLineTop, g_config.get(cfg::kBackgroundColour));
    if (layout.paperShown) {
        const int x = std::max(layout.paperLeft, 0), y = std::max(layout.paperTop, 0);
        const int right = std::min(layout.paperLeft + layout.paperWidth, g.screen.width - 2);
        const int bottom = std::min(layout.paperTop + layout.paperHeight, layout.keyLineTop - 2);
        drawShadowRect(x, y, std::max(right - x, 1), std::max(bottom - y, 1), kEdgeColour);
    }
    popDrawCtx(0);

    int leftPage = page, rightPage = -1;
    if (g_preview.facing)
        facingPair(page, &leftPage, &rightPage);
    bool ok = true;
    if (leftPage >= 0)
        ok = drawSheet(leftPage, layout.left, layout.top, layout);
    if (ok && rightPage >= 0)
        ok = drawSheet(rightPage, layout.left + layout.pageWidth, layout.top, layout);
    if (ok)
        drawLabels(layout, leftPage, rightPage);
    if (!keyLineDrawn || layout.top + layout.pageHeight > layout.keyLineTop)
        drawKeyLine(layout);
    return ok;
}

// The first page of the pair after or before the shown one.
int stepPair(int page, int direction) {
    if (!g_preview.facing)
        return page + direction;
    int left = -1, right = -1;
    facingPair(page, &left, &right);
    if (direction > 0)
        return std::max(left, right) + 1;
    const int previous = (left >= 0 ? left : right) - 1;
    if (previous < 0)
        return previous;
    facingPair(previous, &left, &right);
    return left >= 0 ? left : right;
}

void toggleFacing() {
    PreviewState& p = g_preview;
    if (!p.facing) {
        p.paperBeforeFacing = p.paper;
        p.paper = false;
        p.facing = true;
        p.zoom = 100;
    } else {
        p.facing = false;
        p.paper = p.paperBeforeFacing;
    }
}

void changeZoom(int step) {
    PreviewState& p = g_preview;
    if (p.facing)
        return;
    if (p.paper) {
        p.paper = false;
        return;
    }
    const int zoom = p.zoom + step;
    if (zoom >= kPreviewZoomMin && zoom <= kPreviewZoomMax)
        p.zoom = zoom;
}

// Reads the next key: the one that stopped the drawing, or a new one.
KeyCode nextKey(bool drawn) {
    if (!drawn && (g_errorState.code == kErrPreviewNav || g_errorState.code == kErrCancelled)) {
        resetErrorState();
        return g_drawAbort.lastKey;
    }
    return waitKeyNoHelp();
}

PreviewExit leaveAtPage(int page) {
    gotoPageIdx(page);
    setError(kErrCancelled);
    return kPreviewAtPage;
}

} // namespace

void resetPreviewState() {
    g_preview = PreviewState{};
    g_previewRun = PreviewRun{};
    g_previewHooks = PreviewHooks{};
}

void setPreviewHooks(const PreviewHooks& hooks) {
    g_previewHooks = hooks;
}

const char* previewKeyLine() {
    return "F7 편집용지  ^P 프린터설정  , 공급용지  . 여백  Tab 맞쪽  ^Enter 편집  +- 확대"_jh;
}

std::string formatPreviewPageLabel(int first, int second) {
    char text[48];
    if (second != 0)
        std::snprintf(text, sizeof text, "%d-%d쪽"_jh, first, second);
    else
        std::snprintf(text, sizeof text, "%d쪽"_jh, first);
    return text;
}

const char* previewPaperName(int kind) {
    static const char* const names[kPaperKinds] = {
        "사용자정의"_jh, "프린트 80"_jh, "프린트132"_jh, "A4", "레터"_jh, "B5", "B4", "리갈"_jh, "A3",
    };
    return kind >= 0 && kind < kPaperKinds ? names[kind] : names[0];
}

PreviewExit runPreview(bool hasNextFile) {
    if (isPaginationPending())
        paginateUpTo(-1, false);
    PreviewRun& run = g_previewRun;
    const PrintDlgOpenScope open(kPrintDlgOpenPreview);
    run.active = true;
    run.page = std::clamp(cursorPageIdx(), 0, std::max(pageCount() - 1, 0));
    bool keyLineDrawn = false;
    PreviewExit exit = kPreviewClosed;
    for (;;) {
        const bool drawn = drawPreview(run.page, keyLineDrawn);
        keyLineDrawn = true;
        const int error = g_errorState.code;
        if (!drawn && error != 0 && error != kErrPreviewNav && error != kErrCancelled)
            break;
        const KeyCode key = nextKey(drawn);
        const int last = pageCount() - 1;
        switch (key) {
        case kKeyPgDn:
        case kKeySpace: {
            const int next = stepPair(run.page, 1);
            if (next <= last)
                run.page = next;
            else if (hasNextFile)
                exit = kPreviewNextFile;
            break;
        }
        case kKeyPgUp:
            run.page = std::max(stepPair(run.page, -1), 0);
            break;
        case kKeyCtrlPgUp:
            run.page = 0;
            break;
        case kKeyCtrlPgDn:
            run.page = last;
            break;
        case kKeyLeft:
        case kKeyRight:
            if (g_preview.facing)
                run.page = std::clamp(run.page + (key == kKeyLeft ? -1 : 1), 0, last);
            break;
        case kKeyTab:
            toggleFacing();
            break;
        case ',':
            g_preview.paper = !g_preview.paper;
            if (g_preview.paper)
                g_preview.facing = false;
            break;
        case '.':
            g_preview.margins = !g_preview.margins;
            break;
        case '+':
            changeZoom(kPreviewZoomStep);
            break;
        case '-':
            changeZoom(-kPreviewZoomStep);
            break;
        case kKeyF7:
            if ((g_previewHooks.pageSetupDialog ? g_previewHooks.pageSetupDialog : reportPageSetupMissing)()) {
                loadPageSetup();
                resetPageTable();
                paginateUpTo(-1, false);
                run.page = std::min(run.page, pageCount() - 1);
            }
            break;
        case kKeyCtrlP:
            if (g_previewHooks.printerSetupDialog)
                g_previewHooks.printerSetupDialog();
            else
                reportCmdNotAvailable();
            break;
        case kKeyAltP:
        case 'p':
        case 'P':
            exit = leaveAtPage(run.page);
            ungetKey(kKeyAltP);
            break;
        case kKeyCtrlEnter:
            exit = leaveAtPage(run.page);
            break;
        case kKeyEscape:
            run.active = false;
            return kPreviewClosed;
        case kKeyUp:
        case kKeyDown:
        case kKeyMousePress:
        case kKeyMouseRelease:
            break;
        default:
            if (hasNextFile) {
                run.active = false;
                return kPreviewClosed;
            }
            break;
        }
        if (exit != kPreviewClosed)
            break;
        // A dialog's message is shown here so that the preview goes on drawing.
        if (g_errorState.code != 0)
            reportError();
    }
    run.active = false;
    return exit;
}

} // namespace qel
