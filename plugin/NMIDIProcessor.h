#pragma once
// NMIDIProcessor: decodes raw MIDI messages of the host's audio thread, keeps
// per-channel note bookkeeping with the sustain pedal and the host's
// transport, and forwards events to attached listener processors.
//
// Runs on the audio thread inside block processing; takes no lock and
// allocates nothing once its listeners are attached.

#include <cstdint>

#include "core/containers/NList.h"

// Also known as NMIDIProcessorBase and NMIDIState, its two base parts, one class here.
class NMIDIProcessor {
public:
    static constexpr int32_t Rows = 17;
    static constexpr int32_t Notes = 128;
    static constexpr uint8_t ChannelPressure = 255;  // note of a channel-pressure event

    NMIDIProcessor() noexcept;
    virtual ~NMIDIProcessor() = default;
    NMIDIProcessor(const NMIDIProcessor&) = delete;
    NMIDIProcessor& operator=(const NMIDIProcessor&) = delete;

    // Event operations take the sample offset within the block, the time in
    // quarter notes and the channel first. The defaults forward to listeners.
    virtual void ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity, bool on);
    // Forwards, then switches off every sounding note of every row.
    virtual void ProcessAllNotesOff(int32_t offset, double time);
    virtual void ProcessMonoMode(int32_t offset, double time, uint8_t channel);
    virtual void ProcessAftertouch(int32_t offset, double time, uint8_t channel, uint8_t note, double value);
    virtual void ProcessProgramChange(int32_t offset, double time, uint8_t channel, uint8_t program);
    virtual void ProcessVolume(int32_t offset, double time, uint8_t channel, double value);
    virtual void ProcessPan(int32_t offset, double time, uint8_t channel, double value);
    virtual void ProcessPitchBend(int32_t offset, double time, uint8_t channel, double value);
    // Controllers 7 (volume), 10 (pan), 64 (sustain), 123 (all notes off) and
    // 126 (mono mode) are handled (true); others give false.
    virtual bool ProcessMIDIController(int32_t offset, double time, uint8_t channel, uint8_t controller, double value);
    // Decodes one three-byte message; true when it was a note, pressure,
    // handled controller or pitch-bend message.
    virtual bool ProcessMIDIEvent(int32_t offset, const uint8_t bytes[3]);
    // A note message (0x90/0x80 | channel, note, trunc(velocity x 127), 1)
    // through SendMIDIEvent.
    virtual void SendNote(int32_t offset, uint8_t channel, uint8_t note, double velocity, bool on);
    virtual void SendMIDIEvent(int32_t, const uint8_t[4]) {}

    // The note bookkeeping: a note-off while the pedal is down is deferred.
    void ProcessNotePerform(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity, bool on);

    // Listeners stay their owners'; a listener gets a channel's events only
    // when bit (channel) of its mask is set.
    void AddListener(NMIDIProcessor* listener) { listeners_.Add(listener); }
    uint32_t channelMask;

    double volume;
    double pan;
    double pitchBend;
    // Transport, written by the host adapters before each block.
    double tempo;
    double songPosition;
    double barStart;
    int32_t signatureNumerator;
    int32_t signatureDenominator;
    int32_t sampleRate;
    double cycleStart;
    double cycleEnd;
    bool sustain;

    int32_t Held(int32_t row, int32_t note) const noexcept { return held_[row][note]; }
    int32_t Sounding(int32_t row, int32_t note) const noexcept { return sounding_[row][note]; }

private:
    template <class Call>
    void Forward(uint8_t channel, Call call);
    void ReleaseSustained(int32_t offset, double time, uint8_t channel);

    NList<NMIDIProcessor*> listeners_;
    int32_t held_[Rows][Notes];
    int32_t sounding_[Rows][Notes];
};
