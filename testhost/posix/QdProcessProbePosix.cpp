#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>

#include <cstddef>
#include <string>

#include "testhost/QdText.h"
#include "testhost/QdProcessProbe.h"

// Present when a sanitizer's allocator serves malloc: its own count of the bytes handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

int32_t QdProcessThreadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int32_t count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
    return count;
}

int64_t QdProcessMemoryInUse() {
    if (__sanitizer_get_current_allocated_bytes != nullptr)
        return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

bool QdModuleIsLoaded(const NString& path) {
    const std::string file = QdUtf8(path);
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}
