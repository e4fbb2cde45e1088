#pragma once
// A small plug-in for the host adapters' tests: a stereo gain with an offset, MIDI in and out.
//   out = in x 2 x gain + (offset - 0.5) / 4, plus 0.5 at the sample of every note-on of the block.
// Parameter 0 "Gain" shows 2 x gain with the unit "x"; parameter 1 has an identifier longer than any
// host's text buffer. Each note-on goes back out an octave higher at its sample; a volume controller
// sets the gain and tells the host. Its state is the two values and the note count. The values may be
// set, saved and used for processing on three threads at once.

#include <atomic>
#include <cmath>

#include "core/NException.h"
#include "plugin/NAudioPlugin.h"
#include "streams/NStorage.h"

namespace NHostTestSupport {

class TestParameter : public NAudioPlugin::AutomationAdapter {
public:
    TestParameter(const char* id, double defaultValue) : id_(NString::CopyText(id)), default_(defaultValue) {
        value = defaultValue;
    }
    // A refusing parameter throws instead of taking the value, as a setting that cannot be changed now.
    void SetValue(int32_t, double v, bool) override {
        if (refusing) throw NException(NString("TestParameter"), NString("refused"));
        value = v;
    }
    double GetValue(int32_t) override { return value; }
    NString GetName(int32_t) override { return id_; }
    NString GetValueName(int32_t) override { return NString::FormatDouble(2.0 * value, 2); }
    double GetDefaultValue(int32_t) override { return default_; }
    void Store(const NStorage& storage, const char* key) {
        double v = value;
        NStorageValues::StoreDouble(storage, NString(key), v, default_, 17, false);
        value = v;
    }

    std::atomic<double> value;
    std::atomic<bool> refusing{false};

private:
    NString id_;
    double default_;
};

class HostTestPlugin : public NAudioPlugin {
public:
    static constexpr int32_t MaxNotes = 64;
    static constexpr const char* LongID = "Offset of the output in units";  // 29 characters

    HostTestPlugin() {
        productName = NString("Gain Test");
        makerName = NString("Quindrel tests");
        inputChannelNames.Add(NString("Left in"));
        inputChannelNames.Add(NString("Right in"));
        outputChannelNames.Add(NString("Left out"));
        outputChannelNames.Add(NString("Right out"));
        channelsPerGroup = 2;
        midiInput = true;
        midiOutput = true;
        gain_ = new TestParameter("Gain", 0.5);
        offset_ = new TestParameter(LongID, 0.5);
        for (TestParameter* p : {gain_, offset_}) {
            p->plugin = this;
            AddAutomationAdapter(p);
        }
        UpdateParameterIndices();
        SetSampleRate(44100);
        InitProcessing();
    }

    int32_t GetLatency() override { return latency; }
    NString GetParameterUnitsName(int32_t index) override { return NString(index == 0 ? "x" : "units"); }

    void ProcessNote(int32_t offset, double, uint8_t channel, uint8_t note, double, bool on) override {
        if (!on || noteCount_ >= MaxNotes) return;
        notes_[noteCount_++] = {offset, channel, note};
        ++notesReceived;
    }
    void ProcessVolume(int32_t, double, uint8_t, double value) override {
        gain_->value = value;
        SendAutomation(0, value);
    }

    void BeforeProcessAudio(float**, float**, int32_t, bool) override { position_ = 0; }
    void Process(float** in, float** out, int32_t n) override {
        const float g = static_cast<float>(2.0 * gain_->value);
        const float o = static_cast<float>((offset_->value - 0.5) * 0.25);
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i] * g + o;
        for (int32_t k = 0; k < noteCount_; ++k) {
            const int32_t at = notes_[k].offset - position_;
            if (at < 0 || at >= n) continue;
            for (int32_t c = 0; c < 2; ++c) out[c][at] += 0.5f;
            const uint8_t message[4] = {static_cast<uint8_t>(0x90 | notes_[k].channel),
                                        static_cast<uint8_t>((notes_[k].note + 12) & 0x7F), 100, 0};
            SendMIDIEvent(notes_[k].offset, message);
        }
        position_ += n;
    }
    void AfterProcessAudio(float**, float**, int32_t, bool) override { noteCount_ = 0; }

    void Store(const NStorage& storage) override {
        gain_->Store(storage, "gain");
        offset_->Store(storage, "offset");
        int32_t notes = notesReceived;
        NStorageValues::StoreInteger(storage, NString("notes"), notes, 0, false);
        notesReceived = notes;
        NAudioPlugin::Store(storage);
    }

    // Writes of both parameters throw while on.
    void RefuseWrites(bool on) { gain_->refusing = offset_->refusing = on; }

    int32_t latency = 0;
    std::atomic<int32_t> notesReceived{0};

private:
    struct Note {
        int32_t offset;
        uint8_t channel;
        uint8_t note;
    };
    TestParameter* gain_;
    TestParameter* offset_;
    Note notes_[MaxNotes] = {};
    int32_t noteCount_ = 0;
    int32_t position_ = 0;
};

}  // namespace NHostTestSupport
