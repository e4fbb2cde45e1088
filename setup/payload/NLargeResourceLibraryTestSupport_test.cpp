// The compression helpers of NLargeResourceLibraryTestSupport.h (compiled alone: bzlib.h includes
// <windows.h> on Windows).
#include "setup/payload/NLargeResourceLibraryTestSupport.h"

#include <bzlib.h>
#include <zlib.h>

namespace NLargeResourceLibraryTestSupport {

Bytes BZip2(const Bytes& data, int blockSize) {
    unsigned int size = static_cast<unsigned int>(data.size() + data.size() / 100 + 600);
    Bytes out(size);
    char none = 0;  // libbz2 refuses a null source even for no bytes
    char* source = data.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
    const int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size, source,
                                                static_cast<unsigned int>(data.size()), blockSize, 0, 30);
    if (result != BZ_OK) throw std::runtime_error("bzip2 compression failed");
    out.resize(size);
    return out;
}

Bytes BUnzip2(const Bytes& data, size_t limit) {
    Bytes out(limit + 1);
    unsigned int size = static_cast<unsigned int>(out.size());
    const int result = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                                  const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                                  static_cast<unsigned int>(data.size()), 0, 0);
    if (result != BZ_OK) throw std::runtime_error("bzip2 decompression failed");
    out.resize(size);
    return out;
}

Bytes ZLib(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

}  // namespace NLargeResourceLibraryTestSupport
