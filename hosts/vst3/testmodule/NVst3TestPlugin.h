#pragma once
// A small plug-in for the VST3 adapter's tests: a stereo gain (parameter "Gain", output = input x 2 x
// gain), a "Mute" switch and, on request, further plain parameters. It takes MIDI in and gives MIDI
// out: every note it receives is recorded and sent back an octave up. Its saved state holds the gain
// (to the bit), the mute switch and the count of note-ons received.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugin/NAudioPlugin.h"
#include "plugin/parameters/NParameterInfo.h"
#include "streams/NStorage.h"

class NVst3TestPlugin : public NAudioPlugin {
public:
    class Parameter final : public AutomationAdapter {
    public:
        Parameter(const char* n, int32_t t, double d) : name(n), type(t), defaultValue(d), value(d) {}
        void SetValue(int32_t, double v, bool) override { value.store(v); }
        double GetValue(int32_t) override { return value.load(); }
        NString GetName(int32_t) override { return name; }
        NString GetValueNameFrom01(int32_t, double v) override {
            if (type == NParameterInfo::TypeSwitch) return NString(v > 0.5 ? "On" : "Off");
            return NString::Printf("%.3f", v);
        }
        int32_t GetType(int32_t) override { return type; }
        double GetDefaultValue(int32_t) override { return defaultValue; }

        NString name;
        int32_t type;
        double defaultValue;
        // Set by the host's threads while blocks read it.
        std::atomic<double> value;
    };

    struct Note {
        int32_t offset;
        double time;
        uint8_t channel, pitch;
        double velocity;
        bool on;
    };
    static constexpr int32_t MaxNotes = 64;

    // extraParameters plain parameters after "Gain" and "Mute".
    explicit NVst3TestPlugin(int32_t extraParameters = 0) {
        productName = NString("Test Gain");
        inputChannelNames.Add(NString("L"));
        inputChannelNames.Add(NString("R"));
        outputChannelNames.Add(NString("L"));
        outputChannelNames.Add(NString("R"));
        midiInput = true;
        midiOutput = true;
        gain_ = new Parameter("Gain", NParameterInfo::TypeFloat, 0.5);
        mute_ = new Parameter("Mute", NParameterInfo::TypeSwitch, 0.0);
        AddAutomationAdapter(gain_);
        AddAutomationAdapter(mute_);
        for (int32_t i = 0; i < extraParameters; ++i) AddAutomationAdapter(new Parameter("Extra", 1, 0.25));
        UpdateParameterIndices();
    }

    void Process(float** in, float** out, int32_t n) override {
        const float g = mute_->value.load() > 0.5 ? 0.0f : static_cast<float>(2.0 * gain_->value.load());
        for (int32_t c = 0; c < GetOutputChannels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * g;
    }

    void ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t pitch, double velocity, bool on) override {
        if (noteCount < MaxNotes) notes[noteCount++] = Note{offset, time, channel, pitch, velocity, on};
        if (on) ++noteOns;
        if (pitch + 12 < 128) SendNote(offset, channel, static_cast<uint8_t>(pitch + 12), velocity, on);
    }

    bool ProcessMIDIController(int32_t offset, double time, uint8_t channel, uint8_t controller,
                               double value) override {
        lastController = controller;
        lastControllerValue = value;
        lastControllerTime = time;
        return NAudioPlugin::ProcessMIDIController(offset, time, channel, controller, value);
    }

    void Store(const NStorage& storage) override {
        // The gain's bit pattern, so that a loaded state renders exactly the same.
        int32_t bits[2] = {0, 0};
        if (storage.saving) {
            const double gain = gain_->value.load();
            uint64_t word;
            static_assert(sizeof word == sizeof gain);
            std::memcpy(&word, &gain, sizeof word);
            bits[0] = static_cast<int32_t>(word & 0xFFFFFFFFu);
            bits[1] = static_cast<int32_t>(word >> 32);
        }
        bool mute = mute_->value.load() > 0.5;
        int32_t notesOn = noteOns.load();
        NStorageValues::StoreInteger(storage, NString("gainLow"), bits[0], 0, false);
        NStorageValues::StoreInteger(storage, NString("gainHigh"), bits[1], 0, false);
        NStorageValues::StoreBool(storage, NString("mute"), mute, false, false);
        NStorageValues::StoreInteger(storage, NString("notes"), notesOn, 0, false);
        if (!storage.saving) {
            const uint64_t word = static_cast<uint32_t>(bits[0]) | static_cast<uint64_t>(static_cast<uint32_t>(bits[1]))
                                                                       << 32;
            double g;
            std::memcpy(&g, &word, sizeof g);
            gain_->value.store(std::isfinite(g) ? g : 0.5);
            mute_->value.store(mute ? 1.0 : 0.0);
            noteOns.store(notesOn);
        }
        NAudioPlugin::Store(storage);
    }

    double Gain() const noexcept { return gain_->value.load(); }
    // The input channels per group the host's buses asked for.
    int32_t RequestedInputs() const noexcept { return requestedInputs_; }

    Note notes[MaxNotes] = {};
    int32_t noteCount = 0;
    std::atomic<int32_t> noteOns{0};
    int32_t lastController = -1;
    double lastControllerValue = -1.0;
    double lastControllerTime = -1.0;  // the song position it came with

private:
    Parameter* gain_;
    Parameter* mute_;
};
