// The minimal-size pass of a control: what counts toward the minimal size, when it is stored, and how the
// control and a top-level window follow it.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// A frameless style whose controls need at least a settable client size.
class NMinimalSizeStyle : public NControlTestSupport::RectStyle {
public:
    int32_t leastWidth = 0;
    int32_t leastHeight = 0;
    void GetMinimalClientSize(NControl*, int32_t& w, int32_t& h) override {
        w = leastWidth;
        h = leastHeight;
    }
};

// A control of a given content size and growth directions. As a plastic control it is a text of 40000
// square pixels: one extent is the area over the other, rounded up.
class NMinimalSizeBox : public NControl {
public:
    using NControl::NControl;
    int32_t contentWidth = 0;
    int32_t contentHeight = 0;
    int32_t grows = 0;
    void GetMinimalContentSize(int32_t& w, int32_t& h) override {
        w = contentWidth;
        h = contentHeight;
    }
    int32_t GetGrowDirections() override { return grows; }
    int32_t ComputePlasticSize(int32_t, int32_t extent) override {
        const int32_t by = extent > 1 ? extent : 1;
        return (40000 + by - 1) / by;
    }
};

class NControlMinimalSizeTest : public ::testing::Test {
protected:
    NControlMinimalSizeTest() : style(new NMinimalSizeStyle), session(style) {
        window = NGuiTestSupport::MakeWindow("window", 0, 0, 200, 100);
    }
    NMinimalSizeBox* Box(NControl* parent, int32_t w, int32_t h) {
        auto* box = new NMinimalSizeBox(parent, "box");  // owned by parent
        box->width = w;
        box->height = h;
        return box;
    }

    NMinimalSizeStyle* style;
    NGuiTestSupport::Session session;
    std::unique_ptr<NWindow> window;
};

TEST_F(NControlMinimalSizeTest, FlagsDecideTheStoredMinimumAndTheNewSize) {
    struct Case {
        const char* name;
        std::initializer_list<NControlFlag> on, off;
        int32_t givenWidth, givenHeight;    // the minimum set before the pass
        int32_t clientWidth, clientHeight;  // minimal client size
        int32_t leastWidth, leastHeight;    // the style's least size of the kind
        int32_t width, height;              // size before the pass
        int32_t minWidth, minHeight;        // minimum after
        int32_t newWidth, newHeight;        // size after
    };
    // The content needs 30 x 20 in every case.
    const Case cases[] = {
        {"the computed minimum replaces a given one", {}, {}, 50, 50, 0, 0, 0, 0, 10, 10, 30, 20, 30, 20},
        {"a kept minimum counts instead of the content's",
         {NControlFlag::KeepGivenMinimum},
         {},
         50,
         5,
         0,
         0,
         0,
         0,
         10,
         10,
         50,
         5,
         50,
         10},
        {"without detection the minimum stays, the control still grows",
         {},
         {NControlFlag::DetectMinimalSize},
         7,
         7,
         0,
         0,
         0,
         0,
         10,
         10,
         7,
         7,
         30,
         20},
        {"growing never shrinks", {}, {}, 0, 0, 0, 0, 0, 0, 60, 60, 30, 20, 60, 60},
        {"shrink-to-minimal takes it exactly",
         {NControlFlag::ShrinkToMinimal},
         {},
         0,
         0,
         0,
         0,
         0,
         0,
         60,
         60,
         30,
         20,
         30,
         20},
        {"without adapt-size the size stays", {}, {NControlFlag::AdaptSize}, 0, 0, 0, 0, 0, 0, 10, 10, 30, 20, 10, 10},
        {"an overlay keeps its size", {NControlFlag::Overlay}, {}, 0, 0, 0, 0, 0, 0, 10, 10, 30, 20, 10, 10},
        {"a minimal client size counts", {}, {}, 0, 0, 40, 5, 0, 0, 10, 10, 40, 20, 40, 20},
        {"the style's least size counts", {}, {}, 0, 0, 0, 0, 35, 25, 10, 10, 35, 25, 35, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NMinimalSizeBox* box = Box(window.get(), c.width, c.height);
        box->contentWidth = 30;
        box->contentHeight = 20;
        for (NControlFlag f : c.on) box->SetFlag(f);
        for (NControlFlag f : c.off) box->SetFlag(f, false);
        box->minimalWidth = c.givenWidth;
        box->minimalHeight = c.givenHeight;
        box->minimalClientWidth = c.clientWidth;
        box->minimalClientHeight = c.clientHeight;
        style->leastWidth = c.leastWidth;
        style->leastHeight = c.leastHeight;
        box->UpdateMinimalSize();
        EXPECT_EQ(box->minimalWidth, c.minWidth);
        EXPECT_EQ(box->minimalHeight, c.minHeight);
        EXPECT_EQ(box->width, c.newWidth);
        EXPECT_EQ(box->height, c.newHeight);
        delete box;
    }
}

TEST_F(NControlMinimalSizeTest, LayoutRatiosFollowTheMinimumWhenAsked) {
    NMinimalSizeBox* box = Box(window.get(), 10, 10);
    box->contentWidth = 30;
    box->contentHeight = 20;
    box->UpdateMinimalSize();
    EXPECT_EQ(box->layoutRatioX, 100);
    EXPECT_EQ(box->layoutRatioY, 100);
    box->SetFlag(NControlFlag::MinimumToLayoutRatio);
    box->UpdateMinimalSize();
    EXPECT_EQ(box->layoutRatioX, 30);
    EXPECT_EQ(box->layoutRatioY, 20);
}

TEST_F(NControlMinimalSizeTest, FreeChildrenExtendTheSizeOnlyWhenAsked) {
    for (bool extend : {false, true}) {
        SCOPED_TRACE(extend);
        NMinimalSizeBox* panel = Box(window.get(), 5, 5);
        panel->SetFlag(NControlFlag::ChildrenExtendSize, extend);
        NMinimalSizeBox* free = Box(panel, 50, 20);
        free->x = 30;
        free->y = 40;
        free->SetFlag(NControlFlag::AdaptSize, false);
        // Neither an overlay nor a child that a layout places counts.
        NMinimalSizeBox* overlay = Box(panel, 500, 500);
        overlay->SetFlag(NControlFlag::Overlay);
        NMinimalSizeBox* strip = Box(panel, 1, 1);
        strip->contentWidth = 10;
        strip->contentHeight = 8;
        (new NLayoutTop(panel))->AddControl(strip);
        panel->UpdateMinimalSize();
        // The top strip's height comes on top of what the area below it needs.
        EXPECT_EQ(panel->minimalWidth, extend ? 80 : 10);
        EXPECT_EQ(panel->minimalHeight, extend ? 8 + 60 : 8);
        delete panel;
    }
}

TEST_F(NControlMinimalSizeTest, LayoutsCountOnlyWhileTheyGiveSize) {
    NMinimalSizeBox* panel = Box(window.get(), 5, 5);
    NMinimalSizeBox* strip = Box(panel, 1, 1);
    strip->contentWidth = 70;
    strip->contentHeight = 15;
    (new NLayoutTop(panel))->AddControl(strip);
    panel->UpdateMinimalSize();
    EXPECT_EQ(panel->minimalWidth, 70);
    EXPECT_EQ(panel->minimalHeight, 15);
    panel->SetFlag(NControlFlag::LayoutsGiveSize, false);
    panel->UpdateMinimalSize();
    EXPECT_EQ(panel->minimalWidth, 0);
    EXPECT_EQ(panel->minimalHeight, 0);
}

// The client control's layout borders come on top of the larger of its minimum and what the rest needs;
// a plastic client control takes whichever of its two shapes adds less to that.
TEST_F(NControlMinimalSizeTest, TheClientControlAddsItsBordersAndAPlasticOneItsCheaperShape) {
    struct Case {
        const char* name;
        bool plastic;
        int32_t clientWidth, clientHeight;  // the window's minimal client size
        int32_t minWidth, minHeight;        // the window's minimum after
    };
    // The plain client control needs 30 x 20; its borders are 3 and 4.
    const Case cases[] = {
        {"plain, the window's client size wider", false, 50, 10, 56, 28},
        {"plain, the control larger", false, 0, 0, 36, 28},
        {"plastic: the height a given width needs", true, 100, 0, 106, 408},
        {"plastic: the width a given height needs", true, 0, 400, 106, 408},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = NGuiTestSupport::MakeWindow("host", 0, 0, 10, 10);
        NMinimalSizeBox* client = Box(host.get(), 1, 1);
        client->SetFlag(NControlFlag::Plastic, c.plastic);
        client->contentWidth = c.plastic ? 0 : 30;
        client->contentHeight = c.plastic ? 0 : 20;
        client->layoutBorderX = 3;
        client->layoutBorderY = 4;
        host->SetClientControl(client);
        host->minimalClientWidth = c.clientWidth;
        host->minimalClientHeight = c.clientHeight;
        host->UpdateMinimalSize();
        EXPECT_EQ(host->minimalWidth, c.minWidth);
        EXPECT_EQ(host->minimalHeight, c.minHeight);
    }
}

// A window takes exactly its minimal size in each direction its layouts cannot use, even when it was
// larger, unless it keeps its size; in a direction they can use, it only grows.
TEST_F(NControlMinimalSizeTest, AWindowTakesItsMinimalSizeWhereItsContentCannotGrow) {
    struct Case {
        const char* name;
        int32_t grows;
        bool keep;
        int32_t width, height;  // before; the content needs 120 x 40
        int32_t newWidth, newHeight;
    };
    const Case cases[] = {
        {"no growth: exactly the minimum both ways", 0, false, 300, 200, 120, 40},
        {"growing across only: the height is exact", 1, false, 300, 200, 300, 40},
        {"growing down only: the width is exact", 2, false, 300, 200, 120, 200},
        {"growing both ways: only growth", 3, false, 300, 20, 300, 40},
        {"kept size: only growth", 0, true, 300, 20, 300, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = NGuiTestSupport::MakeWindow("host", 0, 0, c.width, c.height);
        host->SetFlag(NControlFlag::KeepWindowSize, c.keep);
        NMinimalSizeBox* client = Box(host.get(), 1, 1);
        client->contentWidth = 120;
        client->contentHeight = 40;
        client->grows = c.grows;
        host->SetClientControl(client);
        host->UpdateMinimalSize();
        EXPECT_EQ(host->minimalWidth, 120);
        EXPECT_EQ(host->minimalHeight, 40);
        EXPECT_EQ(host->width, c.newWidth);
        EXPECT_EQ(host->height, c.newHeight);
    }
}

// The current-content pass: what counts toward the size a control takes from what it shows now, that it
// only grows, and that what it needs becomes its minimum whatever the minimal-size flags say.
TEST_F(NControlMinimalSizeTest, AdaptingTakesTheCurrentContentGrowsAndStoresTheMinimum) {
    // Its current content needs 50 x 40, its least content 30 x 20.
    class Adapting : public NMinimalSizeBox {
    public:
        using NMinimalSizeBox::NMinimalSizeBox;
        void GetContentSize(int32_t& w, int32_t& h) override {
            w = 50;
            h = 40;
        }
    };
    enum class Extra { None, Strip, Client, PlasticClient };
    struct Case {
        const char* name;
        Extra extra;
        std::initializer_list<NControlFlag> on, off;
        int32_t width, height;        // size before the pass
        int32_t newWidth, newHeight;  // size after
        int32_t minWidth, minHeight;  // minimum after
    };
    const Case cases[] = {
        {"a larger content grows the control", Extra::None, {}, {}, 10, 10, 50, 40, 50, 40},
        {"a smaller content leaves the size", Extra::None, {}, {}, 80, 60, 80, 60, 50, 40},
        {"no minimal-size flag keeps it from growing or from storing the minimum",
         Extra::None,
         {NControlFlag::KeepGivenMinimum, NControlFlag::ShrinkToMinimal, NControlFlag::Overlay},
         {NControlFlag::DetectMinimalSize, NControlFlag::AdaptSize},
         80,
         10,
         80,
         40,
         50,
         40},
        // The strip shows 70 x 15 but needs only 5 x 5: its shown size counts, on top of the content.
        {"a layout adds what it takes now", Extra::Strip, {}, {}, 10, 10, 70, 55, 70, 55},
        // The client control shows 60 x 70 but needs only 5 x 5; its borders are 3 and 4.
        {"a plain client control counts as shown", Extra::Client, {}, {}, 10, 10, 66, 78, 66, 78},
        // Shown 300 x 300, but counted as in the minimal pass: its least width 100 and the height that
        // width needs.
        {"a plastic client control counts by its shapes", Extra::PlasticClient, {}, {}, 10, 10, 106, 408, 106, 408},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = new Adapting(window.get(), "box");  // owned by the window until deleted below
        box->width = c.width;
        box->height = c.height;
        box->contentWidth = 30;
        box->contentHeight = 20;
        box->minimalWidth = 7;
        box->minimalHeight = 7;
        for (NControlFlag f : c.on) box->SetFlag(f);
        for (NControlFlag f : c.off) box->SetFlag(f, false);
        NMinimalSizeBox* child = nullptr;
        if (c.extra != Extra::None) {
            child = Box(box,
                        c.extra == Extra::Strip    ? 70
                        : c.extra == Extra::Client ? 60
                                                   : 300,
                        c.extra == Extra::Strip    ? 15
                        : c.extra == Extra::Client ? 70
                                                   : 300);
            child->minimalWidth = c.extra == Extra::PlasticClient ? 100 : 5;
            child->minimalHeight = c.extra == Extra::PlasticClient ? 0 : 5;
            child->contentWidth = 90;  // what a pass into the children would find
            child->contentHeight = 90;
        }
        if (c.extra == Extra::Strip) (new NLayoutTop(box))->AddControl(child);
        if (c.extra == Extra::Client || c.extra == Extra::PlasticClient) {
            child->SetFlag(NControlFlag::Plastic, c.extra == Extra::PlasticClient);
            child->layoutBorderX = 3;
            child->layoutBorderY = 4;
            box->SetClientControl(child);
        }
        box->UpdateContentSize();
        EXPECT_EQ(box->width, c.newWidth);
        EXPECT_EQ(box->height, c.newHeight);
        EXPECT_EQ(box->minimalWidth, c.minWidth);
        EXPECT_EQ(box->minimalHeight, c.minHeight);
        if (child != nullptr) {
            // Children are not measured again.
            EXPECT_EQ(child->minimalWidth, c.extra == Extra::PlasticClient ? 100 : 5);
        }
        delete box;
    }
}

// Where the minimal pass makes a window exactly as large as its content, the current-content pass only
// grows it.
TEST_F(NControlMinimalSizeTest, AdaptingAWindowOnlyGrowsIt) {
    auto host = NGuiTestSupport::MakeWindow("host", 0, 0, 300, 20);
    NMinimalSizeBox* client = Box(host.get(), 120, 40);
    host->SetClientControl(client);
    host->UpdateContentSize();
    EXPECT_EQ(host->width, 300);
    EXPECT_EQ(host->height, 40);
    EXPECT_EQ(host->minimalWidth, 120);
    EXPECT_EQ(host->minimalHeight, 40);
}

}  // namespace
