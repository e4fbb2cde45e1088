// The image readers on any bytes: PNG, TGA and the library's alpha-mask format. Each loads a whole
// picture or refuses with NException (leaving nothing behind); every pixel, index and sector of a loaded
// one is read. A header may announce more than the bytes hold: that is refused before memory is set
// aside for it (the run's memory limit finds a reader that does not).

#include "fuzz/FuzzSupport.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/bitmaps/NBitmap.h"

namespace {

void ReadBitmap(const NBitmap& bitmap) {
    const NVector2DT<int> size = bitmap.Size();
    volatile uint32_t sum = 0;
    if (bitmap.IsIndexed()) {
        FuzzSupport::Check(bitmap.Palette() != nullptr && bitmap.IndexData() != nullptr, "an indexed picture's data");
        for (int32_t i = 0; i < NBitmap::PaletteSize; ++i) sum = sum + bitmap.Palette()[i].alpha;
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x) sum = sum + bitmap.IndexAt(x, y);
        return;
    }
    FuzzSupport::Check(size.x == 0 || bitmap.Pixels() != nullptr, "a picture without pixels");
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) sum = sum + bitmap.PixelAt(x, y).blue;
}

void CheckEmpty(const NBitmap& bitmap) {
    FuzzSupport::Check(bitmap.Size().x == 0 && bitmap.Size().y == 0 && bitmap.Pixels() == nullptr,
                       "a refused picture left something behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Deflated data expands at most about a thousandfold: 64 KB may make a picture of 64 MB.
    if (size > 65536) return -1;
    for (int32_t reader = 0; reader < 3; ++reader) {
        NMemoryStream stream;
        FuzzSupport::AttachInput(stream, data, size);
        NBitmap bitmap;
        const bool loaded = FuzzSupport::Refusable([&] {
            if (reader == 0)
                bitmap.LoadPNG(stream);
            else
                bitmap.LoadTGA(stream, reader == 2);
        });
        if (loaded)
            ReadBitmap(bitmap);
        else
            CheckEmpty(bitmap);
    }
    // A mask keeps what it read before a refusal (the header's size and the sectors so far): loaded or
    // refused, every sector it holds is read through.
    NAlphaMask mask;
    FuzzSupport::Refusable([&] { mask.LoadFromMemory(data, static_cast<int32_t>(size)); });
    volatile uint32_t sum = 0;
    for (int32_t i = 0; i < mask.SectorCount(); ++i) {
        const NAlphaMask::Sector& sector = mask.SectorAt(i);
        if (sector.data)
            for (int32_t k = 0; k < NAlphaMask::SectorBytes; ++k) sum = sum + sector.data[k];
        else
            sum = sum + sector.value;
    }
    return 0;
}
