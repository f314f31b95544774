#include "render/drivers/pcl5_driver.h"

#include "base/byte_order.h"
#include "base/johab_literal.h"
#include "render/drivers/raster_coders.h"
#include "render/paper_sizes.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr char kEsc = 0x1B;
constexpr int kCodesPerFont = 96;
constexpr int kFirstCode = 32;
// A glyph becomes a soft-font character when its definition fits the one command that downloads
// it: the command carries at most 32767 bytes, the 16-byte descriptor and the compressed dots, and
// the descriptor holds sides of up to 16384 dots. Any other glyph goes out as raster graphics on
// every use.
constexpr long kMaxDownloadBytes = 32767;
constexpr int kMaxCharSide = 16384;
constexpr int kCharDescriptorBytes = 16;
constexpr int kMaxRunByte = 255;
constexpr int kWhite = 7;

// One paper of the printer: its page size code and, in 300-dot units, the left offset of the
// logical page and the printable width and length, upright and turned.
struct PaperRow {
    int kind;
    int code;
    int offset[2]; // [0] portrait, [1] landscape
    int width[2];
    int length[2];
};

constexpr PaperRow kPapers[] = {
    {3, 26, {71, 59}, {2338, 3389}, {3507, 2480}},
    {4, 2, {75, 60}, {2400, 3180}, {3300, 2550}},
    {7, 3, {75, 60}, {2400, 4080}, {4200, 2550}},
    {8, 27, {71, 59}, {3365, 4842}, {4960, 3507}},
};

// The paper row of a job. The job control hands A3 over as a paper of the user's size with A3's
// measures, so that size takes the A3 row; other user sizes have none.
const PaperRow* findPaper(int kind, int width, int length) {
    constexpr int kA3 = 8;
    if (kind == 0 && width == paperSizes[kA3].width && length == paperSizes[kA3].length)
        kind = kA3;
    for (const PaperRow& row : kPapers)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

using GlyphIdentity = std::array<uint8_t, 7>;

uint64_t packIdentity(const GlyphIdentity& identity) {
    uint64_t packed = 0;
    for (uint8_t byte : identity)
        packed = packed << 8 | byte;
    return packed;
}

struct Rect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;

    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    bool operator==(const Rect&) const = default;
};

struct Pcl5Driver {
    bool enhanced = false;
    int scale = 1; // device dots per 300-dot unit
    int fonts = 12;
    // What the printer is known to be set to; -1 (or false) when it is not known.
    bool cursorKnown = false;
    int cursorX = 0, cursorY = 0;
    int transparency = -1;
    int pattern = -1;
    int font = -1;
    bool windowSet = false; // an HP-GL/2 window is in force
    Rect window;
    // The soft-font glyph cache: the identity each slot holds, the newest slot and the filled count.
    std::vector<GlyphIdentity> slots;
    std::unordered_map<uint64_t, int> slotOf;
    int newest = 0;
    int count = 0;
    DeltaRowSeed seed;
    int method = 3;              // the raster compression method in force
    std::string out;             // the command being built
    std::vector<uint8_t> coded;  // one compressed row or glyph
    std::vector<uint8_t> packed; // one row run-length coded
    std::vector<uint8_t> pixels; // a clipped, inverted or cleaned copy of a bitmap
};

Pcl5Driver s_pcl5Driver;
Pcl5Driver s_pcl5eDriver;

Pcl5Driver& driverOf(void* ctx) {
    return *static_cast<Pcl5Driver*>(ctx);
}

void flush(Pcl5Driver& d) {
    putPrnBytes(reinterpret_cast<const uint8_t*>(d.out.data()), static_cast<int>(d.out.size()));
    d.out.clear();
}

void addNum(std::string& out, long value) {
    out += std::to_string(value);
}

// ESC, the text and a number, then the closing letters: the shape of most PCL commands.
void addCommand(std::string& out, const char* text, long value, const char* end) {
    out += kEsc;
    out += text;
    addNum(out, value);
    out += end;
}

void addBytes(std::string& out, const uint8_t* bytes, std::size_t n) {
    out.append(reinterpret_cast<const char*>(bytes), n);
}

void addFontHeader(const Pcl5Driver& d, std::string& out) {
    std::array<uint8_t, 68> header{};
    const std::size_t size = d.enhanced ? 68 : 64;
    header[1] = static_cast<uint8_t>(size);
    header[2] = d.enhanced ? 20 : 0; // the header format
    header[8] = 4;                   // cell width and height 1024
    header[10] = 4;
    header[37] = kFirstCode; // the first and last character codes
    header[39] = 0x7F;
    if (d.enhanced) {
        storeBe16(header.data() + 64, 600); // the x and y resolution
        storeBe16(header.data() + 66, 600);
    }
    addCommand(out, ")s", static_cast<long>(size), "W");
    addBytes(out, header.data(), size);
}

void forgetPrinterState(Pcl5Driver& d) {
    d.cursorKnown = false;
    d.transparency = -1;
    d.pattern = -1;
    d.font = -1;
    d.windowSet = false;
}

void pclKind(void*, int* kind) {
    *kind = kBoundDirect;
}

void pclBeginJob(void* ctx, PageDriverJob* job) {
    Pcl5Driver& d = driverOf(ctx);
    const PaperRow* paper = findPaper(job->paperKind, job->paperWidth, job->paperLength);
    if (!paper) {
        const char* message = "프린터가 지원하지 않는 용지입니다."_jh;
        job->message.fill(0);
        std::strncpy(job->message.data(), message, job->message.size() - 1);
        return;
    }
    const int turn = job->landscape != 0 ? 1 : 0;
    const int width = paper->width[turn], length = paper->length[turn];
    job->dpiX = job->dpiY = 300 * d.scale;
    job->planes = 1;
    job->lineGroup = 1;
    job->marginLeft = job->marginRight = paper->offset[turn] * d.scale;
    job->marginTop = job->marginBottom = 0;
    job->originX = paper->offset[turn] * d.scale;
    job->originY = 0;
    const int copies = std::max(job->copies, 1);

    forgetPrinterState(d);
    // Each raster graphic is coded against one seed row, sized once to the widest row of the job:
    // the page either way round, at the device's resolution.
    const int paperDots =
        std::max((job->paperWidth * job->dpiX + 900) / 1800, (job->paperLength * job->dpiY + 900) / 1800);
    const int widestDots = std::max({width * d.scale, length * d.scale, paperDots});
    d.seed.reset(static_cast<std::size_t>(widestDots + 7) / 8);

    std::string& out = d.out;
    out += kEsc;
    out += 'E';
    for (int f = 0; f < d.fonts; ++f) {
        addCommand(out, "*c", f, "D");
        addFontHeader(d, out);
    }
    d.slots.assign(static_cast<std::size_t>(d.fonts * kCodesPerFont), GlyphIdentity{});
    d.slotOf.clear();
    d.count = 0;
    d.newest = static_cast<int>(d.slots.size()) - 1;

    addCommand(out, "*t", 300 * d.scale, "R");
    if (d.enhanced)
        addCommand(out, "&u", 600, "D");
    addCommand(out, "&l", paper->code, "A");
    addCommand(out, "&l", turn, "O");
    addCommand(out, "&l", 0, "E");
    addCommand(out, "&l", copies, "X");
    addCommand(out, "*r", 0, "F");
    addCommand(out, "*b", 3, "M");
    d.method = 3;
    addCommand(out, "*v", 1, "O");
    addCommand(out, "*p", 0, "x0Y");

    // The HP-GL/2 picture frame covers the printable area (in decipoints); user units are device
    // dots from its top left corner, y growing downwards.
    addCommand(out, "*c", (width * 24 + 5) / 10, "x");
    addNum(out, (length * 24 + 5) / 10);
    out += "y0T";
    addCommand(out, "%", 1, "B");
    out += "INTR0IR0,100,100,0SC0,";
    addNum(out, width * d.scale);
    out += ",0,";
    addNum(out, length * d.scale);
    out += "PW0";
    addCommand(out, "%", 1, "A");
    addCommand(out, "*p", 0, "x0Y");
    flush(d);
    job->message.fill(0);
}

void pclEndJob(void* ctx) {
    forgetPrinterState(driverOf(ctx));
}

void pclBeginPage(void*) {}

// The form feed leaves the printer's cursor at the top of the next page, wherever the driver had
// put it.
void pclEndPage(void* ctx) {
    Pcl5Driver& d = driverOf(ctx);
    putPrnByte(0x0C);
    d.cursorKnown = false;
}

void moveTo(Pcl5Driver& d, int x, int y) {
    const bool sameX = d.cursorKnown && x == d.cursorX;
    const bool sameY = d.cursorKnown && y == d.cursorY;
    if (sameX && sameY)
        return;
    if (sameY) {
        addCommand(d.out, "*p", x, "X");
    } else if (sameX) {
        addCommand(d.out, "*p", y, "Y");
    } else {
        addCommand(d.out, "*p", x, "x");
        addNum(d.out, y);
        d.out += 'Y';
    }
    d.cursorKnown = true;
    d.cursorX = x;
    d.cursorY = y;
}

// 1 opaque, 0 transparent.
void setTransparency(Pcl5Driver& d, int transparency) {
    if (transparency == d.transparency)
        return;
    addCommand(d.out, "*v", transparency, "N");
    d.transparency = transparency;
}

// White for colour 7, black for every other colour.
void setPattern(Pcl5Driver& d, int colour) {
    const int pattern = colour == kWhite ? 7 : 0;
    if (pattern == d.pattern)
        return;
    addCommand(d.out, "*v", pattern == 7 ? 1 : 0, "T");
    d.pattern = pattern;
}

// Rows of (w + 7) / 8 bytes as one raster graphic at (x, y). Each row goes coded against the one
// before it (method 3), which suits text and line art, or run-length coded (method 2), which suits
// a shade's dots and a dithered picture's noise, whichever is shorter; the method is changed only
// where that saves more than the command that changes it. A row becomes the seed of the next in
// either method.
void putRaster(Pcl5Driver& d, int x, int y, const uint8_t* rows, int w, int h) {
    constexpr std::size_t kMethodCommandBytes = 5; // ESC * b 2 M
    const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
    moveTo(d, x, y);
    addCommand(d.out, "*r", 1, "A");
    d.seed.clear();
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = rows + static_cast<std::size_t>(r) * rowBytes;
        d.coded.clear();
        d.seed.encode(row, rowBytes, d.coded);
        d.packed.clear();
        packBitsEncode(row, rowBytes, d.packed);
        const std::size_t inForce = d.method == 3 ? d.coded.size() : d.packed.size();
        const std::size_t other = d.method == 3 ? d.packed.size() : d.coded.size();
        if (other + kMethodCommandBytes < inForce) {
            d.method = d.method == 3 ? 2 : 3;
            addCommand(d.out, "*b", d.method, "M");
        }
        const std::vector<uint8_t>& chosen = d.method == 3 ? d.coded : d.packed;
        addCommand(d.out, "*b", static_cast<long>(chosen.size()), "W");
        addBytes(d.out, chosen.data(), chosen.size());
        if (d.out.size() >= 65536)
            flush(d);
    }
    d.cursorY = y + h;
    d.out += kEsc;
    d.out += "*rB";
    flush(d);
}

// Copies the part of a w x h bitmap at (x, y) that lies inside the clip rectangle into the
// driver's pixel buffer, its first kept dot the top bit of a row's first byte and the bits past
// the width cleared; inverted when asked. False when no part lies inside.
bool clipBitmap(Pcl5Driver& d, int& x, int& y, const uint8_t* rows, int& w, int& h, bool invert) {
    Rect clip;
    getDriverClip(&clip.x1, &clip.y1, &clip.x2, &clip.y2);
    const int left = std::max(x, clip.x1), right = std::min(x + w - 1, clip.x2);
    const int top = std::max(y, clip.y1), bottom = std::min(y + h - 1, clip.y2);
    if (left > right || top > bottom)
        return false;
    const std::size_t srcBytes = static_cast<std::size_t>(w + 7) / 8;
    const int keptW = right - left + 1, keptH = bottom - top + 1;
    const std::size_t keptBytes = static_cast<std::size_t>(keptW + 7) / 8;
    const std::size_t skip = static_cast<std::size_t>(left - x);
    const std::size_t first = skip / 8;
    const int shift = static_cast<int>(skip % 8);
    const uint8_t lastMask = static_cast<uint8_t>(0xFF << ((8 - keptW % 8) % 8));
    d.pixels.assign(keptBytes * static_cast<std::size_t>(keptH), 0);
    for (int r = 0; r < keptH; ++r) {
        const uint8_t* src = rows + static_cast<std::size_t>(top - y + r) * srcBytes;
        uint8_t* dst = d.pixels.data() + static_cast<std::size_t>(r) * keptBytes;
        for (std::size_t j = 0; j < keptBytes; ++j) {
            const std::size_t k = first + j;
            unsigned value = static_cast<unsigned>(src[k]) << shift;
            if (shift != 0 && k + 1 < srcBytes)
                value |= src[k + 1] >> (8 - shift);
            dst[j] = static_cast<uint8_t>(invert ? ~value : value);
        }
        dst[keptBytes - 1] &= lastMask;
    }
    x = left;
    y = top;
    w = keptW;
    h = keptH;
    return true;
}

void pclLine(void* ctx, int x1, int y1, int x2, int y2, int colour) {
    Pcl5Driver& d = driverOf(ctx);
    Rect clip;
    getDriverClip(&clip.x1, &clip.y1, &clip.x2, &clip.y2);
    addCommand(d.out, "%", 1, "B");
    // A line that leaves the clip rectangle needs it as the window; one inside it is drawn whole
    // by any window holding both its ends, and otherwise the window in force is lifted.
    if (!clip.contains(x1, y1) || !clip.contains(x2, y2)) {
        if (!d.windowSet || !(d.window == clip)) {
            d.out += "IW";
            for (const int value : {clip.x1, clip.y1, clip.x2}) {
                addNum(d.out, value);
                d.out += ',';
            }
            addNum(d.out, clip.y2);
            d.windowSet = true;
            d.window = clip;
        }
    } else if (d.windowSet && (!d.window.contains(x1, y1) || !d.window.contains(x2, y2))) {
        d.out += "IW;";
        d.windowSet = false;
    }
    d.out += colour == kWhite ? "SP0" : "SP1";
    d.out += "PU";
    addNum(d.out, x1);
    d.out += ',';
    addNum(d.out, y1);
    d.out += "PD";
    addNum(d.out, x2);
    d.out += ',';
    addNum(d.out, y2);
    addCommand(d.out, "%", 0, "A");
    flush(d);
}

void pclBits(void* ctx, int x, int y, const uint8_t* rows, int w, int h, int colour) {
    Pcl5Driver& d = driverOf(ctx);
    if (!rows || w <= 0 || h <= 0 || !clipBitmap(d, x, y, rows, w, h, false))
        return;
    setTransparency(d, 0);
    setPattern(d, colour);
    putRaster(d, x, y, d.pixels.data(), w, h);
}

// Images carry 1 for white: the printer's raster carries 1 for black, and the white dots are
// painted too.
void pclImage(void* ctx, int x, int y, uint8_t* const* planes, int w, int h) {
    Pcl5Driver& d = driverOf(ctx);
    if (!planes || !planes[0] || w <= 0 || h <= 0 || !clipBitmap(d, x, y, planes[0], w, h, true))
        return;
    setTransparency(d, 1);
    setPattern(d, 0);
    putRaster(d, x, y, d.pixels.data(), w, h);
}

int pclGlyphByCode(void*, int, int, const GlyphId*, int) {
    return 0;
}

// The run lengths of one glyph row, white first, each at most 255: a longer run goes on after a
// run of 0 dots of the other colour.
void addRuns(const uint8_t* row, int w, std::vector<uint8_t>& out) {
    const auto addRun = [&](int run) {
        for (; run > kMaxRunByte; run -= kMaxRunByte) {
            out.push_back(kMaxRunByte);
            out.push_back(0);
        }
        out.push_back(static_cast<uint8_t>(run));
    };
    int colour = 0;
    int run = 0;
    for (int x = 0; x < w; ++x) {
        const int dot = (row[x / 8] >> (7 - x % 8)) & 1;
        if (dot != colour) {
            addRun(run);
            colour = dot;
            run = 0;
        }
        ++run;
    }
    addRun(run);
}

// Class 2 compression: each distinct row once, after a byte counting the equal rows that follow
// it (at most 255).
void compressGlyph(const uint8_t* rows, int w, int h, std::vector<uint8_t>& out) {
    const std::size_t rowBytes = static_cast<std::size_t>(w + 7) / 8;
    const auto rowAt = [&](int r) { return rows + static_cast<std::size_t>(r) * rowBytes; };
    out.clear();
    for (int r = 0; r < h;) {
        int repeats = 0;
        while (r + 1 + repeats < h && repeats < kMaxRunByte &&
               std::memcmp(rowAt(r + 1 + repeats), rowAt(r), rowBytes) == 0)
            ++repeats;
        out.push_back(static_cast<uint8_t>(repeats));
        addRuns(rowAt(r), w, out);
        r += repeats + 1;
    }
}

// The slot a glyph was downloaded into; -1 when it is not in the cache.
int findGlyphSlot(const Pcl5Driver& d, const GlyphIdentity& identity) {
    const auto found = d.slotOf.find(packIdentity(identity));
    return found == d.slotOf.end() ? -1 : found->second;
}

// A slot for a new glyph: the one after the newest, the oldest glyph giving it up when all are
// filled.
int takeGlyphSlot(Pcl5Driver& d, const GlyphIdentity& identity) {
    const int slotCount = static_cast<int>(d.slots.size());
    d.newest = (d.newest + 1) % slotCount;
    GlyphIdentity& slot = d.slots[static_cast<std::size_t>(d.newest)];
    if (d.count == slotCount)
        d.slotOf.erase(packIdentity(slot));
    d.count = std::min(d.count + 1, slotCount);
    slot = identity;
    d.slotOf[packIdentity(identity)] = d.newest;
    return d.newest;
}

// The class 2 character descriptor: format 4, 14 bytes of descriptor, offsets and advance 0.
void addCharDescriptor(std::string& out, int w, int h) {
    std::array<uint8_t, kCharDescriptorBytes> descriptor{4, 0, 14, 2};
    storeBe16(descriptor.data() + 10, static_cast<uint16_t>(w));
    storeBe16(descriptor.data() + 12, static_cast<uint16_t>(h));
    addBytes(out, descriptor.data(), descriptor.size());
}

void pclGlyphImage(void* ctx, const GlyphId* id, int x, int y, const uint8_t* rows, int w, int h, int colour) {
    Pcl5Driver& d = driverOf(ctx);
    if (!id || !rows || w <= 0 || h <= 0 || d.slots.empty())
        return;
    setTransparency(d, 0);
    setPattern(d, colour);
    const GlyphIdentity identity = id->identity();
    int slot = findGlyphSlot(d, identity);
    if (slot < 0) {
        if (w > kMaxCharSide || h > kMaxCharSide) {
            putRaster(d, x, y, rows, w, h);
            return;
        }
        compressGlyph(rows, w, h, d.coded);
        const long download = kCharDescriptorBytes + static_cast<long>(d.coded.size());
        if (download > kMaxDownloadBytes) {
            putRaster(d, x, y, rows, w, h);
            return;
        }
        slot = takeGlyphSlot(d, identity);
        addCommand(d.out, "*c", slot / kCodesPerFont, "D");
        addCommand(d.out, "*c", slot % kCodesPerFont + kFirstCode, "E");
        addCommand(d.out, "(s", download, "W");
        addCharDescriptor(d.out, w, h);
        addBytes(d.out, d.coded.data(), d.coded.size());
    }
    const int fontId = slot / kCodesPerFont;
    const int code = slot % kCodesPerFont + kFirstCode;
    moveTo(d, x, y);
    if (fontId != d.font) {
        addCommand(d.out, "(", fontId, "X");
        d.font = fontId;
    }
    d.out += static_cast<char>(code);
    flush(d);
}

} // namespace

void bindPcl5Driver(PageDriverOps* ops, bool enhanced) {
    Pcl5Driver& d = enhanced ? s_pcl5eDriver : s_pcl5Driver;
    d = Pcl5Driver{};
    d.enhanced = enhanced;
    d.scale = enhanced ? 2 : 1;
    d.fonts = enhanced ? 10 : 12;
    fillPageDriverOps(ops, &d,
                      {.kind = pclKind,
                       .beginJob = pclBeginJob,
                       .endJob = pclEndJob,
                       .beginPage = pclBeginPage,
                       .endPage = pclEndPage,
                       .line = pclLine,
                       .bits = pclBits,
                       .image = pclImage,
                       .glyphByCode = pclGlyphByCode,
                       .glyphImage = pclGlyphImage});
}

} // namespace qel
