#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "core/text/NCommaLocaleTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using NXMLTestSupport::Dump;
using NXMLTestSupport::LoadBytes;
using NXMLTestSupport::Utf8;

std::string SaveText(const NXMLItem& item) {
    NMemoryStream stream;
    item.Save(stream, true, NString("UTF-8"));
    std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0, NStream::FromStart);
    stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

std::string Attribute(NXMLItem* item, const char* name) {
    return item->HasAttribute(NString(name)) ? Utf8(item->GetAttribute()) : std::string("(none)");
}

// The equalizer element of a document, read into a fresh equalizer with both edge lines bound.
struct ReadBack {
    NEqualizerProcessor eq;
    double hp = 2.0, lp = 3.0;
    NXMLItem top;
    explicit ReadBack(const std::string& xml) {
        eq.highPassFrequency = &hp;
        eq.lowPassFrequency = &lp;
        EXPECT_TRUE(LoadBytes(top, xml)) << xml;
        eq.Store({false, &top});
    }
};

TEST(EqualizerStore, NewEqualizerWritesItsDefaults) {
    NEqualizerProcessor eq;
    NXMLItem top(NString("SideChainEq"));
    eq.Store({true, &top});
    EXPECT_EQ(top.AttributeCount(), 0);
    NXMLItem* graph = top.FindSubItem(NString("Graph"));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->SubItemCount(), 6);
    ASSERT_NE(top.FindSubItem(NString("Areas")), nullptr);
    const char* types[] = {"LowShelf", "Peak", "Peak", "Peak", "Peak", "HighShelf"};
    for (int i = 0; i < 6; ++i) {
        NXMLItem* p = graph->SubItem(i);
        EXPECT_EQ(Utf8(p->name), "point");
        EXPECT_EQ(Attribute(p, "type"), types[i]);
        EXPECT_EQ(Attribute(p, "enabled"), i == 3 ? "(none)" : "0");
        EXPECT_EQ(Attribute(p, "q"), "0.707107");
        EXPECT_EQ(Attribute(p, "y"), "0");
        EXPECT_EQ(Attribute(p, "Order"), "(none)");
        ASSERT_EQ(p->SubItemCount(), 1);
        EXPECT_EQ(p->SubItem(0)->AttributeCount(), 0);  // "Harmonics" with every switch on
    }

    double hp = NEqualizerBase::MinX, lp = NEqualizerBase::MaxX;
    eq.highPassFrequency = &hp;
    eq.lowPassFrequency = &lp;
    NXMLItem bound(NString("SideChainEq"));
    eq.Store({true, &bound});
    EXPECT_EQ(Attribute(&bound, "HighPassType"), "HP 12");
    EXPECT_EQ(Attribute(&bound, "LowPassType"), "LP 12");
    EXPECT_EQ(Attribute(&bound, "HighPassF"), "(none)");
    EXPECT_EQ(Attribute(&bound, "LowPassF"), "(none)");
}

TEST(EqualizerStore, RoundTripThroughText) {
    NEqualizerProcessor eq;
    double hp = std::log10(80.0), lp = std::log10(12000.0);
    eq.highPassFrequency = &hp;
    eq.lowPassFrequency = &lp;
    eq.highPassType = 4;
    eq.lowPassType = 10;
    eq.autoListenEnabled = true;
    NEqualizerBase::BandPoint& b = eq.bands[2];
    b.x = 2.5;
    b.y = -7.25;
    b.q = 0.3;
    b.type = NAudioFilters::Notch;
    b.order = 3;
    b.left = false;
    b.harmonicsDepth = -0.4;
    b.harmonicsMaxCount = 5;
    b.harmonicsSemitones = 7.5;
    b.harmonicsLinear = true;
    b.harmonics[3] = false;
    b.harmonics[15] = false;
    NXMLItem top(NString("SideChainEq"));
    eq.Store({true, &top});

    ReadBack r(SaveText(top));
    EXPECT_EQ(r.eq.highPassType, 4);
    EXPECT_EQ(r.eq.lowPassType, 10);
    EXPECT_TRUE(r.eq.autoListenEnabled);
    EXPECT_NEAR(r.hp, hp, 1e-10);  // twelve significant digits
    EXPECT_NEAR(r.lp, lp, 1e-10);
    for (int i = 0; i < 6; ++i) {
        const NEqualizerBase::BandPoint &a = eq.bands[i], &c = r.eq.bands[i];
        EXPECT_NEAR(c.x, a.x, 1e-10);
        EXPECT_EQ(c.y, a.y);
        EXPECT_NEAR(c.q, a.q, 1e-5);  // Q is stored with six decimals
        EXPECT_EQ(c.type, a.type);
        EXPECT_EQ(c.order, a.order);
        EXPECT_EQ(c.enabled, a.enabled);
        EXPECT_EQ(c.left, a.left);
        EXPECT_EQ(c.right, a.right);
        EXPECT_EQ(c.harmonicsDepth, a.harmonicsDepth);
        EXPECT_EQ(c.harmonicsMaxCount, a.harmonicsMaxCount);
        EXPECT_EQ(c.harmonicsSemitones, a.harmonicsSemitones);
        EXPECT_EQ(c.harmonicsLinear, a.harmonicsLinear);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(c.harmonics[k], a.harmonics[k]) << i << " " << k;
    }
}

TEST(EqualizerStore, MissingGraphGivesDefaultBandsSwitchedOff) {
    ReadBack r("<SideChainEq/>");
    NEqualizerProcessor fresh;
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(r.eq.bands[i].enabled);
        EXPECT_EQ(r.eq.bands[i].x, fresh.bands[i].x);
        EXPECT_EQ(r.eq.bands[i].type, fresh.bands[i].type);
    }
    EXPECT_NE(r.top.FindSubItem(NString("Graph")), nullptr);
    EXPECT_EQ(r.hp, NEqualizerBase::MinX);
    EXPECT_EQ(r.lp, NEqualizerBase::MaxX);
}

// Settings, states and pasted bands are outside input: every field ends in its range and a design
// from them stays inside the section array.
TEST(EqualizerStore, HostileValuesAreLimited) {
    const std::string xml =
        "<E HighPassF=\"nan\" HighPassType=\"hp 24\" LowPassF=\"9e99\" LowPassType=\"bogus\"><Graph>"
        "<point x=\"inf\" y=\"-1e300\" q=\"\" type=\"AllPass\" Order=\"99999\" Harmonics.MaxCount=\"1000\""
        " Harmonics.Depth=\"nan\" Harmonics.Semitones=\"-5\"><Harmonics item3=\"0\"><Item5 "
        "value=\"1\"/></Harmonics></point>"
        "<POINT x=\"2\" type=\"lowpass\" Order=\"-7\" q=\"0.7071\" Harmonics.MaxCount=\"99999999999999\"/>"
        "<point type=\"notch\" Order=\"2147483648\" enabled=\"1\"><Harmonics Item5=\"0\"><Item5 "
        "value=\"1\"/></Harmonics></point>"
        "<point type=\"Peak\" Harmonics.MaxCount=\"-3\"/><point/><point/><point x=\"3\"/></Graph></E>";
    ReadBack r(xml);
    const NEqualizerBase::BandPoint* b = r.eq.bands;
    EXPECT_EQ(b[0].x, NEqualizerBase::MaxX);
    EXPECT_EQ(b[0].y, -24.0);
    EXPECT_EQ(b[0].q, 1.0);  // an empty Q reads as 0: Q 0.05
    EXPECT_EQ(b[0].type, NAudioFilters::Notch);
    EXPECT_EQ(b[0].order, 9);
    EXPECT_EQ(b[0].harmonicsMaxCount, 16);
    EXPECT_EQ(b[0].harmonicsDepth, -1.0);
    EXPECT_EQ(b[0].harmonicsSemitones, 1.0);
    EXPECT_FALSE(b[0].harmonics[3]);
    EXPECT_TRUE(b[0].harmonics[5]);
    EXPECT_EQ(b[1].type, NAudioFilters::LowPass);
    EXPECT_EQ(b[1].order, 0);
    EXPECT_NEAR(b[1].q, NEqualizerBase::DefaultQ, 1e-5);
    EXPECT_EQ(b[1].harmonicsMaxCount, 0);
    EXPECT_EQ(b[2].order, 0);  // a number past 32 bits is not a number
    EXPECT_TRUE(b[2].enabled);
    EXPECT_TRUE(b[2].harmonics[5]);  // the child's "value" wins over the attribute
    EXPECT_EQ(b[3].harmonicsMaxCount, 0);
    EXPECT_NE(b[5].x, 3.0);  // the seventh point is ignored
    EXPECT_EQ(r.eq.highPassType, 2);
    EXPECT_EQ(r.eq.lowPassType, 0);
    EXPECT_EQ(r.hp, NEqualizerBase::MinX);
    EXPECT_EQ(r.lp, NEqualizerBase::MaxX);

    for (auto& band : r.eq.bands) band.enabled = true;
    r.eq.sampleRate = 44100.0;
    r.eq.Update();
    EXPECT_LE(r.eq.sectionCount, EqualizerMaxSections);
}

// A host may run with a decimal-comma locale; the texts are the same.
TEST(EqualizerStore, SameTextsUnderACommaLocale) {
    NEqualizerProcessor eq;
    eq.bands[1].y = 3.5;
    eq.bands[1].harmonicsDepth = 0.25;
    NXMLItem before(NString("E"));
    eq.Store({true, &before});
    const std::string c = SaveText(before);

    NCommaLocaleScope commaLocale;
    if (!commaLocale.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    NXMLItem after(NString("E"));
    eq.Store({true, &after});
    EXPECT_EQ(SaveText(after), c);
    ReadBack r(c);
    EXPECT_EQ(r.eq.bands[1].y, 3.5);
    EXPECT_EQ(r.eq.bands[1].harmonicsDepth, 0.25);
}

TEST(EqualizerTexts, SlopeNamesAndQValue) {
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(NEqualizerBase::ParseHighPassType(NEqualizerBase::GetHighPassTypeText(i)), i);
        EXPECT_EQ(NEqualizerBase::ParseLowPassType(NEqualizerBase::GetLowPassTypeText(i)), i);
    }
    EXPECT_EQ(Utf8(NEqualizerBase::GetHighPassTypeText(3)), "HP 36");
    EXPECT_EQ(Utf8(NEqualizerBase::GetLowPassTypeText(10)), "LP 120");
    EXPECT_EQ(NEqualizerBase::ParseLowPassType(NString("lp 48")), 4);
    EXPECT_EQ(NEqualizerBase::ParseLowPassType(NString("HP 48")), 0);
    EXPECT_EQ(NEqualizerBase::GetHighPassTypeText(11).Length(), 0);

    double q = NEqualizerBase::DefaultQ;
    NValueQ value(NValueLink<double>(&q), 0.0, 1.0);
    EXPECT_EQ(Utf8(value.FormatValue()), "0.71");
    q = 1.0;
    EXPECT_EQ(Utf8(value.FormatValue()), "0.05");
    q = 0.0;
    EXPECT_EQ(Utf8(value.FormatValue()), "20.00");
}

}  // namespace
