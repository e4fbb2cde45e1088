#pragma once
// NMemoryStream: the growable in-memory stream. Its bytes live in a shared
// NDataBlock, so content can be handed out (GetBuffer) or taken in
// (SetBuffer) without copying, and outside memory can be read in place
// (AttachData). A write to a block someone else also holds, or to borrowed
// bytes, first makes a private copy.
//
// Growth: a block of size 0 grows to exactly what a write needs; a larger
// block doubles until it is big enough. The block's size is the stream's
// capacity; GetSize is the number of valid bytes.

#include <cstdint>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"
#include "streams/NStream.h"

class NMemoryStream : public NStream {
public:
    // An empty owned block, size 0, position 0.
    NMemoryStream();
    // Drops the stream's reference of its block.
    ~NMemoryStream() override;

    // Copies at the position, growing as needed; the size grows when the
    // write reaches past it. A length of 0 or less writes nothing.
    void Write(const void* data, int32_t length) override;
    // Copies min(length, size - position) bytes and advances; returns the count.
    int32_t Read(void* buffer, int32_t length) override;
    // A line feed ends the line (the position moves past it), carriage
    // returns are skipped, every other byte (0 included) is stored; the end
    // of the data ends the line. Statuses as NStream::ReadLineRaw.
    int32_t ReadLineRaw(char* buffer, int32_t size) override;
    // The offset is taken as 32-bit; the result is clamped into 0..size.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override { return position_; }
    // Nothing to do.
    void Flush() override {}
    bool IsEnd() override { return position_ >= size_; }
    int64_t GetSize() override { return size_; }

    // The bytes at the current position (null while no bytes are held).
    virtual uint8_t* GetCurrentData();

    // Drops the block and starts again with an empty owned one.
    void Clear();
    // Reads length bytes at data in place (borrowed, never freed): size =
    // length, position 0. The owner keeps them alive while the stream or any
    // holder of its block uses them.
    void AttachData(const void* data, int32_t length);
    // Shares block (one more reference): size = its size, position 0.
    void SetBuffer(NDataBlock* block);
    // The stream's block with one more reference for the caller; its size
    // may exceed GetSize().
    NDataBlockHolder GetBuffer();
    // Makes the block size equal the stream's size (size 0: as Clear).
    void Compact();

    // The block itself, for inspection (no reference is added).
    const NDataBlock* Block() const noexcept { return block_.Get(); }

private:
    // Gives the stream a block that it alone holds, with owned bytes.
    void MakePrivate();

    NDataBlockHolder block_;
    int32_t size_ = 0;
    int32_t position_ = 0;
};

// The 8-bit form of a text in a new owned block: units below 192 give their
// low byte; from 192 up the accent-folded base character's low byte (or the
// unit's own low byte when it has no base). The bytes of a literal are
// widened as signed values first. With terminate, one 0 byte follows.
NDataBlockHolder TextToAsciiDataBlock(const NString& text, bool terminate);
