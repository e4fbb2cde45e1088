// A bounded, seeded mutation run over the fixtures: every reader must either load a well-formed
// clip or throw NException, whatever the bytes. Run under AddressSanitizer and UBSan it also shows
// that no mutant reads or writes outside a buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/files/AudioTestSupport.h"
#include "audio/files/NAudioSample.h"

using namespace audio_test;

namespace {

using Reader = void (NAudioSample::*)(NStream&);

const Reader readers[] = {&NAudioSample::ReadWave, &NAudioSample::ReadAiff, &NAudioSample::ReadNaf,
                          &NAudioSample::ReadFlac, &NAudioSample::ReadMpeg};

// The values that most often break size arithmetic.
const uint32_t interesting[] = {0,      1,          2,           7,           8,           9,
                                16,     0x7F,       0x80,        0xFF,        0x7FFF,      0x8000,
                                0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF8u, 0x40000000};

std::string Mutate(const std::string& seed, std::mt19937& random) {
    std::string s = seed;
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        // Headers hold most of what can go wrong: aim there more often than at the data.
        const size_t span = random() % 2 == 0 ? std::min<size_t>(s.size(), 64) : s.size();
        const size_t at = random() % span;
        switch (random() % 5) {
        case 0: s[at] = static_cast<char>(s[at] ^ (1 << (random() % 8))); break;
        case 1: s[at] = static_cast<char>(random()); break;
        case 2: {
            const uint32_t v = interesting[random() % std::size(interesting)];
            const bool big = random() % 2 == 0;
            for (size_t i = 0; i < 4 && at + i < s.size(); ++i)
                s[at + i] = static_cast<char>(big ? v >> (24 - 8 * i) : v >> (8 * i));
            break;
        }
        case 3: s.resize(at); break;
        default: s.insert(at, std::string(1 + random() % 8, static_cast<char>(random()))); break;
        }
    }
    return s;
}

// A loaded clip keeps the invariant, and every sample and guard can be read.
void CheckClip(const NAudioSample& clip) {
    ASSERT_GE(clip.channelCount, 1);
    ASSERT_LE(clip.channelCount, NAudioSample::MaxChannels);
    ASSERT_GE(clip.length, 0);
    for (int32_t c = 0; c < NAudioSample::MaxChannels; ++c) {
        if (c >= clip.channelCount || clip.channelData[c] == nullptr) continue;
        float sum = 0;
        for (int32_t i = -1; i <= clip.length; ++i) sum += clip.channelData[c][i] * 0.0f;
        EXPECT_EQ(clip.channelData[c][-1], 0.0f);
        EXPECT_EQ(clip.channelData[c][clip.length], 0.0f);
        (void)sum;
    }
}

void RunMutants(const std::string& fixture, Reader own, uint32_t seed, int iterations) {
    std::mt19937 random(seed);
    int loaded = 0;
    for (int i = 0; i < iterations; ++i) {
        const std::string bytes = Mutate(fixture, random);
        // The fixture's own reader on every mutant, every reader on some.
        for (Reader reader : readers) {
            if (reader != own && i % 8 != 0) continue;
            NAudioSample clip;
            BytesStream stream(bytes);
            try {
                (clip.*reader)(stream);
                CheckClip(clip);
                if (reader == own) ++loaded;
            } catch (const NException&) {
            }
            if (testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << "mutant " << i << " of seed " << seed;
                return;
            }
        }
    }
    // Some mutants only touch sample data: a run where nothing loads has gone wrong itself.
    EXPECT_GT(loaded, 0);
}

TEST(NAudioSampleFuzz, MutatedFilesLoadOrFailCleanly) {
    std::string naf(60, '\0');
    std::memcpy(&naf[0], "NAF1", 4);
    PutLE32(naf, 36, 44100);
    PutLE32(naf, 40, 2);
    PutLE32(naf, 44, 100);
    PutLE32(naf, 48, 0x3F800000);
    for (int i = 0; i < 200; ++i) naf += LE32(static_cast<uint32_t>(i * 2654435761u));
    const struct {
        std::string bytes;
        Reader reader;
        int iterations;
    } cases[] = {
        {Fixture("wav_s16.wav"), &NAudioSample::ReadWave, 600},
        {Fixture("wav_f32.wav"), &NAudioSample::ReadWave, 400},
        {Fixture("wav_u8.wav"), &NAudioSample::ReadWave, 200},
        {Fixture("aiff_s16.aiff"), &NAudioSample::ReadAiff, 600},
        {Fixture("aiff_s8.aiff"), &NAudioSample::ReadAiff, 200},
        {naf, &NAudioSample::ReadNaf, 400},
        {Fixture("flac_s16_48000.flac"), &NAudioSample::ReadFlac, 400},
        {Fixture("flac_s24_96000.flac"), &NAudioSample::ReadFlac, 200},
        {Fixture("mp3_cbr.mp3").substr(0, 2400), &NAudioSample::ReadMpeg, 300},
        {Fixture("mp3_mono.mp3").substr(0, 1500), &NAudioSample::ReadMpeg, 200},
    };
    uint32_t seed = 20240601;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RunMutants(c.bytes, c.reader, seed++, c.iterations);
    }
}

}  // namespace
