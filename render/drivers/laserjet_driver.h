// The LaserJet III (300 dots per inch) and LaserJet 4 (600) drivers: glyphs downloaded into bitmap
// soft fonts, sized raster rows that skip blank rows, rules in black and white, sloped lines in
// HP-GL/2; both turn landscape pages themselves.
#pragma once

#include "render/print/out_device.h"

namespace qel {

// Fills the device table for the model, 3 or 4.
void bindLaserJetDriver(OutDeviceOps* table, int model);

} // namespace qel
