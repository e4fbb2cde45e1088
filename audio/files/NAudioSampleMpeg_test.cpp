#include <gtest/gtest.h>
#include <mpg123.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/files/AudioTestSupport.h"
#include "audio/files/Mp3DecKit.h"
#include "audio/files/NAudioBytes.h"
#include "audio/files/NAudioSample.h"

using namespace audio_test;

namespace {

// libmpg123's own decoding of a whole file, fed in one piece: interleaved 16-bit samples.
struct Reference {
    std::vector<int16_t> samples;
    long rate = 0;
    int channels = 0;
};

Reference Decode(const std::string& bytes, long flags = 0) {
    Reference out;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | flags, 0.0);
    mpg123_format_none(h);
    const long* rates;
    size_t count;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(h);
    mpg123_feed(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<unsigned char> block(1 << 16);
    for (;;) {
        size_t got = 0;
        const int result = mpg123_read(h, block.data(), block.size(), &got);
        const int16_t* p = reinterpret_cast<const int16_t*>(block.data());
        out.samples.insert(out.samples.end(), p, p + got / 2);
        if (result == MPG123_NEW_FORMAT) {
            int encoding;
            mpg123_getformat(h, &out.rate, &out.channels, &encoding);
            continue;
        }
        if (result != MPG123_OK) break;
    }
    mpg123_delete(h);
    return out;
}

void ExpectSameAs(const NAudioSample& clip, const Reference& ref) {
    ASSERT_GT(ref.channels, 0);
    ASSERT_EQ(clip.channelCount, ref.channels);
    EXPECT_EQ(clip.sampleRate, ref.rate);
    EXPECT_EQ(clip.bitsPerSample, 16);
    ASSERT_EQ(clip.length, static_cast<int32_t>(ref.samples.size()) / ref.channels);
    for (int32_t f = 0; f < clip.length; ++f)
        for (int32_t c = 0; c < ref.channels; ++c)
            ASSERT_EQ(clip.channelData[c][f],
                      static_cast<float>(ref.samples[static_cast<size_t>(f) * ref.channels + c]) * (1.0f / 32767.0f))
                << "frame " << f << " channel " << c;
}

std::unique_ptr<NAudioSample> Read(const std::string& bytes) {
    auto clip = std::make_unique<NAudioSample>();
    BytesStream stream(bytes);
    clip->ReadMpeg(stream);
    return clip;
}

TEST(NAudioSampleMpeg, ConstantAndVariableBitRateFilesDecodeAsLibmpg123DecodesThem) {
    for (const char* name : {"mp3_cbr.mp3", "mp3_vbr.mp3", "mp3_mono.mp3"}) {
        SCOPED_TRACE(name);
        const std::string bytes = Fixture(name);
        ExpectSameAs(*Read(bytes), Decode(bytes));
    }
}

TEST(NAudioSampleMpeg, AVariableBitRateFileIsDecodedPastWhatItsFirstFrameSuggests) {
    // The fixture opens with loud frames: a buffer sized from the first frame's bit rate (play
    // time = bytes x 8 / bit rate, plus one second) would end before the stream does.
    const std::string bytes = Fixture("mp3_vbr.mp3");
    mp3dec::FrameHeader first;
    ASSERT_TRUE(mp3dec::ParseFrameHeader(reinterpret_cast<const uint8_t*>(bytes.data()), first));
    const int64_t estimatedFrames = (static_cast<int64_t>(bytes.size()) * 8 / first.bitRate + 1) * first.sampleRate;
    const auto clip = Read(bytes);
    EXPECT_GT(clip->length, estimatedFrames);
    EXPECT_GE(clip->length, 44100 + 11025);  // the whole source
}

std::string Id3(size_t bodySize) {
    std::string tag = "ID3\x03";
    tag += std::string("\0\0", 2);
    tag += static_cast<char>((bodySize >> 21) & 0x7F);
    tag += static_cast<char>((bodySize >> 14) & 0x7F);
    tag += static_cast<char>((bodySize >> 7) & 0x7F);
    tag += static_cast<char>(bodySize & 0x7F);
    return tag + std::string(bodySize, 'T');
}

std::string RiffWith(const std::string& chunks) {
    return "RIFF" + LE32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}

// An MPEG-1 program stream carrying the bytes as audio stream 0xC0 in packets of the given size,
// with a video packet and a padding packet in between and both packet-header forms.
std::string ProgramStream(const std::string& audio, size_t piece, int audioStream = 0xC0) {
    std::string out;
    const std::string pack("\x00\x00\x01\xBA\x21\x00\x01\x00\x01\x80\x00\x01", 12);
    auto packet = [&](int id, const std::string& header, const std::string& payload) {
        const size_t length = header.size() + payload.size();
        out += std::string("\x00\x00\x01", 3) + static_cast<char>(id) + static_cast<char>(length >> 8) +
               static_cast<char>(length & 0xFF) + header + payload;
    };
    for (size_t at = 0, n = 0; at < audio.size(); at += piece, ++n) {
        out += pack;
        if (n == 0) packet(0xBB, "", std::string(6, '\x80'));  // system header
        packet(0xE0, std::string("\x0F", 1), std::string(50, '\x00'));
        // MPEG-1 header with stuffing and a time stamp, or MPEG-2 header with 5 bytes of extras.
        const std::string header = n % 2 == 0 ? std::string("\xFF\xFF\x21\x00\x01\x00\x01", 7)
                                              : std::string("\x80\x80\x05\x21\x00\x01\x00\x01", 8);
        packet(audioStream, header, audio.substr(at, piece));
        packet(0xBE, "", std::string(20, '\xFF'));
    }
    return out + std::string("\x00\x00\x01\xB9", 4);
}

TEST(NAudioSampleMpeg, FramesAreFoundBehindTagsJunkAndContainers) {
    const std::string mp3 = Fixture("mp3_cbr.mp3");
    const Reference ref = Decode(mp3);
    const std::string noSync(1000, '\x55');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ID3v2 tag", Id3(300) + mp3},
        {"junk before the first frame", noSync + mp3},
        {"junk up to the limit", std::string(1024, '\x21') + mp3},
        {"RIFF data chunk", RiffWith("LIST" + LE32(3) + std::string("abc\0", 4) + "fmt " + LE32(4) + "UUUU" + "data" +
                                     LE32(static_cast<uint32_t>(mp3.size())) + mp3 + "tail")},
        {"INFO block", "INFO" + BE32(12) + std::string(12, 'i') + mp3},
        {"program stream", ProgramStream(mp3, 2000)},
        {"program stream, small packets", ProgramStream(mp3, 333)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAs(*Read(c.bytes), ref);
    }
}

TEST(NAudioSampleMpeg, GarbageAndBrokenContainersAreRefused) {
    const std::string mp3 = Fixture("mp3_cbr.mp3");
    std::string noise(5000, '\0');
    uint32_t x = 5;
    for (char& ch : noise) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>((x >> 16) & 0x7F);  // never a sync byte
    }
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "Error initializing MPEG decoder."},
        {"noise", noise, "Error initializing MPEG decoder."},
        {"junk beyond the limit", std::string(1025, '\x21') + mp3, "Error initializing MPEG decoder."},
        {"padding after the tag", Id3(100) + std::string(5, '\0') + mp3, "Error initializing MPEG decoder."},
        {"tag larger than the file", Id3(100).substr(0, 20), "Error initializing MPEG decoder."},
        {"reserved header fields", std::string("\xFF\xF9\x90\x00", 4) + noise, "Error initializing MPEG decoder."},
        {"RIFF without data", RiffWith("fmt " + LE32(4) + "UUUU"), "Invalid MPEG header in WAVe file."},
        {"RIFF chunk size negative", RiffWith("junk" + LE32(0xFFFFFFF0u) + "data" + LE32(4) + mp3),
         "Invalid MPEG header in WAVe file."},
        {"RIFF chunk cut", RiffWith("fmt " + LE32(400) + "UUUU"), "Invalid MPEG header in WAVe file."},
        {"INFO length negative", "INFO" + BE32(0x80000000u) + mp3, "Invalid MPEG header in WAVe file."},
        {"INFO length cut", "INFO", "Error initializing MPEG decoder."},
        {"INFO length cut after a byte", std::string("INFO\x01", 5), "Error initializing MPEG decoder."},
        {"program stream without audio", ProgramStream(mp3, 2000, 0xC1), "MPEG stream header error."},
        {"program stream cut", ProgramStream(mp3, 2000).substr(0, 14), "MPEG stream header error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytesStream stream(c.bytes);
        NAudioSample clip;
        ExpectFailure([&] { clip.ReadMpeg(stream); }, std::string("Invalid file contents. ") + c.message, 256);
    }
}

TEST(NAudioSampleMpeg, FreeFormatAndCutStreamsNeverFailSilently) {
    // A frame header of bit rate 0 (free format) once made the buffer size divide by zero.
    const std::string freeFormat = std::string("\xFF\xFB\x00\x00", 4) + std::string(3000, '\0');
    const std::string cut = Fixture("mp3_cbr.mp3").substr(0, 3000);
    for (const std::string* bytes : {&freeFormat, &cut}) {
        BytesStream stream(*bytes);
        NAudioSample clip;
        try {
            clip.ReadMpeg(stream);
            // What a cut stream yields is what libmpg123 yields for it.
            ExpectSameAs(clip, Decode(*bytes));
        } catch (const NException& e) {
            EXPECT_EQ(e.Code(), 256);
        }
    }
}

TEST(NAudioSampleMpeg, AStatedLengthIsBelievedOnlyWhenARealStreamCouldHaveIt) {
    // The fixture's first frame is an "Info" tag stating 21 frames; the decoder library used to
    // spend half a minute on a forged count of four billion before the first sample.
    const std::string mp3 = Fixture("mp3_cbr.mp3");
    const size_t countAt = 36 + 8;
    ASSERT_EQ(mp3.substr(36, 4), "Info");
    ASSERT_EQ(LoadBE32(reinterpret_cast<const uint8_t*>(mp3.data()) + countAt), 21u);
    const struct {
        uint32_t frames;
        bool believed;
    } cases[] = {{10, true},
                 {mp3dec::ampegdecoder::maxStatedFrames, true},
                 {mp3dec::ampegdecoder::maxStatedFrames + 1, false},
                 {0xFF005503u, false},
                 {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        std::string bytes = mp3;
        PutBE32(bytes, countAt, c.frames);
        ExpectSameAs(*Read(bytes), Decode(bytes, c.believed ? 0 : MPG123_IGNORE_STREAMLENGTH));
    }
    // Believed, the short count ends the output early; not believed, the data decides.
    std::string shortened = mp3;
    PutBE32(shortened, countAt, 10);
    EXPECT_LT(Decode(shortened).samples.size(), Decode(mp3, MPG123_IGNORE_STREAMLENGTH).samples.size());
}

TEST(Mp3DecStatedLength, OnlyAFrameCountBeyondTheLimitIsImplausible) {
    const auto tag = [](const char* name, uint32_t flags, uint32_t frames) {
        return std::string(name, 4) + BE32(flags) + BE32(frames);
    };
    const uint32_t over = mp3dec::ampegdecoder::maxStatedFrames + 1;
    const struct {
        const char* name;
        std::string bytes;
        bool implausible;
    } cases[] = {
        {"Xing over the limit", tag("Xing", 1, over), true},
        {"Info over the limit, other flags set", "junk" + tag("Info", 0xF, over) + "more", true},
        {"at the limit", tag("Info", 1, mp3dec::ampegdecoder::maxStatedFrames), false},
        {"no frame count flagged", tag("Info", 0xE, over), false},
        {"tag cut before its last byte", tag("Xing", 1, over).substr(0, 11), false},
        {"other name", tag("Infx", 1, over), false},
        {"second tag over the limit", tag("Info", 1, 5) + tag("Xing", 1, over), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mp3dec::StatesImplausibleLength(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.implausible)
            << c.name;
    }
}

TEST(Mp3DecFrameHeader, ReadsVersionLayerRateAndChannelMode) {
    struct Case {
        uint8_t bytes[4];
        bool ok;
        int32_t version, layer, rate, bitRate;
        bool stereo;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x90, 0x00}, true, 1, 3, 44100, 128000, true},
        {{0xFF, 0xFB, 0x94, 0xC0}, true, 1, 3, 48000, 128000, false},
        {{0xFF, 0xFD, 0xE8, 0x40}, true, 1, 2, 32000, 384000, true},
        {{0xFF, 0xFF, 0x10, 0x00}, true, 1, 1, 44100, 32000, true},
        {{0xFF, 0xF3, 0x40, 0xC0}, true, 2, 3, 22050, 32000, false},
        {{0xFF, 0xE3, 0x88, 0x00}, true, 25, 3, 8000, 64000, true},
        {{0xFF, 0xFB, 0x00, 0x00}, true, 1, 3, 44100, 0, true},  // free format
        {{0xFF, 0xEB, 0x90, 0x00}, false},                       // reserved version
        {{0xFF, 0xF9, 0x90, 0x00}, false},                       // reserved layer
        {{0xFF, 0xFB, 0xF0, 0x00}, false},                       // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x00}, false},                       // reserved sampling rate
        {{0xFE, 0xFB, 0x90, 0x00}, false},                       // no sync
    };
    for (const Case& c : cases) {
        mp3dec::FrameHeader h;
        ASSERT_EQ(mp3dec::ParseFrameHeader(c.bytes, h), c.ok) << std::hex << int(c.bytes[1]) << int(c.bytes[2]);
        if (!c.ok) continue;
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.layer, c.layer);
        EXPECT_EQ(h.sampleRate, c.rate);
        EXPECT_EQ(h.bitRate, c.bitRate);
        EXPECT_EQ(h.stereo, c.stereo);
    }
}

}  // namespace
