#include "controls/meters/NPeakMeter.h"

#include <algorithm>
#include <cmath>

#include "controls/content/NStatic.h"
#include "core/NRounding.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "values/units/NValueTexts.h"
#include "vector/basic/VecBlockPeak.h"

namespace {

constexpr uint8_t peakMeterCtrlBit = 0x10;
constexpr double peakMeterSplit = 0.9;

NString PeakMeterChannelName(int32_t i) {
    NString number;
    NString::FromInteger(number, i, 10);
    return NString(u"Channel") + number;
}

// The value kept only when it differs; NaN never equals, so it is always written.
bool PeakMeterStore(double& slot, double value) noexcept {
    if (slot == value) return false;
    slot = value;
    return true;
}

// ((20 log10(1 - v)) - lower) / -lower within 0..1. A reduction of more than 1 has no logarithm: its NaN
// would pass the clamp and draw a broken bar, so it shows no gain left.
double PeakMeterLogScale(double v, double lower) noexcept {
    const double position = (20.0 * std::log10(1.0 - v) - lower) / (0.0 - lower);
    return std::isnan(position) ? 0.0 : std::clamp(position, 0.0, 1.0);
}

// Whether child is still among children: a tree deleted from its leaves up (NControl::DeleteChildren)
// has deleted a control's children before the control itself.
bool PeakMeterHasChild(const NList<NControl*>& children, const NControl* child) {
    for (const NControl* c : children)
        if (c == child) return true;
    return false;
}

}  // namespace

#define NPEAKMETER_TEMPLATE \
    template <int32_t Meters, int32_t Channels, int32_t ValueButton, int32_t P4, int32_t P5, int32_t P6, int32_t P7>
#define NPEAKMETER NPeakMeter<Meters, Channels, ValueButton, P4, P5, P6, P7>

// ---- Item ---------------------------------------------------------------------------------------------

NPEAKMETER_TEMPLATE
NPEAKMETER::Item::Item(NControl* parent, const NString& name, bool twoColours, int32_t colour)
    : NContainer(parent, name), twoColours_(twoColours) {
    if constexpr (ValueButton != 0) {
        valueButton = new NButton(this, u"Content", NContentData::CreateSharedFromText(" ", 24));
        valueButton->minimalClientWidth = 32;
        valueButton->minimalClientHeight = 16;
        valueButton->layoutRatioX = 100;
        valueButton->layoutRatioY = 0;
        NEventBase::ConnectMember(&valueButton->clickEvent, this, &Item::OnValueClicked);
        NEventBase::ConnectMember(&valueButton->rightClick, this, &Item::OnRightClicked);
        (new NLayoutBottom(this))->AddControl(valueButton);
    }
    NLayout* row = new NLayoutHorizontal(this);
    for (int32_t i = 0; i < Channels; ++i) {
        levelRange2[i].split = peakMeterSplit;
        peakRange2[i].split = peakMeterSplit;
        levelRange1[i].colorIndex = colour;
        peakRange1[i].colorIndex = colour;
        auto* bar = new NBarMeter(this, PeakMeterChannelName(i), false, false, 0, 32, 16);
        bar->ranges.Add(&LevelRange(i));
        bar->ranges.Add(&PeakRange(i));
        NEventBase::ConnectMember(&bar->rightClick, this, &Item::OnRightClicked);
        row->AddControl(bar);
        bars[i] = bar;
        bar->SetVisible(i < channelCount);
    }
}

NPEAKMETER_TEMPLATE
NPEAKMETER::Item::~Item() {
    // The bars are children and go with the control base; their ranges are members of this meter.
    for (NBarMeter* bar : bars)
        if (bar != nullptr && PeakMeterHasChild(this->children, bar)) bar->ranges.Clear();
    if (group != nullptr)
        for (Item*& meter : group->meters)
            if (meter == this) meter = nullptr;
}

NPEAKMETER_TEMPLATE
NBarMeter::RangeBase& NPEAKMETER::Item::LevelRange(int32_t c) noexcept {
    return twoColours_ ? static_cast<NBarMeter::RangeBase&>(levelRange2[c]) : levelRange1[c];
}

NPEAKMETER_TEMPLATE
NBarMeter::RangeBase& NPEAKMETER::Item::PeakRange(int32_t c) noexcept {
    return twoColours_ ? static_cast<NBarMeter::RangeBase&>(peakRange2[c]) : peakRange1[c];
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::ResetMaximum() { ballistics.ResetMaximum(); }

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::OpenChannelMenu(NControl* at) {
    channelMenu.Clear();
    if (group == nullptr) return;
    // A new menu in place of the previous one (a shown one closes).
    menu.reset();
    menu = std::make_unique<NMenu>(nullptr, NString());
    const int32_t k = group->channelsPerView;
    const int32_t n = group->channelCount;
    if (k < 1 || k >= n) return;
    for (int32_t i = 0; i <= n - k; ++i) {
        ChannelMenuEntry entry;
        entry.id = i;
        entry.text = NString(u"Show channels ");
        for (int32_t c = i + 1; c <= i + k; ++c) {
            NString number;
            NString::FromInteger(number, c, 10);
            if (c > i + 1) entry.text += NString(u" & ");
            entry.text += number;
        }
        entry.icon = i == group->firstShownChannel ? 48 : 47;
        channelMenu.Add(entry);
    }
    for (const ChannelMenuEntry& entry : channelMenu) {
        std::unique_ptr<NMenuItem> item =
            NMenuItem::CreateWithIcon(entry.text, entry.icon, static_cast<uint64_t>(entry.id));
        NEventBase::ConnectMember(&item->OnItemChosen, this, &Item::OnChannelChosen);
        menu->AddItem(std::move(item));
    }
    menu->Show(at);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::OnChannelChosen(NOnNotifyParams* params) {
    auto* item = dynamic_cast<NMenuItem*>(params != nullptr ? params->sender : nullptr);
    if (item != nullptr) ChooseFirstChannel(static_cast<int32_t>(item->value));
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::ChooseFirstChannel(int32_t first) {
    if (group != nullptr && first >= 0 && first < group->channelCount) group->firstShownChannel = first;
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::SetChannelCount(int32_t n) {
    // No more than the bars the meter has: a larger count would index past the per-channel arrays.
    channelCount = std::clamp(n, 0, Channels);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::ShowChannels() {
    for (int32_t i = 0; i < Channels; ++i) bars[i]->SetVisible(i < channelCount);
    UpdateMinimalSize();
}

NPEAKMETER_TEMPLATE
NString NPEAKMETER::Item::FormatValue(double value) { return FormatVolumeNumberText(value); }

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::UpdateChannel(int32_t channel, double value, int32_t samples) noexcept {
    if (channel < 0 || channel >= channelCount) return;
    // The small meters show no maximum.
    ballistics.UpdateChannel(channel, value, samples, ValueButton != 0);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::ProcessBlock(int32_t channel, const float* samples, int32_t count) noexcept {
    UpdateChannel(channel, VecBlockPeakF32(samples, count), count);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::ProcessBlockAlternate(int32_t, const float* samples, int32_t count) noexcept {
    (void)VecBlockPeakF32(samples, count);
    AfterAlternateBlock();
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::UpdateDisplay() {
    if constexpr (ValueButton != 0) SetValueText();
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::SetValueText() {
    if constexpr (ValueButton != 0) {
        const NString text = FormatValue(ballistics.Maximum());
        if (valueButton->content.Get() == nullptr || valueButton->content.Get()->GetText() != text)
            valueButton->SetText(text);
    }
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::SetBar(int32_t c, double level, double peak) {
    bool moved;
    {
        NSynchronizationObjectHolder window = LockExclusive();
        NBarMeter::RangeBase& l = LevelRange(c);
        NBarMeter::RangeBase& p = PeakRange(c);
        moved = PeakMeterStore(*l.endLink.pointer, level);
        moved = PeakMeterStore(*p.startLink.pointer, peak) || moved;
        moved = PeakMeterStore(*p.endLink.pointer, peak) || moved;
        changed[c] = true;
    }
    if (moved) bars[c]->Invalidate();
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::OnValueClicked(NOnClickParams*) {
    uint8_t state = 0;
    GetMouseAndModifierState(state);
    if ((state & peakMeterCtrlBit) == 0 && group != nullptr) {
        for (Item* meter : group->meters)
            if (meter != nullptr) meter->ResetMaximum();
        if (group->invalidator != nullptr) group->invalidator->InvalidateAll();
        return;
    }
    ResetMaximum();
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::Item::OnRightClicked(NOnClickParams* params) {
    // The menu goes with the clicked control: the value button or a channel's bar.
    auto* clicked = dynamic_cast<NControl*>(params != nullptr ? params->sender : nullptr);
    OpenChannelMenu(clicked != nullptr ? clicked : this);
}

// ---- PeakMeter ------------------------------------------------------------------------------------------

NPEAKMETER_TEMPLATE
NPEAKMETER::PeakMeter::PeakMeter(NControl* parent, const NString& name) : Item(parent, name, true, 1) {}

NPEAKMETER_TEMPLATE
void NPEAKMETER::PeakMeter::SetSampleRate(const double* rate) {
    if (rate != nullptr) this->ballistics.SetSampleRate(*rate, this->channelCount);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::PeakMeter::ResetChannels() { this->ballistics.ResetChannels(this->channelCount, true); }

NPEAKMETER_TEMPLATE
void NPEAKMETER::PeakMeter::UpdateDisplay() {
    for (int32_t c = 0; c < this->channelCount; ++c)
        this->SetBar(c, std::sqrt(std::sqrt(this->ballistics.Energy(c))), std::sqrt(this->ballistics.HeldPeak(c)));
    Item::UpdateDisplay();
}

// ---- Gain-reduction meters ---------------------------------------------------------------------------

NPEAKMETER_TEMPLATE
NPEAKMETER::GainReductionMeter::GainReductionMeter(NControl* parent, const NString& name, int32_t colour)
    : Item(parent, name, false, colour) {}

NPEAKMETER_TEMPLATE
void NPEAKMETER::GainReductionMeter::SetSampleRate(const double* rate) {
    if (rate != nullptr) this->ballistics.SetSampleRate(*rate, this->channelCount);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::GainReductionMeter::ResetChannels() { this->ballistics.ResetChannels(this->channelCount, false); }

NPEAKMETER_TEMPLATE
NString NPEAKMETER::GainReductionMeter::FormatValue(double value) { return FormatVolumeNumberText(1.0 - value); }

NPEAKMETER_TEMPLATE
void NPEAKMETER::GainReductionMeter::UpdateChannel(int32_t channel, double value, int32_t samples) noexcept {
    Item::UpdateChannel(channel, std::max(0.0, 1.0 - value), samples);
}

NPEAKMETER_TEMPLATE
void NPEAKMETER::GainReductionMeter::UpdateDisplay() {
    for (int32_t c = 0; c < this->channelCount; ++c)
        // The energy's floor lifts a full reduction just above 1: no gain left, not NaN.
        this->SetBar(c, std::sqrt(std::max(0.0, 1.0 - std::sqrt(this->ballistics.Energy(c)))),
                     std::sqrt(std::max(0.0, 1.0 - this->ballistics.HeldPeak(c))));
    Item::UpdateDisplay();
}

NPEAKMETER_TEMPLATE
NPEAKMETER::GainReductionMeterLogarithmic::GainReductionMeterLogarithmic(NControl* parent, const NString& name,
                                                                         int32_t colour)
    : GainReductionMeter(parent, name, colour) {}

NPEAKMETER_TEMPLATE
void NPEAKMETER::GainReductionMeterLogarithmic::UpdateDisplay() {
    for (int32_t c = 0; c < this->channelCount; ++c)
        this->SetBar(c, PeakMeterLogScale(std::sqrt(this->ballistics.Energy(c)), lowerBound),
                     PeakMeterLogScale(this->ballistics.HeldPeak(c), lowerBound));
    Item::UpdateDisplay();
}

// ---- AxisBase -------------------------------------------------------------------------------------------

NStatic* AddMeterNameLabel(NControl* parent, const NString& text) {
    auto* name = new NStatic(parent, u"name", NContentData::CreateSharedFromString(text, 24));  // owned by parent
    (new NLayoutTop(parent))->AddControl(name);  // owned by parent's layouts
    return name;
}

NPEAKMETER_TEMPLATE
NPEAKMETER::AxisBase::AxisBase(NControl* parent, bool narrow) : NContainer(parent, NString()) {
    minimalClientWidth = narrow ? 21 : 32;
    AddMeterNameLabel(this, NString());
    if constexpr (ValueButton != 0) {
        auto* content = new NStatic(this, u"Content", NContentData::CreateSharedFromText(" ", 24));
        content->controlType = NControlType::Panel;
        content->minimalClientHeight = 16;
        (new NLayoutBottom(this))->AddControl(content);
    }
}

// ---- The decibel scales ---------------------------------------------------------------------------------

namespace {

// The static axis "dB" that shows a scale panel's renderer: it fills the panel and takes its help from it.
NStaticAxis* PeakMeterMakeAxis(NControl* panel, NAxisRenderer* renderer, bool mirrored, bool tickMarks) {
    auto* axis = new NStaticAxis(panel, u"dB", renderer);  // owned by the panel
    axis->settings.tickMarks = tickMarks;
    axis->settings.mirrored = mirrored;
    axis->SetFlag(NControlFlag::UseParentHelp);
    panel->SetClientControl(axis);
    return axis;
}

// A scale panel's renderer goes before the child axis that shows it, unless the child went first.
void PeakMeterReleaseRenderer(const NList<NControl*>& children, NStaticAxis* axis) {
    if (PeakMeterHasChild(children, axis)) axis->renderer = nullptr;
}

}  // namespace

NPEAKMETER_TEMPLATE
NPEAKMETER::AxisdB::AxisdB(NControl* parent, bool mirrored, bool tickMarks) : AxisBase(parent, false) {
    axis = PeakMeterMakeAxis(this, &renderer, mirrored, tickMarks);
}

NPEAKMETER_TEMPLATE
NPEAKMETER::AxisdB::~AxisdB() { PeakMeterReleaseRenderer(this->children, this->axis); }

NPEAKMETER_TEMPLATE
NPEAKMETER::AxisdBLogarithmic::AxisdBLogarithmic(NControl* parent, bool mirrored, bool tickMarks, double minimumdB,
                                                 double maximumdB, int32_t step)
    : AxisBase(parent, false) {
    renderer.SetRange(minimumdB, maximumdB, step, true);
    axis = PeakMeterMakeAxis(this, &renderer, mirrored, tickMarks);
}

NPEAKMETER_TEMPLATE
NPEAKMETER::AxisdBLogarithmic::~AxisdBLogarithmic() { PeakMeterReleaseRenderer(this->children, this->axis); }

NPEAKMETER_TEMPLATE
typename NPEAKMETER::AxisdBLogarithmic* NPEAKMETER::CreateAxisdBLogarithmic(NControl* parent, bool mirrored,
                                                                            bool tickMarks, double minimumdB,
                                                                            double maximumdB, int32_t step) {
    if (step <= 0) step = RoundHalfUpToInt32((maximumdB - minimumdB) / 4.0);
    return new AxisdBLogarithmic(parent, mirrored, tickMarks, minimumdB, maximumdB, step);  // owned by parent
}

template class NPeakMeter<3, 8, 1, 1, 0, 32, 32>;
template class NPeakMeter<10, 2, 0, 1, 0, 32, 32>;

#undef NPEAKMETER
#undef NPEAKMETER_TEMPLATE
