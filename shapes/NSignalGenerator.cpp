#include "shapes/NSignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <limits>
#include <thread>
#include <vector>

#include "audio/files/NAudioSample.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "shapes/NEnvelopeComputer.h"
#include "streams/xml/NXMLItem.h"
#include "vector/basic/VecBasic.h"
#include "vector/math/VecMath.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

constexpr double GeneratorPi = 3.14159265358979323846;
constexpr int32_t N = NSignalGenerator::TableSize;

bool IsOn(double w) noexcept { return w >= 0.00001; }
bool IsFull(double w) noexcept { return w >= 0.99999; }
bool IsPresent(double v) noexcept { return std::fabs(v) >= 1e-50; }

// (1 - r) A[j] + r A[j + 1 mod 8192] at q, with q kept inside 0..8191.
float Lerp(const float* a, double q) noexcept {
    if (!(q >= 0.0)) q = 0.0;
    if (q > 8191.0) q = 8191.0;
    const int32_t j = static_cast<int32_t>(q);
    const double r = q - j;
    return static_cast<float>((1.0 - r) * a[j] + r * a[(j + 1) & (N - 1)]);
}

const char* const ModeNames[2] = {"Normal", "Harmonics"};

// The largest magnitude of n (at least 4) finite floats, by the SSE routine when the processor has SSE.
float AbsPeak(const float* src, int32_t n) noexcept {
    float peak = 0.0f;
    if (CpuHasSse) {
        SseAbsMaxF32(src, n, &peak);
        return peak;
    }
    for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(src[i]));
    return peak;
}

// Non-finite samples become silence before a peak search: the SSE maximum can pass over a NaN, and the
// scaling would then hand it, or an infinity, to the audio thread.
void ZeroNonFinite(float* data, int32_t n) noexcept {
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(data[i])) data[i] = 0.0f;
}

}  // namespace

// ---- Construction and copying ---------------------------------------------------------------

NSignalGenerator::NOperations::NOperations() {
    Transform.AddRampPoints(0.0, 1.0);
    AmplitudeTransform.AddRampPoints(-1.0, 1.0);
}

NSignalGenerator::NSignalGenerator() {
    SmoothingKernel.SetRadius(1.0);
    BuildShapeBanks();
    Envelope.MinY = 0.0;
    Envelope.AddRampPoints(0.0, 0.0);
    Envelope.points[0].Flags |= NEnvelopePoint::FixedY;
    Envelope.points[1].Flags |= NEnvelopePoint::FixedY;
    Envelope.MinY = -1.0;
    Envelope.points.Insert(1, NEnvelopePoint(0.25, 1.0));
    Envelope.points.Insert(2, NEnvelopePoint(0.75, -1.0));
    for (int32_t i = 0; i < MaxSteps; ++i) {
        StepItems[i] = (i % 2 == 0) ? 1.0f : -1.0f;
        Types[i] = 0;
    }
    VecAssertDone(VecZeroF32(HarmonicsX, MaxHarmonics));
    HarmonicsX[0] = 1.0f;
    VecAssertDone(VecZeroF32(HarmonicsY, MaxHarmonics));
    std::memset(CustomSample, 0, sizeof CustomSample);
    std::memset(W_, 0, sizeof W_);
    std::memset(A_, 0, sizeof A_);
    std::memset(B_, 0, sizeof B_);
    std::memset(tables_, 0, sizeof tables_);
    value = DefaultShapePosition();
    ComputeWaveTable();
}

NSignalGenerator& NSignalGenerator::operator=(const NSignalGenerator& other) {
    if (this == &other) return *this;
    Envelope = other.Envelope;
    SmoothingKernel = other.SmoothingKernel;
    Operations = other.Operations;
    CopyPlainFrom(other);
    PublishCopyOf(other);
    return *this;
}

void NSignalGenerator::StartLoadFrom(const NSignalGenerator& current) {
    *this = current;
    CurrentPresetIndex = current.CurrentPresetIndex;
}

void NSignalGenerator::TakeLoaded(NSignalGenerator& other) {
    if (this == &other) return;
    CurrentPresetIndex = other.CurrentPresetIndex;
    std::swap(Envelope, other.Envelope);
    SmoothingKernel.ExchangeTaps(other.SmoothingKernel);
    std::swap(Operations, other.Operations);
    CopyPlainFrom(other);
    PublishCopyOf(other);
}

void NSignalGenerator::CopyPlainFrom(const NSignalGenerator& other) noexcept {
    CountPerLength = other.CountPerLength;
    PointsPerLength = other.PointsPerLength;
    MorphFraction = other.MorphFraction;
    Mode = other.Mode;
    value = other.value;
    PeriodLength = other.PeriodLength;
    PeriodCount = other.PeriodCount;
    EnvelopeDepth = other.EnvelopeDepth;
    HasCustomSample = other.HasCustomSample;
    std::memcpy(CustomSample, other.CustomSample, sizeof CustomSample);
    Depth = other.Depth;
    Smoothness = other.Smoothness;
    TableInvalid = other.TableInvalid;
    std::memcpy(StepItems, other.StepItems, sizeof StepItems);
    StepItemCount = other.StepItemCount;
    std::memcpy(Types, other.Types, sizeof Types);
    StepBaseLowest = other.StepBaseLowest;
    StepDepth = other.StepDepth;
    HarmonicsCount = other.HarmonicsCount;
    std::memcpy(HarmonicsX, other.HarmonicsX, sizeof HarmonicsX);
    std::memcpy(HarmonicsY, other.HarmonicsY, sizeof HarmonicsY);
    std::memcpy(W_, other.W_, sizeof W_);
    std::memcpy(A_, other.A_, sizeof A_);
    std::memcpy(B_, other.B_, sizeof B_);
}

void NSignalGenerator::PublishCopyOf(const NSignalGenerator& other) {
    // The table goes through the same publication as a computation.
    NSynchronizerHolder holder(&Lock);
    float* target = AcquireWriteTable();
    std::memcpy(target, other.Table(), sizeof(float) * (N + 1));
    current_.store(target == tables_[0] ? 0 : 1, std::memory_order_seq_cst);
}

// ---- Table publication ----------------------------------------------------------------------

NSignalGenerator::TableReader::TableReader(const NSignalGenerator& generator) noexcept : generator_(generator) {
    // Pin the current table; a publication between the load and the pin is
    // seen by the second load, and the pin is then given back and retried.
    for (;;) {
        const int32_t k = generator.current_.load(std::memory_order_seq_cst);
        generator.readers_[k].fetch_add(1, std::memory_order_seq_cst);
        if (generator.current_.load(std::memory_order_seq_cst) == k) {
            index_ = k;
            table_ = generator.tables_[k];
            return;
        }
        generator.readers_[k].fetch_sub(1, std::memory_order_seq_cst);
    }
}

NSignalGenerator::TableReader::~TableReader() { generator_.readers_[index_].fetch_sub(1, std::memory_order_seq_cst); }

float* NSignalGenerator::AcquireWriteTable() noexcept {
    const int32_t target = 1 - current_.load(std::memory_order_seq_cst);
    // Readers pinned the other table before the last publication; they hold it for one block at most.
    while (readers_[target].load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
    return tables_[target];
}

// ---- Computation ----------------------------------------------------------------------------

void NSignalGenerator::ComputeWaveTable() {
    NSynchronizerHolder holder(&Lock);
    if (Mode == 1) {
        float* target = AcquireWriteTable();
        ComputeHarmonics(target);
        target[N] = target[0];
        current_.store(target == tables_[0] ? 0 : 1, std::memory_order_seq_cst);
    } else {
        ComputeNormal();
    }
    TableInvalid = false;
}

void NSignalGenerator::RenderEnvelope(const NEnvelope& envelope, float* dst, double step) {
    NEnvelopeComputer computer;
    computer.BuildSegments(envelope);
    computer.RenderFloat(dst, 0.0, step, N);
}

void NSignalGenerator::RenderSteps(float* dst, const double* depth) const {
    const int32_t n = std::clamp(StepItemCount, 1, MaxSteps);
    int32_t start = 0;
    for (int32_t s = 0; s < n; ++s) {
        const int32_t e = static_cast<int32_t>(N * static_cast<double>(s + 1) / n);
        const int32_t L = e - start;
        const double d = static_cast<double>(StepItems[s]) * *depth;
        const int32_t t = std::clamp<int32_t>(Types[s], 0, StepShapeCount - 1);
        if (t == 0) {
            if (L > 0) VecAssertDone(VecSetF32(static_cast<float>(d), dst + start, L));
        } else {
            const float* shape = StepShape(t);
            for (int32_t k = 0; k < L; ++k) {
                const double v = shape[(k * 1024) / L];
                dst[start + k] = StepBaseLowest ? static_cast<float>(v * (d + 1.0)) - 1.0f : static_cast<float>(v * d);
            }
        }
        start = e;
    }
}

void NSignalGenerator::ComputeNormal() {
    float* W = W_;
    float* A = A_;
    float* B = B_;
    // 1. Shape morph. The build writes the position back only when the clamp changes it: a write of the same
    // value would race with a reader on another thread that does not hold this lock (undefined behaviour),
    // and leaves nothing else different.
    const double clamped = std::max(0.0, std::min(15.0, value));
    if (clamped != value) value = clamped;
    int32_t g;
    double h;
    if (value >= 15.0) {
        g = 14;
        h = 1.0;
    } else {
        g = static_cast<int32_t>(value);
        h = value - g;
    }
    MorphFraction = h;
    auto morphInto = [&](float* dst) {
        const float* a = WaveShape(g);
        const float* b = WaveShape(g + 1);
        DispatchMixScaledFloats(dst, a, b, N, static_cast<float>(1.0 - h), static_cast<float>(h));
    };
    auto crossFade = [&](float* d, double weight, const float* x) {
        DispatchMixScaledFloats(d, d, x, N, static_cast<float>(1.0 - weight), static_cast<float>(weight));
    };
    // 2. Sources.
    const double E = EnvelopeDepth;
    const double S = StepDepth;
    if (!HasCustomSample && Depth != 0.0) Depth = 0.0;
    const double C = Depth;
    const double dx = 1.0 / N;
    do {
        if (IsFull(C)) {
            VecAssertDone(VecCopyF32(CustomSample, W, N));
            break;
        }
        if (IsOn(S)) RenderSteps(IsFull(S) && !IsOn(C) ? W : B, &S);
        if (IsFull(S) && !IsOn(C)) break;
        if (IsFull(E) && !IsOn(S) && !IsOn(C)) {
            RenderEnvelope(Envelope, W, dx);
            break;
        }
        if (!IsOn(E) && !IsOn(S) && !IsOn(C)) {
            morphInto(W);
            break;
        }
        if (IsFull(E)) {
            if (!IsOn(C)) {
                VecAssertDone(VecCopyF32(B, W, N));
                RenderEnvelope(Envelope, B, dx);
                const float k = static_cast<float>(1.0 - S);
                if (CpuHasSse)
                    SseAddScaledF32(W, B, N, k);
                else
                    for (int32_t i = 0; i < N; ++i) W[i] += B[i] * k;
                break;
            }
            // Envelope full beside a custom sample: no base, W keeps the previous cycle.
        } else if (!IsFull(S)) {
            morphInto(W);
        }
        if (IsOn(E) && !IsFull(S)) {
            RenderEnvelope(Envelope, A, dx);
            crossFade(W, E, A);
        }
        if (IsOn(S)) crossFade(W, S, B);
        if (IsOn(C)) crossFade(W, C, CustomSample);
    } while (false);

    const NOperations& op = Operations;
    // 13. Phase: delay the cycle by round(8192 phase) samples.
    if (IsPresent(op.Phase)) {
        int32_t w = RoundHalfUpToInt32(N * op.Phase);
        if (w < 0 && w > std::numeric_limits<int32_t>::min() + N) w += N;
        if (w >= 1 && w <= N - 1) {
            VecAssertDone(VecCopyF32(W, A, N));
            for (int32_t i = 0; i < N; ++i) W[i] = A[(i - w + N) & (N - 1)];
        }
    }
    // 14. Skew: the cubic through (0, 0) and (1, 1) with slope 3^skew at both ends.
    if (IsPresent(op.Skew)) {
        VecAssertDone(VecCopyF32(W, A, N));
        const double k = std::pow(3.0, op.Skew);
        for (int32_t i = 0; i < N; ++i) {
            const double x = i / 8191.0;
            const float y = static_cast<float>((2 * k - 2) * x * x * x + (3 - 3 * k) * x * x + k * x);
            W[i] = Lerp(A, 8191.0 * y);
        }
    }
    // 15. Full skew: a power-law phase warp.
    if (IsPresent(op.FullSkew)) {
        VecAssertDone(VecCopyF32(W, A, N));
        const double e = std::pow(10.0, std::fabs(op.FullSkew));
        for (int32_t i = 0; i < N; ++i) {
            const double x = i / 8191.0;
            const double y = op.FullSkew > 0 ? std::pow(x, e) : 1.0 - std::pow(1.0 - x, e);
            W[i] = Lerp(A, 8191.0 * y);
        }
    }
    // 16. Halve: move the middle of the cycle (kept between samples 2 and 8190).
    if (IsPresent(op.Halve)) {
        VecAssertDone(VecCopyF32(W, A, N));
        const double t = std::max(-4094.0, std::min(4094.0, -4094.0 * op.Halve));
        const int32_t w = 4096 - static_cast<int32_t>(t);
        if (w != 4096) {
            ResampleTable(W, w, A, 4096);
            ResampleTable(W + w, N - w, A + 4096, 4096);
        }
    }
    // 17. Added harmonics: the cycle read h times faster.
    bool anyHarmonic = false;
    for (double a : op.Harmonic) anyHarmonic = anyHarmonic || IsPresent(a);
    if (anyHarmonic) {
        VecAssertDone(VecCopyF32(W, A, N));
        for (int32_t hn = 2; hn <= 8; ++hn) {
            const double a = op.Harmonic[hn - 2];
            if (!IsPresent(a)) continue;
            double phi = std::fmod(op.HarmonicPhase[hn - 2], 1.0);
            if (!(phi == phi)) phi = 0.0;
            if (!IsPresent(phi)) {
                const float af = static_cast<float>(a);
                for (int32_t i = 0; i < N; ++i) W[i] += af * A[(i * hn) & (N - 1)];
                continue;
            }
            if (phi < 0) phi += 1.0;  // a negative phase shift wraps to the end of the cycle
            const double o = N * phi;
            const int32_t j0 = static_cast<int32_t>(o);
            const double r = o - j0;
            for (int32_t i = 0; i < N; ++i) {
                const int32_t j = (j0 + i * hn) & (N - 1);
                W[i] += static_cast<float>(a * ((1.0 - r) * A[j] + r * A[(j + 1) & (N - 1)]));
            }
        }
    }
    // 18. Shape transformation: each target position reads the source position the envelope gives.
    if (op.TransformEnable) {
        VecAssertDone(VecCopyF32(W, A, N));
        RenderEnvelope(op.Transform, B, 1.0 / 8191.0);
        for (int32_t i = 0; i < N; ++i) {
            double q = N * static_cast<double>(B[i]);
            if (!(q >= -1.0e9 && q <= 1.0e9)) q = 0.0;
            const double whole = std::floor(q);
            const double r = q - whole;
            const int32_t j = static_cast<int32_t>(static_cast<int64_t>(whole) & (N - 1));
            W[i] = static_cast<float>((1.0 - r) * A[j] + r * A[(j + 1) & (N - 1)]);
        }
    }
    // 19. Smoothing.
    if (IsPresent(Smoothness)) {
        // Limited at every computation, not only at a load: a value set directly may lie outside 0..1, and
        // the smoothing kernel's radius must stay finite and inside 0..256.
        const double radius = 256.0 * std::max(0.0, std::min(1.0, Smoothness));
        if (radius > 0.0) {
            SmoothingKernel.SetRadius(radius);
            SmoothingKernel.Convolve(W, W, N, true);
        }
    }
    // 20. Normalisation into the table the readers do not hold.
    float* target = AcquireWriteTable();
    ZeroNonFinite(W, N);
    const float peak = AbsPeak(W, N);
    const double m = peak < 0.1 ? 0.1 : peak;
    const float scale = static_cast<float>(1.0 / m);
    if (CpuHasSse)
        SseMulConstF32(target, W, N, scale);
    else
        for (int32_t i = 0; i < N; ++i) target[i] = W[i] * scale;
    // 21. Amplitude transformation.
    if (op.AmplitudeTransformEnable) {
        NEnvelopeComputer computer;
        computer.BuildSegments(op.AmplitudeTransform);
        for (int32_t i = 0; i < N; ++i) {
            const double v = target[i];
            computer.SeekBackTo(v);
            target[i] = static_cast<float>(computer.ComputeAt(v));
        }
    }
    target[N] = target[0];
    current_.store(target == tables_[0] ? 0 : 1, std::memory_order_seq_cst);
}

void NSignalGenerator::SetupTransform() {
    if (!fft_.Setup(N)) throw NException(NString(), NString("Out of memory."));
}

void NSignalGenerator::ComputeHarmonics(float* target) {
    // The harmonics go into the packed spectrum as bins 1 to count (harmonic j + 1 with magnitude
    // amplitude² and phase 2π·phase - π/2); the inverse transform gives the sum of
    // amplitude² · sin(2π ((j + 1) i / 8192 + phase)) up to a constant that normalising removes.
    SetupTransform();
    const int32_t count = std::clamp(HarmonicsCount, 0, MaxHarmonics);
    std::fill(target, target + N, 0.0f);
    float theta[MaxHarmonics], sine[MaxHarmonics], cosine[MaxHarmonics];
    for (int32_t j = 0; j < count; ++j) theta[j] = static_cast<float>(2.0 * GeneratorPi) * HarmonicsY[j];
    if (count > 0) VecAssertDone(VecSinCosHighF32(theta, sine, cosine, count));
    for (int32_t j = 0; j < count; ++j) {
        const float a = HarmonicsX[j] * HarmonicsX[j];
        const float re = a * sine[j], im = -a * cosine[j];
        // A bin that is no finite number is left out: one would make the whole table NaN.
        if (!std::isfinite(re) || !std::isfinite(im)) continue;
        target[2 + 2 * j] = re;
        target[3 + 2 * j] = im;
    }
    fft_.FilterBlockWithGain(target);
    ZeroNonFinite(target, N);
    const float peak = AbsPeak(target, N);
    if (peak > 1e-10) VecAssertDone(VecMulConstInPlaceF32(static_cast<float>(1.0 / peak), target, N));
}

// ---- Outside material -----------------------------------------------------------------------

void NSignalGenerator::LoadCustomWaveFromSample(const NAudioSample& sample) {
    const float* firstChannel = sample.channelData[0];
    const int64_t length = sample.length;
    if (length < 1 || firstChannel == nullptr)
        throw NException(NString(), TranslateText("Specified sample is empty", NString()));
    float wave[N];
    for (int32_t i = 0; i < N; ++i) {
        const float v = firstChannel[(static_cast<int64_t>(i) * length) / N];
        // A damaged file's NaN or infinity would pass through the peak scaling into every table built from
        // the custom wave, and so into the audio output: such samples become silence.
        wave[i] = std::isfinite(v) ? v : 0.0f;
    }
    const float peak = AbsPeak(wave, N);
    if (peak > 1e-8) {
        const float k = static_cast<float>(1.0 / peak);
        if (CpuHasSse)
            SseMulConstInPlaceF32(wave, N, k);
        else
            for (float& v : wave) v *= k;
    }
    // Under the lock every table build holds: a build meanwhile would mix the old and the new wave.
    NSynchronizerHolder holder(&Lock);
    std::memcpy(CustomSample, wave, sizeof wave);
    HasCustomSample = true;
}

void NSignalGenerator::ConvertToHarmonics() {
    {
        NSynchronizerHolder holder(&Lock);
        VecAssertDone(VecCopyF32(Table(), W_, N));
        SetupTransform();
        fft_.Forward(W_);
        VecAssertDone(VecAddConstInPlaceF32(1e-15f, W_, N));
        // Bins 1 to 64: packed values 2 to 129.
        float* amplitude = A_;
        float* phase = B_;
        VecAssertDone(VecMagnitudeCF32(W_ + 2, amplitude, MaxHarmonics));
        VecAssertDone(VecPhaseCF32(W_ + 2, phase, MaxHarmonics));
        VecAssertDone(VecSqrtF32(amplitude, amplitude, MaxHarmonics));
        NormalizeTable(amplitude, amplitude, MaxHarmonics);
        for (int32_t j = 0; j < MaxHarmonics; ++j) {
            HarmonicsX[j] = amplitude[j];
            HarmonicsY[j] = 0.0f;
            if (amplitude[j] > 0.001) {
                const double p = std::fmod(phase[j] + GeneratorPi / 2.0 + 2.0 * GeneratorPi, 2.0 * GeneratorPi) /
                                 (2.0 * GeneratorPi);
                HarmonicsY[j] = p >= 0.99999 ? 0.0f : static_cast<float>(p);
            }
        }
        Mode = 1;
    }
    ComputeWaveTable();
}

// ---- Small table routines -------------------------------------------------------------------

void NSignalGenerator::ResampleTable(float* dst, int32_t n, const float* src, int32_t m) {
    if (n <= 0 || m <= 0) return;
    if (n == 1 || m == 1) {
        std::fill(dst, dst + n, src[0]);
        return;
    }
    if (n == m) {
        std::memmove(dst, src, sizeof(float) * static_cast<size_t>(n));
        return;
    }
    const double ratio = static_cast<double>(m - 1) / (n - 1);
    const float first = src[0], last = src[m - 1];
    for (int32_t i = 1; i < n - 1; ++i) {
        const double p = i * ratio;
        const int32_t j = std::min(static_cast<int32_t>(p), m - 2);
        const double r = p - j;
        dst[i] = static_cast<float>((1.0 - r) * src[j] + r * src[j + 1]);
    }
    dst[0] = first;
    dst[n - 1] = last;
}

void NSignalGenerator::NormalizeTable(float* dst, const float* src, int32_t n) {
    if (n <= 0) return;
    float lo = src[0], hi = src[0];
    for (int32_t i = 1; i < n; ++i) {
        lo = std::min(lo, src[i]);
        hi = std::max(hi, src[i]);
    }
    if (!(hi - lo >= 1e-20f)) return;
    const float k = 1.0f / (hi - lo);
    for (int32_t i = 0; i < n; ++i) dst[i] = src[i] - lo;
    // Each product is rounded on its own on both paths, so they give the same table.
    if (CpuHasSse)
        SseMulConstInPlaceF32(dst, n, k);
    else
        for (int32_t i = 0; i < n; ++i) dst[i] *= k;
}

NString NSignalGenerator::GetModeName(int32_t mode) {
    return mode >= 0 && mode < 2 ? NString(ModeNames[mode]) : NString();
}

int32_t NSignalGenerator::ParseModeName(const NString& text) {
    for (int32_t i = 0; i < 2; ++i)
        if (text.Length() > 0 && text.CompareNoCase(NString(ModeNames[i])) == 0) return i;
    return 0;
}
