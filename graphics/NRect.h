#pragma once
// NRect: the integer rectangle of the drawing layer, inclusive on every side.

#include <cstdint>

struct NRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;

    // Empty when right < left or bottom < top (the default 0, 0, -1, -1 is empty).
    bool IsEmpty() const noexcept { return right < left || bottom < top; }
    // Columns and rows covered, in 64 bits so that extreme coordinates cannot overflow; 0 when empty.
    int64_t Width() const noexcept { return right < left ? 0 : int64_t(right) - left + 1; }
    int64_t Height() const noexcept { return bottom < top ? 0 : int64_t(bottom) - top + 1; }
    bool Contains(int32_t x, int32_t y) const noexcept { return x >= left && x <= right && y >= top && y <= bottom; }
    // The part both rectangles cover (empty when they do not meet).
    NRect Intersected(const NRect& o) const noexcept {
        return NRect{left > o.left ? left : o.left, top > o.top ? top : o.top, right < o.right ? right : o.right,
                     bottom < o.bottom ? bottom : o.bottom};
    }
    // The smallest rectangle covering both: an empty rectangle adds nothing (the other one comes back as it
    // is), so that an area can grow from the empty rectangle request by request.
    NRect United(const NRect& o) const noexcept {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return NRect{left < o.left ? left : o.left, top < o.top ? top : o.top, right > o.right ? right : o.right,
                     bottom > o.bottom ? bottom : o.bottom};
    }

    friend bool operator==(const NRect&, const NRect&) = default;
};
