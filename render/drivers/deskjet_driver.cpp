#include "render/drivers/deskjet_driver.h"

#include "base/johab_literal.h"
#include "render/drivers/pcl_raster_driver.h"
#include "render/drivers/raster_coders.h"
#include "render/paper_sizes.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace qel {

using namespace literals;

namespace {

constexpr int kDeskJetDpi = 300;
constexpr int kMaxInkPlanes = 4;

// A paper the printers take: its kind, its page size command and the left margin in dots of the
// black, the three-colour and the four-ink model (0: that model refuses the paper).
struct DeskJetPaper {
    int kind;
    const char* sizeCommand;
    std::array<int, 3> leftMargin;
};

constexpr DeskJetPaper kPapers[] = {
    {3, "\x1b&l26A", {60, 40, 40}}, // A4
    {4, "\x1b&l2A", {75, 75, 75}},  // Letter
    {5, "\x1b&l45A", {0, 0, 40}},   // B5
    {7, "\x1b&l3A", {75, 75, 75}},  // Legal
};

struct DeskJetDriver {
    DeskJetModel model = kDeskJetBlack;
    std::array<DeltaRowSeed, kMaxInkPlanes> seeds;
    std::array<std::vector<uint8_t>, kMaxInkPlanes> inks; // the four-ink model's split row
    std::vector<uint8_t> coded;
    long pendingBlank = 0; // blank rows not yet sent as one move down
};

std::array<DeskJetDriver, 3> s_drivers;

DeskJetDriver& driverOf(void* ctx) {
    return *static_cast<DeskJetDriver*>(ctx);
}

void deskJetBeginJob(void* ctx, PageDriverJob* job) {
    DeskJetDriver& d = driverOf(ctx);
    const auto model = static_cast<std::size_t>(d.model);
    const DeskJetPaper* paper = std::find_if(std::begin(kPapers), std::end(kPapers), [&](const DeskJetPaper& p) {
        return p.kind == job->paperKind && p.leftMargin[model] != 0;
    });
    if (paper == std::end(kPapers)) {
        std::snprintf(job->message.data(), job->message.size(), "%s", "프린터가 지원하지 않는 용지입니다."_jh);
        return;
    }
    job->message[0] = 0;
    job->dpiX = job->dpiY = kDeskJetDpi;
    job->landscape = 0;
    job->copies = 1; // the job control repeats the output for each copy
    job->planes = d.model == kDeskJetBlack ? 1 : 3;
    job->lineGroup = 1;
    job->marginLeft = paper->leftMargin[model];
    job->marginRight = 0;
    job->marginTop = d.model == kDeskJetFourInk ? 10 : 20;
    job->marginBottom = 0;
    // Rows are never wider than the paper: each seed is made that wide once for the job.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(paperSizes[static_cast<std::size_t>(paper->kind)].width) * kDeskJetDpi / 1800 + 8) /
        8;
    for (DeltaRowSeed& seed : d.seeds)
        seed.reset(rowBytes);
    d.pendingBlank = 0;

    putPrnText("\x1b"
               "E\x1b*t300R");
    putPrnText(paper->sizeCommand);
    switch (d.model) {
    case kDeskJetBlack:
        putPrnText("\x1b*b3M\x1b*r1A");
        break;
    case kDeskJetColour:
        putPrnText("\x1b*b3M\x1b*r3U\x1b*b0S\x1b*r1A");
        break;
    case kDeskJetFourInk:
        putPrnText("\x1b&l0E\x1b*p0x0Y\x1b*b3M\x1b*r-4U\x1b*b0S\x1b*r1A");
        break;
    }
}

// The printer clears its seed rows when it ejects a page (white colour rows are all ones, so a
// seed kept from the last page would print them black), so each seed starts from zero here too.
void deskJetBeginPage(void* ctx) {
    DeskJetDriver& d = driverOf(ctx);
    for (DeltaRowSeed& seed : d.seeds)
        seed.clear();
    d.pendingBlank = 0;
    putPrnText("\x1b&l0E\x1b*p0x0Y");
}

void deskJetEndPage(void*) {
    putPrnByte('\f');
}

// One escape sequence carrying the planes' rows in order, each coded against its own seed: every
// plane's length ends in "v", the last one's in "W".
void putPlaneRows(DeskJetDriver& d, const uint8_t* const* rows, int count, std::size_t rowBytes) {
    putPrnText("\x1b*b");
    for (int p = 0; p < count; ++p) {
        d.coded.clear();
        d.seeds[static_cast<std::size_t>(p)].encode(rows[p], rowBytes, d.coded);
        char length[24];
        std::snprintf(length, sizeof length, "%zu%c", d.coded.size(), p + 1 < count ? 'v' : 'W');
        putPrnText(length);
        putPrnData(d.coded);
    }
}

void blackRow(DeskJetDriver& d, const uint8_t* row, std::size_t rowBytes) {
    d.coded.clear();
    d.seeds[0].encode(row, rowBytes, d.coded);
    const bool inked = std::any_of(row, row + rowBytes, [](uint8_t b) { return b != 0; });
    if (!inked && d.coded.empty()) {
        ++d.pendingBlank;
        return;
    }
    if (d.pendingBlank > 0) {
        putPrnEscNum("*p+", d.pendingBlank, 'Y');
        d.pendingBlank = 0;
    }
    putPrnEscNum("*b", static_cast<long>(d.coded.size()), 'W');
    putPrnData(d.coded);
}

// Band planes hold 1 where a colour is absent (white sets all three); plane 2 takes cyan, plane 1
// magenta and plane 0 yellow, and black replaces the three together.
void fourInkRow(DeskJetDriver& d, const uint8_t* const* planes, std::size_t rowBytes) {
    for (std::vector<uint8_t>& ink : d.inks)
        ink.resize(rowBytes);
    for (std::size_t i = 0; i < rowBytes; ++i) {
        const uint8_t a = static_cast<uint8_t>(~planes[2][i]);
        const uint8_t b = planes[1][i];
        const uint8_t c = planes[0][i];
        const uint8_t k = a & ~b & ~c;
        d.inks[0][i] = k;
        d.inks[1][i] = ~k & a;
        d.inks[2][i] = ~b & ~k;
        d.inks[3][i] = ~k & ~c;
    }
    const uint8_t* rows[kMaxInkPlanes] = {d.inks[0].data(), d.inks[1].data(), d.inks[2].data(), d.inks[3].data()};
    putPlaneRows(d, rows, kMaxInkPlanes, rowBytes);
}

void deskJetImage(void* ctx, int, int, uint8_t* const* planes, int width, int height) {
    DeskJetDriver& d = driverOf(ctx);
    const int needed = d.model == kDeskJetBlack ? 1 : 3;
    if (width <= 0 || std::any_of(planes, planes + needed, [](const uint8_t* p) { return p == nullptr; }))
        return;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::size_t at = rowBytes * static_cast<std::size_t>(y);
        const uint8_t* rows[3] = {};
        for (int p = 0; p < needed; ++p)
            rows[p] = planes[p] + at;
        switch (d.model) {
        case kDeskJetBlack:
            blackRow(d, rows[0], rowBytes);
            break;
        case kDeskJetColour: {
            const uint8_t* order[3] = {rows[2], rows[1], rows[0]};
            putPlaneRows(d, order, 3, rowBytes);
            break;
        }
        case kDeskJetFourInk:
            fourInkRow(d, rows, rowBytes);
            break;
        }
    }
}

} // namespace

void bindDeskJetDriver(PageDriverOps* ops, DeskJetModel model) {
    DeskJetDriver& d = s_drivers[static_cast<std::size_t>(model)];
    d = DeskJetDriver{};
    d.model = model;
    fillRasterDriverOps(ops, &d, deskJetBeginJob, deskJetBeginPage, deskJetEndPage, deskJetImage);
}

} // namespace qel
