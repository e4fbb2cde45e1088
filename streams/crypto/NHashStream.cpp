#include "streams/crypto/NHashStream.h"

#include <cstring>

#include "core/NException.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NHexaStream.h"

NHashStream::NHashStream(int32_t blockSize) : blockSize_(blockSize) {
    if (blockSize_ > 0) block_ = std::make_unique<uint8_t[]>(static_cast<size_t>(blockSize_));
}

NHashStream::~NHashStream() = default;

void NHashStream::Write(const void* data, int32_t length) {
    if (blockSize_ <= 0) NThrowGeneral(TranslateText("Cryptographic hash stream has not been initialized."));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length >= blockSize_ - pending_) {
        int32_t n = blockSize_ - pending_;
        std::memcpy(block_.get() + pending_, bytes, static_cast<size_t>(n));
        ProcessBlock(block_.get());
        bytes += n;
        length -= n;
        pending_ = 0;
    }
    if (length > 0) {
        std::memcpy(block_.get() + pending_, bytes, static_cast<size_t>(length));
        pending_ += length;
    }
}

void NHashStream::Reset() { pending_ = 0; }

void NHashStream::Finish() {
    if (pending_ == 0 || blockSize_ <= 0) return;
    std::memset(block_.get() + pending_, 0, static_cast<size_t>(blockSize_ - pending_));
    ProcessBlock(block_.get());
    pending_ = 0;
}

void NHashStream::ProcessBlock(const uint8_t*) {}

NString NHashStream::GetDigestText(NHashStream& stream) {
    NMemoryStream digest;
    stream.WriteDigest(digest);
    NString text;
    return StreamToHexText(digest, text, true);
}
