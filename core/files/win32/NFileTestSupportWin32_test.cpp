#include "core/files/NFileTestSupport.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace NFileTestSupport {
namespace {

NString FromWide(const wchar_t* s) {
    return NString(reinterpret_cast<const char16_t*>(s), static_cast<int32_t>(std::wcslen(s)));
}

std::wstring Wide(const NString& s) {
    std::wstring out;
    for (int32_t i = 0; i < s.Length(); ++i) out += static_cast<wchar_t>(s.CharAt(i));
    return out;
}

}  // namespace

NString ExecutablePath() {
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return n > 0 && n < 32768 ? FromWide(buffer) : NString();
}

void ProcessArguments(NStringList& arguments) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) return;
    for (int i = 0; i < count; ++i) arguments.Add(FromWide(argv[i]));
    LocalFree(argv);
}

void MakeReadOnly(const NString& path) { SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY); }

}  // namespace NFileTestSupport
