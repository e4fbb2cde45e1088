#include "graphics/raster/shapes/NPolygonEdgeList.h"

#include <utility>

namespace {
// a comes after b: greater y, or equal y and greater x. Compared directly rather than by a 32-bit
// difference, which would overflow for edges far apart.
bool After(const PolygonEdge& a, const PolygonEdge& b) { return a.y > b.y || (a.y == b.y && a.x > b.x); }
bool Same(const PolygonEdge& a, const PolygonEdge& b) { return a.y == b.y && a.x == b.x; }
}  // namespace

void SelectionSortPolygonEdges(NList<PolygonEdge>& list, int32_t first, int32_t last) {
    PolygonEdge* e = list.Items();
    for (int32_t hi = last; hi > first; --hi) {
        int32_t greatest = first;
        for (int32_t i = first + 1; i <= hi; ++i)
            if (After(e[i], e[greatest])) greatest = i;
        std::swap(e[greatest], e[hi]);
    }
}

void SortPolygonEdges(NList<PolygonEdge>& list, int32_t first, int32_t last) {
    PolygonEdge* e = list.Items();
    int32_t lo = first;
    const int32_t hi = last;
    for (;;) {
        if (static_cast<int64_t>(hi) - lo + 1 < 8) {
            SelectionSortPolygonEdges(list, lo, hi);
            return;
        }
        int32_t mid = static_cast<int32_t>((static_cast<int64_t>(lo) + hi) / 2);
        if (After(e[lo], e[hi])) std::swap(e[lo], e[hi]);
        if (After(e[lo], e[mid])) std::swap(e[lo], e[mid]);
        if (After(e[mid], e[hi])) std::swap(e[mid], e[hi]);
        // Partition about the record at mid, which mid follows when it is swapped.
        int32_t l = lo, h = hi;
        for (;;) {
            if (mid > l) {
                do ++l;
                while (l < mid && !After(e[l], e[mid]));
            }
            if (mid <= l) {
                do ++l;
                while (l <= hi && !After(e[l], e[mid]));
            }
            do --h;
            while (h > mid && After(e[h], e[mid]));
            if (h < l) break;
            std::swap(e[l], e[h]);
            if (mid == h) mid = l;
        }
        // Leave the records equal to the pivot out of the left part.
        ++h;
        if (mid < h) {
            do --h;
            while (h > mid && Same(e[h], e[mid]));
        }
        if (mid >= h) {
            do --h;
            while (h > lo && Same(e[h], e[mid]));
        }
        SortPolygonEdges(list, lo, h);
        lo = l;
    }
}

void RemovePolygonEdge(NList<PolygonEdge>& list, int32_t index) { list.RemoveAt(index); }
