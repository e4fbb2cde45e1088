#pragma once
// The frame of an effect adapter's editor and its rows of modulator and multiparameter buttons (the
// adapter's CreateEditorFrame, CreateEditor, CreateModulatorButtons and CreateMultiParameterButtons,
// defined in NAdapterEditorFrame.cpp).
//
// The buttons' handlers and the parts other components of the editor build arrive through
// NAdapterEditorSeams, installed once before the first editor opens; an empty one leaves its control
// without effect. The buttons carry the index of their modulator or multiparameter (NEditorControlIndex),
// and the handlers receive it with the control that fired.
//
// GUI thread only.

#include <cstdint>
#include <functional>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"

class NAudioEffectPluginToAudioPluginAdapter;
class NCaptionButton;
class NControl;
struct NOnClickParams;

struct NAdapterEditorSeams {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    // index: the modulator or multiparameter (0..3) of the control that fired.
    using IndexHandler = std::function<void(Adapter& adapter, int32_t index, NControl* sender)>;

    // The documentation text stored for a key.
    std::function<NString(const NString& key)> documentation;
    // The adapter's preset manager puts its buttons into the window's title bar ("presetbutton",
    // "presetprevious", "presetnext") and answers "presetbutton".
    std::function<NCaptionButton*(Adapter& adapter, NControl* window)> addPresetCaptionButtons;
    // The active-presets part of the editor; answers the control the editor goes into, or null.
    std::function<NControl*(Adapter& adapter, NControl* window)> createActivePresetsEditor;
    // The panel of the effect's parameters in parent (one control per parameter); null: none.
    std::function<NControl*(Adapter& adapter, NControl* parent)> createParameterPanel;

    // Modulator row.
    IndexHandler onModulatorButtonClicked;
    IndexHandler onModulatorMenuRequested;
    IndexHandler onModulatorEnableChanged;
    std::function<void(Adapter& adapter)> showModulatorsMenu;

    // Multiparameter row.
    IndexHandler onMultiParameterButton;
    IndexHandler onMultiParameterLearnButton;
    IndexHandler onMultiParameterValue;
    IndexHandler onMultiParameterSwitch;
    std::function<void(Adapter& adapter)> updateMultiParameterTitles;
};

// The process's seams.
NAdapterEditorSeams& AdapterEditorSeams();

// The modulator buttons read "Modulator 1" .. "Modulator 4", or "REC" in bold while their modulator records
// (the adapter's UpdateModulatorTitles, installed by CreateModulatorButtons).
void UpdateModulatorButtonTitles(NAudioEffectPluginToAudioPluginAdapter& adapter);

// The index a control stands for (a modulator, a multiparameter, a band), kept in its data table.
struct NEditorControlIndex : NObject {
    explicit NEditorControlIndex(int32_t i) : index(i) {}
    int32_t index;

    // Gives the control the index (replacing one it had).
    static void Set(NControl* control, int32_t index);
    // The control's index, or -1.
    static int32_t Of(const NControl* control);
};

// The target of the frame's and rows' events: attached to the editor window (it dies with it) and bound to
// the adapter.
class NAdapterEditorEvents : public NEventTarget {
public:
    explicit NAdapterEditorEvents(NAudioEffectPluginToAudioPluginAdapter& adapter) : adapter_(adapter) {}

    // The window's events object, made and attached at the first call.
    static NAdapterEditorEvents& Of(NControl* window, NAudioEffectPluginToAudioPluginAdapter& adapter);

    void OnBypass(NOnItemParams<NCaptionButton*>* params);
    void OnModulatorClick(NOnClickParams* params);
    void OnModulatorMenu(NOnClickParams* params);
    void OnModulatorEnable(NOnNotifyParams* params);
    void OnModulatorsMenu(NOnClickParams* params);
    void OnMultiParameterClick(NOnClickParams* params);
    void OnMultiParameterMenu(NOnClickParams* params);
    void OnMultiParameterValue(NOnNotifyParams* params);
    void OnMultiParameterSwitch(NOnClickParams* params);

private:
    void Run(const NAdapterEditorSeams::IndexHandler& handler, NObject* sender);
    NAudioEffectPluginToAudioPluginAdapter& adapter_;
};
