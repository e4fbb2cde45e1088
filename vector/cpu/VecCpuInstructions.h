#pragma once
// The processor instructions behind the identification and floating-point-state routines, one small
// routine each, so that the decisions around them stay plain code that tests can feed with any
// readings. The same inline assembly serves the x86-64 and the 32-bit x86 builds on every system.
// Each routine touches only the processor and the calling thread's own registers.

#include <cstdint>

// CPUID of leaf and sub-leaf: EAX, EBX, ECX and EDX into regs[0] to regs[3].
void VecExecCpuid(uint32_t leaf, uint32_t subLeaf, uint32_t regs[4]);

// XGETBV of the extended control register index; only once CPUID reports OSXSAVE.
uint64_t VecExecXgetbv(uint32_t index);

// RDTSC: the time-stamp counter, EDX in the high half.
uint64_t VecExecRdtsc();

// STMXCSR and LDMXCSR. Loading a bit outside the processor's MXCSR mask raises a fault.
uint32_t VecExecStmxcsr();
void VecExecLdmxcsr(uint32_t value);

// FXSAVE into a 512-byte area that starts on a 16-byte boundary.
void VecExecFxsave(uint8_t* area);

// FNSTCW, FLDCW, FNSTSW and FNCLEX: the x87 control word, the status word, and clearing the x87
// exception flags.
uint16_t VecExecFnstcw();
void VecExecFldcw(uint16_t value);
uint16_t VecExecFnstsw();
void VecExecFnclex();
