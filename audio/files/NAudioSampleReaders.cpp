// The WAVE, AIFF and NAF readers of NAudioSample.
//
// Files come from anywhere: every count and size in a header is checked before it sizes a buffer
// or a loop, and sample data the file does not hold is refused before memory is set aside for it.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "audio/files/NAudioBytes.h"
#include "audio/files/NAudioConvert.h"
#include "audio/files/NAudioSample.h"
#include "audio/files/NAudioStreamRead.h"
#include "core/NException.h"
#include "streams/NStream.h"

namespace {

bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

bool IsSupportedChannelCount(int32_t channels) { return channels >= 1 && channels <= NAudioSample::MaxChannels; }

// A fixed-size AIFF field: a short read is a stream error.
void ReadExact(NStream& stream, void* buffer, int32_t count) {
    if (ReadFully(stream, buffer, count) < count) NStream::ThrowReadError();
}

uint8_t* AllocateBytes(int64_t count) {
    uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(std::max<int64_t>(count, 1))];
    if (bytes == nullptr) NThrowOutOfMemory();
    return bytes;
}

}  // namespace

// ---- NAF ------------------------------------------------------------------------------------------

void NAudioSample::ReadNaf(NStream& stream) {
    FreeChannels();
    uint8_t header[60];
    if (ReadFully(stream, header, 60) < 60) ThrowInvalidAudioFile("No NAF header found.");
    const int32_t rate = LoadLE32(header + 36);
    const int32_t channels = LoadLE32(header + 40);
    const int32_t frames = LoadLE32(header + 44);
    float peak;
    std::memcpy(&peak, header + 48, 4);
    if (!IsTag(header, "NAF1") || channels <= 0 || channels > MaxChannels || frames <= 0 || rate <= 0) {
        ThrowInvalidAudioFile("Invalid NAF header.");
    }
    // Refuse what the file cannot hold before a length from its header sizes the buffers.
    const int64_t dataBytes = static_cast<int64_t>(channels) * frames * 4;
    if (RemainingBytes(stream) < dataBytes) ThrowInvalidAudioFile("Could not load samples.");

    sampleRate = rate;
    peakLevel = peak;
    bitsPerSample = 32;
    AllocateChannels(channels, frames);
    const double scale = static_cast<double>(peak) / 2147483647.0;
    for (int32_t c = 0; c < channels; ++c) {
        float* out = channelData[c];
        for (int32_t f = 0; f < frames; ++f) {
            uint8_t sample[4];
            if (stream.Read(sample, 4) < 4) ThrowInvalidAudioFile("Could not load samples.");
            out[f] = static_cast<float>(static_cast<double>(LoadLE32(sample)) * scale);
        }
    }
}

// ---- WAVE -----------------------------------------------------------------------------------------

void NAudioSample::ReadWave(NStream& stream) {
    FreeChannels();
    WaveReadState state;
    ReadWaveHeader(state, stream);
    bitsPerSample = state.bitsPerSample;
    isFloatSource = state.isFloat;
    const int32_t bits = state.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw NException(NString(), NString("Invalid source bitrate."), 0);
    }
    if (!IsSupportedChannelCount(state.channels)) ThrowInvalidAudioFile("Invalid channel count.");
    // The rate is kept as the file states it, 0 included: a clip plays by its samples and length,
    // and nothing divides by its rate.

    const int32_t frames = state.dataSize / (bits / 8 * state.channels);
    if (state.channels != channelCount || state.sampleRate != sampleRate || frames != length) {
        // Sample data the file does not hold is refused before a size from its header is allocated.
        if (RemainingBytes(stream) < static_cast<int64_t>(frames) * state.channels * (bits / 8)) {
            ThrowInvalidAudioFile("Could not load WAV samples.");
        }
        sampleRate = state.sampleRate;
        AllocateChannels(state.channels, frames);
    }
    ReadWaveSamples(state);
}

void NAudioSample::ReadWaveHeader(WaveReadState& state, NStream& stream) {
    state.stream = &stream;
    uint8_t header[12];
    if (ReadFully(stream, header, 12) < 12) ThrowInvalidAudioFile("No WAVe header found.");
    if (!IsTag(header, "RIFF")) ThrowInvalidAudioFile("The stream is not a RIFF standard file.");
    if (!IsTag(header + 8, "WAVE")) ThrowInvalidAudioFile("Note a WAVe file.");
    for (;;) {
        uint8_t id[4];
        if (ReadFully(stream, id, 4) < 4) ThrowInvalidAudioFile("No chunk identifier found.");
        if (IsTag(id, "fmt ")) {
            uint8_t format[20];
            if (ReadFully(stream, format, 20) < 20) ThrowInvalidAudioFile("No format chunk found.");
            const int32_t size = LoadLE32(format);
            // A shorter body would move the scan backwards.
            if (size < 16) ThrowInvalidAudioFile("Invalid chunk length.");
            const int32_t tag = static_cast<uint16_t>(LoadLE16(format + 4));
            if (tag == 1) {
                state.formatKind = 0;
            } else if (tag == 3) {
                state.formatKind = 1;
            } else {
                ThrowInvalidAudioFile("Invalid WAVe file format tag contents.");
            }
            state.channels = LoadLE16(format + 6);
            state.sampleRate = LoadLE32(format + 8);
            state.bitsPerSample = LoadLE16(format + 18);
            state.isFloat = state.formatKind == 1;
            state.formatSeen = true;
            SkipBytes(stream, static_cast<int64_t>(size) - 16 + (size & 1));
        } else if (IsTag(id, "data")) {
            uint8_t sizeBytes[4];
            if (ReadFully(stream, sizeBytes, 4) < 4) ThrowInvalidAudioFile("No data chunk length found.");
            const int32_t size = LoadLE32(sizeBytes);
            if (size <= 0) ThrowInvalidAudioFile("Invalid data chunk length.");
            // Without a format chunk there is no channel count or depth to read the data by.
            if (!state.formatSeen) ThrowInvalidAudioFile("No format chunk found.");
            state.dataSize = size;
            state.remaining = size;
            return;
        } else {
            uint8_t sizeBytes[4];
            if (ReadFully(stream, sizeBytes, 4) < 4) ThrowInvalidAudioFile("No unknown chunk length found.");
            const int32_t size = LoadLE32(sizeBytes);
            // A negative size would move the scan backwards, possibly for ever.
            if (size < 0) ThrowInvalidAudioFile("Invalid chunk length.");
            SkipBytes(stream, (static_cast<int64_t>(size) + 1) / 2 * 2);
        }
    }
}

void NAudioSample::ReadWaveSamples(WaveReadState& state) {
    NStream& stream = *state.stream;
    const int32_t bytesPerSample = state.bitsPerSample / 8;
    const int64_t wanted = static_cast<int64_t>(length) * state.channels * bytesPerSample;
    const int32_t byteCount = static_cast<int32_t>(std::min<int64_t>(state.dataSize, wanted));
    auto readAll = [&](void* buffer, int32_t count) {
        if (ReadFully(stream, buffer, count) < count) ThrowInvalidAudioFile("Could not load WAV samples.");
        state.remaining -= count;
    };
    if (state.isFloat && state.bitsPerSample == 32 && state.channels == 1) {
        readAll(channelData[0], byteCount);
    } else if (state.isFloat && state.bitsPerSample == 32 && state.channels == 2) {
        uint8_t block[4096];
        for (int32_t f = 0; f < length;) {
            const int32_t count = std::min<int32_t>(length - f, 512);
            readAll(block, count * 8);
            NAudioSample::DeinterleavePairs(channelData[0] + f, channelData[1] + f, block, count * 2);
            f += count;
        }
    } else {
        state.scratch = AllocateBytes(byteCount);
        readAll(state.scratch, byteCount);
        ConvertFromInterleaved(state.scratch, byteCount, state.bitsPerSample, state.channels, state.isFloat);
        delete[] state.scratch;
        state.scratch = nullptr;
    }
}

// ---- AIFF -----------------------------------------------------------------------------------------

void NAudioSample::ReadAiff(NStream& stream) {
    FreeChannels();
    uint8_t form[12];
    ReadExact(stream, form, 4);
    if (!IsTag(form, "FORM")) ThrowInvalidAudioFile("The stream is not an AIFF standard file.");
    ReadExact(stream, form + 4, 8);
    if (!IsTag(form + 8, "AIFF")) ThrowInvalidAudioFile("The stream is not an AIFF standard file.");
    for (;;) {
        uint8_t chunk[8];
        ReadExact(stream, chunk, 8);
        const int64_t size = LoadBE32(chunk + 4);
        if (IsTag(chunk, "COMM")) {
            // A shorter body would move the scan backwards.
            if (size < 18) ThrowInvalidAudioFile("Invalid chunk length.");
            uint8_t comm[18];
            ReadExact(stream, comm, 18);
            const int32_t channels = LoadBE16(comm);
            if (!IsSupportedChannelCount(channels)) ThrowInvalidAudioFile("Invalid channel count.");
            int32_t rate = 0;
            // A rate of 0 reads as 0, as in the WAVE reader; a value that is no number or lies
            // beyond the integer range (infinity included) cannot be rounded into one.
            if (!RoundSampleRate(DecodeExtendedFloat80(comm + 8), rate)) ThrowInvalidAudioFile("Invalid sample rate.");
            channelCount = channels;
            bitsPerSample = LoadBE16(comm + 6);
            isFloatSource = false;
            sampleRate = rate;
            SkipBytes(stream, size - 18);
        } else if (IsTag(chunk, "SSND")) {
            uint8_t ssnd[8];
            ReadExact(stream, ssnd, 8);
            const int64_t offset = LoadBE32(ssnd);
            const int64_t n = size - offset - 8;
            if (n < 0) ThrowInvalidAudioFile("Could not load AIFF samples.");
            SkipBytes(stream, offset);
            // Sample data the file does not hold is refused before its announced size is allocated,
            // and before the depth is looked at: a short file is short whatever its depth.
            if (n > std::numeric_limits<int32_t>::max() || RemainingBytes(stream) < n) {
                ThrowInvalidAudioFile("Could not load AIFF samples.");
            }
            const int32_t bits = bitsPerSample;
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
                throw NException(NString(), NString("Invalid source bitrate."), 0);
            }
            const int32_t count = static_cast<int32_t>(n);
            struct Buffer {
                uint8_t* bytes;
                ~Buffer() { delete[] bytes; }
            } buffer{AllocateBytes(count)};
            if (ReadFully(stream, buffer.bytes, count) < count) ThrowInvalidAudioFile("Could not load AIFF samples.");
            uint8_t* p = buffer.bytes;
            SwapSampleBytes(p, count, bits / 8);
            if (bits == 8) {
                // AIFF's 8-bit points are signed: the WAVE rule (unsigned, offset 127) would shift
                // every sample by half the range.
                AllocateChannels(channelCount, count / channelCount);
                for (int32_t f = 0; f < length; ++f) {
                    for (int32_t c = 0; c < channelCount; ++c) {
                        const int8_t s = static_cast<int8_t>(p[static_cast<size_t>(f) * channelCount + c]);
                        channelData[c][f] = static_cast<float>(s) * (1.0f / 127.0f);
                    }
                }
            } else {
                ConvertFromInterleaved(p, count, bits, channelCount, false);
            }
            return;
        } else {
            SkipBytes(stream, (size + 1) / 2 * 2);
        }
    }
}
