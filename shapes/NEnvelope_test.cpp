#include "shapes/NEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/NException.h"
#include "shapes/EditorsTestSupport.h"

using editorstest::Attr;
using editorstest::ParseXML;

namespace {

NEnvelopePoint LoadPoint(const std::string& xml) {
    auto item = ParseXML(xml);
    NEnvelopePoint p(9, 9);
    p.Store(NStorage{false, item.get()});
    return p;
}

NEnvelope Free(std::vector<double> xs, uint32_t flags = 0) {
    NEnvelope e;
    for (double x : xs) {
        NEnvelopePoint p(x, 0.5);
        p.Flags = flags;
        e.points.Add(p);
    }
    return e;
}

std::vector<double> Xs(const NEnvelope& e) {
    std::vector<double> v;
    for (int32_t i = 0; i < e.points.Count(); ++i) v.push_back(e.points[i].x);
    return v;
}

}  // namespace

TEST(NEnvelopePoint, SavesOnlyWhatDiffersFromTheDefaults) {
    NXMLItem item("Point");
    NEnvelopePoint p(0, 0);
    p.Store(NStorage{true, &item});
    EXPECT_EQ(item.AttributeCount(), 1);
    EXPECT_EQ(Attr(item, "Flags"), "12");

    // Type 2 is the default of a curved point; on a flat one it is written.
    NEnvelopePoint curved(0, 0);
    curved.c = 0.5;
    curved.Type = EnvelopeMode3;
    NXMLItem a("Point");
    curved.Store(NStorage{true, &a});
    EXPECT_EQ(Attr(a, "Type"), "<missing>");
    EXPECT_EQ(Attr(a, "c"), "0.5");
    curved.c = 0;
    NXMLItem b("Point");
    curved.Store(NStorage{true, &b});
    EXPECT_EQ(Attr(b, "Type"), "Mode 3");

    // Round trip of a point with every field set.
    NEnvelopePoint full(0.25, -0.75);
    full.Flags = 0xA3;  // no Lock sides: SmoothX2 is stored
    full.cx = -0.5;
    full.c = 0.125;
    full.SmoothX1 = 0.3;
    full.SmoothX2 = 0.7;
    full.Type = EnvelopeSines;
    full.SmoothingType = 1;
    NXMLItem c("Point");
    full.Store(NStorage{true, &c});
    NEnvelopePoint back(0, 0);
    back.Store(NStorage{false, &c});
    EXPECT_EQ(back.x, 0.25);
    EXPECT_EQ(back.y, -0.75);
    EXPECT_EQ(back.Flags, 0xA3u);
    EXPECT_EQ(back.cx, -0.5);
    EXPECT_EQ(back.c, 0.125);
    EXPECT_EQ(back.SmoothX1, 0.3);
    EXPECT_EQ(back.SmoothX2, 0.7);
    EXPECT_EQ(back.Type, EnvelopeSines);
    EXPECT_EQ(back.SmoothingType, 1);
}

TEST(NEnvelopePoint, LoadsOldAndHostileItems) {
    struct Case {
        const char* xml;
        uint32_t flags;
        int32_t type;
        double c, x, smoothX2;
    };
    const Case cases[] = {
        {"<Point fixed=\"3\"/>", 15, 1, 0, 0, 0},
        {"<Point/>", 12, 1, 0, 0, 0},
        {"<Point Flags=\"260\"/>", 4, 1, 0, 0, 0},  // low 8 bits only
        {"<Point Flags=\"4\" SmoothX1=\"0.2\" SmoothX2=\"0.7\"/>", 4, 1, 0, 0, 0.2},
        {"<Point c=\"2.5\"/>", 12, 2, 1, 0, 0},
        {"<Point Type=\"sines\"/>", 12, 11, 0, 0, 0},
        {"<Point Type=\"Mode 9\"/>", 12, 0, 0, 0, 0},
        // An overflowing curvature is clamped like any other (and so gives the curved default type);
        // a smoothing fraction that is no finite number loads as 0.
        {"<Point c=\"1e999\" Flags=\"0\" SmoothX1=\"0.5\" SmoothX2=\"-1e999\"/>", 0, 2, 1, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.xml);
        NEnvelopePoint p = LoadPoint(k.xml);
        EXPECT_EQ(p.Flags, k.flags);
        EXPECT_EQ(p.Type, k.type);
        EXPECT_EQ(p.c, k.c);
        EXPECT_EQ(p.x, k.x);
        EXPECT_EQ(p.y, 0.0);
        EXPECT_EQ(p.SmoothX2, k.smoothX2);
    }
}

TEST(NEnvelopeGraphBase, NormalizeSeparatesClampsAndSorts) {
    NEnvelope two = Free({0.5, 0.5});
    NEnvelopeGraphBase::NormalizePoints(two);
    EXPECT_EQ(Xs(two), (std::vector<double>{0.5 - 1e-10, 0.5}));

    NEnvelope three = Free({0.5, 0.5, 0.5});
    NEnvelopeGraphBase::NormalizePoints(three);
    EXPECT_EQ(Xs(three), (std::vector<double>{0.5 - 1e-10, 0.5 - 1e-10, 0.5}));

    NEnvelope reversed = Free({0.8, 0.2});
    NEnvelopeGraphBase::NormalizePoints(reversed);
    EXPECT_EQ(Xs(reversed), (std::vector<double>{0.2 - 1e-10, 0.2}));

    NEnvelope mixed = Free({0.3, 0.5, 0.3});
    NEnvelopeGraphBase::NormalizePoints(mixed);
    EXPECT_EQ(Xs(mixed), (std::vector<double>{0.3 - 1e-10, 0.3, 0.3}));

    // A free point between an X-fixed one and another at the same place is moved before
    // the fixed one: the list is sorted again, though it came in order.
    auto squeezedItem = ParseXML("<e><Point x=\".5\" Flags=\"1\"/><Point x=\".5\"/><Point x=\".5\"/></e>");
    NEnvelope squeezed;
    NEnvelopeGraphBase::LoadFromXML(squeezed, NStorage{false, squeezedItem.get()});
    EXPECT_EQ(Xs(squeezed), (std::vector<double>{0.5 - 1e-10, 0.5, 0.5}));
    EXPECT_EQ(squeezed.points[1].Flags, NEnvelopePoint::FixedX);

    // A free point behind an X-fixed one at the maximum is pushed out and deleted.
    NEnvelope atMax = Free({1.0, 1.0});
    atMax.points[0].Flags = NEnvelopePoint::FixedX;
    NEnvelopeGraphBase::NormalizePoints(atMax);
    EXPECT_EQ(Xs(atMax), (std::vector<double>{1.0}));
    NEnvelope atMin = Free({0.0, 0.0});
    atMin.points[1].Flags = NEnvelopePoint::FixedX;
    NEnvelopeGraphBase::NormalizePoints(atMin);
    EXPECT_EQ(Xs(atMin), (std::vector<double>{0.0}));

    // Clamping applies to fixed points too.
    NEnvelope out = Free({-3, 7}, NEnvelopePoint::FixedX | NEnvelopePoint::FixedY);
    out.points[0].y = 9;
    NEnvelopeGraphBase::NormalizePoints(out);
    EXPECT_EQ(Xs(out), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(out.points[0].y, 1.0);
}

TEST(NEnvelopeGraphBase, SortPutsFullyFixedPointsFirstOnlyWhenSorting) {
    NEnvelope e = Free({0.6, 0.4, 0.4}, NEnvelopePoint::FixedX);
    e.points[2].Flags = NEnvelopePoint::FixedX | NEnvelopePoint::FixedY;
    e.points[2].y = 0.9;
    NEnvelopeGraphBase::NormalizePoints(e);
    ASSERT_EQ(Xs(e), (std::vector<double>{0.4, 0.4, 0.6}));
    EXPECT_EQ(e.points[0].y, 0.9);

    NEnvelope ordered = Free({0.4, 0.4}, NEnvelopePoint::FixedX);
    ordered.points[1].Flags = NEnvelopePoint::FixedX | NEnvelopePoint::FixedY;
    ordered.points[1].y = 0.9;
    NEnvelopeGraphBase::NormalizePoints(ordered);
    EXPECT_EQ(ordered.points[1].y, 0.9);
}

TEST(NEnvelopeGraphBase, CurvatureTexts) {
    struct Case {
        int32_t type;
        double c, cx;
        const char16_t* text;
    };
    const Case cases[] = {
        {0, -0.35, 0, u"-35%"},     {4, 0.5, 0, u"50%"},       {3, 0.254, -0.5, u"-50% x 25%"},
        {5, 0.5, 0, u""},           {7, 0.125, 0, u"1 stair"}, {7, 0.25, 0, u"4 stairs"},
        {8, 1, 0, u"64 pulses"},    {9, 0, 0, u"1 tooth"},     {10, 0.5, 0, u"16 triangles"},
        {11, -0.25, 0, u"4 waves"}, {12, 0.5, 0, u""},         {-1, 0.5, 0, u""},
    };
    for (const Case& k : cases) {
        NEnvelopePoint p;
        p.Type = k.type;
        p.c = k.c;
        p.cx = k.cx;
        EXPECT_EQ(NEnvelopeGraphBase::GetCurvatureText(p), NString(k.text)) << k.type << " " << k.c;
    }
}

TEST(NEnvelopeGraphBase, EnvelopeXmlRoundTripAndEmptyItem) {
    NEnvelope e;
    e.DrawingMode = true;
    e.SnapToGridY = true;
    e.points.Add(NEnvelopePoint(0.1, 0.2));
    e.points.Add(NEnvelopePoint(0.7, 0.4));
    NXMLItem item("Envelope");
    NEnvelopeGraphBase::LoadFromXML(e, NStorage{true, &item});
    EXPECT_EQ(Attr(item, "DrawingMode"), "1");
    EXPECT_EQ(Attr(item, "SnapToGridX"), "<missing>");
    ASSERT_EQ(item.SubItemCount(), 2);

    NEnvelope back;
    NEnvelopeGraphBase::LoadFromXML(back, NStorage{false, &item});
    EXPECT_TRUE(back.DrawingMode);
    EXPECT_FALSE(back.SnapToGridX);
    EXPECT_TRUE(back.SnapToGridY);
    EXPECT_EQ(Xs(back), (std::vector<double>{0.1, 0.7}));

    // Positions beyond every range are brought into the ranges by the normalisation after loading.
    auto far = ParseXML("<Envelope><Point x=\"-1e999\" y=\"1e999\"/><Point x=\"1e999\" y=\"-1e999\"/></Envelope>");
    NEnvelopeGraphBase::LoadFromXML(back, NStorage{false, far.get()});
    EXPECT_EQ(Xs(back), (std::vector<double>{0.0, 1.0}));
    ASSERT_EQ(back.points.Count(), 2);
    EXPECT_EQ(back.points[0].y, 1.0);
    EXPECT_EQ(back.points[1].y, 0.0);

    auto empty = ParseXML("<Envelope><point x=\"0.5\"/><Other x=\"0.2\"/></Envelope>");
    NEnvelopeGraphBase::LoadFromXML(back, NStorage{false, empty.get()});
    EXPECT_FALSE(back.DrawingMode);
    EXPECT_EQ(Xs(back), (std::vector<double>{0.5}));  // names match without regard to case
}

TEST(NEnvelopePointList, RangesSelectionAndDeletion) {
    NEnvelope e = Free({0.3, 0.5, 0.6});
    double s = 0, t = 0;
    e.points[1].Flags = NEnvelopePoint::Proportional;
    e.points.GetPointRange(1, s, t);
    EXPECT_NEAR(s, 0.45, 1e-15);
    EXPECT_NEAR(t, 0.55, 1e-15);
    e.points[1].Flags = 0;
    e.points.GetPointRange(1, s, t);
    EXPECT_NEAR(s, 0.4, 1e-15);
    EXPECT_NEAR(t, 0.55, 1e-15);
    e.points.GetPointRange(0, s, t);
    EXPECT_NEAR(s, 0.2, 1e-15);
    EXPECT_NEAR(t, 0.4, 1e-15);
    e.points.GetPointRange(2, s, t);
    EXPECT_NEAR(s, 0.55, 1e-15);
    EXPECT_NEAR(t, 0.65, 1e-15);

    NEnvelope four = Free({0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(NEnvelope().points.CountSelected(), 0);
    four.points.SelectAll();
    EXPECT_EQ(four.points.CountSelected(), 4);
    four.points[0].Flags |= NEnvelopePoint::FixedX;
    four.points[2].Flags |= NEnvelopePoint::Locked;
    four.points.DeleteSelected();
    EXPECT_EQ(Xs(four), (std::vector<double>{0.1}));
    four.points.DeselectAll();
    EXPECT_EQ(four.points.CountSelected(), 0);

    try {
        four.points.RemoveAndFreeAt(3);
        FAIL();
    } catch (const NException& ex) {
        EXPECT_EQ(ex.Message(), NString("Index out of range."));
    }
}
