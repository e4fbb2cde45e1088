#include "setup/app/NSetupLibraryServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/text/NStringTestSupport.h"
#include "vector/sse/VecSseRoutines.h"

namespace {

// Restores the processor's SSE flag after a test that forced it.
class NSetupLibraryServicesSseFlag {
public:
    explicit NSetupLibraryServicesSseFlag(uint8_t value) : saved_(CpuHasSse) { CpuHasSse = value; }
    ~NSetupLibraryServicesSseFlag() { CpuHasSse = saved_; }

private:
    uint8_t saved_;
};

std::vector<float> NSetupLibraryServicesRamp(int32_t count, float start) {
    std::vector<float> v(static_cast<size_t>(count) + 1);  // one guard element past the end
    for (size_t i = 0; i < v.size(); ++i) v[i] = start + 0.25f * static_cast<float>(i);
    return v;
}

}  // namespace

TEST(NSetupLibraryServices, DetectProcessorFeaturesMatchesCpuid) {
    const uint8_t saved = CpuHasSse;
    CpuHasSse = 0;
    DetectProcessorFeatures();
    EXPECT_EQ((GetCpuidLeaf1Edx() >> 25) & 1u, CpuHasSse);
    EXPECT_EQ((GetCpuidLeaf1Ecx() >> 19) & 1u, CpuHasSse41);
    CpuHasSse = saved;
}

// Every routine at counts 0..9 on both paths against its formula; the element past count stays.
TEST(NSetupLibraryServices, FloatRoutinesOnBothPathsAtSmallCounts) {
    for (uint8_t sse : {uint8_t{0}, uint8_t{1}}) {
        NSetupLibraryServicesSseFlag flag(sse);
        for (int32_t n = 0; n <= 9; ++n) {
            SCOPED_TRACE(testing::Message() << "sse " << int(sse) << " count " << n);
            const std::vector<float> a = NSetupLibraryServicesRamp(n, 1.0f);
            const std::vector<float> b = NSetupLibraryServicesRamp(n, -3.0f);
            std::vector<float> d = NSetupLibraryServicesRamp(n, 7.0f);
            const std::vector<float> d0 = d;

            std::vector<float> r = d;
            DispatchScaleFloatsInPlace(r.data(), n, 1.5f);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? d0[i] * 1.5f : d0[i]);

            r = d;
            DispatchScaleFloats(r.data(), a.data(), n, -2.0f);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? a[i] * -2.0f : d0[i]);

            r = d;
            DispatchAddScaledFloats(r.data(), a.data(), n, 0.5f);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? d0[i] + a[i] * 0.5f : d0[i]);

            r = d;
            DispatchMixScaledFloats(r.data(), a.data(), b.data(), n, 0.75f, 3.0f);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? a[i] * 0.75f + b[i] * 3.0f : d0[i]);

            r = d;
            CopyFloats(r.data(), a.data(), n);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? a[i] : d0[i]);

            std::vector<int16_t> s16(static_cast<size_t>(n) + 1);
            std::vector<int32_t> s32(static_cast<size_t>(n) + 1);
            for (int32_t i = 0; i <= n; ++i) {
                s16[i] = static_cast<int16_t>(i * 1000 - 32768);
                s32[i] = i * 123456789 - 2147483647;
            }
            r = d;
            ConvertS16ToFloatsScaled(s16.data(), r.data(), n, 1.0f / 32768.0f);
            for (int32_t i = 0; i <= n; ++i)
                EXPECT_EQ(r[i], i < n ? static_cast<float>(s16[i]) * (1.0f / 32768.0f) : d0[i]);
            r = d;
            ConvertS32ToFloatsScaled(s32.data(), r.data(), n, 0.5f);
            for (int32_t i = 0; i <= n; ++i) EXPECT_EQ(r[i], i < n ? static_cast<float>(s32[i]) * 0.5f : d0[i]);
        }
    }
}

TEST(NSetupLibraryServices, NegativeCountChangesNothing) {
    NSetupLibraryServicesSseFlag flag(1);
    float v[2] = {1.0f, 2.0f};
    DispatchScaleFloatsInPlace(v, -3, 5.0f);
    DispatchAddScaledFloats(v, v, -1, 5.0f);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 2.0f);
}

TEST(NSetupLibraryServices, DateAndTimeTexts) {
    struct Case {
        int16_t year;
        uint8_t month, day, hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {2012, 12, 3, 17, 43, 7, "3.12.2012 17:43:07"},
        {2013, 1, 9, 9, 5, 0, "9.1.2013 9:05:00"},
        {1999, 10, 31, 0, 0, 59, "31.10.1999 0:00:59"},
    };
    for (const Case& c : cases) {
        NDateTime value;
        value.date = NDate{c.year, c.month, c.day};
        value.time.hour = c.hour;
        value.time.minute = c.minute;
        value.time.second = c.second;
        EXPECT_EQ(NStringTestSupport::Utf8(FormatDateTimeText(value)), c.text);
    }
    EXPECT_EQ(NStringTestSupport::Utf8(FormatDate(NDate{2012, 12, 3})), "3.12.2012");
    EXPECT_EQ(NStringTestSupport::Utf8(FormatTime(9, 5, 7)), "9:05:07");
}
