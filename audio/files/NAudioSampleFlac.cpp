// The FLAC reader of NAudioSample, on libFLAC's stream decoder.

#include <FLAC/stream_decoder.h>

#include <bit>
#include <cstdint>
#include <exception>

#include "audio/files/NAudioConvert.h"
#include "audio/files/NAudioSample.h"
#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"

namespace {

// Decoded samples of one channel are collected as 32-bit integers in a memory stream, whose size
// is a 32-bit count of bytes: longer streams are refused rather than wrapped.
constexpr int64_t maxChannelBytes = 0x40000000;

struct FlacClientData {
    NStream* stream = nullptr;
    NMemoryStream channelStreams[NAudioSample::MaxChannels];
    int32_t totalSamples = 0;  // low 32 bits of STREAMINFO's total sample count
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t sampleMultiplier = 0;  // brings a decoded sample to 32-bit full scale
    uint64_t totalSamples64 = 0;   // the whole count, which the decoded frames must match
    int64_t decodedFrames = 0;
    bool failed = false;         // a damaged frame, lost sync or a frame of another shape
    std::exception_ptr pending;  // an error of the stream layer, thrown again once libFLAC is left
};

// Exceptions must not unwind through libFLAC's C frames: the callbacks keep the first one and
// ask libFLAC to stop; the reader throws it again after the decoder is gone.
template <class R, class F>
R Guarded(void* clientData, R failure, F&& body) noexcept {
    auto* data = static_cast<FlacClientData*>(clientData);
    try {
        return body(*data);
    } catch (...) {
        if (!data->pending) data->pending = std::current_exception();
        return failure;
    }
}

FLAC__StreamDecoderReadStatus FlacReadCallback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* clientData) {
    if (*bytes == 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    return Guarded(clientData, FLAC__STREAM_DECODER_READ_STATUS_ABORT, [&](FlacClientData& data) {
        const int32_t wanted = *bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(*bytes);
        const int32_t n = data.stream->Read(buffer, wanted);
        *bytes = n > 0 ? static_cast<size_t>(n) : 0;
        return n <= 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    });
}

FLAC__StreamDecoderSeekStatus FlacSeekCallback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* clientData) {
    auto* data = static_cast<FlacClientData*>(clientData);
    if (offset > static_cast<FLAC__uint64>(INT64_MAX)) return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    try {
        data->stream->Seek(static_cast<int64_t>(offset), NStream::FromStart);
    } catch (const NException&) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FlacTellCallback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* clientData) {
    return Guarded(clientData, FLAC__STREAM_DECODER_TELL_STATUS_ERROR, [&](FlacClientData& data) {
        *offset = static_cast<FLAC__uint64>(data.stream->GetPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    });
}

FLAC__StreamDecoderLengthStatus FlacLengthCallback(const FLAC__StreamDecoder*, FLAC__uint64* length, void* clientData) {
    return Guarded(clientData, FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR, [&](FlacClientData& data) {
        *length = static_cast<FLAC__uint64>(data.stream->GetSize());
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    });
}

FLAC__bool FlacEofCallback(const FLAC__StreamDecoder*, void* clientData) {
    return Guarded(clientData, FLAC__bool(true), [](FlacClientData& data) { return FLAC__bool(data.stream->IsEnd()); });
}

FLAC__StreamDecoderWriteStatus WriteFrame(FlacClientData& data, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[]);

FLAC__StreamDecoderWriteStatus FlacWriteCallback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* clientData) {
    return Guarded(clientData, FLAC__STREAM_DECODER_WRITE_STATUS_ABORT,
                   [&](FlacClientData& data) { return WriteFrame(data, frame, buffer); });
}

FLAC__StreamDecoderWriteStatus WriteFrame(FlacClientData& clientData, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[]) {
    FlacClientData* data = &clientData;
    const int32_t blockSize = static_cast<int32_t>(frame->header.blocksize);
    // The channel loop follows STREAMINFO: a frame of another channel count or depth would have
    // it read buffers the frame does not have.
    if (data->channels < 1 || static_cast<int32_t>(frame->header.channels) != data->channels ||
        static_cast<int32_t>(frame->header.bits_per_sample) != data->bitsPerSample ||
        data->channelStreams[0].GetSize() + static_cast<int64_t>(blockSize) * 4 > maxChannelBytes) {
        data->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    for (int32_t c = 0; c < data->channels; ++c) {
        NMemoryStream& out = data->channelStreams[c];
        if (data->sampleMultiplier == 1) {
            out.Write(buffer[c], blockSize * 4);
            continue;
        }
        const uint32_t multiplier = static_cast<uint32_t>(data->sampleMultiplier);
        int32_t scaled[1024];
        for (int32_t i = 0; i < blockSize;) {
            const int32_t count = blockSize - i < 1024 ? blockSize - i : 1024;
            for (int32_t k = 0; k < count; ++k) {
                scaled[k] = static_cast<int32_t>(static_cast<uint32_t>(buffer[c][i + k]) * multiplier);
            }
            out.Write(scaled, count * 4);
            i += count;
        }
    }
    data->decodedFrames += blockSize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacMetadataCallback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData) {
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    auto* data = static_cast<FlacClientData*>(clientData);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    data->totalSamples64 = info.total_samples;
    data->totalSamples = static_cast<int32_t>(static_cast<uint32_t>(info.total_samples));
    data->sampleRate = static_cast<int32_t>(info.sample_rate);
    data->channels = static_cast<int32_t>(info.channels);
    data->bitsPerSample = static_cast<int32_t>(info.bits_per_sample);
    // Every depth below 32 bits is brought to 32-bit full scale, so that a full-scale sample
    // becomes about 1.0 whatever the depth. Scaling only 8, 16 and 24 bits would leave the others
    // at the 32-bit constant alone: a 20-bit file 72 dB and a 12-bit one 120 dB too quiet, silence
    // in all but name.
    data->sampleMultiplier =
        data->bitsPerSample >= 1 && data->bitsPerSample < 32 ? int32_t{1} << (32 - data->bitsPerSample) : 1;
}

void FlacErrorCallback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* clientData) {
    // libFLAC goes on after a damaged frame (filling it with silence): the file is refused.
    static_cast<FlacClientData*>(clientData)->failed = true;
}

[[noreturn]] void ThrowFlac(const char* message) { throw NException(NString(), NString(message), 0); }

}  // namespace

void NAudioSample::ReadFlac(NStream& stream) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) ThrowFlac("Error allocating flac decoder.");
    struct DecoderHolder {
        FLAC__StreamDecoder* decoder;
        ~DecoderHolder() {
            if (decoder != nullptr) FLAC__stream_decoder_delete(decoder);
        }
    } holder{decoder};

    FLAC__stream_decoder_set_md5_checking(decoder, true);
    FlacClientData data;
    data.stream = &stream;
    if (FLAC__stream_decoder_init_stream(decoder, FlacReadCallback, FlacSeekCallback, FlacTellCallback,
                                         FlacLengthCallback, FlacEofCallback, FlacWriteCallback, FlacMetadataCallback,
                                         FlacErrorCallback, &data) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        ThrowFlac("Error initializing flac decoder.");
    }
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
    // Finishing compares the MD5 signature of the decoded audio with the one STREAMINFO holds (a
    // signature of zeros is not checked). A mismatch is refused: a damaged file would otherwise load
    // as if it were whole, with wrong samples the user never hears of.
    const bool signatureMatches = FLAC__stream_decoder_finish(decoder) != 0;
    FLAC__stream_decoder_delete(decoder);
    holder.decoder = nullptr;
    if (data.pending) std::rethrow_exception(data.pending);

    // A decoded frame count other than STREAMINFO's is refused as well: a file cut short, or one with
    // frames lost or added, would otherwise load as if it were whole.
    if (!processed || data.failed || !signatureMatches || data.bitsPerSample < 8 || data.bitsPerSample > 64 ||
        data.totalSamples <= 0 || data.sampleRate < 11000 || data.sampleRate > 9999999 || data.channels < 1 ||
        data.channels > MaxChannels || static_cast<uint64_t>(data.decodedFrames) != data.totalSamples64) {
        ThrowFlac("Could not load flac file.");
    }
    bitsPerSample = data.bitsPerSample;
    const int32_t frames = static_cast<int32_t>(data.channelStreams[0].GetSize() / 4);
    AllocateWithRate(data.channels, data.sampleRate, frames, false);
    for (int32_t c = 0; c < data.channels; ++c) {
        const NDataBlock* block = data.channelStreams[c].Block();
        ConvertS32ToF32Scaled(channelData[c], reinterpret_cast<const int32_t*>(block->data), frames,
                              std::bit_cast<float>(0x30000001u));
    }
}
