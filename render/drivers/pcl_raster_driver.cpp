/*
 * Prints pages as 300 dpi raster rows, sent either plain or delta-coded against the row before.
 * Beginning a job reads the margins from the option text, sizes the seed row and sets up the
 * printer; each page then clears the seed, and the image callback sends its rows in the order they
 * arrive. The callback ignores its position arguments, so bands must come from the top down. The
 * output helpers and the table filler have external linkage, so other drivers can share them.
 */
#include "render/drivers/pcl_raster_driver.h"

#include "render/drivers/raster_coders.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <cstdio>

namespace qel {

namespace {

constexpr int kPclRasterDpi = 300;
constexpr int kDefaultMargin = 50;

struct PclRasterDriver {
    bool delta = false;
    DeltaRowSeed seed;
    std::vector<uint8_t> coded;
};

PclRasterDriver s_rawDriver;
PclRasterDriver s_deltaDriver;

PclRasterDriver& driverOf(void* ctx) {
    return *static_cast<PclRasterDriver*>(ctx);
}

// The margin after the first occurrence of `letter` in the option text: its decimal digits up to
// the first other character (none gives 0), or the default when the letter does not occur.
int marginOption(std::string_view options, char letter) {
    const std::size_t at = options.find(letter);
    if (at == std::string_view::npos)
        return kDefaultMargin;
    long value = 0;
    // The cap is applied at every digit, so a long run of digits cannot overflow: value * 10 stays
    // within ten million.
    for (std::size_t i = at + 1; i < options.size() && options[i] >= '0' && options[i] <= '9'; ++i)
        value = std::min(value * 10 + (options[i] - '0'), 1000000L);
    return static_cast<int>(value);
}

void rasterBeginJob(void* ctx, PageDriverJob* job) {
    PclRasterDriver& d = driverOf(ctx);
    std::string_view options(job->message.data(), static_cast<std::size_t>(job->optionLength));
    options = options.substr(0, options.find('\0'));
    job->marginLeft = marginOption(options, 'l');
    job->marginRight = marginOption(options, 'r');
    job->marginTop = marginOption(options, 't');
    job->marginBottom = marginOption(options, 'b');
    // The options are a view into this same buffer, so it may be cleared only after all four
    // margins are read.
    job->message[0] = 0;
    job->dpiX = job->dpiY = kPclRasterDpi;
    job->landscape = 0;
    job->planes = 1;
    job->lineGroup = 1;
    // A row is never wider than the paper: the seed is made that wide once for the job.
    d.seed.reset((static_cast<std::size_t>(std::max(job->paperWidth, 0)) * kPclRasterDpi / 1800 + 8) / 8);
    putPrnText("\x1b"
               "E\x1b*t300R");
    putPrnEscNum("&l", job->copies, 'X');
    putPrnText(d.delta ? "\x1b*b3M" : "\x1b*b0M");
    putPrnText("\x1b*r1A");
}

// The printer clears its seed row when it ejects a page, so the seed starts from zero on every
// page here too.
void rasterBeginPage(void* ctx) {
    driverOf(ctx).seed.clear();
    putPrnText("\x1b&l0E\x1b*p0x0Y");
}

void rasterEndPage(void*) {
    putPrnByte('\f');
}

void rasterImage(void* ctx, int, int, uint8_t* const* planes, int width, int height) {
    PclRasterDriver& d = driverOf(ctx);
    if (!planes[0] || width <= 0)
        return;
    // Rows are taken as packed, with no padding beyond the last byte: a width of 2401 gives a
    // stride of 301 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = planes[0] + rowBytes * static_cast<std::size_t>(y);
        if (!d.delta) {
            putPrnEscNum("*b", static_cast<long>(rowBytes), 'W');
            putPrnBytes(row, static_cast<int>(rowBytes));
            continue;
        }
        // The command states the byte count ahead of the data, so the row is coded in full first.
        // The seed carries over from one band to the next within a page.
        d.coded.clear();
        d.seed.encode(row, rowBytes, d.coded);
        putPrnEscNum("*b", static_cast<long>(d.coded.size()), 'W');
        putPrnData(d.coded);
    }
}

void bandKind(void*, int* kind) {
    *kind = kBoundBand;
}

// Answers 1 without sending anything, so text reaches the paper only as dots already in the band
// image.
int glyphHandled(void*, int, int, const GlyphId*, int) {
    return 1;
}

} // namespace

void fillRasterDriverOps(PageDriverOps* ops, void* ctx, void (*beginJob)(void*, PageDriverJob*),
                         void (*beginPage)(void*), void (*endPage)(void*),
                         void (*image)(void*, int, int, uint8_t* const*, int, int)) {
    fillPageDriverOps(ops, ctx,
                      {.kind = bandKind,
                       .beginJob = beginJob,
                       .beginPage = beginPage,
                       .endPage = endPage,
                       .image = image,
                       .glyphByCode = glyphHandled});
}

void putPrnText(std::string_view text) {
    putPrnBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void putPrnData(const std::vector<uint8_t>& data) {
    putPrnBytes(data.data(), static_cast<int>(data.size()));
}

// The prefix "*b" with 300 and 'W' sends ESC*b300W. The buffer has room for a 64-bit number with
// its sign and closing null.
void putPrnEscNum(std::string_view prefix, long number, char terminator) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", number);
    putPrnByte(0x1B);
    putPrnText(prefix);
    putPrnText(digits);
    putPrnByte(static_cast<uint8_t>(terminator));
}

// Each mode has its own static state, so binding one leaves the other alone. Binding the same mode
// again drops its seed, and a job must begin before rows are sent.
void bindPclRasterDriver(PageDriverOps* ops, bool delta) {
    PclRasterDriver& d = delta ? s_deltaDriver : s_rawDriver;
    d = PclRasterDriver{};
    d.delta = delta;
    fillRasterDriverOps(ops, &d, rasterBeginJob, rasterBeginPage, rasterEndPage, rasterImage);
}

} // namespace qel
