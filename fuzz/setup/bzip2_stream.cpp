// The bzip2 stream decompressing any bytes in reads of changing lengths (the first byte picks them);
// what it gives out compresses and reads back to the same bytes.

#include <algorithm>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "setup/payload/NBZIPStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    const int32_t step = 1 + data[0] * 37;
    NMemoryStream source;
    FuzzSupport::AttachInput(source, data + 1, size - 1);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(step));
    const bool whole = FuzzSupport::Refusable([&] {
        NBZIPStream unpacker(&source, false, 100);
        int32_t n;
        // Bounded: a small input may unpack a thousandfold.
        do {
            n = unpacker.Read(buffer.data(), step);
            FuzzSupport::Check(n >= 0 && n <= step, "read count out of range");
            out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        } while (n == step && out.size() < (16u << 20));
        FuzzSupport::Check(unpacker.GetPosition() == static_cast<int64_t>(out.size()), "position");
        FuzzSupport::Check(n == step || unpacker.IsEnd(), "a short read before the end");
        unpacker.Close();
    });
    if (!whole) return 0;
    NMemoryStream packed;
    NBZIPStream packer(&packed, true, 11 + data[0] % 90);
    if (!out.empty()) packer.Write(out.data(), static_cast<int32_t>(out.size()));
    packer.Finish();
    packer.Close();
    packed.Seek(0, NStream::FromStart);
    std::vector<uint8_t> back(out.size() + 1);
    NBZIPStream unpacker(&packed, false, 100);
    const int32_t n = ReadFully(unpacker, back.data(), static_cast<int32_t>(back.size()));
    FuzzSupport::Check(n == static_cast<int32_t>(out.size()) && std::equal(out.begin(), out.end(), back.begin()),
                       "compressed output does not read back");
    return 0;
}
