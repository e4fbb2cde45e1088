// NFile's file-system services over the platform layer (core/files/NFileSystem.h), and
// its operations on path texts.

#include "core/files/NFile.h"

#include <atomic>

#include "core/NException.h"
#include "core/files/NFileExecute.h"
#include "core/files/NFileSystem.h"
#include "core/text/format/NFormatter.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"

namespace {

std::atomic<NFile::SystemPathHook> fileSystemPathHook{nullptr};

// Throws the failure of a file operation: the translated sentence with the
// paths filled in, then a space and the system's wording of the error when
// it has one (error 0: none). The error code is taken by the caller right after the failing
// call, so that building the message cannot replace it.
[[noreturn]] void ThrowFailure(const char* format, uint32_t error, const NString& first = NString(),
                               const NString& second = NString()) {
    NString message =
        NFormatter(TranslateText(NString(format), NString())).AddString(first).AddString(second).GetResult();
    NString system = error != 0 ? NFileSystem::ErrorText(error) : NString();
    if (!system.IsEmpty()) {
        message.Append(u' ');
        message.Append(system);
    }
    NThrowGeneral(message);
}

}  // namespace

const char* const NFile::SystemPathNames[NFile::SystemPathKindCount] = {
    "data",
    "userdata",
    "user",
    "documents",
    "userdocuments",
    "programfiles",
    "components",
    "startmenu",
    "userstartmenu",
    "startmenuprograms",
    "userstartmenuprograms",
    "desktop",
    "userdesktop",
    "system",
    "fonts",
    "temp",
};

NString SystemErrorText() { return NFileSystem::ErrorText(NFileSystem::LastError()); }

// ---- Existence tests -----------------------------------------------------------------------

bool NFile::Exists(const NString& path) noexcept {
    return path.IsEmpty() || NFileSystem::GetNodeKind(path) != NFileSystem::NodeKind::Missing;
}

bool NFile::IsDirectory(const NString& path) noexcept {
    if (path.IsEmpty() || NFileSystem::IsBareVolume(path)) return true;
    return NFileSystem::GetNodeKind(path) == NFileSystem::NodeKind::Directory;
}

bool NFile::IsAvailableDirectory(const NString& path) noexcept {
    if (path.IsEmpty()) return true;
    if (!NFileSystem::IsVolumeAvailable(path)) return false;
    return NFileSystem::GetNodeKind(path) == NFileSystem::NodeKind::Directory;
}

// ---- System folders and drives ---------------------------------------------------------------

NFile::SystemPathHook NFile::SetSystemPathHook(SystemPathHook hook) noexcept {
    return fileSystemPathHook.exchange(hook, std::memory_order_acq_rel);
}

NString NFile::GetSystemPath(int32_t kind) {
    if (kind < 0 || kind >= SystemPathKindCount) ThrowFailure("Could not retrieve system path.", 0);
    NString folder;
    const SystemPathHook hook = fileSystemPathHook.load(std::memory_order_acquire);
    const bool refused = hook != nullptr && !hook(kind);
    if (refused || !NFileSystem::SystemFolder(kind, folder)) {
        if (kind == 15) return CombinePaths(GetSystemPath(13), NString("temp"));
        uint32_t error = refused ? 0 : NFileSystem::LastError();
        if (kind == 3) return GetSystemPath(4);
        ThrowFailure("Could not retrieve system path.", error);
    }
    folder = MakeAbsolutePath(folder);
    if (kind == 0 || kind == 1) return CombinePaths(folder, NString("Orvendel"));
    return folder;
}

void NFile::GetLogicalDrives(NStringList& list) {
    NString roots[26];
    const int32_t n = NFileSystem::VolumeRoots(roots);
    for (int32_t i = 0; i < n; ++i) list.Add(MakeAbsolutePath(roots[i]));
}

// ---- Directory reading --------------------------------------------------------------------------

NFile::NFileFinder::NFileFinder(const NString& directory, bool listDirectories, bool listFiles,
                                const NFileFilterList* filter)
    : directory_(directory), listDirectories_(listDirectories), listFiles_(listFiles), filter_(filter) {
    if (!directory.IsEmpty()) {
        if (!IsAvailableDirectory(directory)) {
            uint32_t error = NFileSystem::LastError();
            // A file is no system failure: the error code would be a stale one.
            if (NFileSystem::GetNodeKind(directory) == NFileSystem::NodeKind::File) error = 0;
            ThrowFailure("Could not access path \"{0}\" to get file list.", error, directory);
        }
        search_ = NFileSystem::OpenDirectory(directory);
    } else if (listDirectories) {
        driveCount_ = NFileSystem::VolumeRoots(drives_);
        driveCursor_ = 0;
    }
}

NFile::NFileFinder::~NFileFinder() { NFileSystem::CloseDirectory(search_); }

bool NFile::NFileFinder::Next(NFileEntry& entry) {
    if (driveCursor_ >= 0) {
        if (driveCursor_ >= driveCount_) return false;
        entry.name = MakeAbsolutePath(drives_[driveCursor_++]);
        entry.isDirectory = true;
        return true;
    }
    if (search_ == nullptr) return false;
    NString name;
    bool isDirectory = false;
    while (NFileSystem::ReadDirectory(search_, name, isDirectory)) {
        const int32_t n = name.Length();
        if (name.CharAt(0) == u'.' && (n == 1 || (n == 2 && name.CharAt(1) == u'.'))) continue;
        const bool accepted = isDirectory ? listDirectories_ : (listFiles_ && MatchesFilter(name, filter_));
        if (!accepted) continue;
        entry.name = name;
        entry.isDirectory = isDirectory;
        return true;
    }
    NFileSystem::CloseDirectory(search_);
    search_ = nullptr;
    return false;
}

int32_t CountFilterExtensions(const NFileFilterList* filter) noexcept {
    if (filter == nullptr) return 0;
    int32_t count = 0;
    for (const NFileFilter& group : *filter) count += group.extensions.Count();
    return count;
}

NString GetFirstFilterExtension(const NFileFilterList* filter) {
    if (filter == nullptr) return NString();
    for (const NFileFilter& group : *filter)
        if (!group.extensions.IsEmpty()) return group.extensions[0];
    return NString();
}

bool NFile::MatchesFilter(const NString& name, const NFileFilterList* filter) {
    if (filter == nullptr) return true;
    NString extension;
    bool extensionKnown = false;
    for (const NFileFilter& group : *filter) {
        const int32_t count = group.extensions.Count();
        if (count == 0) return true;
        if (!extensionKnown) {
            extension = GetExtension(name);
            extensionKnown = true;
        }
        if (group.extensions.FindSorted(extension, 0, count - 1) >= 0) return true;
    }
    return false;
}

namespace {

void Walk(const NString& directory, const NString& prefix, bool listDirectories, bool listFiles, bool recursive,
          NStringList& list, const NFileFilterList* filter) {
    NFile::NFileFinder finder(directory, listDirectories || recursive, listFiles, filter);
    NFile::NFileEntry entry;
    while (finder.Next(entry)) {
        NString name = CombinePaths(prefix, entry.name);
        if (entry.isDirectory) {
            if (listDirectories) list.Add(name);
            if (recursive)
                Walk(CombinePaths(directory, entry.name), name, listDirectories, listFiles, recursive, list, filter);
        } else {
            list.Add(name);
        }
    }
}

}  // namespace

void NFile::GetFileList(bool listDirectories, bool listFiles, const NString& base, const NString& path, bool recursive,
                        NStringList& list, const NFileFilterList* filter) {
    const NString full = MakeAbsolutePath(path);
    const NString prefix = base.IsEmpty() ? full : GetRelativePath(full, MakeAbsolutePath(base));
    if (IsDirectory(full)) {
        Walk(full, prefix, listDirectories, listFiles, recursive, list, filter);
        if (!recursive) list.Sort();
        return;
    }
    if (Exists(full) && listFiles && MatchesFilter(full, filter)) list.Add(prefix);
}

// ---- Changes --------------------------------------------------------------------------------------

void NFile::CreateDirectoryLevel(const NString& path) {
    if (IsDirectory(path)) return;
    // Another thread or process may create the same folder between the check and the call: a
    // folder that exists afterwards is what was asked for.
    if (NFileSystem::MakeDirectory(path)) return;
    const auto error = NFileSystem::LastError();
    if (!IsDirectory(path)) ThrowFailure("Could not create path \"{0}\".", error, path);
}

void NFile::CreatePath(const NString& path) {
    if (IsDirectory(path)) return;
    for (int32_t i = 0; i < path.Length(); ++i)
        if (path.CharAt(i) == u'/') CreateDirectoryLevel(path.Mid(0, i));
    CreateDirectoryLevel(path);
    if (!IsDirectory(path)) ThrowFailure("Could not create path \"{0}\".", NFileSystem::LastError(), path);
}

void NFile::Rename(const NString& oldPath, const NString& newPath) {
    // Exactly the same text: the library's comparison folds accents, and
    // café to cafe is a rename like any other.
    if (oldPath == newPath) return;
    if (!NFileSystem::MovePath(oldPath, newPath))
        ThrowFailure("Could not rename file \"{0}\" to \"{1}\".", NFileSystem::LastError(), oldPath, newPath);
}

void NFile::Replace(const NString& source, const NString& target) {
    if (!NFileSystem::ReplacePath(source, target))
        ThrowFailure("Could not rename file \"{0}\" to \"{1}\".", NFileSystem::LastError(), source, target);
}

void NFile::Delete(const NString& path) {
    if (!NFileSystem::RemoveFile(path)) ThrowFailure("Could not delete file \"{0}\".", NFileSystem::LastError(), path);
}

void NFile::DeleteDirectory(const NString& path) {
    if (!NFileSystem::RemoveEmptyDirectory(path))
        ThrowFailure("Could not remove directory \"{0}\".", NFileSystem::LastError(), path);
}

void NFile::ForEachInTree(const NString& path, TreeAction action, int64_t context, bool contentsOnly) {
    if (!IsDirectory(path)) {
        action(path, context, false);
        return;
    }
    {
        NFileFinder finder(path, true, true, nullptr);
        NFileEntry entry;
        while (finder.Next(entry)) {
            NString full = CombinePaths(path, entry.name);
            // A link inside the tree is handed over as it is: following it
            // would reach (and, when deleting, destroy) what lies outside.
            if (entry.isDirectory && !NFileSystem::IsLink(full))
                ForEachInTree(full, action, context, false);
            else
                action(full, context, entry.isDirectory);
        }
    }
    if (!contentsOnly) action(path, context, true);
}

void NFile::DeleteTreeEntry(const NString& path, int64_t, bool isDirectory) {
    if (isDirectory)
        DeleteDirectory(path);
    else
        Delete(path);
}

// ---- Starting programs and documents ----------------------------------------------------------------

int32_t NFile::Execute(const NString& file, const NStringList* arguments, const NString& directory, bool wait) {
    const NString* items = arguments != nullptr ? arguments->Items() : nullptr;
    const int32_t count = arguments != nullptr ? arguments->Count() : 0;
    int32_t exitCode = 0;
    if (NFileSystem::StartProgram(file, items, count, directory, wait, exitCode)) return exitCode;
    if (NFileSystem::ShellOpen(file, items, count, directory, wait, exitCode)) return exitCode;
    ThrowFailure("Could not execute file \"{0}\".", NFileSystem::LastError(), file);
}

void NFile::ExecuteWWW(const NString& address) noexcept {
    NCatchAll("NFile::ExecuteWWW", [&] {
        // Straight to the desktop's opener: an address is never a program to start.
        NString checked = NFileExecute::WebAddress(address);
        if (!checked.IsEmpty()) NFileExecute::OpenAddress(checked);
    });
}

void NFile::ExecuteMail(const NString& address, const NString& subject) noexcept {
    NCatchAll("NFile::ExecuteMail", [&] { NFileExecute::OpenAddress(NFileExecute::MailAddress(address, subject)); });
}

// ---- Path texts ----------------------------------------------------------------

namespace {

int32_t FindLast(const NString& s, char16_t c) {
    for (int32_t i = s.Length() - 1; i >= 0; --i)
        if (s.CharAt(i) == c) return i;
    return -1;
}

// The index of the separator that splits a path: the last '\', or when there
// is none the last '/'; -1 when there is neither.
int32_t SplitPosition(const NString& path) {
    int32_t i = FindLast(path, u'\\');
    return i >= 0 ? i : FindLast(path, u'/');
}

// '\' to '/', and one trailing '/' removed (not the POSIX root alone).
NString Normalize(const NString& path) {
    NString out = path;
    for (int32_t i = 0; i < out.Length(); ++i) {
        if (out.CharAt(i) == u'\\') {
            out.Reserve(out.Length() + 1);
            char16_t* b = out.Buffer();
            for (int32_t k = i; k < out.Length(); ++k)
                if (b[k] == u'\\') b[k] = u'/';
            break;
        }
    }
    const int32_t n = out.Length();
    if (n > 1 && out.CharAt(n - 1) == u'/') out = out.Mid(0, n - 1);
    return out;
}

}  // namespace

NString NFile::GetDirectory(const NString& path) {
    int32_t i = SplitPosition(path);
    return i >= 0 ? path.Mid(0, i) : NString();
}

NString NFile::GetFileName(const NString& path) {
    int32_t i = SplitPosition(path);
    return i >= 0 ? path.Mid(i + 1, path.Length() - i - 1) : path;
}

NString NFile::GetFileNameWithoutExtension(const NString& path) {
    NString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot >= 0 ? name.Mid(0, dot) : name;
}

NString NFile::GetExtension(const NString& path) {
    NString name = GetFileName(path);
    int32_t dot = FindLast(name, u'.');
    return dot >= 0 ? name.Mid(dot + 1, name.Length() - dot - 1) : NString();
}

NString NFile::RemoveExtension(const NString& path) {
    NString extension = GetExtension(path);
    if (extension.IsEmpty()) return path;
    return path.Mid(0, path.Length() - extension.Length() - 1);
}

NString NFile::SetExtension(const NString& path, const NString& extension) {
    int32_t s = SplitPosition(path);
    if (s < 0) s = 0;
    int32_t d = FindLast(path, u'.');
    NString out = d < s ? path + NString(".") : path.Mid(0, d + 1);
    out.Append(extension);
    return out;
}

NString NFile::ReplaceFileName(const NString& path, const NString& name) {
    return CombinePaths(GetDirectory(path), name);
}

NString NFile::MakeAbsolutePath(const NString& path) {
    if (path.IsEmpty()) return NString();
    if (NFileSystem::IsRooted(path)) return Normalize(path);
    NString full = GetCurrentDirectory();
    // The POSIX root keeps its '/'; a second one would make "//x".
    if (full.IsEmpty() || full.CharAt(full.Length() - 1) != u'/') full.Append(u'/');
    full.Append(path);
    return Normalize(full);
}

void NFile::SetCurrentDirectory(const NString& path) noexcept {
    NCatchAll("NFile::SetCurrentDirectory", [&] { NFileSystem::ChangeCurrentDirectory(path); });
}

NString NFile::GetCurrentDirectory() {
    NString raw;
    if (!NFileSystem::CurrentDirectory(raw)) return NString();
    // Normalized directly: a current directory without a drive (a network
    // path) must not be completed with the current directory again.
    return Normalize(raw);
}

NString NFile::GetRelativePath(const NString& path, const NString& base) {
    if (path.CompareNoCase(base) == 0) return NString();
    NStringList p, b;
    path.Split(u'/', p);
    base.Split(u'/', b);
    const int32_t shorter = p.Count() < b.Count() ? p.Count() : b.Count();
    int32_t k = 0;
    while (k < shorter && p[k].CompareNoCase(b[k]) == 0) ++k;
    if (k == 0) return path;
    NString out;
    for (int32_t i = k; i < b.Count(); ++i) out = CombinePaths(out, NString(".."));
    for (int32_t i = k; i < p.Count(); ++i) out = CombinePaths(out, p[i]);
    return out;
}
