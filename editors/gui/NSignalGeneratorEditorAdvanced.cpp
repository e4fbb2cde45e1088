#include "editors/gui/NSignalGeneratorEditorAdvanced.h"

#include "audio/files/NAudioSample.h"
#include "controls/buttons/NButton.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "editors/NSignalGenerator.h"
#include "gui/NCaptionButton.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "values/NValueUnits.h"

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

// The panel's contents follow the mark: its sub-controls (and the labels chained to them) are enabled
// exactly while it is on; the panel and its caption buttons stay usable.
void SignalGeneratorEditorAdvancedContentEnabled(NControl* panel, bool on) {
    for (NControl* child : panel->children)
        if (child->GetFlag(NControlFlag::Enabled) != on) child->SetEnabled(on);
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
    SignalGeneratorEditorAdvancedContentEnabled(customSamplePanel, g.HasCustomSample);
    loadButton =
        new NCaptionButton(u"Load", NContentData::CreateSharedFromString(TranslateText(NString("Load sample")), 24));
    customSamplePanel->InsertCaptionButton(customSamplePanel->captionButtons.Count(), loadButton);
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
    if (sampleFileChooser == nullptr ||
        !sampleFileChooser(this, TranslateText(NString("Load custom sample")), TranslateText(NString("Audio files")),
                           NString("wav;mp3;flac"), path))
        return;
    LoadSampleFile(path);
}

template <class Load>
void NSignalGeneratorEditorAdvanced::TakeSample(const Load& load) {
    try {
        load();
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), this,
                                        TranslateText(NString("Error")));
        return;
    }
    generator->ComputeWaveTable();
    SignalGeneratorEditorAdvancedContentEnabled(customSamplePanel, true);
    Refresh();
    PostChanged();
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
