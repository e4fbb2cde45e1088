// Win32 side of the file services: wide (UTF-16) calls throughout.

#include "core/files/NFileSystem.h"

#include "core/files/NFileExecute.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <cwchar>
#include <memory>
#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units here");

namespace NFileSystem {
namespace {

std::wstring Wide(const NString& text) {
    std::wstring out;
    const int32_t n = text.Length();
    out.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = static_cast<wchar_t>(text.CharAt(i));
    return out;
}

NString FromWide(const wchar_t* text, size_t length) {
    return NString(reinterpret_cast<const char16_t*>(text), static_cast<int32_t>(length));
}

NString FromWide(const wchar_t* text) { return FromWide(text, std::wcslen(text)); }

// Shell folder ids of the system path kinds 0..14 (kind 15 is the temporary folder).
constexpr int ShellFolderIds[15] = {
    35,  // CSIDL_COMMON_APPDATA
    26,  // CSIDL_APPDATA
    5,   // CSIDL_PERSONAL (its parent is returned)
    46,  // CSIDL_COMMON_DOCUMENTS
    5,   // CSIDL_PERSONAL
    38,  // CSIDL_PROGRAM_FILES
    43,  // CSIDL_PROGRAM_FILES_COMMON
    22,  // CSIDL_COMMON_STARTMENU
    11,  // CSIDL_STARTMENU
    23,  // CSIDL_COMMON_PROGRAMS
    2,   // CSIDL_PROGRAMS
    25,  // CSIDL_COMMON_DESKTOPDIRECTORY
    16,  // CSIDL_DESKTOPDIRECTORY
    36,  // CSIDL_WINDOWS
    20,  // CSIDL_FONTS
};

// Runs a call that may touch a removable drive without the system's
// "insert a disk" dialog.
template <class F>
auto WithoutErrorDialogs(F&& f) {
    DWORD old = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old);
    auto result = f();
    DWORD keep = GetLastError();
    SetThreadErrorMode(old, nullptr);
    SetLastError(keep);
    return result;
}

}  // namespace

// ---- Errors ----------------------------------------------------------------------------------

uint32_t LastError() noexcept { return GetLastError(); }

NString ErrorText(uint32_t code) {
    wchar_t* buffer = nullptr;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
                       nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n == 0 || buffer == nullptr) {
        if (buffer != nullptr) LocalFree(buffer);
        return NString("No error description available.");
    }
    NString text = FromWide(buffer, n);
    LocalFree(buffer);
    return text;
}

// ---- Path forms -----------------------------------------------------------------------------

bool IsRooted(const NString& path) noexcept { return path.Length() >= 2 && path.CharAt(1) == u':'; }

bool IsBareVolume(const NString& path) noexcept { return path.Length() == 2 && path.CharAt(1) == u':'; }

bool CurrentDirectory(NString& directory) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return false;
        if (n < buffer.size()) {
            directory = FromWide(buffer.data(), n);
            return true;
        }
        buffer.resize(n);  // n counts the terminator when the buffer was too small
    }
}

bool ChangeCurrentDirectory(const NString& directory) { return SetCurrentDirectoryW(Wide(directory).c_str()) != 0; }

// ---- Queries --------------------------------------------------------------------------------

NodeKind GetNodeKind(const NString& path) noexcept {
    try {
        DWORD a = GetFileAttributesW(Wide(path).c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return NodeKind::Missing;
        return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NodeKind::Directory : NodeKind::File;
    } catch (...) {
        return NodeKind::Missing;
    }
}

bool IsLink(const NString& path) noexcept {
    try {
        DWORD a = GetFileAttributesW(Wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    } catch (...) {
        return false;
    }
}

bool IsVolumeAvailable(const NString& path) noexcept {
    if (path.IsEmpty()) return true;
    const wchar_t root[4] = {static_cast<wchar_t>(path.CharAt(0)), L':', L'\\', 0};
    DWORD flags = 0;
    return WithoutErrorDialogs(
        [&] { return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0; });
}

// ---- System folders ---------------------------------------------------------------------------

bool SystemFolder(int32_t kind, NString& folder) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (kind == 15) {
        DWORD n = GetTempPathW(MAX_PATH, buffer);
        if (n == 0 || n > MAX_PATH) return false;
        folder = FromWide(buffer, n);
        return true;
    }
    if (kind < 0 || kind > 14) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HRESULT hr = SHGetFolderPathW(nullptr, ShellFolderIds[kind], nullptr, 0 /* current path */, buffer);
    if (FAILED(hr)) {
        SetLastError(HRESULT_CODE(hr) != 0 ? static_cast<DWORD>(HRESULT_CODE(hr)) : ERROR_PATH_NOT_FOUND);
        return false;
    }
    size_t length = std::wcslen(buffer);
    if (kind == 2) {
        // The folder above the user's documents. Documents at a drive's root (D:\) give the drive: the
        // directory part of "D:" would be the empty text, which callers would complete with the current
        // directory.
        while (length > 0 && buffer[length - 1] != L'\\' && buffer[length - 1] != L'/') --length;
        if (length > 0) --length;
    }
    folder = FromWide(buffer, length);
    return true;
}

int32_t VolumeRoots(NString (&roots)[26]) noexcept {
    wchar_t buffer[1024] = {};
    DWORD n = GetLogicalDriveStringsW(1023, buffer);
    if (n == 0 || n > 1023) return 0;
    int32_t count = 0;
    try {
        for (const wchar_t* p = buffer; *p != 0 && count < 26; p += std::wcslen(p) + 1) roots[count++] = FromWide(p);
    } catch (...) {
    }
    return count;
}

// ---- Directory reading --------------------------------------------------------------------------

struct DirectoryReader {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW record{};
    bool pending = true;  // the record holds an entry not yet returned
};

DirectoryReader* OpenDirectory(const NString& directory) {
    std::wstring pattern = Wide(directory);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
    pattern += L'*';
    auto reader = std::make_unique<DirectoryReader>();
    reader->search = FindFirstFileW(pattern.c_str(), &reader->record);
    if (reader->search == INVALID_HANDLE_VALUE) return nullptr;
    return reader.release();
}

bool ReadDirectory(DirectoryReader* reader, NString& name, bool& isDirectory) {
    if (reader == nullptr) return false;
    if (!reader->pending && !FindNextFileW(reader->search, &reader->record)) return false;
    reader->pending = false;
    name = FromWide(reader->record.cFileName);
    isDirectory = (reader->record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

void CloseDirectory(DirectoryReader* reader) noexcept {
    if (reader == nullptr) return;
    FindClose(reader->search);
    delete reader;
}

// ---- Changes --------------------------------------------------------------------------------------

bool MakeDirectory(const NString& path) { return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

bool MovePath(const NString& from, const NString& to) { return MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != 0; }

bool ReplacePath(const NString& from, const NString& to) {
    const std::wstring a = Wide(from), b = Wide(to);
    // A reader that has the target open without sharing deletion holds the
    // replacement off for a moment; other failures are final.
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 100) return false;
        Sleep(10);
        SetLastError(error);
    }
}

bool RemoveFile(const NString& path) {
    std::wstring p = Wide(path);
    // Clears read-only, hidden and system, so that any file can go; a failure
    // here shows in the deletion itself.
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(p.c_str()) != 0;
}

bool RemoveEmptyDirectory(const NString& path) { return RemoveDirectoryW(Wide(path).c_str()) != 0; }

// ---- Starting programs -----------------------------------------------------------------------------

bool StartProgram(const NString& file, const NString* arguments, int32_t count, const NString& directory, bool wait,
                  int32_t& exitCode) {
    if (file.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    for (int32_t i = 0; i < file.Length(); ++i) {
        if (file.CharAt(i) == u'"') {  // no file name holds one; it would end the quoted program
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    }
    std::wstring dir = Wide(directory);
    NString program = file;
    bool found = false;  // program is a path to an existing file
    const bool relative = !IsRooted(file) && file.CharAt(0) != u'/' && file.CharAt(0) != u'\\';
    if (!dir.empty() && relative) {
        // A relative program is looked for in the working directory first, as
        // if the caller had gone there to start it.
        for (const char* extension : {"", ".exe"}) {
            NString candidate = directory + NString("/") + file + NString(extension);
            DWORD a = GetFileAttributesW(Wide(candidate).c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                program = candidate;
                found = true;
                break;
            }
        }
    }
    std::wstring application;
    std::wstring commandLine;
    if (NFileExecute::IsBatchFile(program)) {
        // Left to itself the system would hand a batch file to the command
        // interpreter with the arguments open to its metacharacters; the
        // interpreter is started here instead, on a command line that keeps
        // the arguments as they are (or the start is refused).
        if (!found) {
            // Where the system would have looked for it; the interpreter
            // started on a missing file would succeed and only complain.
            wchar_t path[MAX_PATH] = {};
            DWORD n = SearchPathW(nullptr, Wide(file).c_str(), nullptr, MAX_PATH, path, nullptr);
            if (n == 0 || n >= MAX_PATH) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return false;
            }
            program = FromWide(path, n);
        }
        NString line;
        if (!NFileExecute::WindowsBatchCommandLine(program, arguments, count, line)) {
            SetLastError(ERROR_BAD_ARGUMENTS);
            return false;
        }
        wchar_t system[MAX_PATH] = {};
        UINT n = GetSystemDirectoryW(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return false;
        application = std::wstring(system, n) + L"\\cmd.exe";
        commandLine = Wide(line);
    } else {
        commandLine = Wide(NFileExecute::WindowsCommandLine(program, arguments, count));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Without an application name the system finds the program from the
    // quoted first word (with ".exe" added, and the usual search including PATH).
    if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), commandLine.data(), nullptr, nullptr,
                        FALSE, CREATE_UNICODE_ENVIRONMENT, nullptr, dir.empty() ? nullptr : dir.c_str(), &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    exitCode = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) exitCode = static_cast<int32_t>(code);
    }
    CloseHandle(process.hProcess);
    return true;
}

bool ShellOpen(const NString& target, const NString* arguments, int32_t count, const NString& directory, bool wait,
               int32_t& exitCode) {
    // Arguments for a batch file that StartProgram refused (or could not
    // place): the shell would hand them to the command interpreter unguarded.
    // The error StartProgram left stays. (Addresses come without arguments.)
    if (count > 0 && NFileExecute::IsBatchFile(target)) return false;
    std::wstring file = Wide(target);
    std::wstring parameters = Wide(NFileExecute::WindowsArguments(arguments, count));
    std::wstring dir = Wide(directory);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = dir.empty() ? nullptr : dir.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    exitCode = 0;
    if (info.hProcess != nullptr) {
        if (wait) {
            WaitForSingleObject(info.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess(info.hProcess, &code)) exitCode = static_cast<int32_t>(code);
        }
        CloseHandle(info.hProcess);
    }
    return true;
}

// ---- C run-time files ------------------------------------------------------------------------------

std::FILE* OpenCFile(const NString& path, const char* mode) {
    wchar_t wideMode[8] = {};
    for (size_t i = 0; i < 7 && mode[i] != 0; ++i) wideMode[i] = static_cast<wchar_t>(mode[i]);
    return _wfsopen(Wide(path).c_str(), wideMode, _SH_DENYNO);
}

std::FILE* CreateNewCFile(const NString& path) {
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) {
        _close(fd);  // closes the handle too
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return file;
}

bool SyncCFile(std::FILE* file) noexcept {
    if (std::fflush(file) != 0) return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return h != INVALID_HANDLE_VALUE && FlushFileBuffers(h) != 0;
}

bool SeekCFile(std::FILE* file, int64_t offset, int origin) noexcept {
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: return false;
    }
    return _fseeki64(file, offset, whence) == 0;
}

int64_t TellCFile(std::FILE* file) noexcept { return _ftelli64(file); }

bool SetCFileLength(std::FILE* file, int64_t length) noexcept {
    if (std::fflush(file) != 0) return false;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (h == INVALID_HANDLE_VALUE) return false;
    // Sets the end directly, without the run time writing zeros up to it.
    FILE_END_OF_FILE_INFO info{};
    info.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(h, FileEndOfFileInfo, &info, sizeof info) != 0;
}

void WriteConsoleText(std::FILE* file, const NString& text) { std::fputws(Wide(text).c_str(), file); }

// ---- Loadable modules ----------------------------------------------------------------

void* OpenLibrary(const NString& path) {
    return WithoutErrorDialogs([&] { return static_cast<void*>(LoadLibraryW(Wide(path).c_str())); });
}

void* LibrarySymbol(void* library, const char* name) noexcept {
    if (library == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) noexcept {
    if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

NString LibraryErrorText() { return ErrorText(GetLastError()); }

void* ModuleOfAddress(const void* address) noexcept {
    HMODULE module = nullptr;
    if (address == nullptr ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return nullptr;
    return module;
}

NString ModuleFileName(void* module) {
    // The library's paths are at most 520 units long.
    wchar_t buffer[520];
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), buffer, 520);
    return n > 0 && n < 520 ? FromWide(buffer, n) : NString();
}

}  // namespace NFileSystem
