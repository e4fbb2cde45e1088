// Content controls: the shared content and its lock, measuring and painting through the window's style.

#include "gui/content/NControlContent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "graphics/text/NFont.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

// The test style's content borders (metrics 4 and 5).
constexpr int32_t ContentBX = 2;
constexpr int32_t ContentBY = 2;

// Records what OnContentChanged saw.
class HookedContent : public NControlContent {
public:
    HookedContent(NControl* parent, const NString& id) : NControlContent(parent, id) {}
    void OnContentChanged(NSharedContent& shared) override { seen.push_back(Utf8(shared->GetText())); }
    std::vector<std::string> seen;
};

// A style drawer recording the rectangles of the texts it draws.
class TextRecorder : public NDrawerUsingStyle<NDrawerToNBitmap> {
public:
    TextRecorder(NBitmap* bitmap, NStyle* style, NControl* control)
        : NDrawerUsingStyle<NDrawerToNBitmap>(bitmap, style, control, control->GetVisualState(), 0, false) {}
    void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                        NColorOp op) override {
        rects.push_back(rect);
        texts.push_back(Utf8(text));
        NDrawerUsingStyle<NDrawerToNBitmap>::AlignedTextOut(font, rect, text, flags, colour, op);
    }
    std::vector<NRect> rects;
    std::vector<std::string> texts;
};

class ContentControl : public ::testing::Test {
protected:
    ContentControl() : style(new NTestStyle), session(style), system(session.System()) {
        window = MakeWindow(u"window", 40, 40, 200, 120);
    }
    NFont& Font() { return *style->GetFont(NStdFont::Normal, nullptr, 0); }
    int32_t W(const char* text) { return Font().GetTextWidth(NString(text)); }
    // The colours of a control's area in the back buffer, row by row.
    std::vector<uint32_t> Pixels(NControl* control) {
        const NBitmap* buffer = BackBufferOf(system, window.get());
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < control->height; ++y)
            for (int32_t x = 0; x < control->width; ++x) {
                const NColor c = buffer->PixelAt(control->windowX + x, control->windowY + y);
                out.push_back(uint32_t(c.blue) | uint32_t(c.green) << 8 | uint32_t(c.red) << 16);
            }
        return out;
    }

    NTestStyle* style;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

TEST_F(ContentControl, SharedContentShowsTheSameUntilOneChanges) {
    auto* a = AddChild<NControlContent>(window.get(), u"a", 10, 10, 80, 30);
    auto* b = AddChild<NControlContent>(window.get(), u"b", 100, 10, 80, 30);
    for (NControl* c : {a, b}) c->SetFlag(NControlFlag::TabStop, false);  // neither shows the focus
    NSharedContent shared = NContentData::CreateSharedFromString(NString("Hello"), 24);
    a->SetSharedContent(shared);
    b->SetSharedContent(shared);
    EXPECT_EQ(shared->SharedCount(), 3);

    int32_t aw = 0, ah = 0, bw = 0, bh = 0;
    a->GetMinimalContentSize(aw, ah);
    b->GetMinimalContentSize(bw, bh);
    EXPECT_EQ(aw, W("Hello") + 2 * ContentBX);
    EXPECT_EQ(ah, Font().LineHeight() + 2 * ContentBY);
    EXPECT_EQ(bw, aw);
    EXPECT_EQ(bh, ah);

    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixels(a), Pixels(b));

    // Changing one control's content leaves the other's as it was.
    a->SetText(NString("Changed"));
    ASSERT_TRUE(Drain(system));
    EXPECT_NE(Pixels(a), Pixels(b));
    EXPECT_EQ(Utf8(b->GetContent()->GetText()), "Hello");
    EXPECT_EQ(Utf8(a->GetContent()->GetText()), "Changed");
    EXPECT_EQ(shared->SharedCount(), 2);           // the holder here and b
    EXPECT_EQ(a->GetContent()->SharedCount(), 2);  // a and the reference just taken
}

TEST_F(ContentControl, AWhiteSwatchHasAFaceOfItsOwn) {
    auto* swatch = AddChild<NControlContent>(window.get(), u"swatch", 10, 10, 80, 30);
    NSharedContent shared = NContentData::CreateSharedFromString(NString("Swatch"), 24);
    shared.Edit().colorIndex = 3;
    swatch->SetSharedContent(shared);
    swatch->MakeWhiteSwatch();
    const NSharedContent face = swatch->GetContent();
    EXPECT_NE(face.Get(), shared.Get());
    EXPECT_EQ(face->colorIndex, -1);
    EXPECT_EQ(face->explicitColor, NColor::FromRGBA(255, 255, 255, 255));
    EXPECT_EQ(face->borderX, 5);
    EXPECT_EQ(face->borderY, 5);
    EXPECT_NE(face->flags & NContentData::ExplicitBorders, 0);
    EXPECT_EQ(Utf8(face->GetText()), "Swatch");
    // The face it came from is as it was.
    EXPECT_EQ(shared->colorIndex, 3);
    EXPECT_EQ(shared->flags & NContentData::ExplicitBorders, 0);
}

TEST_F(ContentControl, SettersCallTheHookAndInvalidate) {
    auto* c = AddChild<HookedContent>(window.get(), u"c", 10, 10, 80, 30);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    ASSERT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());

    c->SetSharedContent(NContentData::CreateSharedFromString(NString("One"), 24));
    EXPECT_EQ(c->seen, std::vector<std::string>{"One"});
    EXPECT_FALSE(system.GetUpdateRect(window.get()).IsEmpty());
    ASSERT_TRUE(Drain(system));

    // The form for callers holding the window lock neither locks the window nor invalidates.
    {
        auto hold = c->LockExclusive();
        c->SetSharedContentLocked(NContentData::CreateSharedFromString(NString("Two"), 24));
    }
    EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
    // A change in place calls the hook on the content before the change.
    c->SetText(NString("Three"));
    EXPECT_EQ(c->seen, (std::vector<std::string>{"One", "Two", "Two"}));
    EXPECT_EQ(Utf8(c->GetContent()->GetText()), "Three");
    EXPECT_FALSE(system.GetUpdateRect(window.get()).IsEmpty());

    // An empty holder leaves the control a content of its own.
    c->SetSharedContent(NSharedContent());
    ASSERT_TRUE(c->GetContent());
    EXPECT_EQ(c->GetContentSlot(), &c->content);
}

TEST_F(ContentControl, PlasticControlsMeasureTheirMinimalWidth) {
    auto* c = AddChild<NControlContent>(window.get(), u"c", 10, 10, 80, 30);
    c->SetSharedContent(NContentData::CreateSharedFromString(NString("Hello world"), 8));
    const int32_t line = Font().LineHeight();
    const int32_t wider = std::max(W("Hello"), W("world"));
    int32_t w = 0, h = 0;
    c->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, W("Hello world") + 2 * ContentBX);
    EXPECT_EQ(h, line + 2 * ContentBY);
    c->SetFlag(NControlFlag::Plastic);
    c->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, wider + 2 * ContentBX);
    EXPECT_EQ(h, line + 2 * ContentBY);
    EXPECT_EQ(c->ComputePlasticSize(1, 2 * line + 2 * ContentBY), wider + 2 * ContentBX);
    EXPECT_EQ(c->ComputePlasticSize(0, wider + 2 * ContentBX), 2 * line + 2 * ContentBY);
}

// Measuring takes the window lock before the content lock, as the setters do: a measurement that took the
// content lock first would wait for the window while a setter holding the window waits for the content.
TEST_F(ContentControl, MeasuringTakesTheWindowLockFirst) {
    auto* c = AddChild<NControlContent>(window.get(), u"c", 10, 10, 80, 30);
    c->SetSharedContent(NContentData::CreateSharedFromString(NString("Hello"), 24));
    std::atomic<bool> measured{false};
    std::thread measuring;
    {
        auto hold = c->LockExclusive();
        measuring = std::thread([&] {
            int32_t w = 0, h = 0;
            c->GetMinimalContentSize(w, h);
            measured = true;
        });
        // Time for the measurement to reach the locks; the setter below must get the content lock anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c->SetSharedContentLocked(NContentData::CreateSharedFromString(NString("Other"), 24));
        EXPECT_FALSE(measured);
    }
    measuring.join();
    EXPECT_TRUE(measured);
}

// The measuring drawer goes back to its renderer once, whether the scope is ended early, ended twice or
// left to its end.
TEST(MeasuringScope, GivesItsDrawerBackOnce) {
    class CountingRenderer : public NRenderer_NBitmap {
    public:
        CountingRenderer() : NRenderer_NBitmap(false, true) {}
        void DestroyDrawer(NDrawer* drawer) override {
            ++given;
            NRenderer_NBitmap::DestroyDrawer(drawer);
        }
        int32_t given = 0;
    };
    class CountingStyle : public NTestStyle {
    public:
        CountingStyle() {
            delete renderer_;
            renderer_ = renderer = new CountingRenderer;
            renderer_->SetOwner(this);
        }
        CountingRenderer* renderer;
    };
    auto* style = new CountingStyle;
    Session session(style);
    auto window = MakeWindow(u"window", 0, 0, 100, 50);
    for (int32_t ends : {0, 1, 2}) {
        SCOPED_TRACE(ends);
        style->renderer->given = 0;
        {
            NMeasuringScope scope(*window);
            ASSERT_NE(scope.Drawer(), nullptr);
            for (int32_t i = 0; i < ends; ++i) EndStyleServiceScope(scope);
            EXPECT_EQ(style->renderer->given, ends > 0 ? 1 : 0);
            EXPECT_EQ(scope.Drawer() == nullptr, ends > 0);
        }
        EXPECT_EQ(style->renderer->given, 1);
    }
    window.reset();
}

TEST_F(ContentControl, PaintsIntoTheClientRectangleAsTheStyleOffsetsIt) {
    auto* c = AddChild<NControlContent>(window.get(), u"c", 10, 10, 80, 30);
    c->SetSharedContent(NContentData::CreateSharedFromString(NString("Hi"), 24));
    c->UpdateClientRects();
    NBitmap bitmap;
    bitmap.Resize(NVector2DT<int>{80, 30}, false);
    TextRecorder drawer(&bitmap, style, c);
    c->Paint(drawer);
    ASSERT_EQ(drawer.rects.size(), 1u);
    // The test style moves every content by one pixel; the content is drawn inside its borders.
    const NRect client = c->clientRect;
    EXPECT_EQ(drawer.rects[0], (NRect{client.left + 1 + ContentBX, client.top + 1 + ContentBY,
                                      client.right + 1 - ContentBX, client.bottom + 1 - ContentBY}));
    EXPECT_EQ(drawer.texts[0], "Hi");
}

TEST_F(ContentControl, DefinitionReadIntoAPrivateCopy) {
    auto* a = AddChild<NControlContent>(window.get(), u"a", 10, 10, 80, 30);
    auto* b = AddChild<NControlContent>(window.get(), u"b", 10, 50, 80, 30);
    NSharedContent shared = NContentData::CreateSharedFromString(NString("Shared"), 24);
    a->SetSharedContent(shared);
    b->SetSharedContent(shared);
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(
        element, R"(<static id="label" text="Own" alignment="right,bottom" borderx="3" tabstop="0"/>)"));
    a->LoadFromXML(&element);
    EXPECT_EQ(Utf8(a->id), "label");
    EXPECT_FALSE(a->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(Utf8(a->GetContent()->GetText()), "Own");
    EXPECT_EQ(a->GetContent()->alignment, 2 | 8);
    EXPECT_EQ(a->GetContent()->borderX, 3);
    EXPECT_EQ(Utf8(b->GetContent()->GetText()), "Shared");
    EXPECT_EQ(b->GetContent()->alignment, NContentData::DefaultAlignment);
}

}  // namespace
