#pragma once
// Filter states and aligned arrays that the tests of the IIR filters lay out themselves: the library
// creates no direct form, and the kernels read their rows with aligned loads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vector/iir/VecIir.h"
#include "vector/memory/VecMemory.h"

namespace vectest {

// A direct-form state in a block of the test's own. Every table is given room whatever the path, and
// the last delay element is 0.
class DirectBlock {
public:
    DirectBlock(uint32_t tag, int32_t order, size_t element) {
        auto r16 = [](size_t v) { return (v + 15) & ~size_t{15}; };
        const size_t n = static_cast<size_t>(order);
        const size_t sizes[] = {r16(sizeof(VecIirState)),
                                r16((2 * n + 1) * element),
                                r16((n + 1) * element),
                                r16(4 * (n + 1) * element),
                                r16(std::max<size_t>(4 * n + 12, 120) * element),
                                r16(VecIirChunk * element),
                                VecIirChunk * 8};
        size_t total = 0;
        for (size_t s : sizes) total += s;
        block_ = static_cast<unsigned char*>(VecMalloc(static_cast<int32_t>(total)));
        std::memset(block_, 0, total);
        void* at[7];
        size_t offset = 0;
        for (int i = 0; i < 7; ++i) {
            at[i] = block_ + offset;
            offset += sizes[i];
        }
        VecIirState* s = state();
        s->tag = tag;
        s->taps = at[1];
        s->delayLine = at[2];
        s->delayLength = order;
        s->blockNumeratorTaps = at[3];
        s->blockRecursionTable = at[4];
        s->workBuffer = at[5];
        s->historyBuffer = tag == VecIirTagF32F64Direct ? at[6] : nullptr;
    }
    ~DirectBlock() { VecFree(block_); }
    DirectBlock(const DirectBlock&) = delete;
    DirectBlock& operator=(const DirectBlock&) = delete;
    VecIirState* state() { return reinterpret_cast<VecIirState*>(block_); }

private:
    unsigned char* block_;
};

// A 32-byte-aligned array from the vector library's heap, with 64 bytes of the fill behind its end.
template <class T>
class Aligned {
public:
    explicit Aligned(size_t n, T fill = T(0))
        : n_(n), p_(static_cast<T*>(VecMalloc(static_cast<int32_t>(n * sizeof(T) + 64)))) {
        std::fill(p_, p_ + n + 64 / sizeof(T), fill);
    }
    ~Aligned() { VecFree(p_); }
    Aligned(const Aligned&) = delete;
    Aligned& operator=(const Aligned&) = delete;
    T* data() { return p_; }
    const T* data() const { return p_; }
    T& operator[](size_t i) { return p_[i]; }
    size_t size() const { return n_; }

private:
    size_t n_;
    T* p_;
};

}  // namespace vectest
