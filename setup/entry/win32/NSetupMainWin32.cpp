// The setup program's entry on Windows, a GUI program.

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "core/text/NStringList.h"
#include "setup/app/NSetupProgram.h"

namespace {

NString SetupMainFromWide(const wchar_t* text) {
    NString out;
    for (size_t i = 0, n = std::wcslen(text); i < n; ++i) out.Append(static_cast<char16_t>(text[i]));
    return out;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The arguments come from the wide command line, so that names outside the system's 8-bit code page reach the
    // program whole, and none is cut at a fixed length, which would cut a long file name (the checksum command's
    // argument) and name another file; the first element is the program's name. The splitter gives the program's path
    // for an empty text, which is what a program started without arguments sees.
    NStringList arguments;
    const wchar_t* line = GetCommandLineW();
    int count = 0;
    if (wchar_t** elements = CommandLineToArgvW(line, &count)) {
        for (int i = 1; i < count; ++i) arguments.Add(SetupMainFromWide(elements[i]));
        LocalFree(elements);
    }
    if (arguments.Count() == 0) {
        int none = 0;
        if (wchar_t** self = CommandLineToArgvW(L"", &none)) {
            if (none > 0) arguments.Add(SetupMainFromWide(self[0]));
            LocalFree(self);
        }
    }
    return RunSetupProgram(arguments);
}
