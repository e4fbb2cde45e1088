#pragma once
// NHashStream: the write-only digest streams. Everything written is fed into
// a cryptographic hash; after Finish the digest can be written to another
// stream (WriteDigest) or taken as upper-case hexadecimal text
// (GetDigestText). The digest stays until Reset; writing after Finish without
// Reset continues from the finished state and gives no standard digest.
//
// The base collects whole blocks for ProcessBlock; a derived class that
// needs the buffered Write sets a block size at construction.

#include <cstdint>
#include <memory>

#include "core/text/NString.h"
#include "streams/NStream.h"

class NHashStream : public NStream {
public:
    // blockSize 0 or below: the buffered Write is not initialised and throws.
    explicit NHashStream(int32_t blockSize = 0);
    ~NHashStream() override;

    // Buffered write: whole blocks go to ProcessBlock, the rest waits. Throws
    // "Cryptographic hash stream has not been initialized." (code 0) when no
    // block size was set; nothing is hashed then.
    void Write(const void* data, int32_t length) override;

    // ---- Digest operations, in slot order ---------------------------------

    // Starts a new digest. Base: drops the pending bytes.
    virtual void Reset();
    // Pads and processes the last block. Base: zero-fills the pending bytes to
    // a whole block and processes it (nothing when none are pending).
    virtual void Finish();
    // Writes the digest bytes to target.
    virtual void WriteDigest(NStream& target) = 0;
    // The digest length in bytes.
    virtual int32_t GetDigestSize() = 0;
    // Processes one full block at block. Base: nothing.
    virtual void ProcessBlock(const uint8_t* block);

    // The digest of stream as upper-case hexadecimal text, two digits per
    // byte in digest order.
    static NString GetDigestText(NHashStream& stream);

protected:
    int32_t blockSize_;
    int32_t pending_ = 0;
    std::unique_ptr<uint8_t[]> block_;
};
