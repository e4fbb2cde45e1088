// Compressed documents and the zlib stream. The pairs BM_<Case>_Ours /
// BM_<Case>_Zlib compare the stream's 4096-byte steps against one call of
// zlib on the same bytes at the same level.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>

#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"
#include "streams/NZLibStream.h"

namespace {

// A plug-in state document of about 1 MB in the compact layout: bands of
// parameters, envelope points and a binary value, as the host state holds.
void BuildState(NXMLItem& top) {
    top.name = "NPluginState";
    top.SetAttribute("version", "3");
    uint32_t x = 1;
    auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    for (int32_t band = 0; band < 6; ++band) {
        NXMLItem* b = top.GetOrAddSubItem(NString::Printf("Band%d", band));
        for (int32_t p = 0; p < 48; ++p)
            b->SetIntegerAttribute(NString::Printf("Param%d", p), static_cast<int32_t>(next() % 100000));
        NXMLItem* envelope = b->GetOrAddSubItem("Envelope");
        for (int32_t i = 0; i < 4600; ++i) {
            NXMLItem* point = envelope->GetOrAddSubItem(NString::Printf("P%d", i));
            point->SetAttribute("x", NString::Printf("%.6f", (next() % 1000000) / 1e6));
            point->SetAttribute("y", NString::Printf("%.6f", (next() % 1000000) / 1e6));
        }
    }
    std::string blob(32768, '\0');
    for (char& c : blob) c = static_cast<char>(next() >> 24);
    NXMLItem::WriteBinaryBlock(*top.GetOrAddSubItem("Preset"), blob.data(), static_cast<int32_t>(blob.size()), false);
}

const NXMLItem& State() {
    static NXMLItem* state = [] {
        auto* item = new NXMLItem();
        BuildState(*item);
        return item;
    }();
    return *state;
}

std::string CompactBytes() {
    NMemoryStream m;
    State().Save(m, true, "utf-8");
    return std::string(reinterpret_cast<const char*>(m.Block()->data), static_cast<size_t>(m.GetSize()));
}

const std::string& Compact() {
    static const std::string bytes = CompactBytes();
    return bytes;
}

std::string Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

const std::string& Compressed() {
    static const std::string bytes = Deflate(Compact());
    return bytes;
}

// ---- The state document ------------------------------------------------------

void BM_SaveCompressedState_Ours(benchmark::State& state) {
    const NXMLItem& top = State();
    for (auto _ : state) {
        NMemoryStream m;
        NXMLItem::SaveCompressed(top, m, "utf-8");
        benchmark::DoNotOptimize(m.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Compact().size()));
    state.counters["compact_bytes"] = static_cast<double>(Compact().size());
}

void BM_LoadCompressedState_Ours(benchmark::State& state) {
    NMemoryStream source;
    NXMLItem::SaveCompressed(State(), source, "utf-8");
    for (auto _ : state) {
        source.Seek(0, NStream::FromStart);
        NXMLItem item;
        NXMLItem::LoadCompressedOrPlain(item, source);
        benchmark::DoNotOptimize(item.SubItemCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Compact().size()));
}

// The plain document costs one failed inflate before the plain read.
void BM_LoadPlainStateThroughFallback_Ours(benchmark::State& state) {
    NMemoryStream source;
    source.Write(Compact().data(), static_cast<int32_t>(Compact().size()));
    for (auto _ : state) {
        source.Seek(0, NStream::FromStart);
        NXMLItem item;
        NXMLItem::LoadCompressedOrPlain(item, source);
        benchmark::DoNotOptimize(item.SubItemCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Compact().size()));
}

// ---- The stream against zlib on the same bytes ----------------------------------

void BM_Compress_Ours(benchmark::State& state) {
    const std::string& data = Compact();
    for (auto _ : state) {
        NMemoryStream target;
        NZLibStream z;
        z.Init(&target, true, 100);
        z.Write(data.data(), static_cast<int32_t>(data.size()));
        z.Finish();
        z.End();
        benchmark::DoNotOptimize(target.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void BM_Compress_Zlib(benchmark::State& state) {
    const std::string& data = Compact();
    std::string out(compressBound(static_cast<uLong>(data.size())), '\0');
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void BM_Decompress_Ours(benchmark::State& state) {
    const std::string& compressed = Compressed();
    std::string out(Compact().size(), '\0');
    NMemoryStream source;
    source.AttachData(compressed.data(), static_cast<int32_t>(compressed.size()));
    for (auto _ : state) {
        source.Seek(0, NStream::FromStart);
        NZLibStream z;
        z.Init(&source, false, 100);
        benchmark::DoNotOptimize(z.Read(out.data(), static_cast<int32_t>(out.size())));
        z.End();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

void BM_Decompress_Zlib(benchmark::State& state) {
    const std::string& compressed = Compressed();
    std::string out(Compact().size(), '\0');
    for (auto _ : state) {
        uLongf size = static_cast<uLongf>(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size()));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}

BENCHMARK(BM_SaveCompressedState_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCompressedState_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPlainStateThroughFallback_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress_Zlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress_Zlib)->Unit(benchmark::kMillisecond);

}  // namespace
