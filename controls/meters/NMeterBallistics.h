#pragma once
// NMeterBallistics: the level and peak-hold state behind the editor's level meters, per channel: a
// smoothed energy that decays exponentially (time constant 0.3 s on the squared value), a held peak
// that stays for 2 s unless a higher one arrives, and the largest value seen since the last reset.
//
// Threads. UpdateChannel runs on the audio thread: it allocates nothing, takes no lock and never
// throws. Level, Peak and Maximum may be read on any thread (the GUI's display refresh) at the same
// time; every value crosses as one relaxed atomic, so a reader sees each value whole. SetSampleRate
// and ResetChannels run while processing is stopped (the plug-in's processing initialisation);
// ResetMaximum may run at any time.

#include <atomic>
#include <cstdint>

class NMeterBallistics {
public:
    static constexpr int32_t MaxChannels = 8;
    // What keeps the energy above 0: the single-precision 1e-15, widened.
    static constexpr double EnergyFloor = static_cast<double>(1e-15f);

    // Decay e^(-1/256) per sample, hold length 256 samples, everything at 0.
    NMeterBallistics() noexcept;

    // Channels 0 .. count - 1 (limited to MaxChannels) take the ballistics of the rate: decay
    // e^(-1 / (0.3 rate)) per sample (0 when 0.3 rate is below 1e-50 in magnitude) and a hold length
    // of 2 rate samples (truncated; a rate that is not finite or not positive gives 0).
    void SetSampleRate(double rate, int32_t count) noexcept;
    // Clears the energy, held peak and hold counter of channels 0 .. count - 1; the maximum too when
    // asked.
    void ResetChannels(int32_t count, bool clearMaximum) noexcept;
    void ResetMaximum() noexcept { maximum_.store(0.0, std::memory_order_relaxed); }

    // A channel's level x over n samples: energy = max(x^2, decay^n energy) + EnergyFloor; a higher x
    // takes the held peak and restarts the hold, else the hold counter grows by n and, once it reaches
    // the hold length, the held peak becomes x. keepMaximum raises the maximum to x. A channel outside
    // 0 .. MaxChannels - 1 or an x that is not finite changes nothing.
    void UpdateChannel(int32_t channel, double x, int32_t n, bool keepMaximum) noexcept;

    double Energy(int32_t channel) const noexcept;
    double HeldPeak(int32_t channel) const noexcept;
    double Maximum() const noexcept { return maximum_.load(std::memory_order_relaxed); }
    double Decay(int32_t channel) const noexcept { return Valid(channel) ? decay_[channel] : 0.0; }
    int32_t HoldLength(int32_t channel) const noexcept { return Valid(channel) ? holdLength_[channel] : 0; }

private:
    static bool Valid(int32_t channel) noexcept { return channel >= 0 && channel < MaxChannels; }

    struct Channel {
        std::atomic<double> energy{0.0};
        std::atomic<double> peak{0.0};
        // Audio side only, but cleared by ResetChannels.
        std::atomic<int32_t> holdCounter{0};
    };
    Channel channels_[MaxChannels];
    double decay_[MaxChannels];
    int32_t holdLength_[MaxChannels];
    std::atomic<double> maximum_{0.0};
};
