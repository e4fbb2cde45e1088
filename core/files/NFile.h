#pragma once
// NFile: the library's static file and path services (no instances).
//
// The library's own path form: the root first (a drive and ':' on Windows,
// as in C:; '/' on POSIX), components separated by '/', no trailing '/' (the
// POSIX root "/" alone keeps its one). MakeAbsolutePath produces it. The
// splitting operations accept '\' as well as '/', on both systems; '\' in a
// file name is therefore not supported on POSIX.
//
// The file-system operations throw NException (empty context, code 0) with a
// sentence naming the path, followed by a space and the system's own wording
// of the error (SystemErrorText) when it has one. The existence tests never
// throw. Nothing here keeps state or takes a lock: any thread may call.
//
// Note for code that includes <windows.h>: its macros GetCurrentDirectory and
// SetCurrentDirectory rename NFile::GetCurrentDirectory and
// NFile::SetCurrentDirectory in that file.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"

namespace NFileSystem {
struct DirectoryReader;
}

// One group of an extension filter. The extensions are without '.', sorted
// with NStringList::Sort; an empty list accepts every file. The name is for
// file dialogs and plays no part here. Its destructor clears the list, then
// drops the name (also known as DestroyStringListMember).
// Also known as NFileDialog::Filter.
struct NFileFilter {
    NString name;            // also known as Name
    NStringList extensions;  // also known as Extensions
};
// An extension filter: a file is accepted when any group accepts it.
using NFileFilterList = NList<NFileFilter>;
// The number of extensions over every group of a filter; 0 for null. A
// filter of exactly one extension lets file lists show and take names
// without it.
int32_t CountFilterExtensions(const NFileFilterList* filter) noexcept;
// The first extension of the first group that has one; empty when none does
// (or for null).
NString GetFirstFilterExtension(const NFileFilterList* filter);

class NFile {
public:
    NFile() = delete;

    // ---- Paths (text only; the argument is never changed) -------------------------

    // The text before the last '\'; when there is none, before the last '/';
    // empty when there is neither. A '\' wins over a later '/': a/b\c/d -> a/b.
    static NString GetDirectory(const NString& path);
    // The text after that separator; the whole path when there is none.
    static NString GetFileName(const NString& path);
    // The file name cut before its last '.' (all of it when it holds none).
    static NString GetFileNameWithoutExtension(const NString& path);
    // The text after the last '.' of the file name; empty when it holds none.
    static NString GetExtension(const NString& path);
    // The path without its extension and the '.' before it (unchanged when
    // the extension is empty).
    static NString RemoveExtension(const NString& path);
    // The path with its extension (given without '.') replaced or added:
    // a/b.txt -> a/b.xml, a.d/b -> a.d/b.xml.
    static NString SetExtension(const NString& path, const NString& extension);
    // CombinePaths(GetDirectory(path), name).
    static NString ReplaceFileName(const NString& path, const NString& name);
    // The path in the library's own form: a path without a root gets the
    // current directory and '/' in front; every '\' becomes '/'; one trailing
    // '/' is removed. Nothing else is normalised ("." and ".." stay). The
    // empty path stays empty.
    static NString MakeAbsolutePath(const NString& path);
    // The process's current directory in the library's own form.
    static NString GetCurrentDirectory();
    // Makes the path the process's current directory; a failure is not
    // reported (the directory then stays as it was).
    static void SetCurrentDirectory(const NString& path) noexcept;
    // The path relative to the base directory, both in the library's own form,
    // components compared without regard to case: C:/a/b/c against C:/a/x gives
    // ../b/c. Equal paths give the empty text; paths with no leading component
    // in common (other drives) give the path unchanged.
    static NString GetRelativePath(const NString& path, const NString& base);

    // ---- Existence tests (never throw) -------------------------------------------------

    // An existing file or directory; true for the empty path.
    static bool Exists(const NString& path) noexcept;
    // An existing directory; true for the empty path and for a bare drive (C:).
    static bool IsDirectory(const NString& path) noexcept;
    // As IsDirectory, but false when the volume of the path does not answer
    // (absent drive, removable drive without a medium); true for the empty path.
    // With the empty path refused, also known as NFile::IsAccessibleDirectory.
    static bool IsAvailableDirectory(const NString& path) noexcept;

    // ---- System folders and drives --------------------------------------------------------

    static constexpr int32_t SystemPathKindCount = 16;
    // The names of the system path kinds, in kind order: "data", "userdata", ...
    static const char* const SystemPathNames[SystemPathKindCount];
    // The folder of a system path kind (0 to 15) in the library's own form; not
    // created here. Kinds 0 and 1 end with the component "Orvendel". Throws
    // "Could not retrieve system path." (also for a kind outside 0 to 15).
    static NString GetSystemPath(int32_t kind);
    // A hook asked before the system for each kind GetSystemPath looks up; false makes that kind fail as on
    // a system without the folder. Null: none. Returns the previous hook. Tests only; not for concurrent
    // switching.
    using SystemPathHook = bool (*)(int32_t kind);
    static SystemPathHook SetSystemPathHook(SystemPathHook hook) noexcept;
    // Appends every drive (C:, D: ...; "/" on POSIX). Never throws.
    static void GetLogicalDrives(NStringList& list);

    // ---- Directory reading ------------------------------------------------------------------

    struct NFileEntry {
        NString name;  // the bare name, or a drive such as C:
        bool isDirectory = false;
    };

    // Reads one directory (or, for the empty path with directories asked for,
    // the drives). "." and ".." are never listed; every other name is, also
    // one that begins with '.'. A directory that cannot be searched reads as
    // empty. Used on the stack; never copied.
    class NFileFinder {
    public:
        // Throws "Could not access path \"{0}\" to get file list." when the
        // directory is not an available directory.
        NFileFinder(const NString& directory, bool listDirectories, bool listFiles, const NFileFilterList* filter);
        ~NFileFinder();
        NFileFinder(const NFileFinder&) = delete;
        NFileFinder& operator=(const NFileFinder&) = delete;

        // Fills the next accepted entry; false when none is left.
        bool Next(NFileEntry& entry);

    private:
        NString directory_;
        bool listDirectories_;
        bool listFiles_;
        const NFileFilterList* filter_;
        NFileSystem::DirectoryReader* search_ = nullptr;  // null when no search is open
        NString drives_[26];
        int32_t driveCount_ = 0;
        int32_t driveCursor_ = -1;  // -1 when not listing drives
    };

    // True when the file name passes the filter (a null filter passes all):
    // some group has no extensions, or holds the name's extension (compared
    // without regard to case).
    static bool MatchesFilter(const NString& name, const NFileFilterList* filter);

    // Appends the matching entries below path. Names are absolute when base is
    // empty, else relative to base (bare names when base is the path itself).
    // With recursive, sub-directories are walked depth first (a directory
    // before its contents) and nothing is sorted; otherwise the whole list is
    // sorted afterwards. A file path adds itself when it matches; a missing
    // path adds nothing. The empty path with directories asked for lists the drives.
    static void GetFileList(bool listDirectories, bool listFiles, const NString& base, const NString& path,
                            bool recursive, NStringList& list, const NFileFilterList* filter);

    // ---- Changes ----------------------------------------------------------------------------------

    // Creates every missing directory of a path in the library's own form
    // (only '/' separates levels). Levels made before a failure stay.
    // Throws "Could not create path \"{0}\"." with the failing level.
    static void CreatePath(const NString& path);
    // Creates one directory whose parent exists (nothing when it exists).
    static void CreateDirectoryLevel(const NString& path);
    // Renames or moves a file or directory; nothing when the two texts are the
    // same (unit for unit). Fails when the new path exists.
    // Throws "Could not rename file \"{0}\" to \"{1}\".".
    static void Rename(const NString& oldPath, const NString& newPath);
    // Moves a file of the same folder over the target in one step, replacing
    // it: a reader of the target finds the old file or the new one, never a
    // mixture, even when the process dies in between. Throws as Rename.
    static void Replace(const NString& source, const NString& target);
    // Deletes a file, even a read-only one. Throws "Could not delete file \"{0}\".".
    static void Delete(const NString& path);
    // Removes an empty directory (or a link to one). Throws
    // "Could not remove directory \"{0}\".".
    // Also known as NFile::RemoveDirectory.
    static void DeleteDirectory(const NString& path);

    // An action on one entry of a tree.
    using TreeAction = void (*)(const NString& path, int64_t context, bool isDirectory);
    // Calls the action for every file and directory below path, each directory
    // after its contents, and last for path itself unless contentsOnly. A path
    // that is not a directory is handed to the action alone. Links met inside
    // the tree are handed to the action as they are, never followed. An
    // exception from the action stops the walk where it is.
    // Also known as NFile::ForEachFileRecursive.
    static void ForEachInTree(const NString& path, TreeAction action, int64_t context, bool contentsOnly);
    // The action that deletes a tree: DeleteDirectory for a directory, else Delete.
    //   NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
    static void DeleteTreeEntry(const NString& path, int64_t context, bool isDirectory);

    // ---- Moving and copying trees ------------------------------------------------------------------
    // Both paths are full paths; the destination is the new path of the item itself.

    // Moves a file, or a directory with everything below it (entries in NStringList::Sort
    // order). A file whose system rename is refused (destination exists, other volume, in
    // use) is copied with CopyFile and its source deleted; a source that cannot be deleted
    // afterwards, or a directory that cannot be removed once emptied, stays where it is
    // (NException silently, another failure reported as "SYSTEM EXCEPTION! NFile::Move").
    // Any other failure reaches the caller and leaves the entries not yet moved in place.
    static void Move(const NString& source, const NString& destination);
    // Copies a file, or a directory tree merged into the destination (files of the same
    // names replaced). The first failure ends the copy; what was copied stays.
    static void Copy(const NString& source, const NString& destination);
    // Copies one file's bytes into a new file at destination (an existing one is deleted
    // first); no times or attributes. Throws the file streams' messages: "File \"{0}\" could
    // not be open. Make sure it exists.", "File \"{0}\" could not be created. Make sure there
    // is no write-protected file already existing.", "Error reading from file \"{0}\".",
    // "Error writing to file \"{0}\". Probably disk full.".
    static void CopyFile(const NString& source, const NString& destination);

    // Test seam: called by Move before each system rename (deleting false) and before each
    // delete of a copied source (deleting true), with the source path. A hook that throws
    // NException makes that step fail as a refusing system would. Null: none. Returns the
    // previous hook. Tests only; not for concurrent switching.
    using MoveStepHook = void (*)(const NString& source, bool deleting);
    static MoveStepHook SetMoveStepHook(MoveStepHook hook) noexcept;

    // ---- Starting programs and documents ---------------------------------------------------------

    // Starts a program (searched on PATH), passing the arguments one by one
    // with no command interpreter in between, in the working directory when one
    // is given (the caller's current directory is not changed: changing the
    // process's would change how MakeAbsolutePath completes relative paths in
    // every thread, and inside a plug-in the host's own). When that is
    // not possible (a document, a folder), hands the file to the desktop's
    // opener. With wait, returns the exit code of what was started; otherwise 0.
    // Throws "Could not execute file \"{0}\"." when neither works.
    static int32_t Execute(const NString& file, const NStringList* arguments, const NString& directory, bool wait);
    // Opens an http or https address in the browser (an address without ':'
    // gets "http://" in front). Any other address is refused. Never fails to
    // the caller; nothing happens for the empty address.
    static void ExecuteWWW(const NString& address) noexcept;
    // Opens the mail client with a new message to the address, with the
    // subject when it is not empty. Never fails to the caller.
    static void ExecuteMail(const NString& address, const NString& subject) noexcept;
};

// The text of the calling thread's last system error, untrimmed; "No error
// description available." when the system has none.
NString SystemErrorText();
