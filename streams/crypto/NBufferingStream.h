#pragma once
// NBufferingStream: turns a byte stream into fixed-size blocks for a block
// transformation and back. Written bytes are collected into plain blocks;
// each full plain block is encoded (EncodeBlock, into a coded block that may
// be of another size) and written to the target. Reading takes coded blocks
// from the target, decodes them and hands out the plain bytes. A stream is
// used either for writing or for reading, never both.
//
// A block modification object sees every block before and after the
// transformation: the base one pads the last block with zeros, the CBC one
// chains the blocks. These layouts are the library's stored format and are
// kept as they are, which means: no integrity check (a changed coded byte
// decodes to garbage without any failure), equal messages under one key give
// equal output (the chain starts from zeros), and a CBC stream's last partial
// block is only XORed with the previous plain block, never encoded. Use them
// to read and write existing data, not to protect new secrets.

#include <cstdint>
#include <memory>
#include <vector>

#include "streams/NStream.h"

class NBufferingStream : public NStream {
public:
    // Sees each block before and after the transformation. The base pads a
    // partial plain block with zeros so that it is encoded like a full one.
    class BlockModificationProcessor {
    public:
        virtual ~BlockModificationProcessor() = default;
        // Stores both block sizes; called whenever they are set.
        virtual void Init(int32_t plainSize, int32_t codedSize);
        // Before a plain block of count valid bytes is encoded. True: the
        // block is encoded. False: its first count bytes (count as the
        // processor leaves it) are written unchanged. Base: zero-fills the
        // block from count to the plain size; true.
        virtual bool BeforeEncode(uint8_t* block, int32_t& count);
        // After encoding; the answer is not used. Base: the coded size.
        virtual int32_t AfterEncode(uint8_t* block);
        // Before a coded block of count bytes read is decoded. True: decoded;
        // false: its first count bytes are handed out as they are. Base: true.
        virtual bool BeforeDecode(uint8_t* block, int32_t& count);
        // After decoding; the answer is not used. Base: the plain size.
        virtual int32_t AfterDecode(uint8_t* block);

    protected:
        int32_t plainSize_ = 0;
        int32_t codedSize_ = 0;
    };

    // Cipher-block chaining: a full plain block is encoded as encode(plain
    // XOR previous coded block) and decoded as decode(coded) XOR previous
    // coded block, with zeros before the first block. A final partial block
    // is not encoded: its bytes are XORed with the last full plain block
    // (zeros when there was none), on writing and reading alike.
    class CBCBlockModification : public BlockModificationProcessor {
    public:
        void Init(int32_t plainSize, int32_t codedSize) override;
        bool BeforeEncode(uint8_t* block, int32_t& count) override;
        int32_t AfterEncode(uint8_t* block) override;
        bool BeforeDecode(uint8_t* block, int32_t& count) override;
        int32_t AfterDecode(uint8_t* block) override;

    private:
        void XorWithA(uint8_t* block, int32_t count);

        int32_t chainLength_ = 0;  // min(plain size, coded size)
        std::vector<uint8_t> a_;   // the last plain block (its chain-length bytes)
        std::vector<uint8_t> b_;   // the last coded block
        int32_t lastCount_ = 0;
    };

    // target is not owned; value is kept for the derived class. No block
    // sizes yet: Write and Read throw until SetBlockSizes.
    NBufferingStream(NStream* target, int32_t value);
    ~NBufferingStream() override;

    // Sets both block sizes (each at least 1 to be usable), empties the
    // blocks, creates a base block modification when none is set and
    // initialises it.
    void SetBlockSizes(int32_t plainSize, int32_t codedSize);
    // Replaces the block modification (null: a new base one); initialises it
    // when the block sizes are set.
    void SetBlockModification(std::unique_ptr<BlockModificationProcessor> processor);

    // Collects bytes; every full plain block goes out encoded at once.
    // Throws "Buffering stream has not been initialized." (code 258) when a
    // block size is below 1.
    void Write(const void* data, int32_t length) override;
    // Hands out plain bytes, decoding coded blocks from the target as needed;
    // returns fewer than length only when the target is exhausted. Throws as
    // Write when not initialised; a length below 1 returns 0.
    int32_t Read(void* buffer, int32_t length) override;

    // Writes the pending partial block (through the block modification);
    // nothing when no bytes are pending. Without it they never reach the target.
    virtual void Finish();
    // Transform exactly one whole block into the whole destination block.
    virtual void EncodeBlock(const uint8_t* plain, uint8_t* coded) = 0;
    virtual void DecodeBlock(const uint8_t* coded, uint8_t* plain) = 0;

protected:
    int32_t PlainSize() const { return static_cast<int32_t>(plain_.size()); }
    int32_t CodedSize() const { return static_cast<int32_t>(coded_.size()); }

    int32_t value_;
    NStream* target_;

private:
    void CheckInitialized() const;
    void WritePlainBlock(int32_t count);
    int32_t FillCodedBlock();

    std::vector<uint8_t> plain_;
    std::vector<uint8_t> coded_;
    int32_t plainPosition_ = 0;
    int32_t rawPosition_ = 0;
    int32_t rawLength_ = 0;  // bytes of the last block passed on without decoding
    std::unique_ptr<BlockModificationProcessor> modification_;
};
