#include "render/drivers/ps_driver.h"
#include "render/drivers/ps_driver_internal.h"
#include "render/drivers/ps_prolog.h"

#include "base/fd_io.h"
#include "base/file_system.h"
#include "render/drivers/raster_coders.h"
#include "render/print/fax_tiff.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace qel {

namespace {

using namespace qel::postscript;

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

    // A glyph's procedure is defined once per job, on the page that first shows it, and later pages
    // show it again through its font. Such a page needs the definitions of earlier pages, so the
    // program does not claim the page independence of a conforming document ("%!PS-Adobe-3.0").
    // Every definition stands apart from the drawing between "%%BeginResource" and
    // "%%EndResource" comments and draws nothing; so does the making of the composite font, which
    // is made again in the section of every page that makes or follows the dropping of a font. A
    // spooler printing pages k to m sends the prolog, the set-up, every such section of the pages
    // before k in their order, and pages k to m; each page selects the composite font and its grey
    // itself. Making the fonts anew ("restore" and "save") and dropping a font ("undefinefont"),
    // both outside any section, only give memory back, so a range printed without them comes out
    // the same where the printer's memory holds the glyphs of the sections sent.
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
    for (const char* line : psPrologLines())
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
    putLine("MS");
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
    putLine("save");
    putLine("%%EndSetup");
    forgetGlyphs(d);
    d.runs.clear();
    d.pending.clear();
    d.pendingFonts.clear();
    d.fontsMade = 0;
    d.grey = -1;
    job->message[0] = 0;
}

void psEndJob(void* ctx) {
    PsDriver& d = driverOf(ctx);
    putLine("%%Trailer");
    putLine("restore");
    putLine("restore");
    putText("%%Pages: ");
    putNum(d.pages);
    putText("\n");
    putLine("%%EOF");
}

// The fonts live outside the pages: a glyph defined on one page is shown through its font on every
// later one, until the fonts are made anew.
void psBeginPage(void* ctx) {
    PsDriver& d = driverOf(ctx);
    ++d.pages;
    putText("%%Page: ");
    putNum(d.pages);
    putText(" ");
    putNum(d.pages);
    putText("\n");
    // showpage resets the graphics state, grey included; and each page selects its font itself, so
    // that it can be printed without the pages before it.
    d.grey = -1;
    d.compositeSelected = false;
    putLandscapeTurn(d);
}

void psEndPage(void* ctx) {
    flushText(driverOf(ctx));
    putLine("showpage");
}

void psLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    flushText(driverOf(ctx));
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
void putBitmapOp(const PsDriver& d, int x, int y, const uint8_t* rows, int width, int height, bool clipped,
                 const int clip[4], const char* inside, const char* crossing) {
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
    const char* decoder = "";
    if (d.level == 2)
        decoder = putLevel2Bitmap(rows, width, height);
    else
        putHex(rows, static_cast<long>((width + 7) / 8) * height);
    putText(" ");
    putNum(width);
    putText(" ");
    putNum(height);
    putText(decoder);
    putText(" ");
    putText(clipped ? crossing : inside);
    putLine(" R");
}

int stripRows(int width) {
    return std::max(kStripBytes / std::max((width + 7) / 8, 1), 1);
}

// A bitmap in strips that keep every string within the interpreter's limit.
void putBitmapStrips(const PsDriver& d, int x, int y, const uint8_t* rows, int width, int height, bool clipped,
                     const int clip[4], const char* inside, const char* crossing) {
    const int rowBytes = (width + 7) / 8;
    const int step = stripRows(width);
    for (int first = 0; first < height; first += step) {
        const int n = std::min(step, height - first);
        putBitmapOp(d, x, y + first, rows + static_cast<long>(first) * rowBytes, width, n, clipped, clip, inside,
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
    flushText(driverOf(ctx));
    setGrey(driverOf(ctx), colour);
    putBitmapStrips(driverOf(ctx), x, y, rows, width, height, clipped, clip, "M", "N");
}

void psImage(void* ctx, int x, int y, uint8_t* const* planes, int width, int height) {
    if (width <= 0 || height <= 0 || !planes || !planes[0])
        return;
    int clip[4];
    const bool clipped = clipOf(x, y, width, height, clip);
    flushText(driverOf(ctx));
    setGrey(driverOf(ctx), 0);
    putBitmapStrips(driverOf(ctx), x, y, planes[0], width, height, clipped, clip, "I", "J");
}

int psGlyphByCode(void*, int, int, const GlyphId*, int) {
    return 0;
}

void psGlyphImage(void* ctx, const GlyphId* id, int x, int y, const uint8_t* rows, int width, int height, int colour) {
    PsDriver& d = driverOf(ctx);
    if (width <= 0 || height <= 0 || !rows)
        return;
    if (static_cast<long>(width) * height > d.sizeLimit) {
        const int clip[4] = {};
        flushText(d);
        setGrey(d, colour);
        putBitmapStrips(d, x, y, rows, width, height, false, clip, "M", "N");
        return;
    }
    // The pen: the bitmap lies `left` columns right of it and its top row `top` rows above it.
    const int left = id->xOffset, top = id->yOffset;
    const int penX = x - left, penY = y + top;
    const int grey = ((colour % 8) + 8) % 8;
    const uint64_t identity = packIdentity(id->identity());
    const auto found = d.placeOf.find(identity);
    GlyphPlace* place = nullptr;
    if (found != d.placeOf.end()) {
        place = &found->second;
    } else {
        place = &placeGlyph(d, identity);
        place->pending = static_cast<int>(d.pending.size());
        PendingGlyph glyph;
        glyph.place = place;
        glyph.width = width;
        glyph.height = height;
        glyph.left = left;
        glyph.top = top;
        glyph.bits.assign(rows, rows + static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height));
        d.pending.push_back(std::move(glyph));
    }
    if (d.runs.empty() || d.runs.back().penY != penY || d.runs.back().grey != grey)
        d.runs.push_back({grey, penY, {}});
    d.runs.back().glyphs.push_back({place, penX});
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
    const int fd = openRegularFile(eps->path);
    if (fd < 0)
        return false;
    flushText(d);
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
