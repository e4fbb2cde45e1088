#include "streams/NStdFileStream.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/text/format/NFormatter.h"

namespace {

[[noreturn]] void Fail(const char* format, const NString& name, int32_t code) {
    NString message = NFormatter(TranslateText(NString(format), NString())).AddString(name).GetResult();
    NThrowFailure(code, message);
}

}  // namespace

NStdFileStream::NStdFileStream(const NString& path, uint8_t flags) { Open(path, flags); }

NStdFileStream::~NStdFileStream() { Close(); }

void NStdFileStream::Open(const NString& path, uint8_t flags) {
    Close();
    if (!path.IsEmpty()) name_ = path;
    const bool create = (flags & (OpenCreate | OpenNew)) != 0;
    const bool exclusive = (flags & (OpenWrite | OpenNew)) == (OpenWrite | OpenNew);

    const char* mode = nullptr;
    if ((flags & OpenWrite) == 0) {
        if ((flags & OpenRead) != 0) mode = "rb";
    } else if (create && !exclusive) {
        if (!path.IsEmpty()) {
            try {
                NFile::Delete(path);
            } catch (const NException&) {
                // Nothing to delete, or it stays: opening tells.
            }
        }
        mode = "w+b";
    } else {
        mode = "r+b";
    }

    std::FILE* file = nullptr;
    if (exclusive)
        file = name_.IsEmpty() ? nullptr : NFileSystem::CreateNewCFile(name_);
    else if (mode != nullptr && !name_.IsEmpty())
        file = NFileSystem::OpenCFile(name_, mode);
    if (file == nullptr) {
        if (create)
            Fail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                 name_, NException::OpenFailure);
        Fail("File \"{0}\" could not be open. Make sure it exists.", name_, NException::OpenFailure);
    }
    read_ = write_ = file;
    direction_ = Direction::None;
    sizeAtOpen_ = GetSize();
}

void NStdFileStream::CheckInitialized() const {
    if (read_ == nullptr && write_ == nullptr) NThrowNotInitialized(TranslateText("File stream is not initialized."));
}

void NStdFileStream::Turn(Direction direction) {
    if (read_ == write_ && direction_ != Direction::None && direction_ != direction)
        NFileSystem::SeekCFile(read_, 0, 1);
    direction_ = direction;
}

void NStdFileStream::Write(const void* data, int32_t length) {
    CheckInitialized();
    if (length <= 0) return;
    Turn(Direction::Writing);
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        size_t n = std::fwrite(bytes, 1, left, write_);
        if (n == 0) Fail("Error writing to file \"{0}\". Probably disk full.", name_, NException::StreamFailure);
        bytes += n;
        left -= n;
    }
}

int32_t NStdFileStream::Read(void* buffer, int32_t length) {
    CheckInitialized();
    if (length <= 0) return 0;
    Turn(Direction::Reading);
    size_t n = std::fread(buffer, 1, static_cast<size_t>(length), read_);
    if (n < static_cast<size_t>(length) && !std::feof(read_) && std::ferror(read_))
        Fail("Error reading from file \"{0}\".", name_, NException::StreamFailure);
    return static_cast<int32_t>(n);
}

void NStdFileStream::Seek(int64_t offset, int32_t origin) {
    CheckInitialized();
    if (!NFileSystem::SeekCFile(read_, offset, origin))
        NThrowStreamFailure(TranslateText("Could not perform file seek."));
    direction_ = Direction::None;
}

int64_t NStdFileStream::GetPosition() {
    CheckInitialized();
    return NFileSystem::TellCFile(read_);
}

void NStdFileStream::Flush() {
    CheckInitialized();
    // After a read the shared handle holds read-ahead, not output; flushing it
    // is undefined and some run times drop the read-ahead and move the
    // position. The positioning call that ends a reading turn is all it needs.
    if (read_ == write_ && direction_ == Direction::Reading)
        Turn(Direction::None);
    else if (std::fflush(write_) != 0)
        // The bytes the run time still held are lost: a caller that went on would take a cut file for whole.
        Fail("Error writing to file \"{0}\". Probably disk full.", name_, NException::StreamFailure);
}

void NStdFileStream::Commit() {
    CheckInitialized();
    if (read_ == write_ && direction_ == Direction::Reading) Turn(Direction::None);
    if (!NFileSystem::SyncCFile(write_))
        Fail("Error writing to file \"{0}\". Probably disk full.", name_, NException::StreamFailure);
}

bool NStdFileStream::IsEnd() { return GetPosition() >= sizeAtOpen_; }

void NStdFileStream::Truncate() {
    const int64_t position = GetPosition();
    // End the current turn first (pending output written, read-ahead dropped)
    // so that the length is set under a handle whose position stays put.
    Turn(Direction::None);
    // A length that cannot be set would leave old bytes behind the new end.
    if (!NFileSystem::SetCFileLength(write_, position))
        Fail("Error writing to file \"{0}\". Probably disk full.", name_, NException::StreamFailure);
}

int64_t NStdFileStream::GetSize() {
    const int64_t position = GetPosition();
    NFileSystem::SeekCFile(read_, 0, 2);
    const int64_t size = NFileSystem::TellCFile(read_);
    NFileSystem::SeekCFile(read_, position, 0);
    direction_ = Direction::None;
    return size;
}

bool NStdFileStream::IsOpen() { return read_ != nullptr || write_ != nullptr; }

void NStdFileStream::Close() {
    if (read_ != nullptr) std::fclose(read_);
    if (write_ != nullptr && write_ != read_) std::fclose(write_);
    read_ = write_ = nullptr;
    direction_ = Direction::None;
}

void CopyFileToStream(const NString& path, NStream& target) {
    if (!path.IsEmpty() && !NFile::Exists(path)) return;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    unsigned char buffer[4096];
    int32_t n;
    do {
        n = file.Read(buffer, sizeof buffer);
        if (n > 0) target.Write(buffer, n);
    } while (n == static_cast<int32_t>(sizeof buffer));
    file.Close();
}
