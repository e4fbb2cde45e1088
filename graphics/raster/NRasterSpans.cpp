#include "graphics/raster/NRasterSpans.h"

#include <atomic>

#include "graphics/raster/NRasterAccess.h"
#include "graphics/raster/NRasterLanes.h"
#include "vector/VecDispatch.h"
#include "vector/cpu/VecCpu.h"

namespace {
template <NColorOp Op>
void BlitSpan(NColor* d, const NColor* s, int64_t n, uint32_t g) {
    for (int64_t i = 0; i < n; ++i) BlitStep<Op>(d + i, s[i], g);
}

template <NColorOp Op>
void PlotSpan(NColor* d, int64_t n, NColor colour, uint32_t k) {
    for (int64_t i = 0; i < n; ++i) PlotStep<Op>(d + i, colour, k);
}

template <NColorOp Op>
void CoverageSpan(NColor* d, const uint8_t* k, int64_t n, NColor colour) {
    for (int64_t i = 0; i < n; ++i) PlotStep<Op>(d + i, colour, k[i]);
}

void NoBlit(NColor*, const NColor*, int64_t, uint32_t) {}
void NoPlot(NColor*, int64_t, NColor, uint32_t) {}
void NoCoverage(NColor*, const uint8_t*, int64_t, NColor) {}

void SampleRow(NColor* out, const NColor* upper, const NColor* lower, const int32_t* ix, const uint16_t* wx, int64_t n,
               uint32_t wy) {
    for (int64_t i = 0; i < n; ++i) out[i] = NRasterLanes::Bilinear(upper + ix[i], lower + ix[i], wx[i], wy);
}

constexpr NRasterSpanTable genericTable = {
#define QD_ENTRY(op) &BlitSpan<NColorOp::op>,
    {&NoBlit, QD_FOR_EACH_COLOR_OP(QD_ENTRY)},
#undef QD_ENTRY
#define QD_ENTRY(op) &PlotSpan<NColorOp::op>,
    {&NoPlot, QD_FOR_EACH_COLOR_OP(QD_ENTRY)},
#undef QD_ENTRY
#define QD_ENTRY(op) &CoverageSpan<NColorOp::op>,
    {&NoCoverage, QD_FOR_EACH_COLOR_OP(QD_ENTRY)},
#undef QD_ENTRY
    &SampleRow,
};

// A path's own entries over the generic ones.
NRasterSpanTable Merged(const NRasterSpanTable& own) {
    NRasterSpanTable t = genericTable;
    for (int32_t op = 0; op < NColorOpCount; ++op) {
        if (own.blit[op] != nullptr) t.blit[op] = own.blit[op];
        if (own.plot[op] != nullptr) t.plot[op] = own.plot[op];
        if (own.coverage[op] != nullptr) t.coverage[op] = own.coverage[op];
    }
    if (own.sampleRow != nullptr) t.sampleRow = own.sampleRow;
    return t;
}

// AVX2 (leaf 7 EBX bit 5) and FMA (leaf 1 ECX bit 12, which the AVX2 files are compiled for as well).
bool HasAvx2() {
    if (VecCpuidMaxLeaf() < 7 || !VecOsSupportsAvx()) return false;
    VecCpuidRecord leaf1, leaf7;
    VecCpuid(&leaf1, 1, 0);
    VecCpuid(&leaf7, 7, 0);
    return (leaf1.ecx >> 12 & 1) != 0 && (leaf7.ebx >> 5 & 1) != 0;
}

struct Tables {
    NRasterSpanTable path[NRasterPathCount];
    bool supported[NRasterPathCount];
    Tables() : path{genericTable, Merged(rasterSpansSse41), Merged(rasterSpansAvx2)}, supported{true, false, false} {
        uint64_t mask = 0;
        const uint64_t sse41 = VecCpuFeatureSse2 | VecCpuFeatureSse3 | VecCpuFeatureSsse3 | VecCpuFeatureSse41;
        supported[1] = VecQueryCpuFeatureMask(&mask) && (mask & sse41) == sse41;
        supported[2] = supported[1] && HasAvx2();
    }
};

const Tables& AllTables() {
    static const Tables tables;
    return tables;
}

std::atomic<const NRasterSpanTable*> active{nullptr};

const NRasterSpanTable* Best() {
    const Tables& t = AllTables();
    for (int32_t p = NRasterPathCount - 1; p > 0; --p)
        if (t.supported[p]) return &t.path[p];
    return &t.path[0];
}
}  // namespace

const NRasterSpanTable& RasterSpans() {
    const NRasterSpanTable* t = active.load(std::memory_order_acquire);
    if (t == nullptr) {
        // Concurrent first calls all store the same table.
        t = Best();
        active.store(t, std::memory_order_release);
    }
    return *t;
}

const NRasterSpanTable* RasterSpanTableOf(NRasterPath path) {
    const auto p = static_cast<int32_t>(path);
    return p >= 0 && p < NRasterPathCount ? &AllTables().path[p] : nullptr;
}

bool RasterPathSupported(NRasterPath path) {
    const auto p = static_cast<int32_t>(path);
    return p >= 0 && p < NRasterPathCount && AllTables().supported[p];
}

NRasterPath RasterCurrentPath() {
    const NRasterSpanTable* t = &RasterSpans();
    return static_cast<NRasterPath>(t - AllTables().path);
}

bool RasterTestSetPath(NRasterPath path) {
    if (!RasterPathSupported(path)) return false;
    active.store(RasterSpanTableOf(path), std::memory_order_release);
    return true;
}
