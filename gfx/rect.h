// Screen rectangles of the graphics layer and the few operations on them that drawing, clipping
// and glyph bounds need.
#pragma once

#include <cstdint>

namespace qel {

// A rectangle of pixels; one with w <= 0 or h <= 0 is empty.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

inline bool isRectEmpty(const Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// a := a ∩ b. Returns a, or null with a set to 0 x 0 when they do not overlap or either is null.
Rect* intersectRect(Rect* a, const Rect* b);
// True when the open intervals overlap in both x and y.
bool rectsOverlap(const Rect& a, const Rect& b);
// x in [r.x, r.x + r.w) and y in [r.y, r.y + r.h).
bool rectContainsPoint(const Rect& r, int x, int y);
// Grows a to contain b; an empty or null b leaves a alone, an empty a takes b's value.
void unionRect(Rect* a, const Rect* b);

} // namespace qel
