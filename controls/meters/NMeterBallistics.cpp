#include "controls/meters/NMeterBallistics.h"

#include <algorithm>
#include <cmath>

NMeterBallistics::NMeterBallistics() noexcept {
    for (int32_t c = 0; c < MaxChannels; ++c) {
        decay_[c] = std::exp(-1.0 / 256.0);
        holdLength_[c] = 256;
    }
}

void NMeterBallistics::SetSampleRate(double rate, int32_t count) noexcept {
    count = std::clamp(count, 0, MaxChannels);
    const double a = 0.3 * rate;
    const double decay = std::isfinite(a) && std::fabs(a) >= 1e-50 ? std::exp(-1.0 / a) : 0.0;
    // A rate the host cannot mean would overflow the conversion: no hold at all then.
    const double hold = rate * 2.0;
    const int32_t length = std::isfinite(hold) && hold > 0.0 && hold < 2147483647.0 ? static_cast<int32_t>(hold) : 0;
    for (int32_t c = 0; c < count; ++c) {
        decay_[c] = decay;
        holdLength_[c] = length;
    }
}

void NMeterBallistics::ResetChannels(int32_t count, bool clearMaximum) noexcept {
    count = std::clamp(count, 0, MaxChannels);
    for (int32_t c = 0; c < count; ++c) {
        channels_[c].energy.store(0.0, std::memory_order_relaxed);
        channels_[c].peak.store(0.0, std::memory_order_relaxed);
        channels_[c].holdCounter.store(0, std::memory_order_relaxed);
    }
    if (clearMaximum) ResetMaximum();
}

void NMeterBallistics::UpdateChannel(int32_t channel, double x, int32_t n, bool keepMaximum) noexcept {
    // An infinite block peak would keep the energy infinite for good (it never decays) and the maximum
    // until a reset; a NaN would show as a broken bar: such a block is not metered.
    if (!Valid(channel) || !std::isfinite(x)) return;
    Channel& s = channels_[channel];
    const double d = std::pow(decay_[channel], static_cast<double>(n));
    const double energy = std::max(x * x, d * s.energy.load(std::memory_order_relaxed)) + EnergyFloor;
    s.energy.store(energy, std::memory_order_relaxed);
    if (x > s.peak.load(std::memory_order_relaxed)) {
        s.peak.store(x, std::memory_order_relaxed);
        s.holdCounter.store(0, std::memory_order_relaxed);
    } else {
        const int64_t counter = static_cast<int64_t>(s.holdCounter.load(std::memory_order_relaxed)) + n;
        if (counter >= holdLength_[channel]) {
            s.peak.store(x, std::memory_order_relaxed);
            s.holdCounter.store(0, std::memory_order_relaxed);
        } else {
            s.holdCounter.store(static_cast<int32_t>(counter), std::memory_order_relaxed);
        }
    }
    if (keepMaximum) {
        // A reset from the GUI between the load and the exchange is kept: the exchange then fails and
        // the maximum is compared again.
        double seen = maximum_.load(std::memory_order_relaxed);
        while (x > seen && !maximum_.compare_exchange_weak(seen, x, std::memory_order_relaxed)) {
        }
    }
}

double NMeterBallistics::Energy(int32_t channel) const noexcept {
    return Valid(channel) ? channels_[channel].energy.load(std::memory_order_relaxed) : 0.0;
}

double NMeterBallistics::HeldPeak(int32_t channel) const noexcept {
    return Valid(channel) ? channels_[channel].peak.load(std::memory_order_relaxed) : 0.0;
}
