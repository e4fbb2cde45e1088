// The registry kept in files, for systems without one (setup/system/posix/NRegistryStore.h).

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "setup/system/NRegistryPlatform.h"
#include "setup/system/posix/NRegistryStore.h"

namespace {

using RegistryPosixHandle = NRegistryPlatform::Handle;

constexpr uint32_t RegistryPosixKeyMagic = 0x5152474bu;
constexpr uint8_t RegistryPosixFileMagic[4] = {'Q', 'D', 'R', 'V'};
constexpr uint32_t RegistryPosixFileVersion = 1;
// Far above what the setup program writes; a larger file is refused as damaged.
constexpr long RegistryPosixMaxFileSize = 16L << 20;

// An open key: the folder that holds it.
struct RegistryPosixKey {
    uint32_t magic = RegistryPosixKeyMagic;
    NString folder;
};

struct RegistryPosixValue {
    NString name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// One lock for the folder setting and every file of the store: the wizard and the install
// thread may use keys at once.
std::mutex registryPosixLock;
NString registryPosixFolder;

NString RegistryPosixStoreFolder() {
    if (!registryPosixFolder.IsEmpty()) return registryPosixFolder;
    return CombinePaths(NFile::GetSystemPath(1), NString("Registry"));
}

// The folder of a root handle, or empty when the handle is no root.
NString RegistryPosixRootFolder(RegistryPosixHandle handle) {
    const auto value = static_cast<uint32_t>(reinterpret_cast<intptr_t>(handle));
    const char* name = nullptr;
    switch (value) {
    case 0x80000000u: name = "HKEY_CLASSES_ROOT"; break;
    case 0x80000001u: name = "HKEY_CURRENT_USER"; break;
    case 0x80000002u: name = "HKEY_LOCAL_MACHINE"; break;
    case 0x80000003u: name = "HKEY_USERS"; break;
    default: return NString();
    }
    if (reinterpret_cast<intptr_t>(handle) != static_cast<intptr_t>(static_cast<int32_t>(value))) return NString();
    return CombinePaths(RegistryPosixStoreFolder(), NString(name));
}

// The folder of a parent handle (a root or an open key); false for anything else or a
// key deleted since it was opened.
bool RegistryPosixParentFolder(RegistryPosixHandle parent, NString& folder) {
    if (parent == nullptr) return false;
    folder = RegistryPosixRootFolder(parent);
    if (!folder.IsEmpty()) return true;
    const auto* key = static_cast<const RegistryPosixKey*>(parent);
    if (key->magic != RegistryPosixKeyMagic) return false;
    folder = key->folder;
    return NFile::IsDirectory(folder);
}

// One key name as a folder name; false for an empty name.
bool RegistryPosixEncode(const NString& name, NString& encoded) {
    if (name.IsEmpty()) return false;
    NDataBlockHolder bytes = name.ToLowerCase().ToUTF8(false);
    static const char hex[] = "0123456789ABCDEF";
    encoded.Clear();
    for (int32_t i = 0; i < bytes.Get()->size; ++i) {
        const uint8_t b = bytes.Get()->data[i];
        if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' || b == ' ') {
            encoded.Append(static_cast<char16_t>(b));
        } else {
            encoded.Append(u'%');
            encoded.Append(static_cast<char16_t>(hex[b >> 4]));
            encoded.Append(static_cast<char16_t>(hex[b & 15]));
        }
    }
    return true;
}

// The folder of a '\' separated key path below a folder; false when a name is empty.
bool RegistryPosixPathFolder(const NString& base, const NString& path, NString& folder) {
    folder = base;
    if (path.IsEmpty()) return true;
    int32_t start = 0;
    for (int32_t i = 0; i <= path.Length(); ++i) {
        if (i < path.Length() && path.CharAt(i) != u'\\') continue;
        NString encoded;
        if (!RegistryPosixEncode(path.Mid(start, i - start), encoded)) return false;
        folder = CombinePaths(folder, encoded);
        start = i + 1;
    }
    return true;
}

NString RegistryPosixValuesFile(const NString& folder) { return CombinePaths(folder, NString("values.bin")); }

// ---- The values file -----------------------------------------------------------------------

void RegistryPosixPut32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t RegistryPosixChecksum(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Reads the values of a key folder; a missing file is an empty set, a damaged one false.
bool RegistryPosixRead(const NString& folder, std::vector<RegistryPosixValue>& values) {
    values.clear();
    const NString path = RegistryPosixValuesFile(folder);
    if (!NFile::Exists(path)) return true;
    std::FILE* f = NFileSystem::OpenCFile(path, "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() > static_cast<size_t>(RegistryPosixMaxFileSize)) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || bytes.size() > static_cast<size_t>(RegistryPosixMaxFileSize) || bytes.size() < 16) return false;

    size_t at = 0;
    auto get32 = [&](uint32_t& v) {
        if (bytes.size() - 4 - at < 4) return false;  // the checksum is never read as data
        v = static_cast<uint32_t>(bytes[at]) | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
            (static_cast<uint32_t>(bytes[at + 3]) << 24);
        at += 4;
        return true;
    };
    const size_t body = bytes.size() - 4;
    uint32_t stored = static_cast<uint32_t>(bytes[body]) | (bytes[body + 1] << 8) | (bytes[body + 2] << 16) |
                      (static_cast<uint32_t>(bytes[body + 3]) << 24);
    if (stored != RegistryPosixChecksum(bytes.data(), body)) return false;
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != RegistryPosixFileMagic[i]) return false;
    at = 4;
    uint32_t version = 0, count = 0;
    if (!get32(version) || version != RegistryPosixFileVersion || !get32(count)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        RegistryPosixValue value;
        uint32_t units = 0, size = 0;
        if (!get32(units) || units > (body - at) / 2) return false;
        for (uint32_t u = 0; u < units; ++u, at += 2)
            value.name.Append(static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8)));
        if (!get32(value.type) || !get32(size) || size > body - at) return false;
        value.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        values.push_back(std::move(value));
    }
    return at == body;
}

// Replaces the values file whole: a reader finds the old set or the new one.
bool RegistryPosixWrite(const NString& folder, const std::vector<RegistryPosixValue>& values) {
    std::vector<uint8_t> out(RegistryPosixFileMagic, RegistryPosixFileMagic + 4);
    RegistryPosixPut32(out, RegistryPosixFileVersion);
    RegistryPosixPut32(out, static_cast<uint32_t>(values.size()));
    for (const RegistryPosixValue& value : values) {
        RegistryPosixPut32(out, static_cast<uint32_t>(value.name.Length()));
        for (int32_t i = 0; i < value.name.Length(); ++i) {
            out.push_back(static_cast<uint8_t>(value.name.CharAt(i)));
            out.push_back(static_cast<uint8_t>(value.name.CharAt(i) >> 8));
        }
        RegistryPosixPut32(out, value.type);
        RegistryPosixPut32(out, static_cast<uint32_t>(value.data.size()));
        out.insert(out.end(), value.data.begin(), value.data.end());
    }
    RegistryPosixPut32(out, RegistryPosixChecksum(out.data(), out.size()));

    const NString temporary = CombinePaths(folder, NString("values.tmp"));
    std::FILE* f = NFileSystem::OpenCFile(temporary, "w+b");
    if (f == nullptr) return false;
    bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    written = NFileSystem::SyncCFile(f) && written;
    written = std::fclose(f) == 0 && written;
    if (!written || !NFileSystem::ReplacePath(temporary, RegistryPosixValuesFile(folder))) {
        NFileSystem::RemoveFile(temporary);
        return false;
    }
    return true;
}

bool RegistryPosixHasSubKeys(const NString& folder) {
    NStringList entries;
    NFile::GetFileList(true, false, folder, folder, false, entries, nullptr);
    return !entries.IsEmpty();
}

}  // namespace

void NRegistryStore::SetFolder(const NString& folder) {
    std::lock_guard<std::mutex> hold(registryPosixLock);
    registryPosixFolder = folder;
}

NString NRegistryStore::GetFolder() {
    std::lock_guard<std::mutex> hold(registryPosixLock);
    return RegistryPosixStoreFolder();
}

namespace NRegistryPlatform {

bool OpenKey(Handle parent, const NString& path, Handle& key) {
    try {
        std::lock_guard<std::mutex> hold(registryPosixLock);
        NString base, folder;
        if (!RegistryPosixParentFolder(parent, base) || !RegistryPosixPathFolder(base, path, folder)) return false;
        if (!(folder == base) && !NFile::IsDirectory(folder)) return false;
        auto record = std::make_unique<RegistryPosixKey>();
        record->folder = folder;
        key = record.release();  // owned by the NRegistryKey that holds it; CloseKey frees it
        return true;
    } catch (const NException&) {
        return false;
    }
}

bool CreateKey(Handle parent, const NString& path, Handle& key) {
    try {
        std::lock_guard<std::mutex> hold(registryPosixLock);
        NString base, folder;
        // An empty path opens the parent again, as the system does.
        if (!RegistryPosixParentFolder(parent, base) || !RegistryPosixPathFolder(base, path, folder)) return false;
        NFile::CreatePath(folder);
        auto record = std::make_unique<RegistryPosixKey>();
        record->folder = folder;
        key = record.release();
        return true;
    } catch (const NException&) {
        return false;
    }
}

bool DeleteKey(Handle parent, const NString& path) {
    try {
        std::lock_guard<std::mutex> hold(registryPosixLock);
        NString base, folder;
        if (path.IsEmpty() || !RegistryPosixParentFolder(parent, base) || !RegistryPosixPathFolder(base, path, folder))
            return false;
        if (!NFile::IsDirectory(folder) || RegistryPosixHasSubKeys(folder)) return false;
        for (const char* name : {"values.bin", "values.tmp"}) {
            const NString file = CombinePaths(folder, NString(name));
            if (NFile::Exists(file)) NFile::Delete(file);
        }
        NFile::DeleteDirectory(folder);
        return true;
    } catch (const NException&) {
        return false;
    }
}

void CloseKey(Handle key) noexcept {
    if (key == nullptr || !RegistryPosixRootFolder(key).IsEmpty()) return;
    std::unique_ptr<RegistryPosixKey> record(static_cast<RegistryPosixKey*>(key));
}

bool QueryValue(Handle key, const NString& name, uint32_t& type, std::vector<uint8_t>& data) {
    try {
        std::lock_guard<std::mutex> hold(registryPosixLock);
        NString folder;
        std::vector<RegistryPosixValue> values;
        if (!RegistryPosixParentFolder(key, folder) || !RegistryPosixRead(folder, values)) return false;
        const NString wanted = name.ToLowerCase();
        for (RegistryPosixValue& value : values) {
            if (!(value.name.ToLowerCase() == wanted)) continue;
            type = value.type;
            data = std::move(value.data);
            return true;
        }
        return false;
    } catch (const NException&) {
        return false;
    }
}

bool SetValue(Handle key, const NString& name, uint32_t type, const uint8_t* data, uint32_t size) {
    try {
        std::lock_guard<std::mutex> hold(registryPosixLock);
        NString folder;
        std::vector<RegistryPosixValue> values;
        if (!RegistryPosixParentFolder(key, folder)) return false;
        NFile::CreatePath(folder);  // a root's folder is made on its first value
        if (!RegistryPosixRead(folder, values)) return false;
        const NString wanted = name.ToLowerCase();
        RegistryPosixValue* slot = nullptr;
        for (RegistryPosixValue& value : values)
            if (value.name.ToLowerCase() == wanted) slot = &value;
        if (slot == nullptr) {
            values.emplace_back();
            slot = &values.back();
            slot->name = name;
        }
        slot->type = type;
        slot->data.assign(data, data + size);
        return RegistryPosixWrite(folder, values);
    } catch (const NException&) {
        return false;
    }
}

}  // namespace NRegistryPlatform
