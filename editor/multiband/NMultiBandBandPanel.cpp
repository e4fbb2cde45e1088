#include "editor/multiband/NMultiBandBandPanel.h"

#include <memory>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "editor/frame/NAdapterParameterPanel.h"
#include "editor/multiband/NMultiBandEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NWindowSystem.h"
#include "presets/gui/NPresetWindow.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr uint8_t NMultiBandBandPanelTextFlags = 24;

NString NMultiBandBandPanelText(const char* text) { return TranslateText(NString(text)); }

// Caption buttons appended to owner's caption at once, so that the owner holds each from its creation.
NCaptionButton* NMultiBandBandPanelTextButton(NControl* owner, const char16_t* id, const char* text) {
    auto* button = new NCaptionButton(
        id, NContentData::CreateSharedFromString(NMultiBandBandPanelText(text), NMultiBandBandPanelTextFlags));
    owner->InsertCaptionButton(owner->captionButtons.Count(), button);
    return button;
}

NCaptionButton* NMultiBandBandPanelIconButton(NControl* owner, const char16_t* id, NStdIcon icon) {
    auto* button = new NCaptionButton(id, NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(icon), 0));
    owner->InsertCaptionButton(owner->captionButtons.Count(), button);
    return button;
}

}  // namespace

NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::PluginParametersExtMB(
    NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, NMultiBandEditorHost& host, int32_t band, NControl* parent,
    const NString& id, bool framed, bool scrollable)
    : PluginParametersExt(parent, id, framed, scrollable),
      layer(layer),
      host(host),
      band(band),
      presets(host.Plugin(), layer, &presetView) {
    presets.Band.band = band;

    randomButton = NMultiBandBandPanelTextButton(this, u"random", "Random");
    randomButton->flags |= NCaptionButton::GapBefore;
    randomButton->help = NMultiBandBandPanelText(
        "<name>Random button</name> generates random settings. If you hold <control>Ctrl</control>, parameters will "
        "only be slightly modified rather than completely randomized. This is suitable to modify already interesting "
        "settings.<p>If you hold <control>Alt</control>, you will force the plugin to use the full randomization, "
        "which set random values for all reasonable automatable parameters. This can often result in kind of "
        "\"extreme\" settings. Therefore the smart randomization is used by default, when you don't hold any keys. "
        "Smart randomization provides more limited set of results, but in most cases provides good results.If you "
        "hold <control>Shift</control>, the plugin will undo previous randomization. Note that some parameters "
        "cannot be randomized.");
    AddCopyButton();
    pasteButton = NMultiBandBandPanelIconButton(this, u"paste", NStdIcon::ClipboardPaste);
    pasteButton->help = NMultiBandBandPanelText(
        "<name><img icon=clipboardpaste> button</name> pastes settings of selected band or master from system "
        "clipboard.");
    for (NCaptionButton* button : {randomButton, pasteButton})
        NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &PluginParametersExtMB::OnCaptionButton);
    presets.Manager.CreatePresetButtons(this, true, false);
    resetButton = NMultiBandBandPanelTextButton(this, u"reset", "Reset");
    resetButton->help =
        NMultiBandBandPanelText("<name>Reset button</name> loads default settings to selected band or master.");
    NEventBase::ConnectMember(&resetButton->OnCaptionButtonClick, this, &PluginParametersExtMB::OnCaptionButton);
}

NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::~PluginParametersExtMB() {
    presets.Band.band = -1;
    presets.Manager.View = nullptr;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnParameterControlChanged(int32_t index) {
    host.OnBandParameterEdited(band, index);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::ShowBandSettings() {
    UpdateAllParameterControls();
    Refresh();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::BandChanged() {
    ShowBandSettings();
    // The layer publishes its layout again, solos recomputed, as after every change of a band.
    layer.OnGlobalChange(true);
    host.OnBandParameterEdited(band, -1);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnBandPresetLoaded() { BandChanged(); }

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnCaptionButton(
    NOnItemParams<NCaptionButton*>* params) {
    if (params == nullptr || effect == nullptr) return;
    NCaptionButton* button = params->item;
    if (button == randomButton) {
        uint8_t keys = 0;
        GetMouseAndModifierState(keys);
        OnRandom(((keys & NSystemEvent::Ctrl) != 0 ? RandomSlight : 0u) |
                 ((keys & NSystemEvent::Alt) != 0 ? RandomFull : 0u) |
                 ((keys & NSystemEvent::Shift) != 0 ? RandomUndo : 0u));
    } else if (button == pasteButton)
        OnPaste();
    else if (button == resetButton)
        OnReset();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::LoadEffect(NXMLItem& item) {
    NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin();
    // Read before the processing lock, which the audio thread waits on; what it replaces is freed after.
    std::unique_ptr<NPluginPreparedParameters> prepared = effect->PrepareLoadParameters(item);
    NSynchronizerHolder hold(plugin != nullptr ? plugin->ProcessingLock() : nullptr);
    if (prepared != nullptr)
        effect->CommitParameters(*prepared);
    else
        effect->LoadParameters(&item);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::Randomize(double amount) {
    NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin();
    // Drawn before the processing lock, like a load; under it the values are only put in place.
    std::unique_ptr<NPluginPreparedParameters> prepared = effect->PrepareRandomizeParameters(amount);
    NSynchronizerHolder hold(plugin != nullptr ? plugin->ProcessingLock() : nullptr);
    if (prepared != nullptr)
        effect->CommitParameters(*prepared);
    else
        effect->RandomizeParameters(amount);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::RandomizeSmart() {
    // The band presets of the randomiser folders mixed into the effect: the number drawn from, 0 for none.
    const int32_t drawn = presets.Manager.GenerateRandomSettings();
    const uint32_t r = drawn > 0 ? NextRandom() % static_cast<uint32_t>(drawn) : 0;
    if (r == 0) {
        Randomize(1.0);
        return;
    }
    NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin();
    // The shapes' presets are read from their file and everything drawn before the processing lock, which
    // the blocks wait on: under it the new shapes and values are only put in place.
    std::unique_ptr<NPluginPreparedParameters> prepared = effect->PrepareRandomizeSpecialItems();
    NSynchronizerHolder hold(plugin != nullptr ? plugin->ProcessingLock() : nullptr);
    if (prepared != nullptr) {
        effect->CommitParameters(*prepared);
        return;
    }
    effect->RandomizeSpecialItems();
    effect->ApplyParameters();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnRandom(uint32_t kind) {
    if (effect == nullptr) return;
    if ((kind & RandomUndo) != 0) {
        // Once: the snapshot goes with its use.
        if (undoSnapshot == nullptr) return;
        const std::unique_ptr<NXMLItem> snapshot = std::move(undoSnapshot);
        LoadEffect(*snapshot);
    } else {
        undoSnapshot = std::make_unique<NXMLItem>(NString("Settings"));
        effect->SaveParameters(undoSnapshot.get());
        if ((kind & RandomSlight) != 0)
            Randomize(SlightAmount);
        else if ((kind & RandomFull) != 0)
            Randomize(1.0);
        else
            RandomizeSmart();
    }
    BandChanged();
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnPaste() {
    if (effect == nullptr) return false;
    NXMLItem item;
    try {
        NXMLItem::LoadFromClipboard(ClipboardFormat(), item);
    } catch (const NException&) {
        return false;  // nothing of that format on the clipboard, or no readable document
    }
    // A document without markup leaves the item empty, and the whole plug-in's settings travel in the
    // same format under their own root: neither is a band's settings.
    if (item.name.CompareNoCase(NString("Settings")) != 0 || (item.AttributeCount() == 0 && item.SubItemCount() == 0))
        return false;
    LoadEffect(item);
    BandChanged();
    return true;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB::OnReset() {
    if (effect == nullptr) return;
    if (!host.Confirm(NMultiBandBandPanelText("Are you sure you want to reset the band settings?"))) return;
    NXMLItem defaults;
    defaults.CopyFrom(layer.DefaultBandSettings());
    LoadEffect(defaults);
    BandChanged();
}
