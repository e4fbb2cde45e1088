#pragma once
// Shared, reference-counted byte block: the 8-bit, UTF-8 and UTF-16 forms of
// texts, the memory stream's contents and the codecs' output live in it.

#include <atomic>
#include <cstdint>

struct NDataBlock {
    // Number of holders; changed atomically. A new block starts at 1.
    std::atomic<int32_t> references{1};
    // The bytes; may be null when size is 0. Borrowed bytes must not be written.
    uint8_t* data = nullptr;
    // Number of bytes.
    int32_t size = 0;
    // Bit 0 (Borrowed): the bytes belong to someone else and are never freed here.
    uint8_t flags = 0;

    static constexpr uint8_t Borrowed = 1;

    NDataBlock() = default;
    NDataBlock(const NDataBlock&) = delete;
    NDataBlock& operator=(const NDataBlock&) = delete;
    // Frees the bytes unless borrowed (DestroyBuffer). Blocks are normally
    // released through ReleaseShared, not deleted directly.
    ~NDataBlock() { DestroyBuffer(); }

    // A new empty block with one reference; "Out of memory." when it cannot be made.
    static NDataBlock* Create();

    // Adds one holder.
    void AddReference() { references.fetch_add(1, std::memory_order_relaxed); }

    // Drops the holder's reference (null: nothing); the holder whose release
    // leaves 0 or fewer frees the bytes (unless borrowed) and the block.
    static void ReleaseShared(NDataBlock* block);

    // Frees the bytes unless they are borrowed or null; data becomes null and
    // size 0, the borrowed flag is cleared.
    void DestroyBuffer();

    // Replaces the contents by size owned, uninitialised bytes ("Out of memory."
    // on failure, the block then being empty). size 0 leaves data null.
    void Allocate(int32_t size);

    // Changes the size of owned bytes keeping the first min(old, new) bytes.
    // Borrowed bytes are first copied into an owned buffer.
    void Resize(int32_t size);

    // Refers to someone else's bytes without copying (the borrowed flag is set).
    void Borrow(const void* bytes, int32_t size);
};

// Move-only holder of one reference to an NDataBlock; releases it when destroyed.
class NDataBlockHolder {
public:
    NDataBlockHolder() noexcept = default;
    // Takes over the caller's reference.
    explicit NDataBlockHolder(NDataBlock* block) noexcept : block_(block) {}
    NDataBlockHolder(NDataBlockHolder&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    NDataBlockHolder& operator=(NDataBlockHolder&& other) noexcept {
        if (this != &other) {
            NDataBlock::ReleaseShared(block_);
            block_ = other.block_;
            other.block_ = nullptr;
        }
        return *this;
    }
    NDataBlockHolder(const NDataBlockHolder&) = delete;
    NDataBlockHolder& operator=(const NDataBlockHolder&) = delete;
    ~NDataBlockHolder() { NDataBlock::ReleaseShared(block_); }

    NDataBlock* Get() const noexcept { return block_; }
    NDataBlock* operator->() const noexcept { return block_; }
    // Gives the reference back to the caller.
    NDataBlock* Release() noexcept {
        NDataBlock* b = block_;
        block_ = nullptr;
        return b;
    }

private:
    NDataBlock* block_ = nullptr;
};
