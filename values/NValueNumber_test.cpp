#include "values/NValueNumber.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "core/text/NString.h"
#include "values/NValueTestSupport.h"

namespace {

using NValueTestSupport::Utf8;
using NValueTestSupport::Xml;

using IntValue = NValueNumber<int, int, 1, 0>;
using DoubleValue = NValueNumber<double, double, 0, 0>;
using LogValue = NValueNumber<double, double, 0, 1>;

TEST(NValueNumber, DefaultConstruction) {
    DoubleValue d;
    EXPECT_EQ(Utf8(d.id), "value");
    EXPECT_EQ(Utf8(d.format), "{0}");
    EXPECT_EQ(d.Get(), 0.0);
    EXPECT_EQ(d.minimum, 0.0);
    EXPECT_EQ(d.maximum, 100.0);
    EXPECT_DOUBLE_EQ(d.increment, 0.1);
    EXPECT_DOUBLE_EQ(d.maximalIncrement, 1.0);
    EXPECT_EQ(d.defaultValue, 0.0);
    EXPECT_TRUE(d.modified);
    EXPECT_FALSE(d.IsBound());

    // The colour editor's integer field: increment trunc(100 x 0.001) raised to 1.
    IntValue i;
    EXPECT_EQ(i.Get(), 0);
    EXPECT_EQ(i.maximum, 100);
    EXPECT_EQ(i.increment, 1);
    EXPECT_EQ(i.maximalIncrement, 10);
    EXPECT_TRUE(i.modified);
}

TEST(NValueNumber, ConstructionClampsTheBoundVariableAndTakesItAsDefault) {
    double band = 1.5;
    DoubleValue q(NValueLink<double>(&band), 0.0, 1.0);
    EXPECT_TRUE(q.IsBound());
    EXPECT_EQ(band, 1.0);  // written back
    EXPECT_EQ(q.defaultValue, 1.0);
    EXPECT_DOUBLE_EQ(q.increment, 0.001);
    EXPECT_DOUBLE_EQ(q.maximalIncrement, 0.01);
    q.Set(0.25);
    EXPECT_EQ(band, 0.25);  // writes go to the bound variable

    DoubleValue own(NValueLink<double>(-5.0), 0.0, 10.0);
    EXPECT_FALSE(own.IsBound());
    EXPECT_EQ(own.Get(), 0.0);

    // Integer increments: the whole part of a thousandth of the range, at least 1.
    int count = 16;
    IntValue c(NValueLink<int>(&count), 1, 64);
    EXPECT_EQ(c.increment, 1);
    EXPECT_EQ(c.maximalIncrement, 10);
    IntValue wide(NValueLink<int>(0), 0, 5000);
    EXPECT_EQ(wide.increment, 5);
    EXPECT_EQ(wide.maximalIncrement, 50);
    // An empty or inverted range still has a usable increment.
    DoubleValue flat(NValueLink<double>(3.0), 3.0, 3.0);
    EXPECT_EQ(flat.increment, 1.0);

    // Rebinding moves the value to another variable and clamps it.
    double other = 7.0;
    q.Bind(NValueLink<double>(&other));
    EXPECT_EQ(other, 1.0);
    q.Bind(NValueLink<double>(nullptr));
    EXPECT_FALSE(q.IsBound());
}

TEST(NValueNumber, ClampAppliesTheMaximumFirst) {
    double v = 5.0;
    DoubleValue d(NValueLink<double>(&v), 0.0, 10.0);
    d.minimum = 2.0;
    d.maximum = 1.0;
    d.modified = false;
    d.Clamp();
    EXPECT_EQ(v, 2.0);
    EXPECT_TRUE(d.modified);

    int i = 5;
    IntValue n(NValueLink<int>(&i), 0, 10);
    n.minimum = 2;
    n.maximum = 1;
    n.Clamp();
    EXPECT_EQ(i, 2);

    // An unchanged value does not touch the mark.
    d.minimum = 0.0;
    d.maximum = 10.0;
    d.modified = false;
    d.Clamp();
    EXPECT_FALSE(d.modified);
}

TEST(NValueNumber, FormatTextAndDisplayText) {
    DoubleValue d(NValueLink<double>(12.5), 0.0, 100.0);
    EXPECT_EQ(Utf8(d.FormatValue()), "12.5000");
    d.format = "{+0.2} dB";
    d.Set(3.0);
    EXPECT_EQ(Utf8(d.GetDisplayText()), "+3.00 dB");
    IntValue i(NValueLink<int>(7), 0, 100);
    EXPECT_EQ(Utf8(i.GetDisplayText()), "7");
}

TEST(NValueNumber, ParseTextTypicalBoundaryAndMalformed) {
    struct Case {
        const char* text;
        bool changed;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {"  7 ", true, 7.0},    {"150", true, 100.0}, {"-5", true, 0.0},
        {"1e1", true, 10.0},  {"1e999", true, 100.0}, {"abc", false, 50.0}, {"12 apples", false, 50.0},
        {"", false, 50.0},    {"12,5", false, 50.0},  {"50", false, 50.0},  {"NaN", false, 50.0},
    };
    for (const Case& c : cases) {
        DoubleValue d(NValueLink<double>(50.0), 0.0, 100.0);
        d.modified = false;
        EXPECT_EQ(d.ParseText(NString(c.text)), c.changed) << c.text;
        EXPECT_EQ(d.Get(), c.value) << c.text;
    }

    struct IntCase {
        const char* text;
        bool accepted;
        int value;
    } intCases[] = {{"12", true, 12},    {"-3", true, 0},  {"99999999999", true, 100},
                    {"12.5", false, 50}, {"x", false, 50}, {"+8", true, 8}};
    for (const IntCase& c : intCases) {
        IntValue i(NValueLink<int>(50), 0, 100);
        EXPECT_EQ(i.SetFromDisplayText(NString(c.text)), c.accepted) << c.text;
        EXPECT_EQ(i.Get(), c.value) << c.text;
    }
}

TEST(NValueNumber, SetFromDisplayTextReportsSuccessNotChange) {
    DoubleValue d(NValueLink<double>(50.0), 0.0, 100.0);
    EXPECT_TRUE(d.SetFromDisplayText(NString("50")));  // read, though unchanged
    EXPECT_FALSE(d.SetFromDisplayText(NString("fifty")));
    EXPECT_EQ(d.Get(), 50.0);
}

TEST(NValueNumber, IncrementsAreLimitedByTheMaximalIncrement) {
    DoubleValue d(NValueLink<double>(50.0), 0.0, 100.0);  // increment 0.1, maximal 1
    EXPECT_TRUE(d.Increment(1, 0));
    EXPECT_DOUBLE_EQ(d.Get(), 50.1);
    d.Increment(1, 3);  // 0.1 x 8 = 0.8
    EXPECT_DOUBLE_EQ(d.Get(), 50.9);
    d.Increment(2, 10);  // 2 x min(1, 102.4)
    EXPECT_DOUBLE_EQ(d.Get(), 52.9);
    d.Increment(-1, -1);  // 0.05 down
    EXPECT_DOUBLE_EQ(d.Get(), 52.85);
    d.IncrementLinear(-3);
    EXPECT_DOUBLE_EQ(d.Get(), 52.55);
    d.Set(99.95);
    EXPECT_TRUE(d.Increment(5, 0));
    EXPECT_EQ(d.Get(), 100.0);
    EXPECT_FALSE(d.Increment(1, 0));  // at the maximum: no change

    IntValue i(NValueLink<int>(10), INT_MIN, INT_MAX);
    i.increment = 1000;
    i.maximalIncrement = 1000000;
    i.Increment(1, 4);
    EXPECT_EQ(i.Get(), 16010);
    i.Set(INT_MAX - 5);
    EXPECT_TRUE(i.IncrementLinear(INT_MAX));  // saturates, never wraps
    EXPECT_EQ(i.Get(), INT_MAX);
    i.Set(INT_MIN + 5);
    i.Increment(INT_MIN, 30);
    EXPECT_EQ(i.Get(), INT_MIN);
}

TEST(NValueNumber, NormalisedRoundTrips) {
    DoubleValue d(NValueLink<double>(0.0), -10.0, 30.0);
    for (double x : {0.0, 0.125, 0.5, 0.9, 1.0}) {
        d.SetNormalized(x);
        EXPECT_DOUBLE_EQ(d.GetNormalized(), x) << x;
        EXPECT_DOUBLE_EQ(d.Get(), -10.0 + 40.0 * x) << x;
    }
    d.SetNormalized(1.5);
    EXPECT_EQ(d.Get(), 30.0);
    EXPECT_EQ(d.GetNormalized(), 1.0);
    EXPECT_FALSE(d.SetNormalized(std::nan("")));
    EXPECT_EQ(d.Get(), 30.0);

    // Integers round half up: 10 x 0.26 + 0.5 truncates to 3.
    IntValue i(NValueLink<int>(0), 0, 10);
    EXPECT_TRUE(i.SetNormalized(0.26));
    EXPECT_EQ(i.Get(), 3);
    EXPECT_DOUBLE_EQ(i.GetNormalized(), 0.3);
    EXPECT_EQ(i.GetStepCount(), 11);
    EXPECT_TRUE(i.SetNormalizedStep(4));
    EXPECT_EQ(i.Get(), 4);
    EXPECT_EQ(Utf8(i.GetDisplayTextAt(0.26)), "3");
    EXPECT_EQ(d.GetStepCount(), 0);
    EXPECT_EQ(Utf8(d.GetDisplayTextAt(0.5)), "10.0000");
}

TEST(NValueNumber, RangeWithoutWidthNeverDivides) {
    DoubleValue d(NValueLink<double>(4.0), 4.0, 4.0);
    EXPECT_EQ(d.GetNormalized(), 0.0);
    EXPECT_FALSE(d.SetNormalized(0.7));
    EXPECT_EQ(d.Get(), 4.0);
    IntValue i(NValueLink<int>(4), 4, 4);
    EXPECT_EQ(i.GetNormalized(), 0.0);
    EXPECT_EQ(i.GetStepCount(), 1);
    EXPECT_FALSE(i.SetNormalizedStep(0));
    IntValue inverted(NValueLink<int>(4), 5, 3);
    EXPECT_EQ(inverted.GetStepCount(), 1);
    EXPECT_EQ(inverted.Get(), 5);
}

TEST(NValueNumber, LogarithmicPosition) {
    LogValue f(NValueLink<double>(632.4555320336759), 20.0, 20000.0);
    EXPECT_NEAR(f.GetNormalized(), 0.5, 1e-12);
    EXPECT_EQ(f.logMinimum, std::log10(20.0));
    f.SetNormalized(0.0);
    EXPECT_NEAR(f.Get(), 20.0, 1e-9);
    EXPECT_NEAR(f.GetNormalized(), 0.0, 1e-12);
    f.SetNormalized(1.0 / 3.0);
    EXPECT_NEAR(f.Get(), 200.0, 1e-9);
    // The change is judged before the clamp: a position past the end
    // reports a change even though the clamp puts the value back.
    f.SetNormalized(1.0);
    EXPECT_TRUE(f.SetNormalized(1.2));
    EXPECT_EQ(f.Get(), 20000.0);

    LogValue same(NValueLink<double>(50.0), 50.0, 50.0);
    EXPECT_EQ(same.GetNormalized(), 1.0);
    // Limits that have no logarithm fall back to a linear scale instead of NaN.
    LogValue zero(NValueLink<double>(0.0), 0.0, 10.0);
    zero.SetNormalized(0.5);
    EXPECT_EQ(zero.Get(), 5.0);
    EXPECT_EQ(zero.GetNormalized(), 0.5);
}

TEST(NValueNumber, StorageTextAndXmlState) {
    DoubleValue d(NValueLink<double>(0.0), -1.0, 1.0);
    d.id = "Gain";
    for (double v : {0.1, 1.0 / 3.0, -2.5e-7}) {
        d.Set(v);
        NXMLItem state(NString("state"));
        EXPECT_TRUE(d.SaveValue(state));
        EXPECT_TRUE(state.HasAttribute(NString("gain")));
        d.Set(0.9);
        EXPECT_TRUE(d.LoadValue(state));
        EXPECT_EQ(d.Get(), v);  // exactly
    }
    d.Set(0.1);
    EXPECT_EQ(Utf8(d.GetText()), "0.1");

    auto missing = Xml("<state other=\"0.5\"/>");
    EXPECT_FALSE(d.LoadValue(*missing));
    EXPECT_EQ(d.Get(), 0.1);
    auto garbage = Xml("<state Gain=\"loud\"/>");
    EXPECT_FALSE(d.LoadValue(*garbage));
    EXPECT_EQ(d.Get(), 0.1);
    auto outside = Xml("<state gain=\"7\"/>");
    EXPECT_TRUE(d.LoadValue(*outside));
    EXPECT_EQ(d.Get(), 1.0);

    DoubleValue copy(NValueLink<double>(0.0), -1.0, 1.0);
    EXPECT_TRUE(copy.SetValue(d));
    EXPECT_EQ(copy.Get(), 1.0);
    EXPECT_FALSE(copy.SetValue(d));
}

TEST(NValueNumber, LoadDefinition) {
    DoubleValue d;
    auto element =
        Xml("<value id=\"Gain\" min=\"-10\" max=\"10\" default=\"2\" value=\"3.5\" inc=\"0.5\" "
            "maxinc=\"2\" format=\"{+0.1} dB\"/>");
    d.LoadDefinition(*element);
    EXPECT_EQ(Utf8(d.id), "Gain");
    EXPECT_EQ(d.minimum, -10.0);
    EXPECT_EQ(d.maximum, 10.0);
    EXPECT_EQ(d.defaultValue, 2.0);
    EXPECT_EQ(d.Get(), 3.5);
    EXPECT_EQ(d.increment, 0.5);
    EXPECT_EQ(d.maximalIncrement, 2.0);
    EXPECT_EQ(Utf8(d.GetDisplayText()), "+3.5 dB");
    EXPECT_TRUE(d.SetDefault());
    EXPECT_EQ(d.Get(), 2.0);

    // Without "maxinc" the maximal increment is at least the increment; a
    // value outside the new limits is clamped; absent keys keep their state.
    DoubleValue e;
    auto partial = Xml("<value max=\"5\" inc=\"3\" value=\"9\"/>");
    e.LoadDefinition(*partial);
    EXPECT_EQ(e.maximalIncrement, 3.0);
    EXPECT_EQ(e.Get(), 5.0);
    EXPECT_EQ(e.minimum, 0.0);
    EXPECT_EQ(Utf8(e.id), "value");

    // A narrowed range clamps the value that was there.
    DoubleValue f(NValueLink<double>(80.0), 0.0, 100.0);
    auto narrow = Xml("<value max=\"50\"/>");
    f.LoadDefinition(*narrow);
    EXPECT_EQ(f.Get(), 50.0);

    IntValue i;
    auto ints = Xml("<value min=\"1\" max=\"64\" value=\"16\" default=\"8\" inc=\"2\"/>");
    i.LoadDefinition(*ints);
    EXPECT_EQ(i.Get(), 16);
    EXPECT_EQ(i.defaultValue, 8);
    EXPECT_EQ(i.maximalIncrement, 10);

    // Keys whose number is no finite number are ignored, as if absent.
    DoubleValue g;
    g.LoadDefinition(*Xml("<value min=\"6e953\" max=\"-1e999\" default=\"nan\" value=\"inf\" inc=\"nan\"/>"));
    EXPECT_EQ(g.minimum, 0.0);
    EXPECT_EQ(g.maximum, 100.0);
    EXPECT_EQ(g.defaultValue, 0.0);
    EXPECT_EQ(g.Get(), 0.0);
    EXPECT_EQ(g.increment, 0.1);

    LogValue log;
    auto range = Xml("<value min=\"20\" max=\"20000\" value=\"632.4555320336759\"/>");
    log.LoadDefinition(*range);
    EXPECT_EQ(log.logMaximum, std::log10(20000.0));
    EXPECT_NEAR(log.GetNormalized(), 0.5, 1e-12);
}

TEST(NValueNumber, DefinitionWithUnusableFormatShowsThePlainNumber) {
    // A format the formatter refuses would make every display call throw;
    // the value is shown as without the format instead ("{0}": four decimals
    // for a double).
    for (const char* format : {"{0", "{+0.1 dB", "x {", "{0}{1"}) {
        std::string text = std::string("<value min=\"0\" max=\"10\" value=\"2.5\" format=\"") + format + "\"/>";
        DoubleValue d;
        d.LoadDefinition(*Xml(text.c_str()));
        EXPECT_EQ(d.Get(), 2.5) << format;
        EXPECT_NO_THROW({
            EXPECT_EQ(Utf8(d.GetDisplayText()), "2.5000") << format;
            EXPECT_EQ(Utf8(d.FormatValue()), "2.5000") << format;
            EXPECT_EQ(Utf8(d.GetDisplayTextAt(1.0)), "10.0000") << format;
        }) << format;

        IntValue i;
        i.LoadDefinition(*Xml(text.c_str()));
        EXPECT_NO_THROW(EXPECT_EQ(Utf8(i.GetDisplayText()), "2")) << format;
    }
    // A usable format read later still replaces the one kept.
    DoubleValue d;
    d.LoadDefinition(*Xml("<value format=\"{0\"/>"));
    d.LoadDefinition(*Xml("<value value=\"1\" format=\"{+0.1} dB\"/>"));
    EXPECT_EQ(Utf8(d.GetDisplayText()), "+1.0 dB");
}

TEST(NValueNumber, OtherStorageWidths) {
    NValueNumber<short, int, 1, 0> s(NValueLink<short>(short{0}), -32768, 32767);
    EXPECT_TRUE(s.SetText(NString("40000")));
    EXPECT_EQ(s.Get(), 32767);
    // A range wider than the variable saturates instead of wrapping.
    s.maximum = 100000;
    EXPECT_TRUE(s.SetText(NString("70000")));
    EXPECT_EQ(*s.Variable(), 32767);

    NValueNumber<long long, long long, 1, 0> big(NValueLink<long long>(0LL), LLONG_MIN, LLONG_MAX);
    EXPECT_TRUE(big.SetText(NString("9223372036854775807")));
    EXPECT_EQ(big.Get(), LLONG_MAX);
    EXPECT_EQ(Utf8(big.GetText()), "9223372036854775807");
    EXPECT_EQ(big.GetStepCount(), INT32_MAX);

    NValueNumber<float, double, 0, 0> f(NValueLink<float>(0.1f), 0.0, 1.0);
    EXPECT_EQ(Utf8(f.GetText()), "0.1");
    EXPECT_TRUE(f.SetText(NString("1e300")));
    EXPECT_EQ(f.Get(), 1.0);
    EXPECT_EQ(&f.GetTypeInfo(), &NValueTypeInfo::FloatNumber);
    EXPECT_EQ(&big.GetTypeInfo(), &NValueTypeInfo::IntegerNumber);
    // Each type hands out the shared filter that suits typing it.
    const struct {
        const NValueTypeInfo& info;
        const NCharFilter::Interface* filter;
    } filters[] = {{f.GetTypeInfo(), &NCharFilter::FloatFilter::Instance},
                   {big.GetTypeInfo(), &NCharFilter::IntegerFilter::Instance},
                   {NValueTypeInfo::AllText, &NCharFilter::AllFilter::Instance}};
    for (const auto& c : filters) EXPECT_EQ(c.info.CharFilter(), c.filter);
}

// The equalizer's Q value is built on the double number value: it replaces
// the text parsing and sets its default from a curve constant.
class QLikeValue : public NValueNumber<double, double, 0, 0> {
public:
    explicit QLikeValue(double* field) : NValueNumber(NValueLink<double>(field), 0.0, 1.0) {
        defaultValue = std::pow(-0.9670623167325063, 4.0);
    }
    bool ParseText(const NString& text) override {
        double before = Get();
        double x = text.ToDouble();
        *Variable() = std::pow((x - 20.0) * 0.050125313283208024, 4.0);
        modified = true;
        Clamp();
        return !(Get() == before);
    }
};

TEST(NValueNumber, CarriesTheEqualizerQValue) {
    double q = 1.5;
    QLikeValue value(&q);
    EXPECT_EQ(q, 1.0);
    EXPECT_DOUBLE_EQ(value.increment, 0.001);
    EXPECT_DOUBLE_EQ(value.maximalIncrement, 0.01);
    // The default is the expression itself: 0.8746168546108518, which the
    // printed 0.874616854610843 (the fourth power of the exact curve value)
    // matches only to 14 digits.
    EXPECT_DOUBLE_EQ(value.defaultValue, 0.8746168546108518);
    EXPECT_NEAR(value.defaultValue, 0.874616854610843, 1e-14);
    // Through the table of operations: "20" gives 0, then the same text changes nothing.
    NValue& base = value;
    EXPECT_TRUE(base.ParseText(NString("20")));
    EXPECT_EQ(q, 0.0);
    EXPECT_FALSE(base.ParseText(NString("20")));
    EXPECT_TRUE(base.SetFromDisplayText(NString("1")));
    EXPECT_GT(q, 0.0);
}

}  // namespace
