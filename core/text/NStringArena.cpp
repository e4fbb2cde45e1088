#include "core/text/NStringArena.h"

#include <atomic>
#include <cstdlib>

#include "core/NFailure.h"

void NStringArena::NewBlock() {
    Leave();
    const size_t size = nextSize_;
    if (nextSize_ < LargestBlockSize)
        nextSize_ = 2 * nextSize_ + 64 < LargestBlockSize ? 2 * nextSize_ + 64 : LargestBlockSize;
    auto* header = static_cast<NString::BlockHeader*>(std::malloc(size));
    if (header == nullptr) NThrowOutOfMemory();
    header->capacity = static_cast<int32_t>(size);
    header->references = ProvisionalCount;
    block_ = reinterpret_cast<char*>(header);
    next_ = block_ + NString::HeaderSize;
    end_ = block_ + size;
    handed_ = 0;
}

void NStringArena::Leave() noexcept {
    if (block_ == nullptr) return;
    auto* header = reinterpret_cast<NString::BlockHeader*>(block_);
    const int32_t unused = ProvisionalCount - handed_;
    // The count reaching 0 here means every text handed out is gone already.
    if (std::atomic_ref<int32_t>(header->references).fetch_sub(unused, std::memory_order_acq_rel) == unused)
        std::free(header);
    block_ = next_ = end_ = nullptr;
    handed_ = 0;
}

void NStringArena::ReleaseBatch::ForgetOther(const NString& text) noexcept {
    NString::BlockHeader* own = text.Header();
    if (own->capacity >= 0) {
        // Releasing leaves the holder as it is.
        const_cast<NString&>(text).Release();
        return;
    }
    NString::BlockHeader* block = NString::CountingHeader(own);
    if (block != block_) {
        Flush();
        block_ = block;
        // A shared block's own header holds its size.
        runStart_ = reinterpret_cast<uintptr_t>(block);
        runBytes_ = static_cast<uintptr_t>(block->capacity);
    }
    // The reference is counted in the run.
    ++count_;
}

void NStringArena::ReleaseBatch::Flush() noexcept {
    if (block_ == nullptr) return;
    if (std::atomic_ref<int32_t>(block_->references).fetch_sub(count_, std::memory_order_acq_rel) == count_)
        std::free(block_);
    block_ = nullptr;
    runStart_ = runBytes_ = 0;
    count_ = 0;
}
