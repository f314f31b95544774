// The colour bubble-jet driver ("bjc600.pds"): each raster line split into cyan, magenta, yellow
// and black, every inked colour sent PackBits-coded in one command frame, at 180 or 360 dpi.
#pragma once

#include "render/drivers/page_driver.h"

namespace qel {

void bindBjc600Driver(PageDriverOps* ops);

} // namespace qel
