#pragma once
// What the module needs of the operating system beyond files: the component services the module
// holds for its thread, and the message the library entry shows on a fatal failure. One
// implementation per system (win32/, posix/).

#include "core/text/NString.h"

namespace NModuleSystem {

// Starts the system's component services for the calling thread (Windows: COM); nothing elsewhere.
void StartComponentServices() noexcept;
// Stops what StartComponentServices started.
void StopComponentServices() noexcept;
// Shows a warning message without an owner window (Windows), or writes it to the standard error.
void ShowFatalMessage(const NString& text) noexcept;

}  // namespace NModuleSystem
