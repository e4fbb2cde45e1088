#include "streams/NZLibStream.h"

#include <zlib.h>

#include <exception>

#include "core/NException.h"

struct NZLibStream::State {
    z_stream z{};
    // Inflate reported the end of the compressed data: later reads give 0.
    // Asking the source again would find nothing once its bytes are used up
    // and report the whole, valid data as invalid content.
    bool ended = false;
};

namespace {

[[noreturn]] void ThrowTranslated(const char* message, int32_t code) { NThrowFailure(code, TranslateText(message)); }

[[noreturn]] void ThrowInvalidContent(int32_t code) {
    ThrowTranslated("Source compressed stream has invalid content.", code);
}

}  // namespace

NZLibStream::NZLibStream() noexcept {}

NZLibStream::~NZLibStream() {
    if (mode_ != 0 && state_ != nullptr) {
        // A compression nobody finished: the writer's own failure is usually
        // on its way out; otherwise leave a trace of the protocol error.
        if (std::uncaught_exceptions() == 0) LogDebugMessage("ZLIB stream has not been terminated.");
    }
    ReleaseState();
    target_ = nullptr;
}

int32_t NZLibStream::LevelForQuality(int32_t quality) noexcept {
    int64_t level = (static_cast<int64_t>(quality) - 1) / 10;
    if (level < 0) return 0;
    if (level > 9) return 9;
    return static_cast<int32_t>(level);
}

void NZLibStream::ReleaseState() noexcept {
    if (state_ == nullptr) return;
    if (mode_ != 0)
        deflateEnd(&state_->z);
    else
        inflateEnd(&state_->z);
    delete state_;
    state_ = nullptr;
}

void NZLibStream::Init(NStream* target, bool compress, int32_t quality) {
    End();
    mode_ = compress ? 1 : 0;
    target_ = target;
    position_ = 0;
    if (target_ == nullptr) return;

    state_ = new State();
    if (compress) {
        if (deflateInit(&state_->z, LevelForQuality(quality)) != Z_OK) {
            delete state_;
            state_ = nullptr;
            target_ = nullptr;
            ThrowTranslated("Could not initialize deflating.", NException::OpenFailure);
        }
    } else {
        if (inflateInit(&state_->z) != Z_OK) {
            delete state_;
            state_ = nullptr;
            target_ = nullptr;
            ThrowTranslated("Could not initialize inflating.", NException::OpenFailure);
        }
    }
}

NStream* NZLibStream::GetSubstream() { return target_; }

void NZLibStream::Write(const void* data, int32_t length) {
    if (mode_ == 0 || state_ == nullptr) ThrowServiceNotImplemented("write to stream");
    if (length <= 0) return;

    z_stream& z = state_->z;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(length);
    uint8_t* out = buffer_ + BlockSize;
    do {
        z.next_out = out;
        z.avail_out = BlockSize;
        deflate(&z, Z_NO_FLUSH);
        int32_t produced = BlockSize - static_cast<int32_t>(z.avail_out);
        if (produced > 0) target_->Write(out, produced);
    } while (z.avail_out == 0);
    position_ += length;
}

void NZLibStream::Finish() {
    if (mode_ == 0 || target_ == nullptr) ThrowServiceNotImplemented("finish compression");
    if (state_ == nullptr) return;  // already finished

    z_stream& z = state_->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    uint8_t* out = buffer_ + BlockSize;
    int result;
    do {
        z.next_out = out;
        z.avail_out = BlockSize;
        result = deflate(&z, Z_FINISH);
        int32_t produced = BlockSize - static_cast<int32_t>(z.avail_out);
        if (produced > 0) target_->Write(out, produced);
        // Once the data is complete a further call produces nothing more.
    } while (z.avail_out == 0 && result != Z_STREAM_END);
    ReleaseState();
}

int32_t NZLibStream::Read(void* buffer, int32_t length) {
    if (mode_ != 0 || state_ == nullptr) ThrowServiceNotImplemented("read from stream");
    if (length <= 0) return 0;
    if (state_->ended) return 0;

    z_stream& z = state_->z;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(length);
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            int32_t n = target_->Read(buffer_, BlockSize);
            if (n <= 0) ThrowInvalidContent(NException::General);  // the data broke off
            z.next_in = buffer_;
            z.avail_in = static_cast<uInt>(n);
        }
        uInt inBefore = z.avail_in;
        uInt outBefore = z.avail_out;
        int result = inflate(&z, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            state_->ended = true;
            int32_t count = length - static_cast<int32_t>(z.avail_out);
            position_ += count;
            return count;
        }
        // A broken state record (Z_STREAM_ERROR) never moves again: continuing would spin for ever.
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            ThrowInvalidContent(NException::StreamFailure);
        // With input and room on both sides inflate always moves; guard
        // against spinning should it ever not.
        if (z.avail_in == inBefore && z.avail_out == outBefore && z.avail_in > 0)
            ThrowInvalidContent(NException::StreamFailure);
    }
    position_ += length;
    return length;
}

void NZLibStream::Flush() {
    if (target_ == nullptr) ThrowServiceNotImplemented("flush stream");
    target_->Flush();
}

bool NZLibStream::IsEnd() {
    if (target_ == nullptr) ThrowServiceNotImplemented("end of stream test");
    return target_->IsEnd();
}

void NZLibStream::End() {
    if (target_ == nullptr && state_ == nullptr) return;
    if (mode_ != 0 && state_ != nullptr) NThrowStreamFailure("ZLIB stream has not been terminated.");
    ReleaseState();
    target_ = nullptr;
}
