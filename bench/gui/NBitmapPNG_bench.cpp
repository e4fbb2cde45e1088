// PNG decoding and encoding of a 512 x 512 RGBA picture. The pairs BM_<Case>_Ours / BM_<Case>_Libpng
// compare NBitmap::LoadPNG and NBitmap::SavePNG with libpng's simplified API doing the same job into
// and from the same pixel layout (blue, green, red, alpha) in memory.

#include <benchmark/benchmark.h>
#include <png.h>

#include <string>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "streams/NMemoryStream.h"

namespace {

constexpr int32_t side = 512;

// A picture with smooth areas and noise, so that the filters and the deflater have work of both kinds.
void Paint(NBitmap& bitmap) {
    bitmap.Resize({side, side}, false);
    uint32_t noise = 12345;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const bool rough = ((x / 64) + (y / 64)) % 3 == 0;
            bitmap.PixelAt(x, y) = NColor{uint8_t(x / 2), uint8_t(y / 2), uint8_t(rough ? noise >> 24 : (x + y) / 4),
                                          uint8_t(rough ? noise >> 16 : 255)};
        }
    }
}

const std::string& Encoded() {
    static const std::string bytes = [] {
        NBitmap bitmap;
        Paint(bitmap);
        NMemoryStream stream;
        bitmap.SavePNG(stream);
        std::string out(size_t(stream.GetSize()), '\0');
        stream.Seek(0, NStream::FromStart);
        stream.Read(out.data(), int32_t(out.size()));
        return out;
    }();
    return bytes;
}

void SetPixelRate(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * side * side / 1e6, benchmark::Counter::kIsRate);
}

void BM_DecodePng_Ours(benchmark::State& state) {
    const std::string& bytes = Encoded();
    NBitmap bitmap;
    for (auto _ : state) {
        NMemoryStream stream;
        stream.AttachData(bytes.data(), int32_t(bytes.size()));
        bitmap.LoadPNG(stream);
        benchmark::DoNotOptimize(bitmap.Pixels());
    }
    SetPixelRate(state);
}

void BM_DecodePng_Libpng(benchmark::State& state) {
    const std::string& bytes = Encoded();
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            state.SkipWithError("libpng could not read the picture");
            return;
        }
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    SetPixelRate(state);
}

void BM_EncodePng_Ours(benchmark::State& state) {
    NBitmap bitmap;
    Paint(bitmap);
    for (auto _ : state) {
        NMemoryStream stream;
        bitmap.SavePNG(stream);
        benchmark::DoNotOptimize(stream.GetSize());
    }
    SetPixelRate(state);
}

void BM_EncodePng_Libpng(benchmark::State& state) {
    NBitmap bitmap;
    Paint(bitmap);
    std::vector<uint8_t> out(size_t(side) * side * 5);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = side;
        image.height = side;
        image.format = PNG_FORMAT_BGRA;
        png_alloc_size_t size = out.size();
        png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.Pixels(), 0, nullptr);
        benchmark::DoNotOptimize(size);
    }
    state.SetLabel("zlib's default level; ours writes at level 9, as the format rule says");
    SetPixelRate(state);
}

BENCHMARK(BM_DecodePng_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_Libpng)->Unit(benchmark::kMillisecond);

}  // namespace
