#pragma once
// NSignalGenerator: one oscillator shape and its wave table of 8192 float
// samples plus a guard sample equal to the first. Normal mode mixes a morph of
// two base shapes, a drawn envelope, a step sequence and a custom sample and
// passes the cycle through a chain of operations; Harmonics mode sums up to 64
// sine harmonics.
//
// Threads: settings are written by one thread at a time (the GUI thread or the
// automation under the processing lock), and ComputeWaveTable holds the
// generator's Lock throughout. The host's automation writes the main values and
// the shape's editor reads and writes them under Lock too, and a custom wave is
// taken in under it, since the two run on different threads. The audio thread
// reads the table through a TableReader, which never waits: the table is built
// into the second of two tables and published when complete, and a rebuild
// waits (yielding) until no reader holds the table it is about to overwrite.

#include <atomic>
#include <cstdint>

#include "core/threads/NLock.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"
#include "vector/fft/NFftState.h"
#include "vector/windows/NSignalWindow.h"

class NAudioSample;

class NSignalGenerator {
public:
    static constexpr int32_t TableSize = 8192;
    static constexpr int32_t WaveShapeCount = 16;
    static constexpr int32_t StepShapeCount = 37;
    static constexpr int32_t StepShapeSize = 1024;
    static constexpr int32_t MaxSteps = 32;
    static constexpr int32_t MaxHarmonics = 64;

    // The operation chain of Normal mode.
    // Also known as NSignalGenerator::Operations (the type; the member keeps that name).
    struct NOperations {
        double Phase = 0.0;
        double Skew = 0.0;
        double FullSkew = 0.0;
        double Halve = 0.0;
        double Harmonic[7] = {0, 0, 0, 0, 0, 0, 0};       // harmonics 2 to 8
        double HarmonicPhase[7] = {0, 0, 0, 0, 0, 0, 0};  // in cycles
        bool TransformEnable = false;
        bool AmplitudeTransformEnable = false;
        NEnvelope Transform{0.0, 1.0, 0.0, 1.0};
        NEnvelope AmplitudeTransform{-1.0, 1.0, -1.0, 1.0};

        // The two transformations with their identity ramps.
        NOperations();
    };

    // Read access to the published table for any thread, without waiting:
    // the table stays whole while the reader lives. Keep it for one block.
    class TableReader {
    public:
        explicit TableReader(const NSignalGenerator& generator) noexcept;
        ~TableReader();
        TableReader(const TableReader&) = delete;
        TableReader& operator=(const TableReader&) = delete;
        // The 8193 samples of the table.
        const float* Data() const noexcept { return table_; }
        // The interpolated value at a phase in cycles (ReadWaveTable).
        // Also known as NSignalGenerator::ValueAt.
        double Read(double phase) const noexcept { return ReadWaveTable(table_, phase); }

    private:
        const NSignalGenerator& generator_;
        int32_t index_;
        const float* table_;
    };

    double CountPerLength = 1.0;
    double PointsPerLength = 8192.0;
    double MorphFraction = 0.0;
    int32_t Mode = 0;    // 0 Normal, 1 Harmonics
    double value = 5.0;  // shape position 0 to 15
    double PeriodLength = 1.0;
    int32_t PeriodCount = 1;
    NEnvelope Envelope{0.0, 1.0, -1.0, 1.0};
    double EnvelopeDepth = 0.0;
    bool HasCustomSample = false;
    float CustomSample[TableSize];
    double Depth = 0.0;  // custom sample weight
    double Smoothness = 0.0;
    NGaussianKernel SmoothingKernel;
    bool TableInvalid = false;
    // Held by every table computation (and by whoever draws the table).
    NLock Lock;
    float StepItems[MaxSteps];
    int32_t StepItemCount = 8;
    uint8_t Types[MaxSteps];  // 0 flat, else a step shape 1..36
    bool StepBaseLowest = true;
    double StepDepth = 0.0;
    NOperations Operations;
    int32_t HarmonicsCount = 16;
    float HarmonicsX[MaxHarmonics];
    float HarmonicsY[MaxHarmonics];
    // Preset part: the generator's current preset index. The preset manager (Presets) is not a member: the
    // effect engine and the plug-in's audio side construct generators (oscillators, LFO modulators) and link
    // this library without any window code, while the preset library, whose manager owns a preset window,
    // is built on the effect engine and the plug-in; a member would make the two libraries need each other
    // and put window code into every audio-side build, where the audio road is built and tested without a
    // window system and model code never reaches up to window code. So the manager of kind
    // "NSignalGenerator" (PresetKind), its target the generator, lives with the signal-shape editor and with
    // the plug-in's shape randomizer, the model half here and the window half in the editor's library.
    int32_t CurrentPresetIndex = 0;
    static constexpr const char* PresetKind = "NSignalGenerator";

    // Default settings and the table of the default sine.
    NSignalGenerator();
    // Copies the settings, the table and the work buffers; neither the lock nor the readers.
    NSignalGenerator& operator=(const NSignalGenerator& other);
    NSignalGenerator(const NSignalGenerator&) = delete;
    // A load read aside: StartLoadFrom copies the current generator with its preset position (which a load
    // keeps unless the document holds one), TakeLoaded takes what an assignment from other would copy and
    // the preset position, the envelopes and the smoothing taps by exchange: allocation-free, for a
    // generator loaded aside and put in place under a lock.
    void StartLoadFrom(const NSignalGenerator& current);
    void TakeLoaded(NSignalGenerator& other);

    // Rebuilds the table from the settings under Lock; publishes it when complete.
    void ComputeWaveTable();
    // The published table (8193 samples), for the thread that writes the settings.
    const float* Table() const noexcept { return tables_[current_.load(std::memory_order_acquire)]; }
    // The step sequence of one cycle (8192 samples), scaled by *depth.
    void RenderSteps(float* dst, const double* depth) const;

    // The four settings host automation writes under the owner's lock: position, custom morph, step
    // sequencer and smoothness. A saver on another thread copies them under that lock and writes after it.
    struct AutomatedSettings {
        double value = 5.0;
        double EnvelopeDepth = 0.0;
        double StepDepth = 0.0;
        double Smoothness = 0.0;
    };
    AutomatedSettings GetAutomatedSettings() const noexcept { return {value, EnvelopeDepth, StepDepth, Smoothness}; }

    // Writes the settings of the current mode into the item.
    void SaveToXML(NXMLItem& item) { SaveToXML(item, GetAutomatedSettings()); }
    // The same, with the automated settings taken from automated rather than from the generator.
    void SaveToXML(NXMLItem& item, const AutomatedSettings& automated);
    // Reads the settings of the item's mode and computes the table. Counts and indices are clamped into the
    // arrays. A "CustomSample" that does not hold 32768 bytes throws "Value doesn't have correct format."
    // before anything changed.
    void LoadFromXML(NXMLItem& item);

    // The custom wave from the first channel of a clip (stretched to one
    // cycle, peak-normalised). A clip without frames throws "Specified
    // sample is empty" and changes nothing; so does a clip without a first
    // channel, since reading its missing buffer would crash.
    void LoadCustomWaveFromSample(const NAudioSample& sample);
    // Replaces the 64 harmonics by the analysis of the table, switches to
    // Harmonics mode and computes the table; also known as ConvertShapeToHarmonics.
    void ConvertToHarmonics();

    // "Normal", "Harmonics"; the empty text for other indices.
    static NString GetModeName(int32_t mode);
    // Index of the mode name (case ignored); 0 for an empty or unknown text.
    static int32_t ParseModeName(const NString& text);

    // The process-wide shape banks, built once. Also known as InitBasicShapes.
    // Guarded by a once-flag that waits rather than a plain flag: plug-in instances may be created on two
    // host threads at once, and with a plain flag the second generator could compute its table from a bank
    // the first is still filling, or both would write the bank together.
    static void BuildShapeBanks();
    static const float* WaveShape(int32_t index) noexcept;  // 8192 samples
    static const float* StepShape(int32_t index) noexcept;  // 1024 samples
    static NString GetStepShapeName(int32_t index);
    static double DefaultShapePosition() noexcept { return 5.0; }

    // m floats to n floats: either count 1 fills with src[0]; equal counts copy;
    // else the ends are kept and the others interpolated at i (m - 1) / (n - 1).
    static void ResampleTable(float* dst, int32_t n, const float* src, int32_t m);
    // Maps n floats linearly onto 0..1 (nothing when max - min < 1e-20).
    static void NormalizeTable(float* dst, const float* src, int32_t n);

private:
    // The settings and buffers an assignment copies, but for the envelopes, the smoothing taps and the table.
    void CopyPlainFrom(const NSignalGenerator& other) noexcept;
    // Publishes a copy of other's table.
    void PublishCopyOf(const NSignalGenerator& other);
    void ComputeNormal();
    void ComputeHarmonics(float* target);
    // The 8192-point transform, set up on first use; throws "Out of memory." when it cannot be.
    void SetupTransform();
    void RenderEnvelope(const NEnvelope& envelope, float* dst, double step);
    // The table the next computation writes, once no reader holds it.
    float* AcquireWriteTable() noexcept;

    float tables_[2][TableSize + 1];
    std::atomic<int32_t> current_{0};
    mutable std::atomic<int32_t> readers_[2] = {0, 0};
    // Also known as HarmonicsFFT: the 8192-point real transform, set up on first use. Its destructor is also
    // known as NSignalGenerator::FreeFFTMember, and with the tables here NSignalGenerator::FreeBuffers.
    NFftState fft_;
    // Also known as WorkBuffers: the three work tables of the table computation.
    float W_[TableSize];
    float A_[TableSize];
    float B_[TableSize];
};
