#pragma once
// Reading memory that may not be there: a native parent handle from a host is only an address, and on the
// off-screen window system it is a host window record only when its mark reads back. Reading an address
// that no mapping covers must answer false, not end the process.

#include <cstddef>

// Copies size bytes (1 to 4096) from address into out when all of them are readable; false otherwise, out
// untouched or partly written.
bool NOffscreenCopyIfReadable(const void* address, void* out, size_t size) noexcept;
