#include "streams/NMemoryStream.h"

#include <cstring>
#include <utility>

#include "core/NException.h"

NMemoryStream::NMemoryStream() : block_(NDataBlock::Create()) {}

NMemoryStream::~NMemoryStream() = default;

void NMemoryStream::MakePrivate() {
    bool shared = block_->references.load(std::memory_order_acquire) > 1;
    bool borrowed = (block_->flags & NDataBlock::Borrowed) != 0;
    if (!shared && !borrowed) return;
    // Outside bytes may be read-only, and a shared block is never written:
    // copy into a block of our own with owned bytes of the same size.
    NDataBlockHolder copy(NDataBlock::Create());
    copy->Allocate(block_->size);
    if (block_->size > 0) std::memcpy(copy->data, block_->data, static_cast<size_t>(block_->size));
    block_ = std::move(copy);
}

void NMemoryStream::Write(const void* data, int32_t length) {
    if (length <= 0) return;
    MakePrivate();
    int64_t needed = static_cast<int64_t>(position_) + length;
    if (needed < size_) needed = size_;
    // The block's size is 32-bit: a stream past it would wrap its size and write outside the block.
    if (needed > INT32_MAX) NThrowOutOfMemory();
    if (needed > block_->size) {
        int64_t capacity = block_->size;
        if (capacity > 0) {
            while (capacity < needed) capacity *= 2;
            // The last doubling may pass the 32-bit size; the largest size still holds what is needed.
            if (capacity > INT32_MAX) capacity = INT32_MAX;
        } else {
            capacity = needed;
        }
        block_->Resize(static_cast<int32_t>(capacity));
    }
    std::memcpy(block_->data + position_, data, static_cast<size_t>(length));
    position_ += length;
    if (position_ > size_) size_ = position_;
}

int32_t NMemoryStream::Read(void* buffer, int32_t length) {
    int32_t n = size_ - position_;
    if (length < n) n = length;
    if (n <= 0) return 0;
    std::memcpy(buffer, block_->data + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t NMemoryStream::ReadLineRaw(char* buffer, int32_t size) {
    if (position_ >= size_) {
        if (size >= 1) buffer[0] = 0;
        return LineAtEnd;
    }
    if (size <= 1) {
        // No room for a byte: as the base reader, report a full buffer.
        if (size == 1) buffer[0] = 0;
        return LineTooLong;
    }
    const uint8_t* bytes = block_->data;
    int32_t stored = 0;
    while (position_ < size_) {
        uint8_t byte = bytes[position_++];
        if (byte == 10) {
            buffer[stored] = 0;
            return LineRead;
        }
        if (byte == 13) continue;
        buffer[stored++] = static_cast<char>(byte);
        if (stored == size - 1) {
            buffer[stored] = 0;
            return LineTooLong;
        }
    }
    buffer[stored] = 0;
    return LineRead;
}

void NMemoryStream::Seek(int64_t offset, int32_t origin) {
    auto move = static_cast<int64_t>(static_cast<int32_t>(offset));
    int64_t target;
    switch (origin) {
    case FromStart: target = move; break;
    case FromCurrent: target = position_ + move; break;
    case FromEnd: target = size_ + move; break;
    default: NThrowInvalidArgument("Invalid seek origin.");
    }
    if (target < 0) target = 0;
    if (target > size_) target = size_;
    position_ = static_cast<int32_t>(target);
}

uint8_t* NMemoryStream::GetCurrentData() { return block_->data != nullptr ? block_->data + position_ : nullptr; }

void NMemoryStream::Clear() {
    block_ = NDataBlockHolder(NDataBlock::Create());
    size_ = 0;
    position_ = 0;
}

void NMemoryStream::AttachData(const void* data, int32_t length) {
    NDataBlockHolder fresh(NDataBlock::Create());
    if (length < 0) length = 0;
    fresh->Borrow(data, length);
    block_ = std::move(fresh);
    size_ = length;
    position_ = 0;
}

void NMemoryStream::SetBuffer(NDataBlock* block) {
    block->AddReference();  // first, in case it is our own block
    block_ = NDataBlockHolder(block);
    size_ = block->size;
    position_ = 0;
}

NDataBlockHolder NMemoryStream::GetBuffer() {
    block_->AddReference();
    return NDataBlockHolder(block_.Get());
}

void NMemoryStream::Compact() {
    if (size_ <= 0) {
        Clear();
        return;
    }
    if (block_->size == size_) return;
    MakePrivate();
    block_->Resize(size_);
}

NDataBlockHolder TextToAsciiDataBlock(const NString& text, bool terminate) {
    // The text type sits below the streams, so the one conversion rule is its ToAscii. A literal's bytes
    // are their own 8-bit form (a widened byte from 0x80 up has no accent base), copied here so that the
    // block owns them where ToAscii lends them.
    if (!text.IsLiteral()) return text.ToAscii(terminate);
    const int32_t length = text.Length();
    NDataBlockHolder block(NDataBlock::Create());
    block->Allocate(length + (terminate ? 1 : 0));
    if (length > 0) std::memcpy(block->data, text.LiteralText(), static_cast<size_t>(length));
    if (terminate) block->data[length] = 0;
    return block;
}
