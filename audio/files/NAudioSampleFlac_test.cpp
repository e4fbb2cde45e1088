#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "audio/files/AudioTestSupport.h"
#include "audio/files/NAudioSample.h"

using namespace audio_test;

namespace {

const float scale32 = std::bit_cast<float>(0x30000001u);

TEST(NAudioSampleFlac, FixturesOfEveryDepthAndRateDecodeToTheirSamplesAtFullScale) {
    struct Case {
        const char* file;
        const char* raw;
        int32_t width;
        int32_t bits;
        int32_t rate;
        int32_t channels;
    };
    const Case cases[] = {
        {"flac_s8_44100.flac", "src_s8.raw", 1, 8, 44100, 2},
        {"flac_s16_48000.flac", "src_s16.raw", 2, 16, 48000, 2},
        {"flac_s16_mono.flac", "src_s16_mono.raw", 2, 16, 44100, 1},
        {"flac_s24_96000.flac", "src_s24.raw", 3, 24, 96000, 2},
        // 12 and 20 bits are brought to full scale like the byte depths.
        {"flac_s12_44100.flac", "src_s12.raw", 2, 12, 44100, 2},
        {"flac_s20_44100.flac", "src_s20.raw", 3, 20, 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BytesStream stream(Fixture(c.file));
        NAudioSample clip;
        clip.ReadFlac(stream);
        const std::vector<int32_t> raw = RawInts(c.raw, c.width);
        ASSERT_EQ(clip.channelCount, c.channels);
        ASSERT_EQ(clip.length, static_cast<int32_t>(raw.size()) / c.channels);
        EXPECT_EQ(clip.sampleRate, c.rate);
        EXPECT_EQ(clip.bitsPerSample, c.bits);
        float largest = 0, smallest = 0;
        for (int32_t f = 0; f < clip.length; ++f) {
            for (int32_t ch = 0; ch < c.channels; ++ch) {
                const int32_t s = raw[static_cast<size_t>(f) * c.channels + ch];
                const float expected =
                    static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(s) << (32 - c.bits))) * scale32;
                ASSERT_EQ(clip.channelData[ch][f], expected) << "frame " << f << " channel " << ch;
                largest = std::max(largest, clip.channelData[ch][f]);
                smallest = std::min(smallest, clip.channelData[ch][f]);
            }
        }
        // The raw sources hold both extremes of their depth.
        EXPECT_LE(largest, 1.0f);
        EXPECT_GT(largest, 0.99f);
        EXPECT_FLOAT_EQ(smallest, -1.0f);
    }
}

TEST(NAudioSampleFlac, DamagedTruncatedAndOutOfRangeStreamsAreRefused) {
    const std::string good = Fixture("flac_s16_48000.flac");
    auto patched = [&](size_t at, uint8_t value) {
        std::string s = good;
        s[at] = static_cast<char>(value);
        return s;
    };
    // STREAMINFO's body starts at byte 8: total samples in the low 4 bits of byte 21 and bytes
    // 22-25, the MD5 signature in bytes 26-41.
    std::string noTotal = good;
    noTotal[21] = static_cast<char>(noTotal[21] & 0xF0);
    for (int i = 22; i < 26; ++i) noTotal[i] = 0;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"rate 8000", Fixture("flac_s16_8000.flac")},
        {"damaged frame", patched(good.size() - 40, static_cast<uint8_t>(good[good.size() - 40] ^ 0x10))},
        {"wrong signature", patched(30, static_cast<uint8_t>(good[30] ^ 1))},
        {"truncated", good.substr(0, good.size() / 2)},
        {"last bytes missing", good.substr(0, good.size() - 3)},
        {"total unknown", noTotal},
        {"not flac", std::string(200, 'x')},
        {"empty", ""},
        {"header only", good.substr(0, 42)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        ExpectFailure([&] { clip.ReadFlac(stream); }, "Could not load flac file.", 0);
    }
}

TEST(NAudioSampleFlac, AFailedLoadLeavesWhatTheClipHeld) {
    NAudioSample clip;
    BytesStream good(Fixture("flac_s24_96000.flac"));
    clip.ReadFlac(good);
    const int32_t length = clip.length;
    const float sample = clip.channelData[1][7];
    BytesStream bad(Fixture("flac_s16_8000.flac"));
    ExpectFailure([&] { clip.ReadFlac(bad); }, "Could not load flac file.", 0);
    EXPECT_EQ(clip.length, length);
    EXPECT_EQ(clip.sampleRate, 96000);
    EXPECT_EQ(clip.channelData[1][7], sample);
}

// Delivers its bytes, then fails the way a file read error does.
class FailingStream : public BytesStream {
public:
    FailingStream(const std::string& bytes, int64_t failAt) : BytesStream(bytes), failAt_(failAt) {}
    int32_t Read(void* buffer, int32_t length) override {
        if (GetPosition() + length > failAt_) throw NException(NString(), NString("disk gone"), 256);
        return BytesStream::Read(buffer, length);
    }

private:
    int64_t failAt_;
};

TEST(NAudioSampleFlac, AReadErrorOfTheStreamPassesOut) {
    const std::string good = Fixture("flac_s16_48000.flac");
    for (int64_t at : {int64_t{0}, int64_t{20}, static_cast<int64_t>(good.size()) - 100}) {
        FailingStream stream(good, at);
        NAudioSample clip;
        ExpectFailure([&] { clip.ReadFlac(stream); }, "disk gone", 256);
    }
}

}  // namespace
