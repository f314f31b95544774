#include "render/drivers/ps_driver.h"

#include "base/fd_io.h"
#include "base/file_system.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qel {

namespace {

constexpr int kMaxGlyphSlots = 2048;
// PostScript strings hold at most 65535 bytes; bitmaps go out in strips of half that.
constexpr int kStripBytes = 32768;
// Hexadecimal data is broken into lines of this many bytes, so that no line passes the 255
// characters that document-structure readers accept.
constexpr int kHexBytesPerLine = 64;

constexpr const char* kProlog[] = {
    "/S {",
    "\tsave",
    "} def",
    "/R {",
    "\trestore",
    "} def",
    "/G {",
    "\tcolorTable exch get setgray",
    "} def",
    "/L {",
    "\t/posY2 exch def",
    "\t/posX2 exch def",
    "\t/posY1 exch def",
    "\t/posX1 exch def",
    "\tnewpath",
    "\tposX1 72 mul devRes div posY1 neg pageHeight add 72 mul devRes div moveto",
    "\tposX2 72 mul devRes div posY2 neg pageHeight add 72 mul devRes div lineto",
    "\t0 setlinewidth",
    "\tstroke",
    "} def",
    "/I {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY 1 [bitSizeX 0 0 negBitSizeY 0 0] {imageData} image",
    "\tgrestore",
    "} def",
    "/J {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/clipY2 exch def",
    "\t/clipX2 exch def",
    "\t/clipY1 exch def",
    "\t/clipX1 exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tnewpath",
    "\tclipX1 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div moveto",
    "\tclipX2 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX2 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX1 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclosepath",
    "\tclip",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY 1 [bitSizeX 0 0 negBitSizeY 0 0] {imageData} image",
    "\tgrestore",
    "} def",
    "/M {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {imageData} imagemask",
    "\tgrestore",
    "} def",
    "/N {",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/imageData exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/clipY2 exch def",
    "\t/clipX2 exch def",
    "\t/clipY1 exch def",
    "\t/clipX1 exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tnewpath",
    "\tclipX1 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div moveto",
    "\tclipX2 72 mul devRes div clipY1 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX2 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclipX1 72 mul devRes div clipY2 neg pageHeight add 72 mul devRes div lineto",
    "\tclosepath",
    "\tclip",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {imageData} imagemask",
    "\tgrestore",
    "} def",
    "/C {",
    "\t/charImage exch def",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\t/charNum exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tcacheMemory charNum [bitSizeX bitSizeY charImage] put",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {charImage} imagemask",
    "\tgrestore",
    "} def",
    "/D {",
    "\t/charNum exch def",
    "\t/posY exch def",
    "\t/posX exch def",
    "\tcacheMemory charNum get",
    "\taload pop",
    "\t/charImage exch def",
    "\t/bitSizeY exch def",
    "\t/bitSizeX exch def",
    "\t/negBitSizeY bitSizeY neg def",
    "\tgsave",
    "\tposX 72 mul devRes div posY neg pageHeight add 72 mul devRes div translate",
    "\tbitSizeX 72 mul devRes div bitSizeY 72 mul devRes div scale",
    "\tbitSizeX bitSizeY true [bitSizeX 0 0 negBitSizeY 0 0] {charImage} imagemask",
    "\tgrestore",
    "} def",
    "/colorTable 0.00 0.11 0.59 0.70 0.30 0.41 0.89 1.00 8 array astore def",
    "/BEGINEPSFFILE{%def",
    "  /QELXsave save def",
    "  /QELXdiccount1 countdictstack def",
    "  /QELXcount1 count 1 sub def",
    "  0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash",
    "  newpath",
    "  /showpage {} def",
    "  /letter {} def",
    "  /legal {} def",
    "} bind def",
    "/ENDEPSFFILE{%def",
    "  count QELXcount1 sub {pop} repeat",
    "  countdictstack QELXdiccount1 sub {end} repeat",
    "  QELXsave restore",
    "} bind def",
};

using GlyphIdentity = std::array<uint8_t, 7>;

uint64_t packIdentity(const GlyphIdentity& identity) {
    uint64_t packed = 0;
    for (uint8_t byte : identity)
        packed = packed << 8 | byte;
    return packed;
}

struct PsDriver {
    int level = 1;
    int dpi = 300;
    int memoryKb = 512;
    bool landscape = false;
    int copies = 1;
    int grey = -1; // the last index sent with "G"; -1 none
    int capacity = 1;
    int count = 0;
    int newest = 0;
    long sizeLimit = 0;
    std::vector<GlyphIdentity> slots;
    std::unordered_map<uint64_t, int> slotOf; // the filled slots by their glyph's identity
    int pageWidthDots = 0;                    // the logical page, as drawn
    int pageHeightDots = 0;
    int paperWidthDots = 0; // the sheet, upright
    int paperHeightDots = 0;
    int pages = 0;
    // What the bytes of the output are, as the header's document data comment tells them: the
    // comment is written before any picture is known and made truer in place when an embedded
    // picture brings other bytes.
    int dataKind = 0;           // kDataClean7Bit, kDataClean8Bit or kDataBinary
    uint64_t dataCommentAt = 0; // where the comment's value lies in the output
};

// The kinds of bytes the document data comment names, from the narrowest. Clean 7-bit data is
// printable ASCII with tabs, line and page breaks; clean 8-bit data adds the bytes from 128 on.
enum DataKind : int { kDataClean7Bit = 0, kDataClean8Bit = 1, kDataBinary = 2 };
// The comment's values, all as long as the first so that a value can replace another in place.
constexpr const char* kDataKindNames[] = {"Clean7Bit", "Clean8Bit", "Binary   "};
constexpr const char* kDataComment = "%%DocumentData: ";

int dataKindOf(const uint8_t* bytes, std::size_t n) {
    int kind = kDataClean7Bit;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x80)
            kind = std::max<int>(kind, kDataClean8Bit);
        else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F)
            return kDataBinary;
    }
    return kind;
}

// Each language level has its own driver state, so binding one leaves the other's alone.
PsDriver s_levelOneDriver;
PsDriver s_levelTwoDriver;

PsDriver& driverOf(void* ctx) {
    return *static_cast<PsDriver*>(ctx);
}

void putText(const char* text) {
    putPrnStr(text);
}

void putNum(long value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    putPrnStr(buffer);
}

void putLine(const char* text) {
    putPrnStr(text);
    putPrnStr("\n");
}

// Points of a dot count at the driver's resolution, with four decimals where needed.
void putPoints(const PsDriver& d, long dots) {
    char buffer[32];
    const long scaled = dots * 72 * 10000 / d.dpi;
    if (scaled % 10000 == 0)
        std::snprintf(buffer, sizeof buffer, "%ld", scaled / 10000);
    else
        std::snprintf(buffer, sizeof buffer, "%ld.%04ld", scaled / 10000, scaled % 10000);
    putPrnStr(buffer);
}

void putHex(const uint8_t* bytes, long n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "<";
    text.reserve(static_cast<std::size_t>(n * 2 + n / kHexBytesPerLine + 4));
    for (long i = 0; i < n; ++i) {
        if (i % kHexBytesPerLine == 0)
            text += '\n';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    text += "\n>";
    putText(text.c_str());
}

void parseOptions(PsDriver& d, const char* text, int length) {
    static constexpr int kResolutions[] = {300, 600, 1200, 400};
    static constexpr int kMemories[] = {128, 256, 512, 1024, 2048, 4096, 8192};
    d.dpi = 300;
    d.memoryKb = 512;
    for (int i = 0; i < length && text[i] != 0; ++i) {
        if (text[i] != '-' || i + 1 >= length)
            continue;
        const char letter = text[i + 1];
        if (letter != 'r' && letter != 'm') {
            ++i;
            continue;
        }
        if (i + 2 >= length)
            break;
        const int digit = text[i + 2] - '0';
        if (letter == 'r' && digit >= 0 && digit < 4)
            d.dpi = kResolutions[digit];
        if (letter == 'm' && digit >= 0 && digit < 7)
            d.memoryKb = kMemories[digit];
        i += 2;
    }
}

void setGrey(PsDriver& d, int colour) {
    const int index = ((colour % 8) + 8) % 8;
    if (index == d.grey)
        return;
    putNum(index);
    putLine(" G");
    d.grey = index;
}

void putLandscapeTurn(const PsDriver& d) {
    if (!d.landscape)
        return;
    putLine("pageHeight 72 mul devRes div 0 translate");
    putLine("90 rotate");
}

void putCacheArray(const PsDriver& d) {
    putText("/cacheMemory ");
    putNum(d.capacity);
    putLine(" array def");
}

void emptyGlyphCache(PsDriver& d) {
    d.count = 0;
    d.newest = d.capacity - 1;
    d.slotOf.clear();
}

// Level 1 has no garbage collector: the glyph strings are given back by restoring the save made
// before the array, after which the array is made anew. The restore also resets the graphics state,
// so the page's turn is made again and the grey must be sent again.
void restartGlyphArray(PsDriver& d) {
    putLine("restore");
    putLine("save");
    putCacheArray(d);
    emptyGlyphCache(d);
    d.grey = -1;
    putLandscapeTurn(d);
}

void psKind(void*, int* kind) {
    *kind = kBoundDirect;
}

void psBeginJob(void* ctx, PageDriverJob* job) {
    PsDriver& d = driverOf(ctx);
    parseOptions(d, job->message.data(), job->optionLength);
    job->dpiX = job->dpiY = d.dpi;
    job->planes = 1;
    job->lineGroup = 1;
    job->marginLeft = job->marginRight = job->marginTop = job->marginBottom = 0;
    job->originX = job->originY = 0;
    d.landscape = job->landscape != 0;
    d.copies = std::max(job->copies, 1);
    d.paperWidthDots = (job->paperWidth * d.dpi + 900) / 1800;
    d.paperHeightDots = (job->paperLength * d.dpi + 900) / 1800;
    d.pageWidthDots = d.landscape ? d.paperHeightDots : d.paperWidthDots;
    d.pageHeightDots = d.landscape ? d.paperWidthDots : d.paperHeightDots;
    d.pages = 0;

    const long w = static_cast<long>(d.dpi) * 14 / 72;
    long slotCost = (w + 1) * ((w + 8) / 8);
    if (d.level == 1)
        slotCost *= 2;
    d.capacity = static_cast<int>(std::clamp<long>(static_cast<long>(d.memoryKb) * 1024 / slotCost, 1, kMaxGlyphSlots));
    const long side = static_cast<long>(d.dpi) * 16 / 72 + 1;
    d.sizeLimit = side * side;
    d.slots.assign(static_cast<std::size_t>(d.capacity), GlyphIdentity{});

    // A page shows glyphs that earlier pages defined, so the pages cannot be taken apart: the
    // program does not claim the page independence of a conforming document ("%!PS-Adobe-3.0"),
    // and spoolers and viewers keep its pages together and in order. The structure comments
    // still say where the pages begin.
    putLine("%!");
    putLine("%%Creator: QEL/X");
    if (d.level == 2)
        putLine("%%LanguageLevel: 2");
    putText("%%BoundingBox: 0 0 ");
    putNum((static_cast<long>(d.paperWidthDots) * 72 + d.dpi - 1) / d.dpi);
    putText(" ");
    putNum((static_cast<long>(d.paperHeightDots) * 72 + d.dpi - 1) / d.dpi);
    putText("\n");
    putLine(d.landscape ? "%%Orientation: Landscape" : "%%Orientation: Portrait");
    putLine("%%Pages: (atend)");
    putText(kDataComment);
    d.dataKind = kDataClean7Bit;
    d.dataCommentAt = prnStreamPosition();
    putLine(kDataKindNames[kDataClean7Bit]);
    putLine("%%EndComments");
    putLine("%%BeginProlog");
    for (const char* line : kProlog)
        putLine(line);
    putLine("%%EndProlog");
    putLine("%%BeginSetup");
    putLine("save");
    putText("/devRes ");
    putNum(d.dpi);
    putLine(" def");
    putText("/pageHeight ");
    putNum(d.pageHeightDots);
    putLine(" def");
    // Written in Level 1 syntax so that a Level 1 interpreter skips it.
    putText("/setpagedevice where {pop 1 dict dup /PageSize [");
    putPoints(d, d.paperWidthDots);
    putText(" ");
    putPoints(d, d.paperHeightDots);
    putLine("] put setpagedevice} if");
    if (d.copies > 1) {
        putText("/#copies ");
        putNum(d.copies);
        putLine(" def");
    }
    if (d.level == 1)
        putLine("save");
    putCacheArray(d);
    putLine("%%EndSetup");
    emptyGlyphCache(d);
    d.grey = -1;
    job->message[0] = 0;
}

void psEndJob(void* ctx) {
    PsDriver& d = driverOf(ctx);
    putLine("%%Trailer");
    putLine("restore");
    if (d.level == 1)
        putLine("restore");
    putText("%%Pages: ");
    putNum(d.pages);
    putText("\n");
    putLine("%%EOF");
}

// The glyph array lives outside the pages: a glyph defined on one page is shown by its slot on
// every later one, until the slot is reused (Level 2) or the array restarts (Level 1).
void psBeginPage(void* ctx) {
    PsDriver& d = driverOf(ctx);
    ++d.pages;
    putText("%%Page: ");
    putNum(d.pages);
    putText(" ");
    putNum(d.pages);
    putText("\n");
    // showpage resets the graphics state, grey included.
    d.grey = -1;
    putLandscapeTurn(d);
}

void psEndPage(void*) {
    putLine("showpage");
}

void psLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    setGrey(driverOf(ctx), colour);
    putNum(x1);
    putText(" ");
    putNum(y1);
    putText(" ");
    putNum(x2);
    putText(" ");
    putNum(y2);
    putLine(" L");
}

// One bitmap operator call: the inside form, or the clipped form with the clip corners first.
void putBitmapOp(int x, int y, const uint8_t* rows, int width, int height, bool clipped, const int clip[4],
                 const char* inside, const char* crossing) {
    putText("S ");
    if (clipped) {
        for (int i = 0; i < 4; ++i) {
            putNum(clip[i]);
            putText(" ");
        }
    }
    putNum(x);
    putText(" ");
    putNum(y);
    putText(" ");
    putHex(rows, static_cast<long>((width + 7) / 8) * height);
    putText(" ");
    putNum(width);
    putText(" ");
    putNum(height);
    putText(" ");
    putText(clipped ? crossing : inside);
    putLine(" R");
}

int stripRows(int width) {
    return std::max(kStripBytes / std::max((width + 7) / 8, 1), 1);
}

// A bitmap in strips that keep every string within the interpreter's limit.
void putBitmapStrips(int x, int y, const uint8_t* rows, int width, int height, bool clipped, const int clip[4],
                     const char* inside, const char* crossing) {
    const int rowBytes = (width + 7) / 8;
    const int step = stripRows(width);
    for (int first = 0; first < height; first += step) {
        const int n = std::min(step, height - first);
        putBitmapOp(x, y + first, rows + static_cast<long>(first) * rowBytes, width, n, clipped, clip, inside,
                    crossing);
    }
}

bool clipOf(int x, int y, int width, int height, int clip[4]) {
    getDriverClip(&clip[0], &clip[1], &clip[2], &clip[3]);
    return x < clip[0] || y < clip[1] || x + width - 1 > clip[2] || y + height - 1 > clip[3];
}

void psBits(void* ctx, int x, int y, const uint8_t* rows, int width, int height, int colour) {
    if (width <= 0 || height <= 0 || !rows)
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    setGrey(driverOf(ctx), colour);
    putBitmapStrips(x, y, rows, width, height, clipped, clip, "M", "N");
}

void psImage(void* ctx, int x, int y, uint8_t* const* planes, int width, int height) {
    if (width <= 0 || height <= 0 || !planes || !planes[0])
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    setGrey(driverOf(ctx), 0);
    putBitmapStrips(x, y, planes[0], width, height, clipped, clip, "I", "J");
}

int psGlyphByCode(void*, int, int, const GlyphId*, int) {
    return 0;
}

int findGlyph(const PsDriver& d, const GlyphIdentity& identity) {
    const auto found = d.slotOf.find(packIdentity(identity));
    return found == d.slotOf.end() ? -1 : found->second;
}

int storeGlyph(PsDriver& d, const GlyphIdentity& identity) {
    if (d.level == 1 && d.count >= d.capacity)
        restartGlyphArray(d);
    d.newest = (d.newest + 1) % d.capacity;
    GlyphIdentity& slot = d.slots[static_cast<std::size_t>(d.newest)];
    if (d.count == d.capacity)
        d.slotOf.erase(packIdentity(slot)); // the oldest glyph gives up its slot
    d.count = std::min(d.count + 1, d.capacity);
    slot = identity;
    d.slotOf[packIdentity(identity)] = d.newest;
    return d.newest;
}

void psGlyphImage(void* ctx, const GlyphId* id, int x, int y, const uint8_t* rows, int width, int height, int colour) {
    PsDriver& d = driverOf(ctx);
    if (width <= 0 || height <= 0 || !rows)
        return;
    if (static_cast<long>(width) * height > d.sizeLimit) {
        const int clip[4] = {};
        setGrey(d, colour);
        putBitmapStrips(x, y, rows, width, height, false, clip, "M", "N");
        return;
    }
    const GlyphIdentity identity = id->identity();
    int slot = findGlyph(d, identity);
    if (slot >= 0) {
        setGrey(d, colour);
        putNum(x);
        putText(" ");
        putNum(y);
        putText(" ");
        putNum(slot);
        putLine(" D");
        return;
    }
    // A Level 1 restart resets the grey, so the slot is taken before the grey is sent.
    slot = storeGlyph(d, identity);
    setGrey(d, colour);
    putNum(slot);
    putText(" ");
    putNum(x);
    putText(" ");
    putNum(y);
    putText(" ");
    putNum(width);
    putText(" ");
    putNum(height);
    putText(" ");
    putHex(rows, static_cast<long>((width + 7) / 8) * height);
    putLine(" C");
}

// A number for the interpreter, in points when given dots, without the locale's say.
void putDecimal(double value) {
    char buffer[48];
    const auto made = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 4);
    *made.ptr = '\0';
    putPrnStr(buffer);
}

void putDotsAsPoints(const PsDriver& d, long dots) {
    putDecimal(static_cast<double>(dots) * 72.0 / d.dpi);
}

// Widens the document data comment to cover bytes of the kind, where the output can still be
// changed.
void noteDataKind(PsDriver& d, int kind) {
    if (kind <= d.dataKind)
        return;
    const std::string_view name = kDataKindNames[kind];
    if (overwritePrnStream(d.dataCommentAt, reinterpret_cast<const uint8_t*>(name.data()), name.size()))
        d.dataKind = kind;
}

// Copies the EPS file into the page between the prolog's BEGINEPSFFILE and ENDEPSFFILE, which
// keep the page's state from what it does: clipped to the placement's clip, its bounding box moved
// to the placement's rectangle and scaled to fill it.
bool psEmbedEps(void* ctx, const EpsPlacement* eps) {
    PsDriver& d = driverOf(ctx);
    const double boxWidth = eps->urx - eps->llx;
    const double boxHeight = eps->ury - eps->lly;
    if (!(boxWidth > 0 && boxHeight > 0))
        return false;
    const int fd = openFile(eps->path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    putLine("BEGINEPSFFILE");
    const long top = d.pageHeightDots;
    const auto putCorner = [&](long x, long y, const char* op) {
        putDotsAsPoints(d, x);
        putText(" ");
        putDotsAsPoints(d, top - y);
        putText(" ");
        putLine(op);
    };
    putLine("newpath");
    putCorner(eps->clipX1, eps->clipY1, "moveto");
    putCorner(eps->clipX2 + 1L, eps->clipY1, "lineto");
    putCorner(eps->clipX2 + 1L, eps->clipY2 + 1L, "lineto");
    putCorner(eps->clipX1, eps->clipY2 + 1L, "lineto");
    putLine("closepath clip newpath");
    putCorner(eps->x, static_cast<long>(eps->y) + eps->height, "translate");
    putDotsAsPoints(d, eps->width);
    putText(" ");
    putDecimal(boxWidth);
    putText(" div ");
    putDotsAsPoints(d, eps->height);
    putText(" ");
    putDecimal(boxHeight);
    putLine(" div scale");
    putDecimal(-eps->llx);
    putText(" ");
    putDecimal(-eps->lly);
    putLine(" translate");
    putLine("%%BeginDocument: picture.eps");
    std::array<uint8_t, 16384> buffer;
    int last = '\n';
    bool readFine = true;
    for (;;) {
        const long n = readFd(fd, buffer.data(), buffer.size());
        if (n <= 0) {
            readFine = n == 0;
            break;
        }
        noteDataKind(d, dataKindOf(buffer.data(), static_cast<std::size_t>(n)));
        putPrnBytes(buffer.data(), static_cast<int>(n));
        last = buffer[static_cast<std::size_t>(n - 1)];
    }
    closeFd(fd);
    if (last != '\n' && last != '\r')
        putText("\n");
    putLine("%%EndDocument");
    putLine("ENDEPSFFILE");
    return readFine;
}

} // namespace

void bindPsDriver(PageDriverOps* ops, int level) {
    PsDriver& d = level == 2 ? s_levelTwoDriver : s_levelOneDriver;
    d = PsDriver{};
    d.level = level == 2 ? 2 : 1;
    fillPageDriverOps(ops, &d,
                      {.kind = psKind,
                       .beginJob = psBeginJob,
                       .endJob = psEndJob,
                       .beginPage = psBeginPage,
                       .endPage = psEndPage,
                       .line = psLine,
                       .bits = psBits,
                       .image = psImage,
                       .glyphByCode = psGlyphByCode,
                       .glyphImage = psGlyphImage,
                       .embedEps = psEmbedEps});
}

} // namespace qel
