#pragma once
// The key codes the controls handle, as the window system reports them in NSystemEvent::key.

#include <cstdint>

namespace NKeyCode {
constexpr uint32_t Backspace = 8;
constexpr uint32_t Tab = 9;
constexpr uint32_t Enter = 13;
constexpr uint32_t Escape = 27;
constexpr uint32_t Space = 32;
constexpr uint32_t PageUp = 33;
constexpr uint32_t PageDown = 34;
constexpr uint32_t End = 35;
constexpr uint32_t Home = 36;
constexpr uint32_t Left = 37;
constexpr uint32_t Up = 38;
constexpr uint32_t Right = 39;
constexpr uint32_t Down = 40;
constexpr uint32_t Delete = 46;
constexpr uint32_t A = 65;
constexpr uint32_t F1 = 112;
}  // namespace NKeyCode
