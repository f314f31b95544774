// The PostScript Level 1 and Level 2 page drivers: page drawing turned into a PostScript program
// with glyph bitmaps defined once per job (while the printer's memory holds them) in fonts, and
// text shown as strings of those fonts.
#pragma once

#include "render/drivers/page_driver.h"

namespace qel {

// Fills the table with the driver of the language level (1 or 2).
void bindPsDriver(PageDriverOps* ops, int level);

} // namespace qel
