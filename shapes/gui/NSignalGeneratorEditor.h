#pragma once
// NSignalGeneratorEditor: the control in which the user designs one oscillator shape (an NSignalGenerator).
// A column of three buttons at its left picks Normal mode, converts the shape into harmonics or picks
// Harmonics mode; two pages, one per mode, show the settings of that mode: the Normal page holds the four
// main values (shape position, custom-shape depth, step depth, smoothness), the "Advanced" button and the
// wave viewer, the Harmonics page the harmonic count and two bar graphs of the harmonic amplitudes and
// phases. Every change is written into the generator at once, the table is recomputed, the editor redrawn
// and its change notification fired, in that order.
//
// The four main values are copies: a control writes them into the generator (OnMainValuesChange), and
// every layout update and refresh takes them back from the generator (Actualise). The bar graphs, the
// count and the advanced window edit the generator's fields directly.
//
// Threads: GUI thread. Settings are written without the generator's lock; only the recomputation takes it.

#include <cstdint>
#include <memory>

#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphKinds.h"
#include "shapes/NSignalGeneratorHolder.h"
#include "shapes/gui/NSignalGeneratorPresets.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "gui/control/NControl.h"
#include "values/NValueNumber.h"
#include "values/NValueStepDouble.h"
#include "values/units/NValueUnits.h"

class NBitmap;
class NButton;
class NMenu;
class NControlValue;
class NGraphEditor;
class NLayoutGrid;
class NSignalGeneratorViewer;

class NSignalGeneratorEditor : public NControl {
public:
    // kind: the control of each main value: 0 or 1 a tracker, 2 a value button (another kind leaves them
    // uncreated). layoutChoice: the compact arrangement (two rows of five cells) with kind 2 for every choice
    // of 0 or more, with kinds 0 and 1 for a choice above 0; else four rows.
    NSignalGeneratorEditor(NControl* parent, const NString& id, const NSignalGeneratorHolder& holder, int32_t kind,
                           int32_t layoutChoice);
    // The editor of definitions: a default generator of its own, trackers, four rows.
    NSignalGeneratorEditor(NControl* parent, const NString& id);
    // The sub-controls go first: the graph editors and value controls point at the editor's own graphs,
    // axis and values.
    ~NSignalGeneratorEditor() override;

    // NControl: attribute "type" names a basic shape; both grow directions; the layout update ends with
    // Actualise; help; the generator's settings saved in the sub-item "value" of the state item and read
    // back from it (then the table is recomputed).
    void LoadFromXML(NXMLItem* element) override;
    int32_t GetGrowDirections() override { return 3; }
    void UpdateLayout() override;
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override { return true; }
    bool SaveState(NXMLItem* element) override;
    void LoadState(NXMLItem* element) override;

    // Takes the four main values from the generator, refreshes their controls, recomputes the table and
    // shows the page of the generator's mode.
    void Actualise();
    // Mode buttons switched and pages visible exactly for the generator's mode; the conversion button is
    // enabled in Normal mode only.
    void UpdateModeControls();
    // The labels 0 to the harmonic count under both bar graphs.
    // Also known as NSignalGeneratorEditor::UpdateStepAxis.
    void UpdateHarmonicAxis();

    // Handlers, connected during construction.
    void OnMainValuesChange(NOnNotifyParams* params);
    void OnGeneratorChange(NOnNotifyParams* params);
    void OnModeButton(NOnNotifyParams* params);
    void OnConvertToHarmonics(NOnClickParams* params);
    // Also known as NSignalGeneratorEditor::OnStepCountChanged.
    void OnHarmonicCountChange(NOnNotifyParams* params);
    // A preset was applied through the caption's preset buttons: the generator keeps the manager's index, the
    // editor is refreshed (which runs Actualise) and its change notification fires.
    void OnPresetChange(NOnNotifyParams* params);
    // Opens the advanced settings window modally; its changes arrive through OnMainValuesChange.
    void OnAdvanced(NOnClickParams* params);
    // The "Edit" button beside the custom-shape depth: the window "signalenvelopeeditor" over the generator's
    // drawn envelope, modally; its changes (and Cancel's restoring) arrive through OnMainValuesChange, and OK
    // recomputes the table and redraws the editor.
    void OnEditCustomShape(NOnClickParams* params);
    // The "Edit" button beside the step depth: the step sequencer window over the generator's steps, modally;
    // its changes arrive through OnMainValuesChange, and OK recomputes the table and redraws the editor.
    void OnStepSequencer(NOnClickParams* params);
    // The viewer's right click: the menu "SignalTypeMenu" of the 16 basic shapes, each with its picture, in two
    // columns, then "Presets" and "Randomize", shown modelessly; its choice goes to OnSignalTypeChosen when it
    // closes. The menu replaces the previous one and lives until the next.
    // Also known as NSignalGeneratorEditor::ShowSignalTypeMenu.
    void ShowShapeMenu(NOnClickParams* params);
    // Acts on the signal-type menu's choice: a basic shape (OnShapeMenuItem), 100 "Presets" (the preset window),
    // 101 "Randomize" (settings mixed from stored presets); anything else does nothing.
    void OnSignalTypeChosen(int64_t chosen);
    // The shape menu's closed event: its result (-1 after a cancel) goes to OnSignalTypeChosen.
    void OnShapeMenuClosed(NOnNotifyParams* params);
    // Sets the shape value and the generator's shape position to the basic shape (0..15; others are
    // ignored), refreshes the shape control, recomputes, redraws and fires the change notification.
    void OnShapeMenuItem(int32_t shape);
    // The picture of a basic shape (54 x 25 pixels) in the style's shape colour, made on first use and kept;
    // null outside 0..15.
    NBitmap* GetShapePicture(int32_t shape);

    NSignalGenerator& Generator() noexcept { return generator.Get(); }

    // ---- Fields --------------------------------------------------------------------------------------------
    NContainer* normalPage = nullptr;
    NContainer* harmonicsPage = nullptr;
    NButton* normalButton = nullptr;
    NButton* harmonicsButton = nullptr;
    // The faces of the two mode buttons, read from the embedded pictures: a wave and a row of harmonic bars,
    // drawn in the style colour.
    NAlphaMask modePictures[2];
    NButton* conversionButton = nullptr;
    NSignalGeneratorHolder generator;
    // The presets of kind "NSignalGenerator" for the edited generator, with "Random" and the preset button row
    // in the editor's caption.
    NPresetManagerT<NSignalGenerator> presets;
    // Shape, custom-shape depth, step depth, smoothness; null until created.
    NControlValue* valueControls[4] = {nullptr, nullptr, nullptr, nullptr};
    NValueStepDouble shapeValue;
    NValuePercents envelopeDepthValue;
    NValuePercents stepDepthValue;
    NValuePercents smoothnessValue;
    NBarGraphFloat64 amplitudeGraph;
    NBarGraphFloat64 phaseGraph;
    NGraphEditor* amplitudeEditor = nullptr;
    NGraphEditor* phaseEditor = nullptr;
    NAxisRendererList harmonicAxis;
    NSignalGeneratorViewer* viewer = nullptr;
    NButton* advancedButton = nullptr;
    NControlValue* countControl = nullptr;
    // Also known as NSignalGeneratorEditor::ShapePictures.
    std::unique_ptr<NBitmap> shapePictures[NSignalGenerator::WaveShapeCount];
    // Also known as NSignalGeneratorEditor::SignalTypeMenu (always owned: OwnsSignalTypeMenu).
    std::unique_ptr<NMenu> shapeMenu;

private:
    // The Normal page's four value groups, in the grid when one is given.
    void AddShapeControl(NControl* owner, int32_t kind, NLayoutGrid* grid);
    void AddCustomShapeControls(NControl* owner, int32_t kind, NLayoutGrid* grid);
    void AddSmoothnessControl(NControl* owner, int32_t kind, NLayoutGrid* grid);
    void AddStepControls(NControl* owner, int32_t kind, NLayoutGrid* grid);
    // The tracker or value button of a value with its label in front; null for another kind.
    NControlValue* CreateLabelledValueControl(NControl* owner, int32_t kind, NValue* value, const NString& id,
                                              const char* label);
    // An "Edit" button in the grid.
    NButton* AddEditButton(NControl* owner, NLayoutGrid* grid);
    // Recomputes, redraws and fires the change notification after a mode change.
    void FinishModeChange();
    // Builds the count value and the two graph editors of the Harmonics page.
    void BuildHarmonicsPage();
    void BuildGraphEditor(NGraphEditor*& editor, NBarGraphFloat64& graph, float* values);
};

// Registers "signalgeneratoreditor" with the control definition loader.
void RegisterSignalGeneratorEditorCreators();
// Makes the plug-in's full randomization mix each signal shape from the signal-shape presets
// (SetShapeRandomizer); a shape stays as it is when fewer than two presets can be mixed.
void InstallSignalShapeRandomizer();
