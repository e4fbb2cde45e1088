#include "graphics/raster/shapes/NPolygonFill.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "graphics/raster/NRasterSpans.h"

namespace {

// The edge's crossing column on row y (topY <= y <= bottomY), from its end points. The product of the
// edge's width and rows in 64 bits: in 32 it wraps for edges more than about 46340 pixels across and down,
// and the crossing would land far off the edge.
int64_t CrossingAt(const PolygonEdge& e, int64_t y) {
    return e.topX + RasterMulDiv(int64_t(e.bottomX) - e.topX, y - e.topY, int64_t(e.bottomY) - e.topY);
}

// The last row before row, from the edge's top, whose crossing differs from the one on row; topY - 1 when
// there is none. The crossings are monotone in the row, so the rows that differ are a prefix.
int64_t LastChangeBefore(const PolygonEdge& e, int64_t row) {
    const int64_t x = CrossingAt(e, row);
    int64_t lo = int64_t(e.topY) - 1, hi = row;
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (CrossingAt(e, mid) == x ? hi : lo) = mid;
    }
    return lo;
}

// Both edges lie on one line: their crossings then agree on every row they share.
bool OnOneLine(const PolygonEdge& a, const PolygonEdge& b) {
    const int64_t dxa = int64_t(a.bottomX) - a.topX, dya = int64_t(a.bottomY) - a.topY;
    const int64_t dxb = int64_t(b.bottomX) - b.topX, dyb = int64_t(b.bottomY) - b.topY;
    const int64_t ga = std::gcd(dxa, dya), gb = std::gcd(dxb, dyb);
    const int64_t pa = dxa / ga, qa = dya / ga;
    if (pa != dxb / gb || qa != dyb / gb) return false;
    const int64_t ddx = int64_t(b.topX) - a.topX, ddy = int64_t(b.topY) - a.topY;
    if (ddy % qa != 0) return false;
    if (pa == 0) return ddx == 0;
    return ddx % pa == 0 && ddx / pa == ddy / qa;
}

// Whether edge a (sorted position ia) precedes edge b (position ib) in the active list on row, as the
// row-by-row walk orders them: by crossing; edges on one column keep the order they had on the row
// before, back to the last row on which they differed; edges that share the column as far back as both
// are active come in the order of the sorted edge list (the later-starting one was appended after).
bool ActiveBefore(const PolygonEdge& a, int32_t ia, const PolygonEdge& b, int32_t ib, int64_t row) {
    const int64_t xa = CrossingAt(a, row), xb = CrossingAt(b, row);
    if (xa != xb) return xa < xb;
    if (OnOneLine(a, b)) return ia < ib;
    const int64_t first = std::max(a.topY, b.topY);
    for (;;) {
        // Between the later of the two last changes and row, both crossings are constant and equal.
        const int64_t change = std::max(LastChangeBefore(a, row), LastChangeBefore(b, row));
        if (change < first) return ia < ib;
        const int64_t ca = CrossingAt(a, change), cb = CrossingAt(b, change);
        if (ca != cb) return ca < cb;
        row = change;
    }
}

// The state of the walk on row top (above which nothing is drawn), started from the sorted edge list
// whose first edge begins above top: the active edges in their order and the position of the first edge
// not yet taken. False when the walk ends before reaching top.
bool StartAt(const NList<PolygonEdge>& edges, int64_t top, NList<PolygonEdge>& active, int32_t& next) {
    const PolygonEdge* e = edges.Items();
    const int32_t n = edges.Count();
    // The walk ends at the first row no edge reaches.
    int64_t reach = e[0].bottomY;
    next = 0;
    while (next < n && e[next].topY <= top) {
        if (e[next].topY > reach + 1) return false;
        reach = std::max<int64_t>(reach, e[next].bottomY);
        ++next;
    }
    if (reach < top) return false;
    NList<int32_t> order;
    for (int32_t i = 0; i < next; ++i)
        if (e[i].bottomY >= top) {
            // Insertion by the walk's order, which is total.
            int32_t at = order.Count();
            while (at > 0 && ActiveBefore(e[i], i, e[order[at - 1]], order[at - 1], top)) --at;
            order.Insert(at, i);
        }
    for (int32_t k = 0; k < order.Count(); ++k) {
        PolygonEdge edge = e[order[k]];
        edge.y = static_cast<int32_t>(top);
        edge.x = static_cast<int32_t>(CrossingAt(edge, top));
        active.Add(edge);
    }
    return true;
}

// Sorts by crossing with passes forward and back until one swaps nothing; equal crossings are never
// swapped, so their order carries over from the row before. The order changes little between rows.
void SortActive(NList<PolygonEdge>& active) {
    PolygonEdge* e = active.Items();
    const int32_t k = active.Count();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < k; ++i)
            if (e[i].x > e[i + 1].x) std::swap(e[i], e[i + 1]), swapped = true;
        if (!swapped) break;
        swapped = false;
        for (int32_t i = k - 2; i >= 0; --i)
            if (e[i].x > e[i + 1].x) std::swap(e[i], e[i + 1]), swapped = true;
    }
}

// The spans of row y over the active edges (see the header for the rule).
template <NColorOp Op>
void FillRow(const NRasterTarget& t, int64_t y, const NList<PolygonEdge>& active, const NColor& colour) {
    const PolygonEdge* e = active.Items();
    const int32_t k = active.Count();
    NColor* row = t.Row(y);
    int64_t s = t.cl;
    int32_t i = 0;
    while (i < k) {
        const int32_t g = e[i].direction;
        s = std::max<int64_t>(s, e[i].x);
        ++i;
        while (i < k - 1) {
            if (i < k - 2 && e[i].x == e[i + 1].x && e[i].direction != e[i + 1].direction) {
                i += 3;  // the coincident pair and the edge after it
                continue;
            }
            if (e[i].direction != g) break;
            ++i;
        }
        if (i < k && e[i].x != e[i - 1].x)
            while (i < k - 2 && e[i + 1].direction != g) ++i;
        const int64_t r = e[std::min(i, k - 1)].x;
        ++i;
        if (s <= t.cr && r >= t.cl) {
            const int64_t last = std::max(s, std::min(r, t.cr));
            RasterSpans().plot[static_cast<int32_t>(Op)](row + s, last - s + 1, colour, 255);
            s = last + 1;
        }
    }
}

}  // namespace

template <NColorOp Op>
void ScanlineFillKernel(NBitmap& target, NList<PolygonEdge>& edges, const NColor& colour) {
    const NRasterTarget t = RasterTargetOf(target);
    if (edges.Count() == 0 || t.cr < t.cl || t.cb < t.ct) return;
    const NColor c = colour;
    SortPolygonEdges(edges, 0, edges.Count() - 1);
    const PolygonEdge* e = edges.Items();
    const int32_t n = edges.Count();
    NList<PolygonEdge> active;
    int32_t next = 0;
    int64_t y = e[0].topY;
    if (y < t.ct) {
        if (!StartAt(edges, t.ct, active, next)) return;
        y = t.ct;
    } else {
        while (next < n && e[next].topY == y) active.Add(e[next++]);
    }
    while (active.Count() > 0 && y <= t.cb) {
        FillRow<Op>(t, y, active, c);
        for (int32_t i = 0; i < active.Count();) {
            PolygonEdge& edge = active[i];
            if (int64_t(edge.y) + 1 > edge.bottomY) {
                RemovePolygonEdge(active, i);
                continue;
            }
            ++edge.y;
            edge.x = static_cast<int32_t>(CrossingAt(edge, edge.y));
            ++i;
        }
        ++y;
        while (next < n && e[next].topY == y) active.Add(e[next++]);
        SortActive(active);
    }
}

template <NColorOp Op>
void FillPolygonKernel(NBitmap& target, const NList<NVector2DT<int>>& points, const NColor& colour) {
    const NRect& clip = target.ClipRect();
    if (clip.right < clip.left || clip.bottom < clip.top) return;
    const int32_t n = points.Count();
    NList<PolygonEdge> edges;
    for (int32_t i = 0; i < n; ++i) {
        const NVector2DT<int> p = points[i == 0 ? n - 1 : i - 1], q = points[i];
        if (p.y == q.y) continue;  // horizontal sides are covered by the sides that meet them
        const NVector2DT<int> top = p.y < q.y ? p : q, bottom = p.y < q.y ? q : p;
        edges.Add(PolygonEdge{top.x, top.y, top.x, top.y, bottom.x, bottom.y, p.y < q.y ? 1 : -1});
    }
    ScanlineFillKernel<Op>(target, edges, colour);
}

#define QD_POLYGON_INSTANCES(op)                                                                           \
    template void FillPolygonKernel<NColorOp::op>(NBitmap&, const NList<NVector2DT<int>>&, const NColor&); \
    template void ScanlineFillKernel<NColorOp::op>(NBitmap&, NList<PolygonEdge>&, const NColor&);
QD_FOR_EACH_COLOR_OP(QD_POLYGON_INSTANCES)
#undef QD_POLYGON_INSTANCES

NPolygonFillKernelFn PolygonFillKernelFor(NColorOp op) {
#define QD_ENTRY(op) &FillPolygonKernel<NColorOp::op>,
    static constexpr NPolygonFillKernelFn table[] = {nullptr, QD_FOR_EACH_COLOR_OP(QD_ENTRY)};
#undef QD_ENTRY
    return RasterKernelFor(table, op);
}
