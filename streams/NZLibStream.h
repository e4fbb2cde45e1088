#pragma once
// NZLibStream: zlib-format compression (RFC 1950: header, deflate data,
// Adler-32) in front of a target stream. Written bytes are compressed into
// the target; read bytes are decompressed from it. The target is not owned.
//
// Compressing:   Init(&target, true, quality); Write...; Finish(); End().
// Decompressing: Init(&source, false, any); Read until a read returns fewer
//                bytes than asked; End().
//
// Compressed data moves in 4096-byte steps through the stream's own buffer.
// One thread uses a stream at a time.

#include <cstdint>

#include "streams/NStream.h"

class NZLibStream : public NStream {
public:
    // Unbound: no target, no zlib state.
    NZLibStream() noexcept;
    // Releases the binding without ever throwing: a failure thrown from a
    // destructor ends the program (owning holders destroy without letting it
    // through, and so does unwinding from another failure). An unfinished
    // compression is abandoned (its target holds incomplete data that no
    // reader accepts) and reported through LogDebugMessage. Call Finish and
    // End to hear about failures.
    ~NZLibStream() override;

    // Ends an earlier binding (End: an unfinished compression throws "ZLIB
    // stream has not been terminated."), then binds to target. Compressing
    // uses the level LevelForQuality(quality); decompressing ignores it.
    // A null target leaves the stream unbound. zlib refusing to start throws
    // "Could not initialize deflating." / "Could not initialize inflating."
    // (code 257).
    void Init(NStream* target, bool compress, int32_t quality);

    // The target (null while unbound).
    NStream* GetSubstream() override;
    // Compresses length bytes into the target. Throws "write to stream" not
    // implemented when the stream is not an unfinished compression.
    void Write(const void* data, int32_t length) override;
    // Decompresses up to length bytes; fewer than asked means the compressed
    // data ended (later reads return 0). The source ending before the
    // compressed data does throws "Source compressed stream has invalid
    // content." with code 0; corrupt data, a dictionary request or a memory
    // shortage throw it with code 256. Throws "read from stream" not
    // implemented when the stream is not decompressing.
    int32_t Read(void* buffer, int32_t length) override;
    // Uncompressed bytes passed through since Init.
    int64_t GetPosition() override { return position_; }
    // Passed to the target.
    void Flush() override;
    bool IsEnd() override;
    bool IsOpen() override { return true; }

    // Releases the binding. An unfinished compression throws "ZLIB stream
    // has not been terminated." (code 256) and stays bound.
    virtual void End();
    // Completes the compressed data in the target and releases zlib's state
    // (the target stays until End). Nothing on a finished compression;
    // throws "finish compression" not implemented when not compressing.
    virtual void Finish();

    // The deflate level of a quality: (quality - 1) / 10 toward zero,
    // clamped to 0..9 (100 gives 9).
    static int32_t LevelForQuality(int32_t quality) noexcept;

    static constexpr int32_t BlockSize = 4096;

private:
    struct State;

    // Frees zlib's state (deflateEnd or inflateEnd) without throwing.
    void ReleaseState() noexcept;

    int32_t mode_ = 0;  // non-zero: compressing
    NStream* target_ = nullptr;
    State* state_ = nullptr;
    // First half: compressed input while decompressing; second half:
    // compressed output while compressing.
    uint8_t buffer_[2 * BlockSize];
    int64_t position_ = 0;
};
