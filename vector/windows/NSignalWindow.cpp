#include "vector/windows/NSignalWindow.h"

#include <cmath>
#include <utility>

#include "core/NException.h"
#include "vector/basic/VecBasic.h"
#include "vector/sse/VecSseRoutines.h"
#include "vector/windows/VecWindow.h"

const char* const NSignalWindowTypeNames[9] = {"Rectangular", "Hamming",  "Hann",  "Blackman", "Cosine",
                                               "Lanczos",     "Bartlett", "Gauss", "Kaiser"};

namespace {

constexpr double Pi = 3.141592653589793;

// Grows (or with shrink, also cuts) the list to n elements; new elements are 0.
void SetCount(NList<float>& list, int32_t n, bool shrink) {
    while (list.Count() < n) list.Add(0.0f);
    while (shrink && list.Count() > n) list.RemoveAt(list.Count() - 1);
}

}  // namespace

double BesselI0(const double* x) {
    const double half = *x / 2.0;
    double sum = 1.0, term = 1.0;
    for (int k = 1; k <= 25; ++k) {
        term = term * half / k;
        const double square = term * term;
        const bool last = square < 1e-8 * sum;
        sum += square;
        if (last) break;
    }
    return sum;
}

void ComputeSignalWindow(NSignalWindow& window, int32_t n, int32_t type, bool complement) {
    window.sum = 0.0f;
    window.type = type;
    window.size = n;
    const int32_t count = n > 0 ? n : 0;
    SetCount(window.values, count, true);
    float* v = window.values.Items();
    if (type < 0 || type > 8) throw NException(NString(), "Unknown signal window type.", 0);
    if (type == 2 || type == 3 || type == 6) {
        if (count >= 1) VecAssertDone(VecSetF32(1.0f, v, count));
        // A window of fewer than three points stays all ones.
        if (count >= 3 && type == 2) VecAssertDone(VecWindowHannF32(v, count));
        if (count >= 3 && type == 3) VecAssertDone(VecWindowBlackmanF32(v, count));
        if (count >= 3 && type == 6) VecAssertDone(VecWindowBartlettF32(v, count));
    } else if (type == 0 || (count < 2 && type != 8)) {
        // The formulas over n - 1 points have no value below 2 points; Kaiser's runs over n and has one.
        for (int32_t i = 0; i < count; ++i) v[i] = 1.0f;
    } else {
        const double d = count > 1 ? 1.0 / (count - 1) : 0.0;
        double beta = 0.0, i0Beta = 1.0;
        if (type == 8) {
            beta = window.parameter < 20.0 ? 0.0 : 0.1102 * (window.parameter - 8.7);
            i0Beta = BesselI0(&beta);
        }
        for (int32_t i = 0; i < count; ++i) {
            double w = 1.0;
            switch (type) {
            case 1: w = 0.53836 - 0.46164 * std::cos(2.0 * Pi * i * d); break;
            case 4: w = std::sin(Pi * i * d); break;
            case 5: {
                const double m = 2.0 * i * d - 1.0;
                w = std::fabs(m) < 1e-50 ? 1.0 : std::sin(m) / m;
                break;
            }
            case 7: {
                const double x = (i - (count - 1) / 2.0) / (0.4 * (count - 1) / 2.0);
                w = std::exp(-0.5 * x * x);
                break;
            }
            case 8: {
                const double c = i - count / 2.0;
                const double arg = beta * std::sqrt(1.0 - 4.0 * c * c / (static_cast<double>(count) * count));
                w = BesselI0(&arg) / i0Beta;
                break;
            }
            default: break;
            }
            v[i] = static_cast<float>(w);
        }
    }
    if (complement) {
        const int32_t half = count / 2;
        for (int32_t i = 0; i < half; ++i) v[i] = 1.0f - v[i + half];
    }
    float sum = 0.0f;
    if (CpuHasSse) {
        SseSumF32(v, count, &sum);
    } else {
        // Four values per pass into the one sum, so the order of the additions is that of the plain loop.
        int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            sum += v[i];
            sum += v[i + 1];
            sum += v[i + 2];
            sum += v[i + 3];
        }
        for (; i < count; ++i) sum += v[i];
    }
    window.sum = sum;
    float squares = 0.0f;
    if (count > 0) VecAssertDone(VecDotProductF32(v, v, count, &squares));
    window.sumOfSquares = squares;
}

void DispatchScaleFloatsCopy(float* dst, const float* src, int32_t count, float factor) {
    if (CpuHasSse) {
        SseMulConstF32(dst, src, count, factor);
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        dst[i] = src[i] * factor;
        dst[i + 1] = src[i + 1] * factor;
        dst[i + 2] = src[i + 2] * factor;
        dst[i + 3] = src[i + 3] * factor;
    }
    for (; i < count; ++i) dst[i] = src[i] * factor;
}

void DispatchMixScaledFloats(float* output, const float* first, const float* second, int32_t count, float firstGain,
                             float secondGain) {
    if (count <= 0) return;
    if (CpuHasSse) {
        SseWeightedSumF32(output, first, firstGain, second, secondGain, count);
        return;
    }
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        output[i] = first[i] * firstGain + second[i] * secondGain;
        output[i + 1] = first[i + 1] * firstGain + second[i + 1] * secondGain;
        output[i + 2] = first[i + 2] * firstGain + second[i + 2] * secondGain;
        output[i + 3] = first[i + 3] * firstGain + second[i + 3] * secondGain;
    }
    for (; i < count; ++i) output[i] = first[i] * firstGain + second[i] * secondGain;
}

NGaussianKernel::NGaussianKernel(const NGaussianKernel& other)
    : radius_(other.radius_), taps_(other.taps_), state_(other.state_), weight_(other.weight_) {}

NGaussianKernel& NGaussianKernel::operator=(const NGaussianKernel& other) {
    if (this != &other) {
        radius_ = other.radius_;
        taps_ = other.taps_;
        state_ = other.state_;
        weight_ = other.weight_;
        spectrumSize_ = 0;
    }
    return *this;
}

void NGaussianKernel::ExchangeTaps(NGaussianKernel& other) noexcept {
    std::swap(radius_, other.radius_);
    std::swap(taps_, other.taps_);
    std::swap(state_, other.state_);
    std::swap(weight_, other.weight_);
    spectrumSize_ = other.spectrumSize_ = 0;
}

void NGaussianKernel::SetRadius(double r) {
    if (static_cast<double>(radius_) == r || !(r > 0.0)) return;
    radius_ = static_cast<int32_t>(std::ceil(r));
    spectrumSize_ = 0;
    const int32_t n = 2 * radius_ + 1;
    SetCount(taps_, n, false);
    state_ = 0;
    float* tap = taps_.Items();
    tap[radius_] = 1.0f;
    const double step = 2.0 / r;
    double x = step, sum = 0.0;
    for (int32_t k = 1; k <= radius_; ++k) {
        const float t = static_cast<float>(std::exp(-x * x));
        tap[radius_ - k] = t;
        tap[radius_ + k] = t;
        sum += t;
        x += step;
    }
    weight_ = 1.0 + 2.0 * sum;
    const float scale = static_cast<float>(1.0 / weight_);
    if (CpuHasSse) {
        SseMulConstInPlaceF32(tap, n, scale);
    } else {
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            tap[i] *= scale;
            tap[i + 1] *= scale;
            tap[i + 2] *= scale;
            tap[i + 3] *= scale;
        }
        for (; i < n; ++i) tap[i] *= scale;
    }
}

int32_t NGaussianKernel::PrepareBuffers(int32_t count, bool fft) {
    const int32_t n = radius_;
    int32_t length = count + 2 * n;
    if (fft) {
        int32_t size = 1;
        while (size < length && size < (int32_t{1} << 27)) size *= 2;
        if (size < length) return 0;
        length = size;
    }
    if (padded_.size() < static_cast<size_t>(length)) padded_.resize(static_cast<size_t>(length));
    if (fft && spectrumSize_ != length) {
        if (!fft_.Setup(length)) return 0;
        spectrum_.assign(static_cast<size_t>(length), 0.0f);
        const int32_t tapCount = 2 * n + 1;
        for (int32_t i = 0; i < tapCount && i < taps_.Count(); ++i) spectrum_[static_cast<size_t>(i)] = taps_[i];
        fft_.Forward(spectrum_.data());
        VecAssertDone(VecAddConstInPlaceF32(1e-15f, spectrum_.data(), length));
        spectrumSize_ = length;
    }
    return length;
}

void NGaussianKernel::Convolve(float* dst, const float* src, int32_t count, bool allowFft) {
    if (count <= 0) return;
    const int32_t n = radius_;
    const int32_t tapCount = 2 * n + 1;
    if (taps_.Count() < tapCount) {
        if (dst != src) VecAssertDone(VecCopyF32(src, dst, count));
        return;
    }
    bool fft = allowFft && n > 30;
    int32_t length = PrepareBuffers(count, fft);
    if (length == 0) {
        fft = false;
        length = PrepareBuffers(count, false);
    }
    // Circular padding: the last n source samples, the source, then its first samples again.
    float* padded = padded_.data();
    for (int32_t i = 0; i < length; ++i) {
        const int64_t j = (static_cast<int64_t>(i) - n) % count;
        padded[i] = src[j < 0 ? j + count : j];
    }
    const float* tap = taps_.Items();
    if (fft) {
        fft_.Forward(padded);
        VecAssertDone(VecAddConstInPlaceF32(1e-15f, padded, length));
        padded[0] *= spectrum_[0];
        padded[1] *= spectrum_[1];
        VecAssertDone(VecMulComplexCF32(padded + 2, spectrum_.data() + 2, padded + 2, length / 2 - 1));
        fft_.FilterBlockWithGain(padded);
        VecAssertDone(VecCopyF32(padded + 2 * n, dst, count));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        double acc = 0.0;
        const float* p = padded + i;
        for (int32_t j = 0; j < tapCount; ++j) acc += static_cast<double>(tap[j]) * p[j];
        dst[i] = static_cast<float>(acc);
    }
}
