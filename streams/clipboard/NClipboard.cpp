#include "streams/clipboard/NClipboard.h"

#include <atomic>
#include <cstring>

#include "core/NException.h"

void NClipboard::StoreInBlock(NDataBlock*& block, const void* bytes, size_t size) {
    if (size > 0x7FFFFFFF) NThrowOutOfMemory();
    if (block == nullptr) {
        block = NDataBlock::Create();
    } else if (block->references.load(std::memory_order_acquire) > 1) {
        NDataBlock* own = NDataBlock::Create();
        NDataBlock::ReleaseShared(block);
        block = own;
    }
    block->Allocate(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(block->data, bytes, size);
}
