#include "streams/clipboard/NClipboard.h"

#include <atomic>
#include <cstring>

#include "core/NException.h"

void NClipboard::StoreInBlock(NDataBlockHolder& block, const void* bytes, size_t size) {
    if (size > 0x7FFFFFFF) NThrowOutOfMemory();
    if (block.Get() == nullptr || block->references.load(std::memory_order_acquire) > 1)
        block = NDataBlockHolder(NDataBlock::Create());
    block->Allocate(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(block->data, bytes, size);
}
