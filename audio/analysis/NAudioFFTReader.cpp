#include "audio/analysis/NAudioFFTReader.h"

#include <cstring>

#include "vector/basic/VecBasic.h"
#include "vector/fft/VecFft.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

constexpr int32_t HannWindow = 2;

int32_t LimitFrameSize(int32_t n) {
    int32_t size = 4;
    while (size < NAudioFFTReader::MaxFftSize && size < n) size *= 2;
    // The nearer of the two powers of two around n.
    if (size > 4 && size > n && n - size / 2 < size - n) size /= 2;
    return size;
}

}  // namespace

NAudioFFTReader::NAudioFFTReader(int32_t fftSize)
    : input_(MaxFftSize, 0.0f), frame_(MaxFftSize, 0.0f), fftSize_(LimitFrameSize(fftSize)) {
    NAudioFFTReader::Setup();
}

NAudioFFTReader::~NAudioFFTReader() { FreeTransform(); }

void NAudioFFTReader::FreeTransform() noexcept {
    if (spec_ != nullptr) VecAssertDone(VecFftRealFree(spec_));
    spec_ = nullptr;
    transformSize_ = 0;
    work_.clear();
}

int32_t NAudioFFTReader::KeptSamples() const noexcept {
    // An overlap of 1 or more would keep the whole frame and never take a new sample.
    if (!(overlap > 0.0)) return 0;
    if (overlap >= 1.0) return fftSize_ - 1;
    const auto kept = static_cast<int32_t>(fftSize_ * overlap);
    return kept < fftSize_ ? kept : fftSize_ - 1;
}

void NAudioFFTReader::Setup() {
    if (fill_ > fftSize_) fill_ = fftSize_;
    if (window_.type != HannWindow || window_.size != fftSize_)
        ComputeSignalWindow(window_, fftSize_, HannWindow, false);
    if (transformSize_ != fftSize_) {
        FreeTransform();
        int32_t order = 0;
        while ((1 << order) < fftSize_) ++order;
        int32_t bytes = 0;
        if (VecFftRealCreate(&spec_, order, 8, 1) == VecOk && VecFftRealGetBufferSize(spec_, &bytes) == VecOk) {
            work_.assign(static_cast<size_t>(bytes), 0);
            transformSize_ = fftSize_;
        } else {
            FreeTransform();
        }
    }
}

void NAudioFFTReader::ProcessSpectrum(int32_t, const float*) noexcept {}

void NAudioFFTReader::AddSamples(const float* samples, int32_t count) noexcept {
    if (samples == nullptr || count < 1) return;
    const int32_t n = fftSize_;
    const int32_t kept = KeptSamples();
    while (count > 0) {
        const int32_t take = count < n - fill_ ? count : n - fill_;
        std::memcpy(input_.data() + fill_, samples, static_cast<size_t>(take) * sizeof(float));
        samples += take;
        count -= take;
        fill_ += take;
        if (fill_ < n) break;
        // Without a transform (its set-up failed for lack of memory) frames pass unanalysed.
        if (transformSize_ == n) {
            const float* w = window_.values.Items();
            if (CpuHasSse) {
                SseMulF32(frame_.data(), input_.data(), w, n);
            } else {
                for (int32_t i = 0; i < n; ++i) frame_[i] = input_[i] * w[i];
            }
            VecAssertDone(VecFftRealForward(frame_.data(), spec_, work_.empty() ? nullptr : work_.data()));
            VecAssertDone(VecAddConstInPlaceF32(1e-15f, frame_.data(), n));
            ProcessSpectrum(n, frame_.data());
        }
        if (kept > 0) VecAssertDone(VecMoveF32(input_.data() + (n - kept), input_.data(), kept));
        fill_ = kept;
    }
}
