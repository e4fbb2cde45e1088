#include "plugin/NAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/NAssert.h"
#include "core/NException.h"
#include "core/NRandom.h"
#include "core/threads/NPlatformSync.h"
#include "plugin/processing/DelayThroughQueue.h"
#include "plugin/processing/MidSide.h"
#include "plugin/NInputGuard.h"
#include "plugin/editorlife/NAutomationUpdateRequestThread.h"
#include "plugin/parameters/NParameterIdentifierIndex.h"
#include "plugin/parameters/NParameterInfo.h"
#include "streams/resources/NResourceLibrary.h"
#include "values/units/NValueTexts.h"
#include "values/NValueEnum.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

// 1e-15 as a float (0x26901D7D): keeps silence clear of denormal numbers in
// the recursive filters downstream.
constexpr float DenormalGuard = 1e-15f;

const char* const ChannelModeNames[NAudioPlugin::ChannelModeCount] = {
    "Left + Right", "Left", "Right", "Mono", "Stereo", "Mono + Stereo", "Left + Right (neg)", "Surround"};

const NEnumNameTable& ChannelModeTable() {
    static const NEnumNameTable table(ChannelModeNames, NAudioPlugin::ChannelModeCount);
    return table;
}

// Grows a buffer to hold n samples (power-of-two capacity) and returns it.
float* Grow(std::vector<float>& buffer, int32_t n) {
    if (static_cast<int32_t>(buffer.size()) < n) buffer.resize(static_cast<size_t>(NListWantedCapacity(n)));
    return buffer.data();
}

// Brings a delay line to exactly length samples: zeros are appended when it
// holds fewer, the oldest samples dropped when it holds more.
void SetQueueLength(NArrayQueue<float>& queue, int32_t length) {
    if (queue.Count() < length) {
        queue.AppendZeros(length - queue.Count());
        return;
    }
    float scratch[256];
    while (queue.Count() > length) queue.Read(scratch, std::min(256, queue.Count() - length));
}

// A delay line of length zeros, whatever it held.
void SetQueueZeros(NArrayQueue<float>& queue, int32_t length) {
    queue.Clear();
    queue.AppendZeros(length);
}

}  // namespace

const NAudioPlugin::ChannelModeInfo NAudioPlugin::ChannelModes[ChannelModeCount] = {
    {ChannelModeNames[0], 2, 2, false}, {ChannelModeNames[1], 1, 2, false}, {ChannelModeNames[2], 1, 2, false},
    {ChannelModeNames[3], 1, 2, true},  {ChannelModeNames[4], 1, 2, true},  {ChannelModeNames[5], 2, 2, true},
    {ChannelModeNames[6], 2, 2, true},  {ChannelModeNames[7], 8, 8, false}};

// ---- Host parameter base ----------------------------------------------------

void NAudioPlugin::AutomationAdapter::SetValueIfChanged(int32_t sub, double v, bool silent) {
    if (std::fabs(v - GetValue(sub)) >= 1e-50) SetValue(sub, v, silent);
}

NString NAudioPlugin::AutomationAdapter::GetID(int32_t sub) {
    const NString s = GetSection(sub);
    if (s.Length() == 0) return GetName(sub);
    return s + NString(" ") + GetName(sub);
}

double NAudioPlugin::AutomationAdapter::ParseValueName(int32_t, const NString& text) { return ReadTypedNumber(text); }

void NAudioPlugin::AutomationAdapter::Randomize(double amount) {
    if (!IsRandomizable()) return;
    // The uniform number is the framework's one form, (r & 0x7FFF) / 32767, as every randomizer of the
    // plug-in draws it (DrawUniform), not a product with 1/32767, which differs in the last bit.
    for (int32_t k = 0; k < subValueCount; ++k) {
        double v;
        if (amount < 1.0) {
            const double current = GetValue(k);
            v = current + (DrawUniform() - 0.5) * 2.0 * amount;
            v = std::clamp(v, 0.0, 1.0);
        } else {
            v = DrawUniform();
        }
        SetValue(k, v, true);
    }
}

// ---- Construction -------------------------------------------------------------

NAudioPlugin::NAudioPlugin() : makerName("Orvendel"), hostSampleRate_(sampleRate) {
    updateThread_ = std::make_unique<AutomationUpdateRequestThread>(*this);
}

// The editor goes first (its controls show the parameters); derived plug-ins destroy it earlier,
// while their own parts still exist. The thread must end before the parameters it refreshes go.
NAudioPlugin::~NAudioPlugin() {
    DestroyEditor();
    ClearAutomationAdapters();
}

void NAudioPlugin::LoadFactoryPresets(NResourceLibrary& resources) {
    factoryPresets_.Clear();
    try {
        LoadFactoryPresets(resources.GetResource(NString("npresets")).OpenForReading());
    } catch (const NException&) {
        factoryPresets_.Clear();
    }
}

void NAudioPlugin::LoadFactoryPresets(NStream& document) {
    factoryPresets_.Clear();
    try {
        factoryPresetDocument_.Load(document);
        const NString preset("preset");
        for (int32_t i = 0; i < factoryPresetDocument_.SubItemCount(); ++i) {
            NXMLItem* item = factoryPresetDocument_.SubItem(i);
            if (item->GetName().CompareNoCase(preset) == 0) factoryPresets_.Add(item);
        }
    } catch (const NException&) {
        // A damaged document gives no presets rather than a part of them.
        factoryPresets_.Clear();
    }
}

void NAudioPlugin::SendMIDIEvent(int32_t offset, const uint8_t message[4]) {
    if (adapter_ != nullptr) adapter_->GenerateMIDIEvent(offset, message);
}

void NAudioPlugin::AddAutomationAdapter(AutomationAdapter* adapter) {
    parameters_.Add(adapter);
    // The refresh queue holds each adapter at most once: with room for all of them, queueing one never
    // allocates, as it may happen while the processing lock is held. The room is made outside the queue's lock.
    NList<AutomationAdapter*> room;
    room.Reserve(parameters_.Count());
    NSynchronizerHolder hold(&editorUpdateLock_);
    for (AutomationAdapter* queued : editorUpdateQueue_) room.Add(queued);
    std::swap(room, editorUpdateQueue_);
}

void NAudioPlugin::LatencyChanged(int32_t value) {
    if (adapter_ != nullptr) adapter_->LatencyChanged(value);
}

void NAudioPlugin::SetHostValuesThread(bool on) noexcept {
    hostValuesThread_.store(on ? NPlatform::CurrentThreadId() : 0, std::memory_order_relaxed);
}

bool NAudioPlugin::OnHostValuesThread() const noexcept {
    const uint32_t marked = hostValuesThread_.load(std::memory_order_relaxed);
    return marked != 0 && marked == NPlatform::CurrentThreadId();
}

void NAudioPlugin::SendAutomation(int32_t index, double value) {
    if (adapter_ != nullptr) adapter_->SendAutomation(index, value);
}

int64_t NAudioPlugin::NotifyAllParameterValues() {
    int64_t result = 0;
    const int32_t n = GetParameterCount();
    for (int32_t i = 0; i < n; ++i)
        if (adapter_ != nullptr) result = adapter_->SendAutomation(i, GetParameter(i));
    return result;
}

void NAudioPlugin::Store(const NStorage&) {
    // Nothing of the base is saved or read. The editor is refreshed after a load by the plug-in that
    // reads the settings (the effect adapter's ActualiseAfterLoading), once everything is read, and on the
    // editor's thread: refreshed here, on the host's thread that restores the state, the controls would be
    // painted off the GUI thread (racing its own painting) and show the settings half read.
}

void NAudioPlugin::GetHostTimeInfo(NHostTimeInfo& info) const noexcept {
    info.tempo = tempo;
    if (playing) {
        info.songPosition = songPosition;
        info.barStart = barStart;
        info.signatureNumerator = signatureNumerator;
        info.signatureDenominator = signatureDenominator;
    } else {
        info.songPosition = -1.0;
        info.barStart = -1.0;
        info.signatureNumerator = -1;
        info.signatureDenominator = -1;
    }
}

// ---- Channel configuration -----------------------------------------------------

void NAudioPlugin::SetChannelNames(int32_t inputGroups, bool surround) {
    const int32_t groups = std::clamp(inputGroups, 1, static_cast<int32_t>(MaxGroups));
    inputChannelNames.Clear();
    outputChannelNames.Clear();
    const auto number = [](int32_t n) { return NString::FormatInteger(n, 10); };
    if (surround) {
        for (int32_t c = 0; c < GroupStride; ++c) inputChannelNames.Add("In " + number(c));
        for (int32_t d = 1; d < groups; ++d) {
            // A single side-chain group goes without its group number.
            const NString stem = groups == 2 ? NString("Sidechain ") : "Sidechain " + number(d) + " ";
            for (int32_t c = 0; c < GroupStride; ++c) inputChannelNames.Add(stem + number(c));
        }
        for (int32_t c = 0; c < GroupStride; ++c) outputChannelNames.Add("Out " + number(c));
        channelsPerGroup = GroupStride;
    } else {
        inputChannelNames.Add(NString("In L"));
        inputChannelNames.Add(NString("In R"));
        for (int32_t d = 1; d < groups; ++d) {
            const NString suffix = groups == 2 ? NString() : " " + number(d);
            inputChannelNames.Add("Sidechain L" + suffix);
            inputChannelNames.Add("Sidechain R" + suffix);
        }
        outputChannelNames.Add(NString("Out L"));
        outputChannelNames.Add(NString("Out R"));
        channelsPerGroup = 2;
    }
}

NString NAudioPlugin::GetChannelModeName(int32_t index) { return ChannelModeTable().GetName(index); }

int32_t NAudioPlugin::ParseChannelModeName(const NString& text) { return ChannelModeTable().Parse(text, 0); }

int32_t NAudioPlugin::GetChannelModeChannelCount(int32_t mode) {
    return mode >= 0 && mode < ChannelModeCount ? ChannelModes[mode].inputs : 0;
}

int32_t NAudioPlugin::ClampedChannelsPerGroup() const noexcept { return std::clamp(channelsPerGroup, 1, GroupStride); }

int32_t NAudioPlugin::RequestedOrGroup() const noexcept {
    return requestedChannels_ < 0 ? channelsPerGroup : requestedChannels_;
}

const NAudioPlugin::ChannelModeInfo& NAudioPlugin::ActiveMode() const noexcept {
    return ChannelModes[std::clamp(activeChannelMode_, 0, ChannelModeCount - 1)];
}

int32_t NAudioPlugin::GetModeInputChannels() {
    if (inputChannelNames.Count() == 0) return 0;
    return std::min(RequestedOrGroup(), modeInputs_);
}

int32_t NAudioPlugin::GetModeProcessedChannels() {
    if (ActiveMode().needsTwo) return inputChannels_ == 2 ? modeInputs_ : RequestedOrGroup();
    return std::min(RequestedOrGroup(), modeInputs_);
}

int32_t NAudioPlugin::GetInputChannels() {
    if (inputChannelNames.Count() == 0) return 0;
    return std::min(RequestedOrGroup(), modeOutputs_);
}

int32_t NAudioPlugin::GetOutputChannels() { return std::min(RequestedOrGroup(), modeOutputs_); }

int32_t NAudioPlugin::GetInputGroupCount() {
    return std::min(inputChannelNames.Count() / ClampedChannelsPerGroup(), static_cast<int32_t>(MaxGroups));
}

int32_t NAudioPlugin::GetOutputGroupCount() {
    return std::min(outputChannelNames.Count() / ClampedChannelsPerGroup(), static_cast<int32_t>(MaxGroups));
}

int32_t NAudioPlugin::UsedChannels() const noexcept {
    return std::clamp(std::max({channelsPerGroup, inputChannels_, outputChannels_}), 1, GroupStride);
}

void NAudioPlugin::SetRequestedChannels(int32_t inputs, int32_t outputs) {
    requestedInputs_ = inputs;
    requestedOutputs_ = outputs;
    const int32_t larger = std::max(inputs, outputs);
    if (larger != requestedChannels_) {
        requestedChannels_ = larger;
        InitProcessing();
    }
}

void NAudioPlugin::SetChannelMode(int32_t mode) {
    configuredChannelMode_ = std::clamp(mode, 0, ChannelModeCount - 1);
    InitProcessing();
}

// ---- Upsampling and latency ------------------------------------------------------

template <class T>
void NAudioPlugin::ChangeUpsampling(T& field, T value) {
    if (value == field) return;
    // The same order as InitProcessing, so that the two never wait on each other.
    NSynchronizerHolder init(&initialisationLock_);
    NSynchronizerHolder processing(&processingLock_);
    field = value;
    InitProcessing();
}

void NAudioPlugin::SetUpsamplingFactor(int32_t factor) {
    ChangeUpsampling(upsamplingFactor_, std::clamp(factor, 1, static_cast<int32_t>(MaxUpsamplingFactor)));
}

void NAudioPlugin::SetHighQualityUpsampling(bool on) { ChangeUpsampling(highQualityUpsampling_, on); }

void NAudioPlugin::SetSampleRate(int32_t rate) {
    // Every filter and detector design divides by the rate: one of 0 or below is ignored, the last kept.
    if (rate <= 0) return;
    hostSampleRate_ = rate;
    sampleRate = rate * upsamplingFactor_;
}

int32_t NAudioPlugin::GetHostTailSamples() {
    int32_t tail = GetTailSize();
    if (tail > 0) tail /= upsamplingFactor_;
    if (upsamplingFactor_ >= 2) tail += 16384;
    return tail;
}

NResampler& NAudioPlugin::EnsureResampler(int32_t position) {
    if (!resamplers_[position]) resamplers_[position] = std::make_unique<NResampler>();
    return *resamplers_[position];
}

void NAudioPlugin::UpdateResampler(NResampler& resampler) {
    if (resampler.Factor() == upsamplingFactor_ && resampler.HighQuality() == highQualityUpsampling_ &&
        resampler.HostRate() == hostSampleRate_)
        return;
    NSynchronizerHolder processing(&processingLock_);
    resampler.SetFactor(upsamplingFactor_);
    resampler.SetHighQuality(highQualityUpsampling_);
    resampler.SetHostRate(hostSampleRate_);
    resampler.Redesign();
}

int32_t NAudioPlugin::GetTotalLatency() {
    // A negative effect latency would report less delay than the resampler alone adds, a plainly wrong
    // figure for the host's compensation.
    int32_t latency = std::max(GetLatency(), 0) / upsamplingFactor_;
    if (upsamplingFactor_ <= 1) return latency;
    // The audio thread reads the resampler slots under this lock: one created here while a block runs
    // would be read half made.
    NSynchronizerHolder processing(&processingLock_);
    const NResampler& first = EnsureResampler(0);
    if (first.Factor() > 1 && first.HighQuality()) latency += first.Latency();
    return latency;
}

// ---- Processing ------------------------------------------------------------------

void NAudioPlugin::InitProcessing() {
    NSynchronizerHolder init(&initialisationLock_);
    NSynchronizerHolder processing(&processingLock_);

    sampleRate = hostSampleRate_ * upsamplingFactor_;
    activeChannelMode_ = std::clamp(configuredChannelMode_, 0, ChannelModeCount - 1);
    modeInputs_ = ActiveMode().inputs;
    modeOutputs_ = ActiveMode().outputs;
    if (activeChannelMode_ == SurroundMode) {
        activeSurroundCount_ = 0;
        for (int32_t c = 0; c < GroupStride; ++c) {
            activeSurround_[c] = surroundEnables[c];
            if (activeSurround_[c]) ++activeSurroundCount_;
        }
        modeInputs_ = std::min(modeInputs_, activeSurroundCount_);
    }

    // A group holds GroupStride pointers: a larger count would reach into the next group's channels,
    // and past the arrays in the last group.
    inputChannels_ = std::clamp(GetInputChannels(), 0, static_cast<int32_t>(GroupStride));
    outputChannels_ = std::clamp(GetOutputChannels(), 0, static_cast<int32_t>(GroupStride));
    modeInputChannels_ = GetModeInputChannels();
    modeProcessedChannels_ = GetModeProcessedChannels();

    const int32_t inGroups = GetInputGroupCount();
    const int32_t outGroups = GetOutputGroupCount();
    const int32_t groups = std::max(inGroups, outGroups);
    const int32_t channels = std::max(inputChannels_, outputChannels_);
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t c = 0; c < channels; ++c) {
            NResampler& r = EnsureResampler(g * GroupStride + c);
            r.SetFactor(upsamplingFactor_);
            r.SetHighQuality(highQualityUpsampling_);
            r.SetHostRate(hostSampleRate_);
            r.Redesign();
        }
    }

    LatencyChanged(0);

    const int32_t latency = std::max(GetLatency(), 0);
    modeLatency_ = 0;
    if (modeInputs_ < 2) {
        modeLatency_ = latency;
        for (NArrayQueue<float>& queue : modeQueues_) SetQueueZeros(queue, modeLatency_);
    } else if (activeChannelMode_ == SurroundMode && activeSurroundCount_ != channels) {
        modeLatency_ = latency;
        for (int32_t g = 0; g < groups; ++g)
            for (int32_t c = 0; c < channels; ++c) SetQueueZeros(passThroughQueues_[g * GroupStride + c], modeLatency_);
    }

    totalLatency_ = GetTotalLatency();
    if (totalLatency_ > 0) {
        const int32_t paired = std::min(inGroups, outGroups);
        for (int32_t g = 0; g < paired; ++g)
            for (int32_t c = 0; c < channels; ++c) SetQueueLength(bypassQueues_[g * GroupStride + c], totalLatency_);
    }

    silentGroups_.store(outGroups, std::memory_order_relaxed);
    silentChannels_.store(outputChannels_, std::memory_order_relaxed);

    // The compensator lines the inputs up with the outputs, which come back
    // late by the total latency.
    gainCompensationActive_ = false;
    if (automaticGainCompensation) {
        gainCompensator_.SetLatency(totalLatency_);
        gainCompensationActive_ = gainCompensator_.Setup(hostSampleRate_, channels) && gainCompensator_.IsActive();
    }
}

float* NAudioPlugin::SilenceOf(int32_t count) {
    // Grown buffers are zero-filled, and nothing writes into this one.
    return Grow(silence_, count);
}

void NAudioPlugin::FixAudioBuffers(float** pointers, int32_t hostChannels, int32_t groups, int32_t count,
                                   bool isInput) {
    if (hostChannels == 0 || pointers == nullptr) return;
    float* fallback = isInput ? SilenceOf(count) : Grow(discard_, count);
    const int32_t k = ClampedChannelsPerGroup();
    const int32_t used = UsedChannels();
    for (int32_t g = 0; g < std::min(groups, static_cast<int32_t>(MaxGroups)); ++g) {
        float** p = pointers + g * GroupStride;
        if (p[0] == nullptr) {
            for (int32_t c = 0; c < k; ++c) p[c] = fallback;
        } else if (hostChannels > 0 && hostChannels < k) {
            for (int32_t c = 1; c < hostChannels; ++c)
                if (p[c] == nullptr) p[c] = p[c - 1];
            for (int32_t c = hostChannels; c < k; ++c) p[c] = fallback;
        } else {
            for (int32_t c = 1; c < k; ++c)
                if (p[c] == nullptr) p[c] = p[c - 1];
        }
        // Channels the processing counts reach beyond the group size.
        for (int32_t c = k; c < used; ++c)
            if (p[c] == nullptr) p[c] = fallback;
    }
}

void NAudioPlugin::PrepareChannelBuffers(int32_t count) {
    const int32_t groups = std::max(GetInputGroupCount(), GetOutputGroupCount());
    const int32_t channels = std::max(inputChannels_, outputChannels_);
    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t pos = g * GroupStride + c;
            internalInputs_[pos] = Grow(channelBuffers_[pos], count);
        }
    }
}

void NAudioPlugin::CopyGuardedInputs(float** inputs, int32_t inGroups, int32_t inCh, int32_t count) {
    const int32_t channels = std::max(inCh, UsedChannels());
    for (int32_t g = 0; g < inGroups; ++g) {
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t pos = g * GroupStride + c;
            const float* source = inputs[pos];
            // A channel the host repeats stays one buffer, so that the
            // channel modes see the same pairs of pointers the host gave.
            int32_t same = -1;
            for (int32_t j = 0; j < c && same < 0; ++j)
                if (inputs[g * GroupStride + j] == source) same = j;
            if (same >= 0) {
                guardedInputs_[pos] = guardedInputs_[g * GroupStride + same];
                continue;
            }
            float* copy = Grow(guardBuffers_[pos], count);
            if (source != nullptr)
                GuardInputSamples(source, DenormalGuard, copy, count);
            else
                VecAssertDone(VecSetF32(DenormalGuard, copy, count));
            guardedInputs_[pos] = copy;
        }
    }
}

void NAudioPlugin::ZeroOutputs(float** outputs, int32_t firstGroup, int32_t groups, int32_t channels, int32_t count) {
    for (int32_t g = firstGroup; g < groups; ++g)
        for (int32_t c = 0; c < channels; ++c)
            if (float* out = outputs[g * GroupStride + c]) VecAssertDone(VecZeroF32(out, count));
}

void NAudioPlugin::ProcessAudio(float** inputs, float** outputs, int32_t count, bool replacing) {
    if (count <= MaxBlock) {
        ProcessBlock(inputs, outputs, count, replacing);
        return;
    }
    // A longer block than the plug-in's buffers hold (hosts may send more than they announced) runs
    // in chunks, through pointer arrays moved along it, rather than overrunning them.
    float* in[MaxPositions];
    float* out[MaxPositions];
    for (int32_t done = 0; done < count; done += MaxBlock) {
        for (int32_t i = 0; i < MaxPositions; ++i) {
            in[i] = inputs != nullptr && inputs[i] != nullptr ? inputs[i] + done : nullptr;
            out[i] = outputs != nullptr && outputs[i] != nullptr ? outputs[i] + done : nullptr;
        }
        ProcessBlock(inputs != nullptr ? in : nullptr, out, std::min(MaxBlock, count - done), replacing);
    }
}

void NAudioPlugin::ProcessBlock(float** inputs, float** outputs, int32_t count, bool replacing) {
    QD_ASSERT(count <= MaxBlock, "a host block arrives here in chunks of at most MaxBlock");
    if (count <= 0 || outputs == nullptr) return;
    const auto silence = [&] {
        // Silence while reinitialising; an accumulating host keeps what its
        // outputs hold: zeroing them would wipe the other signals it summed there.
        if (replacing)
            ZeroOutputs(outputs, 0, silentGroups_.load(std::memory_order_relaxed),
                        silentChannels_.load(std::memory_order_relaxed), count);
    };
    if (suspendCounter_.load() > 0) return silence();

    // A reinitialisation raises the counter and then takes this lock, maybe to read files under it. A
    // block that found the counter clear just before it rose would wait on that work: so the block only
    // tries the lock, and while it is held it keeps asking the counter, leaving silent once it is raised.
    // A short edit that holds the lock without suspending is still waited for. Each round gives the
    // processor away (on Windows to any thread ready on it, whatever its priority), so that a holder
    // sharing the audio thread's processor finishes its edit; a sleep instead would stretch a short wait
    // to the system's timer period.
    while (processingLock_.Lock(0) != NSynchronizer::Acquired) {
        if (suspendCounter_.load() > 0) return silence();
        NPlatform::YieldThread();
    }
    struct Held {
        NSynchronizer& lock;
        ~Held() { lock.Unlock(); }
    } processing{processingLock_};
    const int32_t outCh = outputChannels_;
    const int32_t inGroups = inputs != nullptr ? GetInputGroupCount() : 0;
    const int32_t outGroups = GetOutputGroupCount();
    if (outputs[0] == nullptr) return;

    if (inGroups > 0) FixAudioBuffers(inputs, requestedInputs_, inGroups, count, true);
    FixAudioBuffers(outputs, requestedOutputs_, outGroups, count, false);
    if (replacing) {
        RenderBlock(inputs, outputs, count, inGroups, outGroups);
        return;
    }
    // An accumulating call: the plug-in's own part is made in buffers of its own and added, so that
    // its bypass, clip and gain compensation never overwrite or scale what the host summed there.
    PrepareChannelBuffers(count);
    float* own[MaxPositions] = {};
    for (int32_t g = 0; g < outGroups; ++g)
        for (int32_t c = 0; c < outCh; ++c) own[g * GroupStride + c] = internalInputs_[g * GroupStride + c];
    RenderBlock(inputs, own, count, inGroups, outGroups);
    for (int32_t g = 0; g < outGroups; ++g) {
        for (int32_t c = 0; c < outCh; ++c) {
            const int32_t pos = g * GroupStride + c;
            VecAssertDone(VecAddInPlaceF32(channelBuffers_[pos].data(), outputs[pos], count));
        }
    }
}

void NAudioPlugin::RenderBlock(float** inputs, float** outputs, int32_t count, int32_t inGroups, int32_t outGroups) {
    const int32_t inCh = inputChannels_;
    const int32_t outCh = outputChannels_;
    // The effect works on guarded copies: the host's input buffers are never
    // written, by the guard or by the channel modes, as a host may hand the
    // same buffers to other plug-ins or read them again, and would find them changed.
    float** in = inputs;
    if (inGroups > 0) {
        CopyGuardedInputs(inputs, inGroups, inCh, count);
        in = guardedInputs_;
    }

    if (bypass_.load(std::memory_order_relaxed)) {
        const int32_t paired = std::min(inGroups, outGroups);
        for (int32_t g = 0; g < paired; ++g) {
            for (int32_t c = 0; c < outCh; ++c) {
                const int32_t pos = g * GroupStride + c;
                if (totalLatency_ > 0)
                    DelayThroughQueue(bypassQueues_[pos], outputs[pos], in[pos], count);
                else
                    VecAssertDone(VecCopyF32(in[pos], outputs[pos], count));
            }
        }
        ZeroOutputs(outputs, paired, outGroups, outCh, count);
        return;
    }

    BeforeProcessAudio(in, outputs, count, true);
    if (gainCompensationActive_) FeedGainCompensation(in, count, inCh);

    if (upsamplingFactor_ > 1 && in != nullptr) {
        const int32_t factor = upsamplingFactor_;
        const int32_t groups = std::max(inGroups, outGroups);
        for (int32_t g = 0; g < groups; ++g) {
            for (int32_t c = 0; c < outCh; ++c) {
                const int32_t pos = g * GroupStride + c;
                NResampler& r = EnsureResampler(pos);
                UpdateResampler(r);
                r.Upsample(g < inGroups ? in[pos] : SilenceOf(count), count);
                internalInputs_[pos] = r.UpsampledInput();
                internalOutputs_[pos] = r.UpsampledOutput();
            }
        }
        ProcessSubBlocks(internalInputs_, internalOutputs_, count * factor);
        // Every output group comes back down, not only the first.
        for (int32_t g = 0; g < outGroups; ++g)
            for (int32_t c = 0; c < outCh; ++c)
                resamplers_[g * GroupStride + c]->Downsample(outputs[g * GroupStride + c], count, false);
        const float level = static_cast<float>(GetOutputClipLevel());
        if (level >= 0.0f) {
            for (int32_t g = 0; g < outGroups; ++g) {
                for (int32_t c = 0; c < outCh; ++c) {
                    float* out = outputs[g * GroupStride + c];
                    if (CpuHasSse) {
                        SseClipInPlaceF32(out, count, -level, level);
                        continue;
                    }
                    for (int32_t i = 0; i < count; ++i) {
                        const float low = out[i] > -level ? out[i] : -level;  // a NaN becomes -level
                        out[i] = low < level ? low : level;
                    }
                }
            }
        }
    } else {
        if (processAccumulates) ZeroOutputs(outputs, 0, outGroups, outCh, count);
        ProcessSubBlocks(in, outputs, count);
    }

    if (gainCompensationActive_) ApplyGainCompensation(outputs, count, outCh);
    AfterProcessAudio(in, outputs, count, true);
}

void NAudioPlugin::ScaleBlockInPlace(float* samples, int32_t n, float factor) noexcept {
    if (n >= 4) {
        VecAssertDone(VecMulConstInPlaceF32(factor, samples, n));
        return;
    }
    for (int32_t i = 0; i < n; ++i) samples[i] *= factor;
}

void NAudioPlugin::ProcessSubBlocks(float** inputs, float** outputs, int32_t count) {
    const int32_t inGroups = inputs != nullptr ? GetInputGroupCount() : 0;
    const int32_t outGroups = GetOutputGroupCount();
    const int32_t paired = std::min(inGroups, outGroups);
    UpdateSubBlockLimit();
    PrepareForProcessingOnce(inputs, outputs, count);

    const int32_t mode = activeChannelMode_;
    bool routed = false;
    if (mode != 0 && inputChannels_ == 2 && inGroups > 0 && inputs[0] != inputs[1] && outputs[0] != outputs[1]) {
        routed = true;
        for (int32_t g = 0; g < inGroups; ++g) {
            const int32_t l = g * GroupStride;
            const int32_t r = l + 1;
            const bool swap = mode == 2 || mode == 4;
            if (mode == 6) ScaleBlockInPlace(inputs[r], count, -1.0f);
            if (mode == 3 || mode == 4 || mode == 5) EncodeMidSide(inputs[l], inputs[r], inputs[l], inputs[r], count);
            if (swap) {
                std::swap(inputs[l], inputs[r]);
                // An input group beyond the output groups has no output pointers: swapping there would
                // move entries past the output array a caller must give (output groups x GroupStride).
                if (g < outGroups) std::swap(outputs[l], outputs[r]);
            }
        }
    } else if (mode == SurroundMode && activeSurroundCount_ != std::max(inputChannels_, outputChannels_)) {
        const int32_t channels = std::max(inputChannels_, outputChannels_);
        for (int32_t g = 0; g < inGroups; ++g) {
            int32_t n = 0;
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t pos = g * GroupStride + c;
                if (activeSurround_[c])
                    compactInputs_[g * GroupStride + n++] = inputs[pos];
                else if (g < outGroups && inputs[pos] != outputs[pos])
                    DelayThroughQueue(passThroughQueues_[pos], outputs[pos], inputs[pos], count);
            }
        }
        for (int32_t g = 0; g < outGroups; ++g) {
            int32_t n = 0;
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t pos = g * GroupStride + c;
                // An output group beyond the input groups has no input pointer to compare with: reading
                // one would read past the input array a caller must give (input groups x GroupStride),
                // or through a null array; every such disabled channel is silenced.
                if (activeSurround_[c])
                    compactOutputs_[g * GroupStride + n++] = outputs[pos];
                else if (g >= inGroups && outputs[pos] != nullptr)
                    VecAssertDone(VecZeroF32(outputs[pos], count));
            }
        }
        if (inputs != nullptr) inputs = compactInputs_;
        outputs = compactOutputs_;
    }

    int32_t limit = maximumSubBlock;
    const int32_t smoothing = smoothingBlockSize > 0 ? smoothingBlockSize : InterpolationBlock;
    bool interpolating = false;
    if (noSmoothing_.exchange(false, std::memory_order_relaxed)) {
        // A state was just loaded: its values hold from the first sample.
        InterpolationFinish();
    } else if (count > smoothing) {
        interpolating = InterpolationPrepare(count);
        if (interpolating) limit = std::min(limit, smoothing);
    } else {
        // Too short to ramp: the values hold from the first sample, and the next ramp starts there
        // rather than where the last ramp ended.
        TakeSmoothedValues();
    }
    if (limit <= 0) limit = InterpolationBlock;

    if (count <= limit) {
        Process(inputs, outputs, count);
    } else {
        const double step = advanceSongPosition ? tempo / (static_cast<double>(sampleRate) * 60.0) : 0.0;
        double position = advanceSongPosition ? songPosition : 0.0;
        const int32_t inCh = inputChannels_;
        const int32_t outCh = outputChannels_;
        for (int32_t g = 0; g < inGroups; ++g)
            for (int32_t c = 0; c < inCh; ++c) localInputs_[g * GroupStride + c] = inputs[g * GroupStride + c];
        for (int32_t g = 0; g < outGroups; ++g)
            for (int32_t c = 0; c < outCh; ++c) localOutputs_[g * GroupStride + c] = outputs[g * GroupStride + c];
        float** localIn = inputs != nullptr ? localInputs_ : nullptr;
        int32_t remaining = count;
        for (;;) {
            const int32_t n = std::min(limit, remaining);
            songPosition = position;
            Process(localIn, localOutputs_, n);
            remaining -= n;
            if (remaining <= 0) break;
            position += n * step;
            if (interpolating) InterpolationProcess(n);
            for (int32_t g = 0; g < inGroups; ++g)
                for (int32_t c = 0; c < inCh; ++c) localInputs_[g * GroupStride + c] += n;
            for (int32_t g = 0; g < outGroups; ++g)
                for (int32_t c = 0; c < outCh; ++c) localOutputs_[g * GroupStride + c] += n;
        }
    }
    if (interpolating) InterpolationFinish();

    if (routed) {
        // Only groups with inputs and outputs were routed: an output group beyond the input groups was
        // neither encoded nor swapped, and its unprocessed channel has no input to delay, so undoing the
        // routing there would swap pointers never swapped and read past the input array a caller must give.
        for (int32_t g = 0; g < paired; ++g) {
            const int32_t l = g * GroupStride;
            const int32_t r = l + 1;
            if (mode >= 1 && mode <= 4) {
                DelayThroughQueue(modeQueues_[g], outputs[r], inputs[r], count);
                ProcessBypassed(outputs[r], count, true);
            }
            if (mode == 2 || mode == 4) {
                std::swap(inputs[l], inputs[r]);
                std::swap(outputs[l], outputs[r]);
            }
            if (mode == 3 || mode == 4 || mode == 5)
                DecodeMidSide(outputs[l], outputs[r], outputs[l], outputs[r], count);
        }
    }
    AfterHostBlock();
}
