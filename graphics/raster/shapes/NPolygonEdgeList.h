#pragma once
// The edge list of the polygon fill: one record per non-horizontal edge, sorted once into the order in
// which the row scan meets the edges, and removed from the active-edge list once the scan has passed
// their lower end.

#include <cstdint>

#include "core/containers/NList.h"

struct PolygonEdge {
    int32_t x;     // the edge's x on row y
    int32_t y;     // the row the edge has reached
    int32_t topX;  // upper end point
    int32_t topY;
    int32_t bottomX;  // lower end point (topY <= bottomY)
    int32_t bottomY;
    int32_t direction;  // +1 when the edge runs down from the previous polygon point, -1 when it runs up
};

// Sorts the records first..last (inclusive) of the list in place by y, then x (ascending). Ranges of
// fewer than 8 records are sorted by SelectionSortPolygonEdges, longer ones partitioned about the middle
// record; records equal in y and x come out in an order that depends only on the input order. An empty
// or one-record range is left as it is. Indices must lie inside the list.
void SortPolygonEdges(NList<PolygonEdge>& list, int32_t first, int32_t last);
// The selection sort of a short range: the greatest record (the first of equal ones) goes last, repeatedly.
void SelectionSortPolygonEdges(NList<PolygonEdge>& list, int32_t first, int32_t last);
// Removes the record at index; the storage shrinks by the list's capacity rule. A negative index or one
// not below the count throws NException "Index out of range." and changes nothing.
void RemovePolygonEdge(NList<PolygonEdge>& list, int32_t index);
