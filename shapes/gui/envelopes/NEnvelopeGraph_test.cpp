#include "shapes/gui/envelopes/NEnvelopeGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphTestSupport.h"
#include "shapes/gui/envelopes/NEnvelopeGraphDrawing.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NStyleTypes.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/xml/NXMLItem.h"

using namespace NGuiTestSupport;

namespace {

struct EnvelopeGraphNotified : NEventTarget {
    void On(NOnNotifyParams* p) { objects.push_back(p->object); }
    std::vector<NObject*> objects;
};

// An envelope graph, X 0..100 and Y 0..1, in a graph editor of an off-screen window.
class EnvelopeGraphInEditor : public ::testing::Test {
protected:
    EnvelopeGraphInEditor() : session(new NTestStyle), system(session.System()) {
        graph.GetEnvelope()->MaxX = 100.0;
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = AddChild<NGraphEditor>(window.get(), u"graph", 10, 10, 300, 200);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        editor->AddGraph(&graph, true);
    }
    ~EnvelopeGraphInEditor() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // The editor's own value of a pixel.
    double ValueX(int32_t px) const { return editor->ValueX(editor->FractionX(px)); }
    double ValueY(int32_t py) const { return editor->ValueY(editor->FractionY(py)); }

    NEnvelopeGraph graph;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
};

TEST(NEnvelopeGraph, StartsWithAnOwnEmptyEnvelope) {
    NEnvelopeGraph graph;
    EXPECT_EQ(graph.GetFlagWord(), 3939u);
    EXPECT_TRUE(graph.HasFlag(NEnvelopeGraphModel::OwnsEnvelope | NEnvelopeGraphModel::PostChanges));
    EXPECT_EQ(graph.GetEnvelope()->points.Count(), 0);
    graph.GetEnvelope()->MinY = -1.0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    graph.GetRanges(x0, x1, y0, y1);
    EXPECT_EQ(y0, -1.0);
    EXPECT_EQ(x1, 1.0);
}

TEST_F(EnvelopeGraphInEditor, EditsAtTheEditorsPixelsAndGrid) {
    EXPECT_EQ(editor->maximumX, 100.0);
    EnvelopeGraphNotified notified;
    NEventBase::ConnectMember(&graph.secondChangeEvent, &notified, &EnvelopeGraphNotified::On);
    const NRect& plot = editor->plotRect;
    const int32_t px = (plot.left + plot.right) / 2 + 7, py = plot.top + 20;
    graph.InsertPointAt(*editor, px, py, 0);
    ASSERT_EQ(graph.GetEnvelope()->points.Count(), 1);
    EXPECT_NEAR(graph.GetEnvelope()->points[0].x, ValueX(px), 1e-9);
    EXPECT_NEAR(graph.GetEnvelope()->points[0].y, ValueY(py), 1e-9);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(notified.objects, (std::vector<NObject*>{&graph}));

    // Snapped to the editor's grid line at the middle.
    graph.GetEnvelope()->SnapToGridX = true;
    editor->gridX.values.Add(0.5);
    graph.InsertPointAt(*editor, plot.left + (plot.right - plot.left) * 2 / 5, py, 0);
    EXPECT_EQ(graph.GetEnvelope()->points[0].x, 50.0);
    // The point under the pixel goes.
    EXPECT_TRUE(graph.DeletePointAt(*editor, plot.left + (plot.right - plot.left) / 2, py));
    EXPECT_EQ(graph.GetEnvelope()->points.Count(), 1);
}

TEST_F(EnvelopeGraphInEditor, HintAndCursorReachTheEditor) {
    const NRect& plot = editor->plotRect;
    const int32_t px = (plot.left + plot.right) / 2, py = (plot.top + plot.bottom) / 2;
    graph.InsertPointAt(*editor, px, py, 0);
    const NEnvelopePoint& point = graph.GetEnvelope()->points[0];
    graph.SetFlag(NEnvelopeGraphModel::EditInProgress, true);
    graph.editState = NEnvelopeGraphModel::EditState::MovePoint;
    graph.currentPoint = 0;
    NGraphTestSupport::RecordingDrawer drawer;
    graph.Draw(*editor, drawer);
    EXPECT_EQ(editor->pointText, editor->GetPointText(NVector2DT<double>{point.x, point.y}));
    const NColor item = graph.GetItemColor(graph.colorIndex, drawer);
    EXPECT_EQ(editor->pointTextColor.Word(), NEnvelopeGraphColors::FromItemColor(item).line.Word());
    graph.pointTextFunction = [](NEnvelopeGraph&, const NEnvelopePoint&) { return NString("own"); };
    graph.Draw(*editor, drawer);
    EXPECT_EQ(editor->pointText, NString("own"));

    graph.SetFlag(NEnvelopeGraphModel::EditInProgress, false);
    EXPECT_EQ(editor->GetCursorAt(px + 3, py - 3), static_cast<int32_t>(NStdCursor::Move));
    system.SetInputState(NSystemEvent::Alt);
    EXPECT_EQ(editor->GetCursorAt(px + 3, py - 3), static_cast<int32_t>(NStdCursor::Cross));
    system.SetInputState(0);
}

TEST_F(EnvelopeGraphInEditor, SavedStateIsTheEnvelopesXmlForm) {
    graph.GetEnvelope()->points.Add(NEnvelopePoint(20.0, 0.25));
    graph.GetEnvelope()->points.Add(NEnvelopePoint(70.0, 0.75));
    graph.GetEnvelope()->DrawingMode = true;
    NXMLItem state;
    state.name = NString("graph");
    EXPECT_TRUE(editor->SaveState(&state));
    graph.CreatePointList();
    graph.GetEnvelope()->MaxX = 100.0;
    editor->LoadState(&state);
    const NEnvelope& loaded = *graph.GetEnvelope();
    ASSERT_EQ(loaded.points.Count(), 2);
    EXPECT_EQ(loaded.points[1].x, 70.0);
    EXPECT_EQ(loaded.points[0].y, 0.25);
    EXPECT_TRUE(loaded.DrawingMode);
}

TEST(NEnvelopeGraph, ItemRoundTripKeepsPointsAndSwitches) {
    NEnvelopeGraph graph;
    NEnvelope& envelope = *graph.GetEnvelope();
    envelope.MaxX = 4.0;
    envelope.points.Add(NEnvelopePoint(0.0, 0.0));
    envelope.points.Add(NEnvelopePoint(1.5, 0.625));
    envelope.points[1].c = -0.5;
    envelope.points.Add(NEnvelopePoint(4.0, 1.0));
    envelope.SnapToGridY = true;
    NXMLItem item;
    item.name = NString("Envelope");
    EXPECT_TRUE(graph.SaveToItem(item));

    NEnvelopeGraph loaded;
    loaded.GetEnvelope()->MaxX = 4.0;
    loaded.GetEnvelope()->points.Add(NEnvelopePoint(3.0, 0.5));  // replaced by the item's points
    loaded.GetEnvelope()->DrawingMode = true;                    // not in the item: off
    loaded.LoadFromItem(item);
    const NEnvelope& back = *loaded.GetEnvelope();
    ASSERT_EQ(back.points.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.points[i].x, envelope.points[i].x);
        EXPECT_EQ(back.points[i].y, envelope.points[i].y);
        EXPECT_EQ(back.points[i].c, envelope.points[i].c);
    }
    EXPECT_FALSE(back.DrawingMode);
    EXPECT_FALSE(back.SnapToGridX);
    EXPECT_TRUE(back.SnapToGridY);
}

// Items no save of ours writes: whatever they hold, the envelope ends with finite points inside its
// ranges (X 0..100, Y 0..1) in non-decreasing X order.
TEST(NEnvelopeGraph, HostileItemsLoadAsPointsInsideTheRanges) {
    struct EnvelopeGraphItemPoint {
        const char* x;
        const char* y;
    };
    const struct {
        const char* what;
        std::vector<EnvelopeGraphItemPoint> points;
        const char* drawingMode;
        int32_t count;
        bool drawing;
    } cases[] = {
        {"outside the ranges", {{"-5", "2"}, {"250", "-7"}}, nullptr, 2, false},
        {"descending x", {{"80", "0.5"}, {"20", "0.5"}, {"50", "0.5"}}, "1", 3, true},
        // Text that is no number reads as 0; infinite and overflowing numbers are brought to the ends of the
        // ranges, where the two points at the X maximum are separated.
        {"not numbers", {{"abc", "nan"}, {"inf", "-inf"}, {"1e400", ""}}, "yes", 3, false},
        {"all at one x", {{"40", "0.1"}, {"40", "0.2"}, {"40", "0.3"}}, "-3", 3, true},
        {"both past the end", {{"300", "0"}, {"100", "1"}}, nullptr, 2, false},
        {"no points", {}, "0", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NXMLItem item;
        item.name = NString("Envelope");
        if (c.drawingMode != nullptr) item.SetAttribute(NString("DrawingMode"), NString(c.drawingMode));
        item.AddSubItem(NString("Other"))->SetAttribute(NString("x"), NString("7"));
        for (const EnvelopeGraphItemPoint& p : c.points) {
            NXMLItem* point = item.AddSubItem(NString("Point"));
            point->SetAttribute(NString("x"), NString(p.x));
            point->SetAttribute(NString("y"), NString(p.y));
        }
        NEnvelopeGraph graph;
        graph.GetEnvelope()->MaxX = 100.0;
        graph.LoadFromItem(item);
        const NEnvelope& envelope = *graph.GetEnvelope();
        EXPECT_EQ(envelope.DrawingMode, c.drawing);
        ASSERT_EQ(envelope.points.Count(), c.count);
        for (int32_t i = 0; i < envelope.points.Count(); ++i) {
            const NEnvelopePoint& p = envelope.points[i];
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
            EXPECT_GE(p.x, 0.0) << i;
            EXPECT_LE(p.x, 100.0) << i;
            EXPECT_GE(p.y, 0.0) << i;
            EXPECT_LE(p.y, 1.0) << i;
            if (i > 0) {
                EXPECT_GE(p.x, envelope.points[i - 1].x) << i;
            }
        }
    }
}

}  // namespace
