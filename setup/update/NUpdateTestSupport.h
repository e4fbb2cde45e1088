#pragma once
// Update packages and replies of the update server, for the update manager's tests: a package is a
// library (bzip2, flags 7) whose index is given as text, where "'" stands for '"', "$" for the test's
// folder and "@name@" for the "filestart"/"filesize" pair of the stored entry of that name; replies are
// the bytes a scripted server sends (streams/net/NSocketTestSupport.h). Test code only.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "setup/update/NSignedDigestList.h"
#include "streams/NStdFileStream.h"

namespace NUpdateTestSupport {

struct Entry {
    std::string name;
    std::string content;
};

// "'" to '"' and "$" to folder.
inline std::string Expand(const std::string& text, const std::string& folder) {
    std::string out;
    for (char c : text) {
        if (c == '\'')
            out += '"';
        else if (c == '$')
            out += folder;
        else
            out += c;
    }
    return out;
}

// The bytes of a package whose index is definition and whose entries are entries.
inline std::string Package(std::string definition, const std::vector<Entry>& entries, const std::string& folder) {
    namespace Payload = NLargeResourceLibraryTestSupport;
    Payload::Bytes stored;
    for (const Entry& entry : entries) {
        const std::string token = "@" + entry.name + "@";
        const std::string pair =
            "filestart='" + std::to_string(stored.size()) + "' filesize='" + std::to_string(entry.content.size()) + "'";
        for (size_t at = definition.find(token); at != std::string::npos; at = definition.find(token))
            definition.replace(at, token.size(), pair);
        const Payload::Bytes packed =
            Payload::PackAs(Payload::ToBytes(entry.content), 7, NLargeResourceLibrary::FlagEntriesPacked);
        stored.insert(stored.end(), packed.begin(), packed.end());
    }
    return Payload::ToText(Payload::WithIndex(
        std::move(stored), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + Expand(definition, folder), 7));
}

// The tests' signing key (the seed of an Ed25519 key pair): the setup program's tests, and the scripted
// build of the setup program that the end-to-end test runs, check with its public half.
inline std::array<uint8_t, 32> TestKeySeed() {
    // SHA-256 of "quindrel setup test key".
    return {0x58, 0xd2, 0x80, 0xc3, 0x65, 0x46, 0x3b, 0xad, 0xcc, 0x4d, 0x3f, 0x2d, 0x80, 0x39, 0xcc, 0x69,
            0xbc, 0xca, 0xd1, 0xe9, 0xf3, 0x5b, 0xb9, 0x59, 0x16, 0x10, 0xbd, 0xed, 0x7a, 0x65, 0x59, 0xf6};
}

// Makes the tests' key the one digest lists are checked against, for the rest of the test program.
inline void UseTestKey() {
    if (sodium_init() < 0) return;
    std::array<uint8_t, 32> publicKey{};
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    const std::array<uint8_t, 32> seed = TestKeySeed();
    crypto_sign_seed_keypair(publicKey.data(), secret, seed.data());
    NSignedDigestList::SetPublicKey(publicKey);
}

// A digest list of (name, bytes) signed with the tests' key; badSignature flips a bit of the signature.
inline std::string Digests(const std::vector<Entry>& entries, bool badSignature = false) {
    if (sodium_init() < 0) return std::string();
    std::string body;
    for (const Entry& entry : entries) {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(entry.content.data()), entry.content.size());
        body += "sha256 ";
        for (unsigned char b : digest) body += "0123456789abcdef"[b >> 4], body += "0123456789abcdef"[b & 15];
        body += " " + entry.name + "\n";
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secret[crypto_sign_SECRETKEYBYTES];
    const std::array<uint8_t, 32> seed = TestKeySeed();
    crypto_sign_seed_keypair(publicKey, secret, seed.data());
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(), secret);
    if (badSignature) signature[5] ^= 1;
    body += "ed25519 ";
    for (unsigned char b : signature) body += "0123456789abcdef"[b >> 4], body += "0123456789abcdef"[b & 15];
    return body + "\n";
}

// A whole HTTP/1.0 reply with a body.
inline std::string Reply(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A file's bytes, or "<none>".
inline std::string FileText(const NString& path) {
    if (!NFile::Exists(path)) return "<none>";
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::string out(static_cast<size_t>(file.GetSize()), '\0');
    if (!out.empty()) file.Read(out.data(), static_cast<int32_t>(out.size()));
    return out;
}

// Writes text to path.
inline void WriteText(const NString& path, const std::string& text) {
    NLargeResourceLibraryTestSupport::WriteBytesToFile(path, NLargeResourceLibraryTestSupport::ToBytes(text));
}

}  // namespace NUpdateTestSupport
