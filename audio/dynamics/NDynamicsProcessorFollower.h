#pragma once
// The dynamics level follower: the detector behind the envelope-follower modulators. Its settings
// (NDynamicsSettings), the prepared detector (NDynamicsProcessorFollower: coefficients and the chosen
// curves) and the running state of one detector (NDynamicsFollowerState).
//
// Threads: ProcessBlock runs on the audio thread and allocates nothing; Setup and PrepareState run
// under the owner's processing lock, off the audio thread (PrepareState may grow the RMS ring).

#include <cstdint>
#include <vector>

#include "streams/NStorage.h"
#include "core/text/NString.h"

struct NDynamicsSettings {
    double SampleRate = 44100.0;  // filled by the owner
    double Attack = 0.001;        // s
    double Release = 0.01;        // s
    double AutoReleaseSpeed = 0.1;
    double Threshold = 0.3;  // linear envelope level, 0..1
    double RMSLength = 0.0;  // s; 0 selects peak detection
    double PeakHold = 0.0;   // s; 0 = no hold
    bool TrueRMS = true;
    int32_t ReleaseTimeMode = 0;
    int32_t AttackMode = 3;
    int32_t ReleaseMode = 3;

    // The defaults above, all but SampleRate.
    void SetDefaults();
    // Limits hostile values: times and the release speed to finite values of at least 0, Threshold to
    // 0..1, the modes to their tables (an unknown mode becomes Fast, an unknown release-time mode
    // Manual).
    void Limit();
};

// "Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto" (0..5); empty otherwise.
NString GetReleaseTimeModeName(int32_t index);
// Ignores letter case; empty or unknown gives 0.
int32_t ParseReleaseTimeModeIdentifier(const NString& text);
// "Slowest", "Slow", "Medium", "Fast", "Fastest", "Extreme", "Custom", "Custom (logarithmic)" (0..7);
// empty otherwise.
NString GetSpeedChoiceName(int32_t index);

struct NDynamicsFollowerState;
class NSynchronizer;

// The custom attack and release shapes that a follower reads in the modes Custom and Custom
// (logarithmic). Their point lists are envelopes of the envelope editors, which build on this
// library, so the owner keeps them and evaluates them for the follower.
class NDynamicsCustomShapes {
public:
    enum Stage : int32_t { AttackShape = 0, ReleaseShape = 1 };
    // Rebuilds the evaluation of one shape from its points. Under the owner's processing lock; may
    // allocate and throw.
    virtual void BuildShape(int32_t stage) = 0;
    // The shape's speed factor at the level difference d, found from the segment used last. Audio
    // thread: allocates nothing, throws nothing.
    virtual double ShapeAt(int32_t stage, double d) noexcept = 0;
    // Both shapes become the flat line at level 1.
    virtual void ResetShapes() = 0;

protected:
    ~NDynamicsCustomShapes() = default;
};

class NDynamicsProcessorFollower {
public:
    struct NAttackReleaseProcessor {
        struct Mode {
            enum : int32_t { Slowest, Slow, Medium, Fast, Fastest, Extreme, Custom, CustomLogarithmic, Count };
            // Ignores letter case; empty or unknown gives 3 (Fast).
            static int32_t ParseIdentifier(const NString& text);
            // Custom and Custom (logarithmic): the modes that follow a drawn shape, and so the modes in
            // which a shape's editor is enabled.
            static bool UsesCustomShape(int32_t mode) noexcept { return mode == Custom || mode == CustomLogarithmic; }
        };
    };

    // Prepares coefficients and curves from the settings (SampleRate set); rebuilds the custom shape of
    // each stage whose mode is custom. Without shapes the custom modes follow the flat shape at level 1
    // (a speed factor of 100 % at every difference).
    void Setup(const NDynamicsSettings& settings);
    // Both custom shapes back to the flat line at level 1 (nothing without shapes).
    void ResetShapes();
    // Binds a state and sizes its RMS ring; allocates when the ring grows.
    void PrepareState(NDynamicsFollowerState& state) const;
    // buffer: count power values (at least 0) in, envelope values out. Allocates nothing.
    void ProcessBlock(NDynamicsFollowerState& state, float* buffer, int32_t count) const noexcept;

    // Reads or writes the settings as attributes of storage's item; reading limits them.
    static void StoreSettings(NDynamicsSettings& settings, const NStorage& storage);

    // The smoothing routines of the attack and release modes: the new envelope from the state's envelope
    // y, the level x and the coefficient k (the attack coefficient, or the state's release
    // coefficient), returned and stored in the state. The log-domain ones blend y^(1 - w) * x^w with a
    // weight w that grows with the jump. The custom ones read the shapes of the follower the state was
    // prepared for (none: the flat shape at 1).
    static double SmoothPower(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothRoot(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothLogRise(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothLogFall(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothLogRiseSteep(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothLogFallSteep(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothCustomRise(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothCustomFall(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothCustomLogRise(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;
    static double SmoothCustomLogFall(NDynamicsFollowerState& state, const double* x, const double* k) noexcept;

    // The adaptive release-time block, in this order: slope, step, minimum and maximum release time, threshold
    // (a level) and sample rate. "Automatic" and "Automatic fast": step = 16 x speed, slope = -step, times in
    // samples. "Linear 2" and "Opto": the slope spreads the time over the levels above the threshold, times
    // in seconds. "Linear 1" keeps its square-root law's factors in slope and step.
    struct ReleaseTimeParameters {
        double slope = 0.0;
        double step = 0.0;
        double minimumTime = 0.001;
        double maximumTime = 0.01;
        double threshold = 0.3;
        double sampleRate = 44100.0;
    };
    // The adaptive release-time routines. Every call counts in the state's update counter; only every 16th
    // (the counter back at 0) recomputes the state's release coefficient exp(-1 / t) from a release time t in
    // samples (0 for t = 0). The level is the state's envelope.
    using ReleaseTimeRoutine = void (*)(const ReleaseTimeParameters& parameters,
                                        NDynamicsFollowerState& state) noexcept;
    // The release time walks toward the maximum above the threshold and toward the minimum below it, in
    // proportion to the distance; the state keeps it.
    static void UpdateReleaseTimeAutomatic(const ReleaseTimeParameters& parameters,
                                           NDynamicsFollowerState& state) noexcept;
    // The same by a fixed step (up by step, down by slope).
    static void UpdateReleaseTimeAutomaticFast(const ReleaseTimeParameters& parameters,
                                               NDynamicsFollowerState& state) noexcept;
    // The minimum time plus the slope's share of the level above the threshold (at least 0.1 ms); the state's
    // release time is not changed.
    static void UpdateReleaseTimeLinear(const ReleaseTimeParameters& parameters,
                                        NDynamicsFollowerState& state) noexcept;
    // The same for a threshold of 0: the minimum time plus the slope's share of the whole level.
    static void UpdateReleaseTimeLinearFromZero(const ReleaseTimeParameters& parameters,
                                                NDynamicsFollowerState& state) noexcept;

    double sampleRate = 44100.0;
    bool trueRms = true;
    bool peakMode = true;
    double rmsLengthSamples = 0.0;
    double rmsFeed = 1.0;
    double rmsCoef = 0.0;
    double holdCoef = 0.0;
    double attackCoef = 0.0;
    int32_t releaseTimeMode = 0;
    double fixedReleaseCoef = 0.0;
    int32_t attackMode = 3;
    int32_t releaseMode = 3;
    ReleaseTimeParameters releaseParameters;
    // The adaptive release-time routine of the release-time mode, chosen by Setup; null in "Manual".
    ReleaseTimeRoutine releaseTimeRoutine = nullptr;
    // The owner's custom shapes (not owned); null for the flat shapes. Also known as attackShape,
    // releaseShape and their computers attackShapeComputer, releaseShapeComputer.
    // attackMode and releaseMode are also known as attackCurve and releaseCurve: they index the routine tables.
    NDynamicsCustomShapes* shapes = nullptr;
    // The owner's processing lock (not owned), under which the shapes are edited and set up.
    NSynchronizer* processingLock = nullptr;
};

struct NDynamicsFollowerState {
    double level = 0.0;
    double envelope = 0.0;
    double blockMax = 0.0;
    double releaseCoef = 0.0;
    double releaseTime = 0.0;  // samples (modes 1 and 2)
    // With the four members after it also known as rmsWindow (its capacity is ring.size()).
    std::vector<float> ring;  // capacity a power of two
    int32_t ringIndex = 0;
    int32_t ringLength = 1;
    double ringSum = 0.0;
    double ringReciprocal = 1.0;
    int8_t updateCounter = 0;
    const NDynamicsProcessorFollower* follower = nullptr;

    void Clear();
};
