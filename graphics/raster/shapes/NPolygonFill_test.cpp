#include "graphics/raster/shapes/NPolygonFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/raster/NRasterBitmapTestSupport.h"

namespace {
using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

struct Pt {
    int64_t x, y;
};

NList<NVector2DT<int>> ListOf(const std::vector<Pt>& points) {
    NList<NVector2DT<int>> list;
    for (const Pt& p : points) list.Add(NVector2DT<int>{static_cast<int>(p.x), static_cast<int>(p.y)});
    return list;
}

// The fill walked row by row from the polygon's top, as plainly as it can be written: crossings from the
// end points in 64 bits, a stable sort by crossing after every row, the span rule per row. Returns the
// pixels written in order. Shares only the edge list's sort with the kernel.
std::vector<Pt> SteppedFill(const std::vector<Pt>& points, RefRect clip) {
    NList<PolygonEdge> edges;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Pt p = points[i == 0 ? n - 1 : i - 1], q = points[i];
        if (p.y == q.y) continue;
        const Pt t = p.y < q.y ? p : q, b = p.y < q.y ? q : p;
        edges.Add(PolygonEdge{int32_t(t.x), int32_t(t.y), int32_t(t.x), int32_t(t.y), int32_t(b.x), int32_t(b.y),
                              p.y < q.y ? 1 : -1});
    }
    std::vector<Pt> out;
    if (edges.Count() == 0) return out;
    SortPolygonEdges(edges, 0, edges.Count() - 1);
    struct Active {
        int64_t x, tx, ty, bx, by;
        int dir;
    };
    std::vector<Active> act;
    int32_t next = 0;
    int64_t y = edges[0].topY;
    auto take = [&] {
        while (next < edges.Count() && edges[next].topY == y) {
            const PolygonEdge& e = edges[next++];
            act.push_back({e.topX, e.topX, e.topY, e.bottomX, e.bottomY, e.direction});
        }
    };
    take();
    while (!act.empty() && y <= clip.bottom) {
        if (y >= clip.top) {
            const int64_t k = static_cast<int64_t>(act.size());
            int64_t s = clip.left, i = 0;
            while (i < k) {
                const int g = act[i].dir;
                s = std::max(s, act[i].x);
                ++i;
                while (i < k - 1) {
                    if (i < k - 2 && act[i].x == act[i + 1].x && act[i].dir != act[i + 1].dir) {
                        i += 3;
                    } else if (act[i].dir != g) {
                        break;
                    } else {
                        ++i;
                    }
                }
                if (i < k && act[i].x != act[i - 1].x)
                    while (i < k - 2 && act[i + 1].dir != g) ++i;
                const int64_t r = act[std::min(i, k - 1)].x;
                ++i;
                if (s <= clip.right && r >= clip.left) {
                    const int64_t last = std::max(s, std::min(r, clip.right));
                    for (int64_t x = s; x <= last; ++x) out.push_back({x, y});
                    s = last + 1;
                }
            }
        }
        std::vector<Active> kept;
        for (Active a : act)
            if (y + 1 <= a.by) {
                a.x = a.tx + RefMulDiv(a.bx - a.tx, y + 1 - a.ty, a.by - a.ty);
                kept.push_back(a);
            }
        act = kept;
        ++y;
        take();
        std::stable_sort(act.begin(), act.end(), [](const Active& a, const Active& b) { return a.x < b.x; });
    }
    return out;
}

// The canvas after the kernel of op and after the stepped reference, compared word by word.
::testing::AssertionResult MatchesStepping(const std::vector<Pt>& points, int op, uint32_t colour, RefImage img) {
    NBitmap bitmap;
    Load(bitmap, img);
    PolygonFillKernelFor(OpOf(op))(bitmap, ListOf(points), ColorOf(colour));
    for (const Pt& p : SteppedFill(points, img.clip)) RefPlot(img, op, p.x, p.y, colour, 255);
    return Same(bitmap, img);
}

// Visit counts of AddAndOverflow with blue 1 on a black bitmap of the given size ('.' none, '1' once).
std::vector<std::string> Visits(const std::vector<Pt>& points, int32_t width, int32_t height) {
    NBitmap bitmap;
    Load(bitmap, Blank(width, height));
    PolygonFillKernelFor(NColorOp::AddAndOverflow)(bitmap, ListOf(points), ColorOf(1));
    return VisitMap(bitmap);
}

std::string Describe(const std::vector<Pt>& points) {
    std::string s;
    for (const Pt& p : points) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

TEST(PolygonFill, ShapesFillTheirPixelTables) {
    struct Case {
        const char* name;
        std::vector<Pt> points;
        int32_t width, height;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> empty(4, "......");
    const Case cases[] = {
        {"triangle",
         {{10, 10}, {20, 10}, {15, 20}},
         22,
         21,
         {"......................", "......................", "......................", "......................",
          "......................", "......................", "......................", "......................",
          "......................", "......................", "..........11111111111.", "..........11111111111.",
          "...........111111111..", "...........111111111..", "............1111111...", "............1111111...",
          ".............11111....", ".............11111....", "..............111.....", "..............111.....",
          "...............1......"}},
        {"diamond",
         {{10, 0}, {20, 10}, {10, 20}, {0, 10}},
         23,
         21,
         {"..........1............", ".........111...........", "........11111..........", ".......1111111.........",
          "......111111111........", ".....11111111111.......", "....1111111111111......", "...111111111111111.....",
          "..11111111111111111....", ".1111111111111111111...", "1111111111111111111111.", ".1111111111111111111...",
          "..11111111111111111....", "...111111111111111.....", "....1111111111111......", ".....11111111111.......",
          "......111111111........", ".......1111111.........", "........11111..........", ".........111...........",
          "..........1............"}},
        {"right-pointing triangle",
         {{0, 0}, {10, 5}, {0, 10}},
         13,
         11,
         {"1............", "111..........", "11111........", "1111111......", "111111111....", "111111111111.",
          "111111111....", "1111111......", "11111........", "111..........", "1............"}},
        {"M",
         {{0, 0}, {10, 10}, {20, 0}, {20, 20}, {0, 20}},
         21,
         12,
         {"1...................1", "11.................11", "111...............111", "1111.............1111",
          "11111...........11111", "111111.........111111", "1111111.......1111111", "11111111.....11111111",
          "111111111...111111111", "1111111111.1111111111", "111111111111111111111", "111111111111111111111"}},
        {"notched outline",
         {{0, 0}, {3, 10}, {6, 0}, {6, 15}, {14, 15}, {14, 0}, {20, 0}, {20, 20}, {0, 20}},
         21,
         17,
         // Row 10, the notch apex: the pair at column 3 and the closing side at column 6 are passed over
         // together, so the span runs on across the slot.
         {"1.....1.......1111111", "1.....1.......1111111", "1.....1.......1111111", "1.....1.......1111111",
          "11...11.......1111111", "11...11.......1111111", "11...11.......1111111", "111.111.......1111111",
          "111.111.......1111111", "111.111.......1111111", "111111111111111111111", "1111111.......1111111",
          "1111111.......1111111", "1111111.......1111111", "1111111.......1111111", "1111111.......1111111",
          "111111111111111111111"}},
        {"two points", {{1, 0}, {4, 3}}, 6, 4, {".1....", "..1...", "...1..", "....1."}},
        {"one row", {{1, 2}, {4, 2}, {2, 2}}, 6, 4, empty},
        {"one point", {{2, 2}}, 6, 4, empty},
        {"no points", {}, 6, 4, empty},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = Visits(c.points, c.width, c.height);
        got.resize(c.rows.size());
        EXPECT_EQ(got, c.rows) << c.name;
        // The same pixels from the points in the opposite order.
        std::vector<Pt> reversed(c.points.rbegin(), c.points.rend());
        std::vector<std::string> back = Visits(reversed, c.width, c.height);
        back.resize(c.rows.size());
        EXPECT_EQ(back, c.rows) << c.name << ", reversed";
    }
}

TEST(PolygonFill, PentagramRow40LeavesTheOuterPointBetweenTwoClosingEdges) {
    // Crossings at 14, 40, 60 and 86: the row ends with two closing edges after two opening ones, so the
    // span runs to the third crossing and the last edge writes its own pixel.
    const std::vector<std::string> rows = Visits({{50, 10}, {26, 82}, {88, 38}, {12, 38}, {74, 82}}, 90, 41);
    const std::string want = std::string(14, '.') + std::string(47, '1') + std::string(25, '.') + "1...";
    EXPECT_EQ(rows[40], want);
}

// Random polygons of count points in the box, self-intersecting as they come.
std::vector<Pt> RandomPolygon(RefRandom& rnd, int count, int64_t x0, int64_t y0, int64_t w, int64_t h) {
    std::vector<Pt> points;
    for (int i = 0; i < count; ++i)
        points.push_back({x0 + static_cast<int64_t>(rnd.Next() % w), y0 + static_cast<int64_t>(rnd.Next() % h)});
    return points;
}

TEST(PolygonFill, RandomPolygonsMatchTheSteppedWalkForEveryOperation) {
    // The canvas's clip rectangle is (6, 5)-(41, 33) inside guard pixels; the polygons reach past it on every
    // side, so clipping on all four sides and untouched guards are checked too.
    RefRandom rnd{7};
    const uint32_t colours[] = {0xFF20C040u, 0x80C86432u, 0x00FFFFFFu};
    for (int k = 0; k < 40; ++k) {
        const std::vector<Pt> points = RandomPolygon(rnd, 2 + k % 9, -8, -8, 64, 56);
        for (int op = 1; op <= 16; ++op)
            EXPECT_TRUE(MatchesStepping(points, op, colours[(k + op) % 3], Canvas(k * 16 + op)))
                << Describe(points) << "operation " << op;
    }
}

TEST(PolygonFill, StartingFarAboveTheClipKeepsTheSteppedOrder) {
    // Points on a coarse lattice far above the clip rectangle: many edges share columns and end points, and
    // coincident edges of opposite directions run the whole way down, so the order of equal crossings on the
    // first visible row depends on the rows before it.
    RefRandom rnd{11};
    for (int k = 0; k < 60; ++k) {
        std::vector<Pt> points;
        const int count = 2 + k % 8;
        for (int i = 0; i < count; ++i) {
            const int64_t x = 8 * static_cast<int64_t>(rnd.Next() % 7) - 4;
            const int64_t y = (rnd.Next() & 1) ? -20000 + 4000 * static_cast<int64_t>(rnd.Next() % 4)
                                               : 4 * static_cast<int64_t>(rnd.Next() % 11);
            points.push_back({x, y});
        }
        if (k % 3 == 0) points.push_back(points[1]);  // a doubled-back side
        for (int op : {7, 16})
            EXPECT_TRUE(MatchesStepping(points, op, 0xFF204080u, Canvas(k + op)))
                << Describe(points) << "operation " << op;
    }
}

// Exact integer position of point (x, y) against the closed polygon: 0 outside, 1 on the outline, 2 strictly
// inside (non-zero winding).
int Locate(const std::vector<Pt>& poly, int64_t x, int64_t y) {
    int winding = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
        const int64_t cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (cross == 0 && std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
            y <= std::max(a.y, b.y))
            return 1;
        if (a.y <= y && b.y > y && cross > 0) ++winding;
        if (b.y <= y && a.y > y && cross < 0) --winding;
    }
    return winding != 0 ? 2 : 0;
}

// Whether (x, y) lies inside or on the polygon, or within one column of where a side crosses row y.
bool NearThePolygon(const std::vector<Pt>& points, int64_t x, int64_t y) {
    if (Locate(points, x, y) > 0) return true;
    for (size_t i = 0; i < points.size(); ++i) {
        const Pt a = points[i], b = points[(i + 1) % points.size()];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
        if (a.y == b.y) {
            if (x >= std::min(a.x, b.x) - 1 && x <= std::max(a.x, b.x) + 1) return true;
            continue;
        }
        const double cx = double(a.x) + double(b.x - a.x) * double(y - a.y) / double(b.y - a.y);
        if (std::fabs(cx - double(x)) <= 1.0) return true;
    }
    return false;
}

// A polygon of count points on a circle about (32, 28), at increasing random angles.
std::vector<Pt> RandomStar(RefRandom& rnd, int count, bool clockwise) {
    std::vector<Pt> points;
    for (int i = 0; i < count; ++i) {
        const double angle = (i + 0.8 * (rnd.Next() % 1000) / 1000.0) * 6.283185307179586 / count;
        const double radius = 4 + count * 2;  // on a circle: convex but for rounding
        points.push_back({32 + static_cast<int64_t>(std::lround(radius * std::cos(angle))),
                          28 + static_cast<int64_t>(std::lround(radius * std::sin(angle)))});
    }
    if (clockwise) std::reverse(points.begin(), points.end());
    return points;
}

// Whether every turn of the closed outline goes the same way (collinear points allowed).
bool Convex(const std::vector<Pt>& p) {
    bool left = false, right = false;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        const int64_t cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        left = left || cross > 0, right = right || cross < 0;
    }
    return !(left && right);
}

// Convex polygons: every pixel whose centre lies strictly inside is filled, and nothing more than a column
// from the outline. Concave and self-intersecting outlines keep the row rule's passing over of a vertex pair
// together with the side after it, which can fill past a notch (the notched outline above) or leave a gap
// where two vertex pairs meet one row.
TEST(PolygonFill, ConvexPolygonsCoverTheirInsideAndStayWithinAColumnOfTheOutline) {
    RefRandom rnd{3};
    for (int k = 0; k < 200; ++k) {
        const std::vector<Pt> points = RandomStar(rnd, 3 + k % 14, (k / 14) % 2 == 1);
        if (!Convex(points)) continue;
        const std::vector<std::string> rows = Visits(points, 66, 62);
        for (int64_t y = 0; y < 62; ++y)
            for (int64_t x = 0; x < 66; ++x) {
                const char v = rows[y][x];
                auto where = [&] {
                    return Describe(points) + "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                };
                ASSERT_TRUE(v == '.' || v == '1') << where() << " written more than once";
                if (Locate(points, x, y) == 2) {
                    ASSERT_EQ(v, '1') << where() << " inside but not filled";
                }
                if (v == '1') {
                    ASSERT_TRUE(NearThePolygon(points, x, y)) << where() << " filled but away from the polygon";
                }
            }
    }
}

TEST(PolygonFill, AnyPolygonWritesEachPixelOnceWithInvert) {
    // Invert twice would restore the pixel: compare against one inversion of the visited pixels.
    RefRandom rnd{5};
    for (int k = 0; k < 100; ++k) {
        const std::vector<Pt> points = RandomPolygon(rnd, 3 + k % 12, 0, 0, 48, 40);
        const std::vector<std::string> rows = Visits(points, 48, 40);
        RefImage want = Blank(48, 40);
        NBitmap bitmap;
        Load(bitmap, want);
        PolygonFillKernelFor(NColorOp::Invert)(bitmap, ListOf(points), ColorOf(0xFF000000u));
        for (int64_t y = 0; y < 40; ++y)
            for (int64_t x = 0; x < 48; ++x) {
                ASSERT_TRUE(rows[y][x] == '.' || rows[y][x] == '1') << Describe(points) << "(" << x << ", " << y << ")";
                if (rows[y][x] == '1') want.At(x, y) = RefPlotPixel(6, 0, 0xFF000000u, 255);
            }
        EXPECT_TRUE(Same(bitmap, want)) << Describe(points);
    }
}

TEST(PolygonFill, CoordinatesNear2To30FillAsThePolygonInRange) {
    // Each large polygon has a side along y = x (or y = -x + 39) through the canvas, exactly as its small
    // counterpart, while its products overflow 32 bits and it starts 2^30 rows above the clip rectangle.
    const int64_t g = int64_t(1) << 30;
    struct Case {
        std::vector<Pt> large, small;
    };
    const Case cases[] = {
        {{{-g, -g}, {g + 40, g + 40}, {-g, g + 40}}, {{-100, -100}, {140, 140}, {-100, 140}}},
        {{{-g, -g}, {-g, g + 40}, {g + 40, g + 40}}, {{-100, -100}, {-100, 140}, {140, 140}}},
        {{{-g, -g}, {g + 40, g + 40}, {g + 40, -g}}, {{-100, -100}, {140, 140}, {140, -100}}},
        {{{g + 39, -g}, {-g, g + 39}, {g + 39, g + 39}}, {{139, -100}, {-100, 139}, {139, 139}}},
        {{{-g, -g}, {g, -g + 1}, {-g + 20, g}, {g, g}}, {{-g, -g}, {g, -g + 1}, {-g + 20, g}, {g, g}}},
    };
    for (const Case& c : cases)
        for (int op : {3, 6, 7, 16}) {
            RefImage a = Canvas(op), b = Canvas(op);
            NBitmap large, small;
            Load(large, a);
            Load(small, b);
            PolygonFillKernelFor(OpOf(op))(large, ListOf(c.large), ColorOf(0xFF3060A0u));
            PolygonFillKernelFor(OpOf(op))(small, ListOf(c.small), ColorOf(0xFF3060A0u));
            EXPECT_EQ(PixelsOf(large), PixelsOf(small)) << Describe(c.large) << "operation " << op;
            EXPECT_NE(PixelsOf(large), a.pixels) << Describe(c.large) << "draws something";
        }
}

TEST(PolygonFill, EmptyClipRectangleWritesNothing) {
    const RefRect clips[] = {{0, 0, -1, -1}, {20, 5, 19, 30}, {6, 20, 40, 19}};
    for (const RefRect& clip : clips)
        for (int op = 1; op <= 16; ++op) {
            RefImage img = Canvas(op);
            img.clip = clip;
            NBitmap bitmap;
            Load(bitmap, img);
            PolygonFillKernelFor(OpOf(op))(bitmap, ListOf({{-5, -5}, {60, 10}, {20, 50}}), ColorOf(0xFFFFFFFFu));
            EXPECT_TRUE(Same(bitmap, img)) << "operation " << op;
        }
}

TEST(PolygonFill, NoInstanceOutsideTheOperations) {
    EXPECT_EQ(PolygonFillKernelFor(NColorOp::None), nullptr);
    EXPECT_EQ(PolygonFillKernelFor(static_cast<NColorOp>(17)), nullptr);
    EXPECT_NE(PolygonFillKernelFor(NColorOp::AddAndOverflow), nullptr);
}

}  // namespace
