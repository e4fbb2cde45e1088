#pragma once
// NStepSequencerEditor: the modal window in which the user draws a sequence of 2 to 32 steps, each a level,
// as a bar graph. It edits either the step sequence of a signal generator (levels, count, step types and the
// generator's "Base on 0%" switch) or a free array of levels with its count. The window writes straight into
// the caller's data, keeps a copy taken at construction and puts the copy back when the window ends any way
// but OK. Every change fires the window's changed event, so that the opener can recompute at once.
//
// NBarGraph<NStepSequencerGraphBase> is the bar graph over those steps: a left press or drag sets the level
// (and the selected step type) of each step it crosses, a right press or drag resets them to the base.
//
// Threads: GUI thread. The step data are written without the generator's lock; the owner's change handler
// recomputes the generator's table under its own lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphKinds.h"
#include "shapes/NSignalGenerator.h"
#include "gui/control/NControl.h"
#include "presets/NPresetManagerT.h"
#include "values/NValueNumber.h"

class NBitmap;
class NButton;
class NCaptionButton;
class NGraphEditor;
class NTracker;

class NStepSequencerGraphBase {
public:
    // The step levels (MaxSteps floats) and the count shown and edited; both the caller's, not owned.
    float* values = nullptr;
    int32_t* count = nullptr;
    // With a generator its step types are edited too; not owned.
    NSignalGenerator* generator = nullptr;
    // The step type drawing applies, -1 for none (read only with a generator).
    int32_t selectedType = -1;
    double minimum = -1.0;
    double maximum = 1.0;
    // The level bars start from and the right button resets a step to.
    double baseValue = 0.0;
    // Fired after every change of a step by the mouse, with the graph as its object.
    NEvent<NOnNotifyParams> changed;

    static constexpr int32_t MaxSteps = NSignalGenerator::MaxSteps;

    // The count in use, read within 0..MaxSteps (0 without data).
    int32_t StepCount() const noexcept;
    // With a generator and a selected type, the step takes that type; then the value as its level. An index
    // outside the arrays changes nothing.
    void SetStep(int32_t index, double value);
};

template <>
class NBarGraph<NStepSequencerGraphBase> : public NStepSequencerGraphBase, public NGraph {
public:
    // Plain bars from the base (NBarGraphGeometry::DrawBars).
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // NBarGraphGeometry::EditAt: SetStep with the pointer's level, or with the base; then the change is fired
    // and the editor repainted. Taken even when the pointer lies beside the steps.
    // Also known as NBarGraph::OnMouse.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
};

class NStepSequencerEditor : public NWindow {
public:
    // A top-level window named name with the title (both as given: the caller translates) over the caller's
    // count and MaxSteps levels, and the generator whose steps they are, or null. The count is kept within
    // 2..MaxSteps from now on. The caller's data must outlive the window.
    NStepSequencerEditor(const NString& name, const NString& title, int32_t* count, float* values,
                         NSignalGenerator* generator);
    // The sub-controls go first: the graph editor reads the graph and the axes, the tracker the count value.
    ~NStepSequencerEditor() override;

    // Runs the window modally. Any end but OK (the Cancel button, the close box, a loop that quits) puts the
    // saved copy back, as OnCancel does.
    int32_t ShowModal(NControl* owner) override;

    // The step numbers 0 to n at i / n on the horizontal axis (n the count).
    // Also known as NStepSequencerEditor::RebuildStepAxis.
    void UpdateStepAxis();
    // The base, the editor's lower Y bound and the level axis from the generator's "Base on 0%" switch (off
    // without a generator): -1, 0 and 0..100 %, or 0, -1 and -100..100 %; then a repaint.
    // Also known as NStepSequencerEditor::ApplyBase.
    void UpdateBaseMode();
    // Handlers.
    void OnCountChanged(NOnNotifyParams* params);
    // Also known as NStepSequencerEditor::OnBaseChanged.
    void OnBaseModeChanged(NOnItemParams<NCaptionButton*>* params);
    void OnTypeButton(NOnClickParams* params);
    // Each step's level from the shared random sequence: -16383/16384 to 1; the types stay.
    void OnRandomValues(NOnClickParams* params);
    // With a generator, each step's type from the shared random sequence; the levels stay.
    void OnRandomShapes(NOnClickParams* params);
    // The Cancel button: the saved levels, count and types go back, once per showing, and the changed
    // handlers are called at once.
    void OnCancel(NOnClickParams* params);

    // The paint of the bar graph: with a generator the sequence as the generator renders it (shapes
    // included), as an area between the base and the curve; without one plain bars.
    void DrawSequence(NGraphEditor& editor, NDrawer& drawer);

    // Presets of kind "NStepSequence": the name asked over parent (index + 1 proposed; nothing asked when
    // quiet), "Count", the levels as "Item<i>" and, with a generator, the types as "Types<i>". A cancelled
    // name stores nothing: false. Loading keeps the count within 2..MaxSteps, the levels within the graph's range and the
    // types within the step shapes, then announces the change and refreshes the window.
    // Also known as NStepSequencerEditor::SavePresetValues.
    bool SavePreset(NXMLItem& preset, int32_t index, NControl* parent, bool quiet);
    // Also known as NStepSequencerEditor::LoadPresetValues.
    bool LoadPreset(NXMLItem& preset);

    // The 32 x 32 picture of a step type: the shape filled in the inverse of the colour, outlined in it.
    static std::unique_ptr<NBitmap> MakeTypeIcon(int32_t type, NColor colour);

    // The bar graph whose paint is the window's DrawSequence.
    class SequenceGraph final : public NBarGraph<NStepSequencerGraphBase> {
    public:
        explicit SequenceGraph(NStepSequencerEditor& owner) : owner_(owner) {}
        void Draw(NGraphEditor& editor, NDrawer& drawer) override { owner_.DrawSequence(editor, drawer); }

    private:
        NStepSequencerEditor& owner_;
    };

    NOkCancelButtons buttons;
    NPresetManagerT<NStepSequencerEditor> presetManager;
    float savedValues[NStepSequencerGraphBase::MaxSteps];
    uint8_t savedTypes[NStepSequencerGraphBase::MaxSteps];
    int32_t savedCount = 0;
    bool savedBaseLowest = false;
    NGraphEditor* graphEditor = nullptr;  // a child
    NTracker* countTracker = nullptr;     // a child
    NValueNumber<int, int, 1, 0> countValue;
    NAxisRendererList stepAxis;
    NAxisRendererPercents levelAxis;
    SequenceGraph graph;
    // With a generator only (else null): the type buttons, the "Base on 0%" caption button and the random
    // buttons; children, or owned by the window's caption.
    NButton* typeButtons[NSignalGenerator::StepShapeCount] = {};
    std::unique_ptr<NBitmap> typeIcons[NSignalGenerator::StepShapeCount];
    NCaptionButton* baseButton = nullptr;
    NButton* randomValuesButton = nullptr;
    NButton* randomShapesButton = nullptr;
    // The generator's sequence of one cycle, rendered by every paint.
    std::vector<float> renderedSequence;

private:
    void Restore();
    bool restored_ = false;
};

template <>
struct NPresetHooks<NStepSequencerEditor> {
    static bool Save(NStepSequencerEditor& editor, NXMLItem& preset, int32_t index, void* parent, bool quiet) {
        return editor.SavePreset(preset, index, static_cast<NControl*>(parent), quiet);
    }
    static bool Load(NStepSequencerEditor& editor, NXMLItem& preset, void*) { return editor.LoadPreset(preset); }
};
