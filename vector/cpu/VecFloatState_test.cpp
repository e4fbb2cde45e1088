#include "vector/cpu/VecFloatState.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Puts the thread's MXCSR and x87 control word back, and clears the x87 flags the test raised, even
// when an assertion ends the test early.
class FloatStateGuard {
public:
    FloatStateGuard() : mxcsr_(VecGetMxcsr()), x87_(VecGetX87ControlWord()) {}
    ~FloatStateGuard() {
        VecClearX87();
        VecSetX87ControlWord(x87_);
        VecSetMxcsr(mxcsr_);
    }
    FloatStateGuard(const FloatStateGuard&) = delete;
    FloatStateGuard& operator=(const FloatStateGuard&) = delete;

    uint32_t mxcsr() const { return mxcsr_; }
    uint16_t x87() const { return x87_; }

private:
    uint32_t mxcsr_;
    uint16_t x87_;
};

double DoubleFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(VecFloatState, NanAndFiniteByTheBits) {
    const struct {
        uint64_t bits;
        int32_t nan, finite;
    } Cases[] = {
        {0x7FF0000000000000ull, 0, 0},                                 // +infinity
        {0xFFF0000000000000ull, 0, 0},                                 // -infinity
        {0x7FF8000000000000ull, 1, 0},                                 // quiet NaN
        {0x7FF0000000000001ull, 1, 0},                                 // signalling NaN, lowest fraction bit only
        {0xFFF4000000000000ull, 1, 0},                                 // negative signalling NaN
        {0xFFFFFFFFFFFFFFFFull, 1, 0}, {0x7FEFFFFFFFFFFFFFull, 0, 1},  // the largest finite double
        {0xFFEFFFFFFFFFFFFFull, 0, 1}, {0x0000000000000001ull, 0, 1},  // the smallest denormal
        {0x800FFFFFFFFFFFFFull, 0, 1},                                 // the largest negative denormal
        {0x0000000000000000ull, 0, 1}, {0x8000000000000000ull, 0, 1},
        {0x3FF0000000000000ull, 0, 1}, {0x0010000000000000ull, 0, 1},  // the smallest normal
    };
    for (const auto& c : Cases) {
        const double x = DoubleFromBits(c.bits);
        EXPECT_EQ(VecIsNanF64(x), c.nan) << std::hex << c.bits;
        EXPECT_EQ(VecIsFiniteF64(x), c.finite) << std::hex << c.bits;
    }
}

// ---------------------------------------------------------------------------------------------------
// x87: the portable layout

TEST(VecFloatState, X87ControlBitsInThePortableLayout) {
    const struct {
        uint16_t control;  // precision field 11 (64-bit) unless the case is about precision
        uint32_t portable;
    } Cases[] = {
        {0x0300, 0},
        {0x0301, VecX87Invalid},
        {0x0302, VecX87Denormal},
        {0x0304, VecX87ZeroDivide},
        {0x0308, VecX87Overflow},
        {0x0310, VecX87Underflow},
        {0x0320, VecX87Inexact},
        {0x033F, 0x8001F},
        {0x0700, VecX87RoundDown},
        {0x0B00, VecX87RoundUp},
        {0x0F00, VecX87RoundTowardZero},
        {0x1300, VecX87InfinityControl},
        {0x0000, VecX87Precision24},
        {0x0100, VecX87Precision64},  // the reserved setting
        {0x0200, VecX87Precision53},
        {0x037F, 0x8001F},            // reserved bit 6 carries nothing
        {0xE0C0, VecX87Precision24},  // nor do bits 7 and 13-15
        {0x027F, 0x8001F | VecX87Precision53},
    };
    for (const auto& c : Cases) {
        EXPECT_EQ(VecX87ControlToPortable(c.control), c.portable) << std::hex << c.control;
    }
}

TEST(VecFloatState, X87ControlWordsSurviveTheRoundTrip) {
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        const uint16_t control = static_cast<uint16_t>(word);
        const uint16_t previous = static_cast<uint16_t>(~word);  // only the uncarried bits may come from it
        uint16_t expected = control;
        if ((control & 0x0300) == 0x0100) expected |= 0x0300;  // reserved precision reads as 64-bit
        const uint16_t back = VecX87ControlFromPortable(VecX87ControlToPortable(control), control);
        ASSERT_EQ(back, expected) << std::hex << word;
        ASSERT_EQ(VecX87ControlFromPortable(VecX87ControlToPortable(control), previous) & 0x1F3F, expected & 0x1F3F)
            << std::hex << word;
        ASSERT_EQ(VecX87ControlFromPortable(VecX87ControlToPortable(control), previous) & ~0x1F3F & 0xFFFF,
                  previous & ~0x1F3F & 0xFFFF)
            << std::hex << word;
    }
    // Both portable encodings of 24-bit precision load as the setting 00.
    EXPECT_EQ(VecX87ControlFromPortable(VecX87Precision24, 0x0300) & 0x0300, 0);
    EXPECT_EQ(VecX87ControlFromPortable(0x30000, 0x0300) & 0x0300, 0);
}

TEST(VecFloatState, X87StatusFlagsInThePortableLayout) {
    const struct {
        uint16_t status;
        uint32_t portable;
    } Cases[] = {
        {0x0001, VecX87Invalid},    {0x0002, VecX87Denormal},
        {0x0004, VecX87ZeroDivide}, {0x0008, VecX87Overflow},
        {0x0010, VecX87Underflow},  {0x0020, VecX87Inexact},
        {0x003F, 0x8001F},          {0xFFC0, 0},  // stack fault, summary, condition codes and stack top
    };
    for (const auto& c : Cases) EXPECT_EQ(VecX87StatusToPortable(c.status), c.portable) << std::hex << c.status;
}

// ---------------------------------------------------------------------------------------------------
// x87: the hardware. Every control word loaded here keeps all exceptions masked.

// One over three in extended arithmetic, at run time.
long double ThirdX87() {
    volatile long double one = 1.0L, three = 3.0L;
    volatile long double q = one / three;
    return q;
}

TEST(VecFloatState, X87ControlWordRoutinesLoadWhatTheySay) {
    FloatStateGuard guard;
    const uint16_t base = static_cast<uint16_t>((guard.x87() & ~0x1F3F) | 0x033F);  // masked, 64-bit, nearest
    VecSetX87ControlWord(base);
    EXPECT_EQ(VecGetX87ControlWord(), base);

    EXPECT_EQ(VecSetX87ControlWordMasked(0x0C00, 0x0C00), base);
    EXPECT_EQ(VecGetX87ControlWord(), base | 0x0C00);
    EXPECT_EQ(VecSetX87ControlWordMasked(0x0400, 0x0C00), base | 0x0C00);
    EXPECT_EQ(VecGetX87ControlWord(), base | 0x0400);

    VecUpdateX87ControlWord(0x0200, 0x0300);  // precision 53-bit
    EXPECT_EQ(VecGetX87ControlWord(), (base & ~0x0300) | 0x0400 | 0x0200);
    VecUpdateX87ControlWord(0x0200, 0x0300);  // already so: nothing changes
    EXPECT_EQ(VecGetX87ControlWord(), (base & ~0x0300) | 0x0400 | 0x0200);

    // Through the portable layout: rounding up and 24-bit precision, the masks kept.
    VecSetX87ControlWord(base);
    const uint32_t portable = VecControlX87(VecX87RoundUp | VecX87Precision24, VecX87Rounding | VecX87Precision);
    EXPECT_EQ(portable, 0x8001Fu | VecX87RoundUp | VecX87Precision24);
    EXPECT_EQ(VecGetX87ControlWord(), (base & ~0x0F00) | 0x0800);
    EXPECT_EQ(VecControlX87(0, 0), portable) << "a zero mask reads the word and changes nothing";
    EXPECT_EQ(VecGetX87ControlWord(), (base & ~0x0F00) | 0x0800);
}

TEST(VecFloatState, X87RoundingAndPrecisionReachTheArithmetic) {
    FloatStateGuard guard;
    const uint32_t masked = 0x8001F;
    const uint32_t all = ~0u;
    VecControlX87(masked | VecX87RoundDown | VecX87Precision64, all);
    const long double down = ThirdX87();
    VecControlX87(masked | VecX87RoundUp | VecX87Precision64, all);
    const long double up = ThirdX87();
    VecControlX87(masked | VecX87RoundNearest | VecX87Precision24, all);
    const long double short24 = ThirdX87();
    VecControlX87(masked | VecX87RoundNearest | VecX87Precision53, all);
    const long double short53 = ThirdX87();
    VecControlX87(masked | VecX87RoundNearest | VecX87Precision64, all);
    const long double full = ThirdX87();
    VecSetX87ControlWord(guard.x87());

    EXPECT_LT(down, up);
    // A 24-bit quotient is the float nearest to 1/3, a 53-bit one the double nearest to it.
    EXPECT_EQ(short24, static_cast<long double>(1.0f / 3.0f));
    EXPECT_EQ(short53, static_cast<long double>(1.0 / 3.0));
    if (sizeof(long double) > sizeof(double) && LDBL_MANT_DIG == 64) {
        EXPECT_NE(full, short53);
    }
}

TEST(VecFloatState, X87StatusFlagsAreReadAndCleared) {
    FloatStateGuard guard;
    VecSetX87ControlWord(static_cast<uint16_t>((guard.x87() & ~0x1F3F) | 0x033F));
    VecClearX87();
    EXPECT_EQ(VecStatusX87(), 0u);
    EXPECT_EQ(VecGetX87StatusWord() & 0x3F, 0);

    ThirdX87();
    EXPECT_EQ(VecStatusX87(), VecX87Inexact);
    EXPECT_EQ(VecGetX87StatusWord() & 0x3F, 0x20);
    volatile long double zero = 0.0L, one = 1.0L;
    volatile long double r = one / zero;
    (void)r;
    EXPECT_EQ(VecStatusX87(), VecX87Inexact | VecX87ZeroDivide);
    EXPECT_EQ(VecClearX87(), VecX87Inexact | VecX87ZeroDivide);
    EXPECT_EQ(VecStatusX87(), 0u);

    r = zero / zero;
    EXPECT_EQ(VecGetAndClearX87StatusWord() & 0x3F, 0x01);
    EXPECT_EQ(VecGetX87StatusWord() & 0x3F, 0);
}

// ---------------------------------------------------------------------------------------------------
// MXCSR

float ThirdSse() {
    volatile float one = 1.0f, three = 3.0f;
    volatile float q = one / three;
    return q;
}

TEST(VecFloatState, MxcsrResetMaskedAndRounding) {
    FloatStateGuard guard;
    const uint32_t start = (VecMxcsrDefault | VecMxcsrFlushToZero | VecMxcsrRoundUp) | 0x21;  // with two flags
    VecSetMxcsr(start);
    ASSERT_EQ(VecGetMxcsr(), start);
    EXPECT_EQ(VecResetMxcsr(), start);
    EXPECT_EQ(VecGetMxcsr(), static_cast<uint32_t>(VecMxcsrDefault));

    EXPECT_EQ(VecSetMxcsrMasked(0xFFFF, VecMxcsrFlushToZero | 0x0003), static_cast<uint32_t>(VecMxcsrDefault));
    EXPECT_EQ(VecGetMxcsr(), VecMxcsrDefault | VecMxcsrFlushToZero | 0x0003u);
    EXPECT_EQ(VecSetMxcsrMasked(0, 0x0001 | 0x0080), VecMxcsrDefault | VecMxcsrFlushToZero | 0x0003u);
    EXPECT_EQ(VecGetMxcsr(), (VecMxcsrDefault & ~0x0080u) | VecMxcsrFlushToZero | 0x0002u);

    const uint32_t modes[] = {VecMxcsrRoundNearest, VecMxcsrRoundDown, VecMxcsrRoundUp, VecMxcsrRoundTowardZero};
    for (uint32_t from : modes) {
        for (uint32_t to : modes) {
            const uint32_t before = (VecMxcsrDefault & ~VecMxcsrRounding) | from | 0x0010;
            VecSetMxcsr(before);
            EXPECT_EQ(VecSetMxcsrRounding(to), before);
            EXPECT_EQ(VecGetMxcsr(), (before & ~VecMxcsrRounding) | to) << from << " to " << to;
        }
    }
    // Bits beyond the rounding field are not loaded (bit 16 would fault).
    VecSetMxcsr(VecMxcsrDefault);
    EXPECT_EQ(VecSetMxcsrRounding(VecMxcsrRoundDown | 0x10000u | 0x0001u), static_cast<uint32_t>(VecMxcsrDefault));
    EXPECT_EQ(VecGetMxcsr(), VecMxcsrDefault | VecMxcsrRoundDown);
}

TEST(VecFloatState, MxcsrRoundingReachesTheArithmetic) {
    FloatStateGuard guard;
    VecSetMxcsr(VecMxcsrDefault);
    VecSetMxcsrRounding(VecMxcsrRoundDown);
    const float down = ThirdSse();
    VecSetMxcsrRounding(VecMxcsrRoundUp);
    const float up = ThirdSse();
    VecSetMxcsr(guard.mxcsr());
    EXPECT_LT(down, up);
    EXPECT_EQ(std::nextafter(down, 1.0f), up);
}

TEST(VecFloatState, DenormalsAreZeroFromTheSavedMxcsrMask) {
    const struct {
        uint32_t maskWord;
        int32_t daz;
    } Cases[] = {
        {0x00000000u, 0},  // not stored: processors without the mask word
        {0x0000FFBFu, 0},  // the mask of processors without DAZ
        {0x0000FFFFu, 1}, {0x00000040u, 1}, {0x40000000u, 0},
    };
    for (const auto& c : Cases) {
        uint8_t area[512];
        std::memset(area, 0xFF, sizeof area);  // every other byte set: only bytes 28-31 count
        area[28] = static_cast<uint8_t>(c.maskWord);
        area[29] = static_cast<uint8_t>(c.maskWord >> 8);
        area[30] = static_cast<uint8_t>(c.maskWord >> 16);
        area[31] = static_cast<uint8_t>(c.maskWord >> 24);
        EXPECT_EQ(VecDazInFxsaveArea(area), c.daz) << std::hex << c.maskWord;
    }

    // On this processor: where DAZ is supported, the bit loads and a denormal operand reads as zero.
    if (VecCpuSupportsDaz() != 1) {
        GTEST_SKIP() << "the processor has no denormals-are-zero";
    }
    FloatStateGuard guard;
    VecSetMxcsr(VecMxcsrDefault);
    EXPECT_EQ(VecSetMxcsrMasked(VecMxcsrDenormalsAreZero, VecMxcsrDenormalsAreZero),
              static_cast<uint32_t>(VecMxcsrDefault));
    const uint32_t loaded = VecGetMxcsr();
    volatile float denormal = 1e-40f, one = 1.0f;
    volatile float product = denormal * one;
    VecSetMxcsr(guard.mxcsr());
    EXPECT_EQ(loaded & VecMxcsrDenormalsAreZero, static_cast<uint32_t>(VecMxcsrDenormalsAreZero));
    EXPECT_EQ(product, 0.0f);
}

}  // namespace
