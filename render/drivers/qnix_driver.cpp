/*
 * Turns a print job into escape sequences and coded raster rows for one printer. Begin job settles
 * the resolution, tells the caller the printable area and writes the setup commands; after that
 * each page is a fixed opening sequence, its image rows and a form feed. The row buffers sit in
 * one static object that making the operations resets, so only one job can use them at a time.
 */
#include "render/drivers/qnix_driver.h"

#include "render/drivers/pcl_raster_driver.h"
#include "render/drivers/raster_coders.h"

#include <vector>

namespace qel {

namespace {

constexpr int kBaseDpi = 300;
// The printer's four margins: 12.5 mm.
constexpr int kMarginTenthsMm = 125;

struct QnixDriver {
    std::vector<uint8_t> inverted;
    std::vector<uint8_t> coded;
};

QnixDriver s_qnix;

// The option block "X", n, "X", m asks for n x 300 dpi across and m x 300 down.
void readResolutions(const PrnJob* job, int* dpiX, int* dpiY) {
    *dpiX = *dpiY = kBaseDpi;
    // A missing, shorter or differently marked block leaves 300 x 300 in force.
    const uint8_t* o = job->options;
    if (o && job->optionLength >= 4 && o[0] == 'X' && o[2] == 'X') {
        *dpiX = o[1] * kBaseDpi;
        *dpiY = o[3] * kBaseDpi;
    }
}

// Dividing by 1800 takes the units as 1/1800 inch, and adding 900 rounds to the nearest dot: 14882
// units at 300 dpi are 2480.33, giving 2480.
long dotsOf(long units, int dpi) {
    return (units * dpi + 900) / 1800;
}

const char* qnixBeginJob(void*, const PrnJob* job, PrnCaps* caps) {
    int dpiX = 0, dpiY = 0;
    readResolutions(job, &dpiX, &dpiY);
    // The refusal comes before the caps are filled or a byte is sent. The option bytes 2 and 2
    // pass as 600 dpi; 1 and 2 do not, as the two directions differ.
    if (dpiX != dpiY || (dpiX != kBaseDpi && dpiX != 2 * kBaseDpi))
        return "Illigal Resolution";
    // An inch is 254 tenths of a millimetre, and 127 rounds to nearest: 148 dots at 300 dpi, 295
    // at 600.
    const int margin = (dpiX * kMarginTenthsMm + 127) / 254;
    caps->dpiX = dpiX;
    caps->dpiY = dpiY;
    caps->planes = 1;
    caps->lineGroup = 1;
    caps->copiesByDevice = 1;
    caps->landscapeByDevice = 0;
    caps->originX = margin;
    caps->originY = margin;
    caps->printableWidth = static_cast<int32_t>(dotsOf(job->paperWidth, dpiX) - 2 * margin);
    caps->printableHeight = static_cast<int32_t>(dotsOf(job->paperLength, dpiY) - 2 * margin);
    putPrnText("\x1bS");
    putPrnEscNum("}", dpiX, 'R');
    putPrnEscNum("[", job->copies, 'N');
    putPrnText("\x1b}2M");
    return nullptr;
}

void qnixEndJob(void*) {
    putPrnText("\x1bS");
}

void qnixBeginPage(void*) {
    putPrnText("\x1b[0X\x1b[0Y");
}

int qnixEndPage(void*) {
    putPrnByte('\f');
    return 1;
}

// The printer takes 1 for white: every row is inverted before it is coded.
void qnixPutImage(void*, int, int, const Bitmap* bitmap) {
    // The position arguments go unused: rows reach the printer in the order of the calls.
    const uint8_t* plane = bitmap ? bitmapPlane(bitmap, 0) : nullptr;
    if (!plane || bitmap->width <= 0)
        return;
    QnixDriver& d = s_qnix;
    const std::size_t rowBytes = (static_cast<std::size_t>(bitmap->width) + 7) / 8;
    const std::size_t stride = static_cast<std::size_t>(bitmap->bytesPerRow);
    // A stride below the row's own bytes would make the loop read into the next row.
    if (stride < rowBytes)
        return;
    d.inverted.resize(rowBytes);
    for (int y = 0; y < bitmap->height; ++y) {
        const uint8_t* row = plane + stride * static_cast<std::size_t>(y);
        // The padding bits of the last byte are inverted as well, so zero padding goes out as
        // white.
        for (std::size_t i = 0; i < rowBytes; ++i)
            d.inverted[i] = static_cast<uint8_t>(~row[i]);
        // The coder appends, so the previous row must be dropped first. The row is coded whole
        // before anything is sent because its command carries the coded length.
        d.coded.clear();
        packBitsEncode(d.inverted.data(), rowBytes, d.coded);
        putPrnEscNum("}", static_cast<long>(d.coded.size()), 'I');
        putPrnData(d.coded);
    }
}

bool qnixIsRectVisible(void*, int, int, int, int) {
    return true;
}

} // namespace

OutDeviceOps qnixDeviceOps() {
    s_qnix = QnixDriver{};
    OutDeviceOps ops;
    ops.beginJob = qnixBeginJob;
    ops.endJob = qnixEndJob;
    ops.beginPage = qnixBeginPage;
    ops.endPage = qnixEndPage;
    ops.putImage = qnixPutImage;
    ops.isRectVisible = qnixIsRectVisible;
    return ops;
}

} // namespace qel
