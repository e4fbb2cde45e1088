// The envelope's host parameter refreshing the graph editor that shows the envelope.

#include "effect/gui/NParameterGraphEditorView.h"

#include <gtest/gtest.h>

#include <memory>

#include "shapes/NEnvelope.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/NPlugin.h"

namespace {

using namespace NGuiTestSupport;

using ParameterGraphEditorViewGraph = NGraphWithRanges<NGraphWithRangesBase<0, 2, -1, 1>>;

TEST(NParameterGraphEditorView, EnvelopeRefreshShowsTheWholeRangeWhileTheEditorExists) {
    Session session(new NTestStyle);
    ParameterGraphEditorViewGraph graph;  // outlives the window
    std::unique_ptr<NWindow> window = MakeWindow(u"window", 0, 0, 400, 300);
    auto* editor = AddChild<NGraphEditor>(window.get(), u"graph", 10, 10, 300, 200);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(session.System()));
    editor->AddGraph(&graph, true);

    NEnvelope envelope{0.0, 2.0, -1.0, 1.0};
    NEnvelopeGraphModel* graphSlot = nullptr;
    NParameterGraphView* viewSlot = nullptr;
    NSpecialParameterInfo info;
    info.kind = 2;
    info.name = NString("Curve");
    info.model = &envelope;
    info.slot = &graphSlot;
    info.extra = &viewSlot;
    NAudioPluginTestSupport::PassThroughPlugin plugin;
    NPlugin effect;
    NAudioPlugin::AutomationAdapter* parameter = CreateSpecialParameter(plugin, effect, info);
    ASSERT_NE(parameter, nullptr);
    plugin.AddAutomationAdapter(parameter);  // the plug-in owns it from here

    const NRect& plot = editor->plotRect;
    auto zoom = [&] {
        editor->ZoomInAt((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
        return editor->visibleXEnd - editor->visibleXStart;
    };
    NParameterGraphEditorView view(editor);
    NParameterGraphEditorView editorGone;
    // No view in the slot, a view whose editor is gone, the editor's view.
    const struct {
        NParameterGraphView* slotContent;
        bool reset;
    } cases[] = {{nullptr, false}, {&editorGone, false}, {&view, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reset);
        const double page = zoom();
        ASSERT_LT(page, 1.0);
        viewSlot = c.slotContent;
        parameter->UpdateEditor();
        EXPECT_DOUBLE_EQ(editor->visibleXEnd - editor->visibleXStart, c.reset ? 1.0 : page);
        EXPECT_DOUBLE_EQ(editor->visibleYEnd - editor->visibleYStart, c.reset ? 1.0 : page);
    }
    window.reset();
}

}  // namespace
