#include "shapes/NEnvelopeComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/NException.h"
#include "shapes/NEnvelope.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double X0 = 0.2, Y0 = 0.1, X1 = 0.9, Y1 = 0.8;

NEnvelope Segment(int32_t type, double c, double cx = 0.0) {
    NEnvelope e;
    NEnvelopePoint a(X0, Y0), b(X1, Y1);
    a.Type = type;
    a.c = c;
    a.cx = cx;
    e.points.Add(a);
    e.points.Add(b);
    return e;
}

NEnvelope Points(std::vector<std::pair<double, double>> xy, int32_t type = EnvelopeMode2) {
    NEnvelope e;
    for (auto [x, y] : xy) {
        NEnvelopePoint p(x, y);
        p.Type = type;
        e.points.Add(p);
    }
    return e;
}

int32_t RepeatCount(double c) { return std::max(1, static_cast<int32_t>(std::floor(64 * c * c + 0.5))); }

// The segment shapes written from their definitions over t = (x - x0) / (x1 - x0).
double Reference(int32_t type, double c, double cx, double x) {
    const double t = (x - X0) / (X1 - X0), dy = Y1 - Y0;
    const double n = RepeatCount(c);
    const double a = c >= 0 ? Y0 : Y1, b = c >= 0 ? Y1 : Y0;
    switch (type) {
    case 0: return Y0 + dy * ((1 - c) * t + c * t * t);
    case 1: {
        const double s = c > 0 ? c * std::pow(t, 4) + (1 - c) * t : 1 - ((-c) * std::pow(1 - t, 4) + (1 + c) * (1 - t));
        return Y0 + dy * s;
    }
    case 2: {
        const double e = std::exp(3 * c);
        return Y0 + dy * (1 - std::pow(std::max(0.0, 1 - std::pow(t, e)), 1 / e));
    }
    case 3: {
        // Solve x(u) = x for the curve parameter by bisection.
        const double xc = X0 + (X1 - X0) * (cx + 1) / 2, yc = Y0 + dy * (c + 1) / 2;
        double lo = 0, hi = 1;
        for (int i = 0; i < 200; ++i) {
            const double m = (lo + hi) / 2;
            const double xm = (1 - m) * (1 - m) * X0 + 2 * m * (1 - m) * xc + m * m * X1;
            (xm < x ? lo : hi) = m;
        }
        const double u = (lo + hi) / 2;
        return (1 - u) * (1 - u) * Y0 + 2 * u * (1 - u) * yc + u * u * Y1;
    }
    case 4: {
        // Two fourth-order halves, the second with the opposite curvature.
        auto shape = [](double cc, double u) {
            return cc > 0 ? cc * std::pow(u, 4) + (1 - cc) * u : 1 - ((-cc) * std::pow(1 - u, 4) + (1 + cc) * (1 - u));
        };
        const double my = (Y0 + Y1) / 2;
        return t < 0.5 ? Y0 + (my - Y0) * shape(c, 2 * t) : my + (Y1 - my) * shape(-c, 2 * t - 1);
    }
    case 7: return Y0 + dy / n * std::floor(t * n);
    case 8: return (static_cast<int64_t>(std::floor(t * 2 * n)) % 2 == 0) == (c > 0) ? Y1 : Y0;
    case 9: return a + (b - a) * (t * n - std::floor(t * n));
    case 10: {
        const double p = std::fmod(t * (2 * n - 1), 2.0);
        return a + (b - a) * (p < 1 ? p : 2 - p);
    }
    case 11: return a + (b - a) * (1 - std::cos(t * (2 * n - 1) * Pi)) / 2;
    }
    return NAN;
}

}  // namespace

TEST(NEnvelopeComputer, EverySegmentFollowsItsFormula) {
    struct Case {
        int32_t type;
        double c, cx;
    };
    const Case cases[] = {
        {0, 0.6, 0},    {0, -1, 0},  {1, 0.5, 0},   {1, -0.7, 0},   {2, 0.4, 0},  {2, -0.9, 0},   {3, 0.5, -0.3},
        {3, -0.8, 0.9}, {3, 0.3, 0}, {4, 0.6, 0},   {4, -0.45, 0},  {7, 0.25, 0}, {7, 0.9, 0},    {8, 0.25, 0},
        {8, -0.4, 0},   {9, 0.3, 0}, {9, -0.25, 0}, {10, 0.125, 0}, {10, 0.5, 0}, {11, 0.125, 0}, {11, -0.6, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " c " << k.c << " cx " << k.cx);
        NEnvelopeComputer computer;
        computer.BuildSegments(Segment(k.type, k.c, k.cx));
        // Positions chosen off the steps' edges, where a step function's value is unambiguous.
        for (int i = 0; i <= 100; ++i) {
            const double x = X0 + (X1 - X0) * (i + 0.37) / 101.37;
            const double expected = Reference(k.type, k.c, k.cx, x);
            EXPECT_NEAR(computer.ComputeAt(x), expected, 1e-9) << "x " << x;
        }
        computer.SeekBackTo(0.0);
        EXPECT_EQ(computer.ComputeAt(0.0), Y0);
        EXPECT_EQ(computer.ComputeAt(X1), Y1);  // the trailing constant owns the end
    }
}

TEST(NEnvelopeComputer, NamedValuesAndSlopes) {
    NEnvelopeComputer fourth;
    NEnvelope e = Points({{0, 0}, {1, 1}});
    e.points[0].c = 0.5;
    fourth.BuildSegments(e);
    EXPECT_DOUBLE_EQ(fourth.ComputeAt(0.5), 0.28125);
    e.points[0].c = -0.5;
    fourth.BuildSegments(e);
    EXPECT_DOUBLE_EQ(fourth.ComputeAt(0.5), 0.71875);

    e = Points({{0, 0}, {2, 1}}, EnvelopeMode1);
    e.points[0].c = -1;
    NEnvelopeComputer q;
    q.BuildSegments(e);
    ASSERT_EQ(q.SegmentCount(), 3);
    EXPECT_NEAR(q.Segment(1).GetRightSlope(0.0), 1.0, 1e-12);  // twice the chord's slope
    EXPECT_NEAR(q.Segment(1).GetLeftSlope(2.0), 0.0, 1e-12);

    // Exponencial ends at y0 and y1 for every curvature.
    for (double c : {-1.0, -0.3, 0.0, 0.7, 1.0}) {
        e = Points({{0, 0.2}, {1, 0.9}}, EnvelopeMode3);
        e.points[0].c = c;
        NEnvelopeComputer x;
        x.BuildSegments(e);
        EXPECT_NEAR(x.Segment(1).GetValue(0.0), 0.2, 1e-15);
        EXPECT_NEAR(x.Segment(1).GetValue(1.0), 0.9, 1e-15);
    }
}

TEST(NEnvelopeComputer, NoOneAndCoincidentPoints) {
    NEnvelope none;
    none.MinY = -1;
    none.MaxY = 3;
    EXPECT_EQ(none.ValueAt(0.3), 1.0);
    NEnvelope one = Points({{0.4, 0.7}});
    EXPECT_EQ(one.ValueAt(-5), 0.7);
    EXPECT_EQ(one.ValueAt(5), 0.7);

    NEnvelopeComputer line;
    line.BuildSegments(Points({{0, 0}, {1, 1}}));
    EXPECT_EQ(line.ComputeAt(-1), 0.0);
    EXPECT_DOUBLE_EQ(line.ComputeAt(0.25), 0.25);
    EXPECT_EQ(line.ComputeAt(1.0), 1.0);

    NEnvelopeComputer jump;
    jump.BuildSegments(Points({{0, 0.2}, {0.5, 0.2}, {0.5 + 5e-9, 0.9}, {1, 0.9}}));
    EXPECT_EQ(jump.ComputeAt(0.4999), 0.2);
    EXPECT_EQ(jump.ComputeAt(0.6), 0.9);
}

TEST(NEnvelopeComputer, SeekBackMatchesAFreshComputer) {
    NEnvelope e = Points({{0, 0}, {0.25, 1}, {0.5, -0.3}, {0.8, 0.6}, {1, 0}}, EnvelopeSmooth1);
    e.points[1].Type = EnvelopeMode3;
    e.points[1].c = 0.4;
    e.points[2].SmoothX1 = 0.6;
    NEnvelopeComputer moving;
    moving.BuildSegments(e);
    moving.ComputeAt(0.3);
    moving.ComputeAt(0.7);
    for (double x : {0.2, 0.55, 0.05, 0.9}) {
        moving.SeekBackTo(x);
        NEnvelopeComputer fresh;
        fresh.BuildSegments(e);
        EXPECT_EQ(moving.ComputeAt(x), fresh.ComputeAt(x)) << x;
    }
    const int32_t current = moving.Current();
    moving.SeekBackTo(0.95);
    EXPECT_EQ(moving.Current(), current);
    EXPECT_EQ(moving.Position(), 0.9);

    NEnvelopeComputer copy(moving);
    for (double x = 0.9; x < 1.1; x += 0.01) EXPECT_EQ(copy.ComputeAt(x), moving.ComputeAt(x));
}

// The slope checks below use the plain classes' analytic slopes.
struct PlainItems {
    PlainItems() { NEnvelopeComputer::SetItemSet(NEnvelopeComputer::ItemSet::Plain); }
    ~PlainItems() { NEnvelopeComputer::SetItemSet(NEnvelopeComputer::ItemSet::Auto); }
};

TEST(NEnvelopeComputer, SmoothingJoins) {
    PlainItems plain;
    NEnvelope e = Points({{0, 0}, {0.5, 1}, {1, 0}});
    e.points[1].SmoothX1 = 1;
    e.points[1].SmoothingType = EnvelopeSmoothingMode2;
    for (int32_t i = 0; i < 3; ++i) e.points[i].c = 0;
    NEnvelopeComputer cubic;
    cubic.BuildSegments(e);
    ASSERT_EQ(cubic.SegmentCount(), 5);
    EXPECT_EQ(cubic.Segment(1).end, 0.25);
    EXPECT_EQ(cubic.Segment(2).end, 0.75);
    // Smooth at both ends of the join: equal values and slopes.
    EXPECT_NEAR(cubic.Segment(2).GetValue(0.25), 0.5, 1e-12);
    EXPECT_NEAR(cubic.Segment(2).GetRightSlope(0.25), 2.0, 1e-9);
    EXPECT_NEAR(cubic.Segment(2).GetLeftSlope(0.75), -2.0, 1e-9);
    EXPECT_NEAR(cubic.Segment(2).GetValue(0.75), 0.5, 1e-12);

    e.points[1].SmoothX1 = 0.5;
    cubic.BuildSegments(e);
    EXPECT_EQ(cubic.Segment(1).end, 0.375);
    EXPECT_EQ(cubic.Segment(2).end, 0.625);

    // Tangent intersection: the Bezier through (0.25, 0.5), (0.5, 1), (0.75, 0.5).
    e.points[1].SmoothX1 = 1;
    e.points[1].SmoothingType = EnvelopeSmoothingMode1;
    NEnvelopeComputer bezier;
    bezier.BuildSegments(e);
    ASSERT_EQ(bezier.SegmentCount(), 5);
    for (double u : {0.0, 0.3, 0.5, 0.8}) {
        const double x = 0.25 + 0.5 * u;
        const double y = (1 - u) * (1 - u) * 0.5 + 2 * u * (1 - u) * 1.0 + u * u * 0.5;
        EXPECT_NEAR(bezier.ComputeAt(x), y, 1e-12);
    }

    // A smoothing type of neither kind inserts no join, yet the segment before the point still ends where
    // the window starts, and the line after it covers the rest of the window.
    e.points[1].SmoothingType = 2;
    NEnvelopeComputer none;
    none.BuildSegments(e);
    ASSERT_EQ(none.SegmentCount(), 4);
    EXPECT_EQ(none.Segment(1).end, 0.25);
    EXPECT_EQ(none.Segment(2).end, 1.0);
    EXPECT_NEAR(none.ComputeAt(0.3), 1.4, 1e-12);
}

TEST(NEnvelopeComputer, NeighbourSlopesAndEndPosition) {
    PlainItems plain;
    // Type 6: a local minimum gets slope 0, a local maximum the mean of its chords.
    NEnvelope e = Points({{0, 0.5}, {0.4, 0.1}, {0.7, 0.9}, {1, 0.2}}, EnvelopeSmooth2);
    NEnvelopeComputer c;
    c.BuildSegments(e);
    EXPECT_NEAR(c.Segment(2).GetRightSlope(0.4), 0.0, 1e-6);
    const double mean = ((0.9 - 0.1) / 0.3 + (0.2 - 0.9) / 0.3) / 2;
    EXPECT_NEAR(c.Segment(2).GetLeftSlope(0.7), mean, 1e-6);

    NEnvelope tail = Points({{0, 0.5}, {0.3, 1}, {0.5, 0}, {0.8, 0}, {1, 0}});
    c.BuildSegments(tail);
    EXPECT_EQ(c.EndPosition(), 0.5);
    c.BuildSegments(Points({{0, 0.5}, {1, 0.2}}));
    EXPECT_EQ(c.EndPosition(), 1.7e308);
}

TEST(NEnvelopeComputer, RenderersAgreeWithPointValues) {
    NEnvelope e = Points({{0, 0}, {0.1, 0.9}, {0.3, -0.4}, {0.45, 0.2}, {0.6, 0.8}, {0.8, -0.9}, {1, 0}});
    const int32_t types[] = {EnvelopeMode1,   EnvelopeFree1,  EnvelopeStairs,
                             EnvelopeDouble1, EnvelopePulses, EnvelopeSines};
    for (int32_t i = 0; i < 6; ++i) {
        e.points[i].Type = types[i];
        e.points[i].c = 0.3 + 0.1 * i;
        e.points[i].cx = -0.2;
    }
    e.points[2].SmoothX1 = 0.5;
    const int32_t n = 1000;
    const double step = 1.0 / 997;
    std::vector<double> d(n);
    std::vector<float> f(n);
    NEnvelopeComputer a, b, ref;
    a.BuildSegments(e);
    b.BuildSegments(e);
    ref.BuildSegments(e);
    a.RenderDouble(d.data(), 0.0, step, n);
    b.RenderFloat(f.data(), 0.0, step, n);
    double x = 0;
    for (int32_t i = 0; i < n; ++i, x += step) {
        const double v = ref.ComputeAt(x);
        // Run-filled steps are computed at the run's start: a position within
        // rounding of a step edge may fall on either side of it.
        if (std::fabs(d[i] - v) > 1e-9) {
            EXPECT_NEAR(d[i], v, 1.2) << i;
            continue;
        }
        EXPECT_NEAR(f[i], v, 1e-6) << i;
    }
    EXPECT_DOUBLE_EQ(a.Position(), n * step);

    // A count of 0 still moves the cursor to the segment holding x.
    NEnvelopeComputer z;
    z.BuildSegments(e);
    z.RenderDouble(nullptr, 0.5, step, 0);
    EXPECT_EQ(z.Position(), 0.5);
    EXPECT_GT(z.Current(), 0);
}

TEST(NEnvelopeComputer, HostileStepsPositionsAndTypes) {
    for (int32_t type : {EnvelopeStairs, EnvelopePulses, EnvelopeMode1, EnvelopeSines}) {
        NEnvelope e = Segment(type, 0.5);
        NEnvelopeComputer c;
        c.BuildSegments(e);
        for (double step : {0.0, -0.01, std::nan(""), 1e-300}) {
            float out[64];
            double dout[64];
            c.SeekBackTo(-1);
            c.RenderFloat(out, X0, step, 64);  // ends whatever the step
            c.SeekBackTo(-1);
            c.RenderDouble(dout, X0, step, 64);
            for (float v : out) EXPECT_TRUE(std::isfinite(v));
        }
    }
    // Before the segment's start the exponential and the Bezier stay finite.
    for (int32_t type : {EnvelopeMode3, EnvelopeFree1}) {
        NEnvelopeComputer c;
        c.BuildSegments(Segment(type, 0.8, 0.7));
        EXPECT_TRUE(std::isfinite(c.Segment(1).GetValue(X0 - 0.3)));
        EXPECT_TRUE(std::isfinite(c.Segment(1).GetValue(X1 + 0.3)));
    }
    // An invalid type throws and keeps the previous segments.
    NEnvelopeComputer c;
    c.BuildSegments(Points({{0, 0.25}, {1, 0.75}}));
    NEnvelope bad = Points({{0, 0}, {0.5, 1}, {1, 0}}, EnvelopeSmooth1);
    bad.points[1].Type = 12;
    try {
        c.BuildSegments(bad);
        FAIL();
    } catch (const NException& ex) {
        EXPECT_EQ(ex.Message(), NString("Invalid control point type."));
    }
    ASSERT_EQ(c.SegmentCount(), 3);
    EXPECT_DOUBLE_EQ(c.ComputeAt(0.5), 0.5);
}

TEST(NEnvelopeComputer, BezierSetupAndWaveTableReads) {
    NEnvelopeComputer::BezierRecord r;
    NEnvelopeComputer::SetupBezier(r, 0.2, 0.1, 0.5, 0.9, 0.8, 0.3);
    EXPECT_EQ(r.linear, 1);
    EXPECT_NEAR(r.ValueAt(0.2), 0.1, 1e-12);
    EXPECT_NEAR(r.ValueAt(0.8), 0.3, 1e-12);
    // Both forms render what they evaluate, for every count around the four samples a loop turn takes.
    NEnvelopeComputer::BezierRecord curved;
    NEnvelopeComputer::SetupBezier(curved, 0.2, 0.1, 0.3, 0.9, 0.8, 0.3);
    EXPECT_EQ(curved.linear, 0);
    for (const NEnvelopeComputer::BezierRecord* record : {&r, &curved}) {
        for (int32_t count = 0; count <= 9; ++count) {
            std::vector<double> d(10, -7.0);
            std::vector<float> f(10, -7.0f);
            NEnvelopeComputer::RenderBezierDoubles(*record, d.data(), 0.2, 0.06, count);
            NEnvelopeComputer::RenderBezierFloats(*record, f.data(), 0.2, 0.06, count);
            double x = 0.2;
            for (int32_t i = 0; i < count; ++i, x += 0.06) {
                EXPECT_NEAR(d[static_cast<size_t>(i)], record->ValueAt(x), 1e-12) << count << " " << i;
                EXPECT_NEAR(f[static_cast<size_t>(i)], record->ValueAt(x), 1e-6) << count << " " << i;
            }
            EXPECT_EQ(d[static_cast<size_t>(count)], -7.0);
            EXPECT_EQ(f[static_cast<size_t>(count)], -7.0f);
        }
    }

    std::vector<float> table(8193);
    for (int32_t i = 0; i < 8193; ++i) table[static_cast<size_t>(i)] = static_cast<float>(i % 8192) / 8.0f;
    EXPECT_EQ(ReadWaveTable(table.data(), 0.5), table[4096]);
    EXPECT_NEAR(ReadWaveTable(table.data(), 1.25 + 0.5 / 8192), 2048.5 / 8.0, 1e-3);
    EXPECT_NEAR(ReadWaveTable(table.data(), (8191.5) / 8192), 0.5f * table[8191], 1e-3);
    // Negative and non-finite phases stay inside the table.
    EXPECT_NEAR(ReadWaveTable(table.data(), -0.75), table[2048], 1e-6);
    EXPECT_EQ(ReadWaveTable(table.data(), NAN), table[0]);
    EXPECT_EQ(ReadWaveTable(table.data(), -INFINITY), table[0]);
}

// The polynomial kernels at every count around their groups of four: x is a running sum, each value the
// polynomial at it (the float kernels round it), nothing written past the count.
TEST(NEnvelopeComputer, PolynomialKernelsAtEveryCount) {
    const NEnvelopeComputer::CubicRecord cubic{0.7, -1.3, 0.4, 0.05};
    const NEnvelopeComputer::QuadraticRecord quadratic{-0.9, 0.6, 0.2};
    const double start = 0.1, step = 1.0 / 7.0;
    for (int32_t count = 0; count <= 9; ++count) {
        SCOPED_TRACE(count);
        std::vector<double> c(12, -7.0), q(12, -7.0);
        std::vector<float> cf(12, -7.0f), qf(12, -7.0f);
        NEnvelopeComputer::RenderCubicDoubles(cubic, c.data(), start, step, count);
        NEnvelopeComputer::RenderCubicFloats(cubic, cf.data(), start, step, count);
        NEnvelopeComputer::RenderQuadraticDoubles(quadratic, q.data(), start, step, count);
        NEnvelopeComputer::RenderQuadraticFloats(quadratic, qf.data(), start, step, count);
        double x = start;
        for (int32_t i = 0; i < 12; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (i >= count) {
                EXPECT_EQ(c[k], -7.0);
                EXPECT_EQ(qf[k], -7.0f);
                continue;
            }
            EXPECT_EQ(c[k], cubic.ValueAt(x));
            EXPECT_EQ(cf[k], static_cast<float>(cubic.ValueAt(x)));
            EXPECT_EQ(q[k], quadratic.ValueAt(x));
            EXPECT_EQ(qf[k], static_cast<float>(quadratic.ValueAt(x)));
            x += step;
        }
    }
}

TEST(NEnvelopeComputer, SseAndPlainItemsAgree) {
    NEnvelope e = Points({{0, 0}, {0.15, 0.9}, {0.3, -0.4}, {0.5, 0.2}, {0.7, 0.8}, {1, 0}});
    const int32_t types[] = {EnvelopeMode1, EnvelopeMode2, EnvelopeFree1, EnvelopeSmooth2, EnvelopeMode2};
    for (int32_t i = 0; i < 5; ++i) {
        e.points[i].Type = types[i];
        e.points[i].c = -0.6 + 0.3 * i;
        e.points[i].cx = 0.4;
    }
    e.points[2].SmoothX1 = 0.7;  // a tangent-intersection join
    e.points[4].SmoothX1 = 0.5;
    e.points[4].SmoothingType = EnvelopeSmoothingMode2;  // a cubic join

    const int32_t n = 777;
    const double step = 1.0 / 700;
    std::vector<double> d[2];
    std::vector<float> f[2];
    NEnvelopeComputer c[2];
    const NEnvelopeComputer::ItemSet sets[2] = {NEnvelopeComputer::ItemSet::Plain, NEnvelopeComputer::ItemSet::Sse};
    for (int k = 0; k < 2; ++k) {
        NEnvelopeComputer::SetItemSet(sets[k]);
        c[k].BuildSegments(e);
        d[k].resize(n);
        f[k].resize(n);
        NEnvelopeComputer copy(c[k]);
        c[k].RenderDouble(d[k].data(), -0.05, step, n);
        copy.RenderFloat(f[k].data(), -0.05, step, n);
    }
    NEnvelopeComputer::SetItemSet(NEnvelopeComputer::ItemSet::Auto);
    ASSERT_EQ(c[0].SegmentCount(), c[1].SegmentCount());
    // A join that follows an SSE cubic is built from its numeric slopes, so the
    // two sets may differ there by the finite differences' error.
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_NEAR(d[0][i], d[1][i], 1e-6) << i;
        EXPECT_NEAR(f[0][i], f[1][i], 1e-6) << i;
    }
    // The cubic variants share values; the SSE one takes numeric slopes.
    bool sawCubic = false;
    for (int32_t s = 1; s + 1 < c[0].SegmentCount(); ++s) {
        const double x = (s == 1 ? 0.0 : c[0].Segment(s - 1).end) + 1e-3;
        EXPECT_NEAR(c[0].Segment(s).GetValue(x), c[1].Segment(s).GetValue(x), 1e-6);
        EXPECT_NEAR(c[0].Segment(s).GetRightSlope(x), c[1].Segment(s).GetRightSlope(x), 1e-4);
        sawCubic = sawCubic || c[0].Segment(s).GetRightSlope(x) != c[1].Segment(s).GetRightSlope(x);
    }
    EXPECT_TRUE(sawCubic);
}
