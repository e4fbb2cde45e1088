#include "setup/app/NSetupBuiltinResources.h"

#include "hosts/module/NModule.h"

namespace {

// The block is made at build time from the built-in style library (setup/app/tools).
#include "setup/app/NSetupBuiltinBlock.inc"

// Registered while the program loads, before any module exists.
const bool setupBuiltInRegistered = [] {
    NRegisterBuiltInResources(setupBuiltInBlockBytes, static_cast<int32_t>(sizeof(setupBuiltInBlockBytes)));
    return true;
}();

}  // namespace

const uint8_t* SetupBuiltInResourceBlock() noexcept {
    (void)setupBuiltInRegistered;
    return setupBuiltInBlockBytes;
}

int32_t SetupBuiltInResourceBlockSize() noexcept { return static_cast<int32_t>(sizeof(setupBuiltInBlockBytes)); }
