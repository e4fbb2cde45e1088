#pragma once
// NCryptoStream: the cipher streams' common base, a buffering stream with key
// services (length, generation, key to and from a stream, key from text).
// Like their base, the cipher streams give no integrity, are deterministic
// under one key and (Blowfish) leave a final partial block only XORed: they
// read and write the library's existing encrypted data and are not meant to
// protect new secrets. Generated keys come from the system's cryptographic
// random source.

#include <cstdint>

#include "core/text/NString.h"
#include "streams/crypto/NBufferingStream.h"

class NCryptoStream : public NBufferingStream {
public:
    NCryptoStream(NStream* target, int32_t value) : NBufferingStream(target, value) {}

    // ---- Key services, in slot order ------------------------------------

    // Sets the key length in bits. Base: "Service \"set crypto key length\"
    // is not implemented." (code 1).
    virtual void SetKeyLength(int32_t bits);
    // Makes a new random key (randomExponent: RSA only, a random prime
    // public exponent in place of 65537).
    virtual void GenerateKey(bool randomExponent) = 0;
    // Writes the key (the private or the public one) to stream.
    virtual void WriteKey(NStream& stream, bool privateKey) = 0;
    // Reads the key written by WriteKey; a key that ends early throws
    // "Could not read required data from stream." (code 256).
    virtual void ReadKey(NStream& stream, bool privateKey) = 0;
    // Sets the key from text. Base: "Service \"set crypto-stream key in
    // text form\" is not implemented." (code 1).
    virtual void SetKeyText(const NString& text);

    // ReadKey over size bytes at bytes.
    void SetKeyBytes(const void* bytes, int32_t size, bool privateKey);
};
