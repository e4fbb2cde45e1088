#pragma once
// The equalizer that filters audio: turns the bands, the listening state and the edge filters into
// sections (RecomputeBands, the model's Update) and filters blocks of one channel through them and the
// two edge cascades (Process), with per-channel filter states its owner keeps.
//
// Threads: RecomputeBands runs on the thread that made a change and writes the sections under lock.
// Process runs on the audio thread and never waits: it works on its own copy of the sections and takes
// a new design only when the lock can be had at once (or when there is no lock, in which case the owner
// serialises the two). So a redesign takes effect at the next block that finds the lock free, and a
// block never filters through sections that another thread is half-way through rewriting.

#include <atomic>
#include <cstdint>

#include "audio/equalizer/NEqualizerBase.h"

struct VecIirState;

class NEqualizerProcessor : public NEqualizerBase {
public:
    // The processing state of one section; a zero-filled record is empty. Only the mixed state (float
    // samples, double arithmetic) is used.
    struct FilterState {
        int32_t floatVersion;
        VecIirState* floatState;
        int32_t doubleVersion;
        VecIirState* doubleState;
        int32_t mixedVersion;
        VecIirState* mixedState;
        uint64_t reserved[4];
    };
    // Records 0..103 follow the band sections, 104..113 the high-pass and 114..123 the low-pass.
    static constexpr int32_t StateCount = EqualizerMaxSections + 2 * NAudioFilters::MaxCascadeSections;
    static constexpr int32_t HighPassStates = EqualizerMaxSections;
    static constexpr int32_t LowPassStates = EqualizerMaxSections + NAudioFilters::MaxCascadeSections;

    NEqualizerProcessor();

    // Rebuilds sections, sectionCount and the edge cascades from the model under lock. Throws
    // NException "Could not acquire mutex." when the lock cannot be taken.
    void RecomputeBands();
    void Update() override { RecomputeBands(); }

    // Appends the sections of one band at *counter and advances it; never past the last section.
    void BuildBandSections(const BandPoint& band, NAudioFilters::Biquad* target, int32_t* counter, float scale);

    // Creates the filter state of every record that has none, so that Process never allocates. Runs off
    // the audio thread; false when memory ran out (the records made so far are kept).
    static bool PrepareStates(FilterState* states);
    // Releases every state of the StateCount records and clears them (the filter bank's
    // ReleaseFilterBankStates; FilterState with PrepareStates and this is NAudioFilters::FilterState's Init
    // and Release). Also known as NEqualizerBase::FreeFilterStates. The edge cascades' records 104..123
    // are released here too: their owner has no other release, and leaving them would leak their states
    // at every side chain's end.
    static void FreeFilterStates(FilterState* states);
    // Releases the three states of one record, single-precision, double and mixed in that order, each
    // when it is set, and clears the record.
    static void FreeFilterState(FilterState& state);

    // The filter cascade's step (FilterCascade). Filters count samples from input to output (may be equal)
    // through one section, loading its taps
    // into the record first when its change counter moved, then adds the denormal offset. A record still
    // empty gets its state here (an allocation); false when that failed and nothing was written.
    static bool RunSection(FilterState& record, const NAudioFilters::Biquad& section, const float* input, float* output,
                           int32_t count) noexcept;

    // Also known as ProcessEqualizerStage.
    // Filters count samples of one channel through the sections and the active
    // edge cascades; input may equal output. Allocates nothing once PrepareStates ran on the records (a
    // record still empty gets its state here); never throws, never waits. A count below 1 does nothing.
    void Process(FilterState* states, const float* input, float* output, int32_t count) noexcept;

private:
    // Takes the latest design when there is one and the lock is free.
    void TakeDesign() noexcept;

    std::atomic<bool> designPending_{true};
    NAudioFilters::Biquad activeSections_[EqualizerMaxSections];
    int32_t activeCount_ = 0;
    bool activeHighPass_ = false;
    bool activeLowPass_ = false;
    NAudioFilters::BiquadCascade activeHighPassCascade_;
    NAudioFilters::BiquadCascade activeLowPassCascade_;
};
