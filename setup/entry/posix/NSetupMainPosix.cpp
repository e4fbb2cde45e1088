// The setup program's entry on POSIX systems: the same run as on Windows, for tests and tools.

#include <cstring>
#include <string>

#include "core/files/NFileSystem.h"
#include "core/text/NUnicode.h"
#include "setup/app/NSetupProgram.h"

namespace {

NString SetupMainDecode(const char* text) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    std::u16string out(static_cast<size_t>(length), u'\0');
    const int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(text), length, out.data());
    return NString(out.data(), n);
}

}  // namespace

int main(int argc, char** argv) {
    NStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.Add(SetupMainDecode(argv[i]));
    // As the Windows splitter does for an empty command line: the program's own path.
    if (arguments.Count() == 0) arguments.Add(NFileSystem::ModuleFileName(nullptr));
    return RunSetupProgram(arguments);
}
