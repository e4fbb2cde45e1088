#pragma once
// NSignedDigestList: the SHA-256 digests of what the maker's server publishes, signed with the maker's
// Ed25519 key (libsodium). The update server answers it beside the index ("op=getdigests"), naming the
// index "index" and each package by the name it is asked for with ("op=getupdate&updatename="). Text,
// one entry a line:
//     sha256 <64 hexadecimal digits> <name>
// then one last line "ed25519 <128 hexadecimal digits>", the signature of every byte before that line.
// Nothing the server sends is parsed, written or started before the list's signature and its digest
// have been checked; a list whose signature does not check is refused whole.

#include <array>
#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NStream;

class NSignedDigestList {
public:
    static constexpr int32_t PublicKeySize = 32;
    static constexpr int32_t DigestSize = 32;
    using Digest = std::array<uint8_t, DigestSize>;

    // Reads the list from stream (its whole content from position 0) and checks its signature against the
    // public key. Throws "What the update server sent is not signed by the maker." for a list that is not
    // of this form or whose signature does not check; the list is then empty.
    void Load(NStream& stream);
    // Whether the stream's bytes (from position 0 to its end) are those the list names under name (case
    // ignored): false without a loaded list, without the name, or for other bytes.
    bool Matches(const NString& name, NStream& stream) const;
    // The digest listed under name; false without it.
    bool Find(const NString& name, Digest& digest) const;

    // The SHA-256 digest of the stream's bytes from position 0 to its end.
    static Digest Sha256(NStream& stream);

    // The key lists are checked against: the maker's, built in. The scripted test build of the setup
    // program and the tests put the tests' key in its place. Not for concurrent switching.
    static void SetPublicKey(const std::array<uint8_t, PublicKeySize>& key) noexcept;
    static const std::array<uint8_t, PublicKeySize>& MakerPublicKey() noexcept;

private:
    struct Entry {
        NString name;
        Digest digest;
    };
    NList<Entry> entries_;
};

// The failure of a refused list, digest or file: "What the update server sent is not signed by the maker.".
[[noreturn]] void ThrowNotSignedByMaker();
