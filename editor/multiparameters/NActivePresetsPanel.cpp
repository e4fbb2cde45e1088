#include "editor/multiparameters/NActivePresetsPanel.h"

#include <algorithm>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/content/NColorBox.h"
#include "controls/content/NStatic.h"
#include "controls/tabs/NSelector.h"
#include "core/NException.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t NActivePresetsPanelProcessIcon = 38;

NSharedContent NActivePresetsPanelEditFace() {
    return NContentData::CreateSharedWithTextAndIcon(TranslateText(NString("Edit")), NActivePresetsPanelProcessIcon, 1);
}

// A plain spacer that neither grows nor shrinks.
NSpacer* NActivePresetsPanelSpacer(NControl* parent, const char16_t* id) {
    auto* spacer = new NSpacer(parent, id, 8, 8);
    spacer->controlType = NControlType::Empty;
    spacer->layoutRatioX = 0;
    spacer->layoutRatioY = 0;
    return spacer;
}

}  // namespace

bool LoadActivePresetSettings(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index,
                              const std::function<void(NAudioEffectPluginToAudioPluginAdapter&)>& assign) {
    const int32_t count = static_cast<int32_t>(adapter.activePresets.size());
    // An index a stored state brought in may lie outside the list: nothing is loaded then.
    if (index < 0 || index >= count) return false;
    const NString text = adapter.activePresets[static_cast<size_t>(index)].settings;
    NMemoryStream bytes;
    std::string narrow;
    narrow.reserve(static_cast<size_t>(text.Length()));
    // Only 8-bit characters can be hex digits; anything wider becomes a character the decoder refuses.
    for (int32_t i = 0; i < text.Length(); ++i) narrow += text[i] < 256 ? static_cast<char>(text[i]) : '\x01';
    bytes.Write(narrow.data(), static_cast<int32_t>(narrow.size()));
    bytes.Seek(0, NStream::FromStart);
    NHexaStream hex(&bytes);
    NXMLItem root;
    NXMLItem::LoadCompressedOrPlain(root, hex);
    // A text that held no document reads as an empty item, which would reset every setting: refused.
    if (root.GetName().IsEmpty() && root.AttributeCount() == 0 && root.SubItemCount() == 0)
        throw NException(NString("LoadActivePreset"), NString("Invalid active preset."));
    adapter.StoreSettings(NStorage{false, &root});
    if (assign) assign(adapter);
    adapter.currentActivePreset = index;
    adapter.activePresetEdit = false;
    return true;
}

NActivePresetsPanel::NActivePresetsPanel(Adapter& owner, NMultiParameterControls& multiparameters)
    : adapter(owner), controls(multiparameters) {
    // Set once, before any block can feed the meters: the audio side reads it.
    for (NPeakMeterFeed<NPeakMeter8>& feed : feeds_) feed.group = &meterGroup;
}

NActivePresetsPanel::~NActivePresetsPanel() {
    // The adapter stops feeding the meters of a panel that goes with its controls still known.
    if (meters != nullptr) adapter.SetActivePresetsMeters(nullptr, nullptr, nullptr, nullptr);
}

NControl* NActivePresetsPanel::CreateActivePresetsPanel(NControl* editorWindow) {
    if (adapter.activePresets.empty()) return nullptr;
    window = editorWindow;
    auto* pages = new NLayoutSwitch(window);  // owned by the window
    presetsPage = new NPanel(window, u"ActivePresets", false);
    pages->AddControl(presetsPage);
    editorPage = new NPanel(window, u"ActivePresetsEditor", false);
    pages->AddControl(editorPage);

    editCaptionButton = new NCaptionButton(u"EditButton", NActivePresetsPanelEditFace(), true,
                                           NValueLink<bool>(&adapter.activePresetEdit));
    window->InsertCaptionButton(window->captionButtons.Count(), editCaptionButton);  // owned by the window
    editCaptionButton->flags |= NCaptionButton::GapBefore;
    NEventBase::ConnectMember(&editCaptionButton->OnCaptionButtonClick, this,
                              &NActivePresetsPanel::OnActivePresetsEditCaption);
    if (NMultiParameterEditor::documentation)
        editCaptionButton->help = NMultiParameterEditor::documentation(NString("FActivePresets"));

    auto* left = new NLayoutLeft(presetsPage);  // owned by the page
    editButton = new NButton(presetsPage, u"Edit", NActivePresetsPanelEditFace());
    editButton->layoutRatioY = 0;
    editButton->SetButtonFlags(NButton::Switchable, true);
    editButton->SetSwitchedLink(NValueLink<bool>(&adapter.activePresetEdit));
    NEventBase::ConnectMember(&editButton->clickEvent, this, &NActivePresetsPanel::OnActivePresetsEdit);
    left->AddControl(editButton);

    selector = new NSelector(presetsPage, u"Selector");
    selector->SetSelectorFlags(NSelector::Vertical | NSelector::FaintBackground | NSelector::GradientHighlight, true);
    selector->font = 1;
    selector->layoutRatioX = 0;
    selector->minimalClientWidth = 100;
    for (const Adapter::ActivePresetEntry& entry : adapter.activePresets) {
        NSharedContent item = NSharedContent::Create();
        item.Edit().SetSTMLFromText(NString("<center>") + entry.name);
        selector->AddItem(item);
    }
    selector->SetValue(NValueLink<int32_t>(&adapter.currentActivePreset), false);
    NEventBase::ConnectMember(&selector->changed, this, &NActivePresetsPanel::OnActivePresetSelected);
    left->AddControl(selector);
    new NLayoutOccupyBorder(presetsPage, 10, 10, 10, 10);  // owned by the page

    BuildMeters(presetsPage);

    imageBox = new NColorBox(presetsPage, u"ImageBg");
    (new NLayoutLeft(presetsPage))->AddControl(imageBox);
    image = new NStatic(imageBox, u"Image", NContentData::CreateSharedFromString(NString(), 24));
    image->placement = 0;
    imageBox->SetClientControl(image);

    editors = new NContainer(presetsPage, u"Editors");
    presetsPage->SetClientControl(editors);

    controls.panelWindow = window;
    controls.panelPage = presetsPage;
    controls.panelEditors = editors;
    controls.panelImageBox = imageBox;
    controls.panelImage = image;

    ApplyActivePresetsEdit();
    return editorPage;
}

void NActivePresetsPanel::BuildMeters(NControl* page) {
    meters = new NControl(page, u"Meters");
    meters->SetHelp(NString(
        "<name>Meters panel</name> contains a powerful metering system for up to 8 surround channels. The meter "
        "always shows actual channels being processed, thus in M/S mode, it shows mono and stereo channels. Each of "
        "the meters contains a box with maximum value. Click on the box to reset the value. <p><value>In</value> "
        "shows an input peak meter. <p><value>Out</value> shows an output peak meter. It is recommended to keep the "
        "output below 0dB."));
    meters->controlType = NControlType::NoBackground;
    meters->layoutRatioX = 0;
    meters->SetFlag(NControlFlag::AdaptSize);
    meters->SetFlag(NControlFlag::ShrinkToMinimal);
    new NLayoutOccupyBorder(meters, 0, 0, 0, 4);  // owned by the control
    (new NLayoutRight(page))->AddControl(meters);
    auto* row = new NLayoutHorizontal(meters);  // owned by the control
    meterInvalidator = std::make_unique<NControlInvalidator>(meters);
    meterGroup.invalidator = meterInvalidator.get();
    for (auto*& m : meterGroup.meters) m = nullptr;

    if (adapter.gainReductionMeterEnabled) {
        row->AddControl(meterGroup.CreateAxisdBLogarithmic(meters, false, false, -20.0, 0.0, 0));
        auto* reduction = new NPeakMeter8::GainReductionMeterLogarithmic(meters, NString("R"), 1);
        reduction->lowerBound = -20.0;
        meterGroup.meters[Adapter::GainReductionMeter] = reduction;
        row->AddControl(reduction);
        row->AddControl(NActivePresetsPanelSpacer(meters, u"Spacer"));
    }
    auto* scale = new NPeakMeter8::AxisdB(meters, false, false);
    scale->axis->SetFlag(NControlFlag::UseParentHelp);
    row->AddControl(scale);
    auto* input = new NPeakMeter8::PeakMeter(meters, NString("In"));
    meterGroup.meters[Adapter::InputMeter] = input;
    row->AddControl(input);
    row->AddControl(new NStatic(meters, u"spacer", NContentData::CreateSharedFromString(NString(), 24)));
    auto* output = new NPeakMeter8::PeakMeter(meters, NString("Out"));
    meterGroup.meters[Adapter::OutputMeter] = output;
    row->AddControl(output);
    if (!adapter.gainReductionMeterEnabled) {
        auto* mirrored = new NPeakMeter8::AxisdB(meters, true, false);
        mirrored->axis->SetFlag(NControlFlag::UseParentHelp);
        row->AddControl(mirrored);
    }

    const int32_t channels = std::max(1, adapter.GetModeProcessedChannels());
    meterGroup.channelCount = channels;
    meterGroup.firstShownChannel = std::min(meterGroup.firstShownChannel.load(), channels - 8);
    if (meterGroup.firstShownChannel < 1) meterGroup.firstShownChannel = 0;
    meterGroup.channelsPerView = std::min(channels, 8);
    const double rate = adapter.GetSampleRate() > 0.0 ? adapter.GetSampleRate() : meterUpdateRate;
    meterUpdateRate = rate;
    // The bars are shown once the counts come from the plug-in: the group's count from before would show
    // bars for channels that are not processed until processing is initialised again.
    for (NPeakMeter8::Item* meter : meterGroup.meters) {
        if (meter == nullptr) continue;
        meter->group = &meterGroup;
        meter->SetChannelCount(meterGroup.channelsPerView);
        meter->SetSampleRate(&meterUpdateRate);
        meter->ShowChannels();
    }
    meterInvalidator->InvalidateAll();
    for (int32_t k = 0; k < 3; ++k) feeds_[k].item = meterGroup.meters[k];
    adapter.SetActivePresetsMeters(this, meterGroup.meters[Adapter::InputMeter] ? &feeds_[0] : nullptr,
                                   meterGroup.meters[Adapter::OutputMeter] ? &feeds_[1] : nullptr,
                                   meterGroup.meters[Adapter::GainReductionMeter] ? &feeds_[2] : nullptr);
}

void NActivePresetsPanel::SetChannelCount(int32_t channels) {
    meterGroup.channelCount = std::max(1, adapter.GetModeProcessedChannels());
    meterGroup.channelsPerView = std::clamp(channels, 1, 8);
    meterGroup.firstShownChannel = adapter.MeteredFirst();
    for (NPeakMeter8::Item* meter : meterGroup.meters)
        if (meter != nullptr) meter->SetChannelCount(meterGroup.channelsPerView);
    if (meterInvalidator) meterInvalidator->InvalidateAll();
}

void NActivePresetsPanel::SetSampleRate(double rate) {
    meterUpdateRate = rate;
    for (NPeakMeter8::Item* meter : meterGroup.meters) {
        if (meter == nullptr) continue;
        meter->group = &meterGroup;
        meter->SetSampleRate(&meterUpdateRate);
    }
}

void NActivePresetsPanel::ResetMeters() {
    for (NPeakMeter8::Item* meter : meterGroup.meters)
        if (meter != nullptr) meter->ResetChannels();
    if (meterInvalidator) meterInvalidator->InvalidateAll();
}

void NActivePresetsPanel::ShowChannels() {
    if (meters == nullptr) return;
    for (NPeakMeter8::Item* meter : meterGroup.meters)
        if (meter != nullptr) meter->ShowChannels();
    meters->UpdateMinimalSize();
    (meters->parent != nullptr ? meters->parent : meters)->Refresh();
}

void NActivePresetsPanel::UpdateDisplay() {
    for (NPeakMeter8::Item* meter : meterGroup.meters)
        if (meter != nullptr) meter->UpdateDisplay();
    if (meterInvalidator) meterInvalidator->InvalidateAll();
}

void NActivePresetsPanel::ApplyActivePresetsEdit() {
    if (presetsPage == nullptr || editorPage == nullptr) return;
    const bool edit = adapter.activePresetEdit;
    editorPage->SetVisible(edit);
    if (collapseMultibandButton != nullptr) {
        collapseMultibandButton->flags =
            static_cast<uint16_t>(edit ? collapseMultibandButton->flags | NCaptionButton::Shown
                                       : collapseMultibandButton->flags & ~NCaptionButton::Shown);
    }
    presetsPage->SetVisible(!edit);
    shownEdit = edit;
    window->Refresh();
    if (!edit) controls.UpdateMultiParameterPanel();
}

void NActivePresetsPanel::OnActivePresetsEdit(NOnClickParams*) {
    if (presetsPage != nullptr && editorPage != nullptr) ApplyActivePresetsEdit();
    if (window != nullptr) window->Refresh();
}

void NActivePresetsPanel::OnActivePresetsEditCaption(NOnItemParams<NCaptionButton*>*) { OnActivePresetsEdit(nullptr); }

void NActivePresetsPanel::OnActivePresetSelected(NOnNotifyParams*) { LoadActivePreset(); }

void NActivePresetsPanel::LoadActivePreset() {
    NCatchAll("LoadActivePreset", [&] {
        if (!LoadActivePresetSettings(adapter, adapter.currentActivePreset, assignMultiParameterControllers)) return;
        if (selector != nullptr) selector->Actualise();
        ApplyActivePresetsEdit();
    });
}

void NActivePresetsPanel::ActualiseActivePresetsAfterLoading() {
    // The pages sit in a switch layout, which follows their visibility: no grid layout is made for them,
    // so none takes the edit flag.
    NCatchAll("NAudioEffectPluginToAudioPluginAdapter::ActualiseActivePresetsAfterLoading", [&] {
        if (selector != nullptr) selector->SetValue(NValueLink<int32_t>(&adapter.currentActivePreset), false);
        if (selector != nullptr) selector->Actualise();
        ApplyActivePresetsEdit();
    });
}

void NActivePresetsPanel::ForgetControls() noexcept {
    window = presetsPage = editorPage = meters = editors = nullptr;
    editCaptionButton = nullptr;
    editButton = nullptr;
    selector = nullptr;
    imageBox = nullptr;
    image = nullptr;
    collapseMultibandButton = nullptr;
    // The feeds keep their meters: a block that took a feed before the adapter dropped it ends before
    // the editor's controls go.
    adapter.SetActivePresetsMeters(nullptr, nullptr, nullptr, nullptr);
    for (auto*& m : meterGroup.meters) m = nullptr;
    meterGroup.invalidator = nullptr;
    meterInvalidator.reset();
}
