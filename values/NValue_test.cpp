#include "values/NValue.h"

#include <gtest/gtest.h>

#include "values/NValueEnum.h"
#include "values/NValueNumber.h"
#include "values/units/NValueScale.h"
#include "values/NValueTestSupport.h"
#include "values/units/NValueTexts.h"

namespace {

using NValueTestSupport::Utf8;
using DoubleValue = NValueNumber<double, double, 0, 0>;
using IntValue = NValueNumber<int, int, 1, 0>;

TEST(NValueLink, CopiesKeepTheirMeaning) {
    NValueLink<int> own(5);
    NValueLink<int> copy = own;
    EXPECT_TRUE(copy.RefersToSelf());
    EXPECT_EQ(*copy.pointer, 5);
    EXPECT_TRUE(copy.assigned);
    int outside = 9;
    NValueLink<int> bound(&outside);
    NValueLink<int> boundCopy = bound;
    EXPECT_EQ(boundCopy.pointer, &outside);
    copy = bound;
    EXPECT_EQ(copy.pointer, &outside);
    copy = own;
    EXPECT_TRUE(copy.RefersToSelf());
    EXPECT_FALSE(NValueLink<int>().assigned);
    EXPECT_TRUE(NValueLink<int>(nullptr).RefersToSelf());
}

// A context object that counts its destruction.
struct Context : NObject {
    explicit Context(int* deaths) : deaths(deaths) {}
    ~Context() override { ++*deaths; }
    int* deaths;
    double degreesScale = 360.0;
};

// The phase formatter of the shape editors: degrees out, degrees in.
void PhaseDegrees(NString& out, NValue& value, const NString& in) {
    auto& number = static_cast<DoubleValue&>(value);
    if (in.IsEmpty()) {
        out = FormatDegreesText(number.Get());
        return;
    }
    NNumberText typed;
    if (ScanNumberText(in, typed)) number.Set(typed.number / static_cast<Context*>(value.tag.Object())->degreesScale);
    out = NString();
}

TEST(NValue, TextHookWithOwnedContext) {
    int deaths = 0;
    {
        DoubleValue phase(NValueLink<double>(0.25), 0.0, 1.0);
        phase.SetTextHook(PhaseDegrees, new Context(&deaths));
        EXPECT_EQ(Utf8(phase.GetDisplayText()), "90.0\u00B0 (25.0%)");
        EXPECT_EQ(Utf8(phase.FormatValue()), "0.2500");  // the value's own text is untouched
        EXPECT_TRUE(phase.SetFromDisplayText(NString("180")));
        EXPECT_EQ(phase.Get(), 0.5);
        EXPECT_TRUE(phase.SetFromDisplayText(NString("720")));  // clamped afterwards
        EXPECT_EQ(phase.Get(), 1.0);

        Context* second = new Context(&deaths);
        phase.SetTextHook(PhaseDegrees, second);
        EXPECT_EQ(deaths, 1);  // replacing deletes the owned context
        phase.SetTextHook(PhaseDegrees, second);
        EXPECT_EQ(deaths, 1);  // handing in the same one keeps it
        Context outside(&deaths);
        phase.SetTextHook(PhaseDegrees, &outside, false);
        EXPECT_EQ(deaths, 2);
        phase.SetTextHook(nullptr);
        EXPECT_EQ(deaths, 2);  // a borrowed context is not deleted
        EXPECT_EQ(Utf8(phase.GetDisplayText()), "1.0000");
        phase.SetTextHook(PhaseDegrees, new Context(&deaths));
    }
    EXPECT_EQ(deaths, 4);  // the value deletes the owned one; the local one died too
}

// A stand-in for the GUI's content maker, which values only call.
NString lastContentText;
int32_t lastContentAlignment = 0;
int contentCalls = 0;
NContentData* FakeContent(const NString& text, int32_t alignment) {
    lastContentText = text;
    lastContentAlignment = alignment;
    ++contentCalls;
    return reinterpret_cast<NContentData*>(&lastContentText);
}

TEST(NValue, DisplayContentGoesThroughTheInstalledFactory) {
    IntValue i(NValueLink<int>(3), 0, 4);
    ASSERT_EQ(GetValueContentFactory(), nullptr);
    EXPECT_EQ(i.GetDisplayContent(), nullptr);
    EXPECT_EQ(i.GetStepContent(2), nullptr);

    SetValueContentFactory(FakeContent);
    EXPECT_NE(i.GetDisplayContent(), nullptr);
    EXPECT_EQ(Utf8(lastContentText), "3");
    EXPECT_EQ(lastContentAlignment, 24);
    i.GetStepContent(2);  // position 2 / 4
    EXPECT_EQ(Utf8(lastContentText), "2");
    i.GetDisplayContentAt(1.0);
    EXPECT_EQ(Utf8(lastContentText), "4");

    // Scale wrappers: content at a position asks the wrapped value at x^2,
    // step content passes the step through unchanged.
    NValueScaleSqr sqr(new IntValue(NValueLink<int>(0), 0, 100));
    sqr.GetDisplayContentAt(0.5);
    EXPECT_EQ(Utf8(lastContentText), "25");
    NValueScalePower<4> p4(new IntValue(NValueLink<int>(0), 0, 4));
    p4.GetStepContent(1);
    EXPECT_EQ(Utf8(lastContentText), "1");
    SetValueContentFactory(nullptr);
}

TEST(NValueScale, PowerScales) {
    double gain = 0.0;
    NValueScaleSqr sqr(new DoubleValue(NValueLink<double>(&gain), 0.0, 1.0));
    EXPECT_TRUE(sqr.SetNormalized(0.5));
    EXPECT_EQ(gain, 0.25);
    EXPECT_DOUBLE_EQ(sqr.GetNormalized(), 0.5);
    NValueScalePower<4> p4(new DoubleValue(NValueLink<double>(&gain), 0.0, 1.0));
    EXPECT_TRUE(p4.SetNormalized(0.5));
    EXPECT_EQ(gain, 0.0625);
    EXPECT_DOUBLE_EQ(p4.GetNormalized(), 0.5);
    EXPECT_EQ(Utf8(p4.GetDisplayTextAt(0.5)), "0.0625");
    for (double x : {0.0, 0.1, 0.3, 0.77, 1.0}) {
        p4.SetNormalized(x);
        EXPECT_NEAR(p4.GetNormalized(), x, 1e-12);
    }
    EXPECT_TRUE(p4.SetNormalized(-2.0));  // kept at the bottom, not mirrored
    EXPECT_EQ(gain, 0.0);

    // Everything else reaches the wrapped value.
    EXPECT_EQ(Utf8(p4.id), "value");
    EXPECT_TRUE(p4.SetFromDisplayText(NString("0.5")));
    EXPECT_EQ(gain, 0.5);
    EXPECT_FALSE(p4.SetFromDisplayText(NString("half")));
    EXPECT_EQ(Utf8(p4.GetDisplayText()), "0.5000");
    NXMLItem state(NString("state"));
    EXPECT_TRUE(p4.SaveValue(state));
    gain = 0.0;
    EXPECT_TRUE(p4.LoadValue(state));
    EXPECT_EQ(gain, 0.5);
    EXPECT_EQ(p4.GetStepCount(), 0);
    EXPECT_EQ(&p4.GetTypeInfo(), &NValueTypeInfo::FloatNumber);
}

TEST(NValueScale, OwnershipOfTheWrappedValue) {
    int deaths = 0;
    struct Counted : DoubleValue {
        explicit Counted(int* d) : deaths(d) {}
        ~Counted() override { ++*deaths; }
        int* deaths;
    };
    { NValueScaleSqr owning(new Counted(&deaths)); }
    EXPECT_EQ(deaths, 1);
    Counted kept(&deaths);
    { NValueScalePower<4> borrowing(&kept, false); }
    EXPECT_EQ(deaths, 1);
}

}  // namespace
