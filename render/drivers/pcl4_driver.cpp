/*
 * Turns drawing calls into PCL 4 commands at 300 dpi. Binding resets the one static state and
 * fills a device table whose callbacks read that state directly, not through the context pointer.
 * Beginning a job picks the paper region, creates the soft fonts and stores the origin, so it must
 * come before drawing. Bitmaps, images and glyphs without a soft-font slot meet in putRaster; dots
 * and lines become black rules.
 */
#include "render/drivers/pcl4_driver.h"

#include "base/johab_literal.h"
#include "core/shape_pool.h"
#include "render/drivers/soft_font_common.h"
#include "render/fonts/glyph_cache.h"

#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kWhite = 7;

struct Pcl4State {
    bool turnsPages = false;
    int originX = 0, originY = 0;
    SoftFontSet fonts;
};

Pcl4State s_pcl4;

void cursorTo(int x, int y) {
    putCursor(x, y, s_pcl4.originX, s_pcl4.originY);
}

const char* pcl4BeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    Pcl4State& d = s_pcl4;
    const PaperRegion* region =
        paperRegionOf(job->landscape ? kRegions300Landscape : kRegions300Portrait, job->paperKind);
    if (!region)
        return unsupportedPaperText();
    SoftFontLimits limits;
    if (!d.fonts.create(limits))
        return "프린터 드라이버 오류"_jh;
    fillRegionCaps(caps, *region, 300, d.turnsPages);
    d.originX = region->x;
    d.originY = region->y;

    // The reset comes first because it returns the printer to its defaults and would undo the
    // settings below.
    putEsc("E");
    if (d.turnsPages)
        putEsc("*r0F");
    putEsc("*t300R");
    putPaperAndCopies(region->code, job->copies);
    if (d.turnsPages)
        putEsc(job->landscape ? "&l1O" : "&l0O");
    // Margins are cleared after paper and orientation, since choosing either brings the printer's
    // default margins back.
    putEsc("&l0E");
    putEsc("9");
    d.fonts.sendHeaders(bitmapFontHeader(95, 128));
    putEsc("(s1P");
    return nullptr;
}

void pcl4EndJob(void*) {
    putEsc("E");
    s_pcl4.fonts.destroy();
}

int pcl4EndPage(void*) {
    putPrnByte(0x0C);
    return 1;
}

// Rows of a w x h bitmap, the part inside the clip, as raster rows in black; `invert` takes the
// bitmap's 0 bits as the ink.
void putRaster(int x, int y, int w, int h, const uint8_t* rows, int rowBytes, bool invert) {
    ClipBox box;
    if (!rows || !clipToDrawing(x, y, w, h, &box))
        return;
    const int c0 = box.x1 - x, c1 = box.x2 - x;
    // The cursor goes to the start of the byte holding the first visible column: with x = 10 and
    // box.x1 = 21, c0 is 11 and the cursor lands at 18.
    cursorTo(x + c0 / 8 * 8, box.y1);
    putEsc("*r1A");
    std::vector<uint8_t> span;
    std::vector<uint8_t> source;
    for (int r = box.y1 - y; r <= box.y2 - y; ++r) {
        const uint8_t* row = rows + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
        if (invert) {
            // The bitmap is read-only, so a copy is flipped. Padding bits flip too, and the cut at
            // c1 has to keep them off the page.
            source.assign(row, row + rowBytes);
            for (uint8_t& byte : source)
                byte = static_cast<uint8_t>(~byte);
            row = source.data();
        }
        maskedSpan(row, c0, c1, span);
        std::size_t n = span.size();
        // Trailing blank bytes are dropped: 00 3C 00 00 shrinks to two bytes. A blank row still
        // sends one byte, so the rows below keep their place.
        while (n > 1 && span[n - 1] == 0)
            --n;
        putEsc("*b");
        putDecimal(static_cast<long>(n));
        putPrnStr("W");
        putPrnBytes(span.data(), static_cast<int>(n));
    }
    putEsc("*rB");
}

void pcl4PutBits(void*, int x, int y, int w, int h, const uint8_t* bits, int colour) {
    if ((colour & 7) == kWhite)
        return;
    putRaster(x, y, w, h, bits, (w + 7) / 8, false);
}

// The first plane of a colour image holds 1 where the picture is light: its 0 bits are inked.
void pcl4PutImage(void*, int x, int y, const Bitmap* bitmap) {
    if (!bitmap)
        return;
    putRaster(x, y, bitmap->width, bitmap->height, bitmapPlane(bitmap, 0), bitmap->bytesPerRow, true);
}

void pcl4PutGlyph(void*, TextCode code, const CharShape* shape, int x, int y) {
    // PCL 4 has no white pattern, and a downloaded character prints in black: white text prints
    // nothing whether it is downloaded or not.
    if (!shape || (shape->charColour & 7) == kWhite)
        return;
    const GlyphShape glyphShape = glyphShapeOf(*shape);
    GlyphKey key;
    makeGlyphKey(code, &glyphShape, &key);
    const int slot = s_pcl4.fonts.place(key);
    if (slot >= 0) {
        // The cursor takes the glyph's own point here; the bitmap path below must apply the
        // offsets itself, where y = 100 and yOffset = 20 put the top row at 80.
        cursorTo(x, y);
        s_pcl4.fonts.putChar(slot);
        return;
    }
    const GlyphImage* image = getCachedGlyph(&key);
    if (image && image->bits)
        pcl4PutBits(nullptr, x + image->xOffset, y - image->yOffset, image->width, image->height, image->bits,
                    shape->charColour);
}

void putBlackRule(int x, int y, int w, int h) {
    cursorTo(x, y);
    putEsc("*c");
    putDecimal(w);
    putPrnStr("a");
    putDecimal(h);
    putPrnStr("b0P");
}

void pcl4PutDot(void*, int x, int y, int colour) {
    ClipBox box;
    if ((colour & 7) == kWhite || !clipToDrawing(x, y, 1, 1, &box))
        return;
    putBlackRule(x, y, 1, 1);
}

void pcl4DrawLine(void*, int x1, int y1, int x2, int y2, int colour) {
    if ((colour & 7) == kWhite)
        return;
    ClipBox box;
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    if (!clipToDrawing(left, top, std::max(x1, x2) - left + 1, std::max(y1, y2) - top + 1, &box))
        return;
    // Clip edges are inclusive, hence the + 1: a level line from x = 10 to x = 4 makes one rule 7
    // dots wide.
    if (x1 == x2 || y1 == y2) {
        putBlackRule(box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1);
        return;
    }
    // A slanted line is walked from its real ends and filtered dot by dot, because walking between
    // clipped corners could change its slope.
    forEachLinePoint(x1, y1, x2, y2, [&](int px, int py) {
        if (px >= box.x1 && px <= box.x2 && py >= box.y1 && py <= box.y2)
            putBlackRule(px, py, 1, 1);
    });
}

bool pcl4IsRectVisible(void*, int, int, int, int) {
    return true;
}

} // namespace

void bindPcl4Driver(OutDeviceOps* table, bool turnsPages) {
    // Fonts still held are released before the assignment replaces the object that tracks them.
    s_pcl4.fonts.destroy();
    s_pcl4 = Pcl4State{};
    s_pcl4.turnsPages = turnsPages;
    *table = OutDeviceOps{};
    table->ctx = &s_pcl4;
    table->beginJob = pcl4BeginJob;
    table->endJob = pcl4EndJob;
    table->beginPage = [](void*) {};
    table->endPage = pcl4EndPage;
    table->putImage = pcl4PutImage;
    table->putBits = pcl4PutBits;
    table->putGlyph = pcl4PutGlyph;
    table->putDot = pcl4PutDot;
    table->drawLine = pcl4DrawLine;
    table->isRectVisible = pcl4IsRectVisible;
}

} // namespace qel
