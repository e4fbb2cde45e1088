#include "streams/crypto/NBlowfishStream.h"

#include <cstring>
#include <memory>

#include "core/crypto/NSecureRandom.h"
#include "streams/crypto/NLittleEndian.h"

namespace {
#include "streams/crypto/tools/NBlowfishTables.inc"
}

NBlowfishStream::NBlowfishStream(NStream* target, int32_t value) : NCryptoStream(target, value) {
    SetBlockModification(std::make_unique<CBCBlockModification>());
    SetBlockSizes(8, 8);
}

uint32_t NBlowfishStream::F(uint32_t x) const {
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
}

void NBlowfishStream::Encrypt(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i + 1];
        l ^= F(r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
}

void NBlowfishStream::Decrypt(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= F(l);
        r ^= p_[i - 1];
        l ^= F(r);
    }
    left = r ^ p_[0];
    right = l ^ p_[1];
}

void NBlowfishStream::EncodeBlock(const uint8_t* plain, uint8_t* coded) {
    uint32_t left = NLittleEndian::Load32(plain), right = NLittleEndian::Load32(plain + 4);
    Encrypt(left, right);
    NLittleEndian::Store32(coded, left);
    NLittleEndian::Store32(coded + 4, right);
}

void NBlowfishStream::DecodeBlock(const uint8_t* coded, uint8_t* plain) {
    uint32_t left = NLittleEndian::Load32(coded), right = NLittleEndian::Load32(coded + 4);
    Decrypt(left, right);
    NLittleEndian::Store32(plain, left);
    NLittleEndian::Store32(plain + 4, right);
}

void NBlowfishStream::Schedule() {
    std::memcpy(p_, BlowfishInitialP, sizeof p_);
    std::memcpy(s_, BlowfishInitialS, sizeof s_);
    int j = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k, j = (j + 1) % KeySize) word = (word << 8) | key_[j];
        p_[i] ^= word;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        Encrypt(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (auto& box : s_)
        for (int i = 0; i < 256; i += 2) {
            Encrypt(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
}

void NBlowfishStream::GenerateKey(bool) {
    // From the system source: bytes that each follow from the one before by
    // a fixed 8-bit step, started from the clock, would make the key one of
    // only 256, which anyone can try in turn.
    NSecureRandomFill(key_, KeySize);
    Schedule();
}

void NBlowfishStream::WriteKey(NStream& stream, bool) { stream.Write(key_, KeySize); }

void NBlowfishStream::ReadKey(NStream& stream, bool) {
    // A key cut short fails and the key stays as it was: keeping the bytes
    // read with the old ones after them would report a failed read as
    // success and encrypt with a key nobody holds (data lost to its owner).
    uint8_t key[KeySize];
    int32_t got = 0;
    while (got < KeySize) {
        int32_t n = stream.Read(key + got, KeySize - got);
        if (n <= 0) ThrowReadError();
        got += n;
    }
    std::memcpy(key_, key, KeySize);
    Schedule();
}

void NBlowfishStream::SetKeyText(const NString& text) {
    std::memset(key_, 0, KeySize);
    for (int32_t i = 0; i < text.Length() && i < KeySize; ++i) key_[i] = static_cast<uint8_t>(text[i]);
    Schedule();
}
