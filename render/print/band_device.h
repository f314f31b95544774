// The band device: stands in front of a device that only takes finished raster, lets the page be
// drawn once per band into one band bitmap within the memory limit, and hands each band on; turns
// landscape pages in strips when the inner device cannot.
#pragma once

#include "render/print/out_device.h"

#include <cstdint>

namespace qel {

// The band bitmap's memory limit in bytes, divided over the planes.
inline constexpr int kBandBytes = 524288;

struct BandState {
    OutDeviceOps inner;
    PrnJob job;
    PrnCaps caps; // as reported to the caller
    int planes = 1;
    int originX = 0, originY = 0; // of the inner device
    int width = 0, height = 0;    // printable W and H of the inner device
    int lineGroup = 1;            // rows per raster unit; turning makes it a multiple of 8
    int deviceGroup = 1;          // the inner device's own group: a page's last band is cut to it
    bool rotate = false;
    int x0 = 0, y0 = 0;       // page origin
    int pageW = 0, pageH = 0; // logical page
    Bitmap* band = nullptr;
    int bandW = 0, bandH = 0;
    int bx = 0, by = 0; // band position on the logical page
    int dx = 0, dy = 0;
    int progress = 0, total = 0, advance = 1;
};

// One per program: the band device stands in front of the one printer a running job writes to.
extern BandState g_band;
void resetBandDevice();

// Fills the table with the band device's operations; its inner device is g_outDevice.inner.
void initBandDevice(OutDeviceOps* table);

} // namespace qel
