#include "shapes/gui/NSignalGeneratorEditorAdvanced.h"

#include "audio/files/NAudioSample.h"
#include "controls/buttons/NButton.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "shapes/NSignalGenerator.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "values/units/NValueUnits.h"

namespace {

NSharedContent SignalGeneratorEditorAdvancedLabel(const NString& text) {
    return NContentData::CreateSharedFromString(text, 24);
}

// A framed panel of the window's container in a new top layout.
NPanel* SignalGeneratorEditorAdvancedPanel(NControl* container, const NString& id, const char* caption,
                                           const char* help) {
    NLayoutTop* top = new NLayoutTop(container);
    NPanel* panel = new NPanel(container, id, true);
    panel->SetCaption(TranslateText(NString(caption)), NCaptionType::Normal);
    panel->SetHelp(TranslateText(NString(help)));
    top->AddControl(panel);
    return panel;
}

}  // namespace

NSignalGeneratorEditorAdvanced::NSignalGeneratorEditorAdvanced(NSignalGenerator* edited)
    : NWindow(nullptr, u"AdvancedShapeEditor") {
    NWindow::InitializeWindow(this, nullptr, TranslateText(NString("Advanced settings")), true, 0, 0, 1, 1, 0);
    generator = edited;
    minimalClientWidth = 300;
    SetFlag(NControlFlag::SaveSubControlState, false);
    buttons = NControl::AddOkCancelButtons(this, false);

    NLayoutTop* top = new NLayoutTop(this);
    NContainer* container = new NContainer(this, u"Container");
    top->AddControl(container);

    NSignalGenerator& g = *generator;
    customSamplePanel = SignalGeneratorEditorAdvancedPanel(
        container, u"CustomSample", "Custom sample",
        "<name>Custom sample panel</name> contains paramters of the custom sample you can load and mix with the "
        "other sources.");
    const NString depth = TranslateText(NString("Depth"));
    AddTracker(customSamplePanel, u"Depth", &depth, &g.Depth, 0.0, 1.0, false);
    customSamplePanel->SetContentEnabled(g.HasCustomSample);
    loadButton =
        new NCaptionButton(u"Load", NContentData::CreateSharedFromString(TranslateText(NString("Load sample")), 24));
    customSamplePanel->AddCaptionButton(loadButton);
    NEventBase::ConnectMember(&loadButton->OnCaptionButtonClick, this, &NSignalGeneratorEditorAdvanced::OnLoadSample);

    NPanel* shape = SignalGeneratorEditorAdvancedPanel(
        container, u"Shape", "Shape", "<name>Shape panel</name> contains paramters modifying shape of the signal.");
    struct Row {
        const char* id;
        const char* label;
        double* field;
        double min;
        bool degrees;
    };
    const Row rows[] = {{"Phase", "Phase", &g.Operations.Phase, -1.0, true},
                        {"Skew", "Skew", &g.Operations.Skew, -1.0, false},
                        {"FullSkew", "Full skew", &g.Operations.FullSkew, -1.0, false},
                        {"Halve", "Halve", &g.Operations.Halve, -1.0, false}};
    for (const Row& row : rows) {
        const NString label = TranslateText(NString(row.label));
        AddTracker(shape, NString(row.id), &label, row.field, row.min, 1.0, row.degrees);
    }

    NPanel* harmonics = SignalGeneratorEditorAdvancedPanel(
        container, u"Harmonics", "Harmonics",
        "<name>Harmonics panel</name> lets you add separate harmonics of the original signal.");
    NLayoutGrid* grid = new NLayoutGrid(harmonics, 3, 0);
    for (int32_t n = 2; n <= 8; ++n) {
        NString number;
        NString::FromInteger(number, n, 10);
        AddTracker(harmonics, number, &number, &g.Operations.Harmonic[n - 2], -1.0, 1.0, false);
        NControl* phase = AddTracker(harmonics, NString("phase") + number, nullptr, &g.Operations.HarmonicPhase[n - 2],
                                     0.0, 1.0, true);
        grid->AddControl(phase);
    }

    // The two drawn transformations side by side in the rest of the window.
    NLayoutHorizontal* transformations = new NLayoutHorizontal(this);
    transformEditor = AddTransformEditor(
        u"Transform", "Shape transformation",
        "<name>Shape transformation graph</name> lets you perform arbitrary modification on the graph shape. The Y "
        "axis says which position of the source signal each position of the target takes.",
        g.Operations.Transform, g.Operations.TransformEnable, transformButton);
    transformations->AddControl(transformEditor);
    amplitudeTransformEditor = AddTransformEditor(
        u"AmplitudeTransform", "Amplitude transformation",
        "<name>Amplitude transformation graph</name> lets you perform arbitrary modification on the graph amplitude. "
        "X is the incoming value, Y the resulting one.",
        g.Operations.AmplitudeTransform, g.Operations.AmplitudeTransformEnable, amplitudeTransformButton);
    transformations->AddControl(amplitudeTransformEditor);
    OnEnableChange(nullptr);
}

NEnvelopeEditorControl* NSignalGeneratorEditorAdvanced::AddTransformEditor(const NString& id, const char* caption,
                                                                           const char* help, NEnvelope& envelope,
                                                                           bool& enabled, NCaptionButton*& button) {
    auto* editor = new NEnvelopeEditorControl(this, id, &envelope);
    // A recomputation on another thread (automation) reads the points while the editor changes them.
    editor->graph.lock = &generator->Lock;
    editor->SetCaption(TranslateText(NString(caption)), NCaptionType::Small);
    editor->SetHelp(TranslateText(NString(help)));
    NEventBase::ConnectNamedMember(&editor->changed, &changed, &NEventBase::Forward<NOnNotifyParams>);
    button = new NCaptionButton(u"Enabled",
                                NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(NStdIcon::Enable), 24), true,
                                NValueLink<bool>(&enabled));
    editor->InsertCaptionButton(editor->captionButtons.Count(), button);  // owned by the editor
    NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &NSignalGeneratorEditorAdvanced::OnEnableChange);
    return editor;
}

void NSignalGeneratorEditorAdvanced::OnEnableChange(NOnItemParams<NCaptionButton*>* params) {
    // The editors' contents count as disabled while their transform is off; each editor keeps its own
    // state, and its caption's enable button stays live.
    transformEditor->SetContentEnabled(generator->Operations.TransformEnable);
    amplitudeTransformEditor->SetContentEnabled(generator->Operations.AmplitudeTransformEnable);
    transformEditor->Refresh();
    amplitudeTransformEditor->Refresh();
    // Unannounced, the switch never reaches the editor: its wave table, and the sound, would keep the old
    // transform.
    if (params != nullptr) NotifyChanged();
}

NControl* NSignalGeneratorEditorAdvanced::AddTracker(NControl* panel, const NString& id, const NString* label,
                                                     double* field, double min, double max, bool degrees) {
    NOwnerPointer<NValue> value;
    if (degrees) {
        auto v = NMakeOwned<NValueDegreesFrom01>(NValueLink<double>(field), min, max);
        v->defaultValue = 0.0;
        value = std::move(v);
    } else {
        auto v = NMakeOwned<NValuePercents>(NValueLink<double>(field), min, max);
        v->defaultValue = 0.0;
        value = std::move(v);
    }
    NTracker* tracker = new NTracker(panel, id, std::move(value));
    if (label != nullptr) NControl::AddLabel(panel, SignalGeneratorEditorAdvancedLabel(*label), tracker);
    NEventBase::ConnectNamedMember(&tracker->changed, &changed, &NEventBase::Forward<NOnNotifyParams>);
    return tracker;
}

NSignalGeneratorEditorAdvanced::SampleFileChooser NSignalGeneratorEditorAdvanced::sampleFileChooser =
    &NFileDialog::ChooseAudioFile;

void NSignalGeneratorEditorAdvanced::OnLoadSample(NOnItemParams<NCaptionButton*>*) {
    NString path;
    // A folder the dialog cannot list fails it with an NException: shown in the error box, as a failed load is.
    try {
        if (sampleFileChooser == nullptr ||
            !sampleFileChooser(this, TranslateText(NString("Load custom sample")),
                               TranslateText(NString("Audio files")), NString("wav;mp3;flac"), path))
            return;
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), this, NString());
        return;
    }
    LoadSampleFile(path);
}

template <class Load>
void NSignalGeneratorEditorAdvanced::TakeSample(const Load& load) {
    try {
        load();
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), this, NString());
        return;
    }
    generator->ComputeWaveTable();
    customSamplePanel->SetContentEnabled(true);
    Refresh();
    NotifyChanged();
}

void NSignalGeneratorEditorAdvanced::LoadSample(const NAudioSample& sample) {
    TakeSample([&] { generator->LoadCustomWaveFromSample(sample); });
}

void NSignalGeneratorEditorAdvanced::LoadSampleFile(const NString& path) {
    TakeSample([&] {
        NAudioSample sample;
        sample.LoadFile(path);
        generator->LoadCustomWaveFromSample(sample);
    });
}
