#pragma once
// The setup program's built-in resource block, in the class library's resource-library format (a 4-byte
// field, the 32-bit index length, the 32-bit data length, the plain XML index with root "solution", the
// data). It is registered as the module's built-in block when the program loads, so that
// NModule::Initialize reads it. It holds the built-in style library "nstyle" (compressed) and names the
// external picture "updatetopimage" ("updatetop.tga"), so the program's windows need no file beside it.

#include <cstdint>

const uint8_t* SetupBuiltInResourceBlock() noexcept;
int32_t SetupBuiltInResourceBlockSize() noexcept;
