// The zlib stream decompressing any bytes in reads of changing lengths (the first byte picks them);
// what it gives out compresses and reads back to the same bytes.

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "streams/NZLibStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    const int32_t step = 1 + data[0] * 37;
    NMemoryStream source;
    FuzzSupport::AttachInput(source, data + 1, size - 1);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(step));
    const bool whole = FuzzSupport::Refusable([&] {
        NZLibStream inflater;
        inflater.Init(&source, false, 0);
        int32_t n;
        // Bounded: a small input may inflate a thousandfold.
        do {
            n = inflater.Read(buffer.data(), step);
            FuzzSupport::Check(n >= 0 && n <= step, "read count out of range");
            out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        } while (n == step && out.size() < (16u << 20));
        FuzzSupport::Check(inflater.GetPosition() == static_cast<int64_t>(out.size()), "position");
        inflater.End();
    });
    if (!whole) return 0;
    NMemoryStream packed;
    NZLibStream deflater;
    deflater.Init(&packed, true, 1 + data[0] % 100);
    deflater.Write(out.data(), static_cast<int32_t>(out.size()));
    deflater.Finish();
    deflater.End();
    packed.Seek(0, NStream::FromStart);
    std::vector<uint8_t> back(out.size() + 1);
    NZLibStream inflater;
    inflater.Init(&packed, false, 0);
    const int32_t n = inflater.Read(back.data(), static_cast<int32_t>(back.size()));
    inflater.End();
    FuzzSupport::Check(n == static_cast<int32_t>(out.size()) && std::equal(out.begin(), out.end(), back.begin()),
                       "compressed output does not read back");
    return 0;
}
