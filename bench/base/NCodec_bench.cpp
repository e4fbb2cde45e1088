// UTF-8 to UTF-16 and back through the codec, against a plain reference loop.
// Input: 1 MB of UTF-8 mixing ASCII, accented Latin, Cyrillic, CJK and
// characters beyond the basic plane.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/containers/NDataBlock.h"
#include "core/text/NString.h"
#include "streams/codecs/NEncoding.h"

namespace {

constexpr size_t TargetBytes = 1 << 20;

const std::vector<char16_t>& MixedUnits() {
    static const std::vector<char16_t> units = [] {
        const char16_t* words[] = {
            u"plain ascii text, ",        u"caf\u00E9 na\u00EFve \u00FCber ", u"\u041F\u0440\u0438\u0432\u0435\u0442 ",
            u"\u6F22\u5B57\u304B\u306A ", u"\U0001F3B5\U0001F50A ",           u"line\n"};
        std::vector<char16_t> out;
        size_t bytes = 0;
        for (size_t i = 0; bytes < TargetBytes; ++i) {
            for (const char16_t* p = words[(i * 7) % 6]; *p != 0; ++p) {
                char16_t u = *p;
                out.push_back(u);
                bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : (u >= 0xD800 && u <= 0xDFFF) ? 2 : 3;
            }
        }
        return out;
    }();
    return units;
}

NString MixedText() {
    const auto& units = MixedUnits();
    return NString(units.data(), static_cast<int32_t>(units.size()));
}

// The reference: a plain, well-formed-input loop.
size_t ReferenceDecode(const uint8_t* in, size_t n, char16_t* out) {
    size_t k = 0;
    for (size_t i = 0; i < n;) {
        uint32_t b = in[i];
        uint32_t c;
        if (b < 0x80) {
            c = b;
            i += 1;
        } else if (b < 0xE0) {
            c = (b & 0x1F) << 6 | (in[i + 1] & 0x3F);
            i += 2;
        } else if (b < 0xF0) {
            c = (b & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F);
            i += 3;
        } else {
            c = (b & 0x07) << 18 | (in[i + 1] & 0x3F) << 12 | (in[i + 2] & 0x3F) << 6 | (in[i + 3] & 0x3F);
            i += 4;
        }
        if (c >= 0x10000) {
            out[k++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[k++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[k++] = static_cast<char16_t>(c);
        }
    }
    return k;
}

size_t ReferenceEncode(const char16_t* in, size_t n, uint8_t* out) {
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
            out[k++] = static_cast<uint8_t>(0xF0 | c >> 18);
            out[k++] = static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F));
            out[k++] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
            out[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c < 0x80) {
            out[k++] = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
            out[k++] = static_cast<uint8_t>(0xC0 | c >> 6);
            out[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else {
            out[k++] = static_cast<uint8_t>(0xE0 | c >> 12);
            out[k++] = static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F));
            out[k++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    }
    return k;
}

void BM_DecodeUTF8_Ours(benchmark::State& state) {
    NDataBlockHolder utf8(NEncoding::UTF8().Encode(MixedText(), false));
    for (auto _ : state) {
        NString text = NEncoding::UTF8().Decode(utf8.Get());
        benchmark::DoNotOptimize(text.Length());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8->size);
}
BENCHMARK(BM_DecodeUTF8_Ours);

void BM_DecodeUTF8_Loop(benchmark::State& state) {
    NDataBlockHolder utf8(NEncoding::UTF8().Encode(MixedText(), false));
    std::vector<char16_t> out(static_cast<size_t>(utf8->size) + 1);
    for (auto _ : state) {
        size_t n = ReferenceDecode(utf8->data, static_cast<size_t>(utf8->size), out.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetLabel("trusts its input: no checks, no allocation");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * utf8->size);
}
BENCHMARK(BM_DecodeUTF8_Loop);

void BM_EncodeUTF8_Ours(benchmark::State& state) {
    NString text = MixedText();
    int64_t bytes = 0;
    for (auto _ : state) {
        NDataBlockHolder utf8(NEncoding::UTF8().Encode(text, false));
        bytes = utf8->size;
        benchmark::DoNotOptimize(utf8->data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_EncodeUTF8_Ours);

void BM_EncodeUTF8_Loop(benchmark::State& state) {
    const auto& units = MixedUnits();
    std::vector<uint8_t> out(3 * units.size() + 1);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = ReferenceEncode(units.data(), units.size(), out.data());
        benchmark::DoNotOptimize(bytes);
        benchmark::ClobberMemory();
    }
    state.SetLabel("trusts its input: no checks, no allocation");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeUTF8_Loop);

}  // namespace
