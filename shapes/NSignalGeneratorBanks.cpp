// The process-wide base shape banks of NSignalGenerator.

#include <cmath>
#include <cstdint>
#include <mutex>

#include "shapes/NSignalGenerator.h"
#include "values/units/NValueTexts.h"

namespace {

constexpr double BankPi = 3.14159265358979323846;

float WaveShapeBank[NSignalGenerator::WaveShapeCount][NSignalGenerator::TableSize];
float StepShapeBank[NSignalGenerator::StepShapeCount][NSignalGenerator::StepShapeSize];
// The built flag. A plain flag tested on entry and set between the two banks would let a host that creates two
// plug-in instances on two threads build the banks twice at once, and let the second thread read step shapes
// still being written (wrong steps in its first tables): the first caller builds both banks, others wait.
std::once_flag BanksBuilt;

const char* const StepShapeNames[NSignalGenerator::StepShapeCount] = {
    "Default",         "Linear up",        "Linear down",       "Sqr up",          "Sqr down",        "4th up",
    "4th down",        "SqrRoot up",       "SqrRoot down",      "1/4th up",        "1/4th down",      "Sine up",
    "Sine down",       "Step left smooth", "Step right smooth", "Step left",       "Step right",      "Saw",
    "Saw down",        "Sine saw",         "Sine saw down",     "Wobble 1",        "Wobble 2",        "Wobble 3",
    "Wobble 4",        "Wobble 1",         "Wobble 2",          "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",   "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror"};

// Odd about the middle, even about the quarters: f on the rising quarter.
template <class F>
void QuarterWave(float* t, F f) {
    for (int32_t i = 0; i <= 2048; ++i) {
        const float v = static_cast<float>(f(i / 2048.0));
        t[i] = t[4096 - i] = v;
        t[4096 + i] = -v;
        if (i > 0) t[8192 - i] = -v;
    }
}

double SinePower(double x, double e) { return std::pow(std::sin(x * BankPi / 2.0), e); }

void BuildWaveBank() {
    QuarterWave(WaveShapeBank[0], [](double x) { return x * x * x * x; });
    QuarterWave(WaveShapeBank[1], [](double x) { return x; });
    QuarterWave(WaveShapeBank[2], [](double x) { return SinePower(x, 8.0); });
    QuarterWave(WaveShapeBank[3], [](double x) { return SinePower(x, 4.0); });
    QuarterWave(WaveShapeBank[4], [](double x) { return SinePower(x, 2.0); });
    QuarterWave(WaveShapeBank[5], [](double x) { return std::sin(x * BankPi / 2.0); });
    for (int32_t n = 0; n < 8192; ++n) {
        const double th = 2.0 * BankPi * n / 8192.0;
        WaveShapeBank[6][n] = static_cast<float>(0.5 * std::sin(th) + 0.3 * std::sin(2 * th) + 0.1 * std::sin(4 * th));
        WaveShapeBank[7][n] =
            static_cast<float>(WaveShapeBank[6][n] + 0.05 * std::sin(8 * th) + 0.02 * std::sin(16 * th));
        WaveShapeBank[8][n] =
            static_cast<float>(0.3 * std::sin(th) + 0.2 * std::sin(1.1 * th) + 0.2 * std::sin(1.2 * th) +
                               0.2 * std::sin(1.3 * th) + 0.1 * std::sin(1.4 * th));
    }
    for (int32_t k = 0; k < 1024; ++k) {
        const float f = static_cast<float>(k) / 1023.0f;
        WaveShapeBank[8][k] *= f;
        WaveShapeBank[8][8191 - k] *= f;
    }
    QuarterWave(WaveShapeBank[9], [](double x) { return SinePower(x, 0.5); });
    QuarterWave(WaveShapeBank[10], [](double x) { return SinePower(x, 0.2); });
    float* rect = WaveShapeBank[11];
    for (int32_t i = 16; i <= 4079; ++i) rect[i] = 1.0f;
    for (int32_t i = 4112; i <= 8175; ++i) rect[i] = -1.0f;
    for (int32_t k = 0; k < 16; ++k) {
        const float v = static_cast<float>(k / 15.0);
        rect[k] = rect[4095 - k] = v;
        rect[4096 + k] = rect[8191 - k] = -v;
    }
    for (int32_t k = 0; k < 8192; ++k) {
        WaveShapeBank[12][k] = static_cast<float>(1.0 - k / 8192.0);
        WaveShapeBank[13][k] = static_cast<float>(1.0 - k / 4096.0);
    }
    uint32_t t = 0;
    for (int32_t k = 0; k < 8192; ++k) {
        t = t * 214013u + 2531011u;
        WaveShapeBank[14][k] = static_cast<float>(((t >> 16) & 0x7FFF) * (2.0 / 32767.0) - 1.0);
        const uint32_t u = (static_cast<uint32_t>(k) * 1111917978u) ^ 0xCCDD1122u;
        WaveShapeBank[15][k] = static_cast<float>((u % 1000000u) * 0.000002 - 1.0);
    }
}

template <class F>
void StepShape(int32_t index, F f) {
    for (int32_t k = 0; k < 1024; ++k) StepShapeBank[index][k] = static_cast<float>(f(k / 1023.0, k));
}

void Mirror(int32_t index, int32_t other) {
    for (int32_t k = 0; k < 1024; ++k) StepShapeBank[index][k] = StepShapeBank[other][1023 - k];
}

// frac(m x) as the remainder of m k / 1023 divided by 1.
double Frac(int32_t m, int32_t k) { return std::fmod(m * k / 1023.0, 1.0); }

void BuildStepBank() {
    StepShape(0, [](double, int32_t) { return 1.0; });
    StepShape(1, [](double x, int32_t) { return x; });
    StepShape(2, [](double x, int32_t) { return 1.0 - x; });
    StepShape(3, [](double x, int32_t) { return x * x; });
    StepShape(4, [](double x, int32_t) { return (1.0 - x) * (1.0 - x); });
    StepShape(5, [](double x, int32_t) { return x * x * x * x; });
    StepShape(6, [](double x, int32_t) { return std::pow(1.0 - x, 4.0); });
    StepShape(7, [](double x, int32_t) { return std::sqrt(x); });
    StepShape(8, [](double x, int32_t) { return std::sqrt(1.0 - x); });
    StepShape(9, [](double x, int32_t) { return std::pow(x, 0.25); });
    StepShape(10, [](double x, int32_t) { return std::pow(1.0 - x, 0.25); });
    StepShape(11, [](double x, int32_t) { return 0.5 + 0.5 * std::sin(BankPi * x - BankPi / 2.0); });
    Mirror(12, 11);
    StepShape(13, [](double x, int32_t) { return std::pow(0.5 + 0.5 * std::cos(BankPi * x - BankPi / 2.0), 8.0); });
    Mirror(14, 13);
    StepShape(15, [](double, int32_t k) { return k < 512 ? 0.0 : 1.0; });
    Mirror(16, 15);
    StepShape(17, [](double x, int32_t) { return 1.0 - std::fabs(2.0 * x - 1.0); });
    for (int32_t k = 0; k < 1024; ++k) StepShapeBank[18][k] = 1.0f - StepShapeBank[17][k];
    StepShape(19, [](double x, int32_t) { return 0.5 + 0.5 * std::sin(2.0 * BankPi * x - BankPi / 2.0); });
    for (int32_t k = 0; k < 1024; ++k) StepShapeBank[20][k] = 1.0f - StepShapeBank[19][k];
    StepShape(21, [](double x, int32_t) { return std::pow(x, 1.6); });
    for (int32_t m = 2; m <= 4; ++m)
        StepShape(20 + m, [m](double x, int32_t k) { return std::pow(Frac(m, k), 1.6) * (0.8 + 0.2 * x); });
    StepShape(25, [](double x, int32_t) { return std::pow(x, 0.625); });
    for (int32_t m = 2; m <= 4; ++m)
        StepShape(24 + m, [m](double x, int32_t k) { return std::pow(Frac(m, k), 0.625) * (0.8 + 0.2 * x); });
    for (int32_t i = 0; i < 8; ++i) Mirror(29 + i, 21 + i);
}

}  // namespace

void NSignalGenerator::BuildShapeBanks() {
    std::call_once(BanksBuilt, [] {
        BuildWaveBank();
        BuildStepBank();
    });
}

// The lookups make sure the banks are built: a caller that reaches them before any generator exists (a shape
// menu's pictures) would otherwise read empty banks, flat pictures and silent tables.
const float* NSignalGenerator::WaveShape(int32_t index) noexcept {
    BuildShapeBanks();
    return WaveShapeBank[index < 0 ? 0 : (index >= WaveShapeCount ? WaveShapeCount - 1 : index)];
}

const float* NSignalGenerator::StepShape(int32_t index) noexcept {
    BuildShapeBanks();
    return StepShapeBank[index < 0 ? 0 : (index >= StepShapeCount ? StepShapeCount - 1 : index)];
}

NString NSignalGenerator::GetStepShapeName(int32_t index) {
    return index >= 0 && index < StepShapeCount ? NString(StepShapeNames[index]) : NString();
}
