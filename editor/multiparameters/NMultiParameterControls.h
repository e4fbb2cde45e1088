#pragma once
// NMultiParameterControls: the editor's side of the adapter's four multiparameters. It builds the four
// multiparameter buttons of the complete editor (caption, slider or switch, and the learn button) and the
// multiparameter panel of the active-presets page (a knob or a switch per named multiparameter, grouped in
// framed boxes), keeps the controls it made so that changes of the model can be shown, and opens the
// multiparameter editor windows, which it owns.
//
// Threads: GUI thread. The controls keep values of their own: the audio thread reads the multiparameters
// while blocks run, so a control's edit goes into the model under the processing lock (OnKnobChanged),
// never by writing through a bound variable.

#include <cstdint>
#include <functional>

#include "core/containers/NOwnerPointer.h"
#include "core/threads/NEvent.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

class NBitmap;
class NButton;
class NColorBox;
class NControl;
class NControlValue;
class NStatic;
struct NOnClickParams;

// Also known as the adapter's CreateMultiParameterButtons and UpdateMultiParameterPanel, moved here.
class NMultiParameterControls : public NEventTarget {
public:
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    using Editor = NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor;
    static constexpr int32_t Count = Adapter::MultiParameterCount;

    // The controls' handlers reach the adapter's multiparameters (which must outlive this object).
    explicit NMultiParameterControls(Adapter& adapter);
    // Deletes the editor windows it owns.
    ~NMultiParameterControls() override;
    NMultiParameterControls(const NMultiParameterControls&) = delete;
    NMultiParameterControls& operator=(const NMultiParameterControls&) = delete;

    // The multiparameter a control stands for (NEditorControlIndex); -1 when it holds none or one out of range.
    static void SetIndexOf(NControl* control, int32_t index);
    static int32_t IndexOf(const NObject* control);

    // ---- Multiparameter buttons of the complete editor ----------------------------------------------------
    // Four buttons "multiparam0" .. "multiparam3" stacked from the top of parent, each with its "Menu" learn
    // button, its slider "value" and its switch "switch"; then UpdateMultiParameterTitles.
    void CreateMultiParameterButtons(NControl* parent);
    // Captions (the name, "REC" in bold while recording, else "Multiparameter " + number), the slider in
    // Normal mode or the switch otherwise, the switch's state, the slider's value and default; and the same
    // for the controls of the multiparameter panel. Nothing for controls that do not exist.
    void UpdateMultiParameterTitles();
    // The value and switch controls of multiparameter index show the model again. Also known as
    // RefreshMultiParameterControls.
    void SyncMultiParameterControls(int32_t index);
    // Every open multiparameter editor window shows the model again (a host changed a target's setting).
    void ActualiseMultiParameterEditors();

    // ---- Multiparameter panel of the active-presets page -------------------------------------------------
    // Rebuilds the controls inside editors (the page's "Editors" container): a group box per group (sorted
    // without regard to case, stable), rows of ceil(sqrt(n)) controls, a knob in Normal mode and a switch
    // button otherwise; "NoEditor" when no multiparameter is named. imageBg shows picture when it is not
    // empty. page's minimal size is recomputed and window refreshed.
    void UpdateMultiParameterPanel();
    NControl* panelWindow = nullptr;          // the editor window
    NControl* panelPage = nullptr;            // "ActivePresets"
    NControl* panelEditors = nullptr;         // "Editors"
    NColorBox* panelImageBox = nullptr;       // "ImageBg"
    NStatic* panelImage = nullptr;            // "Image"
    NBitmap* activePresetsPicture = nullptr;  // not owned; null or empty: no picture
    // Whether a multiparameter appears in the panel: a name that does not begin with "*".
    static bool IsNamed(const NMultiParameter& m);

    // ---- Handlers (the sender's data key 0 holds the multiparameter's index) ------------------------------
    // A knob or slider moved: the value goes into the multiparameter, which applies it with automation
    // under the processing lock; then its other controls follow.
    void OnMultiParameterValue(NOnNotifyParams* params);
    // A switch button was clicked: the switch starts or turns, the host hears the value, the captions follow.
    // Also known as OnMultiParameterSwitchPressed.
    void OnMultiParameterSwitch(NOnClickParams* params);
    // A multiparameter button was clicked.
    void OnMultiParameterButton(NOnClickParams* params);
    // A recording multiparameter stops recording; otherwise its editor window opens (a window this object
    // owned for it before is deleted first).
    void OpenMultiParameterEditor(int32_t index);
    // The right button or the "Menu" button: the learn menu, through showLearnMenu when installed.
    void OnMultiParameterLearnButton(NOnClickParams* params);
    // An editor window closed: it is no longer the open editor of its multiparameter (it stays owned).
    void OnMultiParameterEditorClosed(NOnNotifyParams* params);
    // The editor is going: every control pointer is dropped (the owned windows stay).
    void ForgetControls() noexcept;

    // The learn menu of a multiparameter for a sender control (the MIDI helper's learn menus install it).
    std::function<void(int32_t index, NControl* sender)> showLearnMenu;

    Adapter& adapter;
    NButton* buttons[Count] = {};
    NControlValue* valueControls[Count] = {};
    NButton* switchButtons[Count] = {};
    bool buttonsExist = false;
    // The panel's controls: the knobs of multiparameters 0 to 3, then their switch buttons.
    NControl* panelControls[2 * Count] = {};
    Editor* openEditors[Count] = {};
    // DestroyHolderArray4 is this array's own destruction: each holder deletes the window it owns.
    NOwnerPointer<Editor> ownedEditors[Count];

private:
    void BuildPanelEntry(NMultiParameter& m, NControl* row);
    void ShowSwitchState(NButton* button, const NMultiParameter& m);
};
