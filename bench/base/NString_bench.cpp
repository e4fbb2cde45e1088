// NString (BM_<Case>_Ours) against std::u16string and the standard library doing the same work
// (BM_<Case>_Std).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "core/text/NString.h"

namespace {

std::u16string MakeText(int64_t n, char16_t first) {
    std::u16string s;
    for (int64_t i = 0; i < n; ++i) s += static_cast<char16_t>(first + i % 26);
    return s;
}

// ---- Appending one unit at a time ---------------------------------------

void BM_Append_Ours(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        NString s;
        for (int64_t i = 0; i < n; ++i) s.Append(static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(s.RawText());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append_Std(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'a' + i % 26);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Appending 8-bit and 16-bit pieces ----------------------------------

void BM_AppendPieces_Ours(benchmark::State& state) {
    const int64_t n = state.range(0);
    const NString piece(u"piece of text");
    for (auto _ : state) {
        NString s("start: ");
        for (int64_t i = 0; i < n; ++i) s.Append(piece).AppendText(", ");
        benchmark::DoNotOptimize(s.RawText());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendPieces_Std(benchmark::State& state) {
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

void BM_Copy_Ours(benchmark::State& state) {
    const std::u16string text = MakeText(state.range(0), u'a');
    const NString s(text.c_str());
    for (auto _ : state) {
        NString copy(s);
        benchmark::DoNotOptimize(copy.RawText());
    }
}

void BM_Copy_Std(benchmark::State& state) {
    const std::u16string s = MakeText(state.range(0), u'a');
    for (auto _ : state) {
        std::u16string copy(s);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetLabel("duplicates the units where NString shares them");
}

// ---- Comparing equal texts with case kept --------------------------------

void BM_Compare_Ours(benchmark::State& state) {
    const std::u16string text = MakeText(state.range(0), u'a');
    const NString a(text.c_str());
    const NString b(text.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.Compare(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Compare_Std(benchmark::State& state) {
    const std::u16string a = MakeText(state.range(0), u'a');
    const std::u16string b = a;
    for (auto _ : state) benchmark::DoNotOptimize(a.compare(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Comparing texts that differ only in ASCII case ----------------------

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

void BM_CompareNoCase_Ours(benchmark::State& state) {
    const NString a(MakeText(state.range(0), u'a').c_str());
    const NString b(MakeText(state.range(0), u'A').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompareNoCase_Std(benchmark::State& state) {
    const std::u16string a = MakeText(state.range(0), u'a');
    const std::u16string b = MakeText(state.range(0), u'A');
    for (auto _ : state) {
        bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char16_t x, char16_t y) { return LowerAscii(x) < LowerAscii(y); });
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Comparing accented texts that differ in case ---------------------------
// Every unit differs (à against À), so NString folds both through its accent table (988 pairs,
// searched by bisection) before the ASCII case fold; the peer folds through a direct table that
// covers only the Latin-1 letters used here.

const char16_t AccentedLower[] = u"àáâãäåçèéêëìíîïñòóôõöùúûüý";

std::u16string MakeAccented(int64_t n, bool upper) {
    std::u16string s;
    const int64_t letters = static_cast<int64_t>(sizeof AccentedLower / sizeof AccentedLower[0]) - 1;
    for (int64_t i = 0; i < n; ++i) {
        char16_t c = AccentedLower[i % letters];
        s += upper ? static_cast<char16_t>(c - 0x20) : c;
    }
    return s;
}

void BM_CompareAccented_Ours(benchmark::State& state) {
    const NString a(MakeAccented(state.range(0), false).c_str());
    const NString b(MakeAccented(state.range(0), true).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(a.CompareNoCase(b));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Base letter of each unit of U+00C0..U+00FF, lower case; 0 where the unit is not a letter.
struct Latin1Fold {
    char16_t base[64] = {};
    Latin1Fold() {
        const char* lower =
            "aaaaaaaceeeeiiii"
            "dnooooo\0ouuuuyts"
            "aaaaaaaceeeeiiii"
            "dnooooo\0ouuuuyty";
        for (int i = 0; i < 64; ++i) base[i] = static_cast<char16_t>(static_cast<unsigned char>(lower[i]));
    }
    char16_t operator()(char16_t c) const {
        if (c >= 0xC0 && c <= 0xFF && base[c - 0xC0] != 0) return base[c - 0xC0];
        return LowerAscii(c);
    }
};

void BM_CompareAccented_Std(benchmark::State& state) {
    const std::u16string a = MakeAccented(state.range(0), false);
    const std::u16string b = MakeAccented(state.range(0), true);
    const Latin1Fold fold;
    for (auto _ : state) {
        bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [&fold](char16_t x, char16_t y) { return fold(x) < fold(y); });
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("folds Latin-1 letters only, through a direct table");
}

// ---- Hashing --------------------------------------------------------------
// NString's hash samples the text: every unit of a text shorter than 16, else units 0, 4, 8, ...
// (at most 8). The peer hashes those same units with std::hash, so both read the same units.

void BM_Hash_Ours(benchmark::State& state) {
    const NString s(MakeText(state.range(0), u'a').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(s.Hash());
}

void BM_Hash_Std(benchmark::State& state) {
    const std::u16string s = MakeText(state.range(0), u'a');
    const std::hash<std::u16string_view> hash;
    for (auto _ : state) {
        const char16_t* text = s.data();
        benchmark::DoNotOptimize(text);
        const size_t n = s.size();
        char16_t sample[16];
        size_t count = 0;
        if (n < 16) {
            for (size_t i = 0; i < n; ++i) sample[count++] = text[i];
        } else {
            for (size_t i = 0; i < 32 && i < n && count < n / 4; i += 4) sample[count++] = text[i];
        }
        benchmark::DoNotOptimize(hash(std::u16string_view(sample, count)));
    }
    state.SetLabel("std::hash over the same sampled units");
}

}  // namespace

BENCHMARK(BM_Append_Ours)->Arg(16)->Arg(1024);
BENCHMARK(BM_Append_Std)->Arg(16)->Arg(1024);
BENCHMARK(BM_AppendPieces_Ours)->Arg(64);
BENCHMARK(BM_AppendPieces_Std)->Arg(64);
BENCHMARK(BM_Copy_Ours)->Arg(8)->Arg(256);
BENCHMARK(BM_Copy_Std)->Arg(8)->Arg(256);
BENCHMARK(BM_Compare_Ours)->Arg(16)->Arg(256);
BENCHMARK(BM_Compare_Std)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareNoCase_Ours)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareNoCase_Std)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareAccented_Ours)->Arg(16)->Arg(256);
BENCHMARK(BM_CompareAccented_Std)->Arg(16)->Arg(256);
BENCHMARK(BM_Hash_Ours)->Arg(12)->Arg(256);
BENCHMARK(BM_Hash_Std)->Arg(12)->Arg(256);
