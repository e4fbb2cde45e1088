// Fitting a control whose height follows its width to the shape of its monitor's work area, and the
// minimal size of a control that asks for that fit.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"

namespace {

// A text of 40000 square pixels: its height is the area over its width, rounded up, and the other way
// round. Its narrowest width, 20, is only given when it is measured as a plastic control.
class NControlPlasticFitText : public NControl {
public:
    using NControl::NControl;
    int32_t ComputePlasticSize(int32_t, int32_t extent) override {
        const int32_t by = extent > 1 ? extent : 1;
        return (40000 + by - 1) / by;
    }
    void GetMinimalContentSize(int32_t& w, int32_t& h) override {
        w = GetFlag(NControlFlag::Plastic) ? 20 : 500;
        h = 16;
    }
};

class NControlPlasticFitTest : public ::testing::Test {
protected:
    NControlPlasticFitTest() : session(new NControlTestSupport::RectStyle) {
        window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
        text = NGuiTestSupport::AddChild<NControlPlasticFitText>(window.get(), "text", 0, 0, 100, 20);
    }
    NGuiTestSupport::Session session;
    std::unique_ptr<NWindow> window;
    NControlPlasticFitText* text = nullptr;
};

// Expected sizes worked out apart, in double precision, from the text's area: the four halvings start
// from (20, 2000) and from the whole work area's width.
TEST_F(NControlPlasticFitTest, TheFitFollowsTheWorkAreasShapeTimesTheAspectFactor) {
    struct Case {
        const char* name;
        NRect workArea;
        float factor;
        int32_t inWidth, inHeight;
        int32_t outWidth, outHeight;
    };
    const NRect wide{0, 0, 1919, 1039};
    const NRect square{0, 0, 999, 999};
    const NRect none{0, 0, -1, -1};
    const Case cases[] = {
        {"1920 x 1040, factor 1", wide, 1.0f, 0, 0, 953, 42},
        {"1920 x 1040, factor 2", wide, 2.0f, 0, 0, 98, 409},
        {"1000 x 1000, factor 1", square, 1.0f, 0, 0, 378, 106},
        {"1000 x 1000, factor 2", square, 2.0f, 0, 0, 97, 413},
        {"a narrower, lower given size grows", wide, 1.0f, 900, 5, 953, 42},
        {"a larger given size stays", wide, 1.0f, 2000, 500, 2000, 500},
        {"factor 0: nothing to fit to", wide, 0.0f, 7, 3, 7, 3},
        {"no work area: nothing to fit to", none, 1.0f, 7, 3, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.System().SetMonitors({NWindowSystemOffscreen::Monitor{NRect{0, 0, 1919, 1079}, c.workArea}});
        text->aspectFactor = c.factor;
        int32_t w = c.inWidth;
        int32_t h = c.inHeight;
        text->FitPlasticToScreen(w, h);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_FALSE(text->GetFlag(NControlFlag::Plastic)) << "measured as plastic only for the fit";
    }
}

TEST_F(NControlPlasticFitTest, APlasticAdaptingControlTakesTheFittedSizeAsItsMinimum) {
    struct Case {
        const char* name;
        bool adapts;
        float factor;
        int32_t minimalWidth, minimalHeight;
    };
    const Case cases[] = {
        {"without the flag the content's minimal size", false, 1.0f, 500, 16},
        {"factor 1", true, 1.0f, 953, 42},
        {"factor 2", true, 2.0f, 98, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->SetFlag(NControlFlag::PlasticAdaptSize, c.adapts);
        text->aspectFactor = c.factor;
        text->minimalWidth = 5;
        text->minimalHeight = 6;
        window->UpdateMinimalSize();
        EXPECT_EQ(text->minimalWidth, c.minimalWidth);
        EXPECT_EQ(text->minimalHeight, c.minimalHeight);
    }
}

}  // namespace
