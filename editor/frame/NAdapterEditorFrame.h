#pragma once
// The frame of an effect adapter's editor (the adapter's CreateEditorFrame and CreateEditor, defined in
// NAdapterEditorFrame.cpp) and the index tag of the editor's controls.
//
// The parts other components of the editor build (preset buttons, active presets, the parameter panel,
// the rows of multiparameter and modulator buttons) arrive through NAdapterEditorSeams, installed once
// before the first editor opens; an empty one leaves its part out.
//
// GUI thread only.

#include <cstdint>
#include <functional>

#include "core/text/NString.h"
#include "core/threads/NEvent.h"

class NAudioEffectPluginToAudioPluginAdapter;
class NCaptionButton;
class NControl;

struct NAdapterEditorSeams {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    using Builder = std::function<void(Adapter& adapter, NControl* parent)>;

    // The documentation text stored for a key.
    std::function<NString(const NString& key)> documentation;
    // The adapter's preset manager puts its buttons into the window's title bar ("presetbutton",
    // "presetprevious", "presetnext") and answers "presetbutton".
    std::function<NCaptionButton*(Adapter& adapter, NControl* window)> addPresetCaptionButtons;
    // The active-presets part of the editor; answers the control the editor goes into, or null.
    std::function<NControl*(Adapter& adapter, NControl* window)> createActivePresetsEditor;
    // The panel of the effect's parameters in parent (one control per parameter); null: none. Empty: the
    // adapter's own panel, "MainPluginParameters".
    std::function<NControl*(Adapter& adapter, NControl* parent)> createParameterPanel;
    // The rows of multiparameter and modulator buttons, each into its empty container.
    Builder createMultiParameterButtons;
    Builder createModulatorButtons;
};

// The process's seams. From their first use on, the framework fills a new editor root of an adapter
// that has no editor of its own with the adapter's generic editor (CreateEditor).
NAdapterEditorSeams& AdapterEditorSeams();

// The index a control stands for (a modulator, a multiparameter, a band), kept under control data key 0:
// the one tag every part of the editor reads.
struct NEditorControlIndex : NObject {
    explicit NEditorControlIndex(int32_t i) : index(i) {}
    int32_t index;

    // Gives the control the index (replacing one it had).
    static void Set(NControl* control, int32_t index);
    // The control's index, or -1 (none, or another object under the key).
    static int32_t Of(const NControl* control);
};

// The "Bypass" button shows the plug-in's bypass flag, which the host, a state or a preset may have changed;
// the editor is redrawn when it changes. Nothing without the button. The editor's tick.
void ShowAdapterBypass(NAudioEffectPluginToAudioPluginAdapter& adapter);

// The target of the frame's events: attached to the editor window (it dies with it) and bound to the
// adapter.
class NAdapterEditorEvents : public NEventTarget {
public:
    explicit NAdapterEditorEvents(NAudioEffectPluginToAudioPluginAdapter& adapter) : adapter_(adapter) {}

    // The window's events object, made and attached at the first call.
    static NAdapterEditorEvents& Of(NControl* window, NAudioEffectPluginToAudioPluginAdapter& adapter);

    // The "Bypass" button's click: the plug-in's flag, then the host listener told. Also known as
    // OnBypassButton and ForwardEventToBandListener.
    void OnBypass(NOnItemParams<NCaptionButton*>* params);

private:
    NAudioEffectPluginToAudioPluginAdapter& adapter_;
};
