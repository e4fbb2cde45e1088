#pragma once
// The calling thread's floating-point state: the SSE control and status register (MXCSR), the x87
// control and status words, and the classification of doubles by their bit patterns.
//
// Every routine reads or changes the calling thread's registers only. The processor faults when
// MXCSR is loaded with a bit outside its MXCSR mask (bits 16-31 always, bit 6 where denormals-are-zero
// is not supported): VecSetMxcsr and VecSetMxcsrMasked load what they are given, so callers pass
// values read from the register or made of its known fields.

#include <cstdint>

// MXCSR fields.
enum : uint32_t {
    VecMxcsrDefault = 0x1F80,  // all exceptions masked, round to nearest, no FTZ or DAZ, flags clear
    VecMxcsrDenormalsAreZero = 0x0040,
    VecMxcsrFlushToZero = 0x8000,
    VecMxcsrRounding = 0x6000,  // the rounding field, bits 13-14
    VecMxcsrRoundNearest = 0x0000,
    VecMxcsrRoundDown = 0x2000,
    VecMxcsrRoundUp = 0x4000,
    VecMxcsrRoundTowardZero = 0x6000,
};

// The calling thread's MXCSR.
uint32_t VecGetMxcsr();
void VecSetMxcsr(uint32_t value);

// Loads VecMxcsrDefault and returns the MXCSR it replaced.
uint32_t VecResetMxcsr();

// Loads (old & ~mask) | (value & mask) and returns the old MXCSR.
uint32_t VecSetMxcsrMasked(uint32_t value, uint32_t mask);

// Sets the rounding field to bits (one of the VecMxcsrRound values; other bits are ignored), loading
// MXCSR only when the field differs, and returns the old MXCSR.
uint32_t VecSetMxcsrRounding(uint32_t bits);

// 1 when the processor supports denormals-are-zero: the MXCSR mask that FXSAVE stores is non-zero and
// has bit 6 set.
int32_t VecCpuSupportsDaz();

// The decision of VecCpuSupportsDaz for a 512-byte FXSAVE area that was zeroed before the save: its
// MXCSR mask word (bytes 28-31, little-endian) is non-zero and has bit 6 set.
int32_t VecDazInFxsaveArea(const uint8_t* area);

// The x87 control word.
uint16_t VecGetX87ControlWord();
void VecSetX87ControlWord(uint16_t value);

// Loads (old & ~mask) | (value & mask) and returns the old control word.
uint16_t VecSetX87ControlWordMasked(uint16_t value, uint16_t mask);

// When (control word & mask) differs from value, loads (old & ~mask) | value.
void VecUpdateX87ControlWord(uint16_t value, uint16_t mask);

// The x87 status word; the second form clears the exception flags after reading it.
uint16_t VecGetX87StatusWord();
uint16_t VecGetAndClearX87StatusWord();

// The portable layout of the x87 exception masks (control word) and flags (status word), rounding,
// precision and infinity control.
enum : uint32_t {
    VecX87Inexact = 0x00001,     // x87 bit 5
    VecX87Underflow = 0x00002,   // bit 4
    VecX87Overflow = 0x00004,    // bit 3
    VecX87ZeroDivide = 0x00008,  // bit 2
    VecX87Invalid = 0x00010,     // bit 0
    VecX87Denormal = 0x80000,    // bit 1
    VecX87Rounding = 0x00300,    // control bits 10-11 moved down by two places
    VecX87RoundNearest = 0x00000,
    VecX87RoundDown = 0x00100,
    VecX87RoundUp = 0x00200,
    VecX87RoundTowardZero = 0x00300,
    VecX87Precision = 0x30000,    // control bits 8-9
    VecX87Precision64 = 0x00000,  // also what the reserved setting 01 reads as
    VecX87Precision53 = 0x10000,
    VecX87Precision24 = 0x20000,      // 0x30000 is loaded as 24-bit precision as well
    VecX87InfinityControl = 0x40000,  // control bit 12
};

// Converts the control word to the portable layout, computes (value & mask) | (portable & ~mask),
// loads it converted back and returns that new portable word. Control-word bits the portable layout
// does not carry (the reserved bits) are kept.
uint32_t VecControlX87(uint32_t value, uint32_t mask);

// The x87 exception flags in the portable layout; VecClearX87 clears them after reading.
uint32_t VecStatusX87();
uint32_t VecClearX87();

// The conversions behind VecControlX87 and VecStatusX87. Converting back takes the bits that the
// portable layout does not carry from previous.
uint32_t VecX87ControlToPortable(uint16_t control);
uint16_t VecX87ControlFromPortable(uint32_t portable, uint16_t previous);
uint32_t VecX87StatusToPortable(uint16_t status);

// 1 when x is a NaN: exponent bits all ones, fraction not zero.
int32_t VecIsNanF64(double x);

// 0 for infinities and NaNs (exponent bits all ones), else 1.
int32_t VecIsFiniteF64(double x);
