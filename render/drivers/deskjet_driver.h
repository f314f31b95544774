// The ink-jet drivers at 300 dpi: black ("dj500.pds"), three colour planes ("dj500c.pds") and
// black with three colours ("dj560.pds"), every plane delta-row coded against a seed of its own.
#pragma once

#include "render/drivers/page_driver.h"

namespace qel {

enum DeskJetModel : int { kDeskJetBlack = 0, kDeskJetColour = 1, kDeskJetFourInk = 2 };

void bindDeskJetDriver(PageDriverOps* ops, DeskJetModel model);

} // namespace qel
