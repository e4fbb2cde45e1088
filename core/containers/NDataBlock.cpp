#include "core/containers/NDataBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/NFailure.h"

NDataBlock* NDataBlock::Create() {
    auto* block = new (std::nothrow) NDataBlock();
    if (block == nullptr) NThrowOutOfMemory();
    return block;
}

void NDataBlock::ReleaseShared(NDataBlock* block) {
    if (block == nullptr) return;
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) delete block;
}

void NDataBlock::DestroyBuffer() {
    if (data != nullptr && (flags & Borrowed) == 0) std::free(data);
    data = nullptr;
    size = 0;
    flags &= static_cast<uint8_t>(~Borrowed);
}

void NDataBlock::Allocate(int32_t newSize) {
    DestroyBuffer();
    if (newSize <= 0) return;
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newSize)));
    if (bytes == nullptr) NThrowOutOfMemory();
    data = bytes;
    size = newSize;
}

void NDataBlock::Resize(int32_t newSize) {
    if (newSize < 0) newSize = 0;
    if ((flags & Borrowed) != 0) {
        uint8_t* bytes = nullptr;
        if (newSize > 0) {
            bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newSize)));
            if (bytes == nullptr) NThrowOutOfMemory();
            int32_t keep = size < newSize ? size : newSize;
            if (keep > 0) std::memcpy(bytes, data, static_cast<size_t>(keep));
        }
        data = bytes;
        size = newSize;
        flags &= static_cast<uint8_t>(~Borrowed);
        return;
    }
    if (newSize == 0) {
        DestroyBuffer();
        return;
    }
    auto* bytes = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(newSize)));
    if (bytes == nullptr) NThrowOutOfMemory();
    data = bytes;
    size = newSize;
}

void NDataBlock::Borrow(const void* bytes, int32_t newSize) {
    DestroyBuffer();
    data = static_cast<uint8_t*>(const_cast<void*>(bytes));
    size = newSize;
    flags |= Borrowed;
}
