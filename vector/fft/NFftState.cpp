#include "vector/fft/NFftState.h"

#include <cmath>
#include <utility>

#include "vector/basic/VecBasic.h"
#include "vector/fft/VecFft.h"

NFftState::~NFftState() { Release(); }

NFftState::NFftState(NFftState&& other) noexcept
    : scaling(other.scaling),
      scale(other.scale),
      gain(other.gain),
      spec_(std::exchange(other.spec_, nullptr)),
      work_(std::move(other.work_)),
      size_(std::exchange(other.size_, 0)),
      order_(std::exchange(other.order_, 0)) {}

NFftState& NFftState::operator=(NFftState&& other) noexcept {
    if (this != &other) {
        Release();
        scaling = other.scaling;
        scale = other.scale;
        gain = other.gain;
        spec_ = std::exchange(other.spec_, nullptr);
        work_ = std::move(other.work_);
        size_ = std::exchange(other.size_, 0);
        order_ = std::exchange(other.order_, 0);
    }
    return *this;
}

bool NFftState::Setup(int32_t size) {
    if (size == size_ && spec_ != nullptr) return true;
    Release();
    int32_t order = 0;
    while (order < 28 && (int32_t{1} << order) < size) ++order;
    if (size < 1 || (int32_t{1} << order) != size) return false;
    VecFftRealSpec* spec = nullptr;
    if (VecFftRealCreate(&spec, order, 8, 1) != VecOk) return false;
    int32_t bytes = 0;
    if (VecFftRealGetBufferSize(spec, &bytes) != VecOk) {
        VecAssertDone(VecFftRealFree(spec));
        return false;
    }
    work_.assign(static_cast<size_t>(bytes), 0);
    spec_ = spec;
    size_ = size;
    order_ = order;
    scale = 1.0f / static_cast<float>(size);
    return true;
}

void NFftState::Release() noexcept {
    if (spec_ != nullptr) VecAssertDone(VecFftRealFree(spec_));
    spec_ = nullptr;
    work_.clear();
    work_.shrink_to_fit();
    size_ = 0;
    order_ = 0;
}

void NFftState::Forward(float* data) noexcept {
    if (spec_ != nullptr) VecAssertDone(VecFftRealForward(data, spec_, WorkBuffer()));
}

void NFftState::Inverse(float* data) noexcept {
    if (spec_ != nullptr) VecAssertDone(VecFftRealInverse(data, spec_, WorkBuffer()));
}

void NFftState::FilterBlockWithGain(float* data) noexcept {
    if (spec_ == nullptr) return;
    VecAssertDone(VecFftRealInverse(data, spec_, WorkBuffer()));
    const float factor = scaling ? gain * scale : gain;
    if (std::fabs(factor - 1.0f) >= 1e-20f) VecAssertDone(VecMulConstInPlaceF32(factor, data, size_));
}
