#include "audio/gui/NEqualizerBandWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/gui/NEqualizerBandGraph.h"
#include "audio/gui/NEqualizerEditor.h"
#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueEditorControl.h"
#include "core/text/format/NFormatter.h"
#include "core/NException.h"
#include "gui/content/NContentData.h"
#include "core/threads/NLock.h"
#include "presets/gui/NClipboardManagerButtons.h"
#include "streams/NStorage.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "gui/stml/NSTML.h"
#include "values/NValueList.h"
#include "values/units/NValueUnits.h"

namespace {

using EqualizerBandWindowNumber = NValueNumber<double, double, 0, 0>;
using EqualizerBandWindowCount = NValueNumber<int, int, 1, 0>;
using EqualizerBandWindowOrder = NValueList<NString, const NStringList&, int>;

NString EqualizerBandWindowText(const char* text) { return TranslateText(NString(text), NString()); }

NSharedContent EqualizerBandWindowFace(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

}  // namespace

bool NEqualizerBandWindow::TypeHasOrder(int32_t type) noexcept {
    return type == NAudioFilters::LowPass || type == NAudioFilters::HighPass || type == NAudioFilters::LowPass6 ||
           type == NAudioFilters::HighPass6 || type == NAudioFilters::AllPass || type == NAudioFilters::AllPass6;
}

NEqualizerBandWindow::NEqualizerBandWindow(NEqualizerEditor& owner, int32_t index)
    : NControl(nullptr, NString("EqBandSettings")),
      band(&owner.equalizer.bands[index]),
      editor(owner),
      bandIndex(index) {
    NWindow::InitializeWindow(
        this, owner.editor, NFormatter(EqualizerBandWindowText("Band {0} settings")).AddInteger(index + 1).GetResult(),
        true, 0, 0, 460, 420, 0);
    auto hold = LockExclusive();
    SetHelp(EqualizerBandWindowText(
        "<name>Band settings</name> window contains settings for the particular band and can be displayed by "
        "right-clicking on a band or from a band list (if provided)."));
    // The band presets: copy and paste of the whole band.
    presets.SetIdentity(&bandStore, NString("EqBand"), NString("Equalizer band"), "neqb", NString(), NString(), true);
    presets.CreateCaptionButtons(this, true, false);
    copyButton = presets.CopyButton;
    pasteButton = presets.PasteButton;
    NEventBase::ConnectMember(&presets.OnChange, this, &NEqualizerBandWindow::OnBandPresetLoaded);

    // CreateValueEditorControl makes nothing for a mode outside 0-2.
    const int32_t mode = editor.editorMode != nullptr ? std::clamp(*editor.editorMode, 0, 2) : 0;
    const int32_t columns = mode != 0 ? 6 : 2;

    // The type buttons in five rows (Peak; the shelves; the 12 dB pairs; the 6 dB pairs; band-pass and
    // notch), each button a rich-text row: the type's picture, its name and slope.
    auto* typeBox = new NControl(this, NString("bandtype"));
    typeBox->controlType = NControlType::Empty;
    typeBox->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    (new NLayoutTop(this))->AddControl(typeBox);
    auto* column = new NLayoutVertical(typeBox);
    NControl* row = nullptr;
    NLayoutHorizontal* rowLayout = nullptr;
    for (int32_t i = 0; i < TypeCount; ++i) {
        if (i == 0 || i == 1 || i == 3 || i == 5 || i == 7) {
            row = new NControl(typeBox, NFormatter("{0}").AddInteger(i).GetResult());
            row->controlType = NControlType::Empty;
            row->SetFlag(NControlFlag::UseStyleDefaultSize, false);
            column->AddControl(row);
            rowLayout = new NLayoutHorizontal(row);
        }
        NButton* button = new NButton(row, NString());
        button->minimalClientHeight = 35;
        rowLayout->AddControl(button);
        typeButtons[i] = button;
        // The button's click event also fires for Enter, unlike the mouse's.
        editor.TagControl(button, bandIndex, NEqualizerAutomation::Type);
        NEventBase::ConnectMember(&button->clickEvent, this, &NEqualizerBandWindow::OnTypeClick);
        NEventBase::ConnectMember(&button->leftDoubleClick, this, &NEqualizerBandWindow::CloseOnDoubleClick);
    }
    new NLayoutOccupyBorder(this, 0, 4, 0, 0);

    // General: invert gain, frequency, Q, gain, order.
    auto* general = new NPanel(this, NString("settings"), true);
    general->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    general->SetCaption(NString("General"), NCaptionType::Normal);
    general->SetHelp(EqualizerBandWindowText(
        "<name>General panel</name> contains standard filter settings such as frequency or Q."));
    (new NLayoutTop(this))->AddControl(general);
    new NLayoutGrid(general, columns, 0);
    auto invertGain =
        std::make_unique<NCaptionButton>(NString("InvertGain"), EqualizerBandWindowFace(NString("Invert gain")));
    invertGain->help =
        EqualizerBandWindowText("<name>Invert gain</name> inverts the gain of the band, e.g. makes -6dB from +6dB.");
    invertGainButton = invertGain.get();
    general->InsertCaptionButton(general->captionButtons.Count(), invertGain.release());  // owned by the panel
    NEventBase::ConnectMember(&invertGainButton->OnCaptionButtonClick, this, &NEqualizerBandWindow::OnInvertGain);

    auto addValue = [&](NControl* panel, const char* id, const char* label, NOwnerPointer<NValue> value, int32_t kind,
                        const char* help) {
        // A knob carries its label itself; sliders and value buttons get a label in front of them.
        NControlValue* control = CreateValueEditorControl(
            panel, mode,
            EqualizerBandWindowFace(label[0] == 'Q' && label[1] == 0 ? NString(label) : EqualizerBandWindowText(label)),
            NString(id), std::move(value));
        control->SetHelp(EqualizerBandWindowText(help));
        editor.TagControl(control, bandIndex, kind);
        NEventBase::ConnectMember(&control->changed, &editor, &NEqualizerEditor::OnBandValueChange);
        valueControls.Add(control);
        return control;
    };

    auto frequency =
        NMakeOwned<NValueFrequencyLog>(NValueLink<double>(&band->x), NEqualizerBase::MinX, NEqualizerBase::MaxX);
    frequency->defaultValue =
        NEqualizerBase::MinX + (NEqualizerBase::MaxX - NEqualizerBase::MinX) * (bandIndex + 1) / 7.0;
    addValue(general, "freq", "Frequency", std::move(frequency), NEqualizerAutomation::Frequency,
             "<name>Frequency</name> defines band central frequency, which has different meaning depending of filter "
             "type.");
    auto q = NMakeOwned<NValueQ>(*band);
    qControl =
        addValue(general, "Q", "Q", std::move(q), NEqualizerAutomation::Q,
                 "<name>Q</name> defines bandwidth. Note that Q is an engineering term and the higher it is, the "
                 "lower the bandwidth. Therefore our implementation is trying to be more user-friendly, and by "
                 "increasing the value (thus to the right), the bandwidth is increased as well. The editor "
                 "still displays the Q value correctly.");
    auto gain = NMakeOwned<EqualizerBandWindowNumber>(NValueLink<double>(&band->y), NEqualizerBase::MinGain,
                                                      NEqualizerBase::MaxGain);
    gain->format = NString("{+0.2} dB");
    gain->defaultValue = 0.0;
    gainControl = addValue(general, "Gain", "Gain", std::move(gain), NEqualizerAutomation::Gain,
                           "<name>Gain</name> defines how the particular frequencies are amplified or attenuated. This "
                           "parameter is used only by peak and shelf filters.");
    if (mode != 0) new NLayoutGrid(general, 2, 0);
    for (int32_t k = 1; k <= NEqualizerBase::MaxOrder + 1; ++k)
        orderTexts.Add(NFormatter("{0} dB/oct").AddInteger(12 * k).GetResult());
    if (band->order < 0 || band->order > NEqualizerBase::MaxOrder) band->order = 0;
    orderSwitcher = new NSwitcher(
        general, NString("Order"),
        NMakeOwned<EqualizerBandWindowOrder>(NValueLink<int32_t>(&band->order), orderTexts, orderTexts.Count()));
    NControl::AddLabel(general, EqualizerBandWindowFace(EqualizerBandWindowText("Order")), orderSwitcher);
    orderSwitcher->SetHelp(EqualizerBandWindowText(
        "<name>Order</name> can potentially duplicate some of the filters creating steeper ones. By default, the "
        "order is 12 dB/oct using 2-pole filters. By specifying 24 dB/oct the plugin uses 4-pole filters instead "
        "etc."));
    editor.TagControl(orderSwitcher, bandIndex, -1);
    NEventBase::ConnectMember(&orderSwitcher->changed, &editor, &NEqualizerEditor::OnBandValueChange);
    NEventBase::ConnectMember(&orderSwitcher->changed, this, &NEqualizerBandWindow::OnOrderChange);
    new NLayoutOccupyBorder(this, 0, 4, 0, 0);

    // Harmonics: linear spacing, depth, semitones, maximal count.
    auto* harmonics = new NPanel(this, NString("Harmonics"), true);
    harmonics->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    harmonics->SetCaption(NString("Harmonics"), NCaptionType::Normal);
    harmonics->SetHelp(EqualizerBandWindowText(
        "<name>Harmonics panel</name> contains parameters of harmonics - cloned bands created at defined higher "
        "frequencies. This is often useful to remove natural noises, which usually bring some harmonics with them "
        "etc."));
    harmonics->minimalClientWidth = 450;
    (new NLayoutTop(this))->AddControl(harmonics);
    new NLayoutGrid(harmonics, columns, 0);
    auto linear = std::make_unique<NCaptionButton>(NString("Linear"), EqualizerBandWindowFace(NString("Linear")), true,
                                                   NValueLink<bool>(&band->harmonicsLinear));
    linear->help = EqualizerBandWindowText(
        "<name>Linear button</name> enables the linear harmonics spacing. When the band frequency is say 100Hz, then "
        "in the default logarithmic mode the harmonics are 200Hz, 400Hz, 800Hz etc. This is suitable, because the "
        "filters themselves are logarithmic, however harmonics generated by physical instruments are not spaced "
        "this way, but rather 200Hz, 300Hz, 400Hz, 500Hz etc. In linear mode the harmonics work this way, but note "
        "that then there is only a limited set of harmonics and Q is modified to approximate a reasonable "
        "behaviour, which is not always possible.");
    linearButton = linear.get();
    harmonics->InsertCaptionButton(harmonics->captionButtons.Count(), linear.release());  // owned by the panel
    NEventBase::ConnectMember(&linearButton->OnCaptionButtonClick, this, &NEqualizerBandWindow::OnLinearClick);
    auto depth = NMakeOwned<NValuePercents>(NValueLink<double>(&band->harmonicsDepth), -1.0, 1.0);
    depth->defaultValue = 0.0;
    addValue(harmonics, "Depth", "Depth", std::move(depth), NEqualizerAutomation::Harmonics,
             "<name>Depth</name> defines gain of the created harmonics. With maximum depth, all harmonics will have "
             "the same gain as the original band. Lower value makes higher harmonics have lower gain. Negative depth "
             "may even make one have positive and the other negative gain and is particulary useful for creative "
             "effects.");
    auto semitones = NMakeOwned<EqualizerBandWindowNumber>(NValueLink<double>(&band->harmonicsSemitones), 1.0, 48.0);
    semitones->defaultValue = 12.0;
    addValue(harmonics, "Semitones", "Semitones", std::move(semitones), NEqualizerAutomation::HarmonicsSemitones,
             "<name>Semitones</name> defines frequency of the harmonics. For example if the band is at 100Hz and "
             "number of semitones is 12 (default), then the first harmonic will be at 200Hz (12 semitones higher), "
             "second at 400Hz etc., thus logarithmically spaced harmonics. When linearily spaced harmonics are "
             "enabled, this merely changes the ratio between them. In this mode, 100Hz is followed by 200Hz, 300Hz, "
             "400Hz, 500Hz etc.");
    auto count = NMakeOwned<EqualizerBandWindowCount>(NValueLink<int>(&band->harmonicsMaxCount), 1, 16);
    count->defaultValue = 16;
    addValue(harmonics, "maxcount", "Maximal count", std::move(count), -1,
             "<name>Maximal count</name> defines maximum number of harmonics created.");
    if (mode != 0) new NLayoutGrid(harmonics, 2, 0);
    auto* switches = new NPanel(harmonics, NString("Harmonics"), false);
    auto* switchRow = new NLayoutTop(switches);
    for (int32_t k = 0; k < EqualizerMaxHarmonics; ++k) {
        NString number;
        harmonicStates[k] = band->harmonics[k] ? 1 : 0;
        NCheckBox* box = new NCheckBox(switches, NString::FromInteger(number, k, 10), NSharedContent(),
                                       NValueLink<int8_t>(&harmonicStates[k]));
        switchRow->AddControl(box);
        harmonicChecks[k] = box;
        editor.TagControl(box, bandIndex, -1);
        NEventBase::ConnectMember(&box->changed, this, &NEqualizerBandWindow::OnHarmonicCheck);
    }
    harmonicChecks[0]->SetHelp(EqualizerBandWindowText(
        "<name>Harmonics checkboxes</name> are useful to manually turn on/off particular harmonics."));
    NControl::AddLabel(harmonics, EqualizerBandWindowFace(EqualizerBandWindowText("Harmonics")), switches);
    new NLayoutOccupyBorder(this, 0, 4, 0, 0);

    buttons = NControl::AddOkCancelButtons(this, false);
    UpdateTypeButtons();
}

NEqualizerBandWindow::TagRelease::~TagRelease() {
    NList<NEqualizerEditor::ControlTag>& tags = window.editor.tags;
    for (int32_t i = tags.Count() - 1; i >= 0; --i) {
        NControl* control = tags[i].control;
        if (control != nullptr && control->topWindow == &window) tags.RemoveAt(i);
    }
}

NString NEqualizerBandWindow::TypeButtonCaption(int32_t type, int32_t order) {
    return NString("<tr><td autosize=1><img number=0><td><b>") +
           NAudioFilters::FormatFilterName(type, order + 1, NString("<p><i>"));
}

void NEqualizerBandWindow::UpdateTypeButtons() {
    for (int32_t i = 0; i < TypeCount; ++i) {
        NButton* button = typeButtons[i];
        auto caption = std::make_unique<NSTML>();
        caption->Parse(TypeButtonCaption(i, band->order));
        // The editor's picture of the type, which outlives this window (the table does not own it).
        caption->AddImage(0, NSTML::ImageBitmap, &editor.bandImages[i]);
        button->ChangeContent([&](NContentData& data) { data.SetSTMLObject(std::move(caption)); });
        button->controlType = i == band->type ? NControlType::NoBackground : NControlType::Button;
        // The style's borders follow the control type: the client rectangle is laid out again.
        button->Refresh();
    }
    // A dependent control the window does not have is passed over.
    if (orderSwitcher != nullptr) orderSwitcher->SetEnabled(TypeHasOrder(band->type));
    if (gainControl != nullptr) gainControl->SetEnabled(NEqualizerBandGraph::TypeHasGain(band->type));
    if (qControl != nullptr) qControl->SetEnabled(NEqualizerBandGraph::TypeHasQ(band->type));
}

void NEqualizerBandWindow::OnTypeClick(NOnClickParams* params) {
    for (int32_t i = 0; i < TypeCount; ++i) {
        if (params->sender != typeButtons[i]) continue;
        {
            // A band set or recomputed on another thread reads and writes the record under this lock.
            NSynchronizerHolder hold(editor.equalizer.lock, -1);
            band->type = i;
        }
        UpdateTypeButtons();
        for (int32_t b = 0; b < EqualizerBandCount; ++b) editor.UpdateBandIcon(b);
        editor.ReportBandParameters(typeButtons[i]);
        editor.UpdateBandControls();
        return;
    }
}

void NEqualizerBandWindow::CloseOnDoubleClick(NOnClickParams* params) {
    OnTypeClick(params);
    NWindow::Close(this, 1);
}

void NEqualizerBandWindow::OnLinearClick(NOnItemParams<NCaptionButton*>*) { editor.OnBandOptionChange(nullptr); }

void NEqualizerBandWindow::OnInvertGain(NOnItemParams<NCaptionButton*>*) {
    {
        NSynchronizerHolder hold(editor.equalizer.lock, -1);
        const double inverted = -band->y;
        band->y = std::fabs(inverted) < 1e-50 ? 0.0 : inverted;
    }
    for (int32_t b = 0; b < EqualizerBandCount; ++b) editor.UpdateBandIcon(b);
    editor.equalizer.Update();
    editor.UpdateBandControls();
}

void NEqualizerBandWindow::OnOrderChange(NOnNotifyParams*) { UpdateTypeButtons(); }

void NEqualizerBandWindow::OnHarmonicCheck(NOnNotifyParams* params) {
    {
        NSynchronizerHolder hold(editor.equalizer.lock, -1);
        for (int32_t k = 0; k < EqualizerMaxHarmonics; ++k) band->harmonics[k] = harmonicStates[k] != 0;
    }
    editor.OnBandValueChange(params);
}

void NEqualizerBandWindow::UpdateHarmonicChecks() {
    for (int32_t k = 0; k < EqualizerMaxHarmonics; ++k)
        harmonicChecks[k]->SetCheck(NValueLink<int8_t>(int8_t(band->harmonics[k] ? 1 : 0)));
}

uint32_t NEqualizerBandWindow::ClipboardFormat() {
    static const uint32_t format = RegisterClipboardFormatName(NString("EqBand"));
    return format;
}

void NEqualizerBandWindow::BandStore::Store(const NStorage& storage) {
    NEqualizerBase::BandPoint& band = *window_.band;
    if (storage.saving) {
        band.Store(storage);
        return;
    }
    // Anything but a band document would reset the band's fields to their defaults.
    if (storage.item == nullptr || storage.item->name.CompareNoCase(NString("EqBand")) != 0) return;
    NEqualizerBase::BandPoint loaded = band;
    loaded.Store(storage);
    loaded.Limit();
    NSynchronizerHolder hold(window_.editor.equalizer.lock, -1);
    band = loaded;
}

void NEqualizerBandWindow::CopyBand() { presets.Copy(nullptr); }

void NEqualizerBandWindow::PasteBand() { presets.Paste(nullptr); }

void NEqualizerBandWindow::OnBandPresetLoaded(NOnNotifyParams*) {
    Refresh();
    for (NControlValue* control : valueControls) control->Actualise();
    orderSwitcher->Actualise();
    UpdateHarmonicChecks();
    UpdateTypeButtons();
    for (int32_t b = 0; b < EqualizerBandCount; ++b) editor.UpdateBandIcon(b);
    editor.equalizer.Update();
    if (editor.editor != nullptr) editor.editor->Invalidate();
    editor.UpdateBandControls();
}
