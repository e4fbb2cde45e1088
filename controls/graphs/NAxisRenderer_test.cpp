// The axis scales' labels and positions for named ranges, and the layout that places them along an axis:
// end labels kept flush, colliding inner labels dropped from the bottom up, the label gap, vertical axes,
// the window mapping and the unlabelled ticks.

#include "controls/graphs/NAxisRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/graphs/NGraphTestSupport.h"
#include "core/text/NStringTestSupport.h"

namespace {

using NGraphTestSupport::RecordingDrawer;
using NStringTestSupport::Utf8;

struct AxisRendererTestLabel {
    std::string text;
    double value;
};

std::vector<AxisRendererTestLabel> AxisRendererTestLabels(const NAxisRendererList& list) {
    std::vector<AxisRendererTestLabel> out;
    for (int32_t i = 0; i < list.Count(); ++i) out.push_back({Utf8(list[i].label->GetText()), list[i].value});
    return out;
}

void AxisRendererTestExpect(const NAxisRendererList& list, const std::vector<AxisRendererTestLabel>& expected) {
    const auto got = AxisRendererTestLabels(list);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, expected[i].text) << i;
        EXPECT_NEAR(got[i].value, expected[i].value, 1e-12) << i;
    }
}

// A label of a fixed size, so that a layout's pixels can be predicted.
class AxisRendererTestBox : public NContentObject {
public:
    AxisRendererTestBox(int32_t w, int32_t h) : w_(w), h_(h) {}
    void Draw(const NContentData&, NDrawer&, const NRect&) override {}
    int32_t ComputeWidth(const NContentData&, NDrawer&, int32_t) override { return w_; }
    int32_t ComputeHeight(const NContentData&, NDrawer&, int32_t, int32_t*) override { return h_; }
    int32_t ComputeMinimalWidth(const NContentData&, NDrawer&) override { return w_; }
    void ComputeSize(const NContentData&, NDrawer&, int32_t& width, int32_t& height) override {
        width = w_;
        height = h_;
    }
    std::unique_ptr<NContentObject> Clone() const override { return std::make_unique<AxisRendererTestBox>(*this); }

private:
    int32_t w_;
    int32_t h_;
};

// A list of labels 10 pixels wide and 8 high at the given values.
std::unique_ptr<NAxisRendererList> AxisRendererTestBoxes(const std::vector<double>& values, bool ticks) {
    auto list = std::make_unique<NAxisRendererList>(ticks);
    for (double v : values) {
        NContentData& content = list->AddItem(NString("x"), v).label.Edit();
        content.SetBorders(0, 0);
        content.SetOwnedCustomObject(std::make_unique<AxisRendererTestBox>(10, 8));
    }
    return list;
}

std::vector<double> AxisRendererTestShownValues(const NAxisLayout& layout) {
    std::vector<double> out;
    for (const auto* item : layout.labels) out.push_back(item->value);
    return out;
}

TEST(AxisRendererScales, DecibelRangesGiveLabelsEveryStepWithZeroOnALabel) {
    struct Case {
        double minimum, maximum;
        int32_t step;
        bool unit;
        std::vector<AxisRendererTestLabel> labels;
    };
    const Case cases[] = {
        {-24, 24, 12, true, {{"-24 dB", 0}, {"-12 dB", 0.25}, {"0 dB", 0.5}, {"12 dB", 0.75}, {"24 dB", 1}}},
        // -10 truncates toward zero to -8; 4 dB is no end label since the maximum rounds to 5.
        {-10.4,
         5,
         4,
         true,
         {{"-8 dB", 2.4 / 15.4}, {"-4 dB", 6.4 / 15.4}, {"0 dB", 10.4 / 15.4}, {"4 dB", 14.4 / 15.4}}},
        {-20, 0, 5, false, {{"-20", 0}, {"-15", 0.25}, {"-10", 0.5}, {"-5", 0.75}, {"0", 1}}},
        // Without a negative start nothing is moved: labels from the rounded minimum.
        {2.5, 9.2, 3, true, {{"3 dB", 0.5 / 6.7}, {"6 dB", 3.5 / 6.7}, {"9 dB", 1}}},
        // A step of 0 counts as 1.
        {-1, 0, 0, true, {{"-1 dB", 0}, {"0 dB", 1}}},
        {3, 3, 1, true, {{"3 dB", 1}}},
        {5, -5, 2, true, {}},
    };
    NAxisRendererVolumedBValues renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        renderer.SetRange(c.minimum, c.maximum, c.step, c.unit);
        AxisRendererTestExpect(renderer, c.labels);
        EXPECT_FALSE(renderer.ticksFlag);
    }
    // -24 .. 24 every 6: nine labels, the old ones gone.
    renderer.SetRange(-24, 24, 6, true);
    EXPECT_EQ(renderer.Count(), 9);
}

TEST(AxisRendererScales, PercentRanges) {
    struct Case {
        int32_t minimum, maximum, step;
        std::vector<AxisRendererTestLabel> labels;
    };
    const Case cases[] = {
        {-100,
         100,
         20,
         {{"-100%", 0},
          {"-80%", 0.1},
          {"-60%", 0.2},
          {"-40%", 0.3},
          {"-20%", 0.4},
          {"0%", 0.5},
          {"20%", 0.6},
          {"40%", 0.7},
          {"60%", 0.8},
          {"80%", 0.9},
          {"100%", 1}}},
        {0, 100, 20, {{"0%", 0}, {"20%", 0.2}, {"40%", 0.4}, {"60%", 0.6}, {"80%", 0.8}, {"100%", 1}}},
        // The last step may stop short of the maximum.
        {0, 50, 20, {{"0%", 0}, {"20%", 0.4}, {"40%", 0.8}}},
        {50, 50, 20, {{"50%", 0}}},
        {0, 2, 0, {{"0%", 0}, {"1%", 0.5}, {"2%", 1}}},
        {10, 0, 5, {}},
    };
    NAxisRendererPercents renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum * 1000 + c.maximum);
        renderer.SetRange(c.minimum, c.maximum, c.step);
        AxisRendererTestExpect(renderer, c.labels);
    }
}

TEST(AxisRendererScales, FrequencyLabelsAndMinorTicks) {
    const double lmin = std::log10(20.0);
    const double lmax = std::log10(20000.0);
    NAxisRendererFrequencyLog renderer(lmin, lmax);
    EXPECT_TRUE(renderer.ticksFlag);
    const char* texts[] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    const double hz[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const std::vector<std::vector<double>> minors = {
        {30, 40},     {60, 70, 80, 90},         {}, {300, 400}, {600, 700, 800, 900}, {},
        {3000, 4000}, {6000, 7000, 8000, 9000}, {}, {}};
    ASSERT_EQ(renderer.Count(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(Utf8(renderer[i].label->GetText()), texts[i]);
        EXPECT_NEAR(renderer[i].value, (std::log10(hz[i]) - lmin) / (lmax - lmin), 1e-12);
        std::vector<double> got;
        for (double v : renderer[i].minorTicks) got.push_back(std::round(std::pow(10.0, lmin + v * (lmax - lmin))));
        EXPECT_EQ(got, minors[i]);
    }
    EXPECT_DOUBLE_EQ(renderer[0].value, 0.0);
    EXPECT_DOUBLE_EQ(renderer[9].value, 1.0);

    // A range that ends between rows keeps the last label's ticks, even beyond the range.
    NAxisRendererFrequencyLog part(lmin, std::log10(700.0));
    ASSERT_EQ(part.Count(), 5);
    EXPECT_EQ(Utf8(part[4].label->GetText()), "500");
    ASSERT_EQ(part[4].minorTicks.Count(), 4);
    EXPECT_GT(part[4].minorTicks[3], 1.0);

    // Without extent, or reversed, nothing can be placed.
    for (double top : {lmin, lmin - 1.0, std::nan("")}) EXPECT_EQ(NAxisRendererFrequencyLog(lmin, top).Count(), 0);
}

TEST(AxisRendererScales, MeterDecibelScaleIsTheRootOfTheAmplitudeRatio) {
    NAxisRendererVolumedB renderer(0);
    EXPECT_TRUE(renderer.ticksFlag);
    ASSERT_EQ(renderer.Count(), 22);
    EXPECT_EQ(Utf8(renderer[0].label->GetText()), "silence");
    EXPECT_EQ(renderer[0].value, 0.0);
    struct Case {
        int32_t index;
        const char* text;
        double value;
    };
    for (const Case& c :
         {Case{1, "-120 dB", 0.001}, Case{20, "-6 dB", std::pow(10.0, -6.0 / 40.0)}, Case{21, "0 dB", 1.0}}) {
        EXPECT_EQ(Utf8(renderer[c.index].label->GetText()), c.text);
        EXPECT_NEAR(renderer[c.index].value, c.value, 1e-12) << c.text;
    }
    EXPECT_EQ(renderer[21].value, 1.0);  // exactly: it is the end label
    // A maximum of 6 dB puts 6 dB at 1 and 0 dB below it.
    NAxisRendererVolumedB higher(6);
    ASSERT_EQ(higher.Count(), 23);
    EXPECT_NEAR(higher[21].value, std::pow(10.0, -6.0 / 40.0), 1e-12);
}

// A horizontal axis from 0 to 100 with labels 10 pixels wide and a gap of 10.
TEST(AxisRendererLayout, HorizontalLabelsAndCollisions) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int32_t right;
        std::vector<double> shown;
        std::vector<NAxisTick> ticks;
    };
    const Case cases[] = {
        {"ends flush, inner centred", {0, 0.5, 1}, 100, {0, 0.5, 1}, {}},
        {"higher of two colliding stays", {0.5, 0.55}, 100, {0.55}, {{50, 0.5}}},
        {"exactly the gap between", {0.3, 0.5}, 100, {0.3, 0.5}, {}},
        {"one pixel less", {0.31, 0.5}, 100, {0.5}, {{31, 0.31}}},
        {"ends stay on a short axis", {0, 0.5, 1}, 15, {0, 1}, {{7.5, 0.5}}},
        {"inner labels against the end label", {0.7, 0.9, 1}, 100, {0.7, 1}, {{90, 0.9}}},
        {"a single label at 0 is centred", {0}, 100, {0}, {}},
    };
    RecordingDrawer drawer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = AxisRendererTestBoxes(c.values, true);
        NAxisLayout layout;
        list->Layout(drawer, NRect{0, 20, c.right, 40}, NAxisRenderer::Horizontal, layout, 10, 0.0, 1.0);
        EXPECT_EQ(AxisRendererTestShownValues(layout), c.shown);
        EXPECT_TRUE(layout.ticksFlag);
        ASSERT_EQ(layout.ticks.Count(), static_cast<int32_t>(c.ticks.size()));
        for (int32_t i = 0; i < layout.ticks.Count(); ++i) {
            EXPECT_DOUBLE_EQ(layout.ticks[i].pixelPosition, c.ticks[i].pixelPosition);
            EXPECT_EQ(layout.ticks[i].value, c.ticks[i].value);
        }
        for (const auto* item : layout.labels) {
            EXPECT_EQ(item->labelExtent, 10);
            EXPECT_EQ(item->labelRect.top, 20);
            EXPECT_EQ(item->labelRect.bottom, 40);
            EXPECT_EQ(item->labelRect.right - item->labelRect.left, 9);
        }
    }
    // The spans: start flush at the left, end flush at the right, inner centred on its pixel.
    auto list = AxisRendererTestBoxes({0, 0.5, 1}, false);
    NAxisLayout layout;
    list->Layout(drawer, NRect{0, 20, 100, 40}, NAxisRenderer::Horizontal, layout, 10, 0.0, 1.0);
    ASSERT_EQ(layout.labels.Count(), 3);
    EXPECT_EQ(layout.labels[0]->labelRect, (NRect{0, 20, 9, 40}));
    EXPECT_EQ(layout.labels[1]->labelRect, (NRect{45, 20, 54, 40}));
    EXPECT_EQ(layout.labels[2]->labelRect, (NRect{91, 20, 100, 40}));
    EXPECT_FALSE(layout.ticksFlag);
    EXPECT_EQ(layout.ticks.Count(), 0);
}

TEST(AxisRendererLayout, VerticalAxisPutsZeroAtTheBottom) {
    RecordingDrawer drawer;
    auto list = AxisRendererTestBoxes({0, 0.5, 1}, false);
    NAxisLayout layout;
    list->Layout(drawer, NRect{3, 10, 30, 110}, NAxisRenderer::Vertical, layout, 10, 0.0, 1.0);
    ASSERT_EQ(layout.labels.Count(), 3);
    const NRect rects[] = {{3, 103, 30, 110}, {3, 57, 30, 64}, {3, 10, 30, 17}};
    const double pixels[] = {110, 60, 10};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layout.labels[i]->labelExtent, 8);
        EXPECT_EQ(layout.labels[i]->labelRect, rects[i]) << i;
        EXPECT_EQ(layout.labels[i]->pixelPosition, pixels[i]) << i;
    }
}

TEST(AxisRendererLayout, WindowMappingKeepsTicksInsideTheWindowOnly) {
    RecordingDrawer drawer;
    // The window 0.5 .. 1 fills 0 .. 100: pairs that collide below, inside and above the window.
    auto list = AxisRendererTestBoxes({0.2, 0.22, 0.7, 0.72, 1.3, 1.32}, true);
    NAxisLayout layout;
    list->Layout(drawer, NRect{0, 0, 100, 10}, NAxisRenderer::Horizontal, layout, 10, 0.5, 1.0);
    EXPECT_EQ(AxisRendererTestShownValues(layout), (std::vector<double>{0.22, 0.72, 1.32}));
    ASSERT_EQ(layout.ticks.Count(), 1);
    EXPECT_NEAR(layout.ticks[0].pixelPosition, 40, 1e-9);
    EXPECT_EQ(layout.ticks[0].value, 0.7);
    EXPECT_NEAR((*list)[2].mappedValue, 0.4, 1e-12);

    // A window without extent maps to infinities and NaN; the layout still keeps its end labels.
    auto ends = AxisRendererTestBoxes({0, 0.5, 1}, true);
    NAxisLayout degenerate;
    ends->Layout(drawer, NRect{0, 0, 100, 10}, NAxisRenderer::Horizontal, degenerate, 10, 0.5, 0.5);
    ASSERT_GE(degenerate.labels.Count(), 2);
    EXPECT_EQ(degenerate.labels[0]->value, 0.0);
    EXPECT_EQ(degenerate.labels[degenerate.labels.Count() - 1]->value, 1.0);
}

TEST(AxisRendererLayout, TicksAreSubdivisionsWhenAllLabelsFitElseTheDroppedLabels) {
    RecordingDrawer drawer;
    NAxisRendererFrequencyLog renderer(std::log10(20.0), std::log10(20000.0));
    NAxisLayout wide;
    renderer.Layout(drawer, NRect{0, 0, 3000, 12}, NAxisRenderer::Horizontal, wide, 10, 0.0, 1.0);
    ASSERT_EQ(wide.labels.Count(), 10);
    std::vector<double> expected;
    for (const auto* item : wide.labels)
        for (double v : item->minorTicks) expected.push_back(v);
    ASSERT_EQ(expected.size(), 18u);
    ASSERT_EQ(wide.ticks.Count(), 18);
    for (int32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(wide.ticks[i].value, expected[i]);
        EXPECT_DOUBLE_EQ(wide.ticks[i].pixelPosition, expected[i] * 3000);
    }

    NAxisLayout narrow;
    renderer.Layout(drawer, NRect{0, 0, 120, 12}, NAxisRenderer::Horizontal, narrow, 10, 0.0, 1.0);
    ASSERT_LT(narrow.labels.Count(), 10);
    ASSERT_EQ(narrow.ticks.Count(), 10 - narrow.labels.Count());
    for (int32_t i = 0; i < narrow.ticks.Count(); ++i) {
        if (i > 0) {
            EXPECT_LT(narrow.ticks[i].value, narrow.ticks[i - 1].value);  // from the end down
        }
        for (const auto* item : narrow.labels) EXPECT_NE(item->value, narrow.ticks[i].value);
    }
}

TEST(AxisRendererLayout, AnEmptyScaleLeavesTheResultAlone) {
    RecordingDrawer drawer;
    NAxisRendererFrequencyLog empty(3.0, 3.0);
    NAxisLayout layout;
    layout.ticks.Add(NAxisTick{1, 2});
    empty.Layout(drawer, NRect{0, 0, 100, 10}, NAxisRenderer::Horizontal, layout, 10, 0.0, 1.0);
    EXPECT_FALSE(layout.ticksFlag);
    EXPECT_EQ(layout.labels.Count(), 0);
    EXPECT_EQ(layout.ticks.Count(), 1);
}

}  // namespace
