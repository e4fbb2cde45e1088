#pragma once
// NStdFileStream: a stream over a file of the file system, on the C run
// time's buffered file handles, with 64-bit positions and sizes. Every
// settings, preset, style, image and document file is read and written
// through it.
//
// A file is opened with one handle for reading and writing; the stream owns
// it. Files are shared: other openers may read and write them too.
//
// Failures (NException, empty context):
//   open without the create bit   "File \"{0}\" could not be open. Make sure it exists."        257
//   open with the create bit      "File \"{0}\" could not be created. Make sure there is no
//                                  write-protected file already existing."                     257
//   used while not open           "File stream is not initialized."                            258
//   a write that stores nothing, a flush
//   whose buffered bytes cannot be written,
//   or a length that cannot be set "Error writing to file \"{0}\". Probably disk full."        256
//   a read error (not the end)    "Error reading from file \"{0}\"."                           256
//   a seek the run time refuses   "Could not perform file seek."                               256
// {0} is the stream's name. Bytes written before a failure stay written.
//
// A stream is used by one thread at a time.

#include <cstdint>
#include <cstdio>

#include "core/text/NString.h"
#include "streams/NStream.h"

class NStdFileStream : public NStream {
public:
    // Open flags (combined by or).
    static constexpr uint8_t OpenRead = 1;
    static constexpr uint8_t OpenWrite = 2;
    // With OpenWrite: a file of that name is deleted first (even a read-only
    // one) and a new, empty one is made.
    static constexpr uint8_t OpenCreate = 4;
    // With OpenWrite: a new, empty file is made only when no file of that
    // name exists; an existing one is left alone and the open fails. For
    // savers that must never replace a file they did not make (another
    // saver's temporary file, a file that appeared since its name was
    // chosen): with OpenCreate they would destroy its data.
    static constexpr uint8_t OpenNew = 8;

    // Not open until Open.
    NStdFileStream() noexcept = default;
    // Opens at once; a failing open throws out of the constructor.
    NStdFileStream(const NString& path, uint8_t flags);
    // Closes the file.
    ~NStdFileStream() override;

    // Closes what is open, then opens the path: OpenRead alone reads an
    // existing file; OpenWrite reads and writes an existing file from its
    // start without shortening it; OpenWrite | OpenCreate replaces the file by
    // a new one. An empty path opens the file named before. A failed open
    // leaves the stream closed, with the new name kept.
    void Open(const NString& path, uint8_t flags);

    void Write(const void* data, int32_t length) override;
    // Up to length bytes; fewer only at the end of the file.
    int32_t Read(void* buffer, int32_t length) override;
    // Origins FromStart, FromCurrent, FromEnd; positions beyond the end are allowed.
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    // Writes out what is buffered. Throws "Error writing to file \"{0}\". Probably disk full."
    // when the system refuses it, so that a caller that then closes the file knows it whole.
    void Flush() override;
    // Writes out what is buffered and waits until the system has the file's
    // data on its disk, so that a file renamed into place afterwards is whole
    // after a crash. Throws "Error writing to file \"{0}\". Probably disk full.".
    void Commit();
    // The position is at or beyond the size measured when the file was opened
    // (writing does not move that mark).
    bool IsEnd() override;
    // Cuts (or extends) the file to the current position.
    void Truncate() override;
    int64_t GetSize() override;
    // True while a handle is held; never throws.
    bool IsOpen() override;
    // Closes the handles the stream holds; never fails; again does nothing.
    virtual void Close();

protected:
    // Binds two handles the stream does not own (the console).
    NStdFileStream(std::FILE* read, std::FILE* write) noexcept : read_(read), write_(write) {}
    // "File stream is not initialized." unless a handle is held.
    void CheckInitialized() const;

    NString name_;                // the path last opened (empty until then)
    std::FILE* read_ = nullptr;   // reading, seeking, telling
    std::FILE* write_ = nullptr;  // writing, flushing, truncating
    int64_t sizeAtOpen_ = 0;

private:
    // One handle for both directions needs a positioning call between a
    // write and a read that follows it (and the other way round).
    enum class Direction : uint8_t { None, Reading, Writing };
    void Turn(Direction direction);
    Direction direction_ = Direction::None;
};

// Appends the bytes of a file to a stream. A path that names nothing is
// skipped silently; the empty path fails as an open does.
void CopyFileToStream(const NString& path, NStream& target);
