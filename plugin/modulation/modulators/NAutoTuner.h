#pragma once
// NAutoTuner: pulls a continuous note number (60 = the reference C) towards
// the nearest semitone, the way the pitch modulators' auto-tune does. Depth
// says how much of the way to the semitone the tuned note goes; speed how
// quickly the tuned note follows a new target.
//
// Threads: audio thread; allocates nothing, never throws.

#include <cstdint>

class NAutoTuner {
public:
    // speed and depth 0..1 (limited); speed 1 follows at once, 0 over about
    // a tenth of a second. A rate that is not positive counts as 44100.
    void Configure(double speed, double depth, double sampleRate) noexcept;
    // Forgets the tuned note: the next note is taken as it comes.
    void Reset() noexcept { started_ = false; }
    // Follows note over count samples and returns the tuned note; a note
    // that is not finite leaves the tuned note as it was.
    double Process(double note, int32_t count) noexcept;

    // The values of the last Configure (-1 before any).
    double speed = -1.0;
    double depth = -1.0;

private:
    double samplesPerTimeConstant_ = 0.0;
    double tuned_ = 60.0;
    bool started_ = false;
};
