#include "setup/payload/NBZIPStream.h"

#include <bzlib.h>

#include <exception>

#include "core/NException.h"

struct NBZIPStream::State {
    bz_stream bz{};
    // bzip2 reported a failure: its state is no longer fit to step, so later
    // calls repeat the failure instead of handing it back to the library.
    bool failed = false;
    uint8_t input[InputBufferSize];
    uint8_t output[OutputBufferSize];
};

namespace {

[[noreturn]] void NBZIPStreamThrow(const char* message, int32_t code) { NThrowFailure(code, TranslateText(message)); }

[[noreturn]] void NBZIPStreamThrowInvalidContent() {
    NBZIPStreamThrow("Source compressed stream has invalid content.", NException::StreamFailure);
}

}  // namespace

NBZIPStream::NBZIPStream(NStream* bound, bool compress, int32_t quality) { Init(bound, compress, quality); }

NBZIPStream::~NBZIPStream() {
    if (compress_ && state_ != nullptr && std::uncaught_exceptions() == 0)
        LogDebugMessage("BZIP2 stream has not been terminated.");
    ReleaseState();
    bound_ = nullptr;
}

int32_t NBZIPStream::BlockSizeForQuality(int32_t quality) noexcept {
    const int64_t blockSize = (static_cast<int64_t>(quality) - 1) / 10;
    if (blockSize < 0) return 0;
    if (blockSize > 9) return 9;
    return static_cast<int32_t>(blockSize);
}

void NBZIPStream::ReleaseState() noexcept {
    if (state_ == nullptr) return;
    if (compress_)
        BZ2_bzCompressEnd(&state_->bz);
    else
        BZ2_bzDecompressEnd(&state_->bz);
    delete state_;
    state_ = nullptr;
}

void NBZIPStream::Init(NStream* bound, bool compress, int32_t quality) {
    Close();
    compress_ = compress;
    bound_ = bound;
    total_ = 0;
    ended_ = false;
    if (bound_ == nullptr) return;

    State* state = new State();
    const int result = compress ? BZ2_bzCompressInit(&state->bz, BlockSizeForQuality(quality), 0, 30)
                                : BZ2_bzDecompressInit(&state->bz, 0, 0);
    if (result != BZ_OK) {
        // bzip2 released what it took; only the record itself is ours. The stream is left inert: the record
        // of a compression that never started, kept, would make Close (and so the destructor) report an
        // unfinished compression.
        delete state;
        bound_ = nullptr;
        NBZIPStreamThrow(compress ? "Could not initialize deflating." : "Could not initialize inflating.",
                         NException::OpenFailure);
    }
    state_ = state;
}

void NBZIPStream::Write(const void* data, int32_t length) {
    if (!compress_ || state_ == nullptr) ThrowServiceNotImplemented("write to stream");
    if (length <= 0) return;
    if (state_->failed) NBZIPStreamThrow("Data could not be compressed.", NException::StreamFailure);

    bz_stream& bz = state_->bz;
    bz.next_in = static_cast<char*>(const_cast<void*>(data));
    bz.avail_in = static_cast<unsigned int>(length);
    do {
        bz.next_out = reinterpret_cast<char*>(state_->output);
        bz.avail_out = OutputBufferSize;
        const int result = BZ2_bzCompress(&bz, BZ_RUN);
        if (result < 0) {
            state_->failed = true;
            NBZIPStreamThrow("Data could not be compressed.", NException::StreamFailure);
        }
        const int32_t produced = OutputBufferSize - static_cast<int32_t>(bz.avail_out);
        if (produced > 0) bound_->Write(state_->output, produced);
    } while (bz.avail_in > 0);
    total_ += static_cast<uint64_t>(length);
}

void NBZIPStream::Finish() {
    if (!compress_ || bound_ == nullptr) ThrowServiceNotImplemented("finish compression");
    if (state_ == nullptr) return;  // already finished
    if (state_->failed) NBZIPStreamThrow("Data could not be compressed.", NException::General);

    bz_stream& bz = state_->bz;
    bz.next_in = nullptr;
    bz.avail_in = 0;
    for (;;) {
        bz.next_out = reinterpret_cast<char*>(state_->output);
        bz.avail_out = OutputBufferSize;
        const int result = BZ2_bzCompress(&bz, BZ_FINISH);
        if (result < 0) {
            state_->failed = true;
            NBZIPStreamThrow("Data could not be compressed.", NException::General);
        }
        const int32_t produced = OutputBufferSize - static_cast<int32_t>(bz.avail_out);
        if (produced > 0) bound_->Write(state_->output, produced);
        if (result == BZ_STREAM_END) break;
        // Unfinished with room left over would step forever: bzip2 never does that, but never spin.
        if (produced == 0) {
            state_->failed = true;
            NBZIPStreamThrow("Data could not be compressed.", NException::General);
        }
    }
    ReleaseState();
}

int32_t NBZIPStream::Read(void* buffer, int32_t length) {
    if (compress_ || state_ == nullptr) ThrowServiceNotImplemented("read from stream");
    if (length <= 0 || ended_) return 0;
    if (state_->failed) NBZIPStreamThrowInvalidContent();

    bz_stream& bz = state_->bz;
    bz.next_out = static_cast<char*>(buffer);
    bz.avail_out = static_cast<unsigned int>(length);
    for (;;) {
        if (bz.avail_in == 0) {
            const int32_t n = bound_->Read(state_->input, InputBufferSize);
            // The bound stream ended before the end-of-stream mark: truncated data, not a reason to wait.
            if (n <= 0) {
                state_->failed = true;
                NBZIPStreamThrowInvalidContent();
            }
            bz.next_in = reinterpret_cast<char*>(state_->input);
            bz.avail_in = static_cast<unsigned int>(n > InputBufferSize ? InputBufferSize : n);
        }
        const unsigned int inBefore = bz.avail_in;
        const unsigned int outBefore = bz.avail_out;
        const int result = BZ2_bzDecompress(&bz);
        if (result == BZ_STREAM_END) {
            const int32_t produced = length - static_cast<int32_t>(bz.avail_out);
            total_ += static_cast<uint64_t>(produced);
            ended_ = true;
            return produced;
        }
        if (result < 0) {
            state_->failed = true;
            NBZIPStreamThrowInvalidContent();
        }
        if (bz.avail_out == 0) {
            total_ += static_cast<uint64_t>(length);
            return length;
        }
        // With input and room on both sides bzip2 always moves; never spin should it not.
        if (bz.avail_in == inBefore && bz.avail_out == outBefore && bz.avail_in > 0) {
            state_->failed = true;
            NBZIPStreamThrowInvalidContent();
        }
    }
}

void NBZIPStream::Flush() {
    if (bound_ == nullptr) ThrowServiceNotImplemented("flush stream");
    bound_->Flush();
}

void NBZIPStream::Close() {
    if (bound_ == nullptr) return;
    if (compress_ && state_ != nullptr)
        NBZIPStreamThrow("BZIP2 stream has not been terminated.", NException::StreamFailure);
    ReleaseState();
    bound_ = nullptr;
}
