// What the PCL 4 and LaserJet drivers share: bitmap soft fonts downloaded glyph by glyph into font
// characters and tracked in an LRU hash cache, the paper regions and the commands both write
// (numbers, cursor moves, rules, clipped rows).
#pragma once

#include "render/fonts/glyph_types.h"
#include "render/lru_cache.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

struct CharShape;
struct PrnCaps;

// 94 characters (codes 33-126) in each font; font ids count from 32.
inline constexpr int kSoftFontChars = 94;
inline constexpr int kFirstSoftFontId = 32;
inline constexpr int kFirstSoftFontChar = 33;
inline constexpr int kSoftFontBuckets = 1009;
inline constexpr int kCharDescriptorBytes = 16;

// The printable region of a paper in dots and the page size code the printer is told.
struct PaperRegion {
    int code = 0;
    int x = 0, y = 0;
    int width = 0, length = 0;
};

// The regions of paper kinds 1-7 (continuous 80 and 132 columns, A4, Letter, B5, B4, Legal) at 300
// dots per inch. The printer's cursor starts at the left edge of its logical page, a quarter inch in
// from the paper's edge on inch-sized paper (a little less on A4 and in landscape): the region
// starts there.
inline constexpr PaperRegion kRegions300Portrait[7] = {
    {2, 75, 0, 2400, 3300}, {2, 75, 0, 2400, 3300}, {26, 71, 0, 2338, 3507}, {2, 75, 0, 2400, 3300},
    {0, 75, 0, 2025, 3150}, {0, 75, 0, 2400, 3300}, {3, 75, 0, 2400, 4200},
};
inline constexpr PaperRegion kRegions300Landscape[7] = {
    {2, 60, 0, 3180, 2550}, {2, 60, 0, 3180, 2550}, {26, 59, 0, 3389, 2480}, {2, 60, 0, 3180, 2550},
    {0, 60, 0, 3030, 2175}, {0, 60, 0, 3180, 2550}, {3, 60, 0, 4080, 2550},
};

// The row of a paper kind (1-7) in a table of seven; null for any other kind: a user size or a
// kind the printer has no region for, which is refused rather than printed as blank pages.
const PaperRegion* paperRegionOf(const PaperRegion (&table)[7], int paperKind);

// The 64-byte header of a bitmap font of 300 dots per inch with the baseline and the cell's width
// and height, its name field "QEL download" (a font's own name goes over it when it is sent).
std::vector<uint8_t> bitmapFontHeader(uint16_t baseline, uint16_t cell);

// What begin job reports of a region: the resolution both ways, one plane, no line group, copies
// made by the printer, and whether it turns landscape pages.
void fillRegionCaps(PrnCaps* caps, const PaperRegion& region, int dpi, bool turnsPages);
// ESC "&l" code "a" copies "X": the page size and the copies the printer makes.
void putPaperAndCopies(int code, int copies);

// The message of a refused paper.
const char* unsupportedPaperText();

// The 8-byte cache item of a glyph key (its file form) and the seven-byte hash: rotated right by
// 3 within 16 bits, then the byte added to the low 8 bits only.
std::array<uint8_t, 8> glyphKeyBytes(const GlyphKey& key);
unsigned softFontHash(const uint8_t* bytes);

// Fonts of bitmap characters the printer keeps for the job. A glyph is downloaded into the slot the
// cache gives it and printed by its character byte until the slot goes to another glyph.
struct SoftFontLimits {
    int fonts = 8;
    int maxSide = 64;      // dots of either side; 0: no limit by side
    int maxBytes = 64 * 8; // bitmap bytes, (width + 7) / 8 x height
};

// Whether a glyph can be a character: every descriptor field holds its value (offsets signed 16-bit,
// width and height 1..32767, the advance 0..32767), the download's byte count fits its 16-bit
// field, and the bitmap is within the limits.
bool fitsSoftFontChar(const GlyphImage& image, int advance, const SoftFontLimits& limits);

class SoftFontSet {
public:
    // False when the cache cannot be made (nothing kept).
    bool create(const SoftFontLimits& limits);
    void destroy();
    bool ready() const { return cache_ != nullptr; }
    int slots() const { return limits_.fonts * kSoftFontChars; }

    // For each font: its id, the header's size and the header with the font's name in it.
    void sendHeaders(const std::vector<uint8_t>& header);

    // The slot that prints the glyph of the key, downloaded first when it is new to the printer;
    // -1 when the glyph does not fit a character (too large, or a field out of its range).
    int place(const GlyphKey& key);

    // Selects the slot's font when another one is selected, then prints its character byte.
    void putChar(int slot);
    void forgetSelection() { selected_ = -1; }

    const LruCache* cache() const { return cache_; }

private:
    void download(int slot, const GlyphImage& image, int advance);

    SoftFontLimits limits_;
    LruCache* cache_ = nullptr;
    int selected_ = -1;
};

// Writes ESC and the text.
void putEsc(const char* text);
void putDecimal(long value);

// The clipped part of a w x h rectangle at (x, y) in drawing coordinates, inclusive corners; false
// when nothing of it lies inside the current clip.
struct ClipBox {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
bool clipToDrawing(int x, int y, int w, int h, ClipBox* box);

// ESC "*p" X "x" Y "Y": drawing coordinates moved into the region with its origin at (ox, oy).
void putCursor(int x, int y, int ox, int oy);

// The bytes of a row that cover source columns c0..c1, with the dots outside them cleared.
void maskedSpan(const uint8_t* row, int c0, int c1, std::vector<uint8_t>& out);

// The points of the line from (x1, y1) to (x2, y2), the same the band device sets: walked along
// the longer axis from its lower end, the other axis stepping when the decision term is not
// negative.
template <class Visit>
void forEachLinePoint(int x1, int y1, int x2, int y2, Visit visit) {
    const int spanX = x2 > x1 ? x2 - x1 : x1 - x2;
    const int spanY = y2 > y1 ? y2 - y1 : y1 - y2;
    const bool alongX = spanX >= spanY;
    if (alongX ? x1 > x2 : y1 > y2) {
        int t = x1;
        x1 = x2;
        x2 = t;
        t = y1;
        y1 = y2;
        y2 = t;
    }
    const int longSpan = alongX ? spanX : spanY, shortSpan = alongX ? spanY : spanX;
    const int across = alongX ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
    int px = x1, py = y1;
    int term = 2 * shortSpan - longSpan;
    visit(px, py);
    for (int i = 0; i < longSpan; ++i) {
        if (term >= 0) {
            (alongX ? py : px) += across;
            term -= 2 * longSpan;
        }
        term += 2 * shortSpan;
        (alongX ? px : py) += 1;
        visit(px, py);
    }
}

} // namespace qel
