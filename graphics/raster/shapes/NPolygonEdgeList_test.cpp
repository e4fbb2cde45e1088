#include "graphics/raster/shapes/NPolygonEdgeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "core/NException.h"
#include "graphics/raster/NRasterBitmapTestSupport.h"

namespace {
NList<PolygonEdge> Edges(const std::vector<std::pair<int32_t, int32_t>>& yx) {
    NList<PolygonEdge> list;
    int32_t id = 0;
    for (const auto& [y, x] : yx) list.Add(PolygonEdge{x, y, x, y, x, y, id++});
    return list;
}

bool Sorted(const NList<PolygonEdge>& list) {
    for (int32_t i = 1; i < list.Count(); ++i)
        if (list[i - 1].y > list[i].y || (list[i - 1].y == list[i].y && list[i - 1].x > list[i].x)) return false;
    return true;
}

// The ids (stored in direction) in list order.
std::vector<int32_t> Ids(const NList<PolygonEdge>& list) {
    std::vector<int32_t> ids;
    for (const PolygonEdge& e : list) ids.push_back(e.direction);
    return ids;
}
}  // namespace

TEST(PolygonEdgeList, SortsAnyRangeByRowThenColumn) {
    NRasterTestSupport::RefRandom rnd{11};
    for (int n : {0, 1, 2, 7, 8, 9, 16, 33, 200}) {
        for (int spread : {3, 1000}) {
            std::vector<std::pair<int32_t, int32_t>> yx;
            for (int i = 0; i < n; ++i)
                yx.push_back({static_cast<int32_t>(rnd.Next() % spread), static_cast<int32_t>(rnd.Next() % spread)});
            NList<PolygonEdge> list = Edges(yx);
            if (n > 0) SortPolygonEdges(list, 0, n - 1);
            EXPECT_TRUE(Sorted(list)) << n << ", " << spread;
            std::vector<int32_t> ids = Ids(list);
            std::sort(ids.begin(), ids.end());
            for (int i = 0; i < n; ++i) EXPECT_EQ(ids[i], i);  // a permutation
            // The same input gives the same order, ties included.
            NList<PolygonEdge> again = Edges(yx);
            if (n > 0) SortPolygonEdges(again, 0, n - 1);
            EXPECT_EQ(Ids(again), Ids(list));
        }
    }
}

TEST(PolygonEdgeList, SortsOnlyTheGivenRange) {
    NList<PolygonEdge> list = Edges({{9, 0}, {5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}, {0, 0}, {8, 8}, {-1, 0}});
    SortPolygonEdges(list, 1, 7);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{0, 6, 5, 4, 3, 2, 1, 7, 8}));
}

TEST(PolygonEdgeList, FarApartRecordsKeepTheirOrder) {
    // Differences of these keys overflow 32 bits.
    NList<PolygonEdge> list = Edges({{INT32_MAX, 0},
                                     {INT32_MIN, 0},
                                     {0, INT32_MAX},
                                     {0, INT32_MIN},
                                     {1, 1},
                                     {-1, -1},
                                     {INT32_MAX, INT32_MIN},
                                     {INT32_MIN, INT32_MAX},
                                     {5, 5}});
    SortPolygonEdges(list, 0, list.Count() - 1);
    EXPECT_TRUE(Sorted(list));
    EXPECT_EQ(list[0].y, INT32_MIN);
    EXPECT_EQ(list[8].y, INT32_MAX);
}

TEST(PolygonEdgeList, SelectionSortKeepsTheFirstOfEqualRecordsInFront) {
    NList<PolygonEdge> list = Edges({{2, 2}, {1, 1}, {2, 2}, {1, 1}, {0, 0}});
    SelectionSortPolygonEdges(list, 0, 4);
    EXPECT_TRUE(Sorted(list));
    // The scan keeps the first of equal records as the greatest, so id 0 goes to the end first.
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{4, 3, 1, 2, 0}));
}

TEST(PolygonEdgeList, RemovalShrinksTheStorageAndRefusesBadIndices) {
    NList<PolygonEdge> list = Edges({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    ASSERT_EQ(list.Capacity(), 8);
    RemovePolygonEdge(list, 0);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list[0].direction, 1);
    RemovePolygonEdge(list, 3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Capacity(), 4);
    RemovePolygonEdge(list, 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_EQ(Ids(list), (std::vector<int32_t>{1, 3}));
    for (int32_t bad : {-1, 2}) {
        try {
            RemovePolygonEdge(list, bad);
            ADD_FAILURE() << bad;
        } catch (const NException& e) {
            EXPECT_EQ(e.Message(), NString("Index out of range."));
        }
        EXPECT_EQ(list.Count(), 2);
    }
    RemovePolygonEdge(list, 0);
    RemovePolygonEdge(list, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Items(), nullptr);
}
