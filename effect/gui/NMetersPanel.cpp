#include "effect/gui/NMetersPanel.h"

#include <algorithm>

#include "gui/layout/NLayoutSide.h"

NMetersPanel::NMetersPanel(NControl* container) : container_(container), invalidator_(container) {
    invalidator = &invalidator_;
    channelsPerView = 2;
    channelCount = 2;
    // Set once, before any block can feed the meters: the audio side reads it.
    for (NPeakMeterFeed<NPeakMeter2>& feed : feeds_) feed.group = this;
}

NMetersPanel::~NMetersPanel() {
    for (Item*& meter : meters)
        if (meter != nullptr) meter->group = nullptr;
}

void NMetersPanel::Place(NControl* control) {
    if (container_->layouts.Count() == 0) new NLayoutHorizontal(container_);
    container_->layouts[container_->layouts.Count() - 1]->AddControl(control);
}

NPeakMeter2::PeakMeter* NMetersPanel::AddMeter(int32_t i, const NString& name) {
    if (i < 0 || i >= MaxMeters || meters[i] != nullptr) return nullptr;
    auto* meter = new NPeakMeter2::PeakMeter(container_, name);
    Place(meter);
    meters[i] = meter;
    meter->SetChannelCount(std::min(channelCount, 2));
    Link(meter);
    feeds_[i].item = meter;
    return meter;
}

NPeakMeter2::AxisdB* NMetersPanel::AddAxis(bool mirrored) {
    auto* axis = new NPeakMeter2::AxisdB(container_, mirrored, false);  // owned by the container
    // The scale keeps the width of its labels: sharing the row by ratio, its width would make every meter
    // column as wide, and the meter area and the editor much wider than the meters need.
    axis->layoutRatioX = 0;
    Place(axis);
    return axis;
}

NAdapterMeter* NMetersPanel::Meter(int32_t i) noexcept {
    return i >= 0 && i < MaxMeters && meters[i] != nullptr ? &feeds_[i] : nullptr;
}

void NMetersPanel::Link(Item* meter) {
    meter->SetSampleRate(&sampleRate_);
    meter->group = this;
}

void NMetersPanel::SetChannelCount(int32_t channels) {
    channelCount = channels;
    firstShownChannel = std::max(std::min(firstShownChannel.load(), channels - 2), 0);
    for (Item* meter : meters)
        if (meter != nullptr) meter->SetChannelCount(std::min(channels, 2));
    invalidator_.InvalidateAll();
    for (Item* meter : meters)
        if (meter != nullptr) Link(meter);
}

void NMetersPanel::SetSampleRate(double rate) {
    sampleRate_ = rate;
    for (Item* meter : meters)
        if (meter != nullptr) Link(meter);
}

void NMetersPanel::ResetMeters() {
    for (Item* meter : meters)
        if (meter != nullptr) meter->ResetChannels();
    invalidator_.InvalidateAll();
}

void NMetersPanel::ShowChannels() {
    for (Item* meter : meters)
        if (meter != nullptr) meter->ShowChannels();
    container_->UpdateMinimalSize();
    (container_->parent != nullptr ? container_->parent : container_)->Refresh();
}

void NMetersPanel::UpdateDisplay() {
    for (Item* meter : meters)
        if (meter != nullptr) meter->UpdateDisplay();
    invalidator_.InvalidateAll();
}
