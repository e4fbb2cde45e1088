#include "audio/gui/NEqualizerAutoListenGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "gui/windows/NWindowSystem.h"
#include "values/units/NValueTexts.h"

NEqualizerAutoListenGraph::NEqualizerAutoListenGraph(NEqualizerBase& owner) : equalizer(owner) {}

void NEqualizerAutoListenGraph::ListenAt(NGraphEditor& editor, int32_t x, int32_t y) {
    const NRect& plot = editor.plotRect;
    const double width = plot.right - plot.left;
    const double height = plot.bottom - plot.top;
    double c = width > 0 ? editor.visibleXStart + (editor.visibleXEnd - editor.visibleXStart) * (x - plot.left) / width
                         : editor.visibleXStart;
    double q = height > 0
                   ? editor.visibleYStart + (editor.visibleYEnd - editor.visibleYStart) * (plot.bottom - y) / height
                   : editor.visibleYStart;
    c = std::clamp(c, 0.0, 1.0);
    q = std::clamp(q, 0.0, 1.0);
    equalizer.listening = true;
    equalizer.listenFrequency = std::pow(10.0, 3.0 * c + NEqualizerBase::MinX);
    equalizer.listenQ = q;
    equalizer.Update();
    editor.Invalidate();
}

int32_t NEqualizerAutoListenGraph::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    const int32_t x = event.x - editor.windowX;
    const int32_t y = event.y - editor.windowY;
    switch (event.type) {
    case NSystemEvent::LeftDown: {
        const NRect& plot = editor.plotRect;
        if (x < plot.left || x > plot.right || y < plot.top || y > plot.bottom) return 0;
        if (!equalizer.autoListenEnabled && (event.modifiers & NSystemEvent::Shift) == 0) return 0;
        ListenAt(editor, x, y);
        return 1;
    }
    case NSystemEvent::LeftUp:
        if (!equalizer.listening) return 0;
        equalizer.listening = false;
        equalizer.Update();
        editor.Invalidate();
        return 1;
    case NSystemEvent::MouseMove:
        if (!equalizer.listening) return 0;
        ListenAt(editor, x, y);
        return 1;
    default: return 0;
    }
}

void NEqualizerAutoListenGraph::Draw(NGraphEditor& editor, NDrawer&) {
    if (!equalizer.listening) return;
    editor.pointText =
        FormatFrequencyText(equalizer.listenFrequency) + NString("\n") + FormatNoteText(equalizer.listenFrequency);
}
