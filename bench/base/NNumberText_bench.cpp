// Numbers as text against the standard library's conversions on the same values.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/text/NString.h"

namespace {

constexpr size_t Count = 1024;

const std::vector<int64_t>& Integers() {
    static const std::vector<int64_t> values = [] {
        std::mt19937_64 random(1);
        std::vector<int64_t> v(Count);
        // Magnitudes spread over every digit count.
        for (int64_t& x : v) x = static_cast<int64_t>(random() >> (1 + random() % 63)) * (random() % 2 ? 1 : -1);
        return v;
    }();
    return values;
}

const std::vector<double>& Doubles() {
    static const std::vector<double> values = [] {
        std::mt19937_64 random(2);
        std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
        std::vector<double> v(Count);
        for (double& x : v) x = mantissa(random);
        return v;
    }();
    return values;
}

template <class T, class F>
std::vector<std::string> StdTexts(const std::vector<T>& values, F format) {
    std::vector<std::string> texts;
    for (T v : values) {
        char buffer[64];
        texts.emplace_back(buffer, format(buffer, buffer + sizeof buffer, v).ptr);
    }
    return texts;
}

std::vector<NString> OurTexts(const std::vector<std::string>& texts) {
    std::vector<NString> out;
    for (const std::string& t : texts) out.push_back(NString::CopyText(t.c_str()));
    return out;
}

const std::vector<std::string>& IntegerTexts() {
    static const std::vector<std::string> texts =
        StdTexts(Integers(), [](char* f, char* l, int64_t v) { return std::to_chars(f, l, v); });
    return texts;
}

const std::vector<std::string>& DoubleTexts() {
    static const std::vector<std::string> texts = StdTexts(
        Doubles(), [](char* f, char* l, double v) { return std::to_chars(f, l, v, std::chars_format::general, 12); });
    return texts;
}

void BM_FormatInteger_Ours(benchmark::State& state) {
    const auto& values = Integers();
    size_t i = 0;
    for (auto _ : state) {
        NString text = NString::FormatInteger(values[i++ % Count], 10);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatInteger_Ours);

void BM_FormatInteger_Std(benchmark::State& state) {
    const auto& values = Integers();
    size_t i = 0;
    for (auto _ : state) {
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % Count]);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel("writes into a buffer on the stack; ours returns a new text");
}
BENCHMARK(BM_FormatInteger_Std);

void BM_FormatDouble_Ours(benchmark::State& state) {
    const auto& values = Doubles();
    const auto decimals = static_cast<uint8_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        NString text = NString::FormatDouble(values[i++ % Count], decimals);
        benchmark::DoNotOptimize(text);
    }
}
// 6 decimals (fixed) and 12 significant digits (general): the common requests.
BENCHMARK(BM_FormatDouble_Ours)->Arg(6)->Arg(12);

void BM_FormatDouble_Std(benchmark::State& state) {
    const auto& values = Doubles();
    const int decimals = static_cast<int>(state.range(0));
    const auto format = decimals < 10 ? std::chars_format::fixed : std::chars_format::general;
    size_t i = 0;
    for (auto _ : state) {
        char buffer[400];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, values[i++ % Count], format, decimals);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel("writes into a buffer on the stack; ours returns a new text");
}
BENCHMARK(BM_FormatDouble_Std)->Arg(6)->Arg(12);

void BM_ParseInteger_Ours(benchmark::State& state) {
    static const std::vector<NString> texts = OurTexts(IntegerTexts());
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(texts[i++ % Count].ToInteger(10));
}
BENCHMARK(BM_ParseInteger_Ours);

void BM_ParseInteger_Std(benchmark::State& state) {
    const auto& texts = IntegerTexts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ % Count];
        int64_t value = 0;
        std::from_chars(t.data(), t.data() + t.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseInteger_Std);

void BM_ParseDouble_Ours(benchmark::State& state) {
    static const std::vector<NString> texts = OurTexts(DoubleTexts());
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(texts[i++ % Count].ToDouble());
}
BENCHMARK(BM_ParseDouble_Ours);

void BM_ParseDouble_Std(benchmark::State& state) {
    const auto& texts = DoubleTexts();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& t = texts[i++ % Count];
        double value = 0;
        std::from_chars(t.data(), t.data() + t.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ParseDouble_Std);

}  // namespace
