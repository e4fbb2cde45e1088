#include "setup/app/NSetupBuiltinResources.h"

#include <cstddef>

#include "hosts/module/NModule.h"

namespace {

constexpr char setupBuiltInIndex[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<solution><resources><external file=\"updatetop.tga\" id=\"updatetopimage\"/></resources></solution>\n";
constexpr size_t setupBuiltInIndexLength = sizeof(setupBuiltInIndex) - 1;

struct SetupBuiltInBlock {
    uint8_t bytes[12 + setupBuiltInIndexLength];
};

constexpr void SetupBuiltInPut32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr SetupBuiltInBlock MakeSetupBuiltInBlock() {
    SetupBuiltInBlock block{};
    SetupBuiltInPut32(block.bytes, 0);
    SetupBuiltInPut32(block.bytes + 4, static_cast<uint32_t>(setupBuiltInIndexLength));
    SetupBuiltInPut32(block.bytes + 8, 0);  // no data: every resource is external
    for (size_t i = 0; i < setupBuiltInIndexLength; ++i)
        block.bytes[12 + i] = static_cast<uint8_t>(setupBuiltInIndex[i]);
    return block;
}

alignas(8) constexpr SetupBuiltInBlock setupBuiltInBlock = MakeSetupBuiltInBlock();

// Registered while the program loads, before any module exists.
const bool setupBuiltInRegistered = [] {
    NRegisterBuiltInResources(setupBuiltInBlock.bytes, static_cast<int32_t>(sizeof(setupBuiltInBlock.bytes)));
    return true;
}();

}  // namespace

const uint8_t* SetupBuiltInResourceBlock() noexcept {
    (void)setupBuiltInRegistered;
    return setupBuiltInBlock.bytes;
}

int32_t SetupBuiltInResourceBlockSize() noexcept { return static_cast<int32_t>(sizeof(setupBuiltInBlock.bytes)); }
