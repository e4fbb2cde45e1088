#include "vector/cpu/VecFloatState.h"

#include <cstring>

#include "vector/cpu/VecCpuInstructions.h"

uint32_t VecGetMxcsr() { return VecExecStmxcsr(); }

void VecSetMxcsr(uint32_t value) { VecExecLdmxcsr(value); }

uint32_t VecResetMxcsr() {
    const uint32_t old = VecExecStmxcsr();
    VecExecLdmxcsr(VecMxcsrDefault);
    return old;
}

uint32_t VecSetMxcsrMasked(uint32_t value, uint32_t mask) {
    const uint32_t old = VecExecStmxcsr();
    VecExecLdmxcsr((old & ~mask) | (value & mask));
    return old;
}

uint32_t VecSetMxcsrRounding(uint32_t bits) {
    // Only the rounding field: a stray bit above the register's 16 would fault on loading.
    bits &= VecMxcsrRounding;
    const uint32_t old = VecExecStmxcsr();
    if ((old & VecMxcsrRounding) != bits) {
        VecExecLdmxcsr((old & ~VecMxcsrRounding) | bits);
    }
    return old;
}

int32_t VecDazInFxsaveArea(const uint8_t* area) {
    const uint32_t mask = static_cast<uint32_t>(area[28]) | (static_cast<uint32_t>(area[29]) << 8) |
                          (static_cast<uint32_t>(area[30]) << 16) | (static_cast<uint32_t>(area[31]) << 24);
    return (mask != 0 && (mask & VecMxcsrDenormalsAreZero) != 0) ? 1 : 0;
}

int32_t VecCpuSupportsDaz() {
    // Processors that predate the mask word leave it as it was: zeroed, which reads as no DAZ.
    uint8_t storage[512 + 16] = {};
    uint8_t* area = storage + ((16 - reinterpret_cast<uintptr_t>(storage) % 16) % 16);
    VecExecFxsave(area);
    return VecDazInFxsaveArea(area);
}

uint16_t VecGetX87ControlWord() { return VecExecFnstcw(); }

void VecSetX87ControlWord(uint16_t value) { VecExecFldcw(value); }

uint16_t VecSetX87ControlWordMasked(uint16_t value, uint16_t mask) {
    const uint16_t old = VecExecFnstcw();
    VecExecFldcw(static_cast<uint16_t>((old & ~mask) | (value & mask)));
    return old;
}

void VecUpdateX87ControlWord(uint16_t value, uint16_t mask) {
    const uint16_t old = VecExecFnstcw();
    if ((old & mask) != value) {
        VecExecFldcw(static_cast<uint16_t>((old & ~mask) | value));
    }
}

uint16_t VecGetX87StatusWord() { return VecExecFnstsw(); }

uint16_t VecGetAndClearX87StatusWord() {
    const uint16_t status = VecExecFnstsw();
    VecExecFnclex();
    return status;
}

namespace {

// The six exception bits (control-word masks and status-word flags alike), x87 bit and portable bit.
struct ExceptionBit {
    uint16_t x87;
    uint32_t portable;
};
constexpr ExceptionBit ExceptionBits[] = {
    {1u << 0, VecX87Invalid},  {1u << 1, VecX87Denormal},  {1u << 2, VecX87ZeroDivide},
    {1u << 3, VecX87Overflow}, {1u << 4, VecX87Underflow}, {1u << 5, VecX87Inexact},
};

constexpr uint16_t X87PrecisionField = 0x0300;
constexpr uint16_t X87RoundingField = 0x0C00;
constexpr uint16_t X87InfinityBit = 0x1000;
// The control-word bits the portable layout carries; the others (reserved) are kept on loading.
constexpr uint16_t X87CarriedBits = 0x003F | X87PrecisionField | X87RoundingField | X87InfinityBit;

uint32_t ExceptionsToPortable(uint16_t word) {
    uint32_t portable = 0;
    for (const ExceptionBit& e : ExceptionBits) {
        if (word & e.x87) portable |= e.portable;
    }
    return portable;
}

}  // namespace

uint32_t VecX87ControlToPortable(uint16_t control) {
    uint32_t portable = ExceptionsToPortable(control);
    portable |= (static_cast<uint32_t>(control) >> 2) & VecX87Rounding;
    switch ((control & X87PrecisionField) >> 8) {
    case 0: portable |= VecX87Precision24; break;
    case 2: portable |= VecX87Precision53; break;
    default:  // 3 (64-bit) and the reserved 1
        portable |= VecX87Precision64;
        break;
    }
    if (control & X87InfinityBit) portable |= VecX87InfinityControl;
    return portable;
}

uint16_t VecX87ControlFromPortable(uint32_t portable, uint16_t previous) {
    uint16_t control = static_cast<uint16_t>(previous & ~X87CarriedBits);
    for (const ExceptionBit& e : ExceptionBits) {
        if (portable & e.portable) control |= e.x87;
    }
    control |= static_cast<uint16_t>((portable & VecX87Rounding) << 2);
    switch (portable & VecX87Precision) {
    case VecX87Precision64: control |= 0x0300; break;
    case VecX87Precision53: control |= 0x0200; break;
    default:  // 24-bit, and 0x30000 as 24-bit
        break;
    }
    if (portable & VecX87InfinityControl) control |= X87InfinityBit;
    return control;
}

uint32_t VecX87StatusToPortable(uint16_t status) { return ExceptionsToPortable(status); }

uint32_t VecControlX87(uint32_t value, uint32_t mask) {
    const uint16_t old = VecExecFnstcw();
    const uint32_t portable = (value & mask) | (VecX87ControlToPortable(old) & ~mask);
    VecExecFldcw(VecX87ControlFromPortable(portable, old));
    return portable;
}

uint32_t VecStatusX87() { return VecX87StatusToPortable(VecExecFnstsw()); }

uint32_t VecClearX87() {
    const uint32_t status = VecX87StatusToPortable(VecExecFnstsw());
    VecExecFnclex();
    return status;
}

int32_t VecIsNanF64(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7FF) == 0x7FF && (bits & 0xFFFFFFFFFFFFFull) != 0 ? 1 : 0;
}

int32_t VecIsFiniteF64(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7FF) == 0x7FF ? 0 : 1;
}
