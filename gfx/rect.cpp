/*
 * Treats rectangles as half-open ranges, the edge at x + w or y + h lying outside, so neighbours
 * that only touch neither intersect nor overlap.
 */
#include "gfx/rect.h"

#include <algorithm>

namespace qel {

Rect* intersectRect(Rect* a, const Rect* b) {
    if (!a)
        return nullptr;
    if (!b) {
        a->w = a->h = 0;
        return nullptr;
    }
    int32_t left = std::max(a->x, b->x);
    int32_t top = std::max(a->y, b->y);
    int32_t right = std::min(a->x + a->w, b->x + b->w);
    int32_t bottom = std::min(a->y + a->h, b->y + b->h);
    // For x 0, w 10 against x 6, w 10, left is 6 and right 10, so w becomes 4.
    if (right <= left || bottom <= top) {
        a->w = a->h = 0;
        return nullptr;
    }
    *a = Rect{left, top, right - left, bottom - top};
    return a;
}

bool rectsOverlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool rectContainsPoint(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void unionRect(Rect* a, const Rect* b) {
    if (!a || !b || isRectEmpty(*b))
        return;
    // An empty a at (0, 0) would otherwise stretch the union with b's position down to the origin.
    if (isRectEmpty(*a)) {
        *a = *b;
        return;
    }
    int32_t left = std::min(a->x, b->x);
    int32_t top = std::min(a->y, b->y);
    int32_t right = std::max(a->x + a->w, b->x + b->w);
    int32_t bottom = std::max(a->y + a->h, b->y + b->h);
    *a = Rect{left, top, right - left, bottom - top};
}

} // namespace qel
