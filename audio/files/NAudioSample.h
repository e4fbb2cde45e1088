#pragma once
// NAudioSample: an in-memory audio clip of up to 8 channels of 32-bit floats, filled from an audio
// file (WAV, AIFF, NAF, FLAC, MPEG audio) and read by a signal generator as its custom wave.
//
// Every channel is one heap block of length + 2 floats: a zero guard sample, the samples, a zero
// guard sample; channelData[i] points at the first sample. The clip keeps the source's sample
// rate (there is no resampling). One thread at a time; no lock.
//
// Failures are NException with an empty context. Readers report a bad file with code 256 and the
// message "Invalid file contents. " followed by the reason; the loader's own errors use code 0.
// A clip whose load failed may hold header fields and partly filled buffers: discard it.

#include <cstdint>

#include "core/containers/NSystemDataTable.h"
#include "core/text/NString.h"

class NStream;

class NAudioSample {
public:
    static constexpr int32_t MaxChannels = 8;

    // No buffers, length 0, 44100 Hz, 1 channel, peak 0, 16 bits, float source.
    NAudioSample() noexcept = default;
    NAudioSample(const NAudioSample&) = delete;
    NAudioSample& operator=(const NAudioSample&) = delete;
    // Frees every channel block.
    ~NAudioSample();

    // Frees the blocks of channels 0 .. channelCount-1, clears all 16 pointers and sets length to
    // 0; the other fields keep their values.
    void FreeChannels() noexcept;
    // Same channel count and length as held: nothing changes (the samples stay). Otherwise the old
    // blocks are freed and one uninitialised block (with its two zero guards) is made per channel.
    // Throws "Invalid channel count." (code 0) for channels outside 1..8 or frames below 0, and
    // "Out of memory." when a block cannot be had; the clip is then left without buffers.
    void AllocateChannels(int32_t channels, int32_t frames);
    // When channel count, rate or frame count differ from the clip's: frees the blocks, sets the
    // rate and allocates (AllocateChannels). With clear, zero-fills length samples of every channel
    // afterwards, reallocated or not.
    void AllocateWithRate(int32_t channels, int32_t sampleRate, int32_t frames, bool clear);
    // Sizes the clip to byteCount / (bytes per sample x channels) frames (an incomplete last frame
    // is dropped) and fills every channel from interleaved little-endian frames: 8-bit unsigned,
    // 16- and 24-bit signed, 32-bit signed or (isFloat) IEEE single. A depth other than 8, 16, 24
    // or 32 throws "Invalid source bitrate." (code 0) before anything changes; a channel count
    // outside 1..8 throws as AllocateChannels does.
    void ConvertFromInterleaved(const uint8_t* data, int32_t byteCount, int32_t bitsPerSample, int32_t channels,
                                bool isFloat);
    // Reverses the byte order of every whole sample of a block in place (2, 3 or 4 bytes per
    // sample; any other size changes nothing). A trailing partial sample stays as it is.
    static void SwapSampleBytes(uint8_t* bytes, int32_t byteCount, int32_t bytesPerSample) noexcept;
    // Copies word 2i of source to first[i] and word 2i + 1 to second[i], for i below words / 2
    // (bit patterns unchanged: 32-bit float data is split into its two channels).
    // Also known as DeinterleaveStereo32.
    static void DeinterleavePairs(float* first, float* second, const void* source, int32_t words) noexcept;

    // Loads a file by its extension: "mp3", "flac", "wav", "aif..." (aif, aiff, aifc, ...) or
    // "naf", compared without regard to case; the chosen reader's error passes unchanged. Any other
    // extension: the WAVE, AIFF, NAF, FLAC and MPEG readers are tried in turn, each on a freshly
    // opened file, and "Unknown audio format {0}." (code 0, {0} the path) follows when all fail.
    // A clip of length 0 afterwards gives "Empty audio file." (code 0).
    void LoadFile(const NString& path);
    // Open the path for reading (failure: code 257 "File \"{0}\" could not be open. Make sure it
    // exists."), run the matching reader and close the file, also when the reader throws.
    void LoadWaveFile(const NString& path);
    void LoadAiffFile(const NString& path);
    void LoadNafFile(const NString& path);
    void LoadFlacFile(const NString& path);
    void LoadMpegFile(const NString& path);

    // The readers, each on a stream positioned at the start of the file. The WAVE, AIFF and NAF
    // readers free the clip's buffers first; the FLAC and MPEG readers reallocate only when the
    // decoded shape differs, so a failure there leaves what the clip held.
    void ReadWave(NStream& stream);
    void ReadAiff(NStream& stream);
    void ReadNaf(NStream& stream);
    void ReadFlac(NStream& stream);
    void ReadMpeg(NStream& stream);

    float* channelData[MaxChannels] = {};    // first sample of each channel, null without a buffer
    float* channelBlocks[MaxChannels] = {};  // start of each channel's block (the front guard)
    int32_t length = 0;                      // sample frames in every channel
    int32_t sampleRate = 44100;              // frames per second, as the file states it
    int32_t channelCount = 1;                // channels in use, 1..8
    float peakLevel = 0.0f;                  // the scale a NAF file states; other readers leave it
    int32_t bitsPerSample = 16;              // depth of the source data (16 for decoded MPEG audio)
    bool isFloatSource = true;               // the source samples were IEEE floats
    NString name;                            // the clip's name (the readers leave it)
    // Objects other parts attach to the clip under a key, as to images; released (owned ones
    // deleted) before the name when the clip goes.
    NSystemDataTable<8> cachedObjects;

    // The WAVE reader's progress through one file.
    struct WaveReadState {
        WaveReadState() = default;
        WaveReadState(const WaveReadState&) = delete;
        WaveReadState& operator=(const WaveReadState&) = delete;
        ~WaveReadState();
        int32_t formatKind = 0;     // 0 integer PCM, 1 IEEE float
        NStream* stream = nullptr;  // not owned
        int32_t channels = 0;
        int32_t bitsPerSample = 0;
        int32_t dataSize = 0;   // bytes of the data chunk
        int32_t remaining = 0;  // data bytes not read yet
        int32_t sampleRate = 0;
        uint8_t* scratch = nullptr;  // owned; freed with the state
        bool isFloat = false;
        bool formatSeen = false;  // a "fmt " chunk came before the data
    };

private:
    void ReadWaveHeader(WaveReadState& state, NStream& stream);
    void ReadWaveSamples(WaveReadState& state);
};

// "Invalid file contents. " + reason, both translated, code 256, empty context.
[[noreturn]] void ThrowInvalidAudioFile(const char* reason);
