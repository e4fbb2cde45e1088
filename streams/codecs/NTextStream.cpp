#include "streams/codecs/NTextStream.h"

#include <cstdlib>
#include <cstring>

#include "core/NException.h"

NTextStream::NTextStream(NStream& on, const NEncoding::Codec& through, Use use, int32_t capacity)
    : target(&on), codec(&through) {
    if (use == Reading)
        through.ReadHeader(on);
    else
        through.WriteHeader(on);
    bufferStream = &on;
    AllocateBuffer(capacity);
}

NTextStream::NTextStream(NStream& on, const NString& encoding, Use use, int32_t capacity)
    : NTextStream(on, *NEncoding::GetCodec(encoding), use, capacity) {}

NTextStream::~NTextStream() {
    try {
        Detach();
    } catch (...) {
        // Reported only through an explicit Detach.
    }
    FreeBuffer();
}

void NTextStream::AllocateBuffer(int32_t capacity) {
    FreeBuffer();
    count = 0;
    position = 0;
    if (capacity <= 0) return;
    auto* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    if (data == nullptr) NThrowOutOfMemory();
    bytes.data = data;
    bytes.capacity = capacity;
}

void NTextStream::FreeBuffer() noexcept {
    if ((bytes.flags & Borrowed) == 0) std::free(bytes.data);
    bytes = Bytes();
}

void NTextStream::Detach() {
    if (count > 0 && bufferStream != nullptr) {
        bufferStream->Write(bytes.data, count);
        count = 0;
    }
    Reset();
}

void NTextStream::Reset() noexcept {
    target = nullptr;
    bufferStream = nullptr;
    codec = nullptr;
}

void NTextStream::Discard() noexcept {
    Reset();
    FreeBuffer();
}

void NTextStream::Flush() {
    if (bufferStream != nullptr && count > 0) {
        bufferStream->Write(bytes.data, count);
        count = 0;
    }
    FreeBuffer();
}

void NTextStream::PutBytes(const uint8_t* data, int32_t n) {
    while (n > 0) {
        if (count >= bytes.capacity && count > 0) {
            bufferStream->Write(bytes.data, count);
            count = 0;
        }
        int32_t room = bytes.capacity - count;
        if (room <= 0) {
            bufferStream->Write(data, n);
            return;
        }
        int32_t k = n < room ? n : room;
        std::memcpy(bytes.data + count, data, static_cast<size_t>(k));
        count += k;
        data += k;
        n -= k;
    }
}

void NTextStream::ThrowEndOfData() { NThrowStreamFailure(TranslateText("No more data in source stream.")); }
