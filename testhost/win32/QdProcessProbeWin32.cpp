#include <windows.h>
// After windows.h, which the two below need.
#include <psapi.h>
#include <tlhelp32.h>

#include <string>

#include "testhost/QdProcessProbe.h"

int32_t QdProcessThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int32_t count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    CloseHandle(snapshot);
    return count;
}

int64_t QdProcessMemoryInUse() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters)))
        return -1;
    return static_cast<int64_t>(counters.PrivateUsage);
}

bool QdModuleIsLoaded(const NString& path) {
    std::wstring wide;
    for (int32_t i = 0; i < path.Length(); ++i) wide.push_back(static_cast<wchar_t>(path[i]));
    return GetModuleHandleW(wide.c_str()) != nullptr;
}
