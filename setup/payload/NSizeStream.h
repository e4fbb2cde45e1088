#pragma once
// NSizeStream: a window of bytes on another stream (the inner stream), from a
// start position of the inner stream for a given size. Reads are cut to the
// window; a write that does not fit writes what fits, then throws.
//
// NSfx: the window on the payload appended to a setup program's file. The
// file ends with a 16-byte trailer:
//   S + L      8  the ASCII characters "NSFXNSFX"
//   S + L + 8  8  L, unsigned 64-bit little-endian: the payload's length
// where S is the program itself (file size - 16 - L, not stored).
//
// Failures (NException, texts through TranslateText):
//   Seek on a window made not seekable  "Seeking operation is forbidden for the size-stream."  256
//   Seek with an unknown origin          "Invalid seek origin."                                 2
//   a write cut at the window's end      "The stream cannot be written, because its size is
//                                         out of range."                                        256
//
// One thread uses a window at a time, and windows sharing one inner stream
// are used one after another.

#include <cstdint>
#include <memory>

#include "core/text/NString.h"
#include "streams/NStdFileStream.h"
#include "streams/NStream.h"

class NSizeStream : public NStream {
public:
    // Not open: no inner stream.
    NSizeStream() noexcept = default;
    // Attach(inner, ...) at once.
    NSizeStream(NStream* inner, bool seekable, int64_t start, int64_t size);
    NSizeStream(std::unique_ptr<NStream> inner, bool seekable, int64_t start, int64_t size);
    // Deletes the inner stream when the window owns it.
    ~NSizeStream() override;

    // Makes the window [start, start + size) of inner, position 0; inner is
    // borrowed and must outlive the window (or the next Attach). The inner
    // stream is not moved: the first Read reads from its current position,
    // which the caller leaves at start (Seek moves it there). A previously
    // owned inner stream is deleted. Negative start or size count as 0; a
    // null inner stream makes an empty window that is not open.
    void Attach(NStream* inner, bool seekable, int64_t start, int64_t size);
    // As above; the window owns inner from then on.
    void Attach(std::unique_ptr<NStream> inner, bool seekable, int64_t start, int64_t size);

    // The inner stream (null while not open).
    NStream* GetSubstream() override { return inner_; }
    void Write(const void* data, int32_t length) override;
    // Up to length bytes, never past the window's end.
    int32_t Read(void* buffer, int32_t length) override;
    // Origins FromStart, FromCurrent, FromEnd; the new position is clamped to
    // 0..size, then the inner stream is sought to start + position.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    // Passed to the inner stream.
    void Flush() override;
    bool IsEnd() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }
    bool IsOpen() override { return inner_ != nullptr; }

    int64_t GetStart() const noexcept { return start_; }

private:
    NStream* inner_ = nullptr;
    std::unique_ptr<NStream> ownedInner_;  // inner_ itself when the window owns it
    bool seekable_ = false;
    int64_t start_ = 0;
    int64_t position_ = 0;
    int64_t size_ = 0;
};

class NSfx : public NSizeStream {
public:
    // The payload of the running program (ReadTrailer on its own file).
    NSfx();
    // The payload of the program file at path (ReadTrailer).
    explicit NSfx(const NString& programPath);
    ~NSfx() override;

    // Opens the program's file and checks its trailer: without the magic the
    // window stays closed (no payload, no error). A length that cannot be
    // read throws "Could not read required data from stream."; a length
    // larger than the file allows throws "Could not perform file seek.".
    // With a payload the window is the file's bytes [S, S + L), seekable,
    // on the embedded file stream (not owned).
    void ReadTrailer(const NString& programPath);

    // A new stream on the program's file without its payload: when a payload
    // was found, a window of its first S bytes (not seekable) over a new
    // read-only file stream that the window owns; else the whole file. Throws
    // the file stream's open failure.
    std::unique_ptr<NStream> OpenProgramStub();

    // The trailer's magic.
    static constexpr char Magic[8] = {'N', 'S', 'F', 'X', 'N', 'S', 'F', 'X'};
    static constexpr int32_t TrailerSize = 16;

private:
    NStdFileStream file_;
    NString path_;
};
