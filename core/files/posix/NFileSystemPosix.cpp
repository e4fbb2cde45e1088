// POSIX side of the file services: UTF-8 names, XDG folders, posix_spawn.
//
// Names are converted between UTF-16 and UTF-8 losslessly: a byte of a name
// that is not valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF and goes
// back to the same byte, so every name a directory listing returns can be
// opened, renamed and deleted again. '\' is taken as a separator, as on Windows.

#include "core/files/NFileSystem.h"
#include "core/text/NUnicode.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

extern char** environ;

static_assert(sizeof(off_t) == 8, "64-bit file offsets are required");

namespace NFileSystem {
namespace {

// ---- UTF-16 <-> UTF-8 ----------------------------------------------------------

// UTF-8 form of a name (the file-name form of core/text/NUnicode.h). With
// separators set, '\' becomes '/'.
std::string ToUTF8(const NString& text, bool separators) {
    const int32_t n = text.Length();
    std::string out(3 * static_cast<size_t>(n), '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    int32_t written;
    if (text.IsLiteral()) {
        written = NUnicode::EncodeUTF8(text.LiteralText(), n, bytes);
    } else {
        written = NUnicode::EncodeUTF8(text.Text16(), n, bytes, NUnicode::Form::FileName);
    }
    out.resize(static_cast<size_t>(written));
    // '\' is never part of a longer sequence, nor an escaped byte.
    if (separators) {
        for (char& c : out)
            if (c == '\\') c = '/';
    }
    return out;
}

std::string NativePath(const NString& path) { return ToUTF8(path, true); }

// Decodes a name; each byte of an invalid sequence becomes U+DC00 + byte.
NString FromUTF8(const char* s, size_t n) {
    std::u16string out(n, u'\0');
    int32_t written = NUnicode::DecodeUTF8(reinterpret_cast<const uint8_t*>(s), static_cast<int32_t>(n), out.data(),
                                           NUnicode::Form::FileName);
    return NString(out.data(), written);
}

NString FromUTF8(const std::string& s) { return FromUTF8(s.data(), s.size()); }

// ---- Environment and XDG folders ---------------------------------------------------

// An environment variable holding an absolute path; empty otherwise (the
// XDG rules ignore relative values).
std::string AbsoluteFromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return std::string();
    return v;
}

std::string HomeDirectory() {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd record{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

std::string DataHome(const std::string& home) {
    std::string d = AbsoluteFromEnvironment("XDG_DATA_HOME");
    return d.empty() ? home + "/.local/share" : d;
}

std::string ConfigHome(const std::string& home) {
    std::string d = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    return d.empty() ? home + "/.config" : d;
}

// The absolute entries of $XDG_DATA_DIRS, in order (the default when none).
template <class F>
void ForEachDataDir(F&& f) {
    const char* v = std::getenv("XDG_DATA_DIRS");
    std::string list = (v != nullptr && v[0] != 0) ? v : "/usr/local/share/:/usr/share/";
    bool any = false;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
        if (!entry.empty() && entry[0] == '/') {
            any = true;
            if (f(entry)) return;
        }
        start = end + 1;
    }
    if (!any) f(std::string("/usr/local/share"));
}

std::string FirstDataDir() {
    std::string first;
    ForEachDataDir([&](const std::string& d) {
        first = d;
        return true;
    });
    return first;
}

bool IsDirectoryNative(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of the user's "user-dirs.dirs" (XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR):
// lines of the form NAME="$HOME/rest" or NAME="/absolute". Empty when absent.
std::string UserDir(const std::string& home, const char* name) {
    std::string file = ConfigHome(home) + "/user-dirs.dirs";
    std::FILE* f = std::fopen(file.c_str(), "rbe");
    if (f == nullptr) return std::string();
    std::string result;
    char line[4096];
    const size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (std::strncmp(p, name, nameLength) != 0 || p[nameLength] != '=') continue;
        p += nameLength + 1;
        if (*p != '"') continue;
        ++p;
        std::string value;
        if (std::strncmp(p, "$HOME", 5) == 0 && (p[5] == '/' || p[5] == '"')) {
            value = home;
            p += 5;
        } else if (*p != '/') {
            continue;  // only these two forms are allowed
        }
        for (; *p != 0 && *p != '"' && *p != '\n'; ++p) {
            if (*p == '\\' && p[1] != 0) ++p;
            value += *p;
        }
        if (*p != '"') continue;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        result = value;  // the last definition wins, as in a shell
    }
    std::fclose(f);
    return result;
}

// The user data folder of the library (kind 1), for the kinds that have no
// counterpart here.
std::string LibraryDataHome(const std::string& home) { return DataHome(home) + "/Orvendel"; }

// ---- Spawning ----------------------------------------------------------------------------

// Reaps a child that nobody waits for, so that it leaves no zombie behind.
void ReapInBackground(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the child stays a zombie until the process ends.
    }
}

int32_t ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// posix_spawnp of argv[0] with argv; false with errno set when it cannot start.
bool Spawn(const std::string* argv, size_t count, const NString& directory, bool wait, int32_t& exitCode) {
    std::string dir = directory.IsEmpty() ? std::string() : NativePath(directory);
    auto pointers = std::make_unique<char*[]>(count + 1);
    for (size_t i = 0; i < count; ++i) pointers[i] = const_cast<char*>(argv[i].c_str());
    pointers[count] = nullptr;

    posix_spawn_file_actions_t actions;
    if (int e = posix_spawn_file_actions_init(&actions); e != 0) {
        errno = e;
        return false;
    }
    int error = 0;
    if (!dir.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    if (error == 0) error = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.get(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return false;
    }
    exitCode = 0;
    if (!wait) {
        ReapInBackground(pid);
        return true;
    }
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (r == pid) exitCode = ExitCodeOf(status);
    return true;
}

// True when the text begins with a URI scheme ("name:" with a name of two or
// more characters, so that no drive letter passes for one).
bool HasScheme(const std::string& s) {
    size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

}  // namespace

// ---- Errors --------------------------------------------------------------------------------

uint32_t LastError() noexcept { return static_cast<uint32_t>(errno); }

NString ErrorText(uint32_t code) {
    char buffer[512];
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (text == nullptr || text[0] == 0) return NString("No error description available.");
    return FromUTF8(text, std::strlen(text));
}

// ---- Path forms ----------------------------------------------------------------------------

bool IsRooted(const NString& path) noexcept {
    return path.Length() > 0 && (path.CharAt(0) == u'/' || path.CharAt(0) == u'\\');
}

bool IsBareVolume(const NString&) noexcept { return false; }

bool CurrentDirectory(NString& directory) {
    std::string buffer(4096, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return false;
        buffer.resize(buffer.size() * 2);
    }
    directory = FromUTF8(buffer.c_str(), std::strlen(buffer.c_str()));
    return true;
}

bool ChangeCurrentDirectory(const NString& directory) { return chdir(NativePath(directory).c_str()) == 0; }

// ---- Queries -------------------------------------------------------------------------------

NodeKind GetNodeKind(const NString& path) noexcept {
    try {
        std::string p = NativePath(path);
        struct stat st {};
        if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? NodeKind::Directory : NodeKind::File;
        if (lstat(p.c_str(), &st) == 0) return NodeKind::File;  // a dangling link
    } catch (...) {
    }
    return NodeKind::Missing;
}

bool IsLink(const NString& path) noexcept {
    try {
        struct stat st {};
        return lstat(NativePath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    } catch (...) {
        return false;
    }
}

bool IsVolumeAvailable(const NString&) noexcept { return true; }

// ---- System folders ------------------------------------------------------------------------
// (the mapping is described in docs/libraries/core.md, "File services on Linux")

bool SystemFolder(int32_t kind, NString& folder) {
    if (kind == 15) {
        std::string t = AbsoluteFromEnvironment("TMPDIR");
        folder = FromUTF8(t.empty() ? std::string("/tmp") : t);
        return true;
    }
    const std::string home = HomeDirectory();
    if (home.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string result;
    switch (kind) {
    case 0: result = FirstDataDir(); break;
    case 1: result = DataHome(home); break;
    case 2: result = home; break;
    case 3: errno = ENOENT; return false;  // no shared documents: the user's documents serve
    case 4:
        result = UserDir(home, "XDG_DOCUMENTS_DIR");
        if (result.empty()) result = home;
        break;
    case 7:
    case 9: result = FirstDataDir() + "/applications"; break;
    case 8:
    case 10: result = DataHome(home) + "/applications"; break;
    case 12:
        result = UserDir(home, "XDG_DESKTOP_DIR");
        if (result.empty()) result = home + "/Desktop";
        break;
    case 14:
        ForEachDataDir([&](const std::string& d) {
            if (!IsDirectoryNative(d + "/fonts")) return false;
            result = d + "/fonts";
            return true;
        });
        if (result.empty()) result = "/usr/share/fonts";
        break;
    case 5: result = LibraryDataHome(home) + "/programfiles"; break;
    case 6: result = LibraryDataHome(home) + "/components"; break;
    case 11: result = LibraryDataHome(home) + "/desktop"; break;
    case 13: result = LibraryDataHome(home) + "/system"; break;
    default: errno = EINVAL; return false;
    }
    folder = FromUTF8(result);
    return true;
}

int32_t VolumeRoots(NString (&roots)[26]) noexcept {
    roots[0] = "/";
    return 1;
}

// ---- Directory reading -------------------------------------------------------------------------

struct DirectoryReader {
    DIR* dir = nullptr;
    std::string path;  // with a trailing '/'
};

DirectoryReader* OpenDirectory(const NString& directory) {
    std::string path = NativePath(directory);
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return nullptr;
    auto* reader = new DirectoryReader;
    reader->dir = d;
    reader->path = path;
    if (reader->path.empty() || reader->path.back() != '/') reader->path += '/';
    return reader;
}

bool ReadDirectory(DirectoryReader* reader, NString& name, bool& isDirectory) {
    if (reader == nullptr) return false;
    errno = 0;
    dirent* e = readdir(reader->dir);
    if (e == nullptr) return false;
    name = FromUTF8(e->d_name, std::strlen(e->d_name));
    if (e->d_type == DT_DIR) {
        isDirectory = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
        isDirectory = IsDirectoryNative(reader->path + e->d_name);
    } else {
        isDirectory = false;
    }
    return true;
}

void CloseDirectory(DirectoryReader* reader) noexcept {
    if (reader == nullptr) return;
    closedir(reader->dir);
    delete reader;
}

// ---- Changes -----------------------------------------------------------------------------------

bool MakeDirectory(const NString& path) { return mkdir(NativePath(path).c_str(), 0777) == 0; }

bool MovePath(const NString& from, const NString& to) {
    const std::string a = NativePath(from), b = NativePath(to);
    // Like the Windows move, never replace what is already there.
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: check, then rename.
    struct stat st {};
    if (lstat(b.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(a.c_str(), b.c_str()) == 0;
}

bool ReplacePath(const NString& from, const NString& to) {
    return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool RemoveFile(const NString& path) { return unlink(NativePath(path).c_str()) == 0; }

bool RemoveEmptyDirectory(const NString& path) {
    const std::string p = NativePath(path);
    struct stat st {};
    if (lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (!IsDirectoryNative(p)) {
            errno = ENOTDIR;
            return false;
        }
        return unlink(p.c_str()) == 0;
    }
    return rmdir(p.c_str()) == 0;
}

// ---- Starting programs --------------------------------------------------------------------------

bool StartProgram(const NString& file, const NString* arguments, int32_t count, const NString& directory, bool wait,
                  int32_t& exitCode) {
    if (file.IsEmpty()) {
        errno = ENOENT;
        return false;
    }
    const size_t n = static_cast<size_t>(count > 0 ? count : 0) + 1;
    auto argv = std::make_unique<std::string[]>(n);
    argv[0] = NativePath(file);
    for (size_t i = 1; i < n; ++i) argv[i] = ToUTF8(arguments[i - 1], false);
    return Spawn(argv.get(), n, directory, wait, exitCode);
}

bool ShellOpen(const NString& target, const NString*, int32_t, const NString& directory, bool wait, int32_t& exitCode) {
    // The desktop opener takes one document or address; arguments have no place there.
    std::string t = ToUTF8(target, false);
    if (t.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!HasScheme(t)) {
        // A document: it must exist, as the Windows shell requires.
        t = NativePath(target);
        std::string where = (t[0] == '/' || directory.IsEmpty()) ? t : NativePath(directory) + "/" + t;
        struct stat st {};
        if (stat(where.c_str(), &st) != 0) return false;
        // A name beginning with '-' would read as one of the opener's options.
        if (t[0] == '-') t = "./" + t;
    }
    std::string argv[2] = {"xdg-open", t};
    return Spawn(argv, 2, directory, wait, exitCode);
}

// ---- C run-time files ---------------------------------------------------------------------------

std::FILE* OpenCFile(const NString& path, const char* mode) {
    // "e": the handle is not inherited by programs started later.
    std::string m = std::string(mode) + "e";
    std::FILE* file = std::fopen(NativePath(path).c_str(), m.c_str());
    // A directory opens for reading here, unlike on Windows; it is no file.
    struct stat st {};
    if (file != nullptr && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

std::FILE* CreateNewCFile(const NString& path) {
    const int fd = open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w+b");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

bool SyncCFile(std::FILE* file) noexcept { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool SeekCFile(std::FILE* file, int64_t offset, int origin) noexcept {
    int whence;
    switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: errno = EINVAL; return false;
    }
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

int64_t TellCFile(std::FILE* file) noexcept { return static_cast<int64_t>(ftello(file)); }

bool SetCFileLength(std::FILE* file, int64_t length) noexcept {
    if (std::fflush(file) != 0) return false;
    return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

void WriteConsoleText(std::FILE* file, const NString& text) {
    std::string bytes = ToUTF8(text, false);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

// ---- Loadable modules ----------------------------------------------------------------

namespace {
// dlerror's text is per thread and read once: keep it for LibraryErrorText.
thread_local std::string lastLibraryError;

void NoteLibraryError() {
    const char* e = dlerror();
    lastLibraryError = e != nullptr ? e : "";
}
}  // namespace

void* OpenLibrary(const NString& path) {
    void* library = dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) NoteLibraryError();
    return library;
}

void* LibrarySymbol(void* library, const char* name) noexcept {
    if (library == nullptr || name == nullptr) return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) NoteLibraryError();
    return symbol;
}

void CloseLibrary(void* library) noexcept {
    if (library != nullptr) dlclose(library);
}

NString LibraryErrorText() { return FromUTF8(lastLibraryError); }

void* ModuleOfAddress(const void* address) noexcept {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

NString ModuleFileName(void* module) {
    if (module == nullptr) {
        std::string buffer(4096, '\0');
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        return n > 0 ? FromUTF8(buffer.data(), static_cast<size_t>(n)) : NString();
    }
    // A module here is the base address of its mapping (ModuleOfAddress); dladdr names its file,
    // for the main program as it was started (possibly relative): resolve it.
    Dl_info info{};
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr) return NString();
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
    const char* name = resolved ? resolved.get() : info.dli_fname;
    return FromUTF8(name, std::strlen(name));
}

}  // namespace NFileSystem
