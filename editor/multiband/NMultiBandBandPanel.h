#pragma once
// The parameter panel of one band of the multiband editor: the controls of the band effect's parameters,
// framed and titled "Band" and the band number, with caption buttons to randomize, copy, paste and reset
// the band's settings and a preset bar over the single-band effect's preset collection.
//
// GUI thread only. The effect's values are written under the effect's state lock; the clipboard holds a
// band's settings under the format "NAudioPluginSettings".

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/NControl.h"
#include "plugin/NHostParameters.h"
#include "presets/NAdapterPresets.h"
#include "streams/xml/NXMLItem.h"

class NCaptionButton;
class NStatic;
class NMultiBandEditorHost;
class NValue;

class NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB : public NPanel {
public:
    // Randomization kinds of OnRandom (the modifier keys held).
    static constexpr uint32_t RandomSlight = 1;  // Ctrl
    static constexpr uint32_t RandomFull = 2;    // Alt
    static constexpr uint32_t RandomUndo = 4;    // Shift
    static constexpr double SlightAmount = 0.1;

    // The panel of band (0-based) of the layer in parent; the band effect stays null until set.
    PluginParametersExtMB(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, NMultiBandEditorHost& host,
                          int32_t band, NControl* parent, const NString& id, bool framed, int32_t editorMode);
    ~PluginParametersExtMB() override;

    // Builds one control per shown parameter the effect host describes (null: drops them).
    void UpdateParameterControls(NAudioEffectPluginHost* effectHost);
    // The control of effect parameter index (all: -1) shows the effect's value again.
    void UpdateParameterControl(int32_t index);

    // ---- Caption-button commands (nothing while the band effect is null) ----
    // Without RandomUndo: the settings go to the undo snapshot, then a slight, full or smart
    // randomization; with it the snapshot is loaded back. Throws "Could not acquire mutex.".
    void OnRandom(uint32_t kind);
    // The band effect's settings onto the clipboard as "NAudioPluginSettings".
    void OnCopy();
    // Loads "NAudioPluginSettings" from the clipboard into the band effect; false, with the band as it
    // was, when the clipboard holds no readable settings. Throws "Could not acquire mutex.".
    bool OnPaste();
    // After confirmation, the band effect's default settings.
    void OnReset();

    // The clipboard format of one band's settings.
    static uint32_t ClipboardFormat();

    NAudioEffectPluginToAudioPluginMultiBandAdapter& layer;
    NMultiBandEditorHost& host;
    int32_t band;
    int32_t editorMode;
    NAudioEffectPlugin* effect = nullptr;  // not owned; set once after construction
    // After a band preset was loaded: the controls show the effect again and the host hears of the band.
    void OnBandPresetLoaded();
    class PresetView final : public NPresetView {
    public:
        explicit PresetView(PluginParametersExtMB& panel) : panel_(panel) {}
        void RefreshPresetView() override { panel_.OnBandPresetLoaded(); }

    private:
        PluginParametersExtMB& panel_;
    };
    PresetView presetView{*this};
    // The band effect's presets (the single-band effect's collection), bound to this panel's band.
    NBandEffectPresets presets;
    // The settings before the last randomization; none before the first.
    std::unique_ptr<NXMLItem> undoSnapshot;
    NCaptionButton* randomButton = nullptr;
    NCaptionButton* copyButton = nullptr;
    NCaptionButton* pasteButton = nullptr;
    NCaptionButton* resetButton = nullptr;
    NCaptionButton* linkButton = nullptr;

    // One control per effect parameter shown.
    struct ParameterControl {
        int32_t index;
        NControl* control;
        NStatic* label;
        NValue* value;  // owned by the control
    };
    NList<ParameterControl> parameterControls;

    // The plug-in's view of the panel.
    class View final : public NParameterPanelView {
    public:
        explicit View(PluginParametersExtMB& panel) : panel_(panel) {}
        void UpdateParameterControl(int32_t index) override { panel_.UpdateParameterControl(index); }
        void Refresh() override { panel_.UpdateParameterControl(-1); }
        void UpdateParameterControls(NAudioEffectPluginHost* host) override { panel_.UpdateParameterControls(host); }

    private:
        PluginParametersExtMB& panel_;
    };
    View view{*this};

private:
    void OnCaptionButton(NOnItemParams<NCaptionButton*>* params);
    void OnParameterControlChanged(NOnNotifyParams* params);
    // Loads item into the band effect under the plug-in's processing lock.
    void LoadEffect(NXMLItem& item);
};
