#include "editor/multiband/NMultiBandEditor.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/graphs/NGraphKinds.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NValueEditorControl.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NEvent.h"
#include "core/threads/NLock.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/multiband/NMultiBandBandMenu.h"
#include "editor/multiband/NMultiBandBandPanel.h"
#include "effect/gui/NMetersPanel.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "hosts/module/NModule.h"
#include "plugin/parameters/NHostParameters.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"
#include "values/units/NValueUnits.h"

namespace {

using NMultiBandEditorNumber = NValueNumber<double, double, 0, 0>;
using NMultiBandEditorLayer = NAudioEffectPluginToAudioPluginMultiBandAdapter;

constexpr uint8_t NMultiBandEditorTextFlags = 24;

NString NMultiBandEditorText(const char* text) { return TranslateText(NString(text)); }

// The band buttons' pictures from the module's resources: mute, solo and bypass, each off and on. Read once
// they are there; null while the module lacks them (the buttons then show standard icons). Read here, at
// the first band-graph build, not in the plug-in's initialisation: there a missing picture would end it
// and leave a plug-in without its modulator, controller, trigger and panorama parameters.
const NBitmap* NMultiBandEditorSwitchPictures() {
    static std::mutex loading;
    static NBitmap pictures[6];
    static bool loaded = false;
    std::lock_guard<std::mutex> hold(loading);
    if (loaded) return pictures;
    NModule* module = GetModule();
    if (module == nullptr) return nullptr;
    static const char* const names[6] = {"MultiBandMute0", "MultiBandMute1",   "MultiBandSolo0",
                                         "MultiBandSolo1", "MultiBandBypass0", "MultiBandBypass1"};
    try {
        for (int32_t i = 0; i < 6; ++i) LoadTGAFromResource(pictures[i], module->GetResource(NString(names[i])), false);
    } catch (const NException&) {
        return nullptr;
    }
    loaded = true;
    return pictures;
}

}  // namespace

bool NMultiBandEditorConfirm(const NPluginConfiguration& configuration, NControl* parent, const NString& question) {
    if (!configuration.IsConfirmationEnabled()) return true;
    bool neverAgain = false;
    const bool yes = NMessageDialogWindow::AskQuestionWithNeverAgain(NContentData::CreateSharedFromString(question, 0),
                                                                     neverAgain, parent, true, NString());
    if (yes && neverAgain) configuration.SetConfirmationEnabled(false);
    return yes;
}

// ---- Band graph ----------------------------------------------------------------------------------------

NColor NMultiBandBandGraph::BandColour(int32_t band) noexcept {
    // Purple, red, green and blue, in turn.
    static constexpr NColor colours[4] = {NColor::FromRGBA(100, 0, 100), NColor::FromRGBA(100, 0, 0),
                                          NColor::FromRGBA(0, 100, 0), NColor::FromRGBA(0, 0, 100)};
    return colours[(band % 4 + 4) % 4];
}

NMultiBandBandGraph::NMultiBandBandGraph() { SetFlags(Selectable); }

NMultiBandBandGraph::~NMultiBandBandGraph() { Clear(); }

void NMultiBandBandGraph::Clear() {
    // The intervals and borders point at the values: they go first.
    intervals.Clear();
    borders.Clear();
    values_.Clear();
}

void NMultiBandBandGraph::AddHelpInfo(NXMLItem& help) {
    static const char* const paragraphs[] = {
        ("<control>Left mouse button</control> can be used to select a band, drag band cross-over frequencies and "
         "band input gains. Hold <control>Ctrl</control> to get more precision."),
        "<control>Right mouse button</control> shows a menu useful to add/delete bands, solo/mute etc.",
        "<control>Mouse wheel</control> modifies band input gain.",
    };
    for (const char* paragraph : paragraphs) AddHelpParagraph(help, paragraph);
}

uint32_t NMultiBandBandGraph::Rebuild(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer) {
    Clear();
    double before[NMultiBandEditorLayer::MaxBands - 1];
    for (int32_t i = 0; i + 1 < NMultiBandEditorLayer::MaxBands; ++i) before[i] = layer.BandLimit(i).v.f.value;
    // Each value belongs to the graph from its making on; the borders and intervals only point at it.
    auto keep = [this](std::unique_ptr<NValue> value) {
        values_.Add(std::move(value));
        return values_[values_.Count() - 1].get();
    };
    auto limit = [&](NParameterInfo& p) {
        return keep(
            std::make_unique<NValueFrequencyLog>(NValueLink<double>(&p.v.f.value), p.v.f.minimum, p.v.f.maximum));
    };
    auto level = [&](NParameterInfo& p) -> NValue* {
        if (layer.EditBandPanorama) {
            auto pan = std::make_unique<NValuePan>(NValueLink<double>(&p.v.f.value), p.v.f.minimum, p.v.f.maximum);
            // A panorama steps by 0.01 and 0.1, or by a hundredth of a narrower range and ten times that.
            double step = static_cast<double>(0.01f), maximal = static_cast<double>(0.1f);
            if ((pan->maximum - pan->minimum) * 0.01 < step) {
                step = (pan->maximum - pan->minimum) * 0.01;
                maximal = step * 10.0;
            }
            pan->increment = step;
            pan->maximalIncrement = maximal;
            return keep(std::move(pan));
        }
        auto gain =
            std::make_unique<NMultiBandEditorNumber>(NValueLink<double>(&p.v.f.value), p.v.f.minimum, p.v.f.maximum);
        gain->format = NString("{+0.2} dB");
        return keep(std::move(gain));
    };
    const int32_t count = std::clamp(layer.BandCount, 1, NMultiBandEditorLayer::MaxBands);
    // The graph's borders are dragged between their neighbours: a limit not above the one before it
    // (equal or crossed, as a host or a state may set them) is moved just above it.
    for (int32_t i = 1; i + 1 < count; ++i) {
        double& previous = layer.BandLimit(i - 1).v.f.value;
        double& value = layer.BandLimit(i).v.f.value;
        if (previous >= value) value = previous + 1e-10;
    }
    for (int32_t i = 0; i + 1 < count; ++i) borders.Add(limit(layer.BandLimit(i)));
    for (int32_t b = 0; b < count; ++b) {
        auto interval = std::make_unique<Interval>();
        // A muted band shows no level and offers none to drag.
        if (!layer.Mute[b]) interval->value = level(layer.EditBandPanorama ? layer.BandPanorama(b) : layer.BandGain(b));
        interval->color = BandColour(b);
        const struct {
            bool* variable;
            NStdIcon icon;
        } switches[3] = {
            {&layer.Mute[b], NStdIcon::Pause}, {&layer.Solo[b], NStdIcon::Play}, {&layer.Bypass[b], NStdIcon::Process}};
        const NBitmap* pictures = NMultiBandEditorSwitchPictures();
        // The toggles' kinds are 0, 1, 2 (mute, solo, bypass): only this editor reads them back.
        for (int32_t kind = 0; kind < 3; ++kind) {
            NSharedContent off, on;
            if (pictures != nullptr) {
                // The pictures are the process's own: the contents only point at them.
                off = NContentData::CreateSharedWithBitmap(const_cast<NBitmap*>(&pictures[2 * kind]), 0);
                on = NContentData::CreateSharedWithBitmap(const_cast<NBitmap*>(&pictures[2 * kind + 1]), 0);
            } else {
                off = on = NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(switches[kind].icon), 0);
            }
            auto button = std::make_unique<Button>(NValueLink<bool>(switches[kind].variable), off, on,
                                                   static_cast<uint8_t>(kind));
            button->placement = Button::TowardsStart;
            interval->buttons.Add(std::move(button));
        }
        intervals.Add(std::move(interval));
    }
    changed = true;
    uint32_t moved = 0;
    for (int32_t i = 0; i + 1 < NMultiBandEditorLayer::MaxBands; ++i)
        if (layer.BandLimit(i).v.f.value != before[i]) moved |= 1u << i;
    return moved;
}

// ---- Build -----------------------------------------------------------------------------------------------

std::unique_ptr<NMultiBandEditor> NAudioEffectPluginToAudioPluginMultiBandAdapter::CreateEditor(
    NControl* window, NMultiBandEditorHost& host) {
    return std::make_unique<NMultiBandEditor>(*this, host, window);
}

NMultiBandEditor::NMultiBandEditor(NAudioEffectPluginToAudioPluginMultiBandAdapter& layer, NMultiBandEditorHost& host,
                                   NControl* window)
    : layer(layer), host(host), window(window) {
    NEventBase::ConnectMember(&limitsMoved_, this, &NMultiBandEditor::OnLimitsMoved);
    // A failed build leaves its controls in the window, but the meters, the band graph, its scales and
    // this view die with the half-built contents: the layer, the plug-in and the band editor are told, as
    // when the contents are deleted, so that no block feeds freed meters and no paint reads a freed graph.
    try {
        Build();
    } catch (...) {
        Release();
        // The meters go with the contents right after this: a block that took one before it was dropped
        // would go on feeding freed memory, so it ends first (blocks run under the processing lock).
        if (NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin())
            NCatchAll("NMultiBandEditor::NMultiBandEditor",
                      [&] { NSynchronizerHolder block(plugin->ProcessingLock()); });
        throw;
    }
}

void NMultiBandEditor::Build() {
    contentParent = host.CreateTitleBarButtons(window);
    if (contentParent == nullptr) contentParent = window;
    editorMode = host.EditorMode();

    int32_t* storedWidth = host.MinimalEditorWidth();
    int32_t* storedHeight = host.MinimalEditorHeight();
    if (storedWidth != nullptr && *storedWidth < MinimalWidth) *storedWidth = MinimalWidth;
    window->minimalClientWidth = storedWidth != nullptr ? *storedWidth : MinimalWidth;
    window->minimalClientHeight = storedHeight != nullptr ? *storedHeight : 0;

    layer.MultiBandCollapsed = false;
    multiBandPanel = new NContainer(contentParent, u"MultiBand");
    (new NLayoutTop(contentParent))->AddControl(multiBandPanel);

    collapseButton = new NCaptionButton(
        u"CollapseMultiband", NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(NStdIcon::Collapse), 0), true,
        NValueLink<bool>(&layer.MultiBandCollapsed));
    window->InsertCaptionButton(window->captionButtons.Count(), collapseButton);  // owned by the window
    collapseButton->help = NMultiBandEditorText(
        "<name><img icon=collapse> button</name> shows or hides the multiband editor and peak meters leaving more "
        "space for the rest of the plugin.");
    NEventBase::ConnectMember(&collapseButton->OnCaptionButtonClick, this, &NMultiBandEditor::OnCollapseClick);

    topPanel = new NContainer(multiBandPanel, u"top");
    (new NLayoutTop(multiBandPanel))->AddControl(topPanel);
    auto* metersSide = new NLayoutRight(topPanel);

    BuildBandEditor();

    multiParametersPanel = new NContainer(contentParent, u"MultiParameters");
    (new NLayoutBottom(contentParent))->AddControl(multiParametersPanel);
    host.CreateMultiParameterButtons(multiParametersPanel);
    modulatorsPanel = new NContainer(contentParent, u"LFOs");
    (new NLayoutBottom(contentParent))->AddControl(modulatorsPanel);
    host.CreateModulatorButtons(modulatorsPanel);

    BuildMeters();
    metersSide->AddControl(metersControl);

    bandPanelContainer = new NContainer(contentParent, u"PluginParametersContainer");
    contentParent->SetClientControl(bandPanelContainer);
    bandPanelSwitch = new NLayoutSwitch(bandPanelContainer);
    BuildBandPanels();

    BuildMasterControls();

    bandGraph.changed = true;
    layer.SetBandView(this);
    layer.SelectBand(0);
    host.OnContentsBuilt(contentParent);
    // The configuration's "TabletMode" may have changed since the editor opened: the window system takes it
    // again with every build. That is all the plug-in's editor start-up does while its window exists.
    if (NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin()) plugin->IsTabletMode();
    layer.UpdateBandParameterDisplay();
    built_ = true;
}

NMultiBandEditor::~NMultiBandEditor() { Release(); }

void NMultiBandEditor::Release() noexcept {
    if (meters) layer.FirstMeterChannel = meters->firstShownChannel;
    layer.SetBandView(nullptr);
    layer.ClearBandMeters();
    if (NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin()) {
        plugin->SetMeter(NAudioEffectPluginToAudioPluginAdapter::InputMeter, nullptr);
        plugin->SetMeter(NAudioEffectPluginToAudioPluginAdapter::OutputMeter, nullptr);
    }
    for (int32_t b = 0; b < BandCount; ++b) host.SetBandPanel(b, nullptr);
    if (bandEditor != nullptr) {
        bandEditor->graphs.Clear();
        bandEditor->bottomAxisRenderer = nullptr;
        bandEditor->leftAxisRenderer = nullptr;
    }
    bandMenu.Reset();
}

void NMultiBandEditor::BuildBandEditor() {
    bandEditor = new NGraphEditor(topPanel, u"bands");  // owned by "top"
    bandEditor->SetHelp(NMultiBandEditorText(
        "<name>Band editor</name> shows available bands, cross-over frequencies delimiting them, and input gains. "
        "Use left mouse button to change cross-overs or input gains. Use right mouse button to add more bands, solo "
        "them etc."));
    bandEditor->SetOption(NGraphEditor::ZoomX | NGraphEditor::ZoomY, false);
    bandEditor->minimalClientHeight = 80;
    bandEditor->SetXTextFunction(&GraphTextFrequencyLog);
    bandEditor->SetYTextFunction(&GraphTextDecibel);
    bandEditor->bottomAxisRenderer = &frequencyAxis_;
    gainAxis_.SetRange(-24.0, 24.0, 12, true);
    bandEditor->leftAxisRenderer = &gainAxis_;
    bandGraph.selectedIndex = &layer.SelectedBand;
    RebuildBandGraph();
    NEventBase::ConnectMember(&bandGraph.borderMoved, this, &NMultiBandEditor::OnGraphBorderMoved);
    NEventBase::ConnectMember(&bandGraph.valueChanged, this, &NMultiBandEditor::OnGraphValueChanged);
    NEventBase::ConnectMember(&bandGraph.valueDoubleClicked, this, &NMultiBandEditor::OnGraphValueDoubleClicked);
    NEventBase::ConnectMember(&bandGraph.selectionChangedEvent, this, &NMultiBandEditor::OnGraphSelection);
    NEventBase::ConnectMember(&bandGraph.rightClicked, this, &NMultiBandEditor::OnGraphRightClick);
    NEventBase::ConnectMember(&bandGraph.buttonClicked, this, &NMultiBandEditor::OnGraphButton);
    bandEditor->AddGraph(&bandGraph, true);
    (new NLayoutTop(topPanel))->AddControl(bandEditor);
}

void NMultiBandEditor::BuildMeters() {
    metersControl = new NControl(topPanel, u"Meters");  // owned by "top"
    metersControl->help = NString(
        "<name>Meter display</name> contains peak meters for each band. Meter named <reference>M</reference> "
        "contains measurements for the master output.");
    metersControl->SetControlType(NControlType::NoBackground);
    metersControl->layoutRatioX = 0;
    // Sized by its meters alone. Without the style's default size to start from, the area would keep
    // the width of the most channels it ever showed (a control only grows to its content), and the
    // editor would open wider than the size the host was told: it shrinks to its content instead.
    metersControl->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    metersControl->SetFlag(NControlFlag::ShrinkToMinimal);
    new NLayoutOccupyBorder(metersControl, 0, 0, 0, 4);
    auto* row = new NLayoutHorizontal(metersControl);
    meters = std::make_unique<NMetersPanel>(metersControl);

    NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin();
    const int32_t channels = plugin != nullptr ? std::max(plugin->GetModeProcessedChannels(), 1) : 2;
    meters->AddAxis(false);
    for (int32_t b = 0; b < BandCount; ++b) meters->AddMeter(FirstBandMeter + b, NString::FormatInteger(b + 1, 10));
    row->AddControl(new NStatic(metersControl, u"spacer", NContentData::CreateSharedFromString(NString(), 0)));
    meters->AddMeter(0, NString("In"));
    meters->AddMeter(1, NString("Out"));
    meters->AddAxis(true);
    // The user's first channel of the last build, kept inside the channels there are now.
    meters->firstShownChannel = std::min(layer.FirstMeterChannel, channels - 2);
    if (meters->firstShownChannel < 1) meters->firstShownChannel = 0;
    meters->SetChannelCount(channels);
    meters->ShowChannels();

    layer.SetMeterSet(meters.get());
    for (int32_t b = 0; b < BandCount; ++b) layer.SetBandMeter(b, meters->Meter(FirstBandMeter + b));
    if (plugin != nullptr) {
        plugin->SetMeter(NAudioEffectPluginToAudioPluginAdapter::InputMeter, meters->Meter(0));
        plugin->SetMeter(NAudioEffectPluginToAudioPluginAdapter::OutputMeter, meters->Meter(1));
    }
    ShowBandMeters();
}

void NMultiBandEditor::BuildBandPanels() {
    const NString linkHelp = NMultiBandEditorText(
        "<name>Link button</name> enables parameter linking between bands. Every change performed with this enabled "
        "changes all bands.");
    const NString panelHelp = NMultiBandEditorText(
        "<name>Band panel</name> contains parameters of particular band. You can select a band using the selector "
        "above.");
    for (int32_t b = 0; b < BandCount; ++b) {
        auto* panel = new NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB(
            layer, host, b, bandPanelContainer, NString("BandParameters") + NString::FormatInteger(b + 1, 10), true,
            BandPanelsScroll);  // owned by the container
        panel->SetCaption(NMultiBandEditorText("Band") + NString(" ") + NString::FormatInteger(b + 1, 10),
                          NCaptionType::Normal);
        panel->UpdateParameterControls(layer.BandEffectHost(b));
        panel->effect = layer.BandEffect(b);
        bandPanelSwitch->AddControl(panel);
        bandPanels[b] = panel;
        panel->linkButton = new NCaptionButton(
            u"link", NContentData::CreateSharedFromString(NMultiBandEditorText("Link"), NMultiBandEditorTextFlags),
            true, NValueLink<bool>(&layer.Link));
        panel->InsertCaptionButton(panel->captionButtons.Count(), panel->linkButton);
        panel->linkButton->help = linkHelp;
        panel->SetHelp(panelHelp);
        host.SetBandPanel(b, &panel->view);
    }
}

NControl* NMultiBandEditor::MakeValueControl(NControl* parent, const char16_t* id, NOwnerPointer<NValue> value) {
    // The master controls are labelled and placed by the master layout of the editor mode.
    NControl* control = CreateValueControlForMode(parent, id, std::move(value), editorMode);
    NEventBase::ConnectMember(&control->changed, this, &NMultiBandEditor::OnSendParameterRange);
    return control;
}

void NMultiBandEditor::BuildMasterControls() {
    NBoundParameterInfo& dryWet = layer.DryWet();
    NBoundParameterInfo& inputGain = layer.InputGain();
    NBoundParameterInfo& outputGain = layer.OutputGain();
    // Held here until their controls take them, so that a failure on the way deletes them. Bound to the
    // records themselves, so that a value the host, a state or a preset wrote shows (ShowMasterValue) and
    // the next drag starts from it.
    NOwnerPointer<NMultiBandEditorNumber> dryWetValue =
        NMakeOwned<NValuePercents>(NValueLink<double>(&dryWet.v.f.value), dryWet.v.f.minimum, dryWet.v.f.maximum);
    NOwnerPointer<NMultiBandEditorNumber> inputGainValue = NMakeOwned<NMultiBandEditorNumber>(
        NValueLink<double>(&inputGain.v.f.value), inputGain.v.f.minimum, inputGain.v.f.maximum);
    NOwnerPointer<NMultiBandEditorNumber> outputGainValue = NMakeOwned<NMultiBandEditorNumber>(
        NValueLink<double>(&outputGain.v.f.value), outputGain.v.f.minimum, outputGain.v.f.maximum);
    dryWetValue_ = dryWetValue.Get();
    inputGainValue_ = inputGainValue.Get();
    outputGainValue_ = outputGainValue.Get();
    for (NMultiBandEditorNumber* gain : {inputGainValue_, outputGainValue_}) gain->format = NString("{+0.2} dB");
    dryWetValue_->defaultValue = dryWet.v.f.defaultValue;
    inputGainValue_->defaultValue = inputGain.v.f.defaultValue;
    outputGainValue_->defaultValue = outputGain.v.f.defaultValue;

    const NString dryWetText = NMultiBandEditorText("Dry/wet");
    const NString inputGainText = NMultiBandEditorText("Input gain");
    const NString outputGainText = NMultiBandEditorText("Output gain");

    // The shared click handler tells the two buttons apart by the sender.
    auto makeComparisonButton = [&](NControl* parent, const char16_t* id, const char* face, bool* variable,
                                    const char* name) {
        auto* button =
            new NButton(parent, id, NContentData::CreateSharedFromString(NString(face), NMultiBandEditorTextFlags));
        button->SetButtonFlags(NButton::Switchable, true);
        button->SetSwitchedLink(NValueLink<bool>(variable));
        // The button keeps its own control type: the styles draw a control without background as bare
        // text, and the user would no longer see whether the comparison is on.
        button->layoutRatioX = 0;
        button->help = NString("<name>") + NString(name) + NString(" button</name> makes the <reference>") +
                       dryWetText + NString("</reference> virtually ") + NString(name) +
                       NString(". You can use it for comparison.");
        NEventBase::ConnectMember(&button->clickEvent, this, &NMultiBandEditor::OnClearAdapterFlag);
        return button;
    };

    if (editorMode == 1) {
        masterGrid = nullptr;
        masterLayout = new NLayoutTop(topPanel);
        dryWetEditor = MakeValueControl(topPanel, u"DryWet.Editor", std::move(dryWetValue));
        masterLayout->AddControl(dryWetEditor);
        auto* buttons = new NContainer(topPanel, u"DryWetButtons");
        buttons->layoutRatioX = 0;
        buttons->layoutBorderY = 6;
        auto* column = new NLayoutVertical(buttons);
        dryWet0Button = makeComparisonButton(buttons, u"drywetb0", "  0%  ", &layer.DryWet0, "0%");
        dryWet100Button = makeComparisonButton(buttons, u"drywetb100", " 100% ", &layer.DryWet100, "100%");
        column->AddControl(dryWet0Button);
        column->AddControl(dryWet100Button);
        masterLayout->AddControl(buttons);
        inputGainEditor = MakeValueControl(topPanel, u"InputGain.Editor", std::move(inputGainValue));
        masterLayout->AddControl(inputGainEditor);
        outputGainEditor = MakeValueControl(topPanel, u"OutputGain.Editor", std::move(outputGainValue));
        masterLayout->AddControl(outputGainEditor);
        for (auto [control, text] : {std::pair<NControl*, const NString*>{dryWetEditor, &dryWetText},
                                     {inputGainEditor, &inputGainText},
                                     {outputGainEditor, &outputGainText}})
            static_cast<NKnob*>(control)->SetLabel(
                NContentData::CreateSharedFromString(*text, NControlValue::LabelTextFlags));
    } else {
        masterGrid = new NLayoutGrid(topPanel, 4, 0);
        masterLayout = masterGrid;
        auto addWithLabel = [&](NControl* control, const NString& text) {
            NStatic* label = NControl::AddLabel(
                topPanel, NContentData::CreateSharedFromString(text, NControlValue::LabelTextFlags), control);
            label->font = 1;
        };
        dryWetEditor = MakeValueControl(topPanel, u"DryWet.Editor", std::move(dryWetValue));
        addWithLabel(dryWetEditor, dryWetText);
        dryWet0Button = makeComparisonButton(topPanel, u"drywetb0", "  0%  ", &layer.DryWet0, "0%");
        masterGrid->AddControl(dryWet0Button);
        dryWet100Button = makeComparisonButton(topPanel, u"drywetb100", " 100% ", &layer.DryWet100, "100%");
        masterGrid->AddControl(dryWet100Button);
        inputGainEditor = MakeValueControl(topPanel, u"InputGain.Editor", std::move(inputGainValue));
        addWithLabel(inputGainEditor, inputGainText);
        masterGrid->SetControlSpan(inputGainEditor, masterGridSpan, true);
        outputGainEditor = MakeValueControl(topPanel, u"OutputGain.Editor", std::move(outputGainValue));
        addWithLabel(outputGainEditor, outputGainText);
    }
    dryWetEditor->help = NString(
        "<name>Dry/wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% means no "
        "processing at all.");
    inputGainEditor->help = NString(
        "<name>Input gain</name> defines power modification applied on the incoming signal, before it is split into "
        "bands.");
    outputGainEditor->help = NString(
        "<name>Output gain</name> defines power modification applied on the output signal, right after it is summed "
        "from the bands.");

    autoButton =
        new NButton(topPanel, u"Auto",
                    NContentData::CreateSharedFromString(NMultiBandEditorText("Auto"), NMultiBandEditorTextFlags));
    autoButton->help = NMultiBandEditorText(
        "<name>Auto button</name> uses AGC (automatic gain compensation) processor to calculate ideal output gain to "
        "make the output audio level equal to the input level. If AGC is turned on, you can turn it off afterwards. "
        "If AGC is turned off, clicking this button will temporarily enable it. To ensure correct results, you should "
        "feed the plugin some \"universal\" signal, white noise in most cases. Note however that the resulting output "
        "gain will probably not fix all cases, and in many cases (e.g. tremolo) this is even not desired.");
    NEventBase::ConnectMember(&autoButton->clickEvent, this, &NMultiBandEditor::OnAutoButton);
    if (masterGrid != nullptr) {
        masterGrid->AddControl(autoButton);
        masterGrid->SetControlSpan(autoButton, 2, true);
    } else {
        autoButton->layoutRatioX = 0;
        masterLayout->AddControl(autoButton);
    }
}

void NMultiBandEditor::FitMultiBandArea() {
    window->UpdateMinimalSize();
    for (NControl* control :
         {static_cast<NControl*>(bandEditor), static_cast<NControl*>(topPanel), static_cast<NControl*>(multiBandPanel)})
        control->height = std::max(control->height, control->minimalHeight);
    window->Refresh();
}

// ---- Band view -------------------------------------------------------------------------------------------

void NMultiBandEditor::RebuildBandGraph() {
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::InitBandGraph", [&] {
        // The values the graph binds are read by the blocks, and the rebuild puts the limits in order: it
        // holds the processing lock itself, since the band menu and the build reach it without.
        NAudioEffectPluginToAudioPluginAdapter* plugin = host.Plugin();
        NSynchronizerHolder processing(plugin != nullptr ? plugin->ProcessingLock() : nullptr);
        const uint32_t moved = bandGraph.Rebuild(layer);
        // The band count decides which band parameters exist for the modulation targets.
        host.RefreshModulationTargets();
        // The limits are host parameters: a host not told of a limit the rebuild put in order would keep
        // showing the value it set. It is told once the caller's locks are given back (a rebuild runs under
        // the processing lock, and a host may call back into the plug-in).
        if (moved == 0) return;
        movedLimits_ |= moved;
        NOnNotifyParams params;
        params.sender = this;
        NEventProcessor* queue = GetGlobalEventProcessor();
        if (limitsMoved_.Post(queue, params)) queue->OnEventsPosted();
    });
}

void NMultiBandEditor::OnLimitsMoved(NOnNotifyParams*) {
    const uint32_t moved = std::exchange(movedLimits_, 0u);
    for (int32_t i = 0; i + 1 < NMultiBandEditorLayer::MaxBands; ++i)
        if ((moved & (1u << i)) != 0) host.SendAutomation(layer.BandLimit(i));
}

void NMultiBandEditor::UpdateBandParameterDisplay() {
    // A state or preset read behind the editor may have brought another band count; the mutes and the
    // choice of gains or panoramas decide the graph's values.
    if (bandGraph.intervals.Count() != layer.BandCount)
        OnBandCountChanged();
    else
        RebuildBandGraph();
    for (auto* panel : bandPanels)
        if (panel != nullptr) panel->ShowBandSettings();
    InvalidateBandGraph();
}

void NMultiBandEditor::ShowSelectedBand() {
    // No band selected (-1) shows band 1's panel: the index would read before the panel array.
    const int32_t band = std::clamp(layer.SelectedBand, 0, BandCount - 1);
    if (bandPanelSwitch != nullptr) bandPanelSwitch->SwitchTo(bandPanels[band], true);
    // Once the contents are complete (the build shows its meters itself and lays the window out once, after
    // the host learned its size): the meters of the bands in use show, and their area takes the width they
    // need. What a band count shows or hides are these band meters, not the band panels: the editor keeps
    // exactly one band panel shown, the selected band's. Showing the panels of every band in use after the
    // switch would leave several panels visible in it, and the switch places only the first visible one, so
    // band 1's panel would stand in for the selected band's. The area whose width starts again from 0 is
    // the meters' (the band graph's own width follows the window).
    if (!built_) return;
    ShowBandMeters();
    metersControl->width = 0;
    metersControl->UpdateMinimalSize();
    window->Refresh();
}

void NMultiBandEditor::InvalidateBandGraph() {
    bandGraph.changed = true;
    if (bandEditor != nullptr) bandEditor->Invalidate();
}

// ---- Band graph events -------------------------------------------------------------------------------------

void NMultiBandEditor::OnBandLimitMoved(int32_t index) {
    if (index < 0 || index + 1 >= NMultiBandEditorLayer::MaxBands) return;
    // Stored again under the layer's settings lock, kept between its neighbours; the crossovers follow.
    layer.MoveBandLimit(index, layer.BandLimit(index).v.f.value);
    host.ReportUserChange(layer.BandLimit(index));
}

void NMultiBandEditor::OnGraphBorderMoved(NOnNotifyParams* params) {
    if (params != nullptr) OnBandLimitMoved(params->code);
}

void NMultiBandEditor::OnGraphValueChanged(NOnNotifyParams* params) {
    if (params != nullptr) OnBandGainMoved(params->code);
}

void NMultiBandEditor::OnGraphValueDoubleClicked(NOnNotifyParams* params) {
    if (params != nullptr) OnBandReset(params->code);
}

void NMultiBandEditor::OnGraphSelection(NOnNotifyParams* params) {
    if (params == nullptr || params->code < 0) return;
    bandGraph.selectionChanged = false;
    layer.SelectBand(params->code);
}

void NMultiBandEditor::OnGraphRightClick(NOnItemParams<NVector2DT<int32_t>>* params) {
    if (params != nullptr) ShowBandMenu(params->item.x, params->item.y);
}

void NMultiBandEditor::OnGraphButton(NOnItemParams<NVector2DT<int32_t>>* params) {
    if (params == nullptr) return;
    const int32_t band = params->item.x;
    const int32_t index = params->item.y;
    if (band < 0 || band >= bandGraph.intervals.Count() || index < 0 ||
        index >= bandGraph.intervals[band]->buttons.Count())
        return;
    OnBandButton(band, bandGraph.intervals[band]->buttons[index]->kind);
}

void NMultiBandEditor::OnBandGainMoved(int32_t band) {
    if (band < 0 || band >= BandCount) return;
    for (NParameterInfo* record : {&layer.BandGain(band), &layer.BandPanorama(band)}) {
        layer.OnParameterValueChange(*record);
        host.ReportUserChange(*record);
    }
    layer.OnGlobalChange(false);
}

void NMultiBandEditor::OnBandReset(int32_t band) {
    if (band < 0 || band >= BandCount) return;
    NParameterInfo& record = layer.EditBandPanorama ? layer.BandPanorama(band) : layer.BandGain(band);
    record.v.f.value = 0.0;
    layer.OnParameterValueChange(record);
    host.ReportUserChange(record);
    layer.OnGlobalChange(false);
}

void NMultiBandEditor::OnBandCountChanged() {
    if (window == nullptr) return;
    const int32_t selected = std::max(std::min(layer.SelectedBand, layer.BandCount - 1), -1);
    if (selected != layer.SelectedBand) layer.SelectedBand = selected;
    RebuildBandGraph();
    ShowSelectedBand();
}

void NMultiBandEditor::ShowBandMeters() {
    if (!meters) return;
    for (int32_t b = 0; b < BandCount; ++b)
        if (NPeakMeter2::Item* meter = meters->meters[FirstBandMeter + b]) meter->SetVisible(b < layer.BandCount);
}

void NMultiBandEditor::OnBandButton(int32_t band, int32_t kind) {
    // The layer redraws the band graph in every case.
    layer.OnBandSwitch(band, kind);
}

// ---- Master controls ---------------------------------------------------------------------------------------

void NMultiBandEditor::OnCollapseClick(NOnItemParams<NCaptionButton*>*) {
    multiBandPanel->SetVisible(!layer.MultiBandCollapsed);
    window->Refresh();
}

void NMultiBandEditor::OnClearAdapterFlag(NOnClickParams* params) {
    if (params == nullptr) return;
    // The clicked switch keeps what its toggle gave it; the other one goes off.
    if (params->sender == dryWet0Button)
        dryWet100Button->SetSwitched(false);
    else if (params->sender == dryWet100Button)
        dryWet0Button->SetSwitched(false);
    layer.OnGlobalChange(false);
    topPanel->Invalidate();
}

void NMultiBandEditor::OnAutoButton(NOnClickParams*) { host.AutomaticGainCompensation(); }

void NMultiBandEditor::OnSendParameterRange(NOnNotifyParams* params) {
    if (params == nullptr) return;
    NBoundParameterInfo* record = params->sender == dryWetEditor       ? &layer.DryWet()
                                  : params->sender == inputGainEditor  ? &layer.InputGain()
                                  : params->sender == outputGainEditor ? &layer.OutputGain()
                                                                       : nullptr;
    if (record == nullptr) return;
    const NMultiBandEditorNumber* value = record == &layer.DryWet()      ? dryWetValue_
                                          : record == &layer.InputGain() ? inputGainValue_
                                                                         : outputGainValue_;
    {
        // The host reads and writes the record under the plug-in's processing lock.
        auto* parameter = static_cast<ParameterBaseCustom*>(record->hostParameter);
        NSynchronizerHolder hold(
            parameter != nullptr && parameter->plugin != nullptr ? parameter->plugin->ProcessingLock() : nullptr);
        record->v.f.value = value->Get();
        layer.OnParameterValueChange(*record);
    }
    host.SendAutomation(*record);
}

void NMultiBandEditor::ShowMasterValue(const NParameterInfo& record) {
    NControl* control = &record == &layer.DryWet()       ? dryWetEditor
                        : &record == &layer.InputGain()  ? inputGainEditor
                        : &record == &layer.OutputGain() ? outputGainEditor
                                                         : nullptr;
    if (auto* shown = dynamic_cast<NControlValue*>(control)) shown->Actualise();
}

// ---- Band menu --------------------------------------------------------------------------------------------

double NMultiBandEditor::LimitAt(int32_t x) const {
    double position = bandEditor != nullptr ? bandEditor->FractionX(x) : 0.0;
    if (!std::isfinite(position)) position = 0.0;
    position = std::clamp(position, 0.0, 1.0);
    return (1.0 - position) * std::log10(20.0) + position * std::log10(20000.0);
}

bool NMultiBandEditor::ShowBandMenu(int32_t x, int32_t y) {
    if (bandEditor == nullptr) return false;
    const int32_t band = bandGraph.FindIntervalAt(*bandEditor, {x, y});
    if (band < 0 || band >= layer.BandCount) return false;
    menuBand = band;
    menuX = x;
    BuildBandMenu(band);
    {
        NGlobalLockHolder hold;
        NEventBase::ConnectMember(&bandMenu->closed, this, &NMultiBandEditor::OnBandMenuClosed);
    }
    bandMenu->Show(bandEditor);
    return true;
}

void NMultiBandEditor::BuildBandMenu(int32_t band) {
    menuBand = band;
    bandMenu.Set(new NMenu(nullptr, NString()), true);
    for (const NMultiBandBandMenuEntry& entry : NMultiBandBandMenuEntries(layer, band)) {
        if (entry.value < 0) {
            NMenu::AddSeparator(bandMenu.Get());
            continue;
        }
        std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIcon(entry.caption, static_cast<int32_t>(entry.icon),
                                                                    static_cast<uint64_t>(entry.value));
        item->SetEnabled(entry.enabled);
        bandMenu->AddItem(std::move(item));
    }
}

void NMultiBandEditor::OnBandMenuClosed(NOnNotifyParams*) {
    if (bandMenu.Get() != nullptr) OnBandMenuChoice(bandMenu->resultValue);
}

void NMultiBandEditor::OnBandMenuChoice(int64_t value) {
    const int32_t b = menuBand;
    if (value < 0 || b < 0 || b >= layer.BandCount) return;
    switch (value) {
    case MenuInsertBefore:
    case MenuInsertAfter:
        layer.InsertBand(b, LimitAt(menuX), value == MenuInsertBefore);
        OnBandCountChanged();
        // The bands' effects moved or were made anew: every panel shows its own band's values again.
        layer.UpdateBandParameterDisplay();
        break;
    case MenuDelete:
        layer.DeleteBand(b);
        OnBandCountChanged();
        layer.UpdateBandParameterDisplay();
        break;
    case MenuCopyBands: CopyBands(); break;
    case MenuPasteBands: PasteBands(); break;
    case MenuSolo: layer.OnBandSwitch(b, NMultiBandEditorLayer::BandSwitchSolo); break;
    case MenuMute: layer.OnBandSwitch(b, NMultiBandEditorLayer::BandSwitchMute); break;
    case MenuBypass: layer.OnBandSwitch(b, NMultiBandEditorLayer::BandSwitchBypass); break;
    case MenuEditPanorama:
        layer.EditBandPanorama = !layer.EditBandPanorama;
        layer.OnGlobalChange(true);
        layer.UpdateBandParameterDisplay();
        break;
    case MenuResetGain:
    case MenuResetPanorama: {
        NParameterInfo& record = value == MenuResetGain ? layer.BandGain(b) : layer.BandPanorama(b);
        record.v.f.value = 0.0;
        layer.OnParameterValueChange(record);
        // The record is a host parameter: without the notice the host would keep showing the value it had.
        host.SendAutomation(record);
        layer.UpdateBandParameterDisplay();
        break;
    }
    case MenuResetAllGains:
    case MenuResetAllPanoramas: {
        const bool gains = value == MenuResetAllGains;
        if (!host.Confirm(NMultiBandEditorText(gains ? "Are you sure you want to reset gain of all bands?"
                                                     : "Are you sure you want to reset panorama of all bands?")))
            break;
        for (int32_t i = 0; i < BandCount; ++i) {
            NParameterInfo& record = gains ? layer.BandGain(i) : layer.BandPanorama(i);
            record.v.f.value = 0.0;
            layer.OnParameterValueChange(record);
            // As for one band: the host would otherwise keep showing the values it had.
            host.SendAutomation(record);
        }
        layer.UpdateBandParameterDisplay();
        break;
    }
    case MenuExpand:
        if (layer.ExpandedBand == b) {
            layer.ExpandedBand = -1;
            layer.SetSolo(b, false);
        } else {
            layer.ExpandedBand = b;
            layer.SetSolo(b, true);
        }
        layer.OnGlobalChange(false);
        break;
    default:
        if (value >= MenuDefaultBands && value < MenuDefaultBands + BandCount) {
            const int32_t n = static_cast<int32_t>(value) - (MenuDefaultBands - 1);
            const NString question =
                NFormatter(NMultiBandEditorText(
                               "Are you sure you want to clear current band settings and create {0} default bands?"))
                    .AddInteger(n)
                    .GetResult();
            if (!host.Confirm(question)) break;
            layer.CreateDefaultBands(n, true);
            OnBandCountChanged();
            layer.UpdateBandParameterDisplay();
        }
        break;
    }
    InvalidateBandGraph();
}

void NMultiBandEditor::CopyBands() {
    // The band layout document the multiband adapter defines for this format (count, limits, mutes and
    // bypasses) holds over "the settings of all bands": gains, panoramas and the bands' effect settings stay
    // where they are, and a band effect's own settings travel under its panel's format.
    NXMLItem item(NString("Settings"));
    layer.CopyBandLayout(item);
    try {
        NXMLItem::SaveToClipboard(NMultiBandBandMenuClipboardFormat(), item);
    } catch (const NException&) {
        // The band menu's clipboard commands belong to the multiband adapter, which ends them quietly on any
        // failure: its rule holds here over the editor's error box for commands.
    }
}

void NMultiBandEditor::PasteBands() {
    NXMLItem item(NString("Settings"));
    try {
        NXMLItem::LoadFromClipboard(NMultiBandBandMenuClipboardFormat(), item);
        // A document without markup is no band settings; the layout reader refuses a count outside 1..6
        // before it changes anything, and unreadable markup throws before it is reached.
        if (item.name.IsEmpty()) return;
        layer.PasteBandLayout(item);
    } catch (const NException&) {
        return;
    }
    OnBandCountChanged();
    layer.UpdateBandParameterDisplay();
}
