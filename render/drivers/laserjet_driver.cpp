/*
 * Drives two laser printer models straight from the device operations, writing PCL with HP-GL/2
 * for sloped lines. Binding chooses the model and resolution; the begin job then picks the paper
 * region, sets up the printer and sends the font headers that later glyphs rely on. Glyphs go
 * through the soft fonts when a slot is found and as raster rows otherwise. The functions share
 * s_laserJet, whose pattern field mirrors the printer's current pattern, so code that changes the
 * one must change the other.
 */
#include "render/drivers/laserjet_driver.h"

#include "base/johab_literal.h"
#include "core/shape_pool.h"
#include "gfx/graphics.h"
#include "render/drivers/soft_font_common.h"
#include "render/fonts/glyph_cache.h"

#include <vector>

namespace qel {

using namespace literals;

namespace {

// The regions of paper kinds 1-7 at 600 dots per inch.
constexpr PaperRegion kLj4Portrait[7] = {
    {2, 150, 0, 4800, 6600}, {2, 150, 0, 4800, 6600}, {26, 142, 0, 4676, 7014}, {2, 150, 0, 4800, 6600},
    {0, 150, 0, 4050, 6300}, {0, 150, 0, 4800, 6600}, {3, 150, 0, 4800, 8400},
};
constexpr PaperRegion kLj4Landscape[7] = {
    {2, 120, 0, 6360, 5100}, {2, 120, 0, 6360, 5100}, {26, 118, 0, 6778, 4960}, {2, 120, 0, 6360, 5100},
    {0, 120, 0, 6060, 4350}, {0, 120, 0, 6360, 5100}, {3, 120, 0, 8160, 5100},
};

// Only the low three bits of a colour count, and 7 in them is white; the other values print black.
constexpr int kWhite = 7;

struct LaserJetState {
    int model = 3;
    int dpi = 300;
    int originX = 0, originY = 0;
    // The pattern last selected in the printer, kept so that setPattern can leave out a repeated
    // command.
    int pattern = 0; // 0 black, 7 white
    SoftFontSet fonts;
};

LaserJetState s_laserJet;

void cursorTo(int x, int y) {
    putCursor(x, y, s_laserJet.originX, s_laserJet.originY);
}

// Colour 15 masks to 7 and is white, while colour 8 masks to 0 and is black.
int patternOf(int colour) {
    return (colour & 7) == kWhite ? kWhite : 0;
}

void setPattern(int colour) {
    const int pattern = patternOf(colour);
    if (pattern == s_laserJet.pattern)
        return;
    putEsc(pattern == kWhite ? "*v1T" : "*v0T");
    s_laserJet.pattern = pattern;
}

// The 68-byte header of the 600-dot fonts: the 300-dot header's fields with its own size, format and
// resolution.
std::vector<uint8_t> lj4FontHeader() {
    std::vector<uint8_t> header = bitmapFontHeader(140, 140);
    // 0x44 is 68, the full header length including the four resolution bytes appended below; the
    // two have to change together.
    header[1] = 0x44;
    header[2] = 0x14;
    const uint8_t codes[4] = {0x21, 0x00, 0x7E, 0x00};
    std::copy(std::begin(codes), std::end(codes), header.begin() + 36);
    // Two big-endian values of 0x0258, which is 600, one for each direction.
    const uint8_t resolution[4] = {0x02, 0x58, 0x02, 0x58};
    header.insert(header.end(), std::begin(resolution), std::end(resolution));
    return header;
}

// Returns null on success or the refusal text. The region and the fonts are settled before the
// first command goes out, so a refused job sends no setup.
const char* ljBeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    LaserJetState& d = s_laserJet;
    const bool lj4 = d.model == 4;
    const PaperRegion* region = nullptr;
    if (lj4)
        region = paperRegionOf(job->landscape ? kLj4Landscape : kLj4Portrait, job->paperKind);
    else
        region = paperRegionOf(job->landscape ? kRegions300Landscape : kRegions300Portrait, job->paperKind);
    if (!region)
        return unsupportedPaperText();
    SoftFontLimits limits;
    // The larger model's limit is 1024 characters shared out over fonts of kSoftFontChars each.
    limits.fonts = lj4 ? 1024 / kSoftFontChars : 35;
    limits.maxSide = 0;
    limits.maxBytes = lj4 ? 8192 : 4096;
    if (!d.fonts.create(limits))
        return "프린터 드라이버 오류"_jh;
    fillRegionCaps(caps, *region, d.dpi, true);
    d.originX = region->x;
    d.originY = region->y;
    // The reset sent next puts the printer back to solid black, which is what 0 stands for here.
    d.pattern = 0;

    // The reset comes first because it would undo any setting sent before it.
    putEsc("E");
    if (lj4)
        putEsc("&u600D");
    putEsc(job->landscape ? "&l1O" : "&l0O");
    putPaperAndCopies(region->code, job->copies);
    // The margins are cleared after orientation and paper size, since those commands put them back
    // to their defaults.
    putEsc("&l0E");
    putEsc("&a0l0M");
    putEsc("*r0F");
    putEsc(lj4 ? "*t600R" : "*t300R");
    // Source transparent and pattern opaque: blank dots of glyphs and rasters leave the page
    // alone, while the white pattern can still paint over black.
    putEsc("*v0n1O");
    putEsc("*p0x0Y");
    // The picture frame in decipoints, 720 an inch.
    putEsc("*c");
    // Adding half the resolution rounds to the nearest decipoint: 4676 dots at 600 dpi come to
    // 5611.
    putDecimal((static_cast<long>(region->width) * 720 + d.dpi / 2) / d.dpi);
    putPrnStr("x");
    putDecimal((static_cast<long>(region->length) * 720 + d.dpi / 2) / d.dpi);
    putPrnStr("y0T");
    // Puts the HP-GL/2 origin at the top left of the picture frame and scales one unit to one dot,
    // with y growing downwards. ljDrawLine relies on this scale for the whole job, so the frame
    // must be set before it.
    putEsc("%1BINTR0IR0,100,100,0");
    putPrnStr("SC0,");
    putDecimal(region->width);
    putPrnStr(",0,");
    putDecimal(region->length);
    putPrnStr("PW0");
    putEsc("%0A");
    d.fonts.sendHeaders(lj4 ? lj4FontHeader() : bitmapFontHeader(140, 140));
    putEsc("(s1P");
    return nullptr;
}

void ljEndJob(void*) {
    // The closing reset also deletes the temporary soft fonts in the printer, so the record of
    // them is dropped with it.
    putEsc("E");
    s_laserJet.fonts.destroy();
}

int ljEndPage(void*) {
    putPrnByte(0x0C);
    return 1;
}

// One raster row without its trailing blank bytes: ESC "*b", the blank rows before it as a y
// offset, the byte count and the bytes. A row with no ink only counts as one more blank row.
void putRowOrSkip(int& skipped, const uint8_t* bytes, std::size_t n) {
    // A row of 00 3C 00 00 is cut to two bytes; after three blank rows it goes out as "*b3y2W" and
    // the bytes. Blank rows at the end of a raster are not sent at all.
    while (n > 0 && bytes[n - 1] == 0)
        --n;
    if (n == 0) {
        ++skipped;
        return;
    }
    putEsc("*b");
    if (skipped > 0) {
        putDecimal(skipped);
        putPrnStr("y");
    }
    putDecimal(static_cast<long>(n));
    putPrnStr("W");
    putPrnBytes(bytes, static_cast<int>(n));
    skipped = 0;
}

// The raster starts at the current cursor, so the caller positions it first. The declared size
// lets the printer fill up shortened rows and missing last rows with blanks.
void putSizedStart(int width, int height) {
    putEsc("*r");
    putDecimal(width);
    putPrnStr("s");
    putDecimal(height);
    putPrnStr("t1A");
}

void ljPutBits(void*, int x, int y, int w, int h, const uint8_t* bits, int colour) {
    ClipBox box;
    if (!bits || !clipToDrawing(x, y, w, h, &box))
        return;
    const int rowBytes = (w + 7) / 8;
    // First and last visible columns within the bitmap, both inclusive.
    const int c0 = box.x1 - x, c1 = box.x2 - x;
    // Starts at the byte boundary at or before the clip. With x 100 and a clip from 110 to 130, c0
    // is 10 and c1 is 30, so the cursor goes to 108 and the raster is 23 dots wide.
    cursorTo(x + c0 / 8 * 8, box.y1);
    setPattern(colour);
    putSizedStart(c1 - c0 / 8 * 8 + 1, box.y2 - box.y1 + 1);
    std::vector<uint8_t> span;
    int skipped = 0;
    for (int r = box.y1 - y; r <= box.y2 - y; ++r) {
        maskedSpan(bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes), c0, c1, span);
        putRowOrSkip(skipped, span.data(), span.size());
    }
    putEsc("*rB");
}

// The first plane of a colour image holds 1 where the picture is light; it goes opaque, inverted,
// so that the paper shows where it is light. A clip that starts inside a source byte sends the
// whole bytes after it as one raster and that first part byte as a second, narrower one.
void ljPutImage(void*, int x, int y, const Bitmap* bitmap) {
    ClipBox box;
    if (!bitmap || !clipToDrawing(x, y, bitmap->width, bitmap->height, &box))
        return;
    const uint8_t* plane = bitmapPlane(bitmap, 0);
    if (!plane)
        return;
    const int c0 = box.x1 - x, c1 = box.x2 - x;
    // The raster is opaque here, so blanked columns before the clip would print white over the
    // page; hence the separate raster for a part byte instead of the masking used in ljPutBits.
    const int off = c0 % 8;
    const int rows = box.y2 - box.y1 + 1;
    putEsc("*v1n0T");
    // The command above also selected solid black, so the remembered pattern has to follow.
    s_laserJet.pattern = 0;
    auto rowAt = [&](int r) {
        return plane + static_cast<std::size_t>(box.y1 - y + r) * static_cast<std::size_t>(bitmap->bytesPerRow);
    };
    // With c0 10 and c1 30 the main raster starts at byte 2 and covers columns 16 to 30, leaving
    // columns 10 to 15 for the second one.
    const int mainByte = off == 0 ? c0 / 8 : c0 / 8 + 1;
    // False when the clip ends inside its first, partly covered byte; the second raster then
    // carries everything.
    if (mainByte * 8 <= c1) {
        cursorTo(x + 8 * mainByte, box.y1);
        putSizedStart(c1 - 8 * mainByte + 1, rows);
        std::vector<uint8_t> span;
        int skipped = 0;
        for (int r = 0; r < rows; ++r) {
            // Inverted first, so that the dots past the clip are cleared as blank.
            const uint8_t* row = rowAt(r);
            span.assign(row + mainByte, row + c1 / 8 + 1);
            for (uint8_t& byte : span)
                byte = static_cast<uint8_t>(~byte);
            // Keeps the columns up to c1 in the last byte: for c1 30 the mask is 0xFE, which
            // clears only column 31.
            span.back() &= static_cast<uint8_t>(0xFF << (7 - c1 % 8));
            putRowOrSkip(skipped, span.data(), span.size());
        }
        putEsc("*rB");
    }
    if (off != 0) {
        // The smaller value matters when the clip also ends in this byte: columns 10 to 13 give a
        // width of 4, not 6.
        const int width = std::min(8 - off, c1 - c0 + 1);
        const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - width));
        cursorTo(x + c0, box.y1);
        putSizedStart(width, rows);
        int skipped = 0;
        for (int r = 0; r < rows; ++r) {
            // Shifting by `off` brings column c0 to the top bit, where the raster starts; the mask
            // clears what lies past the width.
            const uint8_t byte = static_cast<uint8_t>((~rowAt(r)[c0 / 8] << off) & keep);
            putRowOrSkip(skipped, &byte, 1);
        }
        putEsc("*rB");
    }
    // Back to a transparent source as the begin job set it; otherwise later glyphs and bits would
    // white out what is under them.
    putEsc("*v0N");
}

void ljPutGlyph(void*, TextCode code, const CharShape* shape, int x, int y) {
    if (!shape)
        return;
    const GlyphShape glyphShape = glyphShapeOf(*shape);
    GlyphKey key;
    makeGlyphKey(code, &glyphShape, &key);
    // A negative slot means that the fonts cannot take this glyph, and it is then sent as a
    // bitmap.
    const int slot = s_laserJet.fonts.place(key);
    if (slot >= 0) {
        cursorTo(x, y);
        setPattern(shape->charColour);
        s_laserJet.fonts.putChar(slot);
        return;
    }
    const GlyphImage* image = getCachedGlyph(&key);
    // A font character is placed from the pen itself, but a bitmap needs its top left corner, so
    // the cached offsets are applied here.
    if (image && image->bits)
        ljPutBits(nullptr, x + image->xOffset, y - image->yOffset, image->width, image->height, image->bits,
                  shape->charColour);
}

void putRule(int x, int y, int w, int h, int colour) {
    cursorTo(x, y);
    putEsc("*c");
    putDecimal(w);
    putPrnStr("a");
    putDecimal(h);
    // The fill command names black or white itself, so rules neither use nor change the remembered
    // pattern.
    putPrnStr((colour & 7) == kWhite ? "b1P" : "b0P");
}

void ljPutDot(void*, int x, int y, int colour) {
    ClipBox box;
    if (clipToDrawing(x, y, 1, 1, &box))
        putRule(x, y, 1, 1, colour);
}

void ljDrawLine(void*, int x1, int y1, int x2, int y2, int colour) {
    ClipBox box;
    // The ends may come in either order; the box needs its smaller corner first.
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    if (!clipToDrawing(left, top, std::max(x1, x2) - left + 1, std::max(y1, y2) - top + 1, &box))
        return;
    // Level and upright lines become filled rules cut to the clip: a line from (5,10) to (5,20) is
    // a rule 1 wide and 11 high.
    if (x1 == x2 || y1 == y2) {
        putRule(box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1, colour);
        return;
    }
    // HP-GL/2 takes device dots of the region.
    const DrawState& s = g_graphics.current;
    // Shift from the drawing origin to the paper region, where the HP-GL/2 scale has its zero.
    const int dx = s.originX - s_laserJet.originX, dy = s.originY - s_laserJet.originY;
    const auto pair = [](long a, long b) {
        putDecimal(a);
        putPrnStr(",");
        putDecimal(b);
    };
    putEsc("%0B");
    // A sloped line keeps its real end points and is cut by this window, since moving the ends to
    // the clip would change its slope. The window is sent with each line because the clip can
    // differ from one to the next.
    putPrnStr("IW");
    pair(static_cast<long>(s.clipX) + dx, static_cast<long>(s.clipY) + dy);
    putPrnStr(",");
    pair(static_cast<long>(s.clipX) + s.clipW - 1 + dx, static_cast<long>(s.clipY) + s.clipH - 1 + dy);
    putPrnStr(";");
    putPrnStr((colour & 7) == kWhite ? "SP0" : "SP1");
    putPrnStr("PU");
    pair(static_cast<long>(x1) + dx, static_cast<long>(y1) + dy);
    putPrnStr("PD");
    pair(static_cast<long>(x2) + dx, static_cast<long>(y2) + dy);
    // Returns to PCL, which the other operations expect to be in force.
    putEsc("%0A");
}

bool ljIsRectVisible(void*, int, int, int, int) {
    return true;
}

} // namespace

void bindLaserJetDriver(OutDeviceOps* table, int model) {
    // The old fonts are released before the state that holds them is replaced.
    s_laserJet.fonts.destroy();
    s_laserJet = LaserJetState{};
    // Any model other than 4 is treated as 3, and the resolution below follows the same test.
    s_laserJet.model = model == 4 ? 4 : 3;
    s_laserJet.dpi = model == 4 ? 600 : 300;
    *table = OutDeviceOps{};
    table->ctx = &s_laserJet;
    table->beginJob = ljBeginJob;
    table->endJob = ljEndJob;
    // Pages need no setup of their own, as the begin job's settings last for the whole job.
    table->beginPage = [](void*) {};
    table->endPage = ljEndPage;
    table->putImage = ljPutImage;
    table->putBits = ljPutBits;
    table->putGlyph = ljPutGlyph;
    table->putDot = ljPutDot;
    table->drawLine = ljDrawLine;
    table->isRectVisible = ljIsRectVisible;
}

} // namespace qel
