// MD5 and RIPEMD-160 over 16 MiB: our digest streams against OpenSSL's
// libcrypto computing the same digests of the same bytes in one call each.
// Throughput is reported in bytes per second (MB/s in the ratio script).
// Not compared: OpenSSL's assembly paths may differ per processor; ours is
// one portable C++ path. RIPEMD-160 is "not run" where the installed OpenSSL
// does not offer it (OpenSSL 3 may keep it in the legacy provider only).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "streams/NMemoryStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/crypto/NRIPEMDStream.h"

#ifdef QD_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

constexpr int32_t DataSize = 16 << 20;

const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(DataSize);
        uint32_t x = 12345;
        for (auto& b : d) {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        return d;
    }();
    return data;
}

template <typename Stream>
void RunOurs(benchmark::State& state) {
    const auto& data = Data();
    Stream stream;
    for (auto _ : state) {
        stream.Reset();
        stream.Write(data.data(), DataSize);
        stream.Finish();
        NMemoryStream digest;
        stream.WriteDigest(digest);
        benchmark::DoNotOptimize(digest.GetSize());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * DataSize);
}

void BM_MD5_Ours(benchmark::State& state) { RunOurs<NMD5Stream>(state); }
void BM_RIPEMD160_Ours(benchmark::State& state) { RunOurs<NRIPEMDStream>(state); }
BENCHMARK(BM_MD5_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RIPEMD160_Ours)->Unit(benchmark::kMillisecond);

#ifdef QD_HAVE_OPENSSL
void RunOpenSSL(benchmark::State& state, const char* name) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (md == nullptr) {
        state.SkipWithError("not run: the installed OpenSSL offers no such digest");
        return;
    }
    const auto& data = Data();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), DataSize, digest, &length, md, nullptr);
        benchmark::DoNotOptimize(digest[0]);
    }
    EVP_MD_free(md);
    state.SetBytesProcessed(int64_t(state.iterations()) * DataSize);
}

void BM_MD5_OpenSSL(benchmark::State& state) { RunOpenSSL(state, "MD5"); }
void BM_RIPEMD160_OpenSSL(benchmark::State& state) { RunOpenSSL(state, "RIPEMD160"); }
BENCHMARK(BM_MD5_OpenSSL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RIPEMD160_OpenSSL)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
