#include "core/NFileTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/NDataBlock.h"
#include "core/NFileSystem.h"

namespace NFileTestSupport {
namespace {

// UTF-8 to NString for the test's own texts (valid UTF-8 only).
NString Decode(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c;
        int extra;
        if (b < 0x80) c = b, extra = 0;
        else if (b < 0xE0) c = b & 0x1F, extra = 1;
        else if (b < 0xF0) c = b & 0x0F, extra = 2;
        else c = b & 0x07, extra = 3;
        for (int k = 1; k <= extra && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return NString(out.data(), static_cast<int32_t>(out.size()));
}

std::string Encode(const NString& s) {
    NDataBlockHolder utf8(s.ToUTF8(false));
    return std::string(reinterpret_cast<const char*>(utf8->data), static_cast<size_t>(utf8->size));
}

}  // namespace

NString ExecutablePath() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? Decode(std::string(buffer, static_cast<size_t>(n))) : NString();
}

void ProcessArguments(NStringList& arguments) {
    std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr) return;
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) all.append(buffer, n);
    std::fclose(f);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.Add(Decode(all.substr(start, end - start)));
        start = end + 1;
    }
}

void MakeReadOnly(const NString& path) { chmod(Encode(path).c_str(), 0444); }

}  // namespace NFileTestSupport
