// The PCL 5 (300 dots per inch) and PCL 5e (600 dots per inch) page drivers: lines in HP-GL/2,
// bitmaps as delta-row raster graphics, small glyphs downloaded once per job into bitmap soft
// fonts and printed as one character byte, large glyphs as raster graphics.
#pragma once

#include "render/drivers/page_driver.h"

namespace qel {

// Fills the table with the PCL 5 driver, or the PCL 5e driver when `enhanced`.
void bindPcl5Driver(PageDriverOps* ops, bool enhanced);

} // namespace qel
