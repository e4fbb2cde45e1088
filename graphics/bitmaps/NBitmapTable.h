#pragma once
// NBitmapTable: the 64-slot table of pictures a rich-text document refers to by key, and its lookup.

#include <array>
#include <cstdint>

class NBitmap;
class NDrawer;

// One slot: kind 0 refers to a bitmap the table's owner keeps alive; kind 1 to the style's standard icon
// number index (the drawer's GetStyleBitmap), kind 2 to its standard bitmap number index
// (GetStyleExtraBitmap). A free slot has key -1, which names no picture.
struct NBitmapTableSlot {
    int32_t key = -1;
    int32_t kind = 0;
    NBitmap* bitmap = nullptr;
    int32_t index = 0;
};

inline constexpr int32_t NBitmapTableSize = 64;
using NBitmapTable = std::array<NBitmapTableSlot, NBitmapTableSize>;

// The slot where a key's search starts: the exclusive or of its four bytes, modulo 64.
constexpr int32_t BitmapTableHomeSlot(int32_t key) noexcept {
    const uint32_t k = uint32_t(key);
    return int32_t((k ^ k >> 8 ^ k >> 16 ^ k >> 24) & (NBitmapTableSize - 1));
}

// The picture stored under key: the search starts at the key's home slot and steps forward one slot at
// a time, wrapping, over at most all 64 slots. Null when no slot holds the key or its kind is not 0, 1
// or 2. Kinds 1 and 2 ask the drawer, whose style queries throw when it has no style.
NBitmap* FindBitmapByKey(const NBitmapTable& table, int32_t key, NDrawer& drawer);
