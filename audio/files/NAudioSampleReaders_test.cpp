#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/files/AudioTestSupport.h"
#include "audio/files/NAudioSample.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "streams/NStdFileStream.h"

using namespace audio_test;

namespace {

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// The raw sources of the fixtures: interleaved little-endian integers of a width.

// What each stored integer must become.
enum class Rule { Unsigned8, Signed8, Int16, Int24, Int32Mono, Int32Multi, Float };

float Expected(Rule rule, int32_t s) {
    switch (rule) {
    case Rule::Unsigned8: return static_cast<float>(s + 128 - 127) * (1.0f / 127.0f);  // stored as s + 128
    case Rule::Signed8: return static_cast<float>(s) * (1.0f / 127.0f);
    case Rule::Int16: return static_cast<float>(s) * (1.0f / 32767.0f);
    case Rule::Int24: return static_cast<float>(s) * (1.0f / 8388607.0f);
    case Rule::Int32Mono: return static_cast<float>(s) * std::bit_cast<float>(0x30000001u);
    case Rule::Int32Multi: return static_cast<float>(static_cast<double>(s) * 4.656613150633165e-10);
    case Rule::Float: return std::bit_cast<float>(s);
    }
    return 0;
}

struct FixtureCase {
    const char* file;
    const char* raw;
    int32_t width;  // bytes per raw value
    int32_t channels;
    int32_t bits;
    bool isFloat;
    Rule rule;
};

void CheckAgainstRaw(const NAudioSample& clip, const FixtureCase& c) {
    const std::vector<int32_t> raw = RawInts(c.raw, c.width);
    ASSERT_EQ(clip.channelCount, c.channels);
    ASSERT_EQ(clip.length, static_cast<int32_t>(raw.size()) / c.channels);
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.bitsPerSample, c.bits);
    EXPECT_EQ(clip.isFloatSource, c.isFloat);
    for (int32_t f = 0; f < clip.length; ++f) {
        for (int32_t ch = 0; ch < c.channels; ++ch) {
            const int32_t s = raw[static_cast<size_t>(f) * c.channels + ch];
            ASSERT_EQ(Bits(clip.channelData[ch][f]), Bits(Expected(c.rule, s))) << "frame " << f << " channel " << ch;
        }
    }
    for (int32_t ch = c.channels; ch < NAudioSample::MaxChannels; ++ch) EXPECT_EQ(clip.channelData[ch], nullptr);
}

TEST(NAudioSampleWave, FixturesOfEveryDepthDecodeToTheirSamples) {
    const FixtureCase cases[] = {
        {"wav_u8.wav", "src_s8.raw", 1, 2, 8, false, Rule::Unsigned8},
        {"wav_s16.wav", "src_s16.raw", 2, 2, 16, false, Rule::Int16},
        {"wav_s16_mono.wav", "src_s16_mono.raw", 2, 1, 16, false, Rule::Int16},
        {"wav_s24.wav", "src_s24.raw", 3, 2, 24, false, Rule::Int24},
        {"wav_s32.wav", "src_s32.raw", 4, 2, 32, false, Rule::Int32Multi},
        {"wav_s32_mono.wav", "src_s32_mono.raw", 4, 1, 32, false, Rule::Int32Mono},
        {"wav_f32.wav", "src_f32.raw", 4, 2, 32, true, Rule::Float},
        {"wav_f32_mono.wav", "src_f32_mono.raw", 4, 1, 32, true, Rule::Float},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        BytesStream stream(Fixture(c.file));
        NAudioSample clip;
        clip.ReadWave(stream);
        CheckAgainstRaw(clip, c);
    }
}

TEST(NAudioSampleAiff, FixturesOfEveryDepthDecodeToTheirSamples) {
    const FixtureCase cases[] = {
        // 8-bit AIFF points are signed: -128..127 around 0.
        {"aiff_s8.aiff", "src_s8.raw", 1, 2, 8, false, Rule::Signed8},
        {"aiff_s16.aiff", "src_s16.raw", 2, 2, 16, false, Rule::Int16},
        {"aiff_s24.aiff", "src_s24.raw", 3, 2, 24, false, Rule::Int24},
        {"aiff_s32.aiff", "src_s32.raw", 4, 2, 32, false, Rule::Int32Multi},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        BytesStream stream(Fixture(c.file));
        NAudioSample clip;
        clip.ReadAiff(stream);
        CheckAgainstRaw(clip, c);
    }
}

TEST(NAudioSampleAiff, TwentyFourBitDataEqualsTheSameDataStoredAsWave) {
    NAudioSample aiff, wave;
    BytesStream a(Fixture("aiff_s24.aiff")), w(Fixture("wav_s24.wav"));
    aiff.ReadAiff(a);
    wave.ReadWave(w);
    ASSERT_EQ(aiff.length, wave.length);
    for (int32_t c = 0; c < 2; ++c)
        EXPECT_EQ(0, std::memcmp(aiff.channelData[c], wave.channelData[c], sizeof(float) * wave.length));
}

// ---- crafted WAVE files ---------------------------------------------------------------------------

std::string Chunk(const std::string& id, const std::string& body, int64_t size = -1) {
    std::string out = id + LE32(static_cast<uint32_t>(size < 0 ? body.size() : size)) + body;
    if (body.size() % 2 == 1) out += '\0';
    return out;
}

std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string f(16, '\0');
    f[0] = static_cast<char>(tag & 0xFF);
    f[1] = static_cast<char>(tag >> 8);
    f[2] = static_cast<char>(channels & 0xFF);
    f[3] = static_cast<char>(channels >> 8);
    PutLE32(f, 4, rate);
    f[14] = static_cast<char>(bits & 0xFF);
    f[15] = static_cast<char>(bits >> 8);
    return f;
}

std::string Riff(const std::string& chunks) {
    return "RIFF" + LE32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

const std::string pcm8(8, '\x10');  // two 16-bit stereo frames

TEST(NAudioSampleWave, CraftedAndTruncatedFilesAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        int32_t code;
    };
    const std::string fmt = Chunk("fmt ", Format(1, 2, 44100, 16));
    const Case cases[] = {
        {"empty", "", "No WAVe header found.", 256},
        {"short header", "RIFF\0\0\0", "No WAVe header found.", 256},
        {"not RIFF", "RIFX" + LE32(4) + "WAVE" + fmt, "The stream is not a RIFF standard file.", 256},
        {"not WAVE", "RIFF" + LE32(4) + "AVI " + fmt, "Note a WAVe file.", 256},
        {"no chunk", Riff(""), "No chunk identifier found.", 256},
        {"format cut", Riff("fmt " + LE32(16) + "\x01"), "No format chunk found.", 256},
        {"extensible tag", Riff(Chunk("fmt ", Format(0xFFFE, 2, 44100, 16)) + Chunk("data", pcm8)),
         "Invalid WAVe file format tag contents.", 256},
        {"data length cut", Riff(fmt + "data\x08"), "No data chunk length found.", 256},
        {"data length 0", Riff(fmt + Chunk("data", "", 0)), "Invalid data chunk length.", 256},
        {"data length negative", Riff(fmt + Chunk("data", pcm8, 0x80000000u)), "Invalid data chunk length.", 256},
        {"unknown length cut", Riff(fmt + "LIST\x01"), "No unknown chunk length found.", 256},
        {"samples cut", Riff(fmt + Chunk("data", pcm8)).substr(0, 12 + 24 + 8 + 7), "Could not load WAV samples.", 256},
        {"huge data length", Riff(fmt + Chunk("data", pcm8, 0x7FFFFFF0)), "Could not load WAV samples.", 256},
        {"depth 12", Riff(Chunk("fmt ", Format(1, 2, 44100, 12)) + Chunk("data", pcm8)), "Invalid source bitrate.", 0},
        {"depth 0", Riff(Chunk("fmt ", Format(1, 2, 44100, 0)) + Chunk("data", pcm8)), "Invalid source bitrate.", 0},
        // Counts the clip cannot hold: 0 would divide by zero, more than 8 would overrun its arrays.
        {"no channels", Riff(Chunk("fmt ", Format(1, 0, 44100, 16)) + Chunk("data", pcm8)), "Invalid channel count.",
         256},
        {"nine channels", Riff(Chunk("fmt ", Format(1, 9, 44100, 8)) + Chunk("data", std::string(18, 'x'))),
         "Invalid channel count.", 256},
        {"negative channels", Riff(Chunk("fmt ", Format(1, 0xFFFF, 44100, 16)) + Chunk("data", pcm8)),
         "Invalid channel count.", 256},
        {"data before format", Riff(Chunk("data", pcm8) + fmt), "No format chunk found.", 256},
        // Sizes that would move the scan backwards (for ever, for an unknown chunk of size -8).
        {"negative chunk size", Riff(fmt + "junk" + LE32(0xFFFFFFF8u) + Chunk("data", pcm8)), "Invalid chunk length.",
         256},
        {"huge unknown chunk", Riff(fmt + "junk" + LE32(0x7FFFFFFF) + Chunk("data", pcm8)),
         "No chunk identifier found.", 256},
        {"format too short", Riff("fmt " + LE32(2) + Format(1, 2, 44100, 16) + Chunk("data", pcm8)),
         "Invalid chunk length.", 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        // Content errors carry the common prefix; the depth error is the conversion's own.
        const std::string prefix = c.code == 256 ? "Invalid file contents. " : "";
        ExpectFailure([&] { clip.ReadWave(stream); }, prefix + c.message, c.code);
    }
}

TEST(NAudioSampleWave, SkipsPaddedChunksAndIgnoresWhatFollowsTheData) {
    const std::string data("\x01\x00\x02\x00\x03\x00\x04\x00", 8);
    const std::string file = Riff(Chunk("LIST", "odd") + Chunk("fmt ", Format(1, 2, 22050, 16) + "xx") +
                                  Chunk("fact", "1234") + Chunk("data", data) + "trailing junk \xFF");
    BytesStream stream(file);
    NAudioSample clip;
    clip.ReadWave(stream);
    EXPECT_EQ(clip.sampleRate, 22050);
    ASSERT_EQ(clip.length, 2);
    EXPECT_EQ(clip.channelData[0][1], 3.0f * (1.0f / 32767.0f));
    EXPECT_EQ(clip.channelData[1][1], 4.0f * (1.0f / 32767.0f));
}

TEST(NAudioSampleWave, StereoFloatDataCrossingReadBlocksAndALoadAgain) {
    // Two-channel float data is read 512 frames at a time: 1100 frames take three reads.
    std::string data;
    for (int32_t i = 0; i < 2200; ++i) {
        const float v = static_cast<float>(i) / 4096.0f - 0.25f;
        data.append(reinterpret_cast<const char*>(&v), 4);
    }
    const std::string file = Riff(Chunk("fmt ", Format(3, 2, 48000, 32)) + Chunk("data", data));
    NAudioSample clip;
    for (int round = 0; round < 2; ++round) {
        BytesStream stream(file);
        clip.ReadWave(stream);
        ASSERT_EQ(clip.length, 1100);
        EXPECT_TRUE(clip.isFloatSource);
        for (int32_t f = 0; f < 1100; ++f) {
            ASSERT_EQ(clip.channelData[0][f], static_cast<float>(2 * f) / 4096.0f - 0.25f);
            ASSERT_EQ(clip.channelData[1][f], static_cast<float>(2 * f + 1) / 4096.0f - 0.25f);
        }
        EXPECT_EQ(clip.channelData[0][1100], 0.0f);
    }
}

// ---- crafted AIFF files ---------------------------------------------------------------------------

std::string Comm(uint16_t channels, uint16_t bits, const std::string& rate80) {
    std::string body(8, '\0');
    body[0] = static_cast<char>(channels >> 8);
    body[1] = static_cast<char>(channels & 0xFF);
    body[6] = static_cast<char>(bits >> 8);
    body[7] = static_cast<char>(bits & 0xFF);
    return "COMM" + BE32(18) + body + rate80;
}
const std::string rate44100("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
std::string Ssnd(const std::string& samples, uint32_t offset = 0, int64_t size = -1) {
    return "SSND" + BE32(static_cast<uint32_t>(size < 0 ? samples.size() + 8 + offset : size)) + BE32(offset) +
           BE32(0) + std::string(offset, 'o') + samples;
}
std::string Form(const std::string& chunks, const char* type = "AIFF") {
    return "FORM" + BE32(static_cast<uint32_t>(chunks.size() + 4)) + type + chunks;
}

TEST(NAudioSampleAiff, CraftedAndTruncatedFilesAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
        int32_t code;
    };
    const std::string comm = Comm(2, 16, rate44100);
    const std::string readError = "Could not read required data from stream.";
    const Case cases[] = {
        {"not FORM", "RIFF" + BE32(4) + "AIFF", "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {"AIFF-C", Fixture("aifc_s16.aifc"), "Invalid file contents. The stream is not an AIFF standard file.", 256},
        {"empty", "", readError, 256},
        {"form cut", "FORM" + BE32(4), readError, 256},
        {"no sound chunk", Form(comm), readError, 256},
        {"COMM cut", Form(comm.substr(0, 14)), readError, 256},
        {"no channels", Form(Comm(0, 16, rate44100) + Ssnd(pcm8)), "Invalid file contents. Invalid channel count.",
         256},
        {"nine channels", Form(Comm(9, 8, rate44100) + Ssnd(std::string(18, 'x'))),
         "Invalid file contents. Invalid channel count.", 256},
        {"rate infinite", Form(Comm(2, 16, std::string("\x7F\xFF\x80\0\0\0\0\0\0\0", 10)) + Ssnd(pcm8)),
         "Invalid file contents. Invalid sample rate.", 256},
        {"rate beyond int32", Form(Comm(2, 16, std::string("\x40\x3E\x80\0\0\0\0\0\0\0", 10)) + Ssnd(pcm8)),
         "Invalid file contents. Invalid sample rate.", 256},
        {"COMM too short", Form("COMM" + BE32(4) + comm.substr(8) + Ssnd(pcm8)),
         "Invalid file contents. Invalid chunk length.", 256},
        {"offset beyond chunk", Form(comm + Ssnd(pcm8, 0, 4)), "Invalid file contents. Could not load AIFF samples.",
         256},
        {"samples cut", Form(comm + Ssnd(pcm8)).substr(0, 12 + 26 + 16 + 5),
         "Invalid file contents. Could not load AIFF samples.", 256},
        {"huge sound chunk", Form(comm + Ssnd(pcm8, 0, 0xFFFFFFF0u)),
         "Invalid file contents. Could not load AIFF samples.", 256},
        {"depth 12", Form(Comm(2, 12, rate44100) + Ssnd(pcm8)), "Invalid source bitrate.", 0},
        // A short file is short whatever its depth.
        {"depth 12 cut", Form(Comm(2, 12, rate44100) + Ssnd(pcm8)).substr(0, 12 + 26 + 16 + 5),
         "Invalid file contents. Could not load AIFF samples.", 256},
        // A skip past the end stops there (it once wrapped to the start of a memory stream and
        // read the file again for ever).
        {"huge unknown chunk", Form(comm + "NAME" + BE32(0xFFFFFFF0u) + Ssnd(pcm8)), readError, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        ExpectFailure([&] { clip.ReadAiff(stream); }, c.message, c.code);
    }
}

// The rate is kept as the header states it, 0 and below included: nothing divides by a clip's rate.
TEST(NAudioSampleReaders, RatesOfZeroAndBelowLoadAsStated) {
    struct Case {
        const char* name;
        std::string bytes;
        bool aiff;
        int32_t rate;
    };
    const Case cases[] = {
        {"WAVE rate 0", Riff(Chunk("fmt ", Format(1, 2, 0, 16)) + Chunk("data", pcm8)), false, 0},
        {"WAVE rate past 2^31", Riff(Chunk("fmt ", Format(1, 2, 0x80000000u, 16)) + Chunk("data", pcm8)), false,
         std::numeric_limits<int32_t>::min()},
        {"AIFF rate 0", Form(Comm(2, 16, std::string(10, '\0')) + Ssnd(pcm8)), true, 0},
        {"AIFF rate -44100", Form(Comm(2, 16, std::string("\xC0\x0E\xAC\x44\0\0\0\0\0\0", 10)) + Ssnd(pcm8)), true,
         -44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        if (c.aiff) {
            clip.ReadAiff(stream);
        } else {
            clip.ReadWave(stream);
        }
        EXPECT_EQ(clip.sampleRate, c.rate);
        EXPECT_EQ(clip.channelCount, 2);
        EXPECT_EQ(clip.length, 2);
    }
}

TEST(NAudioSampleAiff, SkipsOffsetAndOtherChunksAndReadsSoundBeforeCommWithTheClipsShape) {
    const std::string samples("\x00\x01\x00\x02\xFF\xFF\x80\x00", 8);  // big-endian 16-bit
    BytesStream stream(Form("NAME" + BE32(3) + std::string("odd\0", 4) +
                            Comm(2, 16, std::string("\x40\x0D\xAC\x45\0\0\0\0\0\0", 10)) + Ssnd(samples, 3) + "junk"));
    NAudioSample clip;
    clip.ReadAiff(stream);
    EXPECT_EQ(clip.sampleRate, 22051);  // 22050.5 rounds up
    EXPECT_FALSE(clip.isFloatSource);
    ASSERT_EQ(clip.length, 2);
    EXPECT_EQ(clip.channelData[0][0], 1.0f / 32767.0f);
    EXPECT_EQ(clip.channelData[1][0], 2.0f / 32767.0f);
    EXPECT_EQ(clip.channelData[0][1], -1.0f / 32767.0f);
    EXPECT_EQ(clip.channelData[1][1], -32768.0f / 32767.0f);

    // A sound chunk before any COMM is read with the channel count and depth the clip holds.
    BytesStream early(Form(Ssnd(samples)));
    NAudioSample fresh;
    fresh.ReadAiff(early);
    EXPECT_EQ(fresh.channelCount, 1);
    EXPECT_EQ(fresh.length, 4);
}

// ---- NAF ------------------------------------------------------------------------------------------

std::string Naf(int32_t rate, int32_t channels, int32_t frames, float peak, const std::vector<int32_t>& samples,
                const char* magic = "NAF1") {
    std::string h(60, '\0');
    std::memcpy(&h[0], magic, 4);
    PutLE32(h, 36, static_cast<uint32_t>(rate));
    PutLE32(h, 40, static_cast<uint32_t>(channels));
    PutLE32(h, 44, static_cast<uint32_t>(frames));
    PutLE32(h, 48, std::bit_cast<uint32_t>(peak));
    for (int32_t s : samples) h += LE32(static_cast<uint32_t>(s));
    return h;
}

TEST(NAudioSampleNaf, PlanarSamplesScaledToThePeak) {
    BytesStream stream(Naf(32000, 2, 3, 0.5f, {2147483647, 0, -2147483647, 1073741824, 1, -1}) + "extra");
    NAudioSample clip;
    clip.ReadNaf(stream);
    EXPECT_EQ(clip.sampleRate, 32000);
    EXPECT_EQ(clip.peakLevel, 0.5f);
    EXPECT_EQ(clip.bitsPerSample, 32);
    ASSERT_EQ(clip.channelCount, 2);
    ASSERT_EQ(clip.length, 3);
    const double scale = 0.5 / 2147483647.0;
    EXPECT_EQ(clip.channelData[0][0], 0.5f);
    EXPECT_EQ(clip.channelData[0][1], 0.0f);
    EXPECT_EQ(clip.channelData[0][2], -0.5f);
    EXPECT_EQ(clip.channelData[1][0], static_cast<float>(1073741824.0 * scale));
    EXPECT_EQ(clip.channelData[1][1], static_cast<float>(scale));
    EXPECT_EQ(clip.channelData[1][2], static_cast<float>(-scale));
}

TEST(NAudioSampleNaf, CraftedAndTruncatedFilesAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"short header", Naf(44100, 1, 1, 1.0f, {}).substr(0, 59), "No NAF header found."},
        {"magic", Naf(44100, 1, 1, 1.0f, {5}, "NAF2"), "Invalid NAF header."},
        {"no channels", Naf(44100, 0, 1, 1.0f, {5}), "Invalid NAF header."},
        {"nine channels", Naf(44100, 9, 1, 1.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "Invalid NAF header."},
        {"length 0", Naf(44100, 1, 0, 1.0f, {}), "Invalid NAF header."},
        {"rate 0", Naf(0, 1, 1, 1.0f, {5}), "Invalid NAF header."},
        {"negative rate", Naf(-44100, 1, 1, 1.0f, {5}), "Invalid NAF header."},
        {"samples cut", Naf(44100, 2, 2, 1.0f, {1, 2, 3}), "Could not load samples."},
        {"sample cut", Naf(44100, 1, 1, 1.0f, {1}).substr(0, 63), "Could not load samples."},
        {"huge length", Naf(44100, 8, 0x7FFFFFFF, 1.0f, {1, 2}), "Could not load samples."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        ExpectFailure([&] { clip.ReadNaf(stream); }, std::string("Invalid file contents. ") + c.message, 256);
    }
}

// A memory stream that records the reads and seeks made of it.
class CountingStream : public BytesStream {
public:
    using BytesStream::BytesStream;
    int32_t Read(void* buffer, int32_t length) override {
        ++reads;
        return BytesStream::Read(buffer, length);
    }
    void Seek(int64_t offset, int32_t origin) override {
        seeks.emplace_back(offset, origin);
        BytesStream::Seek(offset, origin);
    }
    int32_t reads = 0;
    std::vector<std::pair<int64_t, int32_t>> seeks;
};

TEST(NAudioSampleReaders, EverySkipIsOneSeekAndEveryNafSampleOneRead) {
    // An odd chunk with its pad byte, the two bytes of a format body past 16, a chunk of 4.
    const std::string file = Riff(Chunk("LIST", "odd") + Chunk("fmt ", Format(1, 2, 44100, 16) + "xx") +
                                  Chunk("fact", "1234") + Chunk("data", std::string("\x01\x00\x02\x00", 4)));
    CountingStream wave(file);
    NAudioSample clip;
    clip.ReadWave(wave);
    ASSERT_EQ(clip.length, 1);
    const std::vector<std::pair<int64_t, int32_t>> skips = {
        {4, NStream::FromCurrent}, {2, NStream::FromCurrent}, {4, NStream::FromCurrent}};
    EXPECT_EQ(wave.seeks, skips);

    CountingStream naf(Naf(32000, 2, 3, 1.0f, {1, 2, 3, 4, 5, 6}));
    clip.ReadNaf(naf);
    ASSERT_EQ(clip.length, 3);
    EXPECT_EQ(naf.reads, 1 + 6) << "the header, then each sample by its own read";
}

// ---- the loader -----------------------------------------------------------------------------------

class NAudioSampleLoadFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-audio-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NString Put(const char* name, const std::string& bytes) {
        const NString path = CombinePaths(root, NString(name));
        NStdFileStream f(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        f.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return path;
    }
    NString root;
};

TEST_F(NAudioSampleLoadFile, ChoosesTheReaderByExtensionOrTriesEveryReader) {
    const std::string wav = Fixture("wav_s16.wav");
    const std::string aiff = Fixture("aiff_s24.aiff");
    const std::string flac = Fixture("flac_s16_48000.flac");
    const std::string naf = Naf(8000, 1, 2, 1.0f, {0, 7});
    struct Case {
        const char* name;
        const std::string* bytes;
        int32_t bits;
        int32_t rate;
    };
    const Case cases[] = {
        {"a.WAV", &wav, 16, 44100},   {"b.Aiff", &aiff, 24, 44100},    {"c.AIFC", &aiff, 24, 44100},
        {"d.aif", &aiff, 24, 44100},  {"e.aifxyz", &aiff, 24, 44100},  {"f.NaF", &naf, 32, 8000},
        {"g.Flac", &flac, 16, 48000}, {"h.wave", &wav, 16, 44100},     {"noextension", &flac, 16, 48000},
        {"i.txt", &naf, 32, 8000},    {"j.aiff.wav", &wav, 16, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NAudioSample clip;
        clip.LoadFile(Put(c.name, *c.bytes));
        EXPECT_EQ(clip.bitsPerSample, c.bits);
        EXPECT_EQ(clip.sampleRate, c.rate);
        EXPECT_GT(clip.length, 0);
    }
}

TEST_F(NAudioSampleLoadFile, TheChosenReadersErrorPassesUnchanged) {
    // A WAVE file named .mp3 goes to the MPEG reader only: its PCM data holds no MPEG frame.
    ExpectFailure([&] { NAudioSample().LoadFile(Put("pcm.mp3", Fixture("wav_s16.wav"))); },
                  "Invalid file contents. Error initializing MPEG decoder.", 256);
    ExpectFailure([&] { NAudioSample().LoadFile(Put("x.wav", Fixture("aiff_s16.aiff"))); },
                  "Invalid file contents. The stream is not a RIFF standard file.", 256);
    ExpectFailure([&] { NAudioSample().LoadFile(Put("zero.naf", Naf(8000, 1, 0, 1.0f, {}))); },
                  "Invalid file contents. Invalid NAF header.", 256);
    const NString missing = CombinePaths(root, NString("missing.wav"));
    ExpectFailure([&] { NAudioSample().LoadFile(missing); },
                  "File \"" + ToUtf8(missing) + "\" could not be open. Make sure it exists.", 257);
}

TEST_F(NAudioSampleLoadFile, UnknownAndEmptyFiles) {
    const NString text = Put("notes.txt", "Just some text, no audio here.\n");
    ExpectFailure([&] { NAudioSample().LoadFile(text); }, "Unknown audio format " + ToUtf8(text) + ".", 0);
    // Data shorter than one frame: the reader succeeds with no samples.
    const NString tiny = Put("tiny.wav", Riff(Chunk("fmt ", Format(1, 2, 44100, 16)) + Chunk("data", "abc")));
    ExpectFailure([&] { NAudioSample().LoadFile(tiny); }, "Empty audio file.", 0);
}

}  // namespace
