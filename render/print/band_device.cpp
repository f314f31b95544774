/*
 * Collects drawing in one band bitmap and passes it to the inner device piece by piece, so a page
 * needs only limited memory. After begin job has sized the band, the caller draws the same page
 * again for as long as end page returns 0; each pass keeps what falls inside the current band.
 * Upright bands move down the page, while a page turned here is cut into strips taken from right
 * to left. All operations share g_band, and the drawing ones also read the origin and clip of
 * g_graphics.current.
 */
#include "render/print/band_device.h"

#include "base/error_state.h"
#include "base/johab_literal.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "gfx/raster_ops.h"
#include "render/fonts/glyph_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qel {

using namespace literals;

BandState g_band;

void resetBandDevice() {
    // The bitmap is freed first because the assignment below drops the only pointer kept here.
    if (g_band.band)
        freeBitmap(g_band.band);
    g_band = BandState{};
}

namespace {

// Fills the band with white: 0 bits on a single plane, where set bits are ink, and all ones across
// several planes.
void clearBand(BandState& b) {
    for (int p = 0; p < b.band->planes; ++p)
        std::memset(bitmapPlane(b.band, p), b.band->planes == 1 ? 0 : 255,
                    static_cast<std::size_t>(b.band->bytesPerRow) * static_cast<std::size_t>(b.band->height));
}

void computeGeometry(BandState& b) {
    b.x0 = b.originX;
    b.y0 = b.originY;
    b.pageW = b.width;
    b.pageH = b.height;
    if (b.job.landscape) {
        b.pageW = b.height;
        b.pageH = b.width;
        // The blank edge below the upright sheet's printable area becomes the turned page's left
        // edge. With paperLength 21047 at 300 dpi, originY 50 and height 3400, x0 is 3507 - 50 -
        // 3400 = 57.
        if (b.rotate) {
            b.x0 =
                static_cast<int>(static_cast<int64_t>(b.job.paperLength) * b.caps.dpiX / 1800) - b.originY - b.height;
            b.y0 = b.originX;
        }
    }
}

void resetSteps(BandState& b) {
    if (b.rotate) {
        b.dx = -b.bandW;
        b.dy = 0;
        b.total = b.pageW;
        b.advance = b.bandW;
    } else {
        b.dx = 0;
        b.dy = b.bandH;
        b.total = b.pageH;
        b.advance = b.bandH;
    }
}

const char* bandBeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    BandState& b = g_band;
    if (b.band) {
        freeBitmap(b.band);
        b.band = nullptr;
    }
    // The inner device goes first because it may refuse the job, and the caps it leaves are what
    // the band is sized from.
    if (b.inner.beginJob) {
        if (const char* message = b.inner.beginJob(b.inner.ctx, job, caps))
            return message;
    }
    b.job = *job;
    b.planes = std::max(caps->planes, 1);
    b.originX = caps->originX;
    b.originY = caps->originY;
    b.width = caps->printableWidth;
    b.height = caps->printableHeight;
    b.lineGroup = std::max(caps->lineGroup, 1);
    b.deviceGroup = b.lineGroup;
    b.rotate = job->landscape != 0 && caps->landscapeByDevice == 0;
    b.caps = *caps;
    // The geometry reads the caps as they are kept for the job, with a turned page's resolutions
    // swapped, the same at begin job as at every begin page.
    if (b.rotate)
        std::swap(b.caps.dpiX, b.caps.dpiY);
    computeGeometry(b);
    const int64_t limit = kBandBytes;
    // The caller is told that landscape is handled and gets swapped resolutions, so it draws a
    // landscape page as it stands.
    if (b.rotate) {
        std::swap(caps->dpiX, caps->dpiY);
        caps->landscapeByDevice = 1;
        // Strips must be whole device groups and whole bytes once turned, so the group grows to a
        // multiple of 8: 2 becomes 8, 12 becomes 24, 3 becomes 24.
        int& g = b.lineGroup;
        if (g % 8 == 2)
            g *= 4;
        else if (g % 8 == 4)
            g *= 2;
        else if (g % 8 != 0)
            g *= 8;
        b.bandH = (b.pageH + 7) / 8 * 8;
        const int64_t rowBytes = std::max(b.bandH / 8, 1);
        int64_t w = limit / rowBytes / b.planes;
        // The cap, once rounded down to the group, covers the page and no more. For pageH 2400,
        // one plane and a group of 8, 524288 / 300 = 1747 columns become 1744, so a pageW of 3400
        // takes two strips.
        w = std::min<int64_t>(w, b.pageW + g - 1);
        b.bandW = static_cast<int>(w / g * g);
    } else {
        b.bandW = b.pageW;
        const int64_t rowBytes = std::max((b.pageW + 7) / 8, 1);
        int64_t h = limit / rowBytes / b.planes;
        h = std::min<int64_t>(h, b.pageH + b.lineGroup - 1);
        b.bandH = static_cast<int>(h / b.lineGroup * b.lineGroup);
    }
    resetSteps(b);
    // Reached when not even one group fits the limit, or the page has no area. The inner job has
    // already begun, so it is ended before the message returns.
    if (b.bandW <= 0 || b.bandH <= 0) {
        if (b.inner.endJob)
            b.inner.endJob(b.inner.ctx);
        return "필요한 밴드 크기가 너무 큽니다."_jh;
    }
    // From here the caller's lineGroup holds the number of bands in a page, rounded up: 3400 in
    // steps of 1744 gives 2.
    caps->lineGroup = (b.total + b.advance - 1) / b.advance;
    b.band = newBitmap(kBitmapSeparatePlanes, b.bandW, b.bandH, b.planes);
    if (!b.band) {
        if (b.inner.endJob)
            b.inner.endJob(b.inner.ctx);
        return "밴드 인쇄용 메모리가 부족합니다."_jh;
    }
    clearBand(b);
    b.caps = *caps;
    return nullptr;
}

void bandEndJob(void*) {
    BandState& b = g_band;
    if (b.inner.endJob)
        b.inner.endJob(b.inner.ctx);
    if (b.band)
        freeBitmap(b.band);
    b.band = nullptr;
}

void bandBeginPage(void*) {
    BandState& b = g_band;
    computeGeometry(b);
    resetSteps(b);
    b.bx = b.x0;
    b.by = b.y0;
    b.progress = 0;
    // The first strip ends at the page's right edge, because that edge becomes the top of the
    // upright sheet.
    if (b.rotate)
        b.bx = b.pageW + b.x0 - b.bandW;
    if (b.inner.beginPage)
        b.inner.beginPage(b.inner.ctx);
}

// The drawing state moved into band coordinates and clipped to the band.
DrawState bandClipState() {
    const BandState& b = g_band;
    DrawState s = g_graphics.current;
    s.originX -= b.bx;
    s.originY -= b.by;
    // Cuts one axis of the clip to the band. For a band 1728 rows high at by 1728, a clip from 0
    // of size 3000 starts at -1728, so clip becomes 1728 and size 1272. A clip outside the band
    // ends with size 0 or less.
    auto clipAxis = [](int32_t origin, int32_t& clip, int32_t& size, int limit) {
        int start = clip + origin;
        if (start < 0) {
            size += start;
            clip -= start;
            start = 0;
        }
        size = std::min(size, limit - start);
    };
    clipAxis(s.originX, s.clipX, s.clipW, b.bandW);
    clipAxis(s.originY, s.clipY, s.clipH, b.bandH);
    return s;
}

// On one plane any colour prints as black unless its low three bits are all set, which is white.
int monoColour(int colour) {
    return g_band.planes == 1 && (colour & 7) != 7 ? 0 : colour;
}

void bandPutImage(void*, int x, int y, const Bitmap* bitmap) {
    BandState& b = g_band;
    if (!b.band || !bitmap)
        return;
    DrawState s = bandClipState();
    if (s.clipW <= 0 || s.clipH <= 0)
        return;
    blitBitmap(s, *b.band, *bitmap, x, y, 0, 0, bitmap->width, bitmap->height);
}

void bandPutBits(void*, int x, int y, int w, int h, const uint8_t* bits, int colour) {
    BandState& b = g_band;
    if (!b.band || !bits || w <= 0 || h <= 0)
        return;
    DrawState s = bandClipState();
    if (s.clipW <= 0 || s.clipH <= 0)
        return;
    colour = monoColour(colour);
    if (b.planes == 1 && colour != 0) {
        // White on one plane clears: the transparent copy could only set bits.
        const int rowBytes = (w + 7) / 8;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (bits[r * rowBytes + c / 8] & (0x80 >> (c % 8)))
                    setPixel(s, *b.band, x + c, y + r, colour);
        return;
    }
    Bitmap source = onePlaneView(bits, w, h);
    s.fg = colour;
    s.mode = kDrawTransparent;
    blitBitmap(s, *b.band, source, x, y, 0, 0, w, h);
}

void bandPutGlyph(void* ctx, TextCode code, const CharShape* shape, int x, int y) {
    const BandState& b = g_band;
    // Skips the glyph lookup for text well to the right of the strip. The image's offset is not
    // known yet, hence the slack of 40 dots; the clip does the exact cutting.
    if (b.rotate && x + g_graphics.current.originX > b.bx + b.bandW + 40)
        return;
    const GlyphShape glyphShape = glyphShapeOf(*shape);
    const GlyphImage* image = getShapeGlyph(code, &glyphShape);
    if (!image || !image->bits)
        return;
    bandPutBits(ctx, x + image->xOffset, y - image->yOffset, image->width, image->height, image->bits,
                shape->charColour);
}

void bandPutDot(void*, int x, int y, int colour) {
    if (!g_band.band)
        return;
    const DrawState s = bandClipState();
    setPixel(s, *g_band.band, x, y, monoColour(colour));
}

void bandDrawLine(void*, int x1, int y1, int x2, int y2, int colour) {
    if (!g_band.band)
        return;
    const DrawState s = bandClipState();
    drawRasterLine(s, *g_band.band, x1, y1, x2, y2, monoColour(colour));
}

bool bandIsRectVisible(void*, int x, int y, int w, int h) {
    const BandState& b = g_band;
    x += g_graphics.current.originX;
    y += g_graphics.current.originY;
    // A rectangle that merely touches the band's edge does not count as visible.
    return b.by - h < y && y < b.by + b.bandH && b.bx - w < x && x < b.bx + b.bandW;
}

// Turns the strip by 90 degrees into an image BH dots wide and BW rows high and hands it on.
void outputRotated(BandState& b) {
    Bitmap& band = *b.band;
    const int rowsOut = (b.bandW + 7) / 8 * 8;
    const int outRowBytes = b.bandH / 8;
    std::vector<uint8_t> scratch;
    try {
        scratch.assign(static_cast<std::size_t>(outRowBytes) * static_cast<std::size_t>(rowsOut), 0);
    } catch (const std::bad_alloc&) {
        // The error code also makes bandEndPage finish the page instead of asking for another
        // band.
        setError(kErrOutOfMemory);
        return;
    }
    std::vector<std::vector<uint8_t>> planes(static_cast<std::size_t>(band.planes));
    for (int p = 0; p < band.planes; ++p) {
        std::fill(scratch.begin(), scratch.end(), 0);
        const uint8_t* from = bitmapPlane(&band, p);
        for (int i = 0; i < b.bandH; ++i) {
            const uint8_t* row = from + static_cast<std::size_t>(i) * band.bytesPerRow;
            // A quarter turn anticlockwise: the last column becomes the first row, and the top row
            // becomes the leftmost column.
            for (int x = 0; x < b.bandW; ++x)
                if (row[x / 8] & (0x80 >> (x % 8)))
                    scratch[static_cast<std::size_t>(rowsOut - 1 - x) * outRowBytes + i / 8] |=
                        static_cast<uint8_t>(0x80 >> (i % 8));
        }
        planes[static_cast<std::size_t>(p)] = scratch;
    }
    // With height 3400, bandW 1744 and progress 1744, the excess is 88; a device group of 24 then
    // leaves 1656 / 24 * 24 = 1656 rows.
    int rows = b.bandW;
    // The device's printable height counts from its origin, so the origin takes no part in how
    // far the last strip runs past it.
    const int excess = b.progress + b.bandW - b.height;
    // The strip is a multiple of 8 columns wide only so that it turns into whole bytes; the
    // device needs whole groups of its own, so a remainder of those is all the last strip drops.
    if (excess > 0)
        rows = (b.bandW - excess) / b.deviceGroup * b.deviceGroup;
    if (rows <= 0 || !b.inner.putImage)
        return;
    // Borrows the memory of planes, so its pointers are valid only until this function returns.
    Bitmap turned;
    turned.kind = kBitmapSeparatePlanes;
    turned.width = b.bandH;
    turned.height = rows;
    turned.bytesPerRow = outRowBytes;
    turned.planes = band.planes;
    // The rows of the strip's right end come first: the image starts at the row of its last column.
    for (int p = 0; p < band.planes; ++p)
        turned.plane[p] = planes[static_cast<std::size_t>(p)].data() +
                          static_cast<std::size_t>(rowsOut - b.bandW) * static_cast<std::size_t>(outRowBytes);
    b.inner.putImage(b.inner.ctx, b.by, b.originY + b.progress, &turned);
}

// Returns 0 when the page must be drawn again for the next band, 1 when it is finished.
int bandEndPage(void*) {
    BandState& b = g_band;
    if (!b.band)
        return 1;
    if (b.rotate) {
        outputRotated(b);
    } else {
        int rows = b.bandH;
        if (b.progress + b.bandH > b.total)
            rows = (b.total - b.progress) / b.lineGroup * b.lineGroup;
        if (rows > 0 && b.inner.putImage) {
            // The height is cut only for the hand-over; clearBand relies on the full height to
            // wipe every row.
            b.band->height = rows;
            b.inner.putImage(b.inner.ctx, b.bx, b.by, b.band);
            b.band->height = b.bandH;
        }
    }
    clearBand(b);
    b.bx += b.dx;
    b.by += b.dy;
    b.progress += b.advance;
    if (b.progress < b.total && g_errorState.code == 0)
        return 0;
    if (b.inner.endPage)
        b.inner.endPage(b.inner.ctx);
    return 1;
}

} // namespace

void initBandDevice(OutDeviceOps* table) {
    if (g_band.band)
        freeBitmap(g_band.band);
    g_band = BandState{};
    // The inner operations are copied, so g_outDevice.inner must be filled in before this call.
    g_band.inner = g_outDevice.inner;
    *table = OutDeviceOps{};
    table->ctx = &g_band;
    table->beginJob = bandBeginJob;
    table->endJob = bandEndJob;
    table->beginPage = bandBeginPage;
    table->endPage = bandEndPage;
    table->putImage = bandPutImage;
    table->putBits = bandPutBits;
    table->putGlyph = bandPutGlyph;
    table->putDot = bandPutDot;
    table->drawLine = bandDrawLine;
    table->isRectVisible = bandIsRectVisible;
}

} // namespace qel
