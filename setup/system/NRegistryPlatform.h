#pragma once
// The system's side of NRegistryKey: setup/system/win32/NRegistryPlatformWin32.cpp (the
// registry functions) and setup/system/posix/NRegistryPlatformPosix.cpp (a store in files).
// Every call that the system refuses returns false; nothing throws but running out of memory.

#include <cstdint>
#include <vector>

#include "core/text/NString.h"

namespace NRegistryPlatform {

using Handle = void*;

// Roots are the system's numbers sign-extended to a pointer (NRegistryKey::LocalMachine).
bool OpenKey(Handle parent, const NString& path, Handle& key);
// Creates every missing key of the path ('\' separated) and opens the last.
bool CreateKey(Handle parent, const NString& path, Handle& key);
bool DeleteKey(Handle parent, const NString& path);
void CloseKey(Handle key) noexcept;
// The value's type and bytes.
bool QueryValue(Handle key, const NString& name, uint32_t& type, std::vector<uint8_t>& data);
bool SetValue(Handle key, const NString& name, uint32_t type, const uint8_t* data, uint32_t size);

}  // namespace NRegistryPlatform
