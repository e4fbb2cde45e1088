#pragma once
// NRSAStream: textbook RSA over the buffering stream without chaining: each
// block of L / 2 plain bytes becomes one block of L encrypted bytes (L, the
// key length in bytes, a multiple of 8); a last, shorter plain block is
// zero-filled, so the reader gets those zero bytes back. There is no padding
// scheme, so equal blocks encrypt equally and nothing is authenticated: see
// NCryptoStream. Keys are at most 6528 bits.

#include <cstdint>

#include "core/crypto/NBigInteger.h"
#include "streams/crypto/NCryptoStream.h"

class NRSAStream : public NCryptoStream {
public:
    static constexpr int32_t MaxKeyBits = 32 * NBigInteger::MaxWords;  // 6528

    // keyBits 0: no key length yet (reading and writing then fail as an
    // uninitialised buffering stream); otherwise SetKeyLength(keyBits).
    NRSAStream(NStream* target, int32_t value = 0, int32_t keyBits = 0);

    // L = ((bits + 63) / 64) × 8 bytes: plain blocks of L / 2 bytes, coded
    // blocks of L bytes; e, d and n widened or cut to L / 4 words (L of 0 or
    // below: no blocks, reading and writing refused). A length above 6528
    // bits throws "The RSA key length must not exceed 6528 bits." (code 2).
    void SetKeyLength(int32_t bits) override;
    int32_t KeyBytes() const { return keyBytes_; }

    // c = m^e mod n for the plain block m (little-endian words).
    void EncodeBlock(const uint8_t* plain, uint8_t* coded) override;
    // m = c^d mod n for the coded block c.
    void DecodeBlock(const uint8_t* coded, uint8_t* plain) override;

    // New primes p and q of L / 8 words, n = p q, e = 65537 (or a random
    // prime of L / 4 words when randomExponent), d = e^-1 mod (p-1)(q-1);
    // made again until e d = 1 mod (p-1)(q-1).
    void GenerateKeys(bool randomExponent);
    void GenerateKey(bool randomExponent) override { GenerateKeys(randomExponent); }
    // The words of n, then of d (private) or e (public), 4 little-endian
    // bytes each: 2 L bytes.
    void WriteKey(NStream& stream, bool privateKey) override;
    // Reads what WriteKey writes, with the word counts of the set length.
    void ReadKey(NStream& stream, bool privateKey) override;

    const NBigInteger& PublicExponent() const { return e_; }
    const NBigInteger& PrivateExponent() const { return d_; }
    const NBigInteger& Modulus() const { return n_; }

private:
    int32_t keyBytes_ = 0;
    NBigInteger e_, d_, n_;
    NBigInteger m_, c_;  // work numbers: a plain and an encrypted block
};
