#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "core/NException.h"
#include "core/text/format/NCommaLocaleTestSupport.h"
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

// The older form of a harmonic switch is a sub-element whose "value" holds the flag; one without it is a
// malformed band and stops the load instead of reading as the default.
TEST(EqualizerStore, AHarmonicSubElementWithoutItsValueIsRefused) {
    NXMLItem top;
    ASSERT_TRUE(LoadBytes(top,
                          "<E><Graph><point type=\"Peak\"><Harmonics><Item5 other=\"1\"/></Harmonics>"
                          "</point></Graph></E>"));
    NEqualizerProcessor eq;
    double hp = 2.0, lp = 3.0;
    eq.highPassFrequency = &hp;
    eq.lowPassFrequency = &lp;
    try {
        eq.Store({false, &top});
        ADD_FAILURE() << "the band loaded";
    } catch (const NException& e) {
        EXPECT_EQ(Utf8(e.Message()), "Could not find required attribute (value).");
    }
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

    // Made for a band: bound to its Q, clamped, with the default of Q 1/sqrt(2) and the band remembered.
    NEqualizerBase::BandPoint band;
    band.q = 1.5;
    NValueQ ofBand(band);
    EXPECT_EQ(band.q, 1.0);
    EXPECT_EQ(ofBand.band, &band);
    EXPECT_DOUBLE_EQ(ofBand.defaultValue, 0.8746168546108518);
    EXPECT_DOUBLE_EQ(ofBand.increment, 0.001);
    EXPECT_DOUBLE_EQ(ofBand.maximalIncrement, 0.01);
    EXPECT_TRUE(ofBand.SetDefault());
    EXPECT_DOUBLE_EQ(band.q, NEqualizerBase::DefaultQ);
}

}  // namespace

namespace {

using EqualizerAreas = NEqualizerBase::AreasSettings;

// The "Areas" element a saved equalizer holds.
NXMLItem* EqualizerStoreAreasOf(NXMLItem& top) { return top.FindSubItem(NString("Areas")); }

// The areas and their settings, stored with the equalizer and read back from the text into a fresh one, are
// equal; a setting at its default writes nothing.
TEST(EqualizerAreasStore, RoundTripThroughText) {
    struct Case {
        const char* name;
        void (*set)(EqualizerAreas&);
        const char* attributes;  // the "Areas" element's attributes as saved
    };
    const Case cases[] = {
        {"defaults", [](EqualizerAreas&) {}, ""},
        {"alpha a quarter", [](EqualizerAreas& a) { a.alpha = 0.25; }, " [Alpha=0.25]"},
        {"every setting",
         [](EqualizerAreas& a) {
             a.rowHeight = 32;
             a.fromTop = true;
             a.invertRows = true;
             a.maximizeRows = true;
             a.alpha = 1.0 / 3.0;
         },
         " [Alpha=0.333333333333] [FromTop=1] [InvertRows=1] [MaximizeRows=1] [RowHeight=32]"},
        {"two areas",
         [](EqualizerAreas& a) {
             NEqualizerBase::AreaItem low;
             low.name = NString(u"Bass \u00e9");
             low.start = NEqualizerBase::MinX;
             low.end = std::log10(250.0);
             low.color = 0x1234ABCD;
             NEqualizerBase::AreaItem high;
             high.name = NString("Air");
             high.start = std::log10(8000.0);
             high.row = 2;
             high.rowSpan = 3;
             high.flags = 0;
             a.items.Add(low);
             a.items.Add(high);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NEqualizerProcessor eq;
        c.set(eq.areas);
        NXMLItem top(NString("SideChainEq"));
        eq.Store({true, &top});
        NXMLItem* areas = EqualizerStoreAreasOf(top);
        ASSERT_NE(areas, nullptr);
        std::string attributes;
        for (const auto& a : areas->Attributes())
            attributes.append(" [").append(Utf8(a.name)).append("=").append(Utf8(a.value)).append("]");
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_EQ(areas->SubItemCount(), eq.areas.items.Count());

        ReadBack r(SaveText(top));
        const EqualizerAreas &a = eq.areas, &b = r.eq.areas;
        EXPECT_EQ(b.rowHeight, a.rowHeight);
        EXPECT_EQ(b.fromTop, a.fromTop);
        EXPECT_EQ(b.invertRows, a.invertRows);
        EXPECT_EQ(b.maximizeRows, a.maximizeRows);
        EXPECT_NEAR(b.alpha, a.alpha, 1e-12);  // twelve significant digits
        ASSERT_EQ(b.items.Count(), a.items.Count());
        for (int32_t i = 0; i < a.items.Count(); ++i) {
            EXPECT_EQ(Utf8(b.items[i].name), Utf8(a.items[i].name));
            EXPECT_NEAR(b.items[i].start, a.items[i].start, 1e-10);
            EXPECT_NEAR(b.items[i].end, a.items[i].end, 1e-10);
            NEqualizerBase::AreaItem rounded = b.items[i];
            rounded.start = a.items[i].start;
            rounded.end = a.items[i].end;
            EXPECT_TRUE(rounded == a.items[i]) << i;
        }

        // Saving again over the same element replaces the areas instead of adding to them, and a setting put
        // back to its default is removed.
        eq.areas.alpha = EqualizerAreas::DefaultAlpha;
        eq.Store({true, &top});
        EXPECT_EQ(EqualizerStoreAreasOf(top)->SubItemCount(), eq.areas.items.Count());
        EXPECT_FALSE(EqualizerStoreAreasOf(top)->HasAttribute(NString("Alpha")));
    }
}

// A state written before the equalizer kept its areas (no "Areas", or an empty one) reads as the defaults and
// drops areas held before; hostile row heights and areas end in their ranges, and the alpha is kept as read.
TEST(EqualizerAreasStore, OlderAndHostileStatesRead) {
    struct Case {
        const char* name;
        const char* xml;
        int32_t rowHeight;
        double alpha;
        int32_t items;
    };
    const Case cases[] = {
        {"no areas", "<SideChainEq><Graph/></SideChainEq>", 20, 0.5, 0},
        {"empty areas", "<SideChainEq><Areas/></SideChainEq>", 20, 0.5, 0},
        {"hostile settings", "<SideChainEq><Areas RowHeight=\"-5\" Alpha=\"7\"/></SideChainEq>", 1, 7.0, 0},
        {"huge rows", "<SideChainEq><Areas RowHeight=\"99999999\" Alpha=\"-2\"/></SideChainEq>", 1000, -2.0, 0},
        {"one hostile area",
         "<SideChainEq><Areas><Item Start=\"-9\" End=\"1e300\" Row=\"-3\" RowSpan=\"0\" Color=\"xyz\"/></Areas>"
         "</SideChainEq>",
         20, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NEqualizerProcessor eq;
        eq.areas.items.Add(NEqualizerBase::AreaItem{});
        eq.areas.rowHeight = 7;
        NXMLItem top;
        ASSERT_TRUE(LoadBytes(top, c.xml));
        eq.Store({false, &top});
        EXPECT_NE(EqualizerStoreAreasOf(top), nullptr);
        EXPECT_EQ(eq.areas.rowHeight, c.rowHeight);
        EXPECT_EQ(eq.areas.alpha, c.alpha);
        EXPECT_FALSE(eq.areas.fromTop || eq.areas.invertRows || eq.areas.maximizeRows);
        ASSERT_EQ(eq.areas.items.Count(), c.items);
        for (const NEqualizerBase::AreaItem& item : eq.areas.items) {
            EXPECT_EQ(item.start, NEqualizerBase::MinX);
            EXPECT_EQ(item.end, NEqualizerBase::MaxX);
            EXPECT_EQ(item.row, 0);
            EXPECT_EQ(item.rowSpan, 1);
            EXPECT_EQ(item.color, NEqualizerBase::AreaItem{}.color);
        }
    }
}

}  // namespace
