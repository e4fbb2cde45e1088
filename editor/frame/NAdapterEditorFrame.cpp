#include "editor/frame/NAdapterEditorFrame.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/NCaptionButton.h"
#include "gui/NContentData.h"
#include "gui/NControl.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "plugin/NAudioPlugin.h"
#include "values/NValueUnits.h"

namespace {

// Data-table keys of the controls' index and of the editor window's events object.
constexpr int32_t adapterEditorIndexKey = NSystemDataKey('E', 'I', 'D', 'X');
constexpr int32_t adapterEditorEventsKey = NSystemDataKey('A', 'E', 'E', 'V');

NString AdapterEditorDocumentation(const char* key) {
    const NAdapterEditorSeams& seams = AdapterEditorSeams();
    return seams.documentation ? seams.documentation(NString(key)) : NString();
}

NControl* AdapterEditorWindowOf(NControl* control) {
    return control->topWindow != nullptr ? control->topWindow : control;
}

NContainer* AdapterEditorContainer(NControl* parent, const char* id) {
    return new NContainer(parent, NString(id));  // owned by parent
}

// The pencil buttons of the rows.
NButton* AdapterEditorMenuButton(NControl* owner, int32_t index, const char* help) {
    auto* menu =
        new NButton(owner, NString("Menu"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Pencil), 0));
    menu->SetHelp(TranslateText(NString(help)));
    NEditorControlIndex::Set(menu, index);
    (new NLayoutRight(owner))->AddControl(menu);
    return menu;
}

// The slider value's text is the multiparameter's own (percent, or its first target's units).
struct AdapterEditorMultiParameterText : NObject {
    explicit AdapterEditorMultiParameterText(NMultiParameter& m) : multiParameter(m) {}
    NMultiParameter& multiParameter;
};

void AdapterEditorMultiParameterTextHook(NString& out, NValue& value, const NString& in) {
    auto* context = dynamic_cast<AdapterEditorMultiParameterText*>(value.tag.Object());
    out = context != nullptr ? context->multiParameter.KnobValueText(in) : in;
}

const char* const adapterEditorModulatorHelp =
    "<name>Modulator button</name> displays settings of the modulator. It also contains checkbox which you can use "
    "to enable or disable the modulator. Click on it using your right mouse button or use the <reference><img "
    "icon=pencil> button</reference> to display additional menu with learning capabilities - "
    "<reference>Learn</reference> activates the learning mode, <reference>Clear & learn</reference> also deletes all "
    "associated parameters and then activates the learning mode. After that every parameter you touch will be "
    "associated to the modulator including the range you moved. Learning mode is then stopped by clicking the "
    "modulator button.";
const char* const adapterEditorModulatorMenuHelp =
    "<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu. You can also use right "
    "mouse button. In smart learn mode the modulator does not work and rather records your actions. You can use "
    "every automatable parameter and use it normally. When you change a parameter, the plugin associates it with "
    "the modulator and also records the interval of values you set.<p><example>For example, to record a frequency "
    "slider and make a modulator control it from 1Hz to 10Hz, just enable the smart learn mode, click the slider the "
    "move it from 1Hz to 10Hz. Then disable the learning mode by clicking on the button.</example>";
const char* const adapterEditorMultiParameterHelp =
    "<name>Multiparameter button</name> displays settings of the multiparameter. Click on it using your right mouse "
    "button or use the <reference><img icon=pencil> button</reference> to display additional menu with learning "
    "capabilities - <reference>Learn</reference> activates the learning mode, <reference>Clear & learn</reference> "
    "also deletes all associated parameters and then activates the learning mode. After that every parameter you "
    "touch will be associated to the modulator including the range you moved. Learning mode is then stopped by "
    "clicking the modulator button.";
const char* const adapterEditorMultiParameterMenuHelp =
    "<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu. You can also use right "
    "mouse button. In smart learn mode the multiparameter does not work and rather records your actions. You can "
    "use every automatable parameter and use it normally. When you change a parameter, the plugin associates it "
    "with the multiparameter and also records the interval of values you set.<p><example>For example, to record a "
    "frequency slider and make a multiparameter control it from 1Hz to 10Hz, just enable the smart learn mode, "
    "click the slider the move it from 1Hz to 10Hz. Then disable the learning mode by clicking on the "
    "button.</example><p>The multiparameter menu also contains items for reordering - this can be useful for "
    "creating active-presets. Note that this feature can cause problems when the multiparameter controls other "
    "multiparameters, these associations won't be preserved.";

}  // namespace

NAdapterEditorSeams& AdapterEditorSeams() {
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

void NAdapterEditorEvents::Run(const NAdapterEditorSeams::IndexHandler& handler, NObject* sender) {
    auto* control = dynamic_cast<NControl*>(sender);
    const int32_t index = NEditorControlIndex::Of(control);
    if (handler && index >= 0) handler(adapter_, index, control);
}

void NAdapterEditorEvents::OnBypass(NOnItemParams<NCaptionButton*>* params) {
    NCaptionButton* button = params != nullptr ? params->item : nullptr;
    if (button == nullptr) return;
    adapter_.SetBypass(button->IsSwitched());
    // The host hears of the new state when it listens (the VST3 adapter reports it as automation).
    if (NAudioPluginAdapter* host = adapter_.Adapter()) host->SendBypassAutomation();
}

void NAdapterEditorEvents::OnModulatorClick(NOnClickParams* params) {
    Run(AdapterEditorSeams().onModulatorButtonClicked, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnModulatorMenu(NOnClickParams* params) {
    Run(AdapterEditorSeams().onModulatorMenuRequested, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnModulatorEnable(NOnNotifyParams* params) {
    Run(AdapterEditorSeams().onModulatorEnableChanged, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnModulatorsMenu(NOnClickParams*) {
    const NAdapterEditorSeams& seams = AdapterEditorSeams();
    if (seams.showModulatorsMenu) seams.showModulatorsMenu(adapter_);
}

void NAdapterEditorEvents::OnMultiParameterClick(NOnClickParams* params) {
    Run(AdapterEditorSeams().onMultiParameterButton, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnMultiParameterMenu(NOnClickParams* params) {
    Run(AdapterEditorSeams().onMultiParameterLearnButton, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnMultiParameterValue(NOnNotifyParams* params) {
    Run(AdapterEditorSeams().onMultiParameterValue, params != nullptr ? params->sender : nullptr);
}

void NAdapterEditorEvents::OnMultiParameterSwitch(NOnClickParams* params) {
    Run(AdapterEditorSeams().onMultiParameterSwitch, params != nullptr ? params->sender : nullptr);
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
        }

        NContainer* multiParameters = AdapterEditorContainer(parameters, "MultiParameters");
        (new NLayoutBottom(parameters))->AddControl(multiParameters);
        CreateMultiParameterButtons(multiParameters);

        NContainer* lfos = AdapterEditorContainer(parameters, "LFOs");
        (new NLayoutBottom(parameters))->AddControl(lfos);
        CreateModulatorButtons(lfos);

        for (AutomationAdapter* parameter : Parameters())
            if (parameter != nullptr) parameter->ConnectEditor();
    });
}

void NAudioEffectPluginToAudioPluginAdapter::CreateModulatorButtons(NControl* parent) {
    NAdapterEditorEvents& events = NAdapterEditorEvents::Of(AdapterEditorWindowOf(parent), *this);
    NLayout* row = nullptr;
    for (int32_t m = 0; m < ModulatorCount; ++m) {
        if (m % 8 == 0) row = new NLayoutTop(parent);
        NString number;
        NString::FromInteger(number, m, 10);
        auto* button = new NButton(parent, NString("lfo") + number);
        button->SetHelp(TranslateText(NString(adapterEditorModulatorHelp)));
        NEditorControlIndex::Set(button, m);
        NEventBase::ConnectMember(&button->clickEvent, &events, &NAdapterEditorEvents::OnModulatorClick);
        NEventBase::ConnectMember(&button->rightClick, &events, &NAdapterEditorEvents::OnModulatorMenu);
        modulatorButtons[m] = button;

        NButton* menu = AdapterEditorMenuButton(button, m, adapterEditorModulatorMenuHelp);
        NEventBase::ConnectMember(&menu->clickEvent, &events, &NAdapterEditorEvents::OnModulatorMenu);
        NEventBase::ConnectMember(&menu->rightClick, &events, &NAdapterEditorEvents::OnModulatorMenu);

        auto* enable = new NCheckBox(button, NString("enable") + number, NSharedContent(),
                                     NValueLink<int8_t>(reinterpret_cast<int8_t*>(&modulators[m].enabled.v.s.value)));
        enable->layoutRatioX = 0;
        enable->layoutRatioY = 100;
        NEditorControlIndex::Set(enable, m);
        NEventBase::ConnectMember(&enable->changed, &events, &NAdapterEditorEvents::OnModulatorEnable);
        (new NLayoutLeft(button))->AddControl(enable);

        row->AddControl(button);
    }
    auto* menu =
        new NButton(parent, NString("LFOMenu"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Process), 0));
    menu->SetHelp(
        TranslateText(NString("<name><img icon=process> button</name> displays additional menu containing "
                              "features for modulator presets and randomization.")));
    menu->layoutRatioX = 0;
    NEventBase::ConnectMember(&menu->clickEvent, &events, &NAdapterEditorEvents::OnModulatorsMenu);
    row->AddControl(menu);
    SetModulatorTitlesFunction(&UpdateModulatorButtonTitles);
    UpdateModulatorTitles();
}

void UpdateModulatorButtonTitles(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    NButton* const* modulatorButtons = adapter.modulatorButtons;
    const NLFO* modulators = adapter.modulators;
    for (int32_t m = 0; m < NAudioEffectPluginToAudioPluginAdapter::ModulatorCount; ++m) {
        NButton* button = modulatorButtons[m];
        if (button == nullptr) continue;
        NString number;
        NString::FromInteger(number, m + 1, 10);
        const bool recording = modulators[m].recording;
        NSharedContent face =
            NContentData::CreateSharedFromString(recording ? NString("REC") : NString("Modulator ") + number, 24);
        if (recording) face.Edit().font = 1;  // bold
        button->SetSharedContent(face);
    }
}

void NAudioEffectPluginToAudioPluginAdapter::CreateMultiParameterButtons(NControl* parent) {
    NAdapterEditorEvents& events = NAdapterEditorEvents::Of(AdapterEditorWindowOf(parent), *this);
    NSharedContent dim = NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Enable), 0);
    dim.Edit().pictureOpacity = 127;
    NSharedContent lit = NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Enable), 0);
    NLayout* column = nullptr;
    for (int32_t m = 0; m < MultiParameterCount; ++m) {
        if (m % 8 == 0) column = new NLayoutTop(parent);
        NString number;
        NString::FromInteger(number, m, 10);
        auto* button =
            new NButton(parent, NString("multiparam") + number, NContentData::CreateSharedFromString(NString(), 24));
        button->SetHelp(TranslateText(NString(adapterEditorMultiParameterHelp)));
        button->SetFlag(NControlFlag::IncludedInHelp, m == 0);
        NEditorControlIndex::Set(button, m);
        NEventBase::ConnectMember(&button->clickEvent, &events, &NAdapterEditorEvents::OnMultiParameterClick);
        NEventBase::ConnectMember(&button->rightClick, &events, &NAdapterEditorEvents::OnMultiParameterMenu);
        multiParameterButtons[m] = button;
        column->AddControl(button);

        NButton* menu = AdapterEditorMenuButton(button, m, adapterEditorMultiParameterMenuHelp);
        menu->controlType = NControlType::NoBackground;
        menu->SetFlag(NControlFlag::IncludedInHelp, m == 0);
        NEventBase::ConnectMember(&menu->clickEvent, &events, &NAdapterEditorEvents::OnMultiParameterMenu);
        NEventBase::ConnectMember(&menu->rightClick, &events, &NAdapterEditorEvents::OnMultiParameterMenu);

        NContainer* editors = AdapterEditorContainer(button, "Editors");
        (new NLayoutBottom(button))->AddControl(editors);

        NParameterInfo& value = multiParameters[m].value;
        auto* percents = new NValuePercents(NValueLink<double>(&value.v.f.value), 0.0, 1.0);
        percents->id = NString("value");
        percents->defaultValue = value.v.f.value;
        percents->increment = 0.001;
        percents->maximalIncrement = 0.01;
        percents->SetTextHook(&AdapterEditorMultiParameterTextHook,
                              new AdapterEditorMultiParameterText(multiParameters[m]), true);
        auto* slider = new NTracker(editors, NString("value"), percents, true);
        slider->layoutRatioY = 100;
        NEditorControlIndex::Set(slider, m);
        NEventBase::ConnectMember(&slider->changed, &events, &NAdapterEditorEvents::OnMultiParameterValue);
        multiParameterValueControls[m] = slider;

        auto* toggle = new NButton(editors, NString("switch"), dim);
        toggle->SetSwitchedContent(lit);
        toggle->SetButtonFlags(NButton::Switchable, true);
        NEditorControlIndex::Set(toggle, m);
        NEventBase::ConnectMember(&toggle->clickEvent, &events, &NAdapterEditorEvents::OnMultiParameterSwitch);
        multiParameterSwitchButtons[m] = toggle;

        auto* pages = new NLayoutSwitch(editors);
        pages->AddControl(slider);
        pages->AddControl(toggle);
    }
    multiParameterButtonsExist = true;
    const NAdapterEditorSeams& seams = AdapterEditorSeams();
    if (seams.updateMultiParameterTitles) seams.updateMultiParameterTitles(*this);
}
