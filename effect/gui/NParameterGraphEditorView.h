#pragma once
// NParameterGraphEditorView: the graph editor that shows an effect's envelope, as the envelope's host
// parameter sees it. The parameter lives on the audio road and knows only NParameterGraphView; the
// editor owner keeps one of these beside the editor and puts its address into the envelope's view slot
// while the editor exists.
//
// Threads: GUI thread (the editor refresh of the automation update thread).

#include "controls/graphs/NGraphEditor.h"
#include "plugin/parameters/NSpecialHostParameters.h"

class NParameterGraphEditorView final : public NParameterGraphView {
public:
    explicit NParameterGraphEditorView(NGraphEditor* shown = nullptr) noexcept : editor(shown) {}

    // The editor's whole range; nothing without an editor.
    void ResetVisibleRange() override {
        if (editor != nullptr) editor->ResetVisibleRange();
    }

    NGraphEditor* editor;  // not owned
};
