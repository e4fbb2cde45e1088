#pragma once
// The built-in symbols of the edit's keyboard button and of the on-screen keyboard's Enter and Backspace
// keys: blocks in the library's alpha-mask format (NAlphaMask::LoadFromMemory), 544 bytes each.

#include <cstdint>

#include "controls/edit/tools/NKeyboardIcons.inc"
