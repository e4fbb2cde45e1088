#pragma once
// Filled polygons: an integer scanline fill without anti-aliasing. Every non-horizontal side becomes an
// edge record; the rows are walked from the polygon's top, the active edges sorted by their crossing
// column, and each row's spans written with the plot form of the operation at coverage 255. The polygon
// is closed (the last point joins the first) and self-intersecting outlines are allowed.
//
// The span rule of a row, over the active edges in ascending crossing order: a span opens at an edge and
// runs, both crossing pixels included, to the first later edge of the other direction (the edge where the
// outline turns back across the row), passing over further edges of the opening direction and over a
// coincident pair of opposite directions together with the edge after it; a run of closing edges closes
// at its last one, except that the row's last edge is always left to open a span of its own. Spans never
// overlap, so no pixel is written twice in a row. Two results follow that look odd but are kept, since
// drawings rely on them: where the outline turns at a vertex on the right (the row's last two edges share
// the column and direction) the span of the last edge writes the one pixel right of the vertex; and in
// self-intersecting outlines whose row ends with two closing edges after two opening ones (the centre of
// a five-pointed star) the part between those two closing edges is left empty. The rule is exact for
// convex outlines only: on a row where two vertex pairs of a concave outline meet it can leave a gap
// inside the outline or fill a few pixels past it, so concave shapes are drawn as convex parts.

#include "core/containers/NList.h"
#include "graphics/raster/shapes/NPolygonEdgeList.h"
#include "graphics/raster/NRasterAccess.h"

// Fills the polygon through the target's clip rectangle: nothing outside it is written, and an empty clip
// rectangle writes nothing. No points, one point, or points all on one row draw nothing; two points on
// different rows draw one pixel per row along their segment. Crossings are exact for every pair of 32-bit
// points (64-bit products: a 32-bit product overflows once an edge spans 46341 columns and rows, and its
// spans come out wrong), and rows above the clip rectangle are not walked (stepping them would hold the GUI
// thread for up to 2^31 rows when a figure lies far above): the walk starts at the clip top with the edges
// and their order as row-by-row stepping would have left them. Telling that order for
// two edges on one column looks back over the rows where either changes column, so only two distinct,
// nearly parallel edges sharing a column over a long run above the clip top cost time per such row.
template <NColorOp Op>
void FillPolygonKernel(NBitmap& target, const NList<NVector2DT<int>>& points, const NColor& colour);

// The row walk over an edge list built from a closed outline (records with x = top x, y = top y); sorts
// the list in place.
template <NColorOp Op>
void ScanlineFillKernel(NBitmap& target, NList<PolygonEdge>& edges, const NColor& colour);

using NPolygonFillKernelFn = void (*)(NBitmap&, const NList<NVector2DT<int>>&, const NColor&);
// The FillPolygonKernel instance of an operation; null for None and values above AddAndOverflow.
NPolygonFillKernelFn PolygonFillKernelFor(NColorOp op);
