// The library's alpha-mask file format (reader only): a header, one record per 16 x 16 sector in the
// mask's own row-major sector order, and the terminator "MASK".

#include <cstring>
#include <new>

#include "core/NException.h"
#include "core/NFailure.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/images/NImageFileReading.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"

using NImageFileReading::ReadExactly;

namespace {
[[noreturn]] void ThrowInvalidMask(const char* reason) { NImageFileReading::ThrowInvalidContents(reason); }

int32_t ReadInt32(NStream& source) {
    uint8_t b[4];
    ReadExactly(source, b, 4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
}  // namespace

void NAlphaMask::Load(NStream& source) {
    const int32_t width = ReadInt32(source);
    const int32_t height = ReadInt32(source);
    // Sector counts and reserved fields: the counts follow from the size.
    uint8_t ignored[12];
    ReadExactly(source, ignored, 12);
    // A size the mask cannot hold (or a negative one) would allocate from a few bytes of header
    // far more sector records than any file of that size can fill.
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide || int64_t(width) * height > INT32_MAX) {
        ThrowInvalidMask("Invalid alpha mask size.");
    }
    // From here on a failure leaves the size and the sectors read so far; the caller discards the mask.
    SetSize(width, height);
    const int32_t count = SectorCount();
    for (int32_t i = 0; i < count; ++i) {
        Sector& sector = sectors_[i];
        const int32_t state = ReadInt32(source);
        if (state == 0) {
            sector.value = uint8_t(ReadInt32(source));
        } else if (state == 1) {
            uint8_t* data = new (std::nothrow) uint8_t[SectorBytes];
            if (data == nullptr) NThrowOutOfMemory();
            sector.data.reset(data);
            std::memset(data, sector.value, SectorBytes);
            ReadExactly(source, data, SectorBytes);
        } else {
            ThrowInvalidMask("Invalid sector state.");
        }
    }
    uint8_t terminator[4];
    ReadExactly(source, terminator, 4);
    if (terminator[0] != 'M' || terminator[1] != 'A' || terminator[2] != 'S' || terminator[3] != 'K') {
        ThrowInvalidMask("No alpha mask terminator found.");
    }
}

void NAlphaMask::LoadFromMemory(const void* data, int32_t length) {
    NMemoryStream stream;
    stream.AttachData(data, length);
    Load(stream);
}
