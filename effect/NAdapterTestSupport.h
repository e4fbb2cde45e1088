#pragma once
// Helpers of the effect adapter's tests: a small gain effect that records its block lengths, an
// adapter wired to it with stereo host channels, and recording stand-ins for what the GUI installs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "plugin/parameters/NHostParameters.h"

namespace NAdapterTestSupport {

// Multiplies every channel by "Gain" (0..1); a second parameter "Shift" is a plain target.
class GainEffect : public NAudioEffectPlugin {
public:
    GainEffect() {
        parameters_[0].SetNumber("Gain", NString("Gain"), NString(), 0.0, 1.0, 1.0, NString(), nullptr);
        parameters_[1].SetNumber("Shift", NString("Shift"), NString(), 0.0, 1.0, 0.5, NString(), nullptr);
        SetParameters(parameters_, 2);
        blocks.reserve(4096);
    }
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        if (blocks.size() < blocks.capacity()) blocks.push_back(n);
        const float gain = static_cast<float>(parameters_[0].v.f.value);
        for (int32_t c = 0; c < Channels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * gain;
    }
    void Notify107() override { ++guiInitialisations; }
    NParameterInfo parameters_[2];
    std::vector<int32_t> blocks;
    int32_t guiInitialisations = 0;
};

inline int64_t GainEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<GainEffect>(instance, opcode, args);
}

// The adapter over a GainEffect, stereo in and out at 48 kHz, initialised.
class TestAdapter : public NAudioEffectPluginToAudioPluginAdapter {
public:
    explicit TestAdapter(NPluginInterfaceFunction function = &GainEffectInterface)
        : NAudioEffectPluginToAudioPluginAdapter(function) {
        channelsPerGroup = 2;
        inputChannelNames.Add(NString("in L"));
        inputChannelNames.Add(NString("in R"));
        outputChannelNames.Add(NString("out L"));
        outputChannelNames.Add(NString("out R"));
        SetSampleRate(48000);
        SetRequestedChannels(2, 2);
        InitProcessing();
    }
    GainEffect& Gain() { return *static_cast<GainEffect*>(Effect()); }
};

struct MeterCall {
    int32_t channel;
    double level;
    int32_t n;
};

class TestMeter : public NAdapterMeter {
public:
    TestMeter() { calls.reserve(1024); }
    void AddLevel(int32_t channel, double level, int32_t n) override {
        if (calls.size() < calls.capacity()) calls.push_back({channel, level, n});
    }
    void AddSamples(int32_t channel, const float* samples, int32_t n) override {
        if (calls.size() < calls.capacity()) calls.push_back({channel, n > 0 ? samples[0] : 0.0, n});
    }
    void TakeValues() override { ++taken; }
    std::vector<MeterCall> calls;
    int32_t taken = 0;
};

// A meter set that logs its calls, one word each ("channels 2", "rate 48000", "reset", "show",
// "display").
class TestMeterSet : public NAdapterMeterSet {
public:
    void SetChannelCount(int32_t channels) override { log.push_back("channels " + std::to_string(channels)); }
    void SetSampleRate(double rate) override { log.push_back("rate " + std::to_string(int64_t(rate))); }
    void ResetMeters() override { log.push_back("reset"); }
    void ShowChannels() override { log.push_back("show"); }
    void UpdateDisplay() override { log.push_back("display"); }
    std::vector<std::string> log;
};

// A parameter panel that counts the times it was told to drop its controls.
class TestParameterPanel : public NParameterPanelView {
public:
    void UpdateParameterControl(int32_t) override {}
    void Refresh() override {}
    void UpdateParameterControls(NAudioEffectPluginHost* host) override { dropped += host == nullptr ? 1 : 0; }
    int32_t dropped = 0;
};

class TestGUILink : public NAdapterGUILink {
public:
    TestGUILink() {
        controllers.reserve(256);
        notes.reserve(256);
        steps.reserve(256);
    }
    void ControllerLearned(int32_t channel, int32_t number) override {
        if (controllers.size() < controllers.capacity()) controllers.push_back({channel, number});
    }
    void NoteLearned(int32_t channel, int32_t note) override {
        if (notes.size() < notes.capacity()) notes.push_back({channel, note});
    }
    void PresetStepRequested(int32_t step) override {
        if (steps.size() < steps.capacity()) steps.push_back(step);
    }
    void ProcessingInitialised() override { ++initialised; }
    void InvalidateMeters() override { ++invalidated; }
    struct Pair {
        int32_t channel, number;
    };
    std::vector<Pair> controllers, notes;
    std::vector<int32_t> steps;
    int32_t initialised = 0;
    int32_t invalidated = 0;
};

class TestStepper : public NAdapterPresetStepper {
public:
    TestStepper() { steps.reserve(256); }
    void StepPreset(int32_t step) override {
        if (steps.size() < steps.capacity()) steps.push_back(step);
    }
    int32_t CurrentPresetIndex() override { return index; }
    void SetCurrentPresetIndex(int32_t i) override { index = i; }
    std::vector<int32_t> steps;
    int32_t index = 0;
};

class TestEditor : public NAdapterEditorView {
public:
    void Refresh() override { ++refreshes; }
    void Invalidate() override { ++invalidations; }
    bool AltHeld() override { return alt; }
    int32_t refreshes = 0;
    int32_t invalidations = 0;
    bool alt = false;
};

// Stereo host buffers of n samples, the inputs filled with a constant.
struct Buffers {
    explicit Buffers(int32_t n, float left = 0.5f, float right = -0.25f)
        : inL(n, left), inR(n, right), outL(n), outR(n) {}
    float** In() {
        in[0] = inL.data();
        in[1] = inR.data();
        return in;
    }
    float** Out() {
        out[0] = outL.data();
        out[1] = outR.data();
        return out;
    }
    std::vector<float> inL, inR, outL, outR;
    float* in[NAudioPlugin::MaxPositions] = {};
    float* out[NAudioPlugin::MaxPositions] = {};
};

}  // namespace NAdapterTestSupport
