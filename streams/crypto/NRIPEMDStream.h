#pragma once
// NRIPEMDStream: the RIPEMD-160 digest (ISO/IEC 10118-3) as a write-only
// stream over the buffered Write of NHashStream (64-byte blocks).

#include <cstdint>

#include "streams/crypto/NHashStream.h"

class NRIPEMDStream : public NHashStream {
public:
    // Block size 64, the five initial state words, byte count 0.
    NRIPEMDStream();

    // The initial state, byte count 0; pending bytes are dropped.
    void Reset() override;
    // Pads (0x80, zeros, the 64-bit bit count in words 14 and 15) and
    // compresses the last one or two blocks; the state is kept.
    void Finish() override;
    // The five state words little-endian: the digest after Finish.
    void WriteDigest(NStream& target) override;
    int32_t GetDigestSize() override { return 20; }
    // Compresses one 64-byte block into the state; byte count += 64.
    void ProcessBlock(const uint8_t* block) override;

private:
    void Compress(const uint32_t* x);

    uint32_t state_[5] = {};
    uint32_t count_[2] = {0, 0};  // bytes in whole blocks: low, high
};
