/*
 * Drives a colour raster printer by turning three-plane band images into four inks, sent line by
 * line. bindBjc600Driver clears the shared buffers and installs the callbacks; the job start sends
 * the setup and resolution commands, bjcImage the raster data, and the page and job ends their
 * closing bytes. The inks and the coded row live in s_bjc, so their storage is reused from row to
 * row.
 */
#include "render/drivers/bjc600_driver.h"

#include "render/drivers/pcl_raster_driver.h"
#include "render/drivers/raster_coders.h"
#include "render/print/out_device.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qel {

namespace {

// Reset, then the print and feed modes the printer needs before raster data.
constexpr uint8_t kStartBytes[] = {0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F, 0x1B, 0x28, 0x61,
                                   0x01, 0x00, 0x01, 0x1B, 0x28, 0x62, 0x01, 0x00, 0x01};
// The raster resolution command, ending in the dots per inch as a 16-bit number, high byte first.
constexpr uint8_t kResolutionHigh[] = {0x1B, 0x28, 0x64, 0x02, 0x00, 0x01, 0x68};
constexpr uint8_t kResolutionLow[] = {0x1B, 0x28, 0x64, 0x02, 0x00, 0x00, 0xB4};
constexpr uint8_t kEndBytes[] = {0x1B, 0x28, 0x61, 0x01, 0x00, 0x00, 0x1B, 0x28, 0x62, 0x01, 0x00, 0x00, 0x1B, 0x40};
// Moves the paper on by one raster line.
constexpr uint8_t kLineAdvance[] = {0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x01};

constexpr int kColours = 4;
constexpr char kColourLetters[kColours] = {'C', 'M', 'Y', 'K'};

struct Bjc600Driver {
    std::array<std::vector<uint8_t>, kColours> inks;
    std::vector<uint8_t> coded;
};

Bjc600Driver s_bjc;

void bjcBeginJob(void*, PageDriverJob* job) {
    // The option text is read before message[0] is cleared below; a first letter other than 'h',
    // or no option, selects 180 dpi.
    const bool high = job->optionLength > 0 && job->message[0] == 'h';
    job->message[0] = 0;
    // Must agree with the resolution command sent at the end of this function, which the same flag
    // selects.
    job->dpiX = job->dpiY = high ? 360 : 180;
    job->landscape = 0;
    job->copies = 1;
    job->planes = 3;
    job->lineGroup = 1;
    job->marginLeft = 40;
    job->marginRight = 0;
    job->marginTop = 40;
    job->marginBottom = 0;
    putPrnBytes(kStartBytes, sizeof kStartBytes);
    if (high)
        putPrnBytes(kResolutionHigh, sizeof kResolutionHigh);
    else
        putPrnBytes(kResolutionLow, sizeof kResolutionLow);
}

void bjcEndJob(void*) {
    putPrnBytes(kEndBytes, sizeof kEndBytes);
}

void bjcEndPage(void*) {
    putPrnByte('\f');
}

// Band planes hold 0 where a colour's ink goes: plane 2 takes cyan, plane 1 magenta, plane 0
// yellow, and black replaces the three together.
void bjcImage(void*, int, int, uint8_t* const* planes, int width, int height) {
    // Nothing is sent in this case, not even the line advances.
    if (width <= 0 || !planes[0] || !planes[1] || !planes[2])
        return;
    Bjc600Driver& d = s_bjc;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (std::vector<uint8_t>& ink : d.inks)
        ink.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
        const std::size_t at = rowBytes * static_cast<std::size_t>(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const uint8_t p2 = planes[2][at + i], p1 = planes[1][at + i], p0 = planes[0][at + i];
            // Inverting turns the planes' 0 bits into ink bits. Where all three are 0, k is 1 and
            // the other inks are masked off, so only black prints; where p2 and p1 are 0 and p0 is
            // 1, cyan and magenta print together.
            const uint8_t k = static_cast<uint8_t>(~p2 & ~p1 & ~p0);
            d.inks[0][i] = static_cast<uint8_t>(~p2 & ~k);
            d.inks[1][i] = static_cast<uint8_t>(~p1 & ~k);
            d.inks[2][i] = static_cast<uint8_t>(~p0 & ~k);
            d.inks[3][i] = k;
        }
        for (int c = 0; c < kColours; ++c) {
            const std::vector<uint8_t>& ink = d.inks[static_cast<std::size_t>(c)];
            // A colour without ink on this line is left out, but the line advance below is still
            // sent, so blank lines keep their height.
            if (std::all_of(ink.begin(), ink.end(), [](uint8_t b) { return b == 0; }))
                continue;
            d.coded.clear();
            packBitsEncode(ink.data(), ink.size(), d.coded);
            // The length goes out low byte first: 300 coded bytes make 301, sent as 0x2D, 0x01.
            const std::size_t length = d.coded.size() + 1; // the colour letter counts
            const uint8_t head[] = {0x1B,
                                    0x28,
                                    0x41,
                                    static_cast<uint8_t>(length & 0xFF),
                                    static_cast<uint8_t>(length >> 8 & 0xFF),
                                    static_cast<uint8_t>(kColourLetters[c])};
            putPrnBytes(head, sizeof head);
            putPrnData(d.coded);
            // Returns to the start of the line so that the next colour prints over the same one;
            // the paper moves only after all four.
            putPrnByte('\r');
        }
        putPrnBytes(kLineAdvance, sizeof kLineAdvance);
    }
}

} // namespace

void bindBjc600Driver(PageDriverOps* ops) {
    s_bjc = Bjc600Driver{};
    fillRasterDriverOps(ops, nullptr, bjcBeginJob, nullptr, bjcEndPage, bjcImage);
    // Set after the shared fill, which takes no end-of-job callback among its arguments here.
    ops->endJob = bjcEndJob;
}

} // namespace qel
