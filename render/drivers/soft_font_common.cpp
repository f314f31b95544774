/*
 * Downloads glyphs into printer fonts as characters and prints them by slot number afterwards.
 * Placing a glyph looks its key up in the LRU cache; for a new one the cache calls back into the
 * loader, which leaves the image in a static record, and the slot follows from where the cache
 * stored the item. A set must be created and its font headers sent before glyphs are placed and
 * printed. The other functions fill the paper caps, write shared commands and clip to the current
 * drawing state.
 */
#include "render/drivers/soft_font_common.h"

#include "base/byte_order.h"
#include "base/johab_literal.h"
#include "gfx/graphics.h"
#include "render/fonts/font_manager.h"
#include "render/fonts/glyph_cache.h"
#include "render/print/out_device.h"
#include "storage/doc_password.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qel {

using namespace literals;

const PaperRegion* paperRegionOf(const PaperRegion (&table)[7], int paperKind) {
    if (paperKind < 1 || paperKind > 7)
        return nullptr;
    return &table[paperKind - 1];
}

void fillRegionCaps(PrnCaps* caps, const PaperRegion& region, int dpi, bool turnsPages) {
    caps->dpiX = caps->dpiY = dpi;
    caps->planes = 1;
    caps->lineGroup = 0;
    caps->copiesByDevice = 1;
    caps->landscapeByDevice = turnsPages ? 1 : 0;
    caps->originX = region.x;
    caps->originY = region.y;
    caps->printableWidth = region.width;
    caps->printableHeight = region.length;
}

void putPaperAndCopies(int code, int copies) {
    putEsc("&l");
    putDecimal(code);
    putPrnStr("a");
    // A count of zero or less is sent as one copy.
    putDecimal(std::max(copies, 1));
    putPrnStr("X");
}

const char* unsupportedPaperText() {
    return "프린터가 지원하지 않는 용지입니다."_jh;
}

std::vector<uint8_t> bitmapFontHeader(uint16_t baseline, uint16_t cell) {
    static constexpr uint8_t kHead[36] = {0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x01, 0x04, 0x18, 0x01, 0x40, 0x01, 0x40, 0x00, 0x28, 0x00, 0x00,
                                          0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x01, 0x40, 0x01, 0x40};
    std::vector<uint8_t> header(64, 0);
    std::copy(std::begin(kHead), std::end(kHead), header.begin());
    storeBe16(header.data() + 6, baseline);
    // One value serves for both width and height, so the cell is square.
    storeBe16(header.data() + 8, cell);
    storeBe16(header.data() + 10, cell);
    const char name[] = "QEL download";
    // The name goes in without its ending zero; its 12 bytes fill 48 to 59, and the header's zeros
    // follow.
    std::copy(name, name + sizeof name - 1, header.begin() + 48);
    return header;
}

// Writing each field at a fixed place and byte order lets keys be compared and hashed as plain
// bytes, free of any struct padding. keyFromBytes reads the same layout back, so the two must
// change together.
std::array<uint8_t, 8> glyphKeyBytes(const GlyphKey& key) {
    std::array<uint8_t, 8> bytes{key.font, key.style};
    storeLe16(bytes.data() + 2, key.code);
    storeLe16(bytes.data() + 4, static_cast<uint16_t>(key.size));
    bytes[6] = key.ratio;
    bytes[7] = key.reserved;
    return bytes;
}

// The eighth byte is left out, so keys that differ only there share a hash; matchKeyBytes compares
// all eight and still tells them apart.
unsigned softFontHash(const uint8_t* bytes) {
    uint16_t hash = 0;
    for (int i = 0; i < 7; ++i) {
        hash = rotateRight16(hash, 3);
        // The carry out of the low byte is dropped. Bytes 1 and 2 give 0x0001, which rotates to
        // 0x2000 and becomes 0x2002.
        hash = static_cast<uint16_t>((hash & 0xFF00) | ((hash + bytes[i]) & 0xFF));
    }
    return hash;
}

namespace {

// What the cache's load learns of the glyph it is asked for; the cache calls back without a
// context, and one job prints at a time.
struct PendingGlyph {
    const SoftFontLimits* limits = nullptr;
    bool taken = false;
    const GlyphImage* image = nullptr;
    int advance = 0;
};

PendingGlyph s_pending;

GlyphKey keyFromBytes(const uint8_t* bytes) {
    GlyphKey key;
    key.font = bytes[0];
    key.style = bytes[1];
    key.code = loadLe16(bytes + 2);
    key.size = static_cast<int16_t>(loadLe16(bytes + 4));
    key.ratio = bytes[6];
    key.reserved = bytes[7];
    return key;
}

// Serves for keys and stored items alike, since an item is just the eight key bytes.
unsigned hashKeyBytes(const void* key) {
    return softFontHash(static_cast<const uint8_t*>(key));
}

int matchKeyBytes(const void* key, const void* item) {
    return std::memcmp(key, item, 8);
}

} // namespace

bool fitsSoftFontChar(const GlyphImage& image, int advance, const SoftFontLimits& limits) {
    if (!image.bits || image.width < 1 || image.height < 1 || image.width > INT16_MAX || image.height > INT16_MAX)
        return false;
    if (image.xOffset < INT16_MIN || image.xOffset > INT16_MAX || image.yOffset < INT16_MIN ||
        image.yOffset > INT16_MAX || advance < 0 || advance > INT16_MAX)
        return false;
    if (limits.maxSide > 0 && (image.width > limits.maxSide || image.height > limits.maxSide))
        return false;
    // Rows are padded to whole bytes: a glyph 10 dots wide and 12 high takes 2 x 12 = 24 bytes.
    // With the 16 descriptor bytes counted, no bitmap above 32751 bytes passes, whatever the
    // limits say.
    const long bytes = static_cast<long>((image.width + 7) / 8) * image.height;
    // The download command counts the descriptor too, in a field of at most 32767.
    return bytes <= limits.maxBytes && bytes + kCharDescriptorBytes <= INT16_MAX;
}

namespace {

const void* loadGlyph(const void* keyBytes) {
    PendingGlyph& p = s_pending;
    const GlyphKey key = keyFromBytes(static_cast<const uint8_t*>(keyBytes));
    // The width first: the image lives in a shared buffer until the next glyph request.
    const int advance = getGlyphKeyWidth(&key);
    const GlyphImage* image = getCachedGlyph(&key);
    if (!image || !p.limits || !fitsSoftFontChar(*image, advance, *p.limits))
        return nullptr;
    // Set only once the glyph has passed every check, so that place can tell a new glyph, which
    // needs a download, from one found in the cache.
    p.taken = true;
    p.image = image;
    p.advance = advance;
    return keyBytes;
}

} // namespace

bool SoftFontSet::create(const SoftFontLimits& limits) {
    // Frees the cache of an earlier create, so a set can be made again with other limits. If this
    // create then fails, the cache stays null and place gives -1.
    destroy();
    limits_ = limits;
    // The highest font id must not pass 32767; ids start at 32, so 32736 fonts are the most.
    if (limits.fonts < 1 || kFirstSoftFontId + limits.fonts - 1 > INT16_MAX)
        return false;
    cache_ = createLruCache(slots(), 8, kSoftFontBuckets, hashKeyBytes, hashKeyBytes, matchKeyBytes, loadGlyph);
    selected_ = -1;
    return cache_ != nullptr;
}

void SoftFontSet::destroy() {
    freeLruCache(cache_);
    cache_ = nullptr;
    // No font id is -1, so the next putChar is bound to send a selection.
    selected_ = -1;
}

void SoftFontSet::sendHeaders(const std::vector<uint8_t>& header) {
    for (int font = 0; font < limits_.fonts; ++font) {
        std::vector<uint8_t> bytes = header;
        if (bytes.size() >= 64) {
            char name[16];
            // With its zero, "QEL font 0" covers 11 of the 12 bytes of "QEL download", so the
            // final "d" stays behind the zero.
            const int n = std::snprintf(name, sizeof name, "QEL font %d", font);
            // The name and its zero go over the start of the field; the rest of it stays.
            std::memcpy(bytes.data() + 48, name, static_cast<std::size_t>(std::min(n + 1, 16)));
        }
        putEsc("*c");
        putDecimal(kFirstSoftFontId + font);
        putPrnStr("D");
        putEsc(")s");
        putDecimal(static_cast<long>(bytes.size()));
        putPrnStr("W");
        putPrnBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
}

int SoftFontSet::place(const GlyphKey& key) {
    if (!cache_)
        return -1;
    const std::array<uint8_t, 8> bytes = glyphKeyBytes(key);
    // A fresh record means a glyph found in the cache, for which the loader is not called, leaves
    // nothing to download.
    s_pending = PendingGlyph{};
    s_pending.limits = &limits_;
    const uint8_t* item = static_cast<const uint8_t*>(lookupLruCache(cache_, bytes.data()));
    // Copied out and cleared at once, so the static record keeps no pointer to these limits or the
    // shared image after the call.
    const PendingGlyph pending = s_pending;
    s_pending = PendingGlyph{};
    if (!item)
        return -1;
    // Node n holds the item at n x 8; the free nodes are taken from the last one down, so that the
    // first glyph of a job goes into the first character of the first font.
    const long slot = slots() - (item - cache_->items) / cache_->itemSize;
    if (slot < 0 || slot >= slots())
        return -1;
    // The image must be sent before another glyph is requested, as its buffer is shared. A reused
    // slot overwrites the character of the glyph that held it, so slot numbers kept from earlier
    // calls can go stale.
    if (pending.taken && pending.image)
        download(static_cast<int>(slot), *pending.image, pending.advance);
    return static_cast<int>(slot);
}

void SoftFontSet::download(int slot, const GlyphImage& image, int advance) {
    const int rowBytes = (image.width + 7) / 8;
    const int bytes = rowBytes * image.height;
    uint8_t descriptor[kCharDescriptorBytes] = {4, 0, 14, 1, 0, 0};
    // The casts keep a negative offset in two's complement: -3 is stored as FF FD.
    storeBe16(descriptor + 6, static_cast<uint16_t>(static_cast<int16_t>(image.xOffset)));
    storeBe16(descriptor + 8, static_cast<uint16_t>(static_cast<int16_t>(image.yOffset)));
    storeBe16(descriptor + 10, static_cast<uint16_t>(image.width));
    storeBe16(descriptor + 12, static_cast<uint16_t>(image.height));
    storeBe16(descriptor + 14, static_cast<uint16_t>(advance));
    putEsc("*c");
    // Slot 100 is font 33 (32 + 100 / 94) and character 39 (33 + 100 % 94). putChar uses the same
    // split, so both must agree.
    putDecimal(kFirstSoftFontId + slot / kSoftFontChars);
    putPrnStr("D");
    putEsc("*c");
    putDecimal(kFirstSoftFontChar + slot % kSoftFontChars);
    putPrnStr("E");
    putEsc("(s");
    // The length covers descriptor and bitmap together: a 16 x 16 glyph announces 32 + 16 = 48
    // bytes.
    putDecimal(bytes + kCharDescriptorBytes);
    putPrnStr("W");
    putPrnBytes(descriptor, kCharDescriptorBytes);
    // The bits go out in one piece, so the image's rows must be packed at (width + 7) / 8 bytes
    // with no gap between them.
    putPrnBytes(image.bits, bytes);
}

void SoftFontSet::putChar(int slot) {
    const int font = kFirstSoftFontId + slot / kSoftFontChars;
    // Selection is sent only on a change. Code that selects another font on the printer itself
    // must call forgetSelection, or the next character could print in the wrong font.
    if (font != selected_) {
        putEsc("(");
        putDecimal(font);
        putPrnStr("X");
        selected_ = font;
    }
    putPrnByte(kFirstSoftFontChar + slot % kSoftFontChars);
}

void putEsc(const char* text) {
    putPrnByte(0x1B);
    putPrnStr(text);
}

void putDecimal(long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    putPrnStr(text);
}

bool clipToDrawing(int x, int y, int w, int h, ClipBox* box) {
    const DrawState& s = g_graphics.current;
    if (w <= 0 || h <= 0 || s.clipW <= 0 || s.clipH <= 0)
        return false;
    box->x1 = std::max(x, s.clipX);
    box->y1 = std::max(y, s.clipY);
    // The smaller right edge less one is the last column inside: x 10 and w 5 within a clip of 0
    // to 99 end at 14.
    box->x2 = static_cast<int>(std::min<long>(static_cast<long>(x) + w, static_cast<long>(s.clipX) + s.clipW) - 1);
    box->y2 = static_cast<int>(std::min<long>(static_cast<long>(y) + h, static_cast<long>(s.clipY) + s.clipH) - 1);
    // Corners that cross mean no overlap; the box has been written by then, so its values count
    // only when the result is true.
    return box->x1 <= box->x2 && box->y1 <= box->y2;
}

void putCursor(int x, int y, int ox, int oy) {
    const DrawState& s = g_graphics.current;
    putEsc("*p");
    // With x 100, a drawing origin of 20 and a region origin of 75, the printer is sent 45.
    putDecimal(static_cast<long>(x) + s.originX - ox);
    putPrnStr("x");
    putDecimal(static_cast<long>(y) + s.originY - oy);
    putPrnStr("Y");
}

// Needs 0 <= c0 <= c1, with the leftmost dot in a byte's high bit. Columns 3 to 12 take bytes 0
// and 1 with masks 0x1F and 0xF8. When both ends share a byte, front and back are the same element
// and both masks apply: columns 2 to 5 leave 0x3C.
void maskedSpan(const uint8_t* row, int c0, int c1, std::vector<uint8_t>& out) {
    const int b0 = c0 / 8, b1 = c1 / 8;
    out.assign(row + b0, row + b1 + 1);
    out.front() &= static_cast<uint8_t>(0xFF >> (c0 % 8));
    out.back() &= static_cast<uint8_t>(0xFF << (7 - c1 % 8));
}

} // namespace qel
