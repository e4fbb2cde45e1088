#pragma once
// NTextStream: a codec, a target stream and a byte buffer, so that text can
// be read line by line (codec->ReadLine) and written piece by piece
// (codec->WriteText, codec->WriteLine). A plain record, normally set up by
// its constructor for reading or writing:
//
//   NTextStream ts(stream, NString("utf-8"), NTextStream::Writing);
//   ... ts.codec->WriteLine(ts, text) ...
//   ts.Detach();                             // writes the pending bytes
//
// The target is not owned. One thread uses a text stream at a time.

#include <cstdint>

#include "streams/codecs/NEncoding.h"
#include "streams/NStream.h"

struct NTextStream {
    // The byte buffer: the buffer part of an NDataBlock without a reference count.
    struct Bytes {
        uint8_t* data = nullptr;
        int32_t capacity = 0;
        uint8_t flags = 0;  // bit 0 (Borrowed): never freed here
    };
    static constexpr uint8_t Borrowed = 1;

    NStream* target = nullptr;
    // The stream the buffer is filled from or emptied into (normally the target).
    NStream* bufferStream = nullptr;
    Bytes bytes;
    // Bytes held: filled when reading, not yet written out when writing.
    int32_t count = 0;
    // Index of the next byte to read.
    int32_t position = 0;
    // A global codec, not owned.
    const NEncoding::Codec* codec = nullptr;

    enum Use : uint8_t { Reading, Writing };
    static constexpr int32_t DefaultCapacity = 1024;

    NTextStream() = default;
    // Set up on the target through the codec: codec and target stored, the
    // codec's ReadHeader (Reading) or WriteHeader (Writing) run on the
    // target, the target made the buffer stream, and a buffer of capacity
    // bytes (count and position 0). A failing header leaves nothing to free.
    NTextStream(NStream& target, const NEncoding::Codec& codec, Use use, int32_t capacity = DefaultCapacity);
    // The same with the codec found by name first (NEncoding::GetCodec: an
    // unknown name fails before anything is read or written).
    NTextStream(NStream& target, const NString& encoding, Use use, int32_t capacity = DefaultCapacity);
    NTextStream(const NTextStream&) = delete;
    NTextStream& operator=(const NTextStream&) = delete;
    // Detach, then frees the buffer. A destructor cannot report safely, so a
    // failure of the pending Write is dropped here: a writer that must see it
    // ends with Detach() (which propagates it) before the text stream goes.
    ~NTextStream();

    // Frees the old buffer (unless borrowed) and gives capacity owned bytes;
    // count and position become 0.
    void AllocateBuffer(int32_t capacity);
    // Frees the buffer unless borrowed; the buffer becomes empty.
    void FreeBuffer() noexcept;

    // Writes the pending bytes to the buffer stream, then clears target,
    // buffer stream and codec. A failure of Write propagates, the fields as
    // they were.
    void Detach();
    // Clears target, buffer stream and codec, writing nothing.
    void Reset() noexcept;
    // Reset, then frees the buffer: ends a text stream that was only read.
    void Discard() noexcept;
    // Ends the buffer part alone: writes the pending bytes to the buffer
    // stream (when set), then frees the buffer. For the clean-up path of an
    // interrupted write.
    void Flush();

    // Stores bytes into the buffer; a full buffer is written out to the
    // buffer stream before the next byte goes in, so the stream sees whole
    // buffers however the bytes were handed in. Without a buffer the bytes
    // go straight to the buffer stream. A failure of Write propagates.
    void PutBytes(const uint8_t* data, int32_t n);

    // Throws "No more data in source stream." (code 256).
    [[noreturn]] static void ThrowEndOfData();
};

// Ends a text stream that was only read from when the scope ends: discarded,
// never detached (its buffer holds input, not output).
class NTextStreamReadScope {
public:
    explicit NTextStreamReadScope(NTextStream& stream) noexcept : stream_(stream) {}
    ~NTextStreamReadScope() {
        stream_.Discard();
        stream_.count = 0;
    }
    NTextStreamReadScope(const NTextStreamReadScope&) = delete;
    NTextStreamReadScope& operator=(const NTextStreamReadScope&) = delete;

private:
    NTextStream& stream_;
};
