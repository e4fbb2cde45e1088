#pragma once
// NBlowfishStream: Blowfish on 8-byte blocks in CBC mode with an all-zero
// start vector (see NBufferingStream::CBCBlockModification): encrypted data
// is exactly as long as the plain data, the last partial block being only
// XORed. Each block half is read as a little-endian 32-bit word. The key is
// always 56 bytes (448 bits); shorter keys are zero-filled. See
// NCryptoStream for what these streams do not protect.

#include <cstdint>

#include "streams/crypto/NCryptoStream.h"

class NBlowfishStream : public NCryptoStream {
public:
    static constexpr int32_t KeySize = 56;

    // Installs the CBC block modification, block sizes 8 and 8. No key yet.
    NBlowfishStream(NStream* target, int32_t value = 0);

    void EncodeBlock(const uint8_t* plain, uint8_t* coded) override;
    void DecodeBlock(const uint8_t* coded, uint8_t* plain) override;

    // A new random 56-byte key from the system source (the flag is unused).
    void GenerateKey(bool randomExponent = false) override;
    // Writes the 56 key bytes.
    void WriteKey(NStream& stream, bool privateKey = false) override;
    // Reads 56 key bytes; fewer throw "Could not read required data from
    // stream." and keep the earlier key.
    void ReadKey(NStream& stream, bool privateKey = false) override;
    // Key = the low 8 bits of the first (at most 56) characters, zero-filled.
    void SetKeyText(const NString& text) override;

private:
    void Schedule();
    uint32_t F(uint32_t x) const;
    void Encrypt(uint32_t& left, uint32_t& right) const;
    void Decrypt(uint32_t& left, uint32_t& right) const;

    uint8_t key_[KeySize] = {};
    uint32_t p_[18] = {};
    uint32_t s_[4][256] = {};
};
