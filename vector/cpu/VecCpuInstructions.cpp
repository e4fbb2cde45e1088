#include "vector/cpu/VecCpuInstructions.h"

// The floating-point state routines clobber memory, so that the compiler keeps loads and stores of
// floating-point values on their side of a change of mode or a read of the flags.

#include <cpuid.h>

void VecExecCpuid(uint32_t leaf, uint32_t subLeaf, uint32_t regs[4]) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, subLeaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
}

uint64_t VecExecXgetbv(uint32_t index) {
    uint32_t lo = 0, hi = 0;
    // Spelled as bytes so that no compiler flag for XSAVE is needed.
    __asm__ __volatile__(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(index));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

uint64_t VecExecRdtsc() {
    uint32_t lo = 0, hi = 0;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

uint32_t VecExecStmxcsr() {
    uint32_t value = 0;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

void VecExecLdmxcsr(uint32_t value) { __asm__ __volatile__("ldmxcsr %0" : : "m"(value) : "memory"); }

void VecExecFxsave(uint8_t* area) {
    __asm__ __volatile__("fxsave %0" : "=m"(*reinterpret_cast<uint8_t(*)[512]>(area)));
}

uint16_t VecExecFnstcw() {
    uint16_t value = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(value) : : "memory");
    return value;
}

void VecExecFldcw(uint16_t value) { __asm__ __volatile__("fldcw %0" : : "m"(value) : "memory"); }

uint16_t VecExecFnstsw() {
    uint16_t value = 0;
    __asm__ __volatile__("fnstsw %0" : "=m"(value) : : "memory");
    return value;
}

void VecExecFnclex() { __asm__ __volatile__("fnclex" : : : "memory"); }
