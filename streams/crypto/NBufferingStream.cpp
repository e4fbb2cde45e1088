#include "streams/crypto/NBufferingStream.h"

#include <algorithm>
#include <cstring>

#include "core/NException.h"

// ---- Block modifications -------------------------------------------------

void NBufferingStream::BlockModificationProcessor::Init(int32_t plainSize, int32_t codedSize) {
    plainSize_ = plainSize;
    codedSize_ = codedSize;
}

bool NBufferingStream::BlockModificationProcessor::BeforeEncode(uint8_t* block, int32_t& count) {
    if (count < plainSize_) std::memset(block + count, 0, static_cast<size_t>(plainSize_ - count));
    return true;
}

int32_t NBufferingStream::BlockModificationProcessor::AfterEncode(uint8_t*) { return codedSize_; }

bool NBufferingStream::BlockModificationProcessor::BeforeDecode(uint8_t*, int32_t&) { return true; }

int32_t NBufferingStream::BlockModificationProcessor::AfterDecode(uint8_t*) { return plainSize_; }

void NBufferingStream::CBCBlockModification::Init(int32_t plainSize, int32_t codedSize) {
    BlockModificationProcessor::Init(plainSize, codedSize);
    chainLength_ = std::min(plainSize, codedSize);
    a_.assign(static_cast<size_t>(std::max(chainLength_, 0)), 0);
    b_.assign(static_cast<size_t>(std::max(chainLength_, 0)), 0);
    lastCount_ = 0;
}

void NBufferingStream::CBCBlockModification::XorWithA(uint8_t* block, int32_t count) {
    int32_t n = std::min(count, chainLength_);
    for (int32_t i = 0; i < n; ++i) block[i] ^= a_[static_cast<size_t>(i)];
}

bool NBufferingStream::CBCBlockModification::BeforeEncode(uint8_t* block, int32_t& count) {
    lastCount_ = count;
    if (count < plainSize_) {
        XorWithA(block, count);
        return false;
    }
    std::memcpy(a_.data(), block, a_.size());
    for (int32_t i = 0; i < chainLength_; ++i) block[i] ^= b_[static_cast<size_t>(i)];
    return true;
}

int32_t NBufferingStream::CBCBlockModification::AfterEncode(uint8_t* block) {
    std::memcpy(b_.data(), block, b_.size());
    return codedSize_;
}

bool NBufferingStream::CBCBlockModification::BeforeDecode(uint8_t* block, int32_t& count) {
    lastCount_ = count;
    if (count < codedSize_) {
        XorWithA(block, count);
        return false;
    }
    std::memcpy(a_.data(), block, a_.size());
    return true;
}

int32_t NBufferingStream::CBCBlockModification::AfterDecode(uint8_t* block) {
    for (int32_t i = 0; i < chainLength_; ++i) block[i] ^= b_[static_cast<size_t>(i)];
    b_.swap(a_);  // B = this block's coded bytes
    std::memcpy(a_.data(), block, a_.size());
    return plainSize_;
}

// ---- Stream ----------------------------------------------------------------

NBufferingStream::NBufferingStream(NStream* target, int32_t value) : value_(value), target_(target) {}

NBufferingStream::~NBufferingStream() = default;

void NBufferingStream::SetBlockSizes(int32_t plainSize, int32_t codedSize) {
    coded_.assign(static_cast<size_t>(std::max(codedSize, 0)), 0);
    plain_.assign(static_cast<size_t>(std::max(plainSize, 0)), 0);
    plainPosition_ = 0;
    rawPosition_ = 0;
    rawLength_ = 0;
    if (!modification_) modification_ = std::make_unique<BlockModificationProcessor>();
    modification_->Init(plainSize, codedSize);
}

void NBufferingStream::SetBlockModification(std::unique_ptr<BlockModificationProcessor> processor) {
    modification_ = processor ? std::move(processor) : std::make_unique<BlockModificationProcessor>();
    if (!plain_.empty() && !coded_.empty()) modification_->Init(PlainSize(), CodedSize());
}

void NBufferingStream::CheckInitialized() const {
    if (plain_.empty() || coded_.empty())
        NThrowNotInitialized(TranslateText("Buffering stream has not been initialized."));
}

// Hands the plain block of count valid bytes to the block modification and
// writes it encoded, or its first count bytes unchanged when the
// modification declines, so the stream always moves on.
void NBufferingStream::WritePlainBlock(int32_t count) {
    if (modification_->BeforeEncode(plain_.data(), count)) {
        EncodeBlock(plain_.data(), coded_.data());
        modification_->AfterEncode(coded_.data());
        target_->Write(coded_.data(), CodedSize());
    } else if (count > 0) {
        // A count the processor set past the block must not make us write bytes beyond it.
        target_->Write(plain_.data(), std::min(count, PlainSize()));
    }
}

void NBufferingStream::Write(const void* data, int32_t length) {
    CheckInitialized();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int32_t plainSize = PlainSize();
    while (length >= plainSize - plainPosition_) {
        int32_t n = plainSize - plainPosition_;
        std::memcpy(plain_.data() + plainPosition_, bytes, static_cast<size_t>(n));
        WritePlainBlock(plainSize);
        bytes += n;
        length -= n;
        plainPosition_ = 0;
    }
    if (length > 0) {
        std::memcpy(plain_.data() + plainPosition_, bytes, static_cast<size_t>(length));
        plainPosition_ += length;
    }
}

void NBufferingStream::Finish() {
    if (plainPosition_ > 0 && !plain_.empty()) WritePlainBlock(plainPosition_);
    plainPosition_ = 0;
    rawPosition_ = 0;
}

// Reads one coded block from the target. A target that hands out fewer
// bytes per call (a socket, a piecewise reader) is asked again: taken from a
// single read, such a piece would pass for the short last block and come out
// undecoded, corrupting the data. So only the end of the data gives a short block.
int32_t NBufferingStream::FillCodedBlock() {
    int32_t got = 0;
    while (got < CodedSize()) {
        int32_t n = target_->Read(coded_.data() + got, CodedSize() - got);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

int32_t NBufferingStream::Read(void* buffer, int32_t length) {
    CheckInitialized();
    if (length < 1) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    if (plainPosition_ >= 1) {
        int32_t n = std::min(PlainSize() - plainPosition_, length);
        std::memcpy(out, plain_.data() + plainPosition_, static_cast<size_t>(n));
        done = n;
        if (done == length) {
            plainPosition_ += n;
            return length;
        }
        plainPosition_ = 0;
    }
    if (rawPosition_ > 0) {
        int32_t n = std::min(rawLength_ - rawPosition_, length - done);
        std::memcpy(out + done, coded_.data() + rawPosition_, static_cast<size_t>(n));
        done += n;
        if (done == length) {
            rawPosition_ += n;
            return length;
        }
        rawPosition_ = 0;
    }
    while (done < length) {
        int32_t count = FillCodedBlock();
        if (count == 0) return done;
        int32_t wanted = length - done;
        if (modification_->BeforeDecode(coded_.data(), count)) {
            DecodeBlock(coded_.data(), plain_.data());
            modification_->AfterDecode(plain_.data());
            int32_t n = std::min(PlainSize(), wanted);
            std::memcpy(out + done, plain_.data(), static_cast<size_t>(n));
            done += n;
            plainPosition_ = n;
            rawPosition_ = 0;
        } else {
            // As on writing: a count the processor set outside the block is held inside it.
            count = std::clamp(count, 0, CodedSize());
            int32_t n = std::min(count, wanted);
            std::memcpy(out + done, coded_.data(), static_cast<size_t>(n));
            done += n;
            rawLength_ = count;
            rawPosition_ = n;
            plainPosition_ = 0;
        }
    }
    return length;
}
