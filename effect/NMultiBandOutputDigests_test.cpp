// The multiband output, sample for sample, as recorded digests: every band count, every crossover
// slope and the linear-phase crossover, one and two channels, on every code path. The crossovers'
// filtering may be rearranged for speed, but never by one bit of what it gives: the digests were
// taken from the straightforward section-by-section filtering. The Generic path and the SIMD paths
// each keep their own digests (their IIR block methods associate sums differently).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"
#include "effect/NCrossover.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"

namespace {

// FNV-1a over the bit patterns of the samples.
struct SampleDigest {
    uint64_t value = 0xcbf29ce484222325ull;
    template <class T>
    void Add(const T* samples, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            unsigned char bytes[sizeof(T)];
            std::memcpy(bytes, &samples[i], sizeof(T));
            for (unsigned char b : bytes) {
                value ^= b;
                value *= 0x100000001b3ull;
            }
        }
    }
};

// Noise of a fixed generator, different per channel.
std::vector<float> DigestNoise(int32_t n, uint32_t seed) {
    std::vector<float> out(n);
    for (float& v : out) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
    }
    return out;
}

// Block lengths that reach every part of the filters: single samples, short blocks filtered sample by
// sample, block lengths around four-sample steps, and blocks longer than the IIR chunk (1024).
const int32_t DigestBlocks[] = {1500, 1, 4, 5, 256, 37, 2, 3, 6, 7, 64, 1025, 100};
constexpr int32_t DigestMaxBlock = 1500;

// Two noise channels of the digests' length; a one-channel layer takes the first.
std::vector<std::vector<float>> DigestInput(uint32_t seed, uint32_t step) {
    int32_t total = 0;
    for (int32_t n : DigestBlocks) total += n;
    return {DigestNoise(total, seed), DigestNoise(total, seed + step)};
}

// n samples from `done` on through Process (channels of them), then each of the two channels through the
// bypassed path (the layer keeps both channels' states also when it processes one: the other channel of
// a single-channel mode), all into the digest.
void AddBlock(NAudioEffectPluginToAudioPluginMultiBandAdapter& a, const std::vector<std::vector<float>>& input,
              int32_t channels, int32_t done, int32_t n, SampleDigest& digest) {
    std::vector<float> out[2] = {std::vector<float>(n), std::vector<float>(n)}, bypassed(n);
    const float* in[2] = {input[0].data() + done, input[1].data() + done};
    float* o[2] = {out[0].data(), out[1].data()};
    a.Process(in, o, n);
    for (int32_t c = 0; c < channels; ++c) digest.Add(o[c], n);
    for (int32_t c = 0; c < 2; ++c) {
        std::memcpy(bypassed.data(), in[c], sizeof(float) * n);
        a.ProcessBypassed(bypassed.data(), n, c);
        digest.Add(bypassed.data(), n);
    }
}

// Bands 1 to 6 one after the other, through Process and through the bypassed path, all into one
// digest. mode 0..5 is the analog slope, 6 the linear-phase crossover (7: RunningChangesDigest).
uint64_t MultiBandDigest(int32_t channels, int32_t mode) {
    SampleDigest digest;
    const std::vector<std::vector<float>> input = DigestInput(17u, 101u);
    for (int32_t bands = 1; bands <= 6; ++bands) {
        NAudioEffectPluginToAudioPluginMultiBandAdapter a;
        EXPECT_TRUE(a.CreateBandEffects(&NBandEffectTestSupport::PassEffectInterface));
        a.CreateDefaultBands(bands, false);
        a.CrossoverMode = mode < 6 ? mode : 1;
        a.LinearPhaseCrossover = mode == 6;
        // Distinct band gains and pans, so that every band shows in the sum.
        for (int32_t b = 0; b < bands; ++b) {
            a.BandGain(b).v.f.value = -2.5 * b;
            a.BandPanorama(b).v.f.value = 0.15 * b - 0.3;
        }
        a.OnGlobalChange(true);
        EXPECT_TRUE(a.Prepare(channels, 44100.0, DigestMaxBlock));
        int32_t done = 0;
        for (int32_t n : DigestBlocks) {
            AddBlock(a, input, channels, done, n, digest);
            done += n;
        }
    }
    return digest.value;
}

// Layout changes between blocks while running: slopes, band counts and limits (moved past their
// neighbours too: the design takes them sorted). The analog filter memory carries over every change,
// so this reaches states that a fresh layout never has.
uint64_t RunningChangesDigest(int32_t channels) {
    SampleDigest digest;
    const std::vector<std::vector<float>> input = DigestInput(29u, 7u);
    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    EXPECT_TRUE(a.CreateBandEffects(&NBandEffectTestSupport::PassEffectInterface));
    a.CreateDefaultBands(6, false);
    a.CrossoverMode = 5;
    a.OnGlobalChange(true);
    EXPECT_TRUE(a.Prepare(channels, 48000.0, DigestMaxBlock));
    int32_t done = 0, round = 0;
    for (int32_t n : DigestBlocks) {
        AddBlock(a, input, channels, done, n, digest);
        done += n;
        ++round;
        const int32_t bands = 1 + (round * 5) % 6;
        if (bands != a.BandCount) a.CreateDefaultBands(bands, false);
        a.CrossoverMode = (round * 7) % 6;
        if (bands >= 2) a.MoveBandLimit(round % (bands - 1), 2.0 + 0.07 * round);
        // A host sets the lowest limit above the others.
        if (bands >= 3 && round % 3 == 0) a.BandLimit(0).v.f.value = 4.1;
        a.OnGlobalChange(true);
    }
    return digest.value;
}

// The analog crossover's own double-precision bands and its bypassed path (float) for 2 to 6 bands of
// one slope, one channel or a stereo pair: the float output above rounds away most differences in the
// last bits of the doubles. Slope 6 changes the design between blocks (band count, slope, frequencies)
// while the filter memory runs on.
uint64_t CrossoverDigest(int32_t channels, int32_t mode) {
    SampleDigest digest;
    int32_t total = 0;
    for (int32_t n : DigestBlocks) total += n;
    std::vector<std::vector<float>> input;
    for (int32_t c = 0; c < channels; ++c) input.push_back(DigestNoise(total, 3u + 11u * c));
    const double frequencies[5] = {90.0, 400.0, 1500.0, 5000.0, 12000.0};
    for (int32_t bands = 2; bands <= 6; ++bands) {
        if (mode == 6 && bands > 2) break;
        NAnalogCrossover x;
        DesignAnalogCrossover(x, mode == 6 ? 6 : bands, frequencies, 44100.0, mode == 6 ? 5 : mode);
        NCrossoverChannelState states[2];
        for (int32_t c = 0; c < channels; ++c) EXPECT_TRUE(states[c].Prepare(DigestMaxBlock));
        std::vector<double> in[2];
        std::vector<std::vector<double>> out[2];
        double* outputs[2][CrossoverMaxBands];
        for (int32_t c = 0; c < 2; ++c) {
            in[c].resize(DigestMaxBlock);
            out[c].assign(CrossoverMaxBands, std::vector<double>(DigestMaxBlock));
            for (int32_t b = 0; b < CrossoverMaxBands; ++b) outputs[c][b] = out[c][b].data();
        }
        std::vector<float> bypassed(DigestMaxBlock);
        int32_t done = 0, round = 0;
        for (int32_t n : DigestBlocks) {
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t i = 0; i < n; ++i) in[c][i] = input[c][done + i];
            if (channels == 2) {
                states[0].ExtractAnalogBandsPair(x, states[1], in[0].data(), outputs[0], in[1].data(), outputs[1], n);
            } else {
                states[0].ExtractAnalogBands(x, in[0].data(), outputs[0], n);
            }
            for (int32_t b = 0; b < x.bandCount; ++b)
                for (int32_t c = 0; c < channels; ++c) digest.Add(out[c][b].data(), n);
            for (int32_t c = 0; c < channels; ++c) {
                std::memcpy(bypassed.data(), input[c].data() + done, sizeof(float) * n);
                states[c].FilterBypass(x, bypassed.data(), n);
                digest.Add(bypassed.data(), n);
            }
            done += n;
            if (mode == 6) {
                ++round;
                double moved[5];
                for (int32_t i = 0; i < 5; ++i) moved[i] = frequencies[i] * (1.0 + 0.1 * ((round + i) % 3));
                DesignAnalogCrossover(x, 2 + (round * 3) % 5, moved, 44100.0, (round * 5) % 6);
            }
        }
    }
    return digest.value;
}

struct DigestCase {
    int32_t channels;
    int32_t mode;
    uint64_t generic;  // the Generic path
    uint64_t simd;     // every SIMD path
};

const DigestCase DigestCases[] = {
    {1, 0, 0x5858c7058af42eacull, 0x5858c7058af42eacull}, {1, 1, 0xf073d3704e9c0c32ull, 0xf073d3704e9c0c32ull},
    {1, 2, 0x2a6b700eed7f0b58ull, 0x2a6b700eed7f0b58ull}, {1, 3, 0x37c365c3ff0e35dcull, 0x970d3617242011abull},
    {1, 4, 0x1c50086a96a7a930ull, 0x83dba160b9f40a09ull}, {1, 5, 0x464d491902e25ffdull, 0xef7e8a559a482463ull},
    {1, 6, 0x174346dfa5ec8b8cull, 0xcf6f90cfce475b95ull}, {1, 7, 0x8167d401f76c1716ull, 0x8167d401f76c1716ull},
    {2, 0, 0x88238551d81fe734ull, 0x88238551d81fe734ull}, {2, 1, 0x23e6bccc64012e6eull, 0x23e6bccc64012e6eull},
    {2, 2, 0x1769994273a2c2c5ull, 0x1769994273a2c2c5ull}, {2, 3, 0x93f5418a15b804f3ull, 0x04ea3cf58fffc7adull},
    {2, 4, 0x5f3a20b869d4f455ull, 0xc3f4b5997ce88690ull}, {2, 5, 0xfe8fe02d42954ff1ull, 0x8e74251ac61f12fbull},
    {2, 6, 0x26b7f3a9100da63bull, 0x0878d2b92a9af851ull}, {2, 7, 0x280b67376b61d035ull, 0x280b67376b61d035ull},
};

const DigestCase CrossoverDigestCases[] = {
    {1, 0, 0xc7a012de7b2b57b3ull, 0xc2d1c1cc16d5222eull}, {1, 1, 0xa777ae8ec86accafull, 0xaf12501a612a20feull},
    {1, 2, 0x01a5beb8b4395bc6ull, 0xba73cbf76f14f77bull}, {1, 3, 0x7ebb9791eeea40ceull, 0xb07c4b234da373e6ull},
    {1, 4, 0xabb8cf0a45a4654cull, 0x3a48447743b34811ull}, {1, 5, 0xc8a181cb8e32101cull, 0x2185ce06f2ccb720ull},
    {1, 6, 0xe36ad2d725867768ull, 0xb9d1a1b94874d906ull}, {2, 0, 0x8494fe53f5541a32ull, 0x68669597b5eab034ull},
    {2, 1, 0x412724b2252ba6dfull, 0x0f1107a29c8ef34full}, {2, 2, 0xdc250d69ae47b693ull, 0x74b4d3ea407eb95eull},
    {2, 3, 0x4f5bfb20777a9b89ull, 0xb91cd5eec1f50031ull}, {2, 4, 0xdaadca2be78df4fbull, 0x05d34596fafdd45cull},
    {2, 5, 0x4fd6d102e7e9f71dull, 0xcbd830a0b9116451ull}, {2, 6, 0xcccdcfd9a4845c0cull, 0x98e1def36ae4417aull},
};

TEST(MultiBandOutputDigests, CrossoverKeepsItsRecordedSamples) {
    for (int32_t path = 0; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        for (const DigestCase& c : CrossoverDigestCases) {
            const uint64_t actual = CrossoverDigest(c.channels, c.mode);
            EXPECT_EQ(actual, path == 0 ? c.generic : c.simd)
                << "path " << path << ", " << c.channels << " channel(s), mode " << c.mode << ": 0x" << std::hex
                << actual;
        }
    }
}

TEST(MultiBandOutputDigests, EveryPathKeepsItsRecordedSamples) {
    // The shared transform is made under the process's own code path, before the path changes; the
    // linear-phase crossover runs on that path alone.
    ASSERT_NE(LinearPhaseFftSpec(), nullptr);
    const int32_t transformPath = VecCurrentCodePath();
    for (int32_t path = 0; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        for (const DigestCase& c : DigestCases) {
            if (c.mode == 6 && path != transformPath) continue;
            const uint64_t expected = path == 0 ? c.generic : c.simd;
            const uint64_t actual = c.mode < 7 ? MultiBandDigest(c.channels, c.mode) : RunningChangesDigest(c.channels);
            EXPECT_EQ(actual, expected) << "path " << path << ", " << c.channels << " channel(s), mode " << c.mode
                                        << ": 0x" << std::hex << actual;
        }
    }
}

}  // namespace
