#include "editor/frame/NAdapterEditorFrame.h"

#include <memory>

#include "core/NException.h"
#include "editor/frame/NAdapterParameterPanel.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/layout/NLayoutSide.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/gui/NAudioPluginEditor.h"

namespace {

// Data-table keys of the controls' index and of the editor window's events object.
constexpr int32_t adapterEditorIndexKey = 0;
constexpr int32_t adapterEditorEventsKey = NSystemDataKey('A', 'E', 'E', 'V');

NString AdapterEditorDocumentation(const char* key) {
    const NAdapterEditorSeams& seams = AdapterEditorSeams();
    return seams.documentation ? seams.documentation(NString(key)) : NString();
}

NContainer* AdapterEditorContainer(NControl* parent, const char* id) {
    return new NContainer(parent, NString(id));  // owned by parent
}

// The contents of a new editor root: the adapter's generic editor.
void AdapterEditorContents(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    if (NControl* root = GetPluginEditor(adapter)) adapter.CreateEditor(root);
}

}  // namespace

NAdapterEditorSeams& AdapterEditorSeams() {
    // Installed with the seams, before the first editor opens: the root of an adapter without an editor
    // of its own would stay empty.
    static const bool contentsInstalled =
        (NAudioEffectPluginToAudioPluginAdapter::SetEditorContentsFunction(&AdapterEditorContents), true);
    (void)contentsInstalled;
    static NAdapterEditorSeams seams;
    return seams;
}

// ---- Control index ------------------------------------------------------------------------------------

void NEditorControlIndex::Set(NControl* control, int32_t index) {
    control->systemData.Attach(adapterEditorIndexKey, new NEditorControlIndex(index), true);
}

int32_t NEditorControlIndex::Of(const NControl* control) {
    if (control == nullptr) return -1;
    const auto* held =
        dynamic_cast<const NEditorControlIndex*>(static_cast<NObject*>(control->systemData.Get(adapterEditorIndexKey)));
    return held != nullptr ? held->index : -1;
}

// ---- Events -------------------------------------------------------------------------------------------

NAdapterEditorEvents& NAdapterEditorEvents::Of(NControl* window, NAudioEffectPluginToAudioPluginAdapter& adapter) {
    auto* held =
        dynamic_cast<NAdapterEditorEvents*>(static_cast<NObject*>(window->systemData.Get(adapterEditorEventsKey)));
    if (held != nullptr && &held->adapter_ == &adapter) return *held;
    auto made = std::make_unique<NAdapterEditorEvents>(adapter);
    NAdapterEditorEvents* events = made.get();
    if (!window->systemData.Attach(adapterEditorEventsKey, made.release(), true))
        throw NException(NString(), NString("The editor's events could not be attached."));
    return *events;
}

void NAdapterEditorEvents::OnBypass(NOnItemParams<NCaptionButton*>* params) {
    NCaptionButton* button = params != nullptr ? params->item : nullptr;
    if (button == nullptr) return;
    adapter_.SetBypass(button->IsSwitched());
    // The host hears of the new state when it listens (the VST3 adapter reports it as automation).
    if (NAudioPluginAdapter* host = adapter_.Adapter()) host->SendBypassAutomation();
}

void ShowAdapterBypass(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    NCaptionButton* button = adapter.bypassButton;
    const bool on = adapter.Bypass();
    if (button == nullptr || button->IsSwitched() == on) return;
    button->SetSwitched(on);
    if (NAdapterEditorView* editor = adapter.EditorView()) editor->Invalidate();
}

// ---- The adapter's editor -------------------------------------------------------------------------------

NControl* NAudioEffectPluginToAudioPluginAdapter::CreateEditorFrame(NControl* window) {
    const NAdapterEditorSeams& seams = AdapterEditorSeams();
    NAdapterEditorEvents& events = NAdapterEditorEvents::Of(window, *this);
    window->SetCaption(productName, NCaptionType::Normal);

    if (seams.addPresetCaptionButtons) {
        NCaptionButton* presets = seams.addPresetCaptionButtons(*this, window);
        if (presets != nullptr) presets->help = AdapterEditorDocumentation("FPresets");
    }
    NControl* content = seams.createActivePresetsEditor ? seams.createActivePresetsEditor(*this, window) : nullptr;

    // The flag is atomic (the audio thread reads it), so the button keeps a copy of its own, brought in line
    // at each tick (ShowAdapterBypass).
    auto bypass = std::make_unique<NCaptionButton>(
        NString("Bypass"), NContentData::CreateSharedFromString(TranslateText(NString("Bypass")), 24), true);
    bypass->SetSwitched(Bypass());
    bypassButton = bypass.get();
    window->InsertCaptionButton(window->captionButtons.Count(), bypass.release());  // owned by the window
    NEventBase::ConnectMember(&bypassButton->OnCaptionButtonClick, &events, &NAdapterEditorEvents::OnBypass);
    return content != nullptr ? content : window;
}

void NAudioEffectPluginToAudioPluginAdapter::CreateEditor(NControl* window) {
    Guard("NAudioEffectPluginToAudioPluginAdapter::CreateEditor", [&] {
        const NAdapterEditorSeams& seams = AdapterEditorSeams();
        NControl* parent = CreateEditorFrame(window);

        userControls = AdapterEditorContainer(parent, "UserControls");
        (new NLayoutTop(parent))->AddControl(userControls);

        NContainer* parameters = AdapterEditorContainer(parent, "PluginParametersContainer");
        parent->SetClientControl(parameters);
        if (seams.createParameterPanel) {
            if (NControl* panel = seams.createParameterPanel(*this, parameters)) parameters->SetClientControl(panel);
        } else {
            // The effect's own panel; it takes the effect once its controls exist.
            auto* panel = new PluginParametersExt(*this, parameters, NString("MainPluginParameters"), false);
            parameters->SetClientControl(panel);
            panel->UpdateParameterControls(EffectHost());
            panel->effect = Effect();
        }

        NContainer* multiParameters = AdapterEditorContainer(parameters, "MultiParameters");
        (new NLayoutBottom(parameters))->AddControl(multiParameters);
        if (seams.createMultiParameterButtons) seams.createMultiParameterButtons(*this, multiParameters);

        NContainer* lfos = AdapterEditorContainer(parameters, "LFOs");
        (new NLayoutBottom(parameters))->AddControl(lfos);
        if (seams.createModulatorButtons) seams.createModulatorButtons(*this, lfos);

        for (AutomationAdapter* parameter : Parameters())
            if (parameter != nullptr) parameter->ConnectEditor();
    });
}
