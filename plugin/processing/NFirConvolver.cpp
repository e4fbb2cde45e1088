#include "plugin/processing/NFirConvolver.h"

#include <algorithm>

#include "vector/fft/VecFft.h"

NFirConvolver::~NFirConvolver() { FreeSpec(); }

void NFirConvolver::FreeSpec() noexcept {
    if (spec_ != nullptr) VecAssertDone(VecFftRealFree(spec_));
    spec_ = nullptr;
    block_ = 0;
}

bool NFirConvolver::Setup(int32_t order) {
    FreeSpec();
    if (order < 1 || order > 20 || VecFftRealCreate(&spec_, order, 8, 1) != VecOk) {
        spec_ = nullptr;
        return false;
    }
    int32_t bytes = 0;
    VecAssertDone(VecFftRealGetBufferSize(spec_, &bytes));
    work_.assign(static_cast<size_t>(bytes), 0);
    const int32_t size = 1 << order;
    block_ = size / 2;
    response_.assign(static_cast<size_t>(size), 0.0f);
    input_.assign(static_cast<size_t>(block_), 0.0f);
    output_.assign(static_cast<size_t>(block_), 0.0f);
    overlap_.assign(static_cast<size_t>(block_), 0.0f);
    frame_.assign(static_cast<size_t>(size), 0.0f);
    return true;
}

void NFirConvolver::FinishResponse() noexcept {
    const float scale = 1.0f / static_cast<float>(2 * block_);
    for (float& x : response_) x *= scale;
    Reset();
}

bool NFirConvolver::SetFilter(const float* taps, int32_t count, int32_t order) {
    if (!Setup(order)) return false;
    std::copy(taps, taps + std::clamp(count, 0, block_ + 1), response_.begin());
    VecAssertDone(VecFftRealForward(response_.data(), spec_, work_.empty() ? nullptr : work_.data()));
    FinishResponse();
    return true;
}

bool NFirConvolver::SetSpectrum(const float* spectrum, int32_t order) {
    if (!Setup(spectrum != nullptr ? order : 0)) return false;
    std::copy(spectrum, spectrum + response_.size(), response_.begin());
    FinishResponse();
    return true;
}

void NFirConvolver::Reset() noexcept {
    std::fill(input_.begin(), input_.end(), 0.0f);
    std::fill(output_.begin(), output_.end(), 0.0f);
    std::fill(overlap_.begin(), overlap_.end(), 0.0f);
    position_ = 0;
}

void NFirConvolver::RunBlock() noexcept {
    const int32_t b = block_;
    std::copy(input_.begin(), input_.end(), frame_.begin());
    std::fill(frame_.begin() + b, frame_.end(), 0.0f);
    void* work = work_.empty() ? nullptr : work_.data();
    VecAssertDone(VecFftRealForward(frame_.data(), spec_, work));
    float* x = frame_.data();
    const float* h = response_.data();
    x[0] *= h[0];
    x[1] *= h[1];
    for (int32_t k = 2; k < 2 * b; k += 2) {
        const float re = x[k] * h[k] - x[k + 1] * h[k + 1];
        const float im = x[k] * h[k + 1] + x[k + 1] * h[k];
        x[k] = re;
        x[k + 1] = im;
    }
    VecAssertDone(VecFftRealInverse(frame_.data(), spec_, work));
    for (int32_t i = 0; i < b; ++i) {
        output_[i] = frame_[i] + overlap_[i];
        overlap_[i] = frame_[b + i];
    }
}

void NFirConvolver::Process(float* data, int32_t n) noexcept {
    if (spec_ == nullptr) {
        std::fill(data, data + std::max(n, 0), 0.0f);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        const float x = data[i];
        data[i] = output_[position_];
        input_[position_] = x;
        if (++position_ == block_) {
            RunBlock();
            position_ = 0;
        }
    }
}
