#include "plugin/NMIDIProcessor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records every event as text.
class Recorder : public NMIDIProcessor {
public:
    void ProcessNote(int32_t offset, double time, uint8_t channel, uint8_t note, double velocity, bool on) override {
        notes.push_back({offset, time, channel, note, velocity, on});
        NMIDIProcessor::ProcessNote(offset, time, channel, note, velocity, on);
    }
    void ProcessAftertouch(int32_t, double, uint8_t, uint8_t note, double value) override {
        pressure.push_back({note, value});
    }
    void ProcessProgramChange(int32_t, double, uint8_t, uint8_t program) override { programs.push_back(program); }
    void SendMIDIEvent(int32_t, const uint8_t m[4]) override { sent.assign(m, m + 4); }

    struct Note {
        int32_t offset;
        double time;
        int channel, note;
        double velocity;
        bool on;
    };
    std::vector<Note> notes;
    std::vector<std::pair<int, double>> pressure;
    std::vector<int> programs;
    std::vector<uint8_t> sent;
};

bool Send(NMIDIProcessor& p, int32_t offset, uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t bytes[3] = {a, b, c};
    return p.ProcessMIDIEvent(offset, bytes);
}

TEST(NMIDIProcessor, NoteDecoding) {
    // The velocity is (v - 1) / 127 (the softest note-on is 0, the loudest
    // 126/127), and a note-on with velocity 0 is a note-off.
    struct Case {
        uint8_t status, note, vel;
        double velocity;
        bool on;
    } cases[] = {
        {0x90, 60, 1, 0.0, true},  {0x90, 60, 127, 126 / 127.0, true}, {0x90, 60, 64, 63 / 127.0, true},
        {0x90, 60, 0, 0.0, false}, {0x80, 60, 100, 99 / 127.0, false}, {0x9F, 0xC5, 0x85, 4 / 127.0, true},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_TRUE(Send(r, 0, c.status, c.note, c.vel));
        ASSERT_EQ(r.notes.size(), 1u) << int(c.status);
        EXPECT_EQ(r.notes[0].channel, c.status & 0x0F);
        EXPECT_EQ(r.notes[0].note, c.note & 0x7F);
        EXPECT_DOUBLE_EQ(r.notes[0].velocity, c.velocity);
        EXPECT_EQ(r.notes[0].on, c.on);
    }
}

TEST(NMIDIProcessor, OffsetShiftAndTime) {
    // Offsets arrive counted from one: 10 becomes 9; 0 stays 0.
    Recorder r;
    r.tempo = 120.0;
    r.sampleRate = 48000;
    r.songPosition = 4.0;
    Send(r, 0, 0x90, 60, 100);
    Send(r, 10, 0x90, 61, 100);
    EXPECT_EQ(r.notes[0].offset, 0);
    EXPECT_DOUBLE_EQ(r.notes[0].time, 4.0);
    EXPECT_EQ(r.notes[1].offset, 9);
    EXPECT_DOUBLE_EQ(r.notes[1].time, 4.0 + 9 * 120.0 / (48000 * 60.0));
    r.sampleRate = 0;  // not set by the host: no division by zero
    Send(r, 5, 0x90, 62, 100);
    EXPECT_DOUBLE_EQ(r.notes[2].time, 4.0);
}

TEST(NMIDIProcessor, OtherMessages) {
    struct Case {
        uint8_t a, b, c;
        bool result;
        double pitchBend;  // expected afterwards
    } cases[] = {
        {0xE0, 0x00, 0x40, true, 2 * 8192 / 16383.0 - 1},
        {0xE0, 0x7F, 0x7F, true, 1.0},
        {0xE0, 0x00, 0x00, true, -1.0},
        {0xC3, 5, 0, false, 0.0},  // passed on, yet false
        {0xF0, 1, 2, false, 0.0},  // system messages
        {0xFF, 1, 2, false, 0.0},
        {0x45, 1, 2, false, 0.0},    // a data byte
        {0xB0, 20, 64, false, 0.0},  // unhandled controller
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(Send(r, 0, c.a, c.b, c.c), c.result) << int(c.a);
        EXPECT_DOUBLE_EQ(r.pitchBend, c.pitchBend) << int(c.a);
        EXPECT_TRUE(r.notes.empty());
    }
    Recorder r;
    Send(r, 0, 0xC3, 5, 0);
    EXPECT_EQ(r.programs, std::vector<int>{5});
    EXPECT_TRUE(Send(r, 0, 0xD0, 127, 0));
    EXPECT_TRUE(Send(r, 0, 0xA0, 60, 0));
    ASSERT_EQ(r.pressure.size(), 2u);
    EXPECT_EQ(r.pressure[0].first, NMIDIProcessor::ChannelPressure);
    EXPECT_DOUBLE_EQ(r.pressure[0].second, 1.0);
    EXPECT_TRUE(Send(r, 0, 0xB0, 7, 127));
    EXPECT_DOUBLE_EQ(r.volume, 1.0);
    EXPECT_TRUE(Send(r, 0, 0xB0, 10, 0));
    EXPECT_DOUBLE_EQ(r.pan, -1.0);
}

TEST(NMIDIProcessor, SustainDefersNoteOffs) {
    struct Step {
        uint8_t a, b, c;
        size_t notesAfter;  // ProcessNote calls so far
    };
    // Pedal value 64/127 is above one half: down; exactly 0.5 also counts as
    // down (checked directly below).
    const Step steps[] = {
        {0xB0, 64, 127, 0}, {0x90, 60, 100, 1}, {0x80, 60, 0, 1},  {0x90, 60, 100, 2},
        {0x90, 60, 0, 2},   {0xB0, 64, 64, 2},  {0xB0, 64, 63, 4},
    };
    Recorder r;
    for (const Step& s : steps) {
        Send(r, 0, s.a, s.b, s.c);
        EXPECT_EQ(r.notes.size(), s.notesAfter) << int(s.b) << " " << int(s.c);
    }
    EXPECT_FALSE(r.notes[2].on);
    EXPECT_EQ(r.notes[3].velocity, 0.0);
    EXPECT_EQ(r.Sounding(0, 60), 0);
    EXPECT_EQ(r.Held(0, 60), 0);

    r.ProcessMIDIController(0, 0, 0, 64, 0.5);
    EXPECT_TRUE(r.sustain);
}

TEST(NMIDIProcessor, AllNotesOffAndUnmatchedOff) {
    Recorder r;
    Send(r, 0, 0x90, 60, 100);
    Send(r, 0, 0x90, 60, 100);
    Send(r, 0, 0x92, 70, 100);
    Send(r, 0, 0x85, 10, 0);  // no note-on: the counter goes negative
    EXPECT_EQ(r.Sounding(5, 10), -1);
    r.notes.clear();
    EXPECT_TRUE(Send(r, 0, 0xB0, 123, 0));
    EXPECT_EQ(r.notes.size(), 3u);  // two on note 60, one on 70; none for -1
    EXPECT_EQ(r.Sounding(0, 60), 0);
    EXPECT_EQ(r.Sounding(5, 10), -1);
}

TEST(NMIDIProcessor, ListenersByChannelMask) {
    Recorder main, all, only2;
    only2.channelMask = 1u << 2;
    main.AddListener(&all);
    main.AddListener(&only2);
    Send(main, 0, 0x90, 60, 100);
    Send(main, 0, 0x92, 61, 100);
    EXPECT_EQ(all.notes.size(), 2u);
    ASSERT_EQ(only2.notes.size(), 1u);
    EXPECT_EQ(only2.notes[0].note, 61);
    // Listeners hear notes, not the bookkeeping: their counters stay zero.
    EXPECT_EQ(all.Sounding(0, 60), 0);
}

TEST(NMIDIProcessor, SendNote) {
    Recorder r;
    r.SendNote(0, 3, 60, 1.0, true);
    EXPECT_EQ(r.sent, (std::vector<uint8_t>{0x93, 60, 127, 1}));
    r.SendNote(0, 3, 60, 0.5, false);
    EXPECT_EQ(r.sent, (std::vector<uint8_t>{0x83, 60, 63, 1}));
    r.SendNote(0, 0, 60, 7.0, true);  // out of range: the loudest
    EXPECT_EQ(r.sent[2], 127);
}

}  // namespace
