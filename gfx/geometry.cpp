/*
 * Clamps each edge of the pair to the tighter one to get the common rectangle.
 */
#include "gfx/geometry.h"

#include <algorithm>

namespace gfx {

Rect Rect::intersected(const Rect& other) const {
    int l = std::max(left, other.left), t = std::max(top, other.top);
    int r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
    // Left edges 0 and 10 with widths 5 give l=10 and r=5, so the result is {10, t, 0, 0}.
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
}

}  // namespace gfx
