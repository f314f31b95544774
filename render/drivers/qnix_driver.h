// The QNIX page printer driver: fills the device operations itself but takes only finished raster
// (it sits behind the band device) and sends inverted PackBits rows at 300 or 600 dpi.
#pragma once

#include "render/print/out_device.h"

namespace qel {

OutDeviceOps qnixDeviceOps();

} // namespace qel
