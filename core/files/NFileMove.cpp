// NFile's moves and copies of files and whole trees, built on the rename, delete and
// listing services and on the C run-time files of the platform layer: NFile lies below the
// streams library, so CopyFile cannot use NStdFileStream; it fails with the stream's messages.
// A moved directory is removed with DeleteDirectory (RemoveDirectory by its other name).

#include <atomic>
#include <cstdio>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringList.h"

namespace {

std::atomic<NFile::MoveStepHook> fileMoveStepHook{nullptr};

// The file streams' wording, so that a copy fails with the same sentences as a stream.
[[noreturn]] void FileMoveFail(const char* format, const NString& path, int32_t code) {
    NThrowFailure(code, NFormatter(TranslateText(NString(format), NString())).AddString(path).GetResult());
}

// Closes a C file on every way out of CopyFile.
struct FileMoveCFile {
    std::FILE* file = nullptr;
    FileMoveCFile() = default;
    FileMoveCFile(const FileMoveCFile&) = delete;
    FileMoveCFile& operator=(const FileMoveCFile&) = delete;
    ~FileMoveCFile() {
        if (file != nullptr) std::fclose(file);
    }
    // Closes now; false when the buffered data could not be written out.
    bool Close() noexcept {
        std::FILE* f = file;
        file = nullptr;
        return f == nullptr || std::fclose(f) == 0;
    }
};

void FileMoveCallHook(const NString& source, bool deleting) {
    if (NFile::MoveStepHook hook = fileMoveStepHook.load(std::memory_order_acquire)) hook(source, deleting);
}

// The sorted entries of one directory: sub-directories and files, bare names.
NStringList FileMoveEntries(const NString& directory) {
    NStringList entries;
    NFile::GetFileList(true, true, directory, directory, false, entries, nullptr);
    return entries;
}

}  // namespace

NFile::MoveStepHook NFile::SetMoveStepHook(MoveStepHook hook) noexcept {
    return fileMoveStepHook.exchange(hook, std::memory_order_acq_rel);
}

void NFile::CopyFile(const NString& source, const NString& destination) {
    // Deleting the destination first would destroy the very file to be copied.
    if (MakeAbsolutePath(source) == MakeAbsolutePath(destination)) return;
    FileMoveCFile in;
    in.file = NFileSystem::OpenCFile(source, "rb");
    if (in.file == nullptr)
        FileMoveFail("File \"{0}\" could not be open. Make sure it exists.", source, NException::OpenFailure);
    try {
        Delete(destination);
    } catch (const NException&) {
        // Nothing to delete, or it stays: opening tells.
    }
    FileMoveCFile out;
    out.file = NFileSystem::OpenCFile(destination, "w+b");
    if (out.file == nullptr)
        FileMoveFail("File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                     destination, NException::OpenFailure);
    unsigned char block[4096];
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, in.file);
        if (n > 0 && std::fwrite(block, 1, n, out.file) != n)
            FileMoveFail("Error writing to file \"{0}\". Probably disk full.", destination, NException::StreamFailure);
        if (n < sizeof block) {
            if (std::ferror(in.file))
                FileMoveFail("Error reading from file \"{0}\".", source, NException::StreamFailure);
            break;
        }
    }
    // Data still in the run time's buffer is written by the close: a failure there is a lost copy.
    if (!out.Close())
        FileMoveFail("Error writing to file \"{0}\". Probably disk full.", destination, NException::StreamFailure);
}

void NFile::Move(const NString& source, const NString& destination) {
    if (!IsDirectory(source)) {
        try {
            FileMoveCallHook(source, false);
            Rename(source, destination);
            return;
        } catch (const NException&) {
            // Refused by the system: copy and delete instead.
        }
        CopyFile(source, destination);
        NCatchAll("NFile::Move", [&] {
            FileMoveCallHook(source, true);
            Delete(source);
        });
        return;
    }
    CreatePath(destination);
    const NStringList entries = FileMoveEntries(source);
    for (const NString& entry : entries) Move(CombinePaths(source, entry), CombinePaths(destination, entry));
    NCatchAll("NFile::Move", [&] { DeleteDirectory(source); });
}

void NFile::Copy(const NString& source, const NString& destination) {
    if (!IsDirectory(source)) {
        CopyFile(source, destination);
        return;
    }
    CreatePath(destination);
    const NStringList entries = FileMoveEntries(source);
    for (const NString& entry : entries) Copy(CombinePaths(source, entry), CombinePaths(destination, entry));
}
