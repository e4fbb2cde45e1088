#pragma once
// NBZIPStream: bzip2 compression in front of a bound stream, the bzip2
// counterpart of NZLibStream. Written bytes are compressed into the bound
// stream; read bytes are decompressed from it. The bound stream is not owned.
//
// Compressing:   Init(&target, true, quality); Write...; Finish(); Close().
// Decompressing: Init(&source, false, any); Read until a read returns fewer
//                bytes than asked (IsEnd turns true); Close().
//
// Decompression pulls the bound stream in 4096-byte pieces straight into the
// caller's buffer; compression emits 16384-byte pieces. Nothing else is
// buffered, so memory stays bounded whatever the data. The bound stream
// running dry before the bzip2 end-of-stream mark is an error, never a wait.
//
// Failures (NException, texts through TranslateText):
//   "Could not initialize deflating."              257  (quality 10 or less, no memory)
//   "Could not initialize inflating."              257
//   "Source compressed stream has invalid content." 256  (corrupt or truncated data)
//   "Data could not be compressed."                256 from Write, 0 from Finish
//   "BZIP2 stream has not been terminated."        256  (Close of an unfinished compression)
// After a failure the owner destroys the stream; it is left as it was.
//
// One thread uses a stream at a time.

#include <cstdint>

#include "streams/NStream.h"

class NBZIPStream : public NStream {
public:
    // Unbound: inert until Init.
    NBZIPStream() noexcept = default;
    // Binds at once (Init); a failing Init throws out of the constructor.
    NBZIPStream(NStream* bound, bool compress, int32_t quality);
    // Releases the bzip2 state without throwing. An unfinished compression is
    // abandoned (its bound stream holds incomplete data that no reader
    // accepts) and reported through LogDebugMessage.
    ~NBZIPStream() override;

    // Close, then binds: total 0, not ended. A null stream leaves the stream
    // inert. Compressing uses the block size BlockSizeForQuality(quality).
    void Init(NStream* bound, bool compress, int32_t quality);

    // The bound stream (null while inert).
    NStream* GetSubstream() override { return bound_; }
    // Compresses length bytes into the bound stream. Throws "write to stream"
    // not implemented when the stream is not an unfinished compression.
    void Write(const void* data, int32_t length) override;
    // Decompresses up to length bytes; fewer than asked only at the end of
    // the bzip2 data (later reads return 0). Bytes of the bound stream after
    // the end-of-stream mark are never returned. Throws "read from stream"
    // not implemented when the stream is not decompressing.
    int32_t Read(void* buffer, int32_t length) override;
    // Uncompressed bytes delivered or accepted since Init.
    int64_t GetPosition() override { return static_cast<int64_t>(total_); }
    // Passed to the bound stream.
    void Flush() override;
    // True once the end-of-stream mark has been decompressed.
    bool IsEnd() override { return ended_; }
    bool IsOpen() override { return true; }

    // Releases the binding. An unfinished compression throws "BZIP2 stream
    // has not been terminated." (code 256) and stays bound.
    virtual void Close();
    // Completes the compressed data in the bound stream and releases bzip2's
    // state (the binding stays until Close). Nothing on a finished
    // compression; throws "finish compression" not implemented when not
    // compressing.
    virtual void Finish();

    // The bzip2 block size (units of 100000 bytes) of a quality:
    // (quality - 1) / 10 toward zero, clamped to 0..9. bzip2 takes 1 to 9
    // only, so a quality of 10 or less makes compression refuse to start.
    static int32_t BlockSizeForQuality(int32_t quality) noexcept;

    static constexpr int32_t InputBufferSize = 4096;
    static constexpr int32_t OutputBufferSize = 16384;

private:
    struct State;

    // Ends bzip2's state (compress or decompress) and frees it, never throwing.
    void ReleaseState() noexcept;

    bool compress_ = false;
    bool ended_ = false;
    NStream* bound_ = nullptr;
    State* state_ = nullptr;
    uint64_t total_ = 0;
};
