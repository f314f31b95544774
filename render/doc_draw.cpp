#include "render/doc_draw.h"

#include "base/error_state.h"
#include "core/bridge/doc_ui_hooks.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "render/dev_scale.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/batch_watch.h"
#include "render/print/out_device.h"
#include "render/print/print_ui_hooks.h"
#include "render/shade_patterns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace qel {

DrawAbortState g_drawAbort;

void resetDrawAbort() {
    g_drawAbort = DrawAbortState{};
}

bool isScreenMode() {
    return g_devScale.mode == kPrintNone || g_devScale.mode == kPrintPreview;
}

bool isDocView() {
    return g_devScale.mode == kPrintNone;
}

int docColourPixel(int colour) {
    return g_graphics.docColours[static_cast<std::size_t>(colour & 7)];
}

void drawDocChar(TextCode code, const CharShape& shape, int x, int y) {
    docToDevXY(&x, &y);
    if (!isScreenMode()) {
        devPutGlyph(code, &shape, x, y);
        return;
    }
    DrawState& current = g_graphics.current;
    const int32_t savedMode = current.mode;
    current.mode = kDrawTransparent;
    const GlyphShape glyph = glyphShapeOf(shape);
    drawCharGlyph(code, &glyph, x, y);
    current.mode = savedMode;
}

namespace {

void devLine(int x1, int y1, int x2, int y2, int colour) {
    if (isScreenMode())
        vdLine(x1, y1, x2, y2, docColourPixel(colour));
    else
        devDrawLine(x1, y1, x2, y2, colour);
}

// Sends 1-bit rows in a colour: through the display's image operation with the foreground set to
// the colour, transparently, or to the device.
void putBitsInColour(int x, int y, int w, int h, const uint8_t* bits, int colour) {
    if (!isScreenMode()) {
        devPutBits(x, y, w, h, bits, colour);
        return;
    }
    DrawState& current = g_graphics.current;
    const DrawState saved = current;
    current.fg = docColourPixel(colour);
    current.mode = kDrawTransparent;
    vdPutBits(bits, x, y, w, h);
    current.fg = saved.fg;
    current.mode = saved.mode;
}

void fillSolid(int x, int y, int w, int h, int colour) {
    if (isScreenMode()) {
        vdFillRect(x, y, w, h, docColourPixel(colour));
        return;
    }
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h), 0xFF);
    devPutBits(x, y, w, h, bits.data(), colour);
}

inline constexpr std::size_t kShadeBufferBytes = 5120;

// The pattern stays aligned to device coordinates that are multiples of its size, so boxes side by
// side shade as one; the rows are built for the box alone, which keeps its edges. Each of the
// pattern's rows is spread over the box's width once and then copied to every row it repeats on.
void fillPattern(int x, int y, int w, int h, const ShadePattern& pattern, int colour) {
    if (w <= 0 || h <= 0 || pattern.size <= 0)
        return;
    const int size = pattern.size;
    const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
    std::vector<uint8_t> spread(rowBytes * static_cast<std::size_t>(size), 0);
    const int firstColumn = ((x % size) + size) % size;
    for (int cy = 0; cy < size; ++cy) {
        uint8_t* out = &spread[rowBytes * static_cast<std::size_t>(cy)];
        const std::array<uint8_t, 3>& bits = pattern.rows[cy];
        for (int c = 0, cx = firstColumn; c < w; ++c) {
            if (bits[static_cast<std::size_t>(cx / 8)] & (0x80 >> (cx % 8)))
                out[c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
            if (++cx == size)
                cx = 0;
        }
    }
    const int rowsPerCall = std::max(static_cast<int>(kShadeBufferBytes / rowBytes), 1);
    std::vector<uint8_t> buffer(rowBytes * static_cast<std::size_t>(std::min(rowsPerCall, h)));
    int cy = (((y % size) + size) % size);
    for (int row = 0; row < h; row += rowsPerCall) {
        const int rows = std::min(rowsPerCall, h - row);
        for (int r = 0; r < rows; ++r) {
            std::copy_n(&spread[rowBytes * static_cast<std::size_t>(cy)], rowBytes,
                        &buffer[rowBytes * static_cast<std::size_t>(r)]);
            if (++cy == size)
                cy = 0;
        }
        putBitsInColour(x, y + row, w, rows, buffer.data(), colour);
    }
}

} // namespace

void drawDocLineEx(int x1, int y1, int x2, int y2, int colour, int thickness, int shade) {
    if (shade != 100) {
        fillDocShade(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1), shade, colour);
        return;
    }
    docToDevXY(&x1, &y1);
    docToDevXY(&x2, &y2);
    const int dots = std::max(docToDevX(thickness), 1);
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    for (int i = 0; i < dots; ++i) {
        const int dx = steep ? i : 0, dy = steep ? 0 : i;
        devLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy, colour);
    }
}

void drawDocLine(int x1, int y1, int x2, int y2, int colour) {
    drawDocLineEx(x1, y1, x2, y2, colour, 8, 100);
}

void drawDocRect(int x, int y, int w, int h, int colour) {
    drawDocLine(x, y, x + w, y, colour);
    drawDocLine(x + w, y, x + w, y + h, colour);
    drawDocLine(x, y + h, x + w, y + h, colour);
    drawDocLine(x, y, x, y + h, colour);
}

void fillDocShade(int x, int y, int w, int h, int percent, int colour) {
    if (percent <= 0)
        return;
    if (!isScreenMode() && !isDocRectInBand(x, y, x + w, y + h, true))
        return;
    int x1 = x, y1 = y, x2 = x + w, y2 = y + h;
    docToDevXY(&x1, &y1);
    docToDevXY(&x2, &y2);
    int dw = x2 - x1 + 1, dh = y2 - y1 + 1;
    if (percent > 100) {
        // The dashed band: two dots across the box's longer side, off a dot whose low two bits are
        // both set so that the dashes of neighbouring boxes line up.
        if (dw >= dh) {
            dh = 2;
            if ((y1 & 3) == 3)
                --y1;
        } else {
            dw = 2;
            if ((x1 & 3) == 3)
                --x1;
        }
        fillPattern(x1, y1, dw, dh, getDashPattern(), colour);
        return;
    }
    if (percent > 90) {
        fillSolid(x1, y1, dw, dh, colour);
        return;
    }
    fillPattern(x1, y1, dw, dh, getShadePattern(percent, isScreenMode(), g_devScaleSource.dpiY), colour);
}

void fillDocRectPixels(int x, int y, int w, int h, int pixel) {
    if (!isScreenMode() || w <= 0 || h <= 0)
        return;
    int x1 = x, y1 = y, x2 = x + w, y2 = y + h;
    docToDevXY(&x1, &y1);
    docToDevXY(&x2, &y2);
    if (x2 > x1 && y2 > y1)
        vdFillRect(x1, y1, x2 - x1, y2 - y1, pixel);
}

void putDevBitmap(int x, int y, int width, int rows, const uint8_t* bits, int planes) {
    const int rowBytes = (width + 7) / 8;
    if (planes <= 1) {
        if (isScreenMode())
            vdPutBits(bits, x, y, width, rows);
        else
            devPutBits(x, y, width, rows, bits, 0);
        return;
    }
    Bitmap row;
    row.kind = kBitmapSeparatePlanes;
    row.width = width;
    row.height = 1;
    row.bytesPerRow = rowBytes;
    row.planes = std::min(planes, kBitmapMaxPlanes);
    for (int r = 0; r < rows; ++r) {
        // The planes of a row lie one row's bytes apart.
        const uint8_t* rowStart = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes * planes);
        for (int p = 0; p < row.planes; ++p)
            row.plane[p] = const_cast<uint8_t*>(rowStart + static_cast<std::size_t>(p * rowBytes));
        if (isScreenMode())
            vdPutImage(&row, x, y + r, 0, 0, width, 1);
        else
            devPutImage(x, y + r, &row);
    }
}

bool isDocRectInBand(int x1, int y1, int x2, int y2, bool widen) {
    if (isScreenMode())
        return true;
    docToDevXY(&x1, &y1);
    docToDevXY(&x2, &y2);
    const int across = widen ? 2 : 1, down = widen ? 2 : 0;
    const int left = std::min(x1, x2) - across, top = std::min(y1, y2) - down;
    const int right = std::max(x1, x2) + across, bottom = std::max(y1, y2) + down;
    return devIsRectVisible(left, top, right - left + 1, bottom - top + 1);
}

namespace {

constexpr std::array<int, 18> kPreviewStopKeys = {9,   10,  16,  43,  44,  45,  46,  281, 321,
                                                  328, 329, 331, 333, 337, 547, 549, 555, 557};

} // namespace

int checkDrawAbort() {
    if (g_errorState.code != 0)
        return g_errorState.code;
    int stop = 0;
    if (batchInterrupted()) {
        // Ctrl+C is the Esc of a batch run, which reads no keys.
        stop = kErrCancelled;
    } else {
        if (!isKeyWaiting())
            return g_errorState.code;
        const int key = readPrintKey();
        g_drawAbort.lastKey = key;
        if (key == kKeyEscape)
            stop = kErrCancelled;
        else if (g_devScale.mode == kPrintPreview &&
                 std::find(kPreviewStopKeys.begin(), kPreviewStopKeys.end(), key) != kPreviewStopKeys.end())
            stop = kErrPreviewNav;
    }
    if (stop == 0)
        return g_errorState.code;
    // The printer output falls silent once an error is set, so the page is ejected first; the
    // fax and picture devices write files of their own format, where a form feed has no place.
    if (g_devScale.mode == kPrintPrinter)
        putPrnByte(12);
    setError(stop);
    return g_errorState.code;
}

} // namespace qel
