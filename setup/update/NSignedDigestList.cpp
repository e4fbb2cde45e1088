#include "setup/update/NSignedDigestList.h"

#include <sodium.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NUnicode.h"
#include "core/text/format/NNumberText.h"
#include "streams/NStream.h"

namespace {

// The maker's signing key, public half: the build setting QD_MAKER_PUBLIC_KEY.
constexpr std::array<uint8_t, NSignedDigestList::PublicKeySize> signedDigestListMakerKey = {
#include "setup/update/NMakerPublicKey.inc"
};

std::array<uint8_t, NSignedDigestList::PublicKeySize> signedDigestListKey = signedDigestListMakerKey;

// The most a list may hold: a few lines per published file.
constexpr int64_t signedDigestListMaxSize = 1024 * 1024;

// Exactly size bytes of hexadecimal digits into out; false for anything else.
bool SignedDigestListReadHex(const std::string& text, uint8_t* out, size_t size) {
    if (text.size() != 2 * size) return false;
    try {
        for (size_t i = 0; i < size; ++i)
            out[i] = static_cast<uint8_t>(HexDigitValue(static_cast<uint8_t>(text[2 * i])) * 16 +
                                          HexDigitValue(static_cast<uint8_t>(text[2 * i + 1])));
    } catch (const NException&) {
        return false;
    }
    return true;
}

std::vector<uint8_t> SignedDigestListReadAll(NStream& stream, int64_t limit) {
    stream.Seek(0, NStream::FromStart);
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    for (;;) {
        const int32_t got = stream.Read(block, static_cast<int32_t>(sizeof block));
        if (got <= 0) break;
        if (static_cast<int64_t>(bytes.size()) + got > limit) ThrowNotSignedByMaker();
        bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

void SignedDigestListInitialize() {
    if (sodium_init() < 0) NThrowGeneral(NString("The signature library could not be started."));
}

}  // namespace

void ThrowNotSignedByMaker() {
    NThrowGeneral(TranslateText(NString("What the update server sent is not signed by the maker.")));
}

void NSignedDigestList::Load(NStream& stream) {
    entries_.Clear();
    SignedDigestListInitialize();
    const std::vector<uint8_t> bytes = SignedDigestListReadAll(stream, signedDigestListMaxSize);
    const std::string text(bytes.begin(), bytes.end());
    // The signature line is the last one; it signs everything before it.
    const std::string marker = "ed25519 ";
    const size_t at = text.rfind(marker);
    if (at == std::string::npos || (at != 0 && text[at - 1] != '\n')) ThrowNotSignedByMaker();
    std::string signatureText = text.substr(at + marker.size());
    while (!signatureText.empty() && (signatureText.back() == '\n' || signatureText.back() == '\r'))
        signatureText.pop_back();
    uint8_t signature[crypto_sign_BYTES];
    if (!SignedDigestListReadHex(signatureText, signature, sizeof signature)) ThrowNotSignedByMaker();
    if (crypto_sign_verify_detached(signature, bytes.data(), at, signedDigestListKey.data()) != 0)
        ThrowNotSignedByMaker();

    NList<Entry> entries;
    size_t line = 0;
    while (line < at) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos || end > at) end = at;
        std::string row = text.substr(line, end - line);
        line = end + 1;
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.empty()) continue;
        // "sha256 " digest ' ' name
        const std::string kind = "sha256 ";
        if (row.compare(0, kind.size(), kind) != 0 || row.size() < kind.size() + 2 * DigestSize + 2 ||
            row[kind.size() + 2 * DigestSize] != ' ')
            ThrowNotSignedByMaker();
        Entry entry;
        if (!SignedDigestListReadHex(row.substr(kind.size(), 2 * DigestSize), entry.digest.data(), DigestSize))
            ThrowNotSignedByMaker();
        const std::string name = row.substr(kind.size() + 2 * DigestSize + 1);
        std::u16string units(name.size(), u'\0');
        const int32_t n = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(name.data()),
                                               static_cast<int32_t>(name.size()), units.data());
        entry.name = NString(units.data(), n);
        entries.Add(entry);
    }
    entries_ = std::move(entries);
}

bool NSignedDigestList::Find(const NString& name, Digest& digest) const {
    for (int32_t i = 0; i < entries_.Count(); ++i)
        if (entries_[i].name.CompareNoCase(name) == 0) {
            digest = entries_[i].digest;
            return true;
        }
    return false;
}

bool NSignedDigestList::Matches(const NString& name, NStream& stream) const {
    Digest expected;
    if (!Find(name, expected)) return false;
    const Digest actual = Sha256(stream);
    return sodium_memcmp(expected.data(), actual.data(), DigestSize) == 0;
}

NSignedDigestList::Digest NSignedDigestList::Sha256(NStream& stream) {
    SignedDigestListInitialize();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    stream.Seek(0, NStream::FromStart);
    std::vector<uint8_t> block(65536);
    for (;;) {
        const int32_t got = stream.Read(block.data(), static_cast<int32_t>(block.size()));
        if (got <= 0) break;
        crypto_hash_sha256_update(&state, block.data(), static_cast<unsigned long long>(got));
    }
    Digest digest;
    crypto_hash_sha256_final(&state, digest.data());
    return digest;
}

void NSignedDigestList::SetPublicKey(const std::array<uint8_t, PublicKeySize>& key) noexcept {
    signedDigestListKey = key;
}

const std::array<uint8_t, NSignedDigestList::PublicKeySize>& NSignedDigestList::MakerPublicKey() noexcept {
    return signedDigestListMakerKey;
}
