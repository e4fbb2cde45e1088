// The equalizer's editor on the off-screen window system: dragging, double-clicking, the wheel and right
// clicks on band points change the bands, the model and the host's parameters; registered band controls
// follow model changes; the band window edits its band in place; the response curve is drawn where the
// model's response lies; help and saved state.

#include "audio/gui/NEqualizerEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "audio/gui/NEqualizerBandWindow.h"
#include "gui/stml/NSTML.h"
#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphTestSupport.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueControlTestSupport.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NLock.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NGuiTestSupport.h"
#include "hosts/module/NModule.h"
#include "streams/resources/NBuiltinResources.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/xml/NXMLItem.h"
#include "core/AllocationTestSupport.h"
#include "core/NException.h"
#include "values/NValueNumber.h"
#include "values/units/NValueTexts.h"

namespace {

using namespace NGuiTestSupport;
using NGraphTestSupport::RecordingDrawer;
using NStringTestSupport::Utf8;

class EqualizerEditorSink : public NEqualizerAutomationSink {
public:
    void ReportParameterChange(int32_t index, double value) override {
        reports.push_back({index, value});
        if (windowLock != nullptr) writeHolds.push_back(windowLock->OwnWriteHolds());
        if (processingLock != nullptr) {
            // Another thread finds the lock taken exactly when this report runs under it.
            bool taken = false;
            std::thread probe([&] {
                taken = processingLock->Lock(0) != NSynchronizer::Acquired;
                if (!taken) processingLock->Unlock();
            });
            probe.join();
            underProcessingLock.push_back(taken);
        }
    }
    void QueueAutomationUpdate() override {}
    bool IsRegistered() const noexcept override { return true; }
    bool Reported(int32_t index) const {
        for (const auto& r : reports)
            if (r.first == index) return true;
        return false;
    }
    std::vector<std::pair<int32_t, double>> reports;
    NERWLock* windowLock = nullptr;  // when set, the holds of it each report runs under
    std::vector<int32_t> writeHolds;
    NLock* processingLock = nullptr;  // when set, whether each report runs while it is held
    std::vector<bool> underProcessingLock;
};

class EqualizerEditorTest : public ::testing::Test {
protected:
    EqualizerEditorTest() : EqualizerEditorTest(new NTestStyle) {}
    explicit EqualizerEditorTest(NStyle* style) : session(style), system(session.System()) {
        // The band point picture comes from the module's built-in resources.
        NRegisterBuiltInResources(NBuiltInResourceBlock, NBuiltInResourceBlockSize);
        EnsureModuleCreated();
        equalizer.lock = &processingLock;  // every path runs with the owner's lock in place
        equalizer.sampleRate = 48000.0;
        equalizer.Update();
        equalizer.automation.sink = &sink;
        equalizer.automation.RefreshLastValues();
        editorSide = std::make_unique<NEqualizerEditor>(equalizer);
        window = MakeWindow(u"window", 0, 0, 600, 400);
        editor = editorSide->CreateEditor(window.get());
        editor->x = 0;
        editor->y = 0;
        editor->width = 500;
        editor->height = 300;
        editor->UpdateWindowPosition();
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        editor->UpdateLayout();
        for (NGraph* graph : editor->graphs) graph->UpdateTransform(*editor);
    }
    ~EqualizerEditorTest() override {
        editorSide->bandWindow.Reset();
        window.reset();
        editorSide.reset();
    }

    NEqualizerBandGraph& Graph() { return editorSide->bandGraph; }
    // The pixel of a value pair in editor coordinates, as the band graph maps it.
    int32_t PixelX(double x) { return static_cast<int32_t>(std::trunc(Graph().transform.x.ToPixel(x))); }
    int32_t PixelY(double y) { return static_cast<int32_t>(std::trunc(Graph().transform.y.ToPixel(y))); }
    int32_t Send(uint32_t type, int32_t px, int32_t py, uint8_t modifiers = 0, int32_t wheel = 0) {
        return SendToControl(editor, type, px, py, modifiers, wheel);
    }
    // One value unit per pixel on each axis, for tolerances.
    double UnitX() { return std::fabs(Graph().transform.x.inverseScale); }
    double UnitY() { return std::fabs(Graph().transform.y.inverseScale); }

    Session session;
    NWindowSystemOffscreen& system;
    NLock processingLock;
    NEqualizerProcessor equalizer;
    EqualizerEditorSink sink;
    std::unique_ptr<NEqualizerEditor> editorSide;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST_F(EqualizerEditorTest, DraggingABandPointMovesTheBandAndReportsItsParameters) {
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    ASSERT_EQ(Send(NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton), 1);
    EXPECT_EQ(equalizer.listenBand, 3);  // the held band is the one listened to
    const double targetX = std::log10(2000.0);
    ASSERT_EQ(Send(NSystemEvent::MouseMove, PixelX(targetX), PixelY(6.0), NSystemEvent::LeftButton), 1);
    EXPECT_NEAR(band.x, targetX, 1.5 * UnitX());
    EXPECT_NEAR(band.y, 6.0, 1.5 * UnitY());
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Frequency));
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Gain));
    EXPECT_FALSE(sink.Reported(3 * 7 + NEqualizerAutomation::Q));  // unchanged values are not reported
    // The processor was recomputed: the designed response has the band's gain at its frequency.
    NEqualizerBase::ResponseSnapshot snapshot;
    equalizer.TakeSnapshot(snapshot);
    EXPECT_NEAR(snapshot.ResponseAt(band.x), band.y, 0.01);
    EXPECT_EQ(Send(NSystemEvent::LeftUp, PixelX(targetX), PixelY(6.0)), 1);
    EXPECT_EQ(equalizer.listenBand, -1);
    // Moves after the release change nothing.
    const double keptX = band.x;
    EXPECT_EQ(Send(NSystemEvent::MouseMove, PixelX(3.0), PixelY(-6.0), 0), 0);
    EXPECT_EQ(band.x, keptX);
}

TEST_F(EqualizerEditorTest, BandChangesByTheMouseHoldTheWindowExclusivelyButAWheelStep) {
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    sink.windowLock = editor->GetWindowLock();
    const struct {
        const char* name;
        std::function<void()> change;
        bool exclusive;
    } cases[] = {
        {"a drag",
         [&] {
             Send(NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton);
             Send(NSystemEvent::MouseMove, px + 20, py - 10, NSystemEvent::LeftButton);
             Send(NSystemEvent::LeftUp, px + 20, py - 10);
         },
         true},
        {"a wheel step", [&] { Send(NSystemEvent::Wheel, PixelX(band.x), PixelY(band.y), 0, -120); }, false},
        {"a double-click",
         [&] {
             Send(NSystemEvent::LeftDoubleClick, PixelX(band.x), PixelY(band.y), NSystemEvent::LeftButton);
             Send(NSystemEvent::LeftUp, PixelX(band.x), PixelY(band.y));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.writeHolds.clear();
        c.change();
        ASSERT_FALSE(sink.writeHolds.empty());
        for (int32_t holds : sink.writeHolds) EXPECT_EQ(holds > 0, c.exclusive);
    }
}

// A drag or wheel step announces the changed band while the equalizer's lock is still held.
TEST_F(EqualizerEditorTest, DragAndWheelStepsAnnounceTheChangeWhileHoldingTheEqualizersLock) {
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    sink.processingLock = &processingLock;
    const struct {
        const char* name;
        bool press;       // a left press first, pressDx pixels beside the point
        int32_t pressDx;  // 0 on the point, -30 on its left width handle
        std::function<void()> step;
    } cases[] = {
        {"a point drag", true, 0, [&] { Send(NSystemEvent::MouseMove, px + 20, py - 10, NSystemEvent::LeftButton); }},
        {"a width drag", true, -30, [&] { Send(NSystemEvent::MouseMove, px - 70, py, NSystemEvent::LeftButton); }},
        {"a wheel step", false, 0, [&] { Send(NSystemEvent::Wheel, PixelX(band.x), PixelY(band.y), 0, -120); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.press) {
            ASSERT_EQ(
                Send(NSystemEvent::LeftDown, PixelX(band.x) + c.pressDx, PixelY(band.y), NSystemEvent::LeftButton), 1);
        }
        sink.underProcessingLock.clear();
        c.step();
        ASSERT_FALSE(sink.underProcessingLock.empty());
        for (bool held : sink.underProcessingLock) EXPECT_TRUE(held);
        Send(NSystemEvent::LeftUp, px, py);
    }
}

TEST_F(EqualizerEditorTest, DragsAreClampedAndHonourCtrlShiftAndAlt) {
    NEqualizerBase::BandPoint& band = equalizer.bands[3];
    struct Case {
        const char* name;
        uint8_t modifiers;
        int32_t dx, dy;
        double expectX, expectY;  // NaN: under the pointer
    };
    const double x0 = band.x;
    const double span = NEqualizerBase::MaxX - NEqualizerBase::MinX;
    const Case cases[] = {
        {"ctrl 100 right", NSystemEvent::Ctrl, 100, 0, x0 + 0.05 * span, 0.0},
        {"shift keeps x", NSystemEvent::Shift, 80, -40, x0, NAN},
        {"alt keeps y", NSystemEvent::Alt, 80, -40, NAN, 0.0},
        {"far outside clamps", 0, 5000, -5000, NEqualizerBase::MaxX, NEqualizerBase::MaxGain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        band.x = x0;
        band.y = 0.0;
        const int32_t px = PixelX(band.x), py = PixelY(band.y);
        ASSERT_EQ(Send(NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton), 1);
        ASSERT_EQ(Send(NSystemEvent::MouseMove, px + c.dx, py + c.dy, NSystemEvent::LeftButton | c.modifiers), 1);
        const double pointerX = Graph().transform.x.FromPixel(px + c.dx);
        const double pointerY = Graph().transform.y.FromPixel(py + c.dy);
        EXPECT_NEAR(band.x, std::isnan(c.expectX) ? pointerX : c.expectX, 1.5 * UnitX());
        EXPECT_NEAR(band.y, std::isnan(c.expectY) ? pointerY : c.expectY, 1.5 * UnitY());
        EXPECT_GE(band.x, NEqualizerBase::MinX);
        EXPECT_LE(band.x, NEqualizerBase::MaxX);
        EXPECT_LE(band.y, NEqualizerBase::MaxGain);
        Send(NSystemEvent::LeftUp, px + c.dx, py + c.dy);
    }
}

TEST_F(EqualizerEditorTest, WidthHandlesWheelAndDoubleClicksEditQAndTheEnabledState) {
    NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    // A drag on the right handle away from the point widens the band (q grows).
    ASSERT_EQ(Send(NSystemEvent::LeftDown, px + 30, py, NSystemEvent::LeftButton), 1);
    EXPECT_TRUE(Graph().HasFlags(NEqualizerBandGraph::DraggingWidth));
    const double q0 = band.q;
    Send(NSystemEvent::MouseMove, px + 40, py, NSystemEvent::LeftButton);
    EXPECT_NEAR(band.q, std::min(1.0, q0 + 10 * 0.005), 1e-9);
    Send(NSystemEvent::LeftUp, px + 40, py);
    // One wheel notch over the point narrows it by 0.025.
    band.q = 0.5;
    EXPECT_EQ(Send(NSystemEvent::Wheel, px, py, 0, -120), 1);
    EXPECT_NEAR(band.q, 0.475, 1e-9);
    // A one-pole type has no Q: no handles and no wheel.
    band.type = NAudioFilters::LowPass6;
    EXPECT_EQ(Graph().FindWidthHandle(px + 30, py, false), -1);
    const double keptQ = band.q;
    Send(NSystemEvent::Wheel, px, py, 0, 120);
    EXPECT_EQ(band.q, keptQ);
    band.type = NAudioFilters::Peak;
    // A double-click on the point switches the band off, another one on.
    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, px, py, NSystemEvent::LeftButton), 1);
    EXPECT_FALSE(band.enabled);
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Enable));
    Send(NSystemEvent::LeftUp, px, py);
    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, px, py, NSystemEvent::LeftButton), 1);
    EXPECT_TRUE(band.enabled);
    Send(NSystemEvent::LeftUp, px, py);
}

TEST_F(EqualizerEditorTest, HitTestsPreferEnabledBandsThenTheLastDisabledOne) {
    auto& b = equalizer.bands;
    for (auto& band : b) {
        band.x = 3.0;
        band.y = 0.0;
        band.enabled = false;
    }
    const int32_t px = PixelX(3.0), py = PixelY(0.0);
    EXPECT_EQ(Graph().FindPoint(px, py), 5);  // all off: the last one
    b[2].enabled = true;
    b[4].enabled = true;
    EXPECT_EQ(Graph().FindPoint(px, py), 2);  // the first enabled one
    // The width handles reach hitRadius + 50 pixels to either side, whatever q is.
    b[2].q = 0.0;
    const int32_t reach = Graph().hitRadius + 50;
    EXPECT_EQ(Graph().FindWidthHandle(px + reach, py, false), 2);
    EXPECT_EQ(Graph().FindWidthHandle(px - reach, py, false), 2);
    EXPECT_EQ(Graph().FindWidthHandle(px + reach + 1, py, false), -1);
    // A right click on a handle sets the band's Q back to the default.
    EXPECT_EQ(Send(NSystemEvent::RightDown, px + 40, py, NSystemEvent::RightButton), 1);
    EXPECT_EQ(Send(NSystemEvent::RightUp, px + 40, py), 1);
    EXPECT_NEAR(b[2].q, NEqualizerBase::DefaultQ, 1e-12);
    EXPECT_EQ(editorSide->bandWindow.Get(), nullptr);
}

TEST_F(EqualizerEditorTest, DoubleClickOnEmptySpaceRevivesTheNearestDisabledBandWithDefaults) {
    // Band 1 (143.9 Hz) is off; a double-click near it brings it back at the pointer.
    NEqualizerBase::BandPoint& band = equalizer.bands[1];
    band.type = NAudioFilters::Notch;
    band.q = 0.1;
    const double targetX = std::log10(160.0);
    const int32_t px = PixelX(targetX), py = PixelY(9.0);
    ASSERT_EQ(Send(NSystemEvent::LeftDoubleClick, px, py, NSystemEvent::LeftButton), 1);
    EXPECT_TRUE(band.enabled);
    EXPECT_EQ(band.type, NAudioFilters::Peak);
    EXPECT_NEAR(band.q, NEqualizerBase::DefaultQ, 1e-12);
    EXPECT_NEAR(band.x, targetX, 1.5 * UnitX());
    EXPECT_NEAR(band.y, 9.0, 1.5 * UnitY());
    EXPECT_EQ(equalizer.listenBand, 1);  // it can be dragged on at once
    Send(NSystemEvent::LeftUp, px, py);
    // With every band on, a double-click on empty space does nothing.
    for (auto& b : equalizer.bands) b.enabled = true;
    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, PixelX(4.2), PixelY(-20.0), NSystemEvent::LeftButton), 0);
}

TEST_F(EqualizerEditorTest, RightClickOnAPointOpensItsBandWindowWhoseControlsEditTheBand) {
    NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    // A right click that ends on another band opens nothing.
    EXPECT_EQ(Send(NSystemEvent::RightDown, px, py, NSystemEvent::RightButton), 1);
    equalizer.bands[4].enabled = true;
    EXPECT_EQ(Send(NSystemEvent::RightUp, PixelX(equalizer.bands[4].x), PixelY(0.0)), 1);
    EXPECT_EQ(editorSide->bandWindow.Get(), nullptr);
    // On the same band: the band's window.
    EXPECT_EQ(Send(NSystemEvent::RightDown, px, py, NSystemEvent::RightButton), 1);
    EXPECT_EQ(Send(NSystemEvent::RightUp, px, py), 1);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(Utf8(bandWindow->id), "EqBandSettings");
    EXPECT_EQ(Utf8(bandWindow->caption), "Band 4 settings");
    EXPECT_EQ(bandWindow->band, &band);
    ASSERT_EQ(bandWindow->valueControls.Count(), 6);
    EXPECT_EQ(Utf8(bandWindow->valueControls[0]->content->GetText()), Utf8(FormatFrequencyLogText(band.x)));
    EXPECT_EQ(Utf8(bandWindow->gainControl->content->GetText()), "0.00 dB");
    EXPECT_EQ(Utf8(bandWindow->qControl->content->GetText()), "0.71");
    // Peak: gain and Q on, order off.
    EXPECT_TRUE(bandWindow->gainControl->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(bandWindow->qControl->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(bandWindow->orderSwitcher->GetFlag(NControlFlag::Enabled));

    // The gain slider writes the band, reports the gain and recomputes.
    sink.reports.clear();
    bandWindow->gainControl->SetPosition(0.75, false);
    EXPECT_TRUE(Drain(system));
    EXPECT_NEAR(band.y, 12.0, 1e-9);
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Gain));
    EXPECT_FALSE(sink.Reported(3 * 7 + NEqualizerAutomation::Frequency));
    NEqualizerBase::ResponseSnapshot snapshot;
    equalizer.TakeSnapshot(snapshot);
    EXPECT_NEAR(snapshot.ResponseAt(band.x), 12.0, 0.01);

    // A model change shows in the window's controls.
    NEqualizerBase::BandPoint changed = band;
    changed.y = -6.0;
    equalizer.SetBand(3, changed);
    EXPECT_EQ(Utf8(bandWindow->gainControl->content->GetText()), "-6.00 dB");

    // A type button sets the type, publishes the band's type alone (a gain inverted in the window stays
    // unreported) and updates the enabled states and the slope texts.
    bandWindow->OnInvertGain(nullptr);
    sink.reports.clear();
    Click(system, bandWindow, bandWindow->typeButtons[NAudioFilters::LowPass6]->windowX + 3,
          bandWindow->typeButtons[NAudioFilters::LowPass6]->windowY + 3);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(band.type, NAudioFilters::LowPass6);
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Type));
    EXPECT_FALSE(sink.Reported(3 * 7 + NEqualizerAutomation::Gain));
    // Enter on a focused type button chooses its type too.
    bandWindow->typeButtons[NAudioFilters::Notch]->SetFocus();
    Key(system, bandWindow, NKeyCode::Enter);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(band.type, NAudioFilters::Notch);
    Click(system, bandWindow, bandWindow->typeButtons[NAudioFilters::LowPass6]->windowX + 3,
          bandWindow->typeButtons[NAudioFilters::LowPass6]->windowY + 3);
    EXPECT_TRUE(Drain(system));
    ASSERT_EQ(band.type, NAudioFilters::LowPass6);
    EXPECT_FALSE(bandWindow->gainControl->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(bandWindow->qControl->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(bandWindow->orderSwitcher->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(bandWindow->typeButtons[NAudioFilters::LowPass6]->controlType, NControlType::NoBackground);
    EXPECT_EQ(bandWindow->typeButtons[NAudioFilters::Peak]->controlType, NControlType::Button);
    band.order = 2;
    bandWindow->UpdateTypeButtons();
    // Each caption is a rich-text row with the editor's picture of the type as image 0.
    const char* const prefix = "<tr><td autosize=1><img number=0><td><b>";
    const struct {
        int32_t type, order;
        std::string name;
    } captions[] = {{NAudioFilters::Peak, 2, "Peak"},
                    {NAudioFilters::LowPass, 2, "Low-pass<p><i>(36 dB/oct)"},
                    {NAudioFilters::LowPass6, 2, "Low-pass<p><i>(18 dB/oct)"},
                    {NAudioFilters::HighPass6, 1, "High-pass<p><i>(12 dB/oct)"}};
    for (const auto& c : captions)
        EXPECT_EQ(Utf8(NEqualizerBandWindow::TypeButtonCaption(c.type, c.order)), prefix + c.name) << c.type;
    for (int32_t i = 0; i < NEqualizerBandWindow::TypeCount; ++i) {
        NButton* button = bandWindow->typeButtons[i];
        const NSTML* caption = button->content->GetSTML();
        ASSERT_NE(caption, nullptr) << i;
        const int32_t slot = caption->FindImageSlot(0);
        ASSERT_GE(slot, 0) << i;
        EXPECT_EQ(caption->images[slot].bitmap, &editorSide->bandImages[i]) << i;
        // Five rows: Peak; LowShelf, HighShelf; LowPass, HighPass; LowPass6, HighPass6; BandPass, Notch.
        const bool startsRow = i == 0 || i == 1 || i == 3 || i == 5 || i == 7;
        ASSERT_NE(button->parent, nullptr) << i;
        if (startsRow) {
            EXPECT_EQ(Utf8(button->parent->id), std::to_string(i)) << i;
        }
        if (i > 0) {
            const NButton* before = bandWindow->typeButtons[i - 1];
            if (startsRow) {
                EXPECT_GT(button->windowY, before->windowY + before->height - 1) << i;
            } else {
                EXPECT_EQ(button->parent, before->parent) << i;
                EXPECT_EQ(button->windowY, before->windowY) << i;
                EXPECT_GT(button->windowX, before->windowX + before->width - 1) << i;
            }
        }
    }

    // A harmonic switch writes the band's harmonic.
    ASSERT_NE(bandWindow->harmonicChecks[6], nullptr);
    bandWindow->harmonicChecks[6]->Toggle();
    EXPECT_TRUE(Drain(system));
    EXPECT_FALSE(band.harmonics[6]);
    EXPECT_TRUE(band.harmonics[5]);

    // Invert gain never leaves a negative zero.
    band.y = 0.0;
    bandWindow->OnInvertGain(nullptr);
    EXPECT_EQ(band.y, 0.0);
    EXPECT_FALSE(std::signbit(band.y));
    band.y = 5.0;
    bandWindow->OnInvertGain(nullptr);
    EXPECT_EQ(band.y, -5.0);

    // OK closes (hides) the window; it stays until the next band window replaces it.
    ASSERT_NE(bandWindow->buttons.ok, nullptr);
    EXPECT_EQ(bandWindow->buttons.cancel, nullptr);
    EXPECT_TRUE(bandWindow->IsVisibleOnScreen());
    // The completed click of the OK button (the window may reach past the off-screen system's screen).
    bandWindow->buttons.ok->Click(bandWindow->buttons.ok->windowX + 3, bandWindow->buttons.ok->windowY + 3);
    EXPECT_TRUE(Drain(system));
    EXPECT_FALSE(bandWindow->IsVisibleOnScreen());
    // The closed window is forgotten as the shown one: a drag of its band leaves its controls alone.
    const std::string gainShown = Utf8(bandWindow->gainControl->content->GetText());
    ASSERT_EQ(Send(NSystemEvent::LeftDown, PixelX(band.x), PixelY(band.y), NSystemEvent::LeftButton), 1);
    ASSERT_EQ(Send(NSystemEvent::MouseMove, PixelX(band.x), PixelY(9.0), NSystemEvent::LeftButton), 1);
    EXPECT_EQ(Send(NSystemEvent::LeftUp, PixelX(band.x), PixelY(9.0)), 1);
    EXPECT_TRUE(Drain(system));
    EXPECT_NEAR(band.y, 9.0, 1.5 * UnitY());
    EXPECT_EQ(Utf8(bandWindow->gainControl->content->GetText()), gainShown);
    editorSide->OpenBandWindow(0);
    ASSERT_NE(editorSide->bandWindow.Get(), nullptr);
    EXPECT_EQ(editorSide->bandWindow->band, &equalizer.bands[0]);
}

// A harmonic switch clicked in the band window after the band's harmonics changed elsewhere (here the
// model's own way in) keeps that change: the switches follow the band before the click writes them back.
TEST_F(EqualizerEditorTest, HarmonicSwitchesFollowBandChangesMadeWhileTheWindowIsShown) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    EXPECT_TRUE(Drain(system));
    NEqualizerBase::BandPoint changed = equalizer.bands[3];
    changed.harmonics[2] = false;
    equalizer.SetBand(3, changed);
    EXPECT_EQ(bandWindow->harmonicChecks[2]->GetState(), 0);
    NCheckBox* box = bandWindow->harmonicChecks[5];
    Click(system, bandWindow, box->windowX + 3, box->windowY + 3);
    EXPECT_TRUE(Drain(system));
    EXPECT_FALSE(equalizer.bands[3].harmonics[5]);
    EXPECT_FALSE(equalizer.bands[3].harmonics[2]);
    EXPECT_TRUE(equalizer.bands[3].harmonics[4]);
}

// A type and order changed elsewhere (the model's own way in, as a loaded preset or the host's automation
// takes it) show in the shown window: its current type button and what it enables.
TEST_F(EqualizerEditorTest, TypeButtonsFollowBandChangesMadeWhileTheWindowIsShown) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    EXPECT_TRUE(Drain(system));
    ASSERT_EQ(equalizer.bands[3].type, NAudioFilters::Peak);
    NEqualizerBase::BandPoint changed = equalizer.bands[3];
    changed.type = NAudioFilters::LowPass;
    changed.order = 1;
    equalizer.SetBand(3, changed);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(bandWindow->typeButtons[NAudioFilters::LowPass]->controlType, NControlType::NoBackground);
    EXPECT_EQ(bandWindow->typeButtons[NAudioFilters::Peak]->controlType, NControlType::Button);
    EXPECT_TRUE(bandWindow->orderSwitcher->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(bandWindow->gainControl->GetFlag(NControlFlag::Enabled));
}

// A quality factor typed into the Q control's text entry (a Shift+click on it) is the band's Q; a text that
// is no number leaves the band alone.
TEST_F(EqualizerEditorTest, AQualityTypedIntoTheBandWindowsQFieldIsTheBandsQ) {
    NValueControlTestSupport::RecordingPopups popups;
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    EXPECT_TRUE(Drain(system));
    NControlValue* q = bandWindow->qControl;
    const struct {
        const char* typed;
        double q;
        const char* shown;
    } cases[] = {{"0.71", NEqualizerBase::PositionOfQuality(0.71), "0.71"},
                 {"5", NEqualizerBase::PositionOfQuality(5.0), "5.00"},
                 {"3x", NEqualizerBase::PositionOfQuality(3.0), "3.00"},
                 {"20", 0.0, "20.00"},
                 {"x", 0.0, "20.00"},
                 {"2", NEqualizerBase::PositionOfQuality(2.0), "2.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int32_t before = popups.dialogsMade;
        Mouse(system, bandWindow, NSystemEvent::LeftDown, q->windowX + 3, q->windowY + 3,
              NSystemEvent::LeftButton | NSystemEvent::Shift);
        Mouse(system, bandWindow, NSystemEvent::LeftUp, q->windowX + 3, q->windowY + 3, NSystemEvent::Shift);
        EXPECT_TRUE(Drain(system));
        ASSERT_EQ(popups.dialogsMade, before + 1);
        popups.lastDialog->Accept(c.typed);
        EXPECT_TRUE(Drain(system));
        EXPECT_EQ(equalizer.bands[3].q, c.q);
        EXPECT_EQ(Utf8(q->content->GetText()), c.shown);
    }
    // The control keeps its last entry dialog, which counts itself in popups: the window goes first.
    editorSide->bandWindow.Reset();
}

// The parse itself: the typed quality's position, true only when the value changed.
TEST(EqualizerQValue, ParsingAQualityStoresItsPosition) {
    double q = 0.5;
    NValueQ value(NValueLink<double>(&q), 0.0, 1.0);
    EXPECT_TRUE(value.ParseText(NString("20")));
    EXPECT_EQ(q, 0.0);
    EXPECT_FALSE(value.ParseText(NString("20")));
    EXPECT_TRUE(value.ParseText(NString("0.71")));
    EXPECT_EQ(q, NEqualizerBase::PositionOfQuality(0.71));
    EXPECT_EQ(Utf8(value.FormatValue()), "0.71");
    EXPECT_FALSE(value.ParseText(NString("x")));
    EXPECT_EQ(q, NEqualizerBase::PositionOfQuality(0.71));
    EXPECT_FALSE(value.SetFromDisplayText(NString("x")));
    EXPECT_TRUE(value.ParseText(NString("100")));  // beyond 20 the widest band
    EXPECT_EQ(q, 1.0);
}

// An allocation that fails while a band picture loads costs that picture alone: the editor (and so the
// dynamics window that builds one) is still made, with the other pictures in place. The loads' allocations
// follow each other, so every failure from the first that costs a picture to the last is one of them, and
// none of those may leave the constructor (an out-of-memory failure outside the loads may).
TEST_F(EqualizerEditorTest, ABandImageThatFailsToLoadLeavesTheEditorWithoutIt) {
    NEqualizerProcessor other;
    other.sampleRate = 48000.0;
    std::vector<int> thrown, withoutOnePicture;
    for (int passing = 0;; ++passing) {
        std::unique_ptr<NEqualizerEditor> made;
        bool happened = false;
        {
            AllocationTestSupport::Failure failure(passing);
            try {
                made = std::make_unique<NEqualizerEditor>(other);
            } catch (const std::bad_alloc&) {
                thrown.push_back(passing);
            }
            happened = failure.Happened();
        }
        if (!happened) break;
        if (!made) continue;
        int32_t empty = 0;
        for (const NBitmap& image : made->bandImages) empty += image.Size().x == 0 ? 1 : 0;
        EXPECT_LE(empty, 1) << passing;
        if (empty == 1) withoutOnePicture.push_back(passing);
    }
    ASSERT_FALSE(withoutOnePicture.empty());
    for (int k : thrown) EXPECT_FALSE(k > withoutOnePicture.front() && k < withoutOnePicture.back()) << "failure " << k;
}

// A test style in which a button (control type "button") has a border of 3 and a borderless one none.
class ButtonBorderStyle : public NTestStyle {
public:
    static int32_t ButtonBorder(const NControl* control) { return TypeOf(control) == NControlType::Button ? 3 : 0; }
    int32_t AddBorders(NControl* control, bool vertical, int32_t size) override {
        return NTestStyle::AddBorders(control, vertical, size) + 2 * ButtonBorder(control);
    }
    int32_t RemoveBorders(NControl* control, bool vertical, int32_t size) override {
        return NTestStyle::RemoveBorders(control, vertical, size) - 2 * ButtonBorder(control);
    }
    void GetClientRects(NControl* control, NRect& frame, NRect& client) override {
        NTestStyle::GetClientRects(control, frame, client);
        const int32_t b = ButtonBorder(control);
        client = NRect{client.left + b, client.top + b, client.right - b, client.bottom - b};
    }
};

class EqualizerBandWindowBordersTest : public EqualizerEditorTest {
protected:
    EqualizerBandWindowBordersTest() : EqualizerEditorTest(new ButtonBorderStyle) {}
};

// The type buttons take the style's borders of their new control type at once: the chosen one (no
// background) none, the one chosen before (a button again) the button's.
TEST_F(EqualizerBandWindowBordersTest, TypeButtonsTakeTheBordersOfTheirNewType) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_TRUE(Drain(system));
    NButton* before = bandWindow->typeButtons[equalizer.bands[3].type];
    NButton* chosen = bandWindow->typeButtons[NAudioFilters::Notch];
    ASSERT_NE(before, chosen);
    EXPECT_EQ(before->clientRect.left, 0);
    EXPECT_EQ(chosen->clientRect.left, 3);
    Click(system, bandWindow, chosen->windowX + 5, chosen->windowY + 5);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(equalizer.bands[3].type, NAudioFilters::Notch);
    EXPECT_EQ(chosen->clientRect.left, 0);
    EXPECT_EQ(chosen->clientRect.right, chosen->ShownWidth() - 1);
    EXPECT_EQ(before->clientRect.left, 3);
    EXPECT_EQ(before->clientRect.right, before->ShownWidth() - 4);
}

TEST_F(EqualizerEditorTest, DoubleClickOnATypeButtonSetsTheTypeAndClosesTheWindow) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    EXPECT_TRUE(Drain(system));
    ASSERT_TRUE(bandWindow->IsVisibleOnScreen());
    NOnClickParams params;
    params.sender = bandWindow->typeButtons[NAudioFilters::Notch];
    bandWindow->CloseOnDoubleClick(&params);
    EXPECT_TRUE(Drain(system));
    EXPECT_EQ(equalizer.bands[3].type, NAudioFilters::Notch);
    EXPECT_TRUE(sink.Reported(3 * 7 + NEqualizerAutomation::Type));
    EXPECT_FALSE(bandWindow->IsVisibleOnScreen());
}

// Every filter type, the all-passes without a button of their own included: which of order, gain and Q
// the type takes, and which type button (if any) shows as the current one.
TEST_F(EqualizerEditorTest, TheBandsTypeEnablesOrderGainAndQAndMarksItsButton) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    const bool order[] = {false, false, false, true, true, true, true, false, false, true, true};
    const bool gain[] = {true, true, true, false, false, false, false, false, false, false, false};
    const bool q[] = {true, true, true, true, true, false, false, true, true, true, false};
    for (int32_t type = 0; type < NAudioFilters::FilterTypeCount; ++type) {
        equalizer.bands[3].type = type;
        bandWindow->UpdateTypeButtons();
        EXPECT_EQ(bandWindow->orderSwitcher->GetFlag(NControlFlag::Enabled), order[type]) << type;
        EXPECT_EQ(bandWindow->gainControl->GetFlag(NControlFlag::Enabled), gain[type]) << type;
        EXPECT_EQ(bandWindow->qControl->GetFlag(NControlFlag::Enabled), q[type]) << type;
        for (int32_t i = 0; i < NEqualizerBandWindow::TypeCount; ++i)
            EXPECT_EQ(bandWindow->typeButtons[i]->controlType,
                      i == type ? NControlType::NoBackground : NControlType::Button)
                << type << " " << i;
    }
}

// A window without one of its order, gain and Q controls: clicks on type buttons still set the others.
TEST_F(EqualizerEditorTest, ATypeClickPassesOverAMissingOrderGainOrQControl) {
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    ASSERT_TRUE(Drain(system));
    NControl* const controls[] = {bandWindow->orderSwitcher, bandWindow->gainControl, bandWindow->qControl};
    struct Step {
        int32_t type;
        bool enabled[3];  // order, gain, Q
    };
    const Step steps[] = {{NAudioFilters::LowPass6, {true, false, false}}, {NAudioFilters::Peak, {false, true, true}}};
    // Takes one of the three away (-1: none).
    auto without = [&](int32_t absent) {
        bandWindow->orderSwitcher = absent == 0 ? nullptr : static_cast<NSwitcher*>(controls[0]);
        bandWindow->gainControl = absent == 1 ? nullptr : static_cast<NControlValue*>(controls[1]);
        bandWindow->qControl = absent == 2 ? nullptr : static_cast<NControlValue*>(controls[2]);
    };
    for (int32_t absent = 0; absent < 3; ++absent) {
        SCOPED_TRACE(absent);
        without(absent);
        for (const Step& step : steps) {
            NButton* button = bandWindow->typeButtons[step.type];
            Click(system, bandWindow, button->windowX + 5, button->windowY + 5);
            ASSERT_TRUE(Drain(system));
            ASSERT_EQ(equalizer.bands[3].type, step.type);
            for (int32_t c = 0; c < 3; ++c) {
                if (c == absent) continue;
                EXPECT_EQ(controls[c]->GetFlag(NControlFlag::Enabled), step.enabled[c]) << step.type;
            }
        }
    }
    without(-1);
}

TEST_F(EqualizerEditorTest, TheEditorModeChoosesSlidersKnobsOrValueButtons) {
    struct Case {
        int32_t mode;
        bool knob, valueButton;
    };
    // A mode outside 0-2 (no value control of its own) is brought to the nearest one.
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{-1, false, false},
                         Case{7, false, true}}) {
        SCOPED_TRACE(c.mode);
        editorSide->editorMode = &c.mode;
        editorSide->OpenBandWindow(3);
        NControlValue* frequency = editorSide->bandWindow->valueControls[0];
        EXPECT_EQ(dynamic_cast<NKnob*>(frequency) != nullptr, c.knob);
        EXPECT_EQ(dynamic_cast<NValueButton*>(frequency) != nullptr, c.valueButton);
        EXPECT_EQ(dynamic_cast<NTracker*>(frequency) != nullptr, !c.knob && !c.valueButton);
        // A knob carries its label itself; the other controls have a label in front of them.
        if (auto* knob = dynamic_cast<NKnob*>(frequency)) {
            EXPECT_EQ(Utf8(knob->GetLabel()->GetText()), "Frequency");
            EXPECT_EQ(frequency->chainedControl, nullptr);
        } else {
            auto* label = dynamic_cast<NControlContent*>(frequency->chainedControl);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(Utf8(label->content->GetText()), "Frequency");
        }
    }
    editorSide->editorMode = nullptr;
}

// Opening the band window with one of its allocations failing, each in turn and for every kind of value
// control: only an out-of-memory failure escapes, nothing leaks (the leak check at exit sees it), and the
// window is either open and shown or gone with every control it registered; the editor goes on working.
TEST_F(EqualizerEditorTest, OpeningTheBandWindowWithAFailingAllocationLeavesItOpenOrAbsent) {
    const int32_t tagsWithoutWindow = editorSide->tags.Count();
    const int32_t ownedWithoutWindow = window->GetOwnedWindows().Count();
    for (const int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        editorSide->editorMode = &mode;
        editorSide->OpenBandWindow(1);  // a window for the failing openings to replace
        int failures = 0;
        for (int passing = 0; passing < 100000; ++passing) {
            bool happened = false;
            bool escaped = false;
            {
                AllocationTestSupport::Failure failure(passing);
                try {
                    editorSide->OpenBandWindow(3);
                } catch (const std::bad_alloc&) {
                    escaped = true;
                } catch (const NException& e) {
                    escaped = true;
                    EXPECT_EQ(Utf8(e.Message()), "Out of memory.") << passing;
                } catch (...) {
                    escaped = true;
                    ADD_FAILURE() << "an exception of another type at " << passing;
                }
                happened = failure.Happened();
            }
            if (!happened) {
                EXPECT_FALSE(escaped) << passing;
                break;
            }
            ++failures;
            EXPECT_TRUE(Drain(system)) << passing;
            if (NEqualizerBandWindow* opened = editorSide->bandWindow.Get()) {
                // Whatever failed was handled inside: the window is whole.
                EXPECT_FALSE(escaped) << passing;
                EXPECT_TRUE(opened->IsVisibleOnScreen()) << passing;
                EXPECT_EQ(opened->valueControls.Count(), 6) << passing;
                continue;
            }
            EXPECT_TRUE(escaped) << passing;
            EXPECT_EQ(editorSide->tags.Count(), tagsWithoutWindow) << passing;
            EXPECT_EQ(window->GetOwnedWindows().Count(), ownedWithoutWindow) << passing;
            editorSide->UpdateBandControls();  // no registered control of a deleted window is touched
        }
        EXPECT_GE(failures, 50);
        ASSERT_NE(editorSide->bandWindow.Get(), nullptr);
        EXPECT_TRUE(Drain(system));
        EXPECT_TRUE(editorSide->bandWindow->IsVisibleOnScreen());
        EXPECT_EQ(editorSide->bandWindow->band, &equalizer.bands[3]);
    }
    editorSide->editorMode = nullptr;
}

TEST_F(EqualizerEditorTest, CopyOnOneBandAndPasteOnAnotherCopiesEveryField) {
    NEqualizerBase::BandPoint source = equalizer.bands[1];
    source.x = 2.25;
    source.y = -9.5;
    source.enabled = true;
    source.type = NAudioFilters::HighPass;
    source.order = 3;
    source.q = 0.25;
    source.harmonicsDepth = 0.5;
    source.harmonicsSemitones = 7.0;
    source.harmonicsMaxCount = 5;
    source.harmonics[4] = false;
    source.harmonicsLinear = true;
    equalizer.SetBand(1, source);
    editorSide->OpenBandWindow(1);
    editorSide->bandWindow->CopyBand();
    editorSide->OpenBandWindow(4);
    NEqualizerBandWindow* target = editorSide->bandWindow.Get();
    const NEqualizerBase::BandPoint before = equalizer.bands[4];
    target->PasteBand();
    // The window follows once the paste's notice has run.
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    const NEqualizerBase::BandPoint& pasted = equalizer.bands[4];
    EXPECT_NEAR(pasted.x, source.x, 1e-9);
    EXPECT_NEAR(pasted.y, source.y, 1e-9);
    EXPECT_TRUE(pasted.enabled);
    EXPECT_EQ(pasted.type, source.type);
    EXPECT_EQ(pasted.order, source.order);
    EXPECT_NEAR(pasted.q, source.q, 1e-6);  // kept as the quality factor in the document
    EXPECT_NEAR(pasted.harmonicsDepth, source.harmonicsDepth, 1e-9);
    EXPECT_NEAR(pasted.harmonicsSemitones, source.harmonicsSemitones, 1e-9);
    EXPECT_EQ(pasted.harmonicsMaxCount, source.harmonicsMaxCount);
    EXPECT_FALSE(pasted.harmonics[4]);
    EXPECT_TRUE(pasted.harmonicsLinear);
    EXPECT_NE(before.x, pasted.x);
    EXPECT_EQ(target->harmonicChecks[4]->GetState(), 0);
    EXPECT_EQ(target->harmonicChecks[3]->GetState(), 1);
    EXPECT_EQ(Utf8(target->gainControl->content->GetText()), "-9.50 dB");
    EXPECT_EQ(target->typeButtons[NAudioFilters::HighPass]->controlType, NControlType::NoBackground);
    // A document that holds no band changes nothing.
    NXMLItem other;
    other.name = NString("NotABand");
    other.SetAttribute(NString("x"), NString("1.5"));
    NXMLItem::SaveToClipboard(NEqualizerBandWindow::ClipboardFormat(), other);
    editorSide->OpenBandWindow(2);
    const NEqualizerBase::BandPoint kept = equalizer.bands[2];
    editorSide->bandWindow->PasteBand();
    EXPECT_EQ(equalizer.bands[2].x, kept.x);
    EXPECT_EQ(equalizer.bands[2].enabled, kept.enabled);
}

// The band window's presets are the "EqBand" documents of its copy and paste buttons and of "neqb" files. A
// loaded preset is clamped, shows in the whole window (type buttons included) and is not reported to the
// host.
TEST_F(EqualizerEditorTest, ALoadedBandPresetRefreshesTheWindowWithoutReporting) {
    editorSide->OpenBandWindow(2);
    NEqualizerBandWindow* window = editorSide->bandWindow.Get();
    EXPECT_EQ(Utf8(window->presets.Name), "EqBand");
    EXPECT_STREQ(window->presets.Extensions, "neqb");
    EXPECT_EQ(window->presets.CopyButton, window->copyButton);
    EXPECT_EQ(window->presets.PasteButton, window->pasteButton);
    EXPECT_EQ(window->presets.LoadButton, nullptr);

    NEqualizerBase::BandPoint stored = equalizer.bands[2];
    stored.type = NAudioFilters::HighShelf;
    stored.y = 6.5;
    NXMLItem preset(NString("EqBand"));
    stored.Store({true, &preset});
    preset.SetAttribute(NString("Order"), NString("99"));  // out of range: clamped on the way in
    const NString path = CombinePaths(NFile::GetSystemPath(15), NString("qd-eqband-preset.neqb"));
    NXMLItem::SaveToFile(preset, path, false, NString("UTF-8"));
    sink.reports.clear();
    window->presets.LoadFromFile(path);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    NFile::Delete(path);

    EXPECT_EQ(equalizer.bands[2].type, NAudioFilters::HighShelf);
    EXPECT_EQ(equalizer.bands[2].order, NEqualizerBase::MaxOrder);
    EXPECT_EQ(window->typeButtons[NAudioFilters::HighShelf]->controlType, NControlType::NoBackground);
    EXPECT_EQ(window->typeButtons[NAudioFilters::Peak]->controlType, NControlType::Button);
    EXPECT_EQ(Utf8(window->gainControl->content->GetText()), "+6.50 dB");
    EXPECT_TRUE(sink.reports.empty());
}

TEST_F(EqualizerEditorTest, HostileBandValuesAreClampedBeforeAnyoneHearsOfThem) {
    NEqualizerBase::BandPoint& band = equalizer.bands[3];
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    ASSERT_EQ(Send(NSystemEvent::LeftDown, px, py, NSystemEvent::LeftButton), 1);
    // Values written behind the graph's back (a hostile preset) are clamped at the next drag step.
    band.q = 7.0;
    band.type = 10;
    band.y = NAN;
    Send(NSystemEvent::MouseMove, px, py, NSystemEvent::LeftButton | NSystemEvent::Shift | NSystemEvent::Alt);
    EXPECT_EQ(band.q, 1.0);
    EXPECT_EQ(band.type, NEqualizerBase::MaxBandType);
    EXPECT_EQ(band.y, NEqualizerBase::MinGain);
    for (const auto& r : sink.reports) {
        EXPECT_GE(r.second, 0.0);
        EXPECT_LE(r.second, 1.0);
    }
    Send(NSystemEvent::LeftUp, px, py);
    // Band window sliders clamp what they are handed.
    editorSide->OpenBandWindow(3);
    NEqualizerBandWindow* bandWindow = editorSide->bandWindow.Get();
    ASSERT_NE(bandWindow, nullptr);
    static_cast<NValueNumber<double, double, 0, 0>*>(bandWindow->gainControl->GetValue())->Set(1e9);
    EXPECT_EQ(band.y, NEqualizerBase::MaxGain);
}

TEST_F(EqualizerEditorTest, RegisteredBandControlsFollowModelChanges) {
    NValueNumber<double, double, 0, 0>* gainValue =
        new NValueNumber<double, double, 0, 0>(NValueLink<double>(&equalizer.bands[2].y), -24.0, 24.0);
    gainValue->format = NString("{+0.2} dB");
    auto* gain = new NTracker(window.get(), NString("gain2"), gainValue, true);
    auto* q =
        new NTracker(window.get(), NString("q2"), new NValueQ(NValueLink<double>(&equalizer.bands[2].q), 0, 1), true);
    auto* icon = new NButton(window.get(), NString("icon2"));
    // The icon shows the type's picture when there is one, else names the type.
    for (int32_t type = 0; type <= NEqualizerBase::MaxBandType; ++type) {
        SCOPED_TRACE(type);
        EXPECT_GT(editorSide->bandImages[type].Size().x, 0);
    }
    editorSide->bandImages[NAudioFilters::BandPass].Free();
    editorSide->bandControls[2].Add(gain);
    editorSide->bandControls[2].Add(q);
    editorSide->gainControls[2].Add(gain);
    editorSide->bandValueControls[2] = gain;
    editorSide->bandValueControls[EqualizerBandCount + 2] = q;
    editorSide->bandIcons[2] = icon;

    NEqualizerBase::BandPoint band = equalizer.bands[2];
    struct Case {
        const char* name;
        bool enabled;
        int32_t type;
        bool gainOn, qOn;
        const char* icon;
    };
    const Case cases[] = {
        {"off", false, NAudioFilters::Peak, false, false, ""},
        {"peak", true, NAudioFilters::Peak, true, true, ""},
        {"one-pole low-pass", true, NAudioFilters::LowPass6, false, false, ""},
        {"band-pass", true, NAudioFilters::BandPass, false, true, "Band-pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        band.enabled = c.enabled;
        band.type = c.type;
        band.y = 3.0;
        equalizer.SetBand(2, band);
        EXPECT_EQ(gain->GetFlag(NControlFlag::Enabled), c.gainOn);
        EXPECT_EQ(q->GetFlag(NControlFlag::Enabled), c.qOn);
        EXPECT_EQ(Utf8(icon->content->GetText()), c.icon);
        EXPECT_EQ((icon->content->flags & NContentData::HasPicture) != 0, c.icon[0] == 0);
        EXPECT_EQ(Utf8(gain->content->GetText()), "+3.00 dB");
    }
}

TEST_F(EqualizerEditorTest, ResponseCurveFollowsTheModelsResponse) {
    NEqualizerBase::BandPoint band = equalizer.bands[3];
    band.x = 3.0;
    band.y = 12.0;
    equalizer.SetBand(3, band);
    NEqualizerShapeGraph& shape = editorSide->shapeGraph0;
    EXPECT_TRUE(shape.HasFlags(NGraph::Visible));
    EXPECT_FALSE(editorSide->shapeGraph1.HasFlags(NGraph::Visible));
    RecordingDrawer drawer;
    shape.Draw(*editor, drawer);
    const auto fills = drawer.Of('f');
    const auto lines = drawer.Of('l');
    ASSERT_EQ(static_cast<int32_t>(fills.size()), editor->plotRect.right - editor->plotRect.left + 1);
    EXPECT_EQ(lines.size() + 1, fills.size());
    NEqualizerBase::ResponseSnapshot snapshot;
    equalizer.TakeSnapshot(snapshot);
    const int32_t baseRow = static_cast<int32_t>(std::floor(shape.transform.y.ToPixel(0.0) + 0.5));
    for (double hz : {30.0, 300.0, 1000.0, 3000.0, 15000.0}) {
        SCOPED_TRACE(hz);
        const int32_t column = static_cast<int32_t>(std::lround(shape.transform.x.ToPixel(std::log10(hz))));
        const auto& fill = fills[column - editor->plotRect.left];
        ASSERT_EQ(fill.x1, column);
        const double expected = snapshot.ResponseAt(shape.transform.x.FromPixel(column));
        const double row = shape.transform.y.ToPixel(expected);
        // The column spans from the 0 dB row to the response's row.
        EXPECT_NEAR(expected >= 0 ? fill.y1 : fill.y2, row, 0.5 + 1e-9);
        EXPECT_EQ(expected >= 0 ? fill.y2 : fill.y1, baseRow);
    }
    // At 1 kHz the curve is at +12 dB; a gain range of 6 dB cuts it at the top of the plot.
    const int32_t kHz = static_cast<int32_t>(std::lround(shape.transform.x.ToPixel(3.0)));
    EXPECT_NEAR(fills[kHz - editor->plotRect.left].y1, shape.transform.y.ToPixel(12.0), 1.0);
    const double range = 6.0;
    equalizer.gainRange = &range;
    shape.UpdateTransform(*editor);
    RecordingDrawer cut;
    shape.Draw(*editor, cut);
    EXPECT_NEAR(cut.Of('f')[kHz - editor->plotRect.left].y1, editor->plotRect.top, 1.0);
    equalizer.gainRange = nullptr;
}

TEST_F(EqualizerEditorTest, ThePaintedCurveFillsUpToTheModelsResponse) {
    NEqualizerBase::BandPoint band = equalizer.bands[3];
    band.x = 3.0;
    band.y = 12.0;
    equalizer.SetBand(3, band);
    NEqualizerShapeGraph& shape = editorSide->shapeGraph0;
    NEqualizerBase::ResponseSnapshot snapshot;
    equalizer.TakeSnapshot(snapshot);
    // The back buffer with and without the response graph.
    auto paint = [&](bool shown) {
        shape.SetFlags(NGraph::Visible, shown);
        editor->Invalidate();
        EXPECT_TRUE(Drain(system));
    };
    for (double hz : {400.0, 650.0, 1600.0, 2500.0}) {
        SCOPED_TRACE(hz);
        const int32_t column = static_cast<int32_t>(std::lround(shape.transform.x.ToPixel(std::log10(hz))));
        const double gain = snapshot.ResponseAt(shape.transform.x.FromPixel(column));
        ASSERT_GT(gain, 3.0);
        const int32_t inside = static_cast<int32_t>(std::lround(shape.transform.y.ToPixel(gain - 1.5)));
        const int32_t outside = static_cast<int32_t>(std::lround(shape.transform.y.ToPixel(gain + 1.5)));
        const int32_t wx = editor->windowX + column;
        paint(true);
        const NColor withInside = Pixel(system, window.get(), wx, editor->windowY + inside);
        const NColor withOutside = Pixel(system, window.get(), wx, editor->windowY + outside);
        paint(false);
        const NColor withoutInside = Pixel(system, window.get(), wx, editor->windowY + inside);
        const NColor withoutOutside = Pixel(system, window.get(), wx, editor->windowY + outside);
        auto same = [](NColor a, NColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
        EXPECT_FALSE(same(withInside, withoutInside));   // under the curve: filled
        EXPECT_TRUE(same(withOutside, withoutOutside));  // above it: untouched
    }
    shape.SetFlags(NGraph::Visible, true);
}

TEST_F(EqualizerEditorTest, BandPointsAreDrawnAsColouredNumberedImagesWithHandles) {
    const NBitmap* images = NEqualizerBandGraph::BandPointImages();
    const NVector2DT<int> size = images[0].Size();
    ASSERT_GT(size.x, 0);
    ASSERT_GT(size.y, 0);
    // Each band's copy carries its own colour: band 1 red (hue 0), band 2 another hue.
    bool reddish = false, differ = false;  // band 1 leans to red, band 2 has another colour
    for (int32_t y = 0; y < size.y; ++y) {
        for (int32_t x = 0; x < size.x; ++x) {
            const NColor a = images[0].PixelAt(x, y);
            const NColor b = images[1].PixelAt(x, y);
            if (a.alpha > 0 && a.red > a.blue) reddish = true;
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) differ = true;
        }
    }
    EXPECT_TRUE(reddish);
    EXPECT_TRUE(differ);
    // A second editor does not load them again.
    NEqualizerBandGraph::LoadBandPointImages(*editor);
    EXPECT_EQ(images[0].Size().x, size.x);

    RecordingDrawer drawer;
    Graph().Draw(*editor, drawer);
    EXPECT_EQ(Graph().hitRadius, size.x / 2);
    EXPECT_TRUE(drawer.Of('t').empty());  // the images carry the numbers
    // Only band 4 is on (a peak with a Q): four handle rectangles in its colour.
    const auto fills = drawer.Of('f');
    EXPECT_EQ(fills.size(), 4u);
    const NColor expected = NEqualizerBandGraph::BandColors()[3];
    for (const auto& f : fills) {
        EXPECT_EQ(f.colour.red, expected.red);
        EXPECT_EQ(f.colour.green, expected.green);
    }
    // While a handle is dragged the hint is the band's Q.
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    Send(NSystemEvent::LeftDown, PixelX(band.x) + 30, PixelY(band.y), NSystemEvent::LeftButton);
    Graph().Draw(*editor, drawer);
    EXPECT_EQ(Utf8(editor->pointText), "Q\n0.71");
    Send(NSystemEvent::LeftUp, PixelX(band.x) + 30, PixelY(band.y));
}

// A band at the lowest frequency and the highest gain sits on the plot's corner: its picture and handles
// are cut at the editor's frame, one pixel around the plot, and never paint over the axis labels beyond it.
TEST_F(EqualizerEditorTest, BandPointsAtTheEdgesStayInsideTheFrame) {
    NEqualizerBase::BandPoint band = equalizer.bands[0];
    band.enabled = true;
    band.type = NAudioFilters::Peak;
    band.x = NEqualizerBase::MinX;
    band.y = NEqualizerBase::MaxGain;
    equalizer.SetBand(0, band);
    const int32_t px = PixelX(band.x), py = PixelY(band.y);
    const NRect plot = editor->plotRect, frame = editor->frameRect;
    std::vector<NColor> with, without;
    auto paint = [&](bool shown, std::vector<NColor>& pixels) {
        Graph().SetFlags(NGraph::Visible, shown);
        editor->Invalidate();
        EXPECT_TRUE(Drain(system));
        for (int32_t y = py - 60; y <= py + 60; ++y)
            for (int32_t x = px - 100; x <= px + 100; ++x)
                pixels.push_back(Pixel(system, window.get(), editor->windowX + x, editor->windowY + y));
    };
    paint(true, with);
    paint(false, without);
    Graph().SetFlags(NGraph::Visible, true);
    int32_t changedInside = 0, changedOnFrame = 0, changedOutside = 0;
    size_t i = 0;
    for (int32_t y = py - 60; y <= py + 60; ++y) {
        for (int32_t x = px - 100; x <= px + 100; ++x, ++i) {
            const bool differs =
                with[i].red != without[i].red || with[i].green != without[i].green || with[i].blue != without[i].blue;
            if (!differs) continue;
            const bool inside = x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom;
            const bool inFrame = x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom;
            ++(inside ? changedInside : inFrame ? changedOnFrame : changedOutside);
        }
    }
    EXPECT_GT(changedInside, 0);   // the point is drawn
    EXPECT_GT(changedOnFrame, 0);  // up to the frame around the plot
    EXPECT_EQ(changedOutside, 0);
}

TEST_F(EqualizerEditorTest, ListeningFollowsShiftPressesWhileBandPointsTakeTheMouseFirst) {
    ASSERT_EQ(editor->graphs.Count(), 5);
    EXPECT_EQ(editor->graphs[0], &editorSide->bandGraph);
    EXPECT_EQ(editor->graphs[1], &editorSide->autoListenGraph);
    EXPECT_FALSE(editorSide->autoListenGraph.HasFlags(NGraph::OnTop));
    EXPECT_TRUE(editorSide->areasGraph.HasFlags(NGraph::OnTop));
    const NRect plot = editor->plotRect;
    // Without Shift and without auto-listen a press on empty space is not listening.
    Send(NSystemEvent::LeftDown, plot.left, plot.top, NSystemEvent::LeftButton);
    EXPECT_FALSE(equalizer.listening);
    Send(NSystemEvent::LeftUp, plot.left, plot.top);
    // With Shift: the top-left corner listens at 20 Hz with the widest band, the bottom-right at 20 kHz.
    EXPECT_EQ(Send(NSystemEvent::LeftDown, plot.left, plot.top, NSystemEvent::LeftButton | NSystemEvent::Shift), 1);
    EXPECT_TRUE(equalizer.listening);
    EXPECT_NEAR(equalizer.listenFrequency, 20.0, 1e-6);
    EXPECT_NEAR(equalizer.listenQ, 1.0, 1e-12);
    RecordingDrawer drawer;
    editorSide->autoListenGraph.Draw(*editor, drawer);
    EXPECT_NE(Utf8(editor->pointText).find('\n'), std::string::npos);
    EXPECT_EQ(Send(NSystemEvent::MouseMove, plot.right, plot.bottom, NSystemEvent::LeftButton), 1);
    EXPECT_NEAR(equalizer.listenFrequency, 20000.0, 1e-6);
    EXPECT_NEAR(equalizer.listenQ, 0.0, 1e-12);
    EXPECT_EQ(Send(NSystemEvent::LeftUp, plot.right, plot.bottom), 1);
    EXPECT_FALSE(equalizer.listening);
    // With auto-listen on, a press on a band point still goes to the band graph.
    equalizer.autoListenEnabled = true;
    const NEqualizerBase::BandPoint& band = equalizer.bands[3];
    EXPECT_EQ(Send(NSystemEvent::LeftDown, PixelX(band.x), PixelY(band.y), NSystemEvent::LeftButton), 1);
    EXPECT_FALSE(equalizer.listening);
    EXPECT_EQ(equalizer.listenBand, 3);
    Send(NSystemEvent::LeftUp, PixelX(band.x), PixelY(band.y));
}

TEST_F(EqualizerEditorTest, HelpNamesTheGraphAndItsMouseGestures) {
    EXPECT_NE(Utf8(editor->help).find("<name>Equalizer shape graph</name> defines the frequency response."),
              std::string::npos);
    NXMLItem help;
    Graph().AddHelpInfo(help);
    ASSERT_EQ(help.SubItemCount(), 4);
    EXPECT_EQ(Utf8(help.SubItem(1)->text),
              "<control>Left mouse button double-click</control> enables or disables the point.");
    EXPECT_EQ(Utf8(help.SubItem(3)->text),
              "<control>Right mouse button</control> can be used to change filter type of a band.");
    EXPECT_EQ(Utf8(editor->GetXValueText(3.0)), Utf8(FormatFrequencyLogText(3.0)));
    EXPECT_EQ(Utf8(editor->GetYValueText(6.0)), "+6.00 dB");
    // The gain scale is labelled every 6 dB from -24 to +24, with the unit.
    const auto* gains = dynamic_cast<const NAxisRendererList*>(editor->leftAxisRenderer);
    ASSERT_NE(gains, nullptr);
    ASSERT_EQ(gains->Count(), 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(Utf8((*gains)[i].label->GetText()), std::to_string(-24 + 6 * i) + " dB") << i;
        EXPECT_DOUBLE_EQ((*gains)[i].value, i * 0.125) << i;
    }
}

// The areas graph draws what the model holds (the areas saved with the equalizer) with the model's settings,
// following each change of the model at the next paint and keeping its own list while nothing changed.
TEST_F(EqualizerEditorTest, TheAreasGraphDrawsTheModelsAreas) {
    NEqualizerBase::AreasSettings& model = equalizer.areas;
    NEqualizerAreasGraph& graph = editorSide->areasGraph;
    const NRect plot = editor->plotRect;
    struct Case {
        const char* name;
        void (*change)(NEqualizerBase::AreasSettings&);
        int32_t fills;
        int32_t bottom, top;  // of the first fill, pixels above the plot bottom
        uint8_t alpha;
    };
    const Case cases[] = {
        {"none", [](NEqualizerBase::AreasSettings&) {}, 0, 0, 0, 0},
        {"one shown, one hidden",
         [](NEqualizerBase::AreasSettings& m) {
             NEqualizerBase::AreaItem shown;
             shown.name = NString("Low mids");
             shown.start = 2.0;
             shown.end = 3.0;
             shown.color = 0xFF0000FF;
             NEqualizerBase::AreaItem hidden = shown;
             hidden.flags = 0;
             m.items.Add(shown);
             m.items.Add(hidden);
         },
         1, 0, 20, 127},
        {"second row, opaque",
         [](NEqualizerBase::AreasSettings& m) {
             m.items[0].row = 1;
             m.alpha = 1.0;
         },
         1, 20, 40, 255},
        {"taller rows", [](NEqualizerBase::AreasSettings& m) { m.rowHeight = 30; }, 1, 30, 60, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            NSynchronizerHolder hold(&model.lock);
            c.change(model);
        }
        RecordingDrawer drawer;
        graph.Draw(*editor, drawer);
        EXPECT_EQ(graph.rowHeight, model.rowHeight);
        EXPECT_EQ(graph.alpha, model.alpha);
        const auto fills = drawer.Of('f');
        ASSERT_EQ(static_cast<int32_t>(fills.size()), c.fills);
        if (c.fills == 0) continue;
        EXPECT_NEAR(fills[0].x1, Graph().transform.x.ToPixel(2.0), 1.5);
        EXPECT_NEAR(fills[0].x2, Graph().transform.x.ToPixel(3.0), 1.5);
        EXPECT_EQ(fills[0].y2, plot.bottom - c.bottom);
        EXPECT_EQ(fills[0].y1, plot.bottom - c.top);
        EXPECT_EQ(fills[0].colour.red, 255);
        EXPECT_EQ(fills[0].colour.alpha, c.alpha);
        // A paint without a change keeps the graph's items.
        const NAreasGraphT<NValueFrequencyLog>::Item* first = graph.areas[0];
        graph.Draw(*editor, drawer);
        EXPECT_EQ(graph.areas[0], first);
    }
}

// The wheel zooms on as long as the user turns it, down to the zoomer's smallest page: the areas graph's
// edges then lie far beyond 32 bits of pixels, and an area around the point still covers the plot.
TEST_F(EqualizerEditorTest, WheelingToTheSmallestPageStillPaintsTheAreas) {
    {
        NSynchronizerHolder hold(&equalizer.areas.lock);
        NEqualizerBase::AreaItem area;
        area.name = NString("Mids");
        area.start = 2.0;
        area.end = 3.5;
        area.color = 0xFF0000FF;
        equalizer.areas.items.Add(area);
    }
    const NRect plot = editor->plotRect;
    const int32_t px = PixelX(2.75), py = (plot.top + plot.bottom) / 2;
    // The wheel acts where the pointer is.
    Mouse(system, window.get(), NSystemEvent::MouseMove, editor->windowX + px, editor->windowY + py);
    for (int32_t i = 0; i < 300; ++i)
        Mouse(system, window.get(), NSystemEvent::Wheel, editor->windowX + px, editor->windowY + py, 0, 120);
    EXPECT_TRUE(Drain(system));
    EXPECT_LT(editor->visibleXEnd - editor->visibleXStart, 1e-6);
    RecordingDrawer drawer;
    editorSide->areasGraph.Draw(*editor, drawer);
    const auto fills = drawer.Of('f');
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_LE(fills[0].x1, plot.left);
    EXPECT_GE(fills[0].x2, plot.right);
    window->Invalidate();
    EXPECT_TRUE(Drain(system));  // and a paint pass of the whole window
}

TEST_F(EqualizerEditorTest, SavedStateRestoresTheBandsClamped) {
    equalizer.bands[2].enabled = true;
    equalizer.bands[2].x = 2.5;
    equalizer.bands[2].y = -7.5;
    equalizer.bands[2].type = NAudioFilters::Notch;
    NXMLItem saved;
    ASSERT_TRUE(Graph().SaveState(saved));
    ASSERT_EQ(saved.SubItemCount(), 6);
    equalizer.ResetBands(true);
    saved.SubItem(4)->SetAttribute(NString("y"), NString("99"));  // hostile
    sink.reports.clear();
    Graph().LoadState(saved);
    EXPECT_TRUE(equalizer.bands[2].enabled);
    EXPECT_NEAR(equalizer.bands[2].x, 2.5, 1e-9);
    EXPECT_NEAR(equalizer.bands[2].y, -7.5, 1e-9);
    EXPECT_EQ(equalizer.bands[2].type, NAudioFilters::Notch);
    EXPECT_EQ(equalizer.bands[4].y, NEqualizerBase::MaxGain);
    EXPECT_TRUE(sink.Reported(2 * 7 + NEqualizerAutomation::Gain));
}

}  // namespace
