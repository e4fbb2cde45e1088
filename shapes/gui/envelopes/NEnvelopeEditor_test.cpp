// The envelope editor control and the modal envelope editor window on the off-screen window system: what they
// build (axes from the envelope's ranges, the graph on the caller's envelope), the change events they pass on,
// painting, the saved state, and the window's OK and Cancel results with Cancel restoring the envelope.
// Modal loops are driven by scripts that quit a loop they outlive.

#include "shapes/gui/envelopes/NEnvelopeEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "core/text/NStringTestSupport.h"
#include "shapes/EditorsTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/xml/NXMLItem.h"

using namespace NGuiTestSupport;

namespace {

struct EnvelopeEditorChanges : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// Three points on X 0.125..0.875, Y 0..1.
NEnvelope EnvelopeEditorFixture() {
    NEnvelope envelope(0.125, 0.875, 0.0, 1.0);
    envelope.points.Add(NEnvelopePoint(0.125, 0.0));
    envelope.points.Add(NEnvelopePoint(0.5, 1.0));
    envelope.points.Add(NEnvelopePoint(0.875, 0.25));
    return envelope;
}

NString EnvelopeEditorLabel(const NAxisRendererPercents& axis, int32_t i) { return axis[i].label->GetText(); }

class EnvelopeEditors : public ::testing::Test {
protected:
    EnvelopeEditors() : session(new NTestStyle), system(session.System()), envelope(EnvelopeEditorFixture()) {}
    ~EnvelopeEditors() override { ExecuteQueuedEvents(GetGlobalEventProcessor()); }
    // A point inserted at the middle of the editor's plot, near its top.
    static void InsertInMiddle(NEnvelopeGraph& graph, NGraphEditor& editor) {
        const NRect& plot = editor.plotRect;
        graph.InsertPointAt(editor, (plot.left + plot.right) / 2 + 5, plot.top + 3, 0);
    }

    Session session;
    NWindowSystemOffscreen& system;
    NEnvelope envelope;
};

// An editor window gets a task-bar button on the desktop, as dialogs do.
TEST_F(EnvelopeEditors, TheWindowIsAnApplicationWindow) {
    NEnvelopeEditor editor(NString("signalenvelopeeditor"), NString("Edit signal shape"), envelope);
    editor.SetFlag(NControlFlag::MoveToScreenCentre, false);
    editor.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(system.IsAppWindow(&editor));
}

TEST_F(EnvelopeEditors, AxesFollowTheEnvelopesRangesHalfUp) {
    struct Case {
        double minX, maxX, minY, maxY;
        const char* firstX;
        const char* lastX;
        const char* firstY;
        const char* lastY;
    };
    const Case cases[] = {
        {0.125, 0.875, 0.0, 1.0, "13%", "73%", "0%", "100%"},  // 13, 33, 53, 73: the last tick below 88
        {-1.0, 1.0, -0.004, 0.004, "-100%", "100%", "0%", "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstX);
        NEnvelope e(c.minX, c.maxX, c.minY, c.maxY);
        NAxisRendererPercents horizontal, vertical;
        NEnvelopeEditorSetAxes(&e, horizontal, vertical);
        EXPECT_EQ(EnvelopeEditorLabel(horizontal, 0), NString(c.firstX));
        EXPECT_EQ(EnvelopeEditorLabel(horizontal, horizontal.Count() - 1), NString(c.lastX));
        EXPECT_EQ(EnvelopeEditorLabel(vertical, 0), NString(c.firstY));
        EXPECT_EQ(EnvelopeEditorLabel(vertical, vertical.Count() - 1), NString(c.lastY));
    }
    // 12.5 and 87.5 go up: the fraction of a tick is its distance from 13 over 88 - 13.
    NAxisRendererPercents horizontal, vertical;
    NEnvelopeEditorSetAxes(&envelope, horizontal, vertical);
    EXPECT_NEAR(horizontal[1].value, 20.0 / 75.0, 1e-12);
    NEnvelopeEditorSetAxes(nullptr, horizontal, vertical);
    EXPECT_EQ(horizontal.Count(), 6);
    EXPECT_EQ(EnvelopeEditorLabel(vertical, 5), NString("100%"));
}

TEST_F(EnvelopeEditors, ControlEditsTheCallersEnvelopeAndPassesChangesOn) {
    auto window = MakeWindow(u"window", 0, 0, 500, 400);
    auto* control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), &envelope);
    window->SetClientControl(control);
    EnvelopeEditorChanges changes;
    NEventBase::ConnectMember(&control->changed, &changes, &EnvelopeEditorChanges::On);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    EXPECT_TRUE(control->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(control->graph.GetEnvelope(), &envelope);
    EXPECT_FALSE(control->graph.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
    ASSERT_NE(control->graphEditor, nullptr);
    EXPECT_EQ(control->graphEditor->GetId(), NString("Graph"));
    EXPECT_EQ(control->clientControl, control->graphEditor);
    EXPECT_EQ(control->graphEditor->controlType, NControlType::NoBackground);
    EXPECT_EQ(control->graphEditor->minimalClientWidth, 300);
    EXPECT_EQ(control->graphEditor->minimalClientHeight, 200);
    EXPECT_EQ(control->graphEditor->bottomAxisRenderer, &control->horizontalAxis);
    EXPECT_EQ(control->graphEditor->leftAxisRenderer, &control->verticalAxis);
    EXPECT_EQ(control->graphEditor->minimumX, 0.125);
    EXPECT_EQ(control->graphEditor->maximumX, 0.875);
    EXPECT_EQ(EnvelopeEditorLabel(control->horizontalAxis, 0), NString("13%"));

    NBitmap before;
    ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), before));
    InsertInMiddle(control->graph, *control->graphEditor);
    ASSERT_EQ(envelope.points.Count(), 4);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(changes.count, 1);
    // The new point is painted: the plot changed.
    NBitmap after;
    ASSERT_TRUE(system.CaptureWindowBitmap(window.get(), after));
    int32_t changed = 0;
    for (int32_t y = 0; y < after.Size().y; ++y)
        for (int32_t x = 0; x < after.Size().x; ++x)
            if (!(before.PixelAt(x, y) == after.PixelAt(x, y))) ++changed;
    EXPECT_GT(changed, 0);

    // Destroying the control leaves the caller's envelope whole.
    window.reset();
    EXPECT_EQ(envelope.points.Count(), 4);
    EXPECT_EQ(envelope.points[3].x, 0.875);
}

TEST_F(EnvelopeEditors, ALonePointShowsItsLevelAcrossThePlot) {
    // The level 0.5 as a lone point and as the straight segment between two points: away from the points
    // and the segment's handle, the editor paints the same column of pixels for both.
    auto paintColumn = [&](int32_t pointCount) {
        NEnvelope shape(0.125, 0.875, 0.0, 1.0);
        for (int32_t i = 0; i < pointCount; ++i) shape.points.Add(NEnvelopePoint(i == 0 ? 0.125 : 0.875, 0.5));
        auto window = MakeWindow(u"window", 0, 0, 500, 400);
        auto* control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), &shape);
        window->SetClientControl(control);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        NBitmap picture;
        EXPECT_TRUE(system.CaptureWindowBitmap(window.get(), picture));
        const int32_t x = control->graphEditor->windowX + EnvelopePixelRound(control->graph.mapping.XToPixel(0.3));
        std::vector<uint32_t> column;
        for (int32_t y = 0; y < picture.Size().y; ++y) column.push_back(picture.PixelAt(x, y).Word());
        return column;
    };
    const std::vector<uint32_t> lone = paintColumn(1);
    ASSERT_FALSE(lone.empty());
    EXPECT_EQ(lone, paintColumn(2));
}

TEST_F(EnvelopeEditors, ControlWithoutEnvelopeIsDisabledAndEmpty) {
    auto window = MakeWindow(u"window", 0, 0, 500, 400);
    auto* control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), nullptr);
    EXPECT_FALSE(control->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(control->graph.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
    EXPECT_EQ(control->graph.GetEnvelope()->points.Count(), 0);
    EXPECT_EQ(control->graphEditor->bottomAxisRenderer, nullptr);
    EXPECT_EQ(EnvelopeEditorLabel(control->horizontalAxis, 0), NString("0%"));
    EXPECT_EQ(EnvelopeEditorLabel(control->verticalAxis, control->verticalAxis.Count() - 1), NString("100%"));
    // Handed an envelope later, it edits that one; handed null again, an own empty one.
    control->SetExternalItemList(&envelope);
    EXPECT_TRUE(control->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(control->graph.GetEnvelope(), &envelope);
    EXPECT_EQ(control->graphEditor->maximumX, 0.875);
    control->SetExternalItemList(nullptr);
    EXPECT_FALSE(control->GetFlag(NControlFlag::Enabled));
    EXPECT_NE(control->graph.GetEnvelope(), &envelope);
    EXPECT_EQ(envelope.points.Count(), 3);
}

TEST_F(EnvelopeEditors, ControlsSavedStateRoundTrips) {
    auto window = MakeWindow(u"window", 0, 0, 500, 400);
    auto* control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), &envelope);
    NXMLItem saved("state");
    ASSERT_TRUE(control->SaveState(&saved));
    const NEnvelope before = envelope;
    envelope.points[1].y = 0.75;
    envelope.points.RemoveAndFreeAt(2);
    control->LoadState(&saved);
    editorstest::ExpectSameEnvelope(envelope, before);
}

TEST_F(EnvelopeEditors, WindowIsBuiltOnTheCallersEnvelope) {
    NEnvelopeEditor editor(NString("signalenvelopeeditor"), NString("Edit signal shape"), envelope);
    EXPECT_EQ(editor.GetId(), NString("signalenvelopeeditor"));
    EXPECT_EQ(editor.GetCaption(), NString("Edit signal shape"));
    EXPECT_TRUE(editor.IsTopLevel());
    EXPECT_EQ(editor.captionType, NCaptionType::Normal);
    EXPECT_EQ(editor.captionFlags, 8);
    EXPECT_FALSE(editor.GetFlag(NControlFlag::SaveSubControlState));
    EXPECT_EQ(editor.graph.GetEnvelope(), &envelope);
    EXPECT_FALSE(editor.graph.HasFlag(NEnvelopeGraphModel::OwnsEnvelope));
    editorstest::ExpectSameEnvelope(editor.savedEnvelope, envelope);
    ASSERT_NE(editor.graphEditor, nullptr);
    EXPECT_EQ(editor.graphEditor->GetId(), NString("graph"));
    EXPECT_EQ(editor.clientControl, editor.graphEditor);
    EXPECT_EQ(editor.graphEditor->minimalClientWidth, 300);
    EXPECT_EQ(editor.graphEditor->minimalClientHeight, 200);
    EXPECT_EQ(editor.graphEditor->bottomAxisRenderer, &editor.horizontalAxis);
    EXPECT_EQ(EnvelopeEditorLabel(editor.horizontalAxis, 0), NString("13%"));
    ASSERT_NE(editor.buttons.ok, nullptr);
    ASSERT_NE(editor.buttons.cancel, nullptr);
    EXPECT_EQ(editor.buttons.ok->GetId(), NString("okbutton"));
    EXPECT_EQ(editor.buttons.cancel->GetId(), NString("cancelbutton"));
    EXPECT_EQ(editor.defaultControls[editor.defaultControls.Count() - 1], editor.buttons.ok);
}

// Each way of ending the window, after points were added, moved and deleted and snapping switched. The
// system's close ends the loop with its result unchanged (0).
TEST_F(EnvelopeEditors, WindowOkKeepsTheEditsAndEveryOtherEndRestores) {
    enum End { Ok, CancelButton, CloseBox, LoopQuits };
    struct Case {
        End end;
        int32_t result;
        bool kept;
    };
    const Case cases[] = {{Ok, 1, true}, {CancelButton, 2, false}, {CloseBox, 0, false}, {LoopQuits, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.end));
        envelope = EnvelopeEditorFixture();
        const NEnvelope original = envelope;
        NEnvelopeEditor editor(NString("signalenvelopeeditor"), NString("Edit signal shape"), envelope);
        editor.SetFlag(NControlFlag::MoveToScreenCentre, false);
        editor.SetSize(500, 400);
        EnvelopeEditorChanges changes;
        NEventBase::ConnectMember(&editor.changed, &changes, &EnvelopeEditorChanges::On);
        NEnvelope edited;
        int32_t seenBeforeEnd = 0;
        system.AdvanceClock(1000);
        Script script(system, {[&] {
                                   NGuiTestSupport::WakeOnExit wake{system};
                                   InsertInMiddle(editor.graph, *editor.graphEditor);
                                   // Each change is in the caller's envelope at once, before any notice.
                                   EXPECT_EQ(envelope.points.Count(), 4);
                                   envelope.points[0].y = 0.5;
                                   ASSERT_TRUE(editor.graph.DeletePointAt(
                                       *editor.graphEditor, EnvelopePixelRound(editor.graph.mapping.XToPixel(0.5)),
                                       EnvelopePixelRound(editor.graph.mapping.YToPixel(1.0))));
                                   EXPECT_EQ(envelope.points.Count(), 3);
                                   envelope.SnapToGridX = true;
                                   envelope.SnapToGridY = true;
                                   ASSERT_TRUE(Drain(system));
                                   edited = envelope;
                               },
                               [&] {
                                   // The opener saw the intermediate changes as they came.
                                   EXPECT_GE(changes.count, 2);
                                   seenBeforeEnd = changes.count;
                                   NControl* button =
                                       c.end == Ok ? static_cast<NControl*>(editor.buttons.ok) : editor.buttons.cancel;
                                   if (c.end == Ok || c.end == CancelButton)
                                       Click(system, &editor, button->windowX + 3, button->windowY + 3);
                                   else if (c.end == CloseBox)
                                       system.InjectClose(&editor);
                                   else
                                       system.Wake();
                               }});
        const int32_t result = editor.ShowModal(nullptr);
        EXPECT_EQ(script.Done(), 2u);
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(edited.points.Count(), 3);
        EXPECT_TRUE(edited.SnapToGridX);
        editorstest::ExpectSameEnvelope(envelope, c.kept ? edited : original);
        // A restore is announced as a change, once, however Cancel came (the Cancel button's own click
        // handler runs later and finds the envelope restored).
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(editor.graph.GetEnvelope(), &envelope);
        if (!c.kept) editorstest::ExpectSameEnvelope(envelope, original);
        EXPECT_EQ(changes.count, seenBeforeEnd + (c.kept ? 0 : 1));
    }
}

// Both containers: the preset row in the caption; a preset stores the graph's range before the envelope and is
// stepped back into the caller's envelope, announced and refreshed; the window's rows show envelope pictures
// only for presets of the same range, and they paint.
TEST_F(EnvelopeEditors, PresetButtonsStoreStepAndPictureEnvelopes) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    auto window = MakeWindow(u"window", 0, 0, 500, 400);
    auto* control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), &envelope);
    window->SetClientControl(control);
    EnvelopeEditorChanges changes;
    NEventBase::ConnectMember(&control->changed, &changes, &EnvelopeEditorChanges::On);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NEnvelopeEditor modal(NString("signalenvelopeeditor"), NString("Edit signal shape"), envelope);
    for (NControl* owner : {static_cast<NControl*>(control), static_cast<NControl*>(&modal)}) {
        std::vector<std::string> ids;
        for (NCaptionButton* button : owner->captionButtons) ids.push_back(NStringTestSupport::Utf8(button->id));
        EXPECT_EQ(ids, (std::vector<std::string>{"presetbutton", "presetprevious", "presetnext"}));
    }
    EXPECT_EQ(modal.presets.Kind, NString("nenvelope"));
    EXPECT_EQ(modal.presets.Target, &modal.graph);
    EXPECT_EQ(modal.presets.View, static_cast<NPresetView*>(&modal));
    NPresetManagerT<NEnvelopeGraph>& presets = control->presets;
    EXPECT_EQ(presets.Target, &control->graph);
    EXPECT_EQ(presets.PresetButton, control->captionButtons[0]);

    // Stored: the graph's range and the envelope's points.
    NXMLItem stored("preset");
    ASSERT_TRUE(NPresetHooks<NEnvelopeGraph>::Save(control->graph, stored, 0, nullptr, false));
    struct Range {
        const char* key;
        double value;
    };
    for (const Range& r : {Range{"minx", 0.125}, Range{"maxx", 0.875}, Range{"miny", 0.0}, Range{"maxy", 1.0}}) {
        SCOPED_TRACE(r.key);
        ASSERT_TRUE(stored.HasAttribute(NString(r.key)));
        EXPECT_EQ(ReadFiniteDouble(stored.GetAttribute()), r.value);
    }
    EXPECT_NE(stored.FindSubItem(NString("Point")), nullptr);

    presets.AddPreset();
    const NEnvelope first = envelope;
    envelope.points[1].y = 0.5;
    presets.AddPreset();
    // A third preset made on another range.
    NEnvelope wide(0.0, 4.0, 0.0, 1.0);
    wide.AddRampPoints(0.0, 1.0);
    NEnvelopeGraph other;
    other.SetPointList(&wide);
    NPresetManagerT<NEnvelopeGraph> otherPresets;
    otherPresets.Kind = NString("nenvelope");
    otherPresets.Target = &other;
    otherPresets.AddPreset();

    auto click = [&](NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = control;
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    };
    const int32_t before = changes.count;
    click(control->captionButtons[1]);  // previous from 0: the last, the foreign range clamped into ours
    EXPECT_EQ(presets.CurrentPresetIndex, 2);
    EXPECT_EQ(envelope.MaxX, 0.875);
    click(control->captionButtons[2]);  // next wraps to the first
    EXPECT_EQ(presets.CurrentPresetIndex, 0);
    editorstest::ExpectSameEnvelope(envelope, first);
    EXPECT_GT(changes.count, before);

    click(control->captionButtons[0]);
    auto* opened = presets.Window;
    ASSERT_NE(opened, nullptr);
    // The preset of another range is refused: no row.
    ASSERT_EQ(opened->PresetList->GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const NBitmap* picture = opened->PresetList->GetItemAt(i)->content->GetOwnedBitmap();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Size().x, 48);
        EXPECT_EQ(picture->Size().y, 48);
        // The curve in the shape colour of the window's look, not of the disabled one.
        NColor expected;
        opened->GetStyle()->GetColor(expected, NStdColor::Shape, opened, opened->GetVisualState());
        int32_t shaped = 0;
        for (int32_t y = 1; y < 47; ++y)
            for (int32_t x = 1; x < 47; ++x) {
                const NColor c = picture->PixelAt(x, y);
                // Full strength where the line covers a pixel whole; the colour within rounding.
                auto near = [](uint8_t a, uint8_t b) { return std::abs(int32_t(a) - int32_t(b)) <= 3; };
                shaped += c.alpha == expected.alpha && near(c.red, expected.red) && near(c.green, expected.green) &&
                                  near(c.blue, expected.blue)
                              ? 1
                              : 0;
            }
        EXPECT_GT(shaped, 0);
        // A faint frame, a transparent inside and the curve across it.
        EXPECT_GT(picture->PixelAt(0, 0).alpha, 0);
        EXPECT_LT(picture->PixelAt(0, 0).alpha, 64);
        for (int32_t x = 2; x < 46; x += 7) {
            int32_t inked = 0;
            for (int32_t y = 1; y < 47; ++y) {
                const NColor ink = picture->PixelAt(x, y);
                if (ink.alpha == 0) continue;
                ++inked;
                // The curve in the enabled look: the test style greys the disabled one.
                EXPECT_FALSE(ink.red == ink.green && ink.green == ink.blue) << x << ", " << y;
            }
            EXPECT_GT(inked, 0) << x;
            EXPECT_LT(inked, 40) << x;
        }
    }
    opened->Invalidate();
    ASSERT_TRUE(Drain(system));  // the pictures are painted
}

}  // namespace
