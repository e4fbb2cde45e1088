// The registry through the system's wide registry functions.

#include <windows.h>

#include <vector>

#include "core/containers/NDataBlock.h"
#include "setup/system/NRegistryPlatform.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

namespace {

// A text with its terminating 0, as the system reads it; valid while the holder lives.
struct RegistryWin32Text {
    explicit RegistryWin32Text(const NString& text) : units(text.ToUTF16Data(true)) {}
    const wchar_t* Get() const noexcept { return reinterpret_cast<const wchar_t*>(units.Get()->data); }
    NDataBlockHolder units;
};

HKEY RegistryWin32Key(NRegistryPlatform::Handle handle) noexcept { return static_cast<HKEY>(handle); }

}  // namespace

namespace NRegistryPlatform {

bool OpenKey(Handle parent, const NString& path, Handle& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(RegistryWin32Key(parent), RegistryWin32Text(path).Get(), 0, KEY_ALL_ACCESS, &opened) !=
        ERROR_SUCCESS)
        return false;
    key = opened;
    return true;
}

bool CreateKey(Handle parent, const NString& path, Handle& key) {
    HKEY created = nullptr;
    if (RegCreateKeyExW(RegistryWin32Key(parent), RegistryWin32Text(path).Get(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS)
        return false;
    key = created;
    return true;
}

bool DeleteKey(Handle parent, const NString& path) {
    return RegDeleteKeyW(RegistryWin32Key(parent), RegistryWin32Text(path).Get()) == ERROR_SUCCESS;
}

void CloseKey(Handle key) noexcept {
    if (key != nullptr) RegCloseKey(RegistryWin32Key(key));
}

bool QueryValue(Handle key, const NString& name, uint32_t& type, std::vector<uint8_t>& data) {
    const RegistryWin32Text valueName(name);
    DWORD size = 0;
    if (RegQueryValueExW(RegistryWin32Key(key), valueName.Get(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // Two bytes more, zeroed, so that a text stored without its 0 still ends.
    data.assign(static_cast<size_t>(size) + 2, 0);
    DWORD kind = 0;
    if (RegQueryValueExW(RegistryWin32Key(key), valueName.Get(), nullptr, &kind, data.data(), &size) != ERROR_SUCCESS)
        return false;
    data.resize(static_cast<size_t>(size));
    type = kind;
    return true;
}

bool SetValue(Handle key, const NString& name, uint32_t type, const uint8_t* data, uint32_t size) {
    return RegSetValueExW(RegistryWin32Key(key), RegistryWin32Text(name).Get(), 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace NRegistryPlatform
