/*
 * Builds the single output scale from g_devScaleSource and applies it to coordinates. setDevScale
 * must run again after the source or the zoom changes, since the conversions read only the stored
 * g_devScale.
 */
#include "render/dev_scale.h"

#include "gfx/graphics.h"

#include <algorithm>
#include <numeric>

namespace qel {

DevScale g_devScale;
DevScaleSource g_devScaleSource;

void resetDevScale() {
    g_devScale = DevScale{};
    g_devScaleSource = DevScaleSource{};
}

void reduceScale(int32_t& num, int32_t& den) {
    if (num == 0 || den == 0)
        return;
    const int32_t divisor = std::gcd(num, den);
    num /= divisor;
    den /= divisor;
    // Stops as soon as either term is 1000 or less: 12345/23456 becomes 1235/2346, then 124/235.
    while (num > 1000 && den > 1000) {
        num = (num + 5) / 10;
        den = (den + 5) / 10;
    }
}

bool setDevScale() {
    const DevScaleSource& source = g_devScaleSource;
    DevScale scale;
    scale.mode = source.mode;
    switch (source.mode) {
    case kPrintNone: {
        const int units = std::max(g_graphics.unitsPerPixel, 1);
        scale.xNum = scale.yNum = 1;
        scale.xDen = scale.yDen = units;
        scale.planes = g_graphics.screen.planes;
        break;
    }
    case kPrintPreview:
        scale.xNum = source.previewPixelsX;
        scale.xDen = std::max(source.previewUnitsX, 1);
        scale.yNum = source.previewPixelsY;
        scale.yDen = std::max(source.previewUnitsY, 1);
        scale.planes = g_graphics.screen.planes;
        break;
    default:
        // At 300 dpi and 100 % this is 30000/180000, reduced to 1/6, so 1800 units become 300
        // dots.
        scale.xNum = source.dpiX * source.scaleX;
        scale.yNum = source.dpiY * source.scaleY;
        scale.xDen = scale.yDen = 180000; // 1800 units per inch x 100 %
        scale.planes = source.planes;
        break;
    }
    reduceScale(scale.xNum, scale.xDen);
    reduceScale(scale.yNum, scale.yDen);
    // Comparing term by term works because both fractions are already reduced: 10/20 and 1/2 would
    // otherwise differ.
    scale.equal = scale.xNum == scale.yNum && scale.xDen == scale.yDen;
    g_devScale = scale;
    g_graphics.outputMode = source.mode;
    return scale.equal;
}

int docToDevX(int x) {
    // The product is formed in 64 bits so that a large coordinate cannot overflow before the
    // division; at 1/15, both 29 and -29 lose their fraction, giving 1 and -1.
    return static_cast<int>(static_cast<int64_t>(x) * g_devScale.xNum / std::max(g_devScale.xDen, 1));
}

int docToDevY(int y) {
    return static_cast<int>(static_cast<int64_t>(y) * g_devScale.yNum / std::max(g_devScale.yDen, 1));
}

void docToDevXY(int* x, int* y) {
    *x = docToDevX(*x);
    *y = docToDevY(*y);
}

} // namespace qel
