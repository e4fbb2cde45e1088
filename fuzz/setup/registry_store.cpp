// The registry store of systems without a registry (setup/system/posix) on any bytes: the input is a
// key's "values.bin", read as it stands and once more with the checksum the store expects appended (so
// that the values behind the check are read too). Values named "A", "B" and "C" are read, then one is
// written: a write replaces the file only when it read, and reads back.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "setup/system/NRegistryKey.h"
#include "setup/system/posix/NRegistryStore.h"

namespace {

// The store's own checksum of a values file's body (FNV-1a, little-endian after the body).
void RegistryStoreAppendChecksum(std::vector<uint8_t>& bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(hash >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    static const NString store = [] {
        const NString folder = FuzzSupport::ProcessFolder("registry");
        NRegistryStore::SetFolder(folder);
        return folder;
    }();
    const NString keyFolder = CombinePaths(store, NString("HKEY_CURRENT_USER/software/orvendel/fuzz"));
    std::vector<uint8_t> checked(data, data + size);
    RegistryStoreAppendChecksum(checked);
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(data, data + size), checked}) {
        NRegistryKey key;
        key.Create(NRegistryKey::CurrentUser(), NString("Software\\Orvendel\\Fuzz"));
        FuzzSupport::WriteFile(CombinePaths(keyFolder, NString("values.bin")), bytes.data(), bytes.size());
        for (const char* name : {"A", "B", "C"}) FuzzSupport::Refusable([&] { key.GetValue(NString(name)); });
        if (FuzzSupport::Refusable([&] { key.SetText(NString("Written"), NString("text")); }))
            FuzzSupport::Check(key.GetValue(NString("Written")) == NString("text"), "a written value reads back");
    }
    return 0;
}
