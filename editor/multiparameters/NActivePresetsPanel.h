#pragma once
// NActivePresetsPanel: the two pages of an editor window whose plug-in carries active presets. The
// "ActivePresets" page is the plug-in's simple face (a selector of the active presets, an "Edit" button,
// the level meters, a picture and the named multiparameters as knobs and switches); the
// "ActivePresetsEditor" page receives the complete editor. The adapter's edit flag chooses the page, and
// choosing a selector entry loads that entry's settings into the whole plug-in.
//
// Threads: GUI thread. The pages belong to the editor window and die with it; ForgetControls drops the
// pointers to them when the editor goes.

#include <cstdint>
#include <functional>
#include <memory>

#include "controls/meters/NPeakMeter.h"
#include "effect/gui/NPeakMeterFeed.h"
#include "core/threads/NEvent.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControlInvalidator.h"

class NButton;
class NCaptionButton;
class NColorBox;
class NControl;
class NMultiParameterControls;
class NSelector;
class NStatic;
struct NOnClickParams;
template <class Item>
struct NOnItemParams;

// The settings of active preset index (its text read as the hexadecimal form of a zlib-compressed or plain
// XML document) replace the whole plug-in's (StoreSettings); then assign, when set, gives the named
// multiparameters their default MIDI controllers, the index becomes current and the edit flag is cleared.
// False, with nothing changed, for an index outside the list. Throws NException for an entry that holds no
// document, after whatever settings the reading applied. Any thread that may read the plug-in's settings.
bool LoadActivePresetSettings(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index,
                              const std::function<void(NAudioEffectPluginToAudioPluginAdapter&)>& assign);

class NActivePresetsPanel : public NEventTarget, public NAdapterMeterSet {
public:
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;

    // The pages' multiparameter knobs and switches are built by controls; both must outlive the panel.
    NActivePresetsPanel(Adapter& adapter, NMultiParameterControls& controls);
    ~NActivePresetsPanel() override;
    NActivePresetsPanel(const NActivePresetsPanel&) = delete;
    NActivePresetsPanel& operator=(const NActivePresetsPanel&) = delete;

    // Without active presets: null, nothing made. Otherwise the two pages in a switch layout of window, the
    // "Edit" caption button, the selector, the meters, the picture and "Editors"; the edit flag is applied
    // and the "ActivePresetsEditor" page returned, into which the caller builds the complete editor.
    NControl* CreateActivePresetsPanel(NControl* window);
    // (Only while the pages exist.) The editor page and "CollapseMultiband" are shown exactly with the edit
    // flag, the simple page without it; without it the multiparameter panel is rebuilt.
    void ApplyActivePresetsEdit();
    // Both "Edit" buttons (bound to the edit flag): the flag is applied and the window refreshed.
    void OnActivePresetsEdit(NOnClickParams* params);
    void OnActivePresetsEditCaption(NOnItemParams<NCaptionButton*>* params);
    // The selector's choice: LoadActivePreset.
    void OnActivePresetSelected(NOnNotifyParams* params);
    // The settings of the entry at the current index replace the plug-in's (their hexadecimal text read as a
    // zlib-compressed or plain XML document); the index stays the chosen one and the simple page shows. A
    // damaged entry changes nothing more than the settings it applied before the failure.
    void LoadActivePreset();
    // After a state was read: the selector shows the current index, and the edit flag is applied.
    void ActualiseActivePresetsAfterLoading();
    // The editor is going: every pointer into it is dropped.
    void ForgetControls() noexcept;

    Adapter& adapter;
    NMultiParameterControls& controls;
    bool shownEdit = false;
    NControl* window = nullptr;
    NControl* presetsPage = nullptr;  // "ActivePresets"
    NControl* editorPage = nullptr;   // "ActivePresetsEditor"
    NCaptionButton* editCaptionButton = nullptr;
    NButton* editButton = nullptr;
    NSelector* selector = nullptr;
    NControl* meters = nullptr;
    NColorBox* imageBox = nullptr;
    NStatic* image = nullptr;
    NControl* editors = nullptr;
    // Gives the named multiparameters their default MIDI controllers after an active preset was loaded (the
    // MIDI settings install it); nothing while empty.
    std::function<void(Adapter&)> assignMultiParameterControllers;
    // Set by the multiband editor when it makes its "CollapseMultiband" caption button.
    NCaptionButton* collapseMultibandButton = nullptr;

    // The meter group of the page: input, output and gain-reduction meters (fed by the processing side
    // through the adapter's active-presets meters), and the rate handed to every meter.
    NPeakMeter8 meterGroup;
    std::unique_ptr<NControlInvalidator> meterInvalidator;  // of the meters control
    double meterUpdateRate = 44100.0;

    // ---- NAdapterMeterSet: the adapter prepares the meters whenever processing is set up ---------------
    // Every meter takes the adapter's metered channel count (at most 8) from its first metered channel.
    void SetChannelCount(int32_t channels) override;
    void SetSampleRate(double rate) override;
    void ResetMeters() override;
    // Every meter shows its channels; the meters' area takes its new minimal size and its page is refreshed.
    void ShowChannels() override;
    void UpdateDisplay() override;

private:
    void BuildMeters(NControl* page);
    NPeakMeterFeed<NPeakMeter8> feeds_[3];
};
