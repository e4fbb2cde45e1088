#include "audio/files/NAudioSample.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "audio/files/NAudioBytes.h"
#include "audio/files/NAudioConvert.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "streams/NStdFileStream.h"
#include "vector/basic/VecBasic.h"

namespace {

// The single-precision scales of the integer depths; 32-bit data of one channel uses the constant
// one step above 2^-31, data of several channels 1/2147483520 in double precision.
const float scale8 = 1.0f / 127.0f;
const float scale16 = 1.0f / 32767.0f;
const float scale24 = 1.0f / 8388607.0f;
const float scale32Mono = std::bit_cast<float>(0x30000001u);
const double scale32Multi = 4.656613150633165e-10;

[[noreturn]] void ThrowInvalidBitrate() { throw NException(NString(), NString("Invalid source bitrate."), 0); }

}  // namespace

void ThrowInvalidAudioFile(const char* reason) {
    throw NException(
        NString(),
        TranslateText(NString("Invalid file contents. "), NString()) + TranslateText(NString(reason), NString()),
        NException::StreamFailure);
}

NAudioSample::~NAudioSample() { FreeChannels(); }

// The reader's clean-up path. Also known as ReleaseDataBlock.
NAudioSample::WaveReadState::~WaveReadState() { delete[] scratch; }

void NAudioSample::FreeChannels() noexcept {
    // Every entry, not only the first channelCount: the count is a plain field a reader may have
    // changed before its buffers were made.
    for (int32_t i = 0; i < MaxChannels; ++i) {
        ::operator delete(channelBlocks[i] != nullptr ? channelBlocks[i] : channelData[i]);
        channelBlocks[i] = nullptr;
        channelData[i] = nullptr;
    }
    length = 0;
}

void NAudioSample::AllocateChannels(int32_t channels, int32_t frames) {
    // The same shape is kept only while its buffers exist: a clip with a channel count but no buffers
    // (a byte count below one frame) would break the rule that its first channelCount entries are set.
    if (channels == channelCount && frames == length && channelBlocks[0] != nullptr) return;
    if (channels < 1 || channels > MaxChannels || frames < 0) {
        throw NException(NString(), NString("Invalid channel count."), 0);
    }
    FreeChannels();
    length = frames;
    channelCount = channels;
    // In a 32-bit process the block size of a length near 2^30 or above would wrap to a small block.
    constexpr uint64_t maxFrames = SIZE_MAX / sizeof(float) - 2;
    const bool addressable = static_cast<uint64_t>(frames) <= maxFrames;
    const size_t bytes = addressable ? (static_cast<size_t>(frames) + 2) * sizeof(float) : 0;
    for (int32_t i = 0; i < channels; ++i) {
        float* block = addressable ? static_cast<float*>(::operator new(bytes, std::nothrow)) : nullptr;
        if (block == nullptr) {
            FreeChannels();
            NThrowOutOfMemory();
        }
        block[0] = 0.0f;
        block[static_cast<size_t>(frames) + 1] = 0.0f;
        channelBlocks[i] = block;
        channelData[i] = block + 1;
    }
}

void NAudioSample::AllocateWithRate(int32_t channels, int32_t rate, int32_t frames, bool clear) {
    if (channels != channelCount || rate != sampleRate || frames != length || channelBlocks[0] == nullptr) {
        FreeChannels();
        sampleRate = rate;
        AllocateChannels(channels, frames);
    }
    if (clear && length > 0) {
        for (int32_t c = 0; c < channelCount; ++c) VecAssertDone(VecZeroF32(channelData[c], length));
    }
}

void NAudioSample::DeinterleavePairs(float* first, float* second, const void* source, int32_t words) noexcept {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    const int32_t pairs = words / 2;
    auto pair = [&](int32_t i) {
        std::memcpy(&first[i], bytes + 8 * static_cast<int64_t>(i), 4);
        std::memcpy(&second[i], bytes + 8 * static_cast<int64_t>(i) + 4, 4);
    };
    // Four pairs at a time, then the rest one by one.
    int32_t i = 0;
    for (; i + 4 <= pairs; i += 4) {
        pair(i);
        pair(i + 1);
        pair(i + 2);
        pair(i + 3);
    }
    for (; i < pairs; ++i) pair(i);
}

void NAudioSample::SwapSampleBytes(uint8_t* bytes, int32_t byteCount, int32_t bytesPerSample) noexcept {
    if (bytes == nullptr || bytesPerSample < 2 || bytesPerSample > 4) return;
    for (int32_t i = 0; i <= byteCount - bytesPerSample; i += bytesPerSample) {
        std::reverse(bytes + i, bytes + i + bytesPerSample);
    }
}

void NAudioSample::ConvertFromInterleaved(const uint8_t* data, int32_t byteCount, int32_t bits, int32_t channels,
                                          bool isFloat) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) ThrowInvalidBitrate();
    const int32_t bytesPerSample = bits / 8;
    // A count outside 1..8 is refused by AllocateChannels; the frame size must not overflow first.
    const int32_t frames = channels > 0 && channels <= MaxChannels ? byteCount / (bytesPerSample * channels) : 0;
    AllocateChannels(channels, frames < 0 ? 0 : frames);
    if (length < 1) return;

    // The vector paths read the bytes as arrays of 16-bit, 32-bit or float values: through a misaligned
    // pointer that is undefined behaviour, so such data takes the byte-wise loops (same values).
    const bool aligned = reinterpret_cast<uintptr_t>(data) % 4 == 0;
    if (bits == 16 && channels == 1 && aligned) {
        VecAssertDone(VecConvertS16ToF32(reinterpret_cast<const int16_t*>(data), channelData[0], length));
        VecAssertDone(VecMulConstInPlaceF32(scale16, channelData[0], length));
        return;
    }
    if (bits == 32 && channels == 1 && aligned && !isFloat) {
        ConvertS32ToF32Scaled(channelData[0], reinterpret_cast<const int32_t*>(data), length, scale32Mono);
        return;
    }
    if (bits == 32 && isFloat && channels == 1) {
        if (aligned)
            VecAssertDone(VecCopyF32(reinterpret_cast<const float*>(data), channelData[0], length));
        else
            std::memcpy(channelData[0], data, static_cast<size_t>(length) * 4);
        return;
    }
    if (bits == 32 && isFloat && channels == 2) {
        DeinterleavePairs(channelData[0], channelData[1], data, length * 2);
        return;
    }
    const size_t frameBytes = static_cast<size_t>(bytesPerSample) * static_cast<size_t>(channels);
    const auto convert = [&](const uint8_t* p) {
        switch (bits) {
        case 8: return static_cast<float>(static_cast<int32_t>(p[0]) - 127) * scale8;
        case 16: return static_cast<float>(LoadLE16(p)) * scale16;
        case 24: return static_cast<float>(LoadLE24(p)) * scale24;
        default:
            if (isFloat) {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
            if (channels == 1) return static_cast<float>(LoadLE32(p)) * scale32Mono;
            return static_cast<float>(static_cast<double>(LoadLE32(p)) * scale32Multi);
        }
    };
    for (int32_t f = 0; f < length; ++f) {
        const uint8_t* frame = data + static_cast<size_t>(f) * frameBytes;
        const auto at = [&](int32_t c) { return frame + static_cast<size_t>(c) * static_cast<size_t>(bytesPerSample); };
        // Four channels at a time, then the rest one by one.
        int32_t c = 0;
        for (; c + 4 <= channels; c += 4) {
            channelData[c][f] = convert(at(c));
            channelData[c + 1][f] = convert(at(c + 1));
            channelData[c + 2][f] = convert(at(c + 2));
            channelData[c + 3][f] = convert(at(c + 3));
        }
        for (; c < channels; ++c) channelData[c][f] = convert(at(c));
    }
}

void NAudioSample::LoadFile(const NString& path) {
    using Loader = void (NAudioSample::*)(const NString&);
    const NString ext = NFile::GetExtension(path);
    auto is = [&](const char* name, int32_t count) {
        return NString::CompareNoCase(ext, 0, NString(name), 0, count) == 0;
    };
    Loader chosen = nullptr;
    if (is("mp3", NString::WholeText)) {
        chosen = &NAudioSample::LoadMpegFile;
    } else if (is("flac", NString::WholeText)) {
        chosen = &NAudioSample::LoadFlacFile;
    } else if (is("wav", NString::WholeText)) {
        chosen = &NAudioSample::LoadWaveFile;
    } else if (is("aif", 3)) {
        chosen = &NAudioSample::LoadAiffFile;
    } else if (is("naf", NString::WholeText)) {
        chosen = &NAudioSample::LoadNafFile;
    }
    if (chosen != nullptr) {
        (this->*chosen)(path);
    } else {
        static const Loader trial[] = {&NAudioSample::LoadWaveFile, &NAudioSample::LoadAiffFile,
                                       &NAudioSample::LoadNafFile, &NAudioSample::LoadFlacFile,
                                       &NAudioSample::LoadMpegFile};
        bool loaded = false;
        for (Loader loader : trial) {
            try {
                (this->*loader)(path);
                loaded = true;
                break;
            } catch (const NException&) {
            }
        }
        if (!loaded) {
            NFormatter formatter(TranslateText(NString("Unknown audio format {0}."), NString()));
            formatter.AddString(path);
            throw NException(NString(), formatter.GetResult(), 0);
        }
    }
    if (length < 1) throw NException(NString(), NString("Empty audio file."), 0);
}

void NAudioSample::LoadWaveFile(const NString& path) {
    NStdFileStream stream(path, NStdFileStream::OpenRead);
    ReadWave(stream);
}

void NAudioSample::LoadAiffFile(const NString& path) {
    NStdFileStream stream(path, NStdFileStream::OpenRead);
    ReadAiff(stream);
}

void NAudioSample::LoadNafFile(const NString& path) {
    NStdFileStream stream(path, NStdFileStream::OpenRead);
    ReadNaf(stream);
}

void NAudioSample::LoadFlacFile(const NString& path) {
    NStdFileStream stream(path, NStdFileStream::OpenRead);
    ReadFlac(stream);
}

void NAudioSample::LoadMpegFile(const NString& path) {
    NStdFileStream stream(path, NStdFileStream::OpenRead);
    ReadMpeg(stream);
}
