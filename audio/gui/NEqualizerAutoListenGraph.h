#pragma once
// Listening in the equalizer's editor: a left press (with Shift, or always while auto-listen is on) makes the
// equalizer play only a band-pass at the pointer (frequency from the horizontal position, Q from the
// vertical one) until the button is released; while listening the editor's hint names the frequency and its
// note.
//
// Threads: GUI thread, inside the graph editor's handlers; the equalizer's Update takes its lock.

#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"
#include "controls/graphs/NGraph.h"

// Also known as NEqualizerBase::NAutoListenGraph.
class NEqualizerAutoListenGraph : public NGraph {
public:
    explicit NEqualizerAutoListenGraph(NEqualizerBase& equalizer);

    // While listening: the frequency text, a line break and the note with its deviation as the editor's hint.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // Also known as NEqualizerBase::NAutoListenGraph::ProcessEvent.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
    // Listens at a point of the editor: 20 Hz .. 20 kHz across the full range, Q 20 at the plot bottom to
    // 0.05 at its top (within the visible window); then Update and a repaint.
    void ListenAt(NGraphEditor& editor, int32_t x, int32_t y);

    NEqualizerBase& equalizer;  // also known as owner
};
