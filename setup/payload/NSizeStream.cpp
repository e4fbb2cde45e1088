#include "setup/payload/NSizeStream.h"

#include <cstring>
#include <limits>

#include "core/NException.h"
#include "core/files/NFileSystem.h"

namespace {

// a + b without wrapping: seek offsets come from callers and may be anything.
int64_t NSizeStreamSaturatedAdd(int64_t a, int64_t b) noexcept {
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b) return std::numeric_limits<int64_t>::min();
    return a + b;
}

}  // namespace

NSizeStream::NSizeStream(NStream* inner, bool seekable, int64_t start, int64_t size) {
    Attach(inner, seekable, start, size);
}

NSizeStream::NSizeStream(std::unique_ptr<NStream> inner, bool seekable, int64_t start, int64_t size) {
    Attach(std::move(inner), seekable, start, size);
}

NSizeStream::~NSizeStream() = default;

void NSizeStream::Attach(NStream* inner, bool seekable, int64_t start, int64_t size) {
    if (inner != ownedInner_.get()) ownedInner_.reset();
    inner_ = inner;
    seekable_ = seekable;
    start_ = start > 0 ? start : 0;
    // Without an inner stream the window is empty, whatever size was asked.
    size_ = size > 0 && inner != nullptr ? size : 0;
    position_ = 0;
}

void NSizeStream::Attach(std::unique_ptr<NStream> inner, bool seekable, int64_t start, int64_t size) {
    NStream* raw = inner.get();
    ownedInner_ = std::move(inner);
    Attach(raw, seekable, start, size);
}

void NSizeStream::Write(const void* data, int32_t length) {
    if (length <= 0) return;
    const int64_t room = size_ - position_;
    const int32_t count = room < length ? static_cast<int32_t>(room > 0 ? room : 0) : length;
    if (count > 0) {
        inner_->Write(data, count);
        position_ += count;
    }
    if (count < length)
        NThrowFailure(NException::StreamFailure,
                      TranslateText("The stream cannot be written, because its size is out of range."));
}

int32_t NSizeStream::Read(void* buffer, int32_t length) {
    const int64_t room = size_ - position_;
    const int32_t count = room < length ? static_cast<int32_t>(room > 0 ? room : 0) : length;
    if (count <= 0) return 0;
    int32_t n = inner_->Read(buffer, count);
    if (n < 0) n = 0;
    if (n > count) n = count;  // an inner stream never over-delivers; the window's bound holds regardless
    position_ += n;
    return n;
}

void NSizeStream::Seek(int64_t offset, int32_t origin) {
    if (!seekable_)
        NThrowFailure(NException::StreamFailure, TranslateText("Seeking operation is forbidden for the size-stream."));
    int64_t target;
    switch (origin) {
    case FromStart: target = offset; break;
    case FromCurrent: target = NSizeStreamSaturatedAdd(position_, offset); break;
    case FromEnd: target = NSizeStreamSaturatedAdd(size_, offset); break;
    default: NThrowFailure(NException::InvalidArgument, TranslateText("Invalid seek origin."));
    }
    if (target < 0) target = 0;
    if (target > size_) target = size_;
    // The position moves only once the inner stream has: a forward-only inner stream may refuse, and a
    // position moved without it would make the next reads return bytes from the wrong place.
    if (inner_ != nullptr) inner_->Seek(start_ + target, FromStart);
    position_ = target;
}

void NSizeStream::Flush() {
    if (inner_ == nullptr) ThrowServiceNotImplemented("flush stream");
    inner_->Flush();
}

// ---- NSfx -------------------------------------------------------------------

NSfx::NSfx() { ReadTrailer(NFileSystem::ModuleFileName(nullptr)); }

NSfx::NSfx(const NString& programPath) { ReadTrailer(programPath); }

NSfx::~NSfx() {
    // The window borrows the embedded file stream: let go of it before the member goes.
    Attach(nullptr, false, 0, 0);
}

void NSfx::ReadTrailer(const NString& programPath) {
    Attach(nullptr, false, 0, 0);
    path_ = programPath;
    file_.Open(programPath, NStdFileStream::OpenRead);

    const int64_t fileSize = file_.GetSize();
    // Too short to hold a trailer: no payload, as for a missing magic.
    if (fileSize < TrailerSize) return;
    file_.Seek(-TrailerSize, FromEnd);
    uint8_t magic[8];
    if (ReadFully(file_, magic, 8) != 8 || std::memcmp(magic, Magic, 8) != 0) return;

    uint8_t field[8];
    if (ReadFully(file_, field, 8) != 8) ThrowReadError();
    uint64_t length = 0;
    for (int32_t i = 7; i >= 0; --i) length = (length << 8) | field[i];
    // The payload cannot be longer than what lies before the trailer.
    if (length > static_cast<uint64_t>(fileSize - TrailerSize))
        NThrowFailure(NException::StreamFailure, TranslateText("Could not perform file seek."));

    const int64_t size = static_cast<int64_t>(length);
    file_.Seek(-(size + TrailerSize), FromEnd);
    Attach(&file_, true, file_.GetPosition(), size);
}

std::unique_ptr<NStream> NSfx::OpenProgramStub() {
    auto file = std::make_unique<NStdFileStream>(path_, NStdFileStream::OpenRead);
    if (!IsOpen()) return file;
    return std::make_unique<NSizeStream>(std::move(file), false, 0, GetStart());
}
