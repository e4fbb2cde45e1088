#pragma once
// The pixel loops the raster kernels spend their time in, one table per code path: a kernel clips its
// figure, then hands each row (or each run of a row) to the active table. The generic table is the
// plain per-pixel loop of NPixelOps' steps and the reference; a table for an instruction set gives
// exactly the same pixels, faster. The table is chosen once, at the first kernel call, from the
// processor's features.
//
// Every span walks its pixels as the per-pixel loop would: a source pixel is read before the target
// pixel of the same index is written, so that a blit from a bitmap onto itself reads what earlier pixels
// of the row wrote wherever the scalar walk would (the SIMD spans go one pixel at a time when the target
// lies less than a vector ahead of the source). The stretched copies sample a run into a buffer before
// combining it, so they take their own per-pixel walk when source and target share memory.

#include <cstdint>

#include "graphics/NColor.h"

// Source pixels s[0..n-1] combined into d[0..n-1] by the blit form of an operation at opacity g.
using NRasterBlitSpanFn = void (*)(NColor* d, const NColor* s, int64_t n, uint32_t g);
// colour combined into d[0..n-1] by the plot form of an operation at coverage k (0..255).
using NRasterPlotSpanFn = void (*)(NColor* d, int64_t n, NColor colour, uint32_t k);
// colour combined into d[0..n-1] by the plot form of an operation, pixel i at coverage k[i].
using NRasterCoverageSpanFn = void (*)(NColor* d, const uint8_t* k, int64_t n, NColor colour);
// Bilinear samples of a source at least 2 x 2 pixels: out[i] blends upper[ix[i]], upper[ix[i] + 1],
// lower[ix[i]] and lower[ix[i] + 1] across by wx[i], then down by wy (each 0..255), each byte as
// (near * (255 - w) + far * w) >> 8. out must not overlap the source rows.
using NRasterSampleRowFn = void (*)(NColor* out, const NColor* upper, const NColor* lower, const int32_t* ix,
                                    const uint16_t* wx, int64_t n, uint32_t wy);

// One code path's loops; each array indexed by the operation's value, entry 0 (None) a loop that does
// nothing.
struct NRasterSpanTable {
    NRasterBlitSpanFn blit[NColorOpCount];
    NRasterPlotSpanFn plot[NColorOpCount];
    NRasterCoverageSpanFn coverage[NColorOpCount];
    NRasterSampleRowFn sampleRow;
};

enum class NRasterPath : int32_t {
    Generic = 0,
    Sse41 = 1,  // SSSE3 and SSE4.1
    Avx2 = 2,   // AVX2, with the operating system saving the AVX state
};
inline constexpr int32_t NRasterPathCount = 3;

// The active table: chosen at the first call (the highest path this processor runs), or the one a test
// set.
const NRasterSpanTable& RasterSpans();

// Each path's table, for a path the processor may not run as well (null for values outside the enum).
const NRasterSpanTable* RasterSpanTableOf(NRasterPath path);

// True when this processor can run path's loops.
bool RasterPathSupported(NRasterPath path);

// The path a kernel call uses now.
NRasterPath RasterCurrentPath();

// Tests and benchmarks only: makes path the active one when the processor runs it and returns true;
// returns false and changes nothing otherwise. Not for use while other threads draw.
bool RasterTestSetPath(NRasterPath path);

// Selects a path for a scope and restores the previous one on leaving it.
class NRasterScopedPath {
public:
    explicit NRasterScopedPath(NRasterPath path) : previous_(RasterCurrentPath()), selected_(RasterTestSetPath(path)) {}
    ~NRasterScopedPath() { RasterTestSetPath(previous_); }
    NRasterScopedPath(const NRasterScopedPath&) = delete;
    NRasterScopedPath& operator=(const NRasterScopedPath&) = delete;

    // False when the processor cannot run the path; the path was then left unchanged.
    bool Selected() const { return selected_; }

private:
    NRasterPath previous_;
    bool selected_;
};

// The loops of the SIMD paths, each from a file compiled for its instruction set only. The entries they
// leave null (the operations whose steps divide per channel) are the generic loops in the tables the
// paths use.
extern const NRasterSpanTable rasterSpansSse41;
extern const NRasterSpanTable rasterSpansAvx2;
