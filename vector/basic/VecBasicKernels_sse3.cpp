// The Sse3 path's kernels, compiled with this instruction set's flags only.
#define VEC_PATH Sse3
#include "vector/basic/VecSimdKernels.inl"

// Up to 1 MiB at an even address: the first 16 bytes as two unaligned 8-byte stores, then on from the
// next 16-byte boundary strictly above; every other case as the 16-bit fill of the other paths.
uint16_t* VecSetS16Kernel_Sse3(const uint16_t* value, uint16_t* dst, uint32_t count) {
    const int64_t bytes = 2 * int64_t{count};
    if (Addr(dst) % 2 != 0 || VecFillIsBig(count, 2) || bytes < 16) {
        Fill<2>(value, dst, static_cast<int32_t>(count));
        return dst;
    }
    const __m128i pattern = Replicate<2>(value);  // read once: the value may lie inside the destination
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    Store8(d, pattern);
    Store8(d + 8, pattern);
    const int64_t head = 16 - static_cast<int64_t>(Addr(d) & 15);
    if (bytes > head) FillAligned(d + head, bytes - head, pattern);
    return dst;
}
