#include "core/files/NFileTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/containers/NDataBlock.h"
#include "core/files/NFileSystem.h"
#include "core/text/NUnicode.h"

namespace NFileTestSupport {
namespace {

// UTF-8 to NString for the test's own texts.
NString Decode(const std::string& s) {
    std::u16string out(s.size(), u'\0');
    int32_t n =
        NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), out.data());
    return NString(out.data(), n);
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
