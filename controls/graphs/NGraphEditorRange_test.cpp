// Resetting the graph editor's visible window to the whole data ranges.

#include <gtest/gtest.h>

#include <memory>

#include "controls/graphs/NGraphEditor.h"
#include "controls/scrolling/NZoomer.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"

namespace {

using namespace NGuiTestSupport;

using GraphEditorRangeGraph = NGraphWithRanges<NGraphWithRangesBase<0, 10, -1, 1>>;

struct GraphEditorRangeWindow {
    double xStart, xEnd, yStart, yEnd;
};

class GraphEditorRange : public ::testing::Test {
protected:
    GraphEditorRange() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = AddChild<NGraphEditor>(window.get(), u"graph", 10, 10, 300, 200);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~GraphEditorRange() override { window.reset(); }

    GraphEditorRangeWindow Visible() const {
        return {editor->visibleXStart, editor->visibleXEnd, editor->visibleYStart, editor->visibleYEnd};
    }
    // Zooms in twice around a point right of and above the plot's centre, then scrolls a little.
    void Zoom() {
        const NRect& plot = editor->plotRect;
        const int32_t x = plot.left + (plot.right - plot.left) * 3 / 4, y = plot.top + (plot.bottom - plot.top) / 4;
        editor->ZoomInAt(x, y);
        editor->ZoomInAt(x, y);
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
    GraphEditorRangeGraph graph;
};

TEST_F(GraphEditorRange, ShowsTheWholeRangeOfAZoomedView) {
    editor->AddGraph(&graph, true);
    // Each zoomable axis zoomed in, alone or together.
    const uint32_t optionSets[] = {NGraphEditor::ZoomX | NGraphEditor::ZoomY, NGraphEditor::ZoomX, NGraphEditor::ZoomY};
    for (uint32_t zoomOptions : optionSets) {
        SCOPED_TRACE(zoomOptions);
        editor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
        editor->SetOption(zoomOptions, true);
        Zoom();
        const GraphEditorRangeWindow zoomed = Visible();
        EXPECT_LT(zoomed.xEnd - zoomed.xStart + zoomed.yEnd - zoomed.yStart, 2.0);

        editor->ResetVisibleRange();
        const GraphEditorRangeWindow whole = Visible();
        EXPECT_EQ(whole.xStart, 0.0);
        EXPECT_EQ(whole.xEnd, 1.0);
        EXPECT_EQ(whole.yStart, 0.0);
        EXPECT_EQ(whole.yEnd, 1.0);
        // The zoomers agree, so the next gesture starts from the whole range.
        EXPECT_EQ(editor->zoomerX->GetPageSize(), 1.0);
        EXPECT_EQ(editor->zoomerY->GetPageSize(), 1.0);
        EXPECT_EQ(editor->zoomerY->GetPosition(), 0.0);
        // The graph's mapping follows: the plot's corners are the data range's corners.
        EXPECT_DOUBLE_EQ(editor->ValueX(editor->FractionX(editor->plotRect.right)), 10.0);
        EXPECT_DOUBLE_EQ(editor->ValueY(editor->FractionY(editor->plotRect.bottom)), -1.0);
    }
}

TEST_F(GraphEditorRange, LeavesTheViewAloneWithoutAGraph) {
    Zoom();
    const GraphEditorRangeWindow zoomed = Visible();
    ASSERT_LT(zoomed.xEnd - zoomed.xStart, 1.0);
    editor->ResetVisibleRange();
    const GraphEditorRangeWindow after = Visible();
    EXPECT_EQ(after.xStart, zoomed.xStart);
    EXPECT_EQ(after.xEnd, zoomed.xEnd);
    EXPECT_EQ(after.yStart, zoomed.yStart);
    EXPECT_EQ(after.yEnd, zoomed.yEnd);
}

TEST(GraphEditorRangeWithoutWindows, LeavesTheViewAloneWithoutAWindowSystem) {
    ASSERT_EQ(NControl::GetWindowSystem(), nullptr);
    GraphEditorRangeGraph graph;  // outlives the editor, which lets go of it when destroyed
    NGraphEditor editor(nullptr, NString("graph"));
    editor.AddGraph(&graph, true);
    editor.zoomerX->SetZoom(0.5, false);
    editor.ResetVisibleRange();
    EXPECT_EQ(editor.zoomerX->GetPageSize(), 0.5);
    EXPECT_EQ(editor.visibleXEnd - editor.visibleXStart, 0.5);
}

}  // namespace
