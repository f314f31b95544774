#include "core/char_shape_cond.h"

namespace qel {

void resetShapeCond(CharShapeCond& cond) {
    cond.onBits = 0;
    cond.offBits = 0;
    CharShape& shape = cond.shape;
    shape.size = kAnySize;
    shape.fonts.fill(kAnyByte);
    shape.widthRatios.fill(kAnyByte);
    shape.letterSpacings.fill(kAnySpacing);
    shape.shadeColour = kAnyByte;
    shape.charColour = kAnyByte;
    shape.shadeRatio = kAnyByte;
    shape.attributes = 0;
}

} // namespace qel
