#pragma once
// States a careless or hostile host may hand back, for the tests and benchmarks of state loading: each
// must be refused quickly, in bounded memory, and leave the plug-in's settings as they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "streams/NMemoryStream.h"
#include "streams/NZLibStream.h"

namespace NHostStateTestSupport {

// The text compressed as a zlib stream (what a saved state is).
inline std::vector<uint8_t> Compressed(const std::string& text) {
    NMemoryStream out;
    NZLibStream deflater;
    deflater.Init(&out, true, 100);
    deflater.Write(text.data(), static_cast<int32_t>(text.size()));
    deflater.Finish();
    deflater.End();
    std::vector<uint8_t> bytes(static_cast<size_t>(out.GetSize()));
    out.Seek(0, NStream::FromStart);
    out.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// piece, times times over.
inline std::string Repeated(const std::string& piece, int64_t times) {
    const size_t size = piece.size() * static_cast<size_t>(times);
    std::string text;
    text.reserve(size);
    text = piece;
    // Doubled, then cut: tens of megabytes in a few copies.
    while (text.size() < size) text.append(text, 0, std::min(text.size(), size - text.size()));
    if (times == 0) text.clear();
    return text;
}

struct Bomb {
    const char* name;
    std::vector<uint8_t> bytes;
};

// A compressed chunk of some 60 KB that unpacks to sixteen million empty elements (just under 64 MB);
// a plain-text state of 100 MB; a well-formed document of another program.
inline const std::vector<Bomb>& Bombs() {
    static const std::vector<Bomb> bombs = [] {
        std::vector<Bomb> made;
        made.push_back({"compressed, millions of elements",
                        Compressed("<settings>" + Repeated("<a/>", (int64_t{16} << 20) - 8) + "</settings>")});
        std::vector<uint8_t> plain(size_t{100} << 20, ' ');
        const std::string head = "<settings>", tail = "</settings>";
        std::copy(head.begin(), head.end(), plain.begin());
        std::copy(tail.begin(), tail.end(), plain.end() - static_cast<std::ptrdiff_t>(tail.size()));
        made.push_back({"plain text of 100 MB", std::move(plain)});
        const std::string foreign = "<project><track/></project>";
        made.push_back({"another program's document", std::vector<uint8_t>(foreign.begin(), foreign.end())});
        return made;
    }();
    return bombs;
}

}  // namespace NHostStateTestSupport
