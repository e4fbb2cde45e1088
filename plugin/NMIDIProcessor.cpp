#include "plugin/NMIDIProcessor.h"

#include <type_traits>

#include "core/NException.h"
#include "core/text/NString.h"

namespace {

// Exceptions never leave the audio thread's MIDI path: the library's own are
// dropped, any other is reported to the debug-message hook.
template <class Body>
auto Guarded(const char* method, Body body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    if constexpr (std::is_void_v<Result>)
        NCatchAll(method, body);
    else
        return NCatchAll(method, Result(), body);
}

}  // namespace

NMIDIProcessor::NMIDIProcessor() noexcept
    : channelMask(0xFFFFFFFFu),
      volume(0.5),
      pan(0.0),
      pitchBend(0.0),
      tempo(120.0),
      songPosition(0.0),
      barStart(0.0),
      signatureNumerator(4),
      signatureDenominator(4),
      sampleRate(44100),
      cycleStart(-1.0),
      cycleEnd(-1.0),
      sustain(false),
      held_{},
      sounding_{} {}

template <class Call>
void NMIDIProcessor::Forward(uint8_t channel, Call call) {
    for (NMIDIProcessor* listener : listeners_)
        if (channel < 32 && (listener->channelMask >> channel) & 1u) call(listener);
}

void NMIDIProcessor::ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity, bool on) {
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessNote(offset, time, channel, note, velocity, on); });
}

void NMIDIProcessor::ProcessAllNotesOff(int32_t offset, double time) {
    Guarded("NMIDIProcessor::ProcessAllNotesOff", [&] {
        for (NMIDIProcessor* listener : listeners_) listener->ProcessAllNotesOff(offset, time);
        for (int32_t row = 0; row < Rows; ++row) {
            for (int32_t note = 0; note < Notes; ++note) {
                held_[row][note] = 0;
                while (sounding_[row][note] > 0) {
                    --sounding_[row][note];
                    ProcessNote(offset, time, static_cast<uint8_t>(row), static_cast<uint8_t>(note), 0.0, false);
                }
            }
        }
    });
}

void NMIDIProcessor::ProcessMonoMode(int32_t offset, double time, uint8_t channel) {
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessMonoMode(offset, time, channel); });
    ProcessAllNotesOff(offset, time);
}

void NMIDIProcessor::ProcessAftertouch(int32_t offset, double time, uint8_t channel, uint8_t note, double value) {
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessAftertouch(offset, time, channel, note, value); });
}

void NMIDIProcessor::ProcessProgramChange(int32_t offset, double time, uint8_t channel, uint8_t program) {
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessProgramChange(offset, time, channel, program); });
}

void NMIDIProcessor::ProcessVolume(int32_t offset, double time, uint8_t channel, double value) {
    volume = value;
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessVolume(offset, time, channel, value); });
}

void NMIDIProcessor::ProcessPan(int32_t offset, double time, uint8_t channel, double value) {
    pan = value;
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessPan(offset, time, channel, value); });
}

void NMIDIProcessor::ProcessPitchBend(int32_t offset, double time, uint8_t channel, double value) {
    pitchBend = value;
    Forward(channel, [&](NMIDIProcessor* l) { l->ProcessPitchBend(offset, time, channel, value); });
}

void NMIDIProcessor::ReleaseSustained(int32_t offset, double time, uint8_t channel) {
    if (channel >= Rows) return;
    for (int32_t note = 0; note < Notes; ++note) {
        while (held_[channel][note] > 0) {
            --held_[channel][note];
            --sounding_[channel][note];
            ProcessNote(offset, time, channel, static_cast<uint8_t>(note), 0.0, false);
        }
    }
}

bool NMIDIProcessor::ProcessMIDIController(int32_t offset, double time, uint8_t channel, uint8_t controller,
                                           double value) {
    return Guarded("NMIDIProcessor::ProcessMIDIController", [&] {
        Forward(channel,
                [&](NMIDIProcessor* l) { l->ProcessMIDIController(offset, time, channel, controller, value); });
        switch (controller) {
        case 7: ProcessVolume(offset, time, channel, value); return true;
        case 10: ProcessPan(offset, time, channel, value * 2.0 - 1.0); return true;
        case 64:
            sustain = value >= 0.5;
            if (!sustain) ReleaseSustained(offset, time, channel);
            return true;
        case 123: ProcessAllNotesOff(offset, time); return true;
        case 126: ProcessMonoMode(offset, time, channel); return true;
        default: return false;
        }
    });
}

void NMIDIProcessor::ProcessNotePerform(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity,
                                        bool on) {
    Guarded("NMIDIProcessor::ProcessNotePerform", [&] {
        // Channels come from 4-bit fields; a direct caller with a wider one
        // (or a note above 127) touches no counter, rather than one outside
        // the tables.
        const bool counted = channel < Rows && note < Notes;
        if (on) {
            if (counted) ++sounding_[channel][note];
            ProcessNote(offset, time, channel, note, velocity, true);
        } else if (sustain) {
            if (counted) ++held_[channel][note];
        } else {
            if (counted) --sounding_[channel][note];
            ProcessNote(offset, time, channel, note, velocity, false);
        }
    });
}

bool NMIDIProcessor::ProcessMIDIEvent(int32_t offset, const uint8_t bytes[3]) {
    return Guarded("NMIDIProcessor::ProcessMIDIEvent", [&] {
        // Hosts count event offsets from one; the first sample stays at 0.
        if (offset > 0) --offset;
        // A host that has not set its rate yet gives no time offset: dividing by
        // a zero rate would give an infinite or NaN event time.
        const double time = sampleRate > 0 ? offset * tempo / (sampleRate * 60.0) + songPosition : songPosition;
        const uint8_t status = bytes[0];
        const uint8_t channel = status & 0x0F;
        // Data bytes are masked to their 7 bits: a host's byte above 127 would give values outside
        // 0..1 and notes outside the note range.
        switch (status & 0xF0) {
        case 0x80:
        case 0x90: {
            const uint8_t note = bytes[1] & 0x7F;
            const int32_t v = bytes[2] & 0x7F;
            // Velocity 1 is the softest note-on and maps to 0.
            const double velocity = v >= 1 ? (v - 1) / 127.0 : 0.0;
            const bool on = (status & 0xF0) == 0x90 && bytes[2] != 0;
            ProcessNotePerform(offset, time, channel, note, velocity, on);
            return true;
        }
        case 0xA0: ProcessAftertouch(offset, time, channel, bytes[1], (bytes[2] & 0x7F) / 127.0); return true;
        case 0xB0: return ProcessMIDIController(offset, time, channel, bytes[1], (bytes[2] & 0x7F) / 127.0);
        case 0xC0: ProcessProgramChange(offset, time, channel, bytes[1]); return false;
        case 0xD0: ProcessAftertouch(offset, time, channel, ChannelPressure, (bytes[1] & 0x7F) / 127.0); return true;
        case 0xE0: {
            const double value = ((bytes[2] & 0x7F) * 128 + (bytes[1] & 0x7F)) * 2 / 16383.0 - 1.0;
            ProcessPitchBend(offset, time, channel, value);
            return true;
        }
        default: return false;
        }
    });
}

void NMIDIProcessor::SendNote(int32_t offset, uint8_t channel, uint8_t note, double velocity, bool on) {
    // A velocity outside 0..1 (or NaN) would not fit the data byte.
    const double v = velocity > 1.0 ? 1.0 : velocity >= 0.0 ? velocity : 0.0;
    const uint8_t message[4] = {static_cast<uint8_t>((on ? 0x90 : 0x80) | (channel & 0x0F)),
                                static_cast<uint8_t>(note & 0x7F),
                                static_cast<uint8_t>(static_cast<int32_t>(v * 127.0)), 1};
    SendMIDIEvent(offset, message);
}
