// The PCL 4 drivers at 300 dots per inch: small glyphs downloaded into bitmap soft fonts, bitmaps as
// raster rows, lines and dots as rules. The portrait-only printer cannot turn pages; the other
// one is told the orientation and turns them itself.
#pragma once

#include "render/print/out_device.h"

namespace qel {

// Fills the device table; `turnsPages` tells the printer the orientation and turns landscape pages.
void bindPcl4Driver(OutDeviceOps* table, bool turnsPages);

} // namespace qel
