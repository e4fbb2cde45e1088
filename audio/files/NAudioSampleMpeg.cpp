// The MPEG audio reader of NAudioSample: finds where the frames start (bare, after an ID3v2 tag,
// inside a RIFF WAVE "data" chunk or an MPEG program stream) and decodes the whole stream.

#include <cstdint>
#include <cstring>

#include "audio/files/Mp3DecKit.h"
#include "audio/files/NAudioBytes.h"
#include "audio/files/NAudioSample.h"
#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"

namespace mp3dec {

// The decoder kit's view of an NStream (not owned): readable, not seekable, peeking by reading and
// seeking back.
class binfileNStream : public binfile {
public:
    explicit binfileNStream(NStream& stream) : stream_(stream) { openmode(true, false, stream.GetSize()); }

protected:
    int32_t rawclose() override { return 0; }
    // Also known as binfileNStream::ReadBytes.
    int32_t rawread(void* buffer, int32_t count) override { return stream_.Read(buffer, count); }
    // Also known as binfileNStream::PeekBytes.
    int32_t rawpeek(void* buffer, int32_t count) override {
        const int32_t n = stream_.Read(buffer, count);
        if (n > 0) stream_.Seek(-n, NStream::FromCurrent);
        return n;
    }
    int32_t rawwrite(const void*, int32_t) override { return 0; }
    // Also known as binfileNStream::SeekTo.
    int64_t rawseek(int64_t position) override {
        stream_.Seek(position, NStream::FromStart);
        return stream_.GetPosition();
    }

private:
    NStream& stream_;
};

}  // namespace mp3dec

namespace {

using mp3dec::binfile;

// Decoded output is collected in a memory stream whose size is a 32-bit count of bytes: longer
// streams are refused rather than wrapped.
constexpr int32_t maxDecodedBytes = 0x40000000;

// Skips RIFF chunks up to "data" and opens the window on its body.
void OpenWaveData(binfile& file, mp3dec::abinfile& window) {
    file.skip(12);
    for (;;) {
        uint8_t chunk[8];
        if (file.read(chunk, 8) < 8) ThrowInvalidAudioFile("Invalid MPEG header in WAVe file.");
        const int32_t size = LoadLE32(chunk + 4);
        if (size < 0) ThrowInvalidAudioFile("Invalid MPEG header in WAVe file.");
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!window.open(file, file.tell(), size)) ThrowInvalidAudioFile("Invalid MPEG header in WAVe file.");
            return;
        }
        if (file.skip(static_cast<int64_t>(size) + (size & 1)) < static_cast<int64_t>(size) + (size & 1)) {
            ThrowInvalidAudioFile("Invalid MPEG header in WAVe file.");
        }
    }
}

int32_t PeekSync(binfile& file) {
    uint8_t two[2];
    if (file.peek(two, 2) < 2) return -1;
    return (two[0] << 8) | two[1];
}

}  // namespace

void NAudioSample::ReadMpeg(NStream& stream) {
    mp3dec::binfileNStream file(stream);
    mp3dec::mpegsplitstream split;
    mp3dec::abinfile window;
    binfile* source = &file;

    uint8_t head[4] = {};
    const int32_t headBytes = file.peek(head, 4);
    if (headBytes == 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA) {
        if (!split.open(file, 0xC0)) ThrowInvalidAudioFile("MPEG stream header error.");
        source = &split;
    } else if (headBytes == 4 && std::memcmp(head, "RIFF", 4) == 0) {
        OpenWaveData(file, window);
        source = &window;
    } else if (headBytes == 4 && std::memcmp(head, "INFO", 4) == 0) {
        uint8_t info[8] = {};  // a file cut inside the length reads as length 0, not as stack bytes
        file.read(info, 8);
        const int32_t size = static_cast<int32_t>(LoadBE32(info + 4));
        if (size < 0) ThrowInvalidAudioFile("Invalid MPEG header in WAVe file.");
        file.skip(size);
    } else if (headBytes >= 3 && std::memcmp(head, "ID3", 3) == 0) {
        uint8_t tag[10] = {};
        file.read(tag, 10);
        // The tag size is stored in four 7-bit digits.
        file.skip((int64_t{tag[6]} << 21) + (int64_t{tag[7]} << 14) + (int64_t{tag[8]} << 7) + tag[9]);
    } else if (PeekSync(file) < 0xFFF0) {
        for (int32_t skipped = 0; skipped < 1024; ++skipped) {
            const int32_t sync = PeekSync(file);
            if (sync < 0 || (sync >= 0xFFF0 && sync <= 0xFFFE)) break;
            file.skip(1);
        }
    }

    int32_t rate = 0;
    bool stereo = false;
    int32_t bitRate = 0;
    if (!mp3dec::ampegdecoder::getheader(*source, rate, stereo, bitRate)) {
        ThrowInvalidAudioFile("Error initializing MPEG decoder.");
    }
    sampleRate = rate;
    mp3dec::ampegdecoder decoder;
    if (decoder.open(*source, rate, stereo, 1, 0, 0) != 0) ThrowInvalidAudioFile("Error decompressing MPEG stream.");
    sampleRate = rate;
    const int32_t channels = stereo ? 2 : 1;
    bitsPerSample = 16;

    // The whole stream, however its bit rate varies: a buffer sized from the first frame's bit rate
    // would cut a variable-bit-rate file short whenever that frame is above the average (and a
    // free-format bit rate of 0 would divide by zero).
    NMemoryStream decoded;
    uint8_t block[65536];
    for (;;) {
        const int32_t n = decoder.read(block, sizeof(block));
        if (n < 0) ThrowInvalidAudioFile("Error decompressing MPEG stream.");
        if (decoded.GetSize() + n > maxDecodedBytes) ThrowInvalidAudioFile("The audio stream is too long.");
        decoded.Write(block, n);
        if (n < static_cast<int32_t>(sizeof(block))) break;
    }
    const int32_t size = static_cast<int32_t>(decoded.GetSize());
    const NDataBlock* bytes = decoded.Block();
    ConvertFromInterleaved(size > 0 ? bytes->data : block, size, 16, channels, true);
    decoder.close();
    source->close();
    file.close();
}
