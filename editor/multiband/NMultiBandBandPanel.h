#pragma once
// The parameter panel of one band of the multiband editor: the generic parameter panel of the band effect
// (every parameter the effect describes, its groups, its own controls such as the ring modulator's shape
// editors, texts as the descriptions format them), framed and titled "Band" and the band number, with caption
// buttons to randomize, copy, paste and reset the band's settings and a preset bar over the single-band
// effect's preset collection.
//
// GUI thread only. The effect's values are written under the effect's state lock; the clipboard holds a
// band's settings under the format "NAudioPluginSettings".

#include <cstdint>
#include <memory>

#include "editor/frame/NAdapterParameterPanel.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "presets/NAdapterPresets.h"
#include "streams/xml/NXMLItem.h"

class NCaptionButton;
class NMultiBandEditorHost;

class NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB
    : public NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt {
public:
    // Randomization kinds of OnRandom (the modifier keys held).
    static constexpr uint32_t RandomSlight = 1;  // Ctrl
    static constexpr uint32_t RandomFull = 2;    // Alt
    static constexpr uint32_t RandomUndo = 4;    // Shift
    static constexpr double SlightAmount = 0.1;

    // The panel of band (0-based) of the layer in parent; the band effect stays null until set. A scrollable
    // panel shows its parameters in a vertically scrolling container.
    PluginParametersExtMB(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, NMultiBandEditorHost& host,
                          int32_t band, NControl* parent, const NString& id, bool framed, bool scrollable);
    ~PluginParametersExtMB() override;

    // ---- Caption-button commands (nothing while the band effect is null) ----
    // Without RandomUndo: the settings go to the undo snapshot, then a slight (Ctrl), full (Alt) or smart
    // randomization (no key: RandomizeSmart); with it the snapshot is loaded back once and dropped, so a
    // second undo does nothing. Throws "Could not acquire mutex.". Also known as RandomizeBandSettings.
    void OnRandom(uint32_t kind);
    // Loads "NAudioPluginSettings" from the clipboard into the band effect; false, with the band as it
    // was, when the clipboard holds no readable settings. Throws "Could not acquire mutex.". Also known as
    // PasteBandSettings.
    bool OnPaste();
    // After confirmation, the band effect's default settings. Also known as ResetBandSettings.
    void OnReset();

    // The whole band changed behind the controls: every control shows the effect again (the effect's own
    // controls through the panel's relayout).
    void ShowBandSettings();
    // After a band preset was loaded: the controls show the effect again and the host hears of the band.
    void OnBandPresetLoaded();

    NAudioEffectPluginToAudioPluginMultiBandAdapter& layer;
    NMultiBandEditorHost& host;
    int32_t band;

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
    NCaptionButton* pasteButton = nullptr;
    NCaptionButton* resetButton = nullptr;
    NCaptionButton* linkButton = nullptr;

protected:
    // A parameter edited in the panel (or reported by the effect's own controls) reaches the host as the
    // band's parameter.
    void OnParameterControlChanged(int32_t index) override;

private:
    void OnCaptionButton(NOnItemParams<NCaptionButton*>* params);
    // The band effect's parameters randomised by amount (1: drawn anew, with its special items).
    void Randomize(double amount);
    // The band presets' randomizer (NPresetManagerT::GenerateRandomSettings) mixes presets into the effect;
    // a draw r below the number it drew from then picks the effect's special randomization unless it is 0,
    // and r = 0, or no mix (fewer than two presets to draw from), a full randomization.
    void RandomizeSmart();
    // Loads item into the band effect under the plug-in's processing lock.
    void LoadEffect(NXMLItem& item);
    // After a whole-band change: the controls, the layer's layout published again, then the host.
    void BandChanged();
};
