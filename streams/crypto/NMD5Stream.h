#pragma once
// NMD5Stream: the MD5 digest (RFC 1321) as a write-only stream. It keeps its
// own 64-byte input buffer and bit count, so the base's buffered Write is
// not used. MD5 is no longer collision resistant: the library uses it only
// as a check code of form fields and as a file checksum.

#include <cstdint>

#include "core/text/NString.h"
#include "streams/crypto/NHashStream.h"

class NMD5Stream : public NHashStream {
public:
    // variant 0 (the only one the library uses) starts from the standard
    // initial state; another variant shifts each state word by a multiple of
    // it (see Reset).
    explicit NMD5Stream(int32_t variant = 0);

    // The MD5 update: every full 64-byte input block is transformed.
    void Write(const void* data, int32_t length) override;
    // Bit count 0; state = the standard initial words plus variant times
    // 0x01000193, 0x00010001, 0x00000101 and 0x01010101 (wrapping).
    void Reset() override;
    // Pads (0x80, zeros to 56 bytes modulo 64, the 64-bit bit count
    // little-endian) and transforms the last block; the state is kept.
    void Finish() override;
    // The four state words little-endian: the digest after Finish.
    void WriteDigest(NStream& target) override;
    int32_t GetDigestSize() override { return 16; }

    // The upper-case hexadecimal MD5 digest of length bytes at data.
    static NString HashData(const void* data, int32_t length);

private:
    void Transform(const uint8_t* block);

    int32_t variant_;
    uint32_t count_[2] = {0, 0};  // bits written: low, high
    uint8_t buffer_[64] = {};
    uint32_t state_[4] = {};
};
