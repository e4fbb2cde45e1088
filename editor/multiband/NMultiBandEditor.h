#pragma once
// NMultiBandEditor: the multiband contents of the plug-in editor, built by
// NAudioEffectPluginToAudioPluginMultiBandAdapter::CreateEditor. It holds the pointers into the controls
// it made (the controls belong to the window), the band graph (the band editor only lists it), the meter
// set and the band menu, and it is the layer's band view: the layer tells it when the edited band or the
// band values changed.
//
// What the contents need of the plug-in (the title bar, the modulator and multiparameter rows, host
// automation, confirmations) comes through an NMultiBandEditorHost, so that this library does not depend
// on the product.
//
// GUI thread only. Destroy the contents before the window: the destructor takes the meters, the band
// panels and the band view away from the model.

#include <cstdint>
#include <memory>

#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphIntervals.h"
#include "controls/graphs/NGraphKinds.h"
#include "controls/menus/NMenu.h"
#include "core/containers/NOwnerPointer.h"
#include "core/text/NString.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/control/NControl.h"
#include "plugin/NPluginConfiguration.h"
#include "values/NValueNumber.h"

class NButton;
class NCaptionButton;
class NGraphEditor;
class NLayout;
class NLayoutGrid;
class NLayoutSwitch;
class NMetersPanel;
class NParameterPanelView;

// What the multiband contents ask of the plug-in that owns the layer. Every operation has a neutral
// default, so that a test or a plug-in without the feature overrides only what it has.
class NMultiBandEditorHost {
public:
    virtual ~NMultiBandEditorHost() = default;
    // The plug-in (meters, processing lock, channel count); null: none.
    virtual NAudioEffectPluginToAudioPluginAdapter* Plugin() { return nullptr; }
    // 0 sliders, 1 knobs, 2 buttons.
    virtual int32_t EditorMode() { return 0; }
    // The stored minimum editor size; null: none kept.
    virtual int32_t* MinimalEditorWidth() { return nullptr; }
    virtual int32_t* MinimalEditorHeight() { return nullptr; }
    // The title-bar set-up of the window; answers the parent of the contents.
    virtual NControl* CreateTitleBarButtons(NControl* window) { return window; }
    // The multiparameter and modulator button rows, each into its empty panel.
    virtual void CreateMultiParameterButtons(NControl*) {}
    virtual void CreateModulatorButtons(NControl*) {}
    // The "Auto" button: the automatic gain compensation.
    virtual void AutomaticGainCompensation() {}
    // The plug-in's panel of band b's effect (null removes).
    virtual void SetBandPanel(int32_t, NParameterPanelView*) {}
    // The user edited effect parameter index of band b in its panel: the host hears of it.
    virtual void OnBandParameterEdited(int32_t, int32_t) {}
    // The user changed a value of the layer (a master value, a band limit, gain or panorama): the host
    // hears of the plug-in parameter made for it.
    // Also known as SendParameterRangeAutomation.
    virtual void SendAutomation(NParameterInfo&) {}
    // The user moved a band limit, gain or panorama in the band graph: reported as the user's change, so
    // that the modulators and multiparameters learning take it too. Without an override, as SendAutomation.
    virtual void ReportUserChange(NParameterInfo& record) { SendAutomation(record); }
    // Asks the user (when confirmations are enabled); true: go on.
    virtual bool Confirm(const NString&) { return true; }
    // The contents are complete, the band display not yet refreshed: the parameters connect themselves to
    // the new editor, the plug-in's editor start-up runs and the active-presets panel takes its state.
    virtual void OnContentsBuilt(NControl*) {}
    // The band graph was rebuilt: the modulation targets and controller slots are looked up again where
    // the plug-in's parameters depend on the bands.
    virtual void RefreshModulationTargets() {}
};

// The confirmation the plug-in gives its host's Confirm: true at once while the configuration has
// confirmations off; else the question box with "Never show this window again.", whose tick switches them
// off when the answer is Yes.
bool NMultiBandEditorConfirm(const NPluginConfiguration& configuration, NControl* parent, const NString& question);

// The band graph: one interval per band in use, a border per crossover, each band in its colour (BandColour)
// with its mute, solo and bypass buttons. The borders and values are the layer's band limits and gains (or
// panoramas), shown as frequencies and decibels (or panoramas); a muted band has no value. The selected
// interval is the layer's edited band. Drawing and mouse editing are the interval graph's; its help tells
// the band editor's gestures.
// Also known as NAudioEffectPluginToAudioPluginMultiBandAdapter::GraphType.
class NMultiBandBandGraph : public NGraphIntervals {
public:
    NMultiBandBandGraph();
    ~NMultiBandBandGraph() override;

    // Rebuilds the intervals and borders for the layer's band count. Returns the band limits whose records
    // it changed (put in order, or into their range), bit i for limit i.
    uint32_t Rebuild(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer);
    // Band b's colour: purple, red, green, blue, then again from purple (b modulo 4).
    static NColor BandColour(int32_t band) noexcept;
    // The three paragraphs of the band editor's mouse gestures.
    void AddHelpInfo(NXMLItem& help) override;

    bool changed = true;

private:
    void Clear();
    NList<std::unique_ptr<NValue>> values_;  // the border and interval values
};

class NMultiBandEditor final : public NEventTarget, public NMultiBandBandView {
public:
    static constexpr int32_t BandCount = NAudioEffectPluginToAudioPluginMultiBandAdapter::MaxBands;
    static constexpr int32_t MinimalWidth = 580;
    static constexpr int32_t MeterSlots = 10;
    static constexpr int32_t FirstBandMeter = 4;
    // The band panels show their parameters in a vertically scrolling container.
    static constexpr bool BandPanelsScroll = false;
    // Values of the band menu's entries.
    enum BandMenuValue : int32_t {
        MenuInsertBefore = 0,
        MenuInsertAfter = 1,
        MenuDelete = 2,
        MenuCopyBands = 5,
        MenuPasteBands = 6,
        MenuSolo = 10,
        MenuMute = 11,
        MenuBypass = 12,
        MenuEditPanorama = 19,
        MenuResetGain = 20,
        MenuResetAllGains = 21,
        MenuResetPanorama = 22,
        MenuResetAllPanoramas = 23,
        MenuDefaultBands = 30,
        MenuExpand = 100
    };

    // Builds the contents (see CreateEditor).
    NMultiBandEditor(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, NMultiBandEditorHost& host,
                     NControl* window);
    ~NMultiBandEditor() override;
    NMultiBandEditor(const NMultiBandEditor&) = delete;
    NMultiBandEditor& operator=(const NMultiBandEditor&) = delete;

    // ---- NMultiBandBandView ----
    // The panel of the edited band refreshes its controls; the graph is redrawn.
    void UpdateBandParameterDisplay() override;
    // The band-panel switch shows the edited band's panel.
    void ShowSelectedBand() override;
    void InvalidateBandGraph() override;

    // Top strips keep their controls' current heights: once the window has its style, the multiband area,
    // its "top" panel and the band editor take at least their least heights, and the window is laid out
    // again.
    void FitMultiBandArea();

    // The control of a master value (dry/wet, input or output gain) shows what its record holds now; any
    // other record changes nothing. GUI thread.
    void ShowMasterValue(const NParameterInfo& record);

    // ---- Band graph events ----
    // Crossover index was moved: its host parameter hears of it, the layer designs.
    void OnBandLimitMoved(int32_t index);
    // Band b's input gain (or panorama) was moved. Also known as OnBandValueMoved.
    void OnBandGainMoved(int32_t band);
    // Reset request for band b: its panorama while the graph edits panoramas, else its gain, becomes 0.
    // Also known as OnBandValueReset.
    void OnBandReset(int32_t band);
    // The band count changed: the selection stays inside the bands, the panel and meters follow.
    void OnBandCountChanged();
    // A band button (mute 0, solo 1, bypass 2) of band b was pressed.
    void OnBandButton(int32_t band, int32_t kind);

    // ---- Band menu (the band editor's ShowBandMenu and OnBandMenuChoice, kept with the contents) ----
    // The band under x (band editor coordinates) becomes the menu band and the menu opens; false (no menu)
    // where no band lies.
    bool ShowBandMenu(int32_t x, int32_t y);
    // The band menu, built for band b as it would open now (not shown).
    void BuildBandMenu(int32_t band);
    // Carries out a choice of the band menu on the menu band; -1 (dismissed) does nothing. Also known as
    // OnBandMenuCommand.
    void OnBandMenuChoice(int64_t value);
    // The frequency (log10 Hz) under band editor point x.
    double LimitAt(int32_t x) const;

    NAudioEffectPluginToAudioPluginMultiBandAdapter& layer;
    NMultiBandEditorHost& host;
    int32_t editorMode = 0;
    NControl* window = nullptr;
    NControl* contentParent = nullptr;
    NPanel* multiBandPanel = nullptr;
    NPanel* topPanel = nullptr;
    NPanel* multiParametersPanel = nullptr;
    NPanel* modulatorsPanel = nullptr;
    NGraphEditor* bandEditor = nullptr;
    NCaptionButton* collapseButton = nullptr;
    NLayout* masterLayout = nullptr;
    NLayoutGrid* masterGrid = nullptr;
    int32_t masterGridSpan = 3;
    NControl* metersControl = nullptr;
    std::unique_ptr<NMetersPanel> meters;
    NPanel* bandPanelContainer = nullptr;
    NLayoutSwitch* bandPanelSwitch = nullptr;
    NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB* bandPanels[BandCount] = {};
    NControl* dryWetEditor = nullptr;
    NControl* inputGainEditor = nullptr;
    NControl* outputGainEditor = nullptr;
    NButton* dryWet0Button = nullptr;
    NButton* dryWet100Button = nullptr;
    NButton* autoButton = nullptr;
    NMultiBandBandGraph bandGraph;
    NOwnerPointer<NMenu> bandMenu;
    int32_t menuBand = -1;
    int32_t menuX = 0;

private:
    // The contents in the build order of CreateEditor.
    void Build();
    // Takes the meters, the band panels, the band view and the band graph away from the layer, the
    // plug-in and the band editor.
    void Release() noexcept;
    void BuildBandEditor();
    // Also known as NAudioEffectPluginToAudioPluginMultiBandAdapter::InitBandGraph (with NMultiBandBandGraph::Rebuild).
    // The band graph from the layer as it is now, then the plug-in's modulation targets. The limits the
    // rebuild changed are told to the host later, on the GUI thread (OnLimitsMoved).
    void RebuildBandGraph();
    // Sends the band limits a rebuild changed to the host.
    void OnLimitsMoved(NOnNotifyParams* params);
    void BuildMeters();
    void BuildBandPanels();
    void BuildMasterControls();
    NControl* MakeValueControl(NControl* parent, const char16_t* id, NOwnerPointer<NValue> value);
    // Also known as OnCollapseMultiband.
    void OnCollapseClick(NOnItemParams<NCaptionButton*>* params);
    // The band graph's events.
    void OnGraphBorderMoved(NOnNotifyParams* params);
    void OnGraphValueChanged(NOnNotifyParams* params);
    void OnGraphValueDoubleClicked(NOnNotifyParams* params);
    void OnGraphSelection(NOnNotifyParams* params);
    void OnGraphRightClick(NOnItemParams<NVector2DT<int32_t>>* params);
    void OnGraphButton(NOnItemParams<NVector2DT<int32_t>>* params);
    // "drywetb0" or "drywetb100" clicked: the other comparison switch goes off, the multiband layer publishes
    // its settings again (the switches among them: the processing reads only what was published, so without
    // it the comparison would not be heard) and the master panel is redrawn. Also known as
    // OnDryWetComparisonButton.
    void OnClearAdapterFlag(NOnClickParams* params);
    void OnAutoButton(NOnClickParams* params);
    // A master value (dry/wet, input or output gain) changed: its record takes it and the host hears of the
    // record's parameter. Also known as OnLinkedValueChanged. The adapters have no change hook to run after
    // it, so there is no OnForwardUserValue either (it only passed a user value on to that hook).
    void OnSendParameterRange(NOnNotifyParams* params);
    void OnBandMenuClosed(NOnNotifyParams* params);
    // The band layout document of "Copy bands": count, limits, mutes and bypasses.
    void CopyBands();
    // "Paste bands": the layout; nothing changes when the clipboard holds no readable band layout.
    void PasteBands();
    void ShowBandMeters();

    // The band editor's scales (it does not own them).
    NAxisRendererFrequencyLog frequencyAxis_{NLineGraphVerticalLogFrequency::LowestLog,
                                             NLineGraphVerticalLogFrequency::HighestLog};
    NAxisRendererVolumedBValues gainAxis_;
    NValueNumber<double, double, 0, 0>* dryWetValue_ = nullptr;  // owned by their controls
    NValueNumber<double, double, 0, 0>* inputGainValue_ = nullptr;
    NValueNumber<double, double, 0, 0>* outputGainValue_ = nullptr;
    bool built_ = false;        // the constructor has finished the contents
    uint32_t movedLimits_ = 0;  // limits a rebuild changed, not yet told to the host (bit i: limit i)
    NEvent<NOnNotifyParams> limitsMoved_;
};
