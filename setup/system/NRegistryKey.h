#pragma once
// NRegistryKey: one open key of the system registry, and the few operations the setup
// program needs to register, find and remove its uninstall entries. Every refusal
// becomes an NException (empty context, code 0) whose message names the key or value.
// Windows serves the real registry; elsewhere a store of our own in files serves the
// same tree of keys and values (setup/system/posix/NRegistryStore.h).

#include <cstdint>

#include "core/text/NString.h"

class NRegistryKey {
public:
    // A system key handle: a root below, or the handle an NRegistryKey holds.
    using Handle = void*;
    static Handle LocalMachine() noexcept;  // HKEY_LOCAL_MACHINE
    static Handle CurrentUser() noexcept;   // HKEY_CURRENT_USER

    // The value types the registry knows (the system's numbers).
    static constexpr uint32_t TypeText = 1;            // REG_SZ
    static constexpr uint32_t TypeExpandableText = 2;  // REG_EXPAND_SZ
    static constexpr uint32_t TypeBinary = 3;          // REG_BINARY
    static constexpr uint32_t TypeNumber = 4;          // REG_DWORD
    static constexpr uint32_t TypeMultiText = 7;       // REG_MULTI_SZ
    static constexpr uint32_t TypeNumber64 = 11;       // REG_QWORD

    NRegistryKey() noexcept = default;
    ~NRegistryKey();
    NRegistryKey(const NRegistryKey&) = delete;
    NRegistryKey& operator=(const NRegistryKey&) = delete;

    // The held handle; null when empty.
    Handle GetHandle() const noexcept { return key_; }

    // Opens the key path ('\' separated) below the parent with full access and holds it
    // instead of the key held before. Throws "Cannot open registry key " + path + ".";
    // the key held before then stays.
    void Open(Handle parent, const NString& path);
    // Creates the sub-key (or opens it when it exists; its values stay) and holds it.
    // Throws "Cannot create registry key " + name + ".", keeping the key held before.
    void Create(Handle parent, const NString& name);
    // Deletes a sub-key without sub-keys of its own below the parent; the held key is not
    // touched. Throws "Cannot delete registry key " + name + ".".
    static void DeleteKey(Handle parent, const NString& name);
    // The value of the held key as text: text types up to their first 0 (references not
    // expanded; of a multi-text only the first), a 32-bit number read as signed decimal,
    // a 64-bit number as signed decimal, every other type the empty text. Throws
    // "Cannot get registry value " + name + ".".
    NString GetValue(const NString& name) const;
    // Writes a 32-bit number or a text (with its terminating 0). Throw
    // "Cannot set registry value " + name + ".".
    void SetNumber(const NString& name, uint32_t number);
    void SetText(const NString& name, const NString& text);
    // Closes the held key, if any.
    void Close() noexcept;

private:
    Handle key_ = nullptr;
};
