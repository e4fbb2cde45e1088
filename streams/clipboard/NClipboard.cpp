#include "streams/clipboard/NClipboard.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "core/NException.h"

void NClipboard::StoreInBlock(NDataBlockHolder& block, const void* bytes, size_t size) {
    if (size > 0x7FFFFFFF) NThrowOutOfMemory();
    if (block.Get() == nullptr || block->references.load(std::memory_order_acquire) > 1)
        block = NDataBlockHolder(NDataBlock::Create());
    block->Allocate(static_cast<int32_t>(size));
    if (size > 0) std::memcpy(block->data, bytes, size);
}

NString NClipboard::GetText() {
    NDataBlockHolder block;
    try {
        GetData(UnicodeTextFormat, block);
        return NString::FromWideBuffer(block.Get());
    } catch (const NException&) {
        // No UTF-16 text: the 8-bit form below.
    }
    GetData(TextFormat, block);
    const uint8_t* bytes = block->data;
    int32_t length = 0;
    while (length < block->size && bytes[length] != 0) ++length;
    std::vector<char16_t> units(bytes, bytes + length);
    return NString(units.data(), length);
}
