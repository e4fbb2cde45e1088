#include "vector/VecDispatch.h"

#include "vector/cpu/VecCpu.h"

std::atomic<int32_t> VecCodePath{VecPathGeneric};

namespace {

// The remembered feature mask; ready is set after mask, so a reader that sees ready sees the mask.
std::atomic<uint64_t> gFeatureMask{0};
std::atomic<bool> gFeatureMaskReady{false};

}  // namespace

int32_t VecBuildCpuFeatureMask(const VecCpuProbe& probe, uint64_t* mask) {
    VecCpuidRecord r = {0, 0, 0, 0};
    probe.cpuid(probe.context, &r, 1, 0);
    const auto bit = [](uint32_t reg, int n) -> uint64_t { return (reg >> n) & 1u; };
    uint64_t m = 0;
    m |= bit(r.edx, 23) << 0;
    m |= bit(r.edx, 25) << 1;
    m |= bit(r.edx, 26) << 2;
    m |= bit(r.ecx, 0) << 3;
    m |= bit(r.ecx, 9) << 4;
    m |= bit(r.ecx, 22) << 5;
    m |= bit(r.ecx, 19) << 6;
    m |= bit(r.ecx, 20) << 7;
    m |= bit(r.ecx, 28) << 8;
    if (bit(r.ecx, 27) && bit(r.ecx, 28)) {
        m |= static_cast<uint64_t>(VecOsSupportsAvxOn(probe)) << 9;
    }
    m |= bit(r.ecx, 25) << 10;
    m |= bit(r.ecx, 1) << 11;
    *mask = m;
    return 1;
}

int32_t VecQueryCpuFeatureMask(uint64_t* mask) {
    if (mask == nullptr) {
        return 0;
    }
    if (!gFeatureMaskReady.load(std::memory_order_acquire)) {
        if (!VecCpuidAvailable()) {
            return 0;
        }
        uint64_t m = 0;
        VecBuildCpuFeatureMask(*VecHardwareCpuProbe(), &m);
        gFeatureMask.store(m, std::memory_order_relaxed);
        gFeatureMaskReady.store(true, std::memory_order_release);
    }
    *mask = gFeatureMask.load(std::memory_order_relaxed);
    return 1;
}

namespace {

constexpr uint64_t SseNeeds = VecCpuFeatureSse | VecCpuFeatureSse2 | VecCpuFeatureSse3;
constexpr uint64_t Ssse3Needs = SseNeeds | VecCpuFeatureSsse3;
constexpr uint64_t Sse41Needs = Ssse3Needs | VecCpuFeatureSse41;
constexpr uint64_t AvxNeeds = Sse41Needs | VecCpuFeatureSse42 | VecCpuFeatureAvx | VecCpuFeatureOsAvx;

bool MaskMeets(uint64_t mask, int32_t path) { return (mask & VecCodePathNeeds[path]) == VecCodePathNeeds[path]; }

}  // namespace

const uint64_t VecCodePathNeeds[VecPathCount] = {0, SseNeeds, Ssse3Needs, Sse41Needs, AvxNeeds};

int32_t VecCodePathFromMask(uint64_t mask) {
    int32_t path = VecPathCount - 1;
    while (path > VecPathGeneric && !MaskMeets(mask, path)) {
        --path;
    }
    return path;
}

VecStatus VecChooseCodePath(const VecCpuProbe& probe, int32_t* path) {
    uint64_t mask = 0;
    *path = (VecCpuidAvailable() && VecBuildCpuFeatureMask(probe, &mask)) ? VecCodePathFromMask(mask) : VecPathGeneric;
    return (VecCpuidAvailable() && VecIsGenuineIntelOn(probe)) ? VecOk : VecWarnNotGenuineIntel;
}

VecStatus VecInitDispatch() {
    uint64_t mask = 0;
    const int32_t path = VecQueryCpuFeatureMask(&mask) ? VecCodePathFromMask(mask) : VecPathGeneric;
    VecCodePath.store(path, std::memory_order_relaxed);
    return (VecCpuidAvailable() && VecIsGenuineIntel()) ? VecOk : VecWarnNotGenuineIntel;
}

int32_t VecCodePathSupported(int32_t path) {
    if (path < 0 || path >= VecPathCount) {
        return 0;
    }
    uint64_t mask = 0;
    if (!VecQueryCpuFeatureMask(&mask)) {
        return path == VecPathGeneric ? 1 : 0;
    }
    return MaskMeets(mask, path) ? 1 : 0;
}
