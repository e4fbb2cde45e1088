#include "setup/system/NRegistryKey.h"

#include <cinttypes>
#include <vector>

#include "core/NException.h"
#include "setup/system/NRegistryPlatform.h"

namespace {

// The roots are the system's 32-bit numbers, sign-extended to a pointer as the system does.
NRegistryKey::Handle RegistryKeyRoot(uint32_t root) noexcept {
    return reinterpret_cast<NRegistryKey::Handle>(static_cast<intptr_t>(static_cast<int32_t>(root)));
}

[[noreturn]] void RegistryKeyFail(const char* sentence, const NString& name) {
    NString message = TranslateText(NString(sentence), NString());
    message.Append(name);
    message.Append(u'.');
    NThrowGeneral(message);
}

uint64_t RegistryKeyLittleEndian(const std::vector<uint8_t>& data, int bytes) {
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | (static_cast<size_t>(i) < data.size() ? data[static_cast<size_t>(i)] : 0u);
    return value;
}

}  // namespace

NRegistryKey::Handle NRegistryKey::LocalMachine() noexcept { return RegistryKeyRoot(0x80000002u); }
NRegistryKey::Handle NRegistryKey::CurrentUser() noexcept { return RegistryKeyRoot(0x80000001u); }

NRegistryKey::~NRegistryKey() { Close(); }

void NRegistryKey::Open(Handle parent, const NString& path) {
    Handle key = nullptr;
    if (!NRegistryPlatform::OpenKey(parent, path, key)) RegistryKeyFail("Cannot open registry key ", path);
    Close();
    key_ = key;
}

void NRegistryKey::Create(Handle parent, const NString& name) {
    Handle key = nullptr;
    if (!NRegistryPlatform::CreateKey(parent, name, key)) RegistryKeyFail("Cannot create registry key ", name);
    Close();
    key_ = key;
}

void NRegistryKey::DeleteKey(Handle parent, const NString& name) {
    if (!NRegistryPlatform::DeleteKey(parent, name)) RegistryKeyFail("Cannot delete registry key ", name);
}

NString NRegistryKey::GetValue(const NString& name) const {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (key_ == nullptr || !NRegistryPlatform::QueryValue(key_, name, type, data))
        RegistryKeyFail("Cannot get registry value ", name);
    switch (type) {
    case TypeText:
    case TypeExpandableText:
    case TypeMultiText: {
        // Up to the first 0: stored texts need not end with one, and an odd last byte is no unit.
        NString text;
        for (size_t i = 0; i + 1 < data.size(); i += 2) {
            const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (unit == 0) break;
            text.Append(unit);
        }
        return text;
    }
    case TypeNumber: return NString::Printf("%" PRId32, static_cast<int32_t>(RegistryKeyLittleEndian(data, 4)));
    case TypeNumber64: return NString::Printf("%" PRId64, static_cast<int64_t>(RegistryKeyLittleEndian(data, 8)));
    default: return NString();
    }
}

void NRegistryKey::SetNumber(const NString& name, uint32_t number) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                              static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
    if (key_ == nullptr || !NRegistryPlatform::SetValue(key_, name, TypeNumber, bytes, 4))
        RegistryKeyFail("Cannot set registry value ", name);
}

void NRegistryKey::SetText(const NString& name, const NString& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(text.Length()) * 2 + 2);
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t unit = text.CharAt(i);
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    if (key_ == nullptr ||
        !NRegistryPlatform::SetValue(key_, name, TypeText, bytes.data(), static_cast<uint32_t>(bytes.size())))
        RegistryKeyFail("Cannot set registry value ", name);
}

void NRegistryKey::Close() noexcept {
    if (key_ == nullptr) return;
    NRegistryPlatform::CloseKey(key_);
    key_ = nullptr;
}
