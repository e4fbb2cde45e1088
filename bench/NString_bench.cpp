// NString against std::u16string doing the same work; read the pairs
// BM_<Case>_NString / BM_<Case>_u16string side by side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/NString.h"

namespace {

std::u16string MakeText(int64_t n, char16_t first) {
    std::u16string s;
    for (int64_t i = 0; i < n; ++i) s += static_cast<char16_t>(first + i % 26);
    return s;
}

// ---- Appending one unit at a time ---------------------------------------

void BM_Append_NString(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        NString s;
        for (int64_t i = 0; i < n; ++i) s.Append(static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(s.RawText());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append_u16string(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Appending 8-bit and 16-bit pieces ----------------------------------

void BM_AppendPieces_NString(benchmark::State& state) {
    const int64_t n = state.range(0);
    const NString piece(u"piece of text");
    for (auto _ : state) {
        NString s("start: ");
        for (int64_t i = 0; i < n; ++i) s.Append(piece).AppendText(", ");
        benchmark::DoNotOptimize(s.RawText());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendPieces_u16string(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::u16string piece(u"piece of text");
    for (auto _ : state) {
        std::u16string s(u"start: ");
        for (int64_t i = 0; i < n; ++i) s.append(piece).append(u", ");
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Copying (sharing against duplicating) -------------------------------

void BM_Copy_NString(benchmark::State& state) {
    const std::u16string text = MakeText(state.range(0), u'a');
    const NString s(text.c_str());
    for (auto _ : state) {
        NString copy(s);
        benchmark::DoNotOptimize(copy.RawText());
    }
}

void BM_Copy_u16string(benchmark::State& state) {
    const std::u16string s = MakeText(state.range(0), u'a');
    for (auto _ : state) {
        std::u16string copy(s);
        benchmark::DoNotOptimize(copy.data());
    }
}

// ---- Comparing equal texts with case kept --------------------------------

void BM_Compare_NString(benchmark::State& state) {
    const std::u16string text = MakeText(state.range(0), u'a');
    const NString a(text.c_str());
    const NString b(text.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.Compare(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Compare_u16string(benchmark::State& state) {
    const std::u16string a = MakeText(state.range(0), u'a');
    const std::u16string b = a;
    for (auto _ : state) benchmark::DoNotOptimize(a.compare(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Comparing texts that differ only in ASCII case ----------------------

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

void BM_CompareNoCase_NString(benchmark::State& state) {
    const NString a(MakeText(state.range(0), u'a').c_str());
    const NString b(MakeText(state.range(0), u'A').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompareNoCase_u16string(benchmark::State& state) {
    const std::u16string a = MakeText(state.range(0), u'a');
    const std::u16string b = MakeText(state.range(0), u'A');
    for (auto _ : state) {
        bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) {
            return LowerAscii(x) < LowerAscii(y);
        });
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Comparing accented texts (NString folds through the table) ----------

void BM_CompareAccented_NString(benchmark::State& state) {
    const NString a(MakeText(state.range(0), u'\u00E0').c_str());
    const NString b(MakeText(state.range(0), u'\u00E0').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompareAccented_u16string(benchmark::State& state) {
    const std::u16string a = MakeText(state.range(0), u'\u00E0');
    const std::u16string b = a;
    for (auto _ : state) benchmark::DoNotOptimize(a.compare(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Hashing --------------------------------------------------------------

void BM_Hash_NString(benchmark::State& state) {
    const NString s(MakeText(state.range(0), u'a').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(s.Hash());
}

void BM_Hash_u16string(benchmark::State& state) {
    const std::u16string s = MakeText(state.range(0), u'a');
    const std::hash<std::u16string> hash;
    for (auto _ : state) benchmark::DoNotOptimize(hash(s));
}

}  // namespace

BENCHMARK(BM_Append_NString)->Arg(16)->Arg(1024);
BENCHMARK(BM_Append_u16string)->Arg(16)->Arg(1024);
BENCHMARK(BM_AppendPieces_NString)->Arg(64);
BENCHMARK(BM_AppendPieces_u16string)->Arg(64);
BENCHMARK(BM_Copy_NString)->Arg(8)->Arg(256);
BENCHMARK(BM_Copy_u16string)->Arg(8)->Arg(256);
BENCHMARK(BM_Compare_NString)->Arg(16)->Arg(256);
BENCHMARK(BM_Compare_u16string)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareNoCase_NString)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareNoCase_u16string)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareAccented_NString)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareAccented_u16string)->Arg(16)->Arg(256);
BENCHMARK(BM_Hash_NString)->Arg(12)->Arg(256);
BENCHMARK(BM_Hash_u16string)->Arg(12)->Arg(256);
