#pragma once
// The anti-aliased arc walk shared by the circle outline and the corners of the rounded-rectangle frame:
// one octant of a circle of radius r walked column by column from the vertical axis to the diagonal,
// each step touching the two pixels between which the exact circle passes.

#include <cmath>
#include <cstdint>

namespace NRasterArc {

// Height and outer coverage of the circle at column offset t: o is the first whole height above the
// exact height K = sqrt(r*r - t*t), k about 255 times the fraction of K (0 to 254; a whole K gives 0).
// Past radii of about 2^24 the float heights round by whole pixels, h can fall below -1 and its
// conversion to an unsigned coverage would be undefined: k is held to 0..255.
inline void Step(int64_t r, int64_t t, int64_t& o, uint32_t& k) {
    const float kk = std::sqrt(static_cast<float>(r * r - t * t));
    o = static_cast<int64_t>(kk + 1.0f);
    const float l = std::fabs(static_cast<float>(o) - kk);
    const float h = 255.0f - 255.0f * l;
    k = h > 0.0f ? (h < 255.0f ? static_cast<uint32_t>(h) : 255u) : 0u;
}

// The column offset at which the walk of radius r >= 1 ends: the first t with o <= t + 1. The heights
// never grow with t, so the test is monotone and a bisection finds it.
inline int64_t Diagonal(int64_t r) {
    int64_t lo = 1, hi = r;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        int64_t o;
        uint32_t k;
        Step(r, mid, o, k);
        if (o <= mid + 1)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Walks radius r >= 1 and calls outer(u, v, k) and inner(u, v, k) with the first-quadrant offsets
// (u, v >= 1) of each step, its outer pixels (t, o) and (o, t) first, then its inner ones; at the
// diagonal the duplicate pixels are left out. Whether an inner pixel of coverage 0 is drawn is the
// caller's choice. Only the steps whose offset t lies in one of the count intervals wanted[i] (inclusive
// pairs) are taken, and the diagonal's: a step's pixels all lie in the columns or rows t away from the
// centres, so a caller passes the offsets at which those meet the clip rectangle. Walking every step
// instead would hang the painting thread for seconds to minutes on a radius far beyond the bitmap,
// which a drawing call may pass; the skipped steps would write no pixel. No step is taken twice.
template <class Outer, class Inner>
void Walk(int64_t r, const int64_t (*wanted)[2], int count, Outer outer, Inner inner) {
    const int64_t last = Diagonal(r);
    // The wanted steps below the diagonal, in increasing order, each once.
    int64_t next = 1;
    for (;;) {
        int64_t from = last, to = last - 1;
        for (int i = 0; i < count; ++i) {
            const int64_t a = wanted[i][0] > next ? wanted[i][0] : next;
            const int64_t b = wanted[i][1] < last - 1 ? wanted[i][1] : last - 1;
            if (a <= b && a < from) from = a, to = b;
        }
        if (from > to) break;
        // Extend over every interval that overlaps or touches the chosen one.
        for (bool grown = true; grown;) {
            grown = false;
            for (int i = 0; i < count; ++i) {
                const int64_t b = wanted[i][1] < last - 1 ? wanted[i][1] : last - 1;
                if (wanted[i][0] <= to + 1 && b > to) to = b, grown = true;
            }
        }
        for (int64_t t = from; t <= to; ++t) {
            int64_t o;
            uint32_t k;
            Step(r, t, o, k);
            outer(t, o, k);
            outer(o, t, k);
            inner(t, o - 1, 255 - k);
            inner(o - 1, t, 255 - k);
        }
        next = to + 1;
    }
    int64_t o;
    uint32_t k;
    Step(r, last, o, k);
    if (o - 1 < last) {
        outer(last, o, k);
    } else {
        outer(last, o, k);
        outer(o, last, k);
        inner(last, o - 1, 255 - k);
    }
}

}  // namespace NRasterArc
