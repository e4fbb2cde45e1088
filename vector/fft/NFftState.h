#pragma once
// A real-FFT set-up of one power-of-two size with its work buffer, owned together, and the gain that
// filtering through it applies. Set-up allocates; the transforms after it do not.

#include <cstdint>
#include <vector>

struct VecFftRealSpec;

class NFftState {
public:
    NFftState() = default;
    ~NFftState();
    NFftState(NFftState&& other) noexcept;
    NFftState& operator=(NFftState&& other) noexcept;
    NFftState(const NFftState&) = delete;
    NFftState& operator=(const NFftState&) = delete;

    // Sets the transform up for size points (a power of two, 1 .. 2^27) unless it has that size:
    // the old set-up is released, the transform scales neither way itself, scale becomes 1 / size.
    // False when size is no such power or the set-up cannot be made (nothing is then held). A size
    // between powers is refused rather than set up at the order its halvings give (512 points for 1000):
    // the transform would cover only part of the size-point buffers its callers hand it, scaled by a
    // 1 / size that is not its own, a plainly wrong result.
    bool Setup(int32_t size);
    void Release() noexcept;

    // 0 until set up.
    int32_t Size() const noexcept { return size_; }
    int32_t Order() const noexcept { return order_; }
    const VecFftRealSpec* Spec() const noexcept { return spec_; }
    void* WorkBuffer() noexcept { return work_.empty() ? nullptr : work_.data(); }

    // In-place transforms of Size() floats (VecFft.h's packed layout); nothing before set-up.
    void Forward(float* data) noexcept;
    void Inverse(float* data) noexcept;
    // Inverse, then data x gain x scale (scale only with scaling on); the multiplication is left out
    // when that factor is 1 within 1e-20.
    void FilterBlockWithGain(float* data) noexcept;

    bool scaling = true;
    float scale = 1.0f;
    float gain = 1.0f;

private:
    VecFftRealSpec* spec_ = nullptr;
    std::vector<unsigned char> work_;
    int32_t size_ = 0;
    int32_t order_ = 0;
};
