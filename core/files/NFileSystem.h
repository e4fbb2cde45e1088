#pragma once
// The operating system's side of NFile and of the file streams. One
// implementation per system: core/files/win32/NFileSystemWin32.cpp (wide Win32 calls,
// UTF-16 names) and core/files/posix/NFileSystemPosix.cpp (UTF-8 names). Everything
// above this header is portable.
//
// Paths come in the library's own form (or with '\', which both systems take
// as a separator). Calls that can fail return false (or null) and leave the
// system's error code for LastError(); callers read it at once, before any
// other call can replace it.

#include <cstdint>
#include <cstdio>

#include "core/text/NString.h"

namespace NFileSystem {

// ---- Errors ----------------------------------------------------------------

// The calling thread's last system error (GetLastError, errno).
uint32_t LastError() noexcept;
// The system's own wording of an error code, untrimmed; "No error description
// available." when the system has none.
NString ErrorText(uint32_t code);

// ---- Path forms --------------------------------------------------------------

// True when MakeAbsolutePath must not put the current directory in front:
// a drive letter and ':' on Windows, a leading separator on POSIX.
bool IsRooted(const NString& path) noexcept;
// True for the root of a volume written without its separator (C: on Windows);
// such a path counts as a directory without asking the system. Never true on
// POSIX, where the root "/" is asked like any other directory.
bool IsBareVolume(const NString& path) noexcept;
// The process's current directory as the system gives it; false on failure.
bool CurrentDirectory(NString& directory);
// Makes the directory the process's current directory; false on failure.
bool ChangeCurrentDirectory(const NString& directory);

// ---- Queries (never fail loudly) -------------------------------------------

enum class NodeKind { Missing, File, Directory };
// What the path names, links followed; a dangling link counts as a file.
NodeKind GetNodeKind(const NString& path) noexcept;
// True when the path itself is a symbolic link (a reparse point on Windows).
// Tree walks remove such an entry and never descend into it.
bool IsLink(const NString& path) noexcept;
// True when the volume holding the path answers (Windows: the drive of its
// first letter; removable drives without a medium do not). Always true on POSIX.
bool IsVolumeAvailable(const NString& path) noexcept;

// ---- System folders ------------------------------------------------------------

// The folder of a system path kind (0..15, NFile::GetSystemPath) before the
// common rules (absolute form, "Orvendel" for kinds 0 and 1) are applied; kind 2
// is already the folder above the user's documents. Kind 15 gives false when
// the system names no temporary folder.
bool SystemFolder(int32_t kind, NString& folder);

// The roots of the machine's volumes in the system's order ("C:\" ...; "/" on
// POSIX), at most 26; returns the count.
int32_t VolumeRoots(NString (&roots)[26]) noexcept;

// ---- Directory reading ---------------------------------------------------------

struct DirectoryReader;  // the system's search state
// Starts reading a directory; null when it cannot be read (the reading is then
// empty). Every name is returned, "." and ".." included.
DirectoryReader* OpenDirectory(const NString& directory);
// The next entry; false when none is left. A link to a directory reads as a directory.
bool ReadDirectory(DirectoryReader* reader, NString& name, bool& isDirectory);
void CloseDirectory(DirectoryReader* reader) noexcept;

// ---- Changes -----------------------------------------------------------------------

// One directory whose parent exists.
bool MakeDirectory(const NString& path);
// Renames or moves a file or directory; fails when the new path exists.
bool MovePath(const NString& from, const NString& to);
// Renames a file over an existing one in one step (POSIX rename, Win32
// MoveFileExW replacing and writing through): a reader sees the old file or
// the new one, never a mixture. Both paths lie in one folder.
bool ReplacePath(const NString& from, const NString& to);
// Deletes a file, read-only or not.
bool RemoveFile(const NString& path);
// Removes an empty directory, or a link to a directory (the link only).
bool RemoveEmptyDirectory(const NString& path);

// ---- Starting programs -------------------------------------------------------------

// Starts the program file (searched on PATH when it holds no separator) with
// the arguments passed one by one, never through a command interpreter, in
// the working directory when one is given (the caller's own current directory
// is left alone). With wait, exitCode receives the program's exit code. False
// when no program could be started (a document, an address, a missing file).
bool StartProgram(const NString& file, const NString* arguments, int32_t count, const NString& directory, bool wait,
                  int32_t& exitCode);
// Hands a document, folder or address to the desktop's opener ("open").
// Arguments are passed as a list as above. With wait, exitCode receives the
// exit code of the process the opener started (0 when it names none).
bool ShellOpen(const NString& target, const NString* arguments, int32_t count, const NString& directory, bool wait,
               int32_t& exitCode);

// ---- C run-time files -----------------------------------------------------------------

// Opens a C run-time file from a path with a mode ("rb", "r+b", "w+b"),
// shared with other openers for reading and writing; null on failure.
std::FILE* OpenCFile(const NString& path, const char* mode);
// Creates a new file for reading and writing ("w+b"), shared as above; null
// (with the system's "exists" error) when a file of that name is already there.
std::FILE* CreateNewCFile(const NString& path);
// Writes out the run time's buffered output and waits until the system has
// the file's data on its disk.
bool SyncCFile(std::FILE* file) noexcept;
// 64-bit seek (origins 0, 1, 2) and tell (-1 on failure).
bool SeekCFile(std::FILE* file, int64_t offset, int origin) noexcept;
int64_t TellCFile(std::FILE* file) noexcept;
// Sets the length of the file behind the handle (buffered output flushed first);
// the position is not moved.
bool SetCFileLength(std::FILE* file, int64_t length) noexcept;
// Writes a text to a console handle with the run time's wide-string output
// (Windows) or as UTF-8 (POSIX).
void WriteConsoleText(std::FILE* file, const NString& text);

// ---- Loadable modules ---------------------------------------------------------------

// Loads a shared library (a DLL, a shared object) with its dependencies resolved at once;
// null on failure (LibraryErrorText tells why).
void* OpenLibrary(const NString& path);
// The address of an exported name, or null.
void* LibrarySymbol(void* library, const char* name) noexcept;
// Unloads a library OpenLibrary gave (null: nothing).
void CloseLibrary(void* library) noexcept;
// Why the last OpenLibrary or LibrarySymbol of this thread failed, in the system's words.
NString LibraryErrorText();
// The handle of the loaded module that holds the given code or data address, or null. The
// handle is not counted: it stays valid while the module stays loaded.
void* ModuleOfAddress(const void* address) noexcept;
// The file path of a loaded module (null: the main program); empty when the system cannot tell.
NString ModuleFileName(void* module);

}  // namespace NFileSystem
