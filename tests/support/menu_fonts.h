// Menu fonts for tests that only need font names and numbers (document files, styles): a fresh
// font manager whose every language has a base family drawn by the procedural test driver, so
// that any name registered as a menu font is accepted and shares the base family's glyphs.
#pragma once

#include "render/fonts/font_manager.h"

namespace qel::test {

// A fresh font manager with the base families installed; no menu font is registered yet.
void installMenuFonts();
// Leaves the font globals empty.
void clearMenuFonts();

} // namespace qel::test
