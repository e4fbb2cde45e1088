#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/NAssert.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NBandMixing.h"
#include "plugin/parameters/NParameterTexts.h"
#include "values/units/NValueTexts.h"
#include "vector/VecStatus.h"
#include "vector/basic/VecBasic.h"

namespace {

constexpr double LowestLimit = 1.3010299956639813;  // log10(20)
constexpr double HighestLimit = 4.301029995663981;  // log10(20000)
constexpr double LimitSpacing = 1e-10;

// Default crossover frequencies (Hz) by band count.
const double DefaultLimits[CrossoverMaxBands + 1][CrossoverMaxPoints] = {{},
                                                                         {},
                                                                         {1000.0},
                                                                         {200.0, 2000.0},
                                                                         {200.0, 1000.0, 5000.0},
                                                                         {100.0, 500.0, 2000.0, 8000.0},
                                                                         {100.0, 300.0, 1000.0, 3000.0, 8000.0}};

NString NumberedName(const char* prefix, int32_t index) { return NString(prefix) + NString::FormatInteger(index, 10); }

NString FormatSwitch(bool on) { return NString(on ? "1" : "0"); }

bool ReadSwitch(const NString& text) { return text.ToInteger(10) != 0; }

// A double read from a state: the text's number, or the old value when that is not finite.
void ReadDouble(NXMLItem& item, const NString& name, double& value) {
    const double v = item.GetAttributeOrDefault(name, NString()).ToDouble();
    if (std::isfinite(v)) value = v;
}

double Clamped(const NParameterInfo& p, double v) { return std::clamp(v, p.v.f.minimum, p.v.f.maximum); }

void SetValue(NParameterInfo& p, double v) {
    p.v.f.value = Clamped(p, v);
    p.v.f.rampValue = p.v.f.value;
}

// Empties an item: attributes, text and sub-items.
void EmptyItem(NXMLItem& item) {
    while (item.AttributeCount() > 0) item.RemoveAttribute(item.AttributeAt(0).name);
    item.text = NString();
    item.DeleteSubItems();
}

// Blocks suspended for a scope (nothing without a link).
class Suspension {
public:
    explicit Suspension(NMultiBandPluginLink* link) noexcept : link_(link) {
        if (link_ != nullptr) link_->SuspendProcessing(true);
    }
    ~Suspension() {
        if (link_ != nullptr) link_->SuspendProcessing(false);
    }
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

private:
    NMultiBandPluginLink* link_;
};

// What moving the band effects' settings holds, in the plug-in's lock order: the processing lock
// (the effects' state lock) before the settings lock, blocks suspended first when asked.
class EffectSettingsHold {
public:
    EffectSettingsHold(NMultiBandPluginLink* link, NSynchronizer* settings, bool suspend)
        : suspension_(suspend ? link : nullptr),
          processing_(link != nullptr ? link->ProcessingLock() : nullptr),
          settings_(settings) {}

private:
    Suspension suspension_;
    NSynchronizerHolder processing_;
    NSynchronizerHolder settings_;
};

}  // namespace

// ---- Mailbox ---------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginMultiBandAdapter::Mailbox::Publish() noexcept {
    const int32_t old = pending_.exchange(back_ | Fresh, std::memory_order_acq_rel);
    published_ = back_;
    back_ = old & 3;
}

const NAudioEffectPluginToAudioPluginMultiBandAdapter::Snapshot&
NAudioEffectPluginToAudioPluginMultiBandAdapter::Mailbox::Front() noexcept {
    if ((pending_.load(std::memory_order_acquire) & Fresh) != 0)
        front_ = pending_.exchange(front_, std::memory_order_acq_rel) & 3;
    return slots_[front_];
}

// ---- Construction ----------------------------------------------------------------------------------

NAudioEffectPluginToAudioPluginMultiBandAdapter::NAudioEffectPluginToAudioPluginMultiBandAdapter(
    NMultiBandPluginLink* link)
    : link_(link) {
    for (int32_t k = 1; k <= MaxBands - 1; ++k) {
        NParameterInfo& p = bandLimits_[k - 1];
        // Shown and typed as a frequency, as the band effects' frequencies are.
        p.SetNumber(NumberedName("Band limit ", k), NString(), NString(), LowestLimit, HighestLimit, LowestLimit,
                    NString(), ConvertLogFrequencyText);
        p.v.f.syncedValue = LowestLimit;
    }
    for (int32_t k = 1; k <= MaxBands; ++k) {
        NParameterInfo& g = bandGains_[k - 1];
        g.SetNumber(NumberedName("Band gain ", k), NString(), NString(), -24.0, 24.0, 0.0, "{+0.2} dB", nullptr);
        g.flags &= ~NParameterInfo::FlagRandomizable;
        NParameterInfo& p = bandPans_[k - 1];
        p.SetNumber(NumberedName("Band panorama ", k), NString(), NString(), -1.0, 1.0, 0.0, NString(), ConvertPanText);
        p.flags &= ~NParameterInfo::FlagRandomizable;
    }
    dryWet_.SetNumber("Dry/wet", NString(), NString(), 0.0, 1.0, 1.0, NString(), ConvertPercentText);
    dryWet_.flags |= NParameterInfo::FlagRandomizable;
    inputGain_.SetNumber("Input gain", NString(), NString(), -24.0, 24.0, 0.0, "{+0.2} dB", nullptr);
    inputGain_.flags &= ~NParameterInfo::FlagRandomizable;
    outputGain_.SetNumber("Output gain", NString(), NString(), -24.0, 24.0, 0.0, "{+0.2} dB", nullptr);
    outputGain_.flags &= ~NParameterInfo::FlagRandomizable;

    int32_t count = 3;
    if (link_ != nullptr) {
        const int64_t configured = link_->GlobalConfigurationValue("DefaultBandCount", "3").ToInteger(10);
        if (configured >= 1 && configured <= MaxBands) count = static_cast<int32_t>(configured);
    }
    CreateDefaultBands(count, false);
}

NAudioEffectPluginToAudioPluginMultiBandAdapter::~NAudioEffectPluginToAudioPluginMultiBandAdapter() {
    for (int32_t b = MaxBands - 1; b >= 0; --b) {
        effects_[b] = nullptr;
        hosts_[b] = NOwnerPointer<NAudioEffectPluginHost>();
    }
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::CreateBandEffects(NPluginInterfaceFunction function,
                                                                        const NString& name) {
    EffectSettingsHold hold(link_, &settingsLock_, false);
    for (int32_t b = 0; b < MaxBands; ++b) {
        NOwnerPointer<NAudioEffectPluginHost> host;
        if (NAudioEffectPluginHost::Create(nullptr, name, function, host) != 0 || host->Instance() == nullptr) {
            for (int32_t k = 0; k < MaxBands; ++k) {
                effects_[k] = nullptr;
                hosts_[k] = NOwnerPointer<NAudioEffectPluginHost>();
            }
            return false;
        }
        effects_[b] = static_cast<NAudioEffectPlugin*>(static_cast<NPlugin*>(host->Instance()));
        hosts_[b] = std::move(host);
    }
    EmptyItem(defaultBandSettings_);
    SaveBandEffect(0, defaultBandSettings_);
    return true;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SaveBandEffect(int32_t band, NXMLItem& item) {
    if (hosts_[band].Get() == nullptr) return;
    NHostCallArgs args;
    args.SetPointer(0, &item);
    hosts_[band]->Dispatch(11, args);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::LoadBandEffect(int32_t band, NXMLItem& item) {
    if (hosts_[band].Get() == nullptr) return;
    NHostCallArgs args;
    args.SetPointer(0, &item);
    hosts_[band]->Dispatch(12, args);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::LoadDefaultEffectSettings(int32_t band) {
    LoadBandEffect(band, defaultBandSettings_);
}

// ---- Derived state and publication -----------------------------------------------------------------

void NAudioEffectPluginToAudioPluginMultiBandAdapter::OnGlobalChange(bool updateSolo) {
    // The settings lock, not the processing lock: the blocks hold that one while they run, so a design under
    // it (the linear-phase one takes milliseconds) would keep the audio thread waiting for the GUI, and the
    // host would hear the gap. The writers are serialised here, and the blocks take the result from the
    // published snapshot without waiting.
    // A failed design keeps the last published one; a failure other than the library's is reported.
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::OnGlobalChange", [&] {
        NSynchronizerHolder hold(&settingsLock_);
        OnGlobalChangeLocked(updateSolo, false);
    });
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::OnParameterValueChange(const NParameterInfo& record) noexcept {
    // The caller wrote the record: what it holds now is its own value. A record may come in unchecked
    // (a state or a host value): the audio path gets it finite and in range.
    const double v = Clamped(record, std::isfinite(record.v.f.value) ? record.v.f.value : record.v.f.defaultValue);
    for (int32_t i = 0; i + 1 < MaxBands; ++i) {
        if (&record == &bandLimits_[i]) {
            redesignPending_.store(true, std::memory_order_release);
            return true;
        }
    }
    for (int32_t b = 0; b < MaxBands; ++b) {
        if (&record == &bandGains_[b]) {
            liveGainDb_[b].store(v, std::memory_order_relaxed);
            return false;
        }
        if (&record == &bandPans_[b]) {
            livePan_[b].store(v, std::memory_order_relaxed);
            return false;
        }
    }
    if (&record == &dryWet_) liveDryWet_.store(v, std::memory_order_relaxed);
    if (&record == &inputGain_) liveInputDb_.store(v, std::memory_order_relaxed);
    if (&record == &outputGain_) liveOutputDb_.store(v, std::memory_order_relaxed);
    return false;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ApplyPendingRedesign() {
    if (!redesignPending_.load(std::memory_order_acquire)) return;
    // A failed design keeps the last published one; a failure other than the library's is reported.
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::ApplyPendingRedesign", [&] {
        NSynchronizerHolder hold(&settingsLock_);
        // The host writes the limits under the processing lock: they are copied under it, taken only if it
        // is free now. Waiting for it here, holding the settings lock, would go against the order the two
        // are taken in; taking it first would make the blocks wait for whoever holds the settings lock.
        // While the blocks hold it, the next look designs.
        NSynchronizer* processing = link_ != nullptr ? link_->ProcessingLock() : nullptr;
        if (processing != nullptr && processing->Lock(0) != NSynchronizer::Acquired) return;
        double limits[MaxBands - 1];
        for (int32_t i = 0; i + 1 < MaxBands; ++i) limits[i] = bandLimits_[i].v.f.value;
        if (processing != nullptr) processing->Unlock();
        // The levels may be newer than their records' values seen here: they stay.
        OnGlobalChangeLocked(false, false, false, limits);
    });
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreLevels() noexcept {
    auto level = [](const NParameterInfo& p) {
        return Clamped(p, std::isfinite(p.v.f.value) ? p.v.f.value : p.v.f.defaultValue);
    };
    for (int32_t b = 0; b < MaxBands; ++b) {
        liveGainDb_[b].store(level(bandGains_[b]), std::memory_order_relaxed);
        livePan_[b].store(level(bandPans_[b]), std::memory_order_relaxed);
    }
    liveDryWet_.store(level(dryWet_), std::memory_order_relaxed);
    liveInputDb_.store(level(inputGain_), std::memory_order_relaxed);
    liveOutputDb_.store(level(outputGain_), std::memory_order_relaxed);
}

NAudioEffectPluginToAudioPluginMultiBandAdapter::Levels NAudioEffectPluginToAudioPluginMultiBandAdapter::TakeLevels(
    int32_t count) const noexcept {
    Levels v;
    for (int32_t b = 0; b < count; ++b) {
        v.gainFactor[b] = std::pow(10.0, liveGainDb_[b].load(std::memory_order_relaxed) * 0.05);
        v.pan[b] = livePan_[b].load(std::memory_order_relaxed);
    }
    v.dryWet = liveDryWet_.load(std::memory_order_relaxed);
    v.inputGainDb = liveInputDb_.load(std::memory_order_relaxed);
    v.outputGainDb = liveOutputDb_.load(std::memory_order_relaxed);
    return v;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::OnGlobalChangeLocked(bool updateSolo, bool jump, bool levels,
                                                                           const double* limits) {
    // A limit changed from now on needs a design of its own.
    redesignPending_.store(false, std::memory_order_relaxed);
    // Written only when out of range: the preset thread's redesign comes here holding the settings lock
    // alone, and readers that hold the processing lock instead (the random button choosing modulation
    // targets of bands in use) must not meet a write they are not ordered with.
    if (BandCount < 1 || BandCount > MaxBands) BandCount = std::clamp(BandCount, 1, MaxBands);
    const int32_t count = BandCount;
    if (updateSolo) {
        int32_t unmuted = 0;
        for (int32_t i = 0; i < count; ++i) unmuted += Mute[i] ? 0 : 1;
        for (int32_t i = 0; i < MaxBands; ++i) Solo[i] = i < count && count > 1 && !Mute[i] && unmuted == 1;
    }
    DesignInputs now;
    now.bandCount = count;
    now.mode = std::clamp(CrossoverMode, 0, NAudioFilters::CrossoverTypeCount - 1);
    now.linear = LinearPhaseCrossover;
    now.fixedQ = LinearPhaseCrossoverFixedQ;
    now.sampleRate = sampleRate_;
    double frequencies[MaxBands - 1] = {};
    for (int32_t i = 0; i + 1 < count; ++i) now.limits[i] = limits != nullptr ? limits[i] : bandLimits_[i].v.f.value;
    // The crossover needs its limits ascending. A host may set them in any order, and the records keep
    // what it set (a restored state too, so that saving and restoring give the same bytes) until an open
    // editor's band graph is rebuilt, which moves an equal or crossed limit just above the one before it
    // (and tells the host): the design takes them in order, whichever way they came.
    OrderLimits(now.limits, count - 1);
    for (int32_t i = 0; i + 1 < count; ++i) frequencies[i] = std::pow(10.0, now.limits[i]);
    bool redesign = now.bandCount != designed_.bandCount || now.mode != designed_.mode ||
                    now.linear != designed_.linear || now.fixedQ != designed_.fixedQ ||
                    now.sampleRate != designed_.sampleRate;
    for (int32_t i = 0; i + 1 < count; ++i) redesign = redesign || now.limits[i] != designed_.limits[i];

    Snapshot& back = mailbox_.Back();
    const Snapshot& last = mailbox_.LastPublished();
    if (now.linear) {
        if (redesign) {
            DesignLinearPhaseCrossover(back.linear, count, frequencies, sampleRate_, now.fixedQ);
        } else {
            back.linear.bandCount = last.linear.bandCount;
            back.linear.serial = last.linear.serial;
            std::copy(last.linear.spectra.begin(), last.linear.spectra.end(), back.linear.spectra.begin());
        }
    } else if (redesign) {
        DesignAnalogCrossover(back.analog, count, frequencies, sampleRate_, now.mode);
    } else {
        back.analog = last.analog;
    }
    designed_ = now;

    back.bandCount = count;
    back.linearPhase = now.linear;
    back.expandedBand = ExpandedBand >= 0 && ExpandedBand < count ? ExpandedBand : -1;
    for (int32_t i = 0; i < MaxBands; ++i) {
        back.mute[i] = Mute[i];
        back.bypass[i] = Bypass[i];
    }
    if (levels) StoreLevels();
    back.dryWet0 = DryWet0;
    back.dryWet100 = DryWet100;
    back.affectsGain = DryWetAffectsInputGain;
    back.affectsPan = DryWetAffectsInputPan;
    back.inputGainFactor = InputGainFactor;
    back.outputGainFactor = OutputGainFactor;
    if (jump) ++jumpSerial_;
    back.jumpSerial = jumpSerial_;
    mailbox_.Publish();
}

// ---- Processing ------------------------------------------------------------------------------------

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::Prepare(int32_t channels, double sampleRate, int32_t maxBlock) {
    prepared_ = false;
    channelCount_ = 0;
    channels = std::clamp(channels, 1, MaxChannels);
    askedChannels_ = channels;
    maxBlock = std::max(maxBlock, 1);
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
    // A channel mode that processes one channel of two leaves the other to ProcessBypassed, which runs
    // it through the crossover's all-pass chains with states of its own: there are always two.
    const int32_t states = std::max(channels, 2);
    stateCount_ = 0;
    // The work buffers are sized here, for the longest block, and never on the audio thread: resized
    // there to each block's length they would allocate whenever a longer block came.
    channels_.reset(new ChannelBuffers[states]);
    for (int32_t c = 0; c < states; ++c) {
        ChannelBuffers& ch = channels_[c];
        ch.bandInput.assign(maxBlock, 0.0f);
        ch.bandOutput.assign(maxBlock, 0.0f);
        ch.sum.assign(maxBlock, 0.0f);
        ch.inputDouble.assign(maxBlock, 0.0);
        ch.bands.assign(static_cast<size_t>(MaxBands) * maxBlock, 0.0);
        if (!ch.crossover.Prepare(maxBlock)) return false;
        bandInputsMutable_[c] = ch.bandInput.data();
    }
    for (int32_t b = 0; b < MaxBands; ++b) {
        if (hosts_[b].Get() == nullptr) continue;
        NHostCallArgs format;
        format.SetValue(0, channels);
        format.SetValue(1, static_cast<int64_t>(sampleRate));
        hosts_[b]->Dispatch(100, format);
        effects_[b]->SyncParameterValues();
    }
    {
        NSynchronizerHolder hold(&settingsLock_);
        sampleRate_ = sampleRate;
        OnGlobalChangeLocked(true, true);
        // Processing is stopped: the ramps start at the published values.
        const Snapshot& s = mailbox_.Front();
        StartRampsAt(TakeLevels(s.bandCount), s.jumpSerial);
    }
    channelCount_ = channels;
    stateCount_ = states;
    maxBlock_ = maxBlock;
    prepared_ = true;
    return true;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::StartRampsAt(const Levels& v, uint32_t jumpSerial) noexcept {
    seenJump_ = jumpSerial;
    for (int32_t b = 0; b < MaxBands; ++b) {
        previousGain_[b] = v.gainFactor[b];
        previousPan_[b] = v.pan[b];
    }
    previousDryWet_ = v.dryWet;
    previousInputDb_ = v.inputGainDb;
    previousOutputDb_ = v.outputGainDb;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::Process(const float* const* inputs, float* const* outputs,
                                                              int32_t n) noexcept {
    if (n < 1) return;
    // Silence from sample `from` on, rather than what the host's buffers held: those are the samples of
    // an earlier block, or half of a band's effect, which the host would play as this block's sound.
    const auto silence = [&](int32_t channels, int32_t from) {
        if (from >= n) return;
        for (int32_t c = 0; c < channels; ++c)
            if (outputs[c] != nullptr) VecAssertDone(VecZeroF32(outputs[c] + from, n - from));
    };
    if (!prepared_) {
        silence(askedChannels_, 0);
        return;
    }
    int32_t done = 0;
    try {
        const Snapshot& s = mailbox_.Front();
        const Levels v = TakeLevels(s.bandCount);
        if (s.jumpSerial != seenJump_) StartRampsAt(v, s.jumpSerial);
        const float* in[MaxChannels];
        float* out[MaxChannels];
        // A block longer than the buffers goes in pieces, its ramps spanning the whole block as they would
        // in one piece. The band effects take each piece as a block of their own (their ramps end within
        // the first): buffers for the whole block would be allocated here, on the audio thread.
        BlockPiece piece;
        piece.total = n;
        for (int32_t b = 0; b < MaxBands; ++b) {
            piece.from.gainFactor[b] = previousGain_[b];
            piece.from.pan[b] = previousPan_[b];
        }
        piece.from.dryWet = previousDryWet_;
        piece.from.inputGainDb = previousInputDb_;
        piece.from.outputGainDb = previousOutputDb_;
        while (done < n) {
            const int32_t m = std::min(n - done, maxBlock_);
            for (int32_t c = 0; c < channelCount_; ++c) {
                in[c] = inputs[c] + done;
                out[c] = outputs[c] + done;
            }
            piece.offset = done;
            if (!ProcessBlock(s, v, piece, in, out, m)) {
                // A failure inside a band effect ends the block, silent from the piece it failed in; the
                // next block starts normally.
                silence(channelCount_, done);
                return;
            }
            done += m;
        }
    } catch (const NException&) {
        // A failure outside the pieces ends the block the same way: the library's own quietly, any other
        // reported under this call's name.
        silence(channelCount_, done);
    } catch (...) {
        NReportSystemException("NAudioEffectPluginToAudioPluginMultiBandAdapter::Process");
        silence(channelCount_, done);
    }
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessBlock(const Snapshot& s, const Levels& v,
                                                                   const BlockPiece& piece, const float* const* inputs,
                                                                   float* const* outputs, int32_t n) {
    // A band effect's failure is reported (the library's own quietly) and ends the block: false.
    return NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessBlock",
                     [&] { ProcessBlockGuarded(s, v, piece, inputs, outputs, n); });
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessBlockGuarded(const Snapshot& s, const Levels& v,
                                                                          const BlockPiece& piece,
                                                                          const float* const* inputs,
                                                                          float* const* outputs, int32_t n) {
    QD_ASSERT(n >= 1 && n <= maxBlock_, "a block within the prepared buffers");
    const int32_t count = s.bandCount;
    const int32_t channels = channelCount_;
    // Every ramp is laid over the whole block (total samples) from the levels it started at; this piece
    // takes its part from offset on.
    const int32_t total = piece.total;
    const double offset = piece.offset;
    const Levels& from = piece.from;

    // Input and output gains ramp from where the last block ended.
    auto ramp = [](double current, double previous, double& moved, double factor, double& start, double& end) {
        double startDb = current;
        if (std::fabs(current - previous) >= 1e-50) {
            startDb = previous;
            moved = current;
        }
        start = std::pow(10.0, startDb * 0.05) * factor;
        end = std::pow(10.0, current * 0.05) * factor;
    };
    double inStart, inEnd, outStart, outEnd;
    ramp(v.inputGainDb, from.inputGainDb, previousInputDb_, s.inputGainFactor, inStart, inEnd);
    ramp(v.outputGainDb, from.outputGainDb, previousOutputDb_, s.outputGainFactor, outStart, outEnd);

    // The block's mix at its first sample and its step; this piece's mix starts further on.
    float mixStart, mixStep = 0.0f;
    bool mixRamp = false;
    if (s.dryWet100) {
        mixStart = 1.0f;
    } else if (s.dryWet0) {
        mixStart = 0.0f;
    } else if (std::fabs(v.dryWet - from.dryWet) >= 1e-50) {
        mixStart = static_cast<float>(from.dryWet);
        mixStep = static_cast<float>((v.dryWet - from.dryWet) / total);
        previousDryWet_ = v.dryWet;
        mixRamp = true;
    } else {
        mixStart = static_cast<float>(v.dryWet);
    }
    const float mixEnd = mixStart + static_cast<float>(total) * mixStep;
    const float pieceMix = mixStart + static_cast<float>(piece.offset) * mixStep;

    for (int32_t c = 0; c < channels; ++c) {
        bandOutputs_[c] = channels_[c].bandOutput.data();
        if (count >= 2) VecAssertDone(VecZeroF32(channels_[c].sum.data(), n));
    }
    // One band writes straight into the host's buffers.
    float* const* bandOutputs = count == 1 ? outputs : bandOutputs_;

    // The analog crossover splits every channel into all its bands at once, channels in pairs, whose
    // paths run side by side.
    const bool analog = count >= 2 && s.expandedBand < 0 && !s.linearPhase;
    if (analog) {
        for (int32_t c = 0; c < channels; c += 2) {
            double* bands[2][MaxBands];
            for (int32_t k = 0; k < 2 && c + k < channels; ++k) {
                ChannelBuffers& ch = channels_[c + k];
                VecAssertDone(VecConvertF32ToF64(inputs[c + k], ch.inputDouble.data(), n));
                for (int32_t b = 0; b < count; ++b) bands[k][b] = ch.bands.data() + static_cast<size_t>(b) * maxBlock_;
            }
            ChannelBuffers& ch = channels_[c];
            if (c + 1 < channels) {
                ChannelBuffers& next = channels_[c + 1];
                ch.crossover.ExtractAnalogBandsPair(s.analog, next.crossover, ch.inputDouble.data(), bands[0],
                                                    next.inputDouble.data(), bands[1], n);
            } else {
                ch.crossover.ExtractAnalogBands(s.analog, ch.inputDouble.data(), bands[0], n);
            }
        }
    }

    for (int32_t b = 0; b < count; ++b) {
        // Band input gain, faded toward unity by the dry/wet mix when asked.
        const double g = v.gainFactor[b], pg = from.gainFactor[b];
        double start, end;
        if (s.affectsGain) {
            start = (mixStart * pg + (1.0 - mixStart)) * inStart;
            end = ((1.0 - mixEnd) + mixEnd * g) * inEnd;
        } else {
            start = inStart * pg;
            end = inEnd * g;
        }
        const double gainStep = (end - start) / total;
        const float g0 = static_cast<float>(start + offset * gainStep);
        const float gStep = static_cast<float>(gainStep);
        previousGain_[b] = g;

        if (analog) {
            for (int32_t c = 0; c < channels; ++c) {
                ChannelBuffers& ch = channels_[c];
                CopyWithGainRamp(ch.bandInput.data(), ch.bands.data() + static_cast<size_t>(b) * maxBlock_, n, g0,
                                 gStep);
            }
        } else {
            for (int32_t c = 0; c < channels; ++c) {
                ChannelBuffers& ch = channels_[c];
                if (count == 1 || s.expandedBand >= 0) {
                    CopyWithGainRamp(ch.bandInput.data(), inputs[c], n, g0, gStep);
                } else {
                    CopyWithGainRamp(ch.bandInput.data(), inputs[c], n, g0, gStep);
                    ch.crossover.ExtractLinearPhaseBand(s.linear, b, ch.bandInput.data(), ch.bandInput.data(), n);
                }
            }
        }

        // Panorama of a stereo band.
        if (channels == 2) {
            const double pan = v.pan[b], pp = from.pan[b];
            double w0, wStep;
            if (s.affectsPan) {
                w0 = mixStart * pp;
                wStep = (mixStart * pan - w0) / total;
            } else {
                w0 = pp;
                wStep = (pan - pp) / total;
            }
            w0 += offset * wStep;
            previousPan_[b] = pan;
            float* l = channels_[0].bandInput.data();
            float* r = channels_[1].bandInput.data();
            if (std::fabs(wStep) < 1e-50) {
                if (std::fabs(w0) >= 1e-50) ApplyStereoPan(l, r, l, r, n, 1.0f, static_cast<float>(w0));
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    const float w = static_cast<float>(w0 + i * wStep);
                    const float x = l[i], y = r[i];
                    if (w < 0.0f) {
                        l[i] = x + (-w) * y;
                        r[i] = (1.0f + w) * y;
                    } else {
                        l[i] = (1.0f - w) * x;
                        r[i] = y + w * x;
                    }
                }
            }
        }

        // The band's effect.
        NAudioEffectPlugin* effect = effects_[b];
        if (effect != nullptr) {
            effect->ApplyParametersIfChanged();
            effect->Process(nullptr, bandInputsMutable_, bandOutputs, n);
        } else {
            for (int32_t c = 0; c < channels; ++c)
                VecAssertDone(VecCopyF32(channels_[c].bandInput.data(), bandOutputs[c], n));
        }

        // Dry/wet.
        for (int32_t c = 0; c < channels; ++c) {
            const float* x = channels_[c].bandInput.data();
            float* y = bandOutputs[c];
            if (mixRamp) {
                for (int32_t i = 0; i < n; ++i) {
                    const float m = pieceMix + static_cast<float>(i) * mixStep;
                    y[i] = (1.0f - m) * x[i] + m * y[i];
                }
            } else if (std::fabs(mixStart - 1.0f) >= 1e-20f) {
                for (int32_t i = 0; i < n; ++i) y[i] = mixStart * y[i] + (1.0f - mixStart) * x[i];
            }
        }

        // Routing: a bypassed band passes its input, a muted one adds nothing.
        NAdapterMeter* meter = metersShown_ ? bandMeters_[b].load(std::memory_order_acquire) : nullptr;
        for (int32_t c = 0; c < channels; ++c) {
            const float* signal = s.bypass[b] ? channels_[c].bandInput.data() : bandOutputs[c];
            if (!s.mute[b]) {
                if (count >= 2) {
                    AddScaledBlock(channels_[c].sum.data(), signal, n, 1.0f);
                } else if (s.bypass[b]) {
                    VecAssertDone(VecCopyF32(signal, outputs[c], n));
                }
            }
            const int32_t m = c - meteredFirst_;
            if (meter == nullptr || m < 0 || m >= meteredCount_) continue;
            if (s.mute[b])
                meter->AddLevel(m, 0.0, n);
            else
                meter->AddSamples(m, signal, n);
        }
    }

    // Output gain, then the sum to the host.
    const bool unity = std::fabs(outStart - 1.0) < 1e-50 && std::fabs(outEnd - 1.0) < 1e-50;
    const double outStep = (outEnd - outStart) / total;
    const float o0 = static_cast<float>(outStart + offset * outStep);
    const float oStep = static_cast<float>(outStep);
    for (int32_t c = 0; c < channels; ++c) {
        float* target = count >= 2 ? channels_[c].sum.data() : outputs[c];
        if (!unity) CopyWithGainRamp(target, target, n, o0, oStep);
        if (count >= 2) VecAssertDone(VecCopyF32(target, outputs[c], n));
    }
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ProcessBypassed(float* samples, int32_t n,
                                                                      int32_t channel) noexcept {
    if (!prepared_ || samples == nullptr || n < 1 || channel < 0 || channel >= stateCount_) return;
    const Snapshot& s = mailbox_.Front();
    if (s.bandCount >= 2 && !s.linearPhase) channels_[channel].crossover.FilterBypass(s.analog, samples, n);
}

int32_t NAudioEffectPluginToAudioPluginMultiBandAdapter::GetLatency() {
    const int32_t base = effects_[0] != nullptr ? effects_[0]->GetLatency() : 0;
    return base + (LinearPhaseCrossover && BandCount >= 2 ? LinearPhaseLatency : 0);
}

int32_t NAudioEffectPluginToAudioPluginMultiBandAdapter::GetTailSize() {
    const int32_t base = effects_[0] != nullptr ? effects_[0]->GetTailSize() : 0;
    if (base < 0) return -1;
    if (BandCount < 2) return base;
    return base + (LinearPhaseCrossover ? 4098 : 4096);
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::IsParameterInUse(const NString& id) const {
    static constexpr char16_t Key[] = u"Band ";
    for (int32_t at = 0; at + 5 <= id.Length(); ++at) {
        int32_t k = 0;
        while (k < 5 && id[at + k] == Key[k]) ++k;
        int32_t i = at + 5;
        if (k < 5 || i >= id.Length() || id[i] < u'0' || id[i] > u'9') continue;
        int64_t d = 0;
        while (i < id.Length() && id[i] >= u'0' && id[i] <= u'9' && d < 1000) d = d * 10 + (id[i++] - u'0');
        return d <= BandCount;
    }
    return true;
}

// ---- Layout ----------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginMultiBandAdapter::OrderLimits(double* limits, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i)
        limits[i] = std::isfinite(limits[i]) ? std::clamp(limits[i], LowestLimit, HighestLimit) : LowestLimit;
    SortDoubles(limits, count);
    for (int32_t i = 1; i < count; ++i)
        if (limits[i] <= limits[i - 1]) limits[i] = limits[i - 1] + LimitSpacing;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::KeepLimitsUsable() {
    for (int32_t i = 0; i + 1 < BandCount; ++i) {
        double& v = bandLimits_[i].v.f.value;
        v = std::isfinite(v) ? std::clamp(v, LowestLimit, HighestLimit) : LowestLimit;
    }
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::KeepLimitsOrdered() {
    for (int32_t i = 0; i + 1 < BandCount; ++i) {
        double& v = bandLimits_[i].v.f.value;
        if (!std::isfinite(v)) v = LowestLimit;
        v = std::clamp(v, LowestLimit, HighestLimit);
        if (i > 0 && v <= bandLimits_[i - 1].v.f.value) v = bandLimits_[i - 1].v.f.value + LimitSpacing;
    }
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ReadLimits(NXMLItem& item, bool countRead) {
    // A readable limit is taken within 20 Hz .. 20 kHz, in the order the document holds it, as a host
    // left it. A limit in use that cannot be read (no number, not finite, or missing from a document
    // that gives the band count) must not keep what this instance held before, which would make a load
    // depend on the instance it lands in and may put the layout out of order: it takes an even place
    // between the nearest limits read below and above it (the range's ends where there are none), so
    // that the limits of a document stay ascending where it holds them ascending. A limit out of use
    // is read only when readable; otherwise it stays as it is, as when it is missing.
    const int32_t inUse = std::clamp(BandCount, 1, MaxBands) - 1;
    bool damaged[MaxBands - 1] = {};
    for (int32_t i = 0; i + 1 < MaxBands; ++i) {
        const NString key = NumberedName("Limit", i);
        const bool present = item.HasAttribute(key);
        NNumberText number;
        if (present && ScanNumberText(item.GetAttribute(), number) && std::isfinite(number.number))
            SetValue(bandLimits_[i], number.number);
        else if (i < inUse && (present || countRead))
            damaged[i] = true;
    }
    for (int32_t first = 0; first < inUse;) {
        if (!damaged[first]) {
            ++first;
            continue;
        }
        int32_t end = first;
        while (end < inUse && damaged[end]) ++end;
        const double low = first > 0 ? bandLimits_[first - 1].v.f.value : LowestLimit;
        const double high = end < inUse ? bandLimits_[end].v.f.value : HighestLimit;
        const double step = (high - low) / (end - first + 1);
        for (int32_t i = first; i < end; ++i) SetValue(bandLimits_[i], low + step * (i - first + 1));
        first = end;
    }
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::TidyRandomizedLayout() {
    {
        NSynchronizerHolder hold(&settingsLock_);
        const int32_t count = std::clamp(BandCount, 1, MaxBands);
        double limits[MaxBands - 1];
        for (int32_t i = 0; i + 1 < count; ++i)
            limits[i] = std::isfinite(bandLimits_[i].v.f.value) ? bandLimits_[i].v.f.value : LowestLimit;
        std::sort(limits, limits + (count - 1));
        for (int32_t i = 0; i + 1 < count; ++i) SetValue(bandLimits_[i], limits[i]);
        // Two limits drawn equal would leave a band of no width, which the band graph can neither select
        // nor drag open: they are kept apart, as after inserting a band.
        KeepLimitsOrdered();
        for (int32_t i = 0; i < count; ++i) {
            SetValue(bandGains_[i], 0.0);
            SetValue(bandPans_[i], 0.0);
        }
    }
    OnGlobalChange(false);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::CreateDefaultBands(int32_t count, bool notify) {
    EffectSettingsHold hold(link_, &settingsLock_, true);
    count = std::clamp(count, 1, MaxBands);
    for (int32_t i = 0; i + 1 < count; ++i) SetValue(bandLimits_[i], std::log10(DefaultLimits[count][i]));
    for (int32_t i = 0; i < count; ++i) {
        SetValue(bandGains_[i], 0.0);
        SetValue(bandPans_[i], 0.0);
        Mute[i] = false;
        Bypass[i] = false;
        LoadDefaultEffectSettings(i);
    }
    SelectedBand = count / 2;
    SelectedBandChanged = true;
    BandCount = count;
    StoreLevels();
    if (notify) OnGlobalChange(true);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::InsertBand(int32_t band, double limit, bool before) {
    EffectSettingsHold hold(link_, &settingsLock_, true);
    const int32_t count = BandCount;
    if (count >= MaxBands || band < 0 || band >= count) return;
    for (int32_t c = count - 2; c >= band; --c) bandLimits_[c + 1].v.f.value = bandLimits_[c].v.f.value;
    bandLimits_[band].v.f.value = limit;
    for (int32_t i = count - 1; i >= band; --i) {
        bandGains_[i + 1].v.f.value = bandGains_[i].v.f.value;
        bandPans_[i + 1].v.f.value = bandPans_[i].v.f.value;
        Mute[i + 1] = Mute[i];
        Bypass[i + 1] = Bypass[i];
        NXMLItem temp("temp");
        SaveBandEffect(i, temp);
        LoadBandEffect(i + 1, temp);
    }
    const int32_t added = before ? band : band + 1;
    Mute[added] = false;
    Bypass[added] = false;
    LoadDefaultEffectSettings(added);
    SelectedBand = added;
    SelectedBandChanged = true;
    BandCount = count + 1;
    // A new limit outside its neighbours would give a band of no width: the layout stays in order.
    KeepLimitsOrdered();
    OnGlobalChange(true);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::DeleteBand(int32_t band) {
    EffectSettingsHold hold(link_, &settingsLock_, true);
    const int32_t count = BandCount;
    if (count <= 1 || band < 0 || band >= count) return;
    for (int32_t i = band; i <= count - 3; ++i) bandLimits_[i].v.f.value = bandLimits_[i + 1].v.f.value;
    for (int32_t i = band; i <= count - 2; ++i) {
        bandGains_[i].v.f.value = bandGains_[i + 1].v.f.value;
        bandPans_[i].v.f.value = bandPans_[i + 1].v.f.value;
        Mute[i] = Mute[i + 1];
        Bypass[i] = Bypass[i + 1];
        NXMLItem temp("temp");
        SaveBandEffect(i + 1, temp);
        LoadBandEffect(i, temp);
    }
    BandCount = count - 1;
    OnGlobalChange(true);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::MoveBandLimit(int32_t index, double limit) {
    NSynchronizerHolder hold(&settingsLock_);
    if (index < 0 || index + 1 >= BandCount || !std::isfinite(limit)) return;
    double lo = LowestLimit, hi = HighestLimit;
    if (index > 0) lo = std::max(lo, bandLimits_[index - 1].v.f.value + LimitSpacing);
    if (index + 2 < BandCount) hi = std::min(hi, bandLimits_[index + 1].v.f.value - LimitSpacing);
    if (lo > hi) return;  // no room between the neighbours
    bandLimits_[index].v.f.value = std::clamp(limit, lo, hi);
    OnGlobalChange(false);
}

namespace {
const char* const LimitNames = "BandLimit";
const char* const MuteNames = "BandMute";
const char* const BypassNames = "BandBypass";
// The clipboard's numbered names: the text with its first i characters dropped.
NString Dropped(const char* text, int32_t i) { return NString(text + i); }
}  // namespace

void NAudioEffectPluginToAudioPluginMultiBandAdapter::CopyBandLayout(NXMLItem& item) {
    item.SetIntegerAttribute("BandCount", BandCount);
    for (int32_t i = 0; i + 1 < BandCount; ++i)
        item.SetAttribute(Dropped(LimitNames, i), NString::FormatDouble(bandLimits_[i].v.f.value, 12));
    for (int32_t i = 0; i < BandCount; ++i) {
        item.SetAttribute(Dropped(MuteNames, i), FormatSwitch(Mute[i]));
        item.SetAttribute(Dropped(BypassNames, i), FormatSwitch(Bypass[i]));
    }
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PasteBandLayout(NXMLItem& item) {
    // Under the settings lock alone, as OnGlobalChange: no band effect moves here, and under the processing
    // lock the blocks would wait for the design that follows.
    NSynchronizerHolder hold(&settingsLock_);
    const int64_t n =
        item.HasAttribute("BandCount") ? item.GetAttributeOrDefault("BandCount", NString()).ToInteger(10) : BandCount;
    if (n < 1 || n > MaxBands) throw NException(NString(), NString("Invalid number of bands."), NException::General);
    BandCount = static_cast<int32_t>(n);
    for (int32_t i = 0; i + 1 < BandCount; ++i) {
        double& v = bandLimits_[i].v.f.value;
        const NString current = NString::FormatDouble(v, 6);
        const double read = item.GetAttributeOrDefault(Dropped(LimitNames, i), current).ToDouble();
        if (std::isfinite(read)) v = read;
    }
    for (int32_t i = 0; i < BandCount; ++i) {
        Mute[i] = ReadSwitch(item.GetAttributeOrDefault(Dropped(MuteNames, i), FormatSwitch(Mute[i])));
        Bypass[i] = ReadSwitch(item.GetAttributeOrDefault(Dropped(BypassNames, i), FormatSwitch(Bypass[i])));
    }
    // The clipboard's limits are outside input: taken only in range and in order.
    KeepLimitsOrdered();
    OnGlobalChange(true);
}

// ---- Settings --------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings(const NStorage& storage) {
    if (storage.item == nullptr) return;
    NXMLItem& item = *storage.item;
    const bool saving = storage.saving;
    try {
        // A load changes what the blocks play and ends in a re-initialisation: blocks meanwhile are
        // silent rather than waiting for the locks.
        const Suspension suspension(saving ? nullptr : link_);
        {
            NSynchronizerHolder editor(link_ != nullptr ? link_->EditorLock() : nullptr);
            NSynchronizerHolder processing(link_ != nullptr ? link_->ProcessingLock() : nullptr);
            std::optional<NSynchronizerHolder> settings;
            settings.emplace(&settingsLock_);

            auto alwaysSwitch = [&](const char* name, bool& value, bool readWhenMissing, bool missing) {
                if (saving) {
                    item.SetAttribute(name, FormatSwitch(value));
                } else if (item.HasAttribute(name)) {
                    value = ReadSwitch(item.GetAttributeOrDefault(name, NString()));
                } else if (readWhenMissing) {
                    value = missing;
                }
            };
            // Written only when on; missing reads as off.
            auto onlyWhenOn = [&](const char* name, bool& value) {
                if (saving) {
                    if (value)
                        item.SetAttribute(name, "1");
                    else
                        item.RemoveAttribute(name);
                } else {
                    value = ReadSwitch(item.GetAttributeOrDefault(name, "0"));
                }
            };
            // A double written unless it equals its default; missing reads as the default.
            auto doubleWithDefault = [&](const char* name, NParameterInfo& p, double defaultValue) {
                double& v = p.v.f.value;
                if (saving) {
                    if (std::fabs(v - defaultValue) < 1e-50)
                        item.RemoveAttribute(name);
                    else
                        item.SetAttribute(name, NString::FormatDouble(v, 12));
                } else {
                    double read = defaultValue;
                    if (item.HasAttribute(name)) ReadDouble(item, name, read);
                    SetValue(p, read);
                }
            };

            if (saving) {
                item.SetAttribute("CrossoverMode", NAudioFilters::GetCrossoverTypeName(CrossoverMode));
            } else {
                CrossoverMode =
                    item.HasAttribute("CrossoverMode")
                        ? NAudioFilters::ParseCrossoverTypeName(item.GetAttributeOrDefault("CrossoverMode", NString()))
                        : NAudioFilters::Crossover24dB;
            }
            alwaysSwitch("LinearPhaseCrossover", LinearPhaseCrossover, false, false);
            alwaysSwitch("LinearPhaseCrossoverFixedQ", LinearPhaseCrossoverFixedQ, false, false);
            alwaysSwitch("DryWetAffectsInputGain", DryWetAffectsInputGain, true, false);
            if (saving) {
                if (DryWetAffectsInputPan)
                    item.RemoveAttribute("DryWetAffectsInputPan");
                else
                    item.SetAttribute("DryWetAffectsInputPan", "0");
            } else {
                DryWetAffectsInputPan = ReadSwitch(item.GetAttributeOrDefault("DryWetAffectsInputPan", "1"));
            }

            bool countRead = false;
            if (saving) {
                item.SetIntegerAttribute("BandCount", BandCount);
            } else if (item.HasAttribute("BandCount")) {
                // A count outside 1..6 would address bands that do not exist: the current count stays.
                const int64_t n = item.GetAttributeOrDefault("BandCount", NString()).ToInteger(10);
                countRead = n >= 1 && n <= MaxBands;
                if (countRead) BandCount = static_cast<int32_t>(n);
            }

            for (int32_t pass = 0; pass < 2; ++pass) {
                const char* prefix = pass == 0 ? "Mute" : "Bypass";
                bool* switches = pass == 0 ? Mute : Bypass;
                for (int32_t i = 0; i < MaxBands; ++i) {
                    const NString key = NumberedName(prefix, i);
                    if (saving) {
                        item.SetAttribute(key, FormatSwitch(switches[i]));
                        continue;
                    }
                    // The older form keeps each switch in a sub-item's "value"; a sub-item without one
                    // falls back to the attribute instead of ending the whole load.
                    NXMLItem* sub = item.FindSubItem(key);
                    if (sub != nullptr && sub->HasAttribute("value"))
                        switches[i] = ReadSwitch(sub->GetAttributeOrDefault("value", NString()));
                    else
                        switches[i] = ReadSwitch(item.GetAttributeOrDefault(key, "0"));
                }
            }

            alwaysSwitch("Link", Link, false, false);

            // The limits, gains and panoramas of all six bands, and below every band's effect, whatever the
            // band count: bands out of use keep what the user set there through a save and a load, as the
            // live plug-in keeps it, and come back with it when the count grows again. Older states hold
            // only the bands in use; what they lack is read as before (left as it is).
            if (saving) {
                for (int32_t i = 0; i + 1 < MaxBands; ++i)
                    item.SetAttribute(NumberedName("Limit", i), NString::FormatDouble(bandLimits_[i].v.f.value, 12));
            } else {
                ReadLimits(item, countRead);
            }
            for (int32_t i = 0; i < MaxBands; ++i) {
                for (NParameterInfo* p : {&bandGains_[i], &bandPans_[i]}) {
                    const NString key = NumberedName(p == &bandGains_[i] ? "Gain" : "Pan", i);
                    if (saving) {
                        item.SetAttribute(key, NString::FormatDouble(p->v.f.value, 12));
                    } else if (item.HasAttribute(key)) {
                        double v = p->v.f.value;
                        ReadDouble(item, key, v);
                        SetValue(*p, v);
                    }
                    p->v.f.syncedValue = p->v.f.value;
                }
            }

            onlyWhenOn("EditBandPanorama", EditBandPanorama);
            doubleWithDefault("DryWet", dryWet_, 1.0);
            onlyWhenOn("DryWet0", DryWet0);
            onlyWhenOn("DryWet100", DryWet100);
            dryWet_.v.f.syncedValue = dryWet_.v.f.value;
            doubleWithDefault("InputGain", inputGain_, 0.0);
            inputGain_.v.f.syncedValue = inputGain_.v.f.value;
            doubleWithDefault("OutputGain", outputGain_, 0.0);
            outputGain_.v.f.syncedValue = outputGain_.v.f.value;

            // A band effect's failure ends this step alone: the library's quietly, any other reported; the
            // standard settings below are stored either way.
            NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings plugins", [&] {
                if (saving) {
                    for (int32_t i = 0; i < MaxBands; ++i) {
                        NXMLItem* sub = item.GetOrAddSubItem(NumberedName("band", i));
                        EmptyItem(*sub);
                        SaveBandEffect(i, *sub);
                    }
                } else if (item.FindSubItem("band0") != nullptr) {
                    // A band in use reads its item (an empty one when missing); a band out of use only
                    // an item that is there.
                    for (int32_t i = 0; i < MaxBands; ++i) {
                        const NString name = NumberedName("band", i);
                        NXMLItem* sub = i < BandCount ? item.GetOrAddSubItem(name) : item.FindSubItem(name);
                        if (sub != nullptr) LoadBandEffect(i, *sub);
                    }
                } else {
                    // A state of the single-band layout: the effect's settings sit in the element itself.
                    BandCount = 1;
                    LoadBandEffect(0, item);
                }
            });

            // The standard settings take the modulators' and multiparameters' locks, which come before the
            // settings lock, the innermost, in the plug-in's lock order (a modulator switched off sets its
            // targets back, which may design a band limit under the settings lock): they are stored with
            // the settings lock released, still under the editor and processing locks.
            settings.reset();
            if (link_ != nullptr) link_->StoreStandardSettings(storage);
            if (!saving) {
                settings.emplace(&settingsLock_);
                // In range, but in the order they were saved in, as a host left them.
                KeepLimitsUsable();
                OnGlobalChangeLocked(true, true);
            }
            // After every read and still under both locks: a block between an earlier request and the reads
            // would use it up with the old values, and the loaded ones would then ramp in instead of holding.
            if (link_ != nullptr) link_->RequestNoSmoothing();
        }
        if (link_ != nullptr) link_->AfterStoreSettings(storage);
    } catch (const NException&) {
        // A lock that could not be taken, or a failure inside a store, ends the operation; what was
        // read stays.
    } catch (...) {
        NReportSystemException("NAudioEffectPluginToAudioPluginMultiBandAdapter::StoreSettings");
    }
}

bool NAudioEffectPluginToAudioPluginMultiBandAdapter::LoadPresetSettings(
    NXMLItem& item, const std::function<void(const NStorage&)>& read) {
    bool dry, wet;
    {
        NSynchronizerHolder hold(&settingsLock_);
        dry = DryWet0;
        wet = DryWet100;
    }
    if (read)
        read(NStorage{false, &item});
    else
        StoreSettings(NStorage{false, &item});
    NSynchronizerHolder hold(&settingsLock_);
    DryWet0 = dry;
    DryWet100 = wet;
    OnGlobalChangeLocked(false, false);
    return true;
}

// ---- Editor side -----------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginMultiBandAdapter::InitBandEffectsGUI() {
    for (int32_t b = 0; b < MaxBands; ++b)
        if (hosts_[b].Get() != nullptr) hosts_[b]->Dispatch(107);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::UpdateSelectedBandEditor() {
    int32_t band;
    {
        NSynchronizerHolder settings(&settingsLock_);
        band = std::min(SelectedBand, BandCount - 1);
    }
    if (band >= 0 && band < MaxBands && hosts_[band].Get() != nullptr) hosts_[band]->Notify106();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SetBandMeter(int32_t band, NAdapterMeter* meter) noexcept {
    if (band >= 0 && band < MaxBands) bandMeters_[band].store(meter, std::memory_order_release);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ClearBandMeters() noexcept {
    for (std::atomic<NAdapterMeter*>& meter : bandMeters_) meter.store(nullptr, std::memory_order_release);
    meterSet_.store(nullptr, std::memory_order_release);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::InitMeterSet(int32_t channels, double rate) {
    NAdapterMeterSet* set = meterSet_.load(std::memory_order_acquire);
    if (set == nullptr) return;
    set->SetChannelCount(channels);
    if (std::fabs(rate - meterRate_.load(std::memory_order_relaxed)) >= 1e-50) {
        meterRate_.store(rate, std::memory_order_relaxed);
        set->SetSampleRate(rate);
    }
    set->ResetMeters();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ShowMeterChannels() {
    if (NAdapterMeterSet* set = meterSet_.load(std::memory_order_acquire)) set->ShowChannels();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::UpdateMeterDisplay() {
    if (NAdapterMeterSet* set = meterSet_.load(std::memory_order_acquire)) set->UpdateDisplay();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SetMetering(bool shown, int32_t first, int32_t count) noexcept {
    metersShown_ = shown;
    meteredFirst_ = first;
    meteredCount_ = count;
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::BandMetersTakeValues() noexcept {
    if (!metersShown_) return;
    for (std::atomic<NAdapterMeter*>& slot : bandMeters_)
        if (NAdapterMeter* meter = slot.load(std::memory_order_acquire)) meter->TakeValues();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::ApplyEffectParameters() {
    for (int32_t b = 0; b < BandCount; ++b)
        if (effects_[b] != nullptr) effects_[b]->ApplyParameters();
}
