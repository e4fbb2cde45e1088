#pragma once
// The module's one shared pseudo-random sequence: a linear congruential
// generator over one 32-bit state, x = x * 214013 + 2531011 (mod 2^32),
// seeded from the millisecond timer while the module loads. XML mixing, the
// parameter randomizer and the preset randomizers all draw from it, so a
// second plug-in instance continues the first one's sequence.

#include <cstdint>

// One draw: advances the state and returns r = new state >> 16 (0..65535).
// Callers take r & 0x7FFF (0..32767) or single bits of r. Draws from several
// threads at once each take their own step of the sequence.
uint32_t NextRandom() noexcept;

// The state itself, for the seeding at load and for tests.
uint32_t GetRandomState() noexcept;
void SetRandomState(uint32_t state) noexcept;
