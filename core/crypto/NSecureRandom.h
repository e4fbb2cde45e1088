#pragma once
// The operating system's cryptographic random source: the one place where
// key material and random test bases come from. Never seeded by the clock.

#include <cstdint>

// Fills length bytes at buffer with random bytes from the system source.
// Throws NException "Could not obtain random data from the system." (code 0)
// when the source fails; a length of 0 or less fills nothing.
void NSecureRandomFill(void* buffer, int32_t length);
