#include "shapes/gui/NSignalGeneratorEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "gui/content/NContentData.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NStyleTypes.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"
#include "shapes/gui/NSignalGeneratorModePictures.h"
#include "shapes/gui/NSignalGeneratorViewer.h"
#include "shapes/gui/NStepSequencerEditor.h"
#include "gui/control/NXmlLoader.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "plugin/NPlugin.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace {

// The signal-type menu's entries after the basic shapes (0..15).
constexpr int64_t SignalGeneratorEditorPresetsEntry = 100;
constexpr int64_t SignalGeneratorEditorRandomizeEntry = 101;

constexpr int32_t SignalGeneratorEditorHarmonicCountDefault = 16;

// The shape value's display text: the two neighbouring basic shapes with their shares.
// Also known as FormatShapeValueText.
void SignalGeneratorEditorShapeText(NString& out, NValue& value, const NString& in) {
    auto& shape = static_cast<NValueStepDouble&>(value);
    if (!in.IsEmpty()) {
        double position = 0.0;
        if (ParseSignalGeneratorShapeText(in, position)) shape.Set(position);
    }
    out = FormatSignalGeneratorShapeText(shape.Get());
}

NSharedContent SignalGeneratorEditorText(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text)), 24);
}

}  // namespace

NSignalGeneratorEditor::NSignalGeneratorEditor(NControl* parentControl, const NString& controlId)
    : NSignalGeneratorEditor(parentControl, controlId, NSignalGeneratorHolder(), 0, 0) {}

NSignalGeneratorEditor::NSignalGeneratorEditor(NControl* parentControl, const NString& controlId,
                                               const NSignalGeneratorHolder& holder, int32_t kind, int32_t layoutChoice)
    : NControl(parentControl, controlId),
      generator(holder),
      shapeValue(NValueLink<double>(-1.0), 0.0, 15.0),
      envelopeDepthValue(NValueLink<double>(0.0), 0.0, 1.0),
      stepDepthValue(NValueLink<double>(0.0), 0.0, 1.0),
      smoothnessValue(NValueLink<double>(0.0), 0.0, 1.0) {
    NSignalGenerator& g = generator.Get();
    shapeValue.SetStep(0.01);
    shapeValue.increment = 0.01;
    shapeValue.maximalIncrement = 0.1;
    shapeValue.SetTextHook(&SignalGeneratorEditorShapeText);
    SetFlag(NControlFlag::TabStop, false);
    controlType = NControlType::Control;
    const bool compact = kind == 2 ? layoutChoice >= 0 : layoutChoice > 0;
    modePictures[0].LoadFromMemory(signalGeneratorWavePictureData, int32_t(sizeof signalGeneratorWavePictureData));
    modePictures[1].LoadFromMemory(signalGeneratorBarsPictureData, int32_t(sizeof signalGeneratorBarsPictureData));

    // Left column: Normal mode, conversion, Harmonics mode.
    NLayoutLeft* column = new NLayoutLeft(this);
    normalButton =
        new NButton(this, u"ModeNormal", NContentData::CreateSharedWithTextAndMask(NString(), &modePictures[0], 1, 0));
    normalButton->SetHelp(TranslateText(
        NString("<name>Shape button</name> lets you edit shape of the oscillator. Use it for low-frequency "
                "oscillators, whose shape matters more than their spectrum.")));
    normalButton->buttonFlags |= NButton::Switchable;
    normalButton->SetUserValue(0);
    NEventBase::ConnectMember(&normalButton->changed, this, &NSignalGeneratorEditor::OnModeButton);
    column->AddControl(normalButton);
    conversionButton = new NButton(this, u"ModeNormal",
                                   NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(NStdIcon::Down), 0));
    conversionButton->SetHelp(TranslateText(
        NString("<name><img icon=down> button</name> converts current shape into harmonic-based representation. "
                "The number of harmonics is limited, so the result is not perfect.")));
    conversionButton->layoutRatioY = 0;
    NEventBase::ConnectMember(&conversionButton->clickEvent, this, &NSignalGeneratorEditor::OnConvertToHarmonics);
    column->AddControl(conversionButton);
    harmonicsButton =
        new NButton(this, u"ModeNormal", NContentData::CreateSharedWithTextAndMask(NString(), &modePictures[1], 1, 0));
    harmonicsButton->SetHelp(TranslateText(
        NString("<name>Harmonics button</name> lets you edit levels and phases of individual harmonics. Use it for "
                "high-frequency oscillators, whose spectrum matters more than their shape.")));
    harmonicsButton->buttonFlags |= NButton::Switchable;
    harmonicsButton->SetUserValue(1);
    NEventBase::ConnectMember(&harmonicsButton->changed, this, &NSignalGeneratorEditor::OnModeButton);
    column->AddControl(harmonicsButton);

    // Pages, one per mode.
    NLayoutSwitch* pages = new NLayoutSwitch(this);
    normalPage = new NContainer(this, u"ModeNormal");
    harmonicsPage = new NContainer(this, u"ModeHarmonics");
    pages->AddControl(normalPage);
    pages->AddControl(harmonicsPage);

    // Normal page: the value controls over the viewer.
    NLayoutTop* top = new NLayoutTop(normalPage);
    NContainer* trackers = new NContainer(normalPage, u"Trackers");
    top->AddControl(trackers);
    NLayoutRight* right = new NLayoutRight(trackers);
    {
        // The host's automation writes the settings on its own thread under the generator's lock; read
        // without it, the two threads race on them (undefined behaviour).
        NSynchronizerHolder fields(&g.Lock);
        shapeValue.Set(g.value);
        envelopeDepthValue.Set(g.EnvelopeDepth);
        stepDepthValue.Set(g.StepDepth);
        smoothnessValue.Set(g.Smoothness);
    }
    NLayoutGrid* grid = new NLayoutGrid(trackers, compact ? 5 : 3, 0);
    if (compact) {
        AddShapeControl(trackers, kind, nullptr);
        AddCustomShapeControls(trackers, kind, grid);
        AddSmoothnessControl(trackers, kind, nullptr);
        AddStepControls(trackers, kind, grid);
    } else {
        AddShapeControl(trackers, kind, grid);
        AddCustomShapeControls(trackers, kind, grid);
        AddStepControls(trackers, kind, grid);
        AddSmoothnessControl(trackers, kind, grid);
    }
    advancedButton = new NButton(trackers, u"Advanced", SignalGeneratorEditorText("Advanced"));
    NEventBase::ConnectMember(&advancedButton->clickEvent, this, &NSignalGeneratorEditor::OnAdvanced);
    right->AddControl(advancedButton);

    viewer = new NSignalGeneratorViewer(normalPage, u"Viewer", NSignalGeneratorHolder(g), &g.Operations.Phase);
    normalPage->SetClientControl(viewer);
    NEventBase::ConnectMember(&viewer->changed, this, &NSignalGeneratorEditor::OnMainValuesChange);
    NEventBase::ConnectMember(&viewer->rightClick, this, &NSignalGeneratorEditor::ShowShapeMenu);

    BuildHarmonicsPage();
    UpdateHarmonicAxis();

    presets.Kind = NString(NSignalGenerator::PresetKind);
    presets.Target = &g;
    presets.CurrentPresetIndex = g.CurrentPresetIndex;
    presets.CreateRandomButton(this);
    presets.CreatePresetButtons(this, true, false);
    NEventBase::ConnectMember(&presets.OnPresetChange, this, &NSignalGeneratorEditor::OnPresetChange);
}

NSignalGeneratorEditor::~NSignalGeneratorEditor() {
    if (shapeMenu) {
        // A menu closed while it goes must not report to this half-destroyed editor.
        shapeMenu->closed.RemoveTarget(this);
        shapeMenu.reset();
    }
    auto hold = LockExclusive();
    DeleteChildren(0);
}

NBitmap* NSignalGeneratorEditor::GetShapePicture(int32_t shape) {
    if (shape < 0 || shape >= NSignalGenerator::WaveShapeCount) return nullptr;
    if (!shapePictures[shape]) {
        constexpr int32_t width = 54, height = 25, middle = 12;
        auto picture = std::make_unique<NBitmap>(NVector2DT<int>{width, height}, true);
        // The style's shape colour, of the menu the picture is shown in when there is one, so that the
        // pictures stay readable on dark styles as on light ones.
        NControl* shownIn = shapeMenu != nullptr ? static_cast<NControl*>(shapeMenu.get()) : this;
        NDrawerUsingStyle<NDrawerToNBitmap> drawer(picture.get(), shownIn->GetStyle(), shownIn, NVisualState::Enabled,
                                                   0, false);
        const NColor colour = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
        drawer.FillRectangle({0, 0, width - 1, height - 1}, NColor{colour.blue, colour.green, colour.red, 0},
                             NColorOp::Copy);
        // The area between the middle row and the curve in the inverted colour, then the curve over it.
        const NColor inverted{uint8_t(255 - colour.blue), uint8_t(255 - colour.green), uint8_t(255 - colour.red),
                              colour.alpha};
        const float* wave = NSignalGenerator::WaveShape(shape);
        NVector2DT<double> points[width];
        for (int32_t x = 0; x < width; ++x) {
            const float v = 12.0f * wave[x * NSignalGenerator::TableSize / width];
            points[x] = {double(x), middle - double(v)};
            const int32_t end = middle - static_cast<int32_t>(v);
            drawer.MoveTo({x, std::min(middle, end)});
            drawer.LineTo({x, std::max(middle, end)}, inverted, NColorOp::Overlay);
        }
        const NColor line{colour.blue, colour.green, colour.red, 255};
        drawer.MoveToF(points[0]);
        for (int32_t x = 1; x < width; ++x) drawer.LineToF(points[x], line, NColorOp::Overlay);
        shapePictures[shape] = std::move(picture);
    }
    return shapePictures[shape].get();
}

void NSignalGeneratorEditor::ShowShapeMenu(NOnClickParams*) {
    if (shapeMenu) {
        // The previous menu goes first, without telling of its close: deleting a shown menu closes it, and
        // that close is no choice of the user's to act on.
        shapeMenu->closed.RemoveTarget(this);
        shapeMenu.reset();
    }
    shapeMenu = std::make_unique<NMenu>(this, u"SignalTypeMenu");
    {
        NSynchronizationObjectHolder hold = shapeMenu->LockExclusive();
        shapeMenu->columnCount = 2;
    }
    // Each shape as its name with its picture on the left; the picture stays the editor's.
    for (int32_t i = 0; i < NSignalGenerator::WaveShapeCount; ++i)
        shapeMenu->AddItem(std::make_unique<NMenuItem>(
            NContentData::CreateSharedWithTextAndBitmap(GetSignalGeneratorShapeNameConstant(i), GetShapePicture(i),
                                                        NContentData::PictureLeft),
            uint64_t(i)));
    NMenu::AddSeparator(shapeMenu.get());
    NMenu::AddSeparator(shapeMenu.get());
    shapeMenu->AddItem(NMenuItem::CreateWithIconAndInfo(TranslateText(NString("Presets")),
                                                        TranslateText(NString("Shows preset manager window.")),
                                                        int32_t(NStdIcon::Process), SignalGeneratorEditorPresetsEntry));
    shapeMenu->AddItem(NMenuItem::CreateWithIconAndInfo(
        TranslateText(NString("Randomize")), TranslateText(NString("Generates random settings using presets.")),
        int32_t(NStdIcon::Process), SignalGeneratorEditorRandomizeEntry));
    // Modeless, as the other pop-up menus: no modal loop runs inside the host while the menu is open; the
    // choice comes with the menu's closed event.
    NEventBase::ConnectMember(&shapeMenu->closed, this, &NSignalGeneratorEditor::OnShapeMenuClosed);
    shapeMenu->Show(this);
}

void NSignalGeneratorEditor::OnShapeMenuClosed(NOnNotifyParams*) {
    if (shapeMenu) OnSignalTypeChosen(static_cast<int64_t>(shapeMenu->resultValue));
}

void NSignalGeneratorEditor::OnSignalTypeChosen(int64_t chosen) {
    if (chosen == SignalGeneratorEditorPresetsEntry)
        presets.OpenPresetWindow(this);
    else if (chosen == SignalGeneratorEditorRandomizeEntry)
        presets.GenerateRandomSettings();
    else if (chosen >= 0 && chosen < SignalGeneratorEditorPresetsEntry)
        OnShapeMenuItem(static_cast<int32_t>(chosen));
}

void NSignalGeneratorEditor::OnShapeMenuItem(int32_t shape) {
    if (shape < 0 || shape >= NSignalGenerator::WaveShapeCount) return;
    shapeValue.Set(shape);
    {
        // The host's automation writes and reads the shape on its own thread under the generator's lock;
        // written without it, the two threads race on it (undefined behaviour).
        NSynchronizerHolder fields(&generator.Get().Lock);
        generator.Get().value = shapeValue.Get();
    }
    if (valueControls[0] != nullptr) valueControls[0]->Actualise();
    generator.Get().ComputeWaveTable();
    Invalidate();
    NotifyChanged();
}

void NSignalGeneratorEditor::BuildHarmonicsPage() {
    NSignalGenerator& g = generator.Get();
    auto count =
        NMakeOwned<NValueNumber<int, int, 1, 0>>(NValueLink<int>(&g.HarmonicsCount), 1, NSignalGenerator::MaxHarmonics);
    count->defaultValue = SignalGeneratorEditorHarmonicCountDefault;
    countControl = new NTracker(harmonicsPage, u"Count", std::move(count));
    countControl->layoutRatioY = 0;
    NControl::AddLabel(harmonicsPage, SignalGeneratorEditorText("Count"), countControl);
    NEventBase::ConnectMember(&countControl->changed, this, &NSignalGeneratorEditor::OnHarmonicCountChange);

    NLayoutVertical* graphs = new NLayoutVertical(harmonicsPage);
    BuildGraphEditor(amplitudeEditor, amplitudeGraph, g.HarmonicsX);
    graphs->AddControl(amplitudeEditor);
    BuildGraphEditor(phaseEditor, phaseGraph, g.HarmonicsY);
    graphs->AddControl(phaseEditor);
}

void NSignalGeneratorEditor::BuildGraphEditor(NGraphEditor*& editor, NBarGraphFloat64& graph, float* values) {
    editor = new NGraphEditor(harmonicsPage, u"Magnitudes");
    editor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY | NGraphEditor::BottomAxis, false);
    editor->controlType = NControlType::NoBackground;
    graph.values = values;
    graph.count = &generator.Get().HarmonicsCount;
    // The generator itself has no change callbacks to register with: inside the editor its harmonics change
    // only through these bar graphs, so their change stands for the generator's.
    NEventBase::ConnectMember(&graph.changed, this, &NSignalGeneratorEditor::OnGeneratorChange);
    editor->AddGraph(&graph, true);
}

NControlValue* NSignalGeneratorEditor::CreateLabelledValueControl(NControl* owner, int32_t kind, NValue* value,
                                                                  const NString& controlId, const char* label) {
    NControlValue* control = nullptr;
    if (kind == 0 || kind == 1)
        control = new NTracker(owner, controlId, value, false);
    else if (kind == 2)
        control = new NValueButton(owner, controlId, value, false);
    else
        return nullptr;
    NControl::AddLabel(owner, SignalGeneratorEditorText(label), control);
    NEventBase::ConnectMember(&control->changed, this, &NSignalGeneratorEditor::OnMainValuesChange);
    return control;
}

NButton* NSignalGeneratorEditor::AddEditButton(NControl* owner, NLayoutGrid* grid) {
    NButton* edit = new NButton(owner, u"edit", SignalGeneratorEditorText("Edit"));
    edit->layoutRatioX = 0;
    if (grid != nullptr) grid->AddControl(edit);
    return edit;
}

void NSignalGeneratorEditor::AddShapeControl(NControl* owner, int32_t kind, NLayoutGrid* grid) {
    NControlValue* control = CreateLabelledValueControl(owner, kind, &shapeValue, u"Shape", "Main shape");
    valueControls[0] = control;
    if (control == nullptr) return;
    control->SetValueFlags(NControlValue::TextEntryEnabled, false);
    if (auto* tracker = dynamic_cast<NTracker*>(control)) tracker->SetValueTextArea(false);
    if (grid != nullptr) grid->SetControlSpan(control, 2, true);
}

void NSignalGeneratorEditor::AddCustomShapeControls(NControl* owner, int32_t kind, NLayoutGrid* grid) {
    valueControls[1] = CreateLabelledValueControl(owner, kind, &envelopeDepthValue, u"EnvelopeDepth", "Custom shape");
    NButton* edit = AddEditButton(owner, grid);
    NEventBase::ConnectMember(&edit->clickEvent, this, &NSignalGeneratorEditor::OnEditCustomShape);
}

void NSignalGeneratorEditor::AddSmoothnessControl(NControl* owner, int32_t kind, NLayoutGrid* grid) {
    valueControls[3] = CreateLabelledValueControl(owner, kind, &smoothnessValue, u"Smoothness", "Smoothness");
    if (valueControls[3] != nullptr && grid != nullptr) grid->SetControlSpan(valueControls[3], 2, true);
}

void NSignalGeneratorEditor::AddStepControls(NControl* owner, int32_t kind, NLayoutGrid* grid) {
    valueControls[2] = CreateLabelledValueControl(owner, kind, &stepDepthValue, u"StepDepth", "Step sequencer");
    NButton* edit = AddEditButton(owner, grid);
    NEventBase::ConnectMember(&edit->clickEvent, this, &NSignalGeneratorEditor::OnStepSequencer);
}

void NSignalGeneratorEditor::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element != nullptr && element->HasAttribute("type")) {
        // The whole text names one of the basic shapes; anything else is a broken definition.
        const NString text = element->GetAttribute();
        int32_t shape = -1;
        for (int32_t i = 0; i < SignalGeneratorShapeCount && shape < 0; ++i)
            if (text.CompareNoCase(GetSignalGeneratorShapeName(i)) == 0) shape = i;
        if (shape < 0)
            NThrowGeneral(NFormatter(TranslateText(NString("Invalid caption type identifier to parse ({0}).")))
                              .AddString(text)
                              .GetResult());
        {
            // The host's automation writes and reads the shape on its own thread under the generator's lock;
            // written without it, the two threads race on it (undefined behaviour).
            NSynchronizerHolder fields(&generator.Get().Lock);
            generator.Get().value = shape;
        }
        shapeValue.Set(shape);
        generator.Get().ComputeWaveTable();
    }
}

void NSignalGeneratorEditor::UpdateLayout() {
    NControl::UpdateLayout();
    Actualise();
}

void NSignalGeneratorEditor::Actualise() {
    NSignalGenerator& g = generator.Get();
    Invalidate();
    {
        // The host's automation writes these settings on its own thread under the generator's lock; read
        // without it, the two threads race on them (undefined behaviour).
        NSynchronizerHolder fields(&g.Lock);
        shapeValue.Set(g.value);
        envelopeDepthValue.Set(g.EnvelopeDepth);
        stepDepthValue.Set(g.StepDepth);
        smoothnessValue.Set(g.Smoothness);
    }
    for (NControlValue* control : valueControls)
        if (control != nullptr) control->Actualise();
    // The harmonic count changes from outside too (a preset, a loaded state): without this its tracker
    // would show the count of before until something else redraws it.
    if (countControl != nullptr) countControl->Actualise();
    // The generator's index is the one the preset arrows step from: after settings loaded from outside (the
    // host's project, a modulator's preset) the manager would step from the preset shown before the load.
    presets.CurrentPresetIndex = g.CurrentPresetIndex;
    g.ComputeWaveTable();
    Invalidate();
    UpdateModeControls();
}

void NSignalGeneratorEditor::UpdateModeControls() {
    const int32_t mode = generator.Get().Mode;
    NButton* buttons[2] = {normalButton, harmonicsButton};
    NContainer* pages[2] = {normalPage, harmonicsPage};
    for (int32_t i = 0; i < 2; ++i) {
        if (buttons[i]->IsSwitched() != (mode == i)) buttons[i]->SetSwitched(mode == i);
        if (pages[i]->GetFlag(NControlFlag::Visible) != (mode == i)) pages[i]->SetVisible(mode == i);
    }
    const bool normal = mode == 0;
    if (conversionButton->GetFlag(NControlFlag::Enabled) != normal) conversionButton->SetEnabled(normal);
}

void NSignalGeneratorEditor::UpdateHarmonicAxis() {
    amplitudeEditor->bottomAxisRenderer = nullptr;
    phaseEditor->bottomAxisRenderer = nullptr;
    harmonicAxis.RemoveAll();
    const int32_t n = generator.Get().HarmonicsCount;
    for (int32_t i = 0; i <= n; ++i) {
        NString label;
        NString::FromInteger(label, i, 10);
        harmonicAxis.AddItem(label, n > 0 ? double(i) / n : 0.0);
    }
    amplitudeEditor->bottomAxisRenderer = &harmonicAxis;
    phaseEditor->bottomAxisRenderer = &harmonicAxis;
    Invalidate();
}

void NSignalGeneratorEditor::OnMainValuesChange(NOnNotifyParams*) {
    NSignalGenerator& g = generator.Get();
    {
        // The host's automation reads these settings on its own thread under the generator's lock; written
        // without it, the two threads race on them (undefined behaviour).
        NSynchronizerHolder fields(&g.Lock);
        g.value = shapeValue.Get();
        g.EnvelopeDepth = envelopeDepthValue.Get();
        g.StepDepth = stepDepthValue.Get();
        g.Smoothness = smoothnessValue.Get();
    }
    g.ComputeWaveTable();
    Invalidate();
    NotifyChanged();
}

void NSignalGeneratorEditor::OnGeneratorChange(NOnNotifyParams*) {
    // The bar graphs stand in for the generator's own change callbacks (above): without the recomputation
    // the wave picture and the sound would keep the harmonics of before the edit.
    generator.Get().ComputeWaveTable();
    Invalidate();
    NotifyChanged();
}

void NSignalGeneratorEditor::OnPresetChange(NOnNotifyParams*) {
    generator.Get().CurrentPresetIndex = presets.CurrentPresetIndex;
    Refresh();
    NotifyChanged();
}

void NSignalGeneratorEditor::FinishModeChange() {
    UpdateModeControls();
    Refresh();
    NotifyChanged();
}

void NSignalGeneratorEditor::OnModeButton(NOnNotifyParams* params) {
    // The mode is the one the pressed button carries, switched on or off.
    NSignalGenerator& g = generator.Get();
    const NControl* sender = params != nullptr ? dynamic_cast<const NControl*>(params->sender) : nullptr;
    g.Mode = sender != nullptr && sender->GetUserValue(0) == 1 ? 1 : 0;
    g.ComputeWaveTable();
    FinishModeChange();
}

void NSignalGeneratorEditor::OnConvertToHarmonics(NOnClickParams*) {
    generator.Get().ConvertToHarmonics();
    FinishModeChange();
}

void NSignalGeneratorEditor::OnHarmonicCountChange(NOnNotifyParams*) {
    generator.Get().ComputeWaveTable();
    UpdateHarmonicAxis();
    Invalidate();
    NotifyChanged();
}

void NSignalGeneratorEditor::OnAdvanced(NOnClickParams*) {
    NSignalGeneratorEditorAdvanced window(&generator.Get());
    NEventBase::ConnectMember(&window.changed, this, &NSignalGeneratorEditor::OnMainValuesChange);
    window.ShowModal(this);
}

void NSignalGeneratorEditor::OnEditCustomShape(NOnClickParams*) {
    NSignalGenerator& g = generator.Get();
    NEnvelopeEditor window(NString("signalenvelopeeditor"), TranslateText(NString("Edit signal shape")), g.Envelope);
    // A recomputation on another thread (automation) reads the points while the window changes them.
    window.graph.lock = &g.Lock;
    NEventBase::ConnectMember(&window.changed, this, &NSignalGeneratorEditor::OnMainValuesChange);
    if (window.ShowModal(this) == int32_t(NModalValue::Ok)) {
        g.ComputeWaveTable();
        Invalidate();
    }
}

void NSignalGeneratorEditor::OnStepSequencer(NOnClickParams*) {
    NSignalGenerator& g = generator.Get();
    NStepSequencerEditor window(NString("StepSequencerEditor"), TranslateText(NString("Step sequencer")),
                                &g.StepItemCount, g.StepItems, &g);
    NEventBase::ConnectMember(&window.changed, this, &NSignalGeneratorEditor::OnMainValuesChange);
    if (window.ShowModal(this) == int32_t(NModalValue::Ok)) {
        g.ComputeWaveTable();
        Invalidate();
    }
}

void NSignalGeneratorEditor::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Signal-generator editor")));
    info.SetAttribute(
        NString("control"),
        TranslateText(
            NString("Signal-generator is an incredible way to select a custom shape. Click the picture of the wave and "
                    "pick a predefined shape from the menu; the main shape tracker morphs between adjacent shapes. The "
                    "shape can be combined with a drawn envelope and with the step sequencer, smoothed, and further "
                    "transformed in the advanced settings, or built from individual harmonics.")));
}

bool NSignalGeneratorEditor::SaveState(NXMLItem* element) {
    NControl::SaveState(element);
    if (element != nullptr) generator.Get().SaveToXML(*element->GetOrAddSubItem("value"));
    return true;
}

void NSignalGeneratorEditor::LoadState(NXMLItem* element) {
    NControl::LoadState(element);
    if (element == nullptr) return;
    generator.Get().LoadFromXML(*element->GetOrAddSubItem("value"));
    generator.Get().ComputeWaveTable();
    presets.CurrentPresetIndex = generator.Get().CurrentPresetIndex;
}

void InstallSignalShapeRandomizer() {
    SetShapeRandomizer([](void* shapeModel) {
        auto& generator = *static_cast<NSignalGenerator*>(shapeModel);
        // The presets of the kind the signal-shape editor keeps, read from the file at each call.
        NPresetManagerT<NSignalGenerator> presets;
        presets.Kind = NString(NSignalGenerator::PresetKind);
        presets.Target = &generator;
        try {
            presets.GenerateRandomSettings();
        } catch (const NException&) {
            // A preset that cannot be mixed or applied leaves the shape as it was.
        }
    });
}

void RegisterSignalGeneratorEditorCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NSignalGeneratorEditor>>(NString("signalgeneratoreditor")));
}
