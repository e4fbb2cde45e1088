#include "setup/install/SetupFileWalker.h"

#include <chrono>
#include <memory>
#include <thread>

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/containers/NList.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "gui/control/NControl.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NPresetMerge.h"
#include "streams/xml/NXMLItem.h"

namespace {

using SetupFileWalkerDefinition = NSetupDefinition;

// Deleting a target that another program still holds open is tried this often, this far apart.
constexpr int32_t SetupFileWalkerDeleteAttempts = 10;
constexpr int32_t SetupFileWalkerDeleteWaitMs = 100;

void SetupFileWalkerProgress(NProgressBar* bar, double maximum, double value) {
    if (bar != nullptr) bar->SetRange(0.0, maximum, value);
}

bool SetupFileWalkerHasDot(const NString& text) { return text.FindLastChar(u'.', text.Length()) >= 0; }

// The index where the file-name part of a path begins (after the last '/' or '\').
int32_t SetupFileWalkerNameStart(const NString& path) {
    const int32_t slash = path.FindLastChar(u'/', path.Length());
    const int32_t backslash = path.FindLastChar(u'\\', path.Length());
    return (slash > backslash ? slash : backslash) + 1;
}

// The name with its extension changed by the first pair whose source extension equals it.
NString SetupFileWalkerMapExtension(const NString& name, const SetupWalkOptions& options) {
    const int32_t nameStart = SetupFileWalkerNameStart(name);
    int32_t dot = name.FindLastChar(u'.', name.Length());
    if (dot < nameStart) dot = -1;
    const NString extension = dot >= 0 ? name.Mid(dot + 1, name.Length()) : NString();
    for (int32_t i = 0; i < options.sourceExtensions.Count() && i < options.destinationExtensions.Count(); ++i) {
        if (options.sourceExtensions[i].CompareNoCase(extension) != 0) continue;
        if (dot >= 0) return name.Mid(0, dot + 1) + options.destinationExtensions[i];
        return name + NString(".") + options.destinationExtensions[i];
    }
    return name;
}

void SetupFileWalkerDeleteTree(const NString& path) { NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false); }

// Every "file" element below group, in document order, without recursion (folders nest as deep as the
// document says).
void SetupFileWalkerCollectFiles(const NXMLItem& group, NList<const NXMLItem*>& files) {
    NList<const NXMLItem*> pending;
    pending.Add(&group);
    while (!pending.IsEmpty()) {
        const NXMLItem* current = pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        if (current != &group && SetupFileWalkerDefinition::IsNamed(*current, NString("file"))) files.Add(current);
        for (int32_t i = current->SubItemCount() - 1; i >= 0; --i) pending.Add(current->SubItem(i));
    }
}

}  // namespace

void (*SetupFileWalker::movePresetFolders)(const NString& userDataFolder) = nullptr;

NString SetupFileWalker::UnusedNameBeside(const NString& target, const char* tag) {
    NString name = target + NString(tag);
    for (int32_t i = 2; NFile::Exists(name); ++i)
        name = target + NString(tag) + NFormatter(NString("{0}")).AddInteger(i).GetResult();
    return name;
}

SetupFileWalker::SetupFileWalker() {
    copyBuffer.WriteFill(CopyBlockSize);
    copyBuffer.Seek(0, NStream::FromStart);
}

void SetupFileWalker::ShowOperation(const char* format, const NString& target) {
    if (operationText == nullptr) return;
    NSetupProgressText::Show(operationText, NFormatter(TranslateText(NString(format)))
                                                .AddString(target)
                                                .AddInteger(filesDone)
                                                .AddInteger(totalFiles)
                                                .GetResult());
}

void SetupFileWalker::ShowTotalFiles() {
    SetupFileWalkerProgress(totalProgress, static_cast<double>(totalFiles), static_cast<double>(filesDone));
}

void SetupFileWalker::ShowBytes() {
    SetupFileWalkerProgress(totalProgress, static_cast<double>(totalBytes), static_cast<double>(bytesDone));
    SetupFileWalkerProgress(fileProgress, static_cast<double>(fileSize), static_cast<double>(fileBytesDone));
}

void SetupFileWalker::RemoveFolder(const NString& folder) {
    try {
        NFile::DeleteDirectory(folder);
    } catch (const NException&) {
        // A folder that still holds files (the user's own, or kept ones) stays.
        ++errorCount;
    }
}

void SetupFileWalker::ProcessSetupFiles(NXMLItem& root, NLargeResourceLibrary* source, NControl* phase,
                                        NControl* operation, NProgressBar* file, NProgressBar* total, bool removal) {
    library = source;
    phaseText = phase;
    operationText = operation;
    fileProgress = file;
    totalProgress = total;
    totalBytes = bytesDone = fileSize = fileBytesDone = 0;
    totalFiles = filesDone = 0;
    errorCount = 0;
    stagedFiles_.Clear();
    stagedFolderRemovals_.Clear();
    stagedMerges_.Clear();
    userDataFolder_ = NString();
    try {
        userDataFolder_ = NFile::GetSystemPath(1);
    } catch (const NException&) {
        // Without a per-user data folder no target can be it.
    }

    const NString files("files");
    const NString copy("copy");
    const NString enabled("enabled");
    const NString currentPath("currentpath");
    const NString createPath("createpath");
    const NString windows("windows");
    const NString ignoreSubdirs("ignoresubdirs");

    NSetupProgressText::Show(phaseText, TranslateText(NString("Checking installation...")));
    NList<NXMLItem*> groups;
    SetupFileWalkerDefinition::CollectElements(root, files, groups);
    for (int32_t g = 0; g < groups.Count(); ++g) {
        const NXMLItem& group = *groups[g];
        NList<const NXMLItem*> entries;
        SetupFileWalkerCollectFiles(group, entries);
        int32_t count = 0;
        uint64_t size = 0;
        for (int32_t i = 0; i < entries.Count(); ++i) {
            if (removal) {
                ++count;
                continue;
            }
            const NString op = SetupFileWalkerDefinition::GetRequired(*entries[i], NString("op"));
            if (op.CompareNoCase(NString("leave")) != 0) ++count;
            if (op.CompareNoCase(NString("create")) == 0 || op.CompareNoCase(NString("update")) == 0)
                size += static_cast<uint64_t>(
                    SetupFileWalkerDefinition::GetRequiredNumber(*entries[i], NString("filesize")));
        }
        if (SetupFileWalkerDefinition::GetFlag(group, enabled, 0)) {
            if (!removal) {
                // Read even when no folder is made: a group without it fails here, before later groups' folders.
                const NString folder = SetupFileWalkerDefinition::GetRequired(group, currentPath);
                if (SetupFileWalkerDefinition::GetFlag(group, createPath, 1)) NFile::CreatePath(folder);
            }
            totalFiles += count;
            totalBytes += size;
        }
        NList<NXMLItem*> copies;
        SetupFileWalkerDefinition::CollectElements(group, copy, copies);
        for (int32_t c = 0; c < copies.Count(); ++c) {
            const NXMLItem& target = *copies[c];
            if (!SetupFileWalkerDefinition::GetFlag(target, enabled, 0)) continue;
            if (!removal && SetupFileWalkerDefinition::GetFlag(target, createPath, 1))
                NFile::CreatePath(SetupFileWalkerDefinition::GetRequired(target, currentPath));
            if (SetupFileWalkerDefinition::GetFlag(target, windows, 1)) {
                totalFiles += count;
                totalBytes += size;
            }
        }
    }

    NSetupProgressText::Show(phaseText, TranslateText(NString("Copying files...")));
    for (int32_t g = 0; g < groups.Count(); ++g) {
        const NXMLItem& group = *groups[g];
        if (removal && !SetupFileWalkerDefinition::GetFlag(group, NString("uninstall"), 1)) continue;
        if (SetupFileWalkerDefinition::GetFlag(group, enabled, 0)) {
            const NString folder = SetupFileWalkerDefinition::GetRequired(group, currentPath);
            SetupWalkOptions options;
            options.removal = removal ? 1 : 0;
            options.flatten =
                SetupFileWalkerDefinition::GetByteFlag(group, ignoreSubdirs, 0) && !SetupFileWalkerHasDot(folder) ? 1
                                                                                                                  : 0;
            WalkElement(folder, group, true, options);
            if (removal && SetupFileWalkerDefinition::GetFlag(group, createPath, 1)) RemoveFolder(folder);
        }
        NList<NXMLItem*> copies;
        SetupFileWalkerDefinition::CollectElements(group, copy, copies);
        for (int32_t c = 0; c < copies.Count(); ++c) {
            const NXMLItem& target = *copies[c];
            if (!SetupFileWalkerDefinition::GetFlag(target, enabled, 0) ||
                !SetupFileWalkerDefinition::GetFlag(target, windows, 1))
                continue;
            const NString folder = SetupFileWalkerDefinition::GetRequired(target, currentPath);
            SetupWalkOptions options;
            options.removal = removal ? 1 : 0;
            options.flatten =
                SetupFileWalkerDefinition::GetByteFlag(target, ignoreSubdirs, 0) && !SetupFileWalkerHasDot(folder) ? 1
                                                                                                                   : 0;
            NList<NXMLItem*> pairs;
            SetupFileWalkerDefinition::CollectElements(target, NString("extension"), pairs);
            for (int32_t p = 0; p < pairs.Count(); ++p) {
                options.sourceExtensions.Add(SetupFileWalkerDefinition::GetRequired(*pairs[p], NString("src")));
                options.destinationExtensions.Add(SetupFileWalkerDefinition::GetRequired(*pairs[p], NString("dst")));
            }
            // A copy replays its group's files into another folder.
            WalkElement(folder, group, true, options);
            if (removal && SetupFileWalkerDefinition::GetFlag(target, createPath, 1)) RemoveFolder(folder);
        }
    }
}

void SetupFileWalker::WalkElement(const NString& folder, const NXMLItem& element, bool inheritedRewritable,
                                  SetupWalkOptions& options) {
    // One frame per element being walked; "dir" elements nest as deep as the document says, so the walk
    // keeps its own stack instead of recursing.
    struct Frame {
        NString folder;
        const NXMLItem* element;
        bool rewritable;
        int32_t next;
        // The flatten flag to restore when the frame ends.
        uint8_t flatten;
        // A folder of its own ("dir" not flattened away): removed at the end when asked.
        bool ownFolder;
        NString op;
    };
    const NString rewritableName("rewritable");
    NList<Frame> stack;
    stack.Add(Frame{folder, &element,
                    inheritedRewritable && SetupFileWalkerDefinition::GetFlag(element, rewritableName, 1), 0,
                    options.flatten, false, NString()});
    while (!stack.IsEmpty()) {
        Frame& frame = stack[stack.Count() - 1];
        if (frame.next >= frame.element->SubItemCount()) {
            const Frame done = frame;
            stack.RemoveAt(stack.Count() - 1);
            if (done.ownFolder) {
                const bool remove = options.removal != 0 || done.op.CompareNoCase(NString("delete")) == 0;
                if (remove) {
                    if (options.removal != 0)
                        ShowTotalFiles();
                    else
                        ShowOperation("deleting directory {0} ({1} of {2})", done.folder);
                    if (staged && options.removal == 0)
                        stagedFolderRemovals_.Add(done.folder);  // its files are only set aside yet
                    else if (NFile::Exists(done.folder))
                        RemoveFolder(done.folder);
                }
            }
            options.flatten = done.flatten;
            continue;
        }
        const NXMLItem& child = *frame.element->SubItem(frame.next++);
        const bool isFile = SetupFileWalkerDefinition::IsNamed(child, NString("file"));
        const bool isDir = SetupFileWalkerDefinition::IsNamed(child, NString("dir"));
        if (!isFile && !isDir) continue;

        NString name = SetupFileWalkerDefinition::GetRequired(child, NString("name"));
        if (name.IsEmpty()) {
            const NString path = SetupFileWalkerDefinition::GetRequired(*frame.element, NString("path"));
            name = path.Mid(SetupFileWalkerNameStart(path), path.Length());
        }
        if (!options.sourceExtensions.IsEmpty()) name = SetupFileWalkerMapExtension(name, options);
        const NString target = CombinePaths(frame.folder, name);

        if (movePresetFolders != nullptr && !userDataFolder_.IsEmpty() &&
            frame.folder.CompareNoCase(userDataFolder_) == 0) {
            // Whatever fails in the migration, even an old folder that cannot be listed, never stops the walk:
            // the walk's own rule holds over the migration's, which would let that one failure end it.
            try {
                movePresetFolders(frame.folder);
            } catch (const NException& e) {
                LogDebugMessage(e.Message());
            } catch (...) {
                NReportSystemException("MovePresetFolders");
            }
        }

        const NString op = SetupFileWalkerDefinition::GetRequired(child, NString("op"));
        fileSize = 0;
        fileBytesDone = 0;
        const bool childRewritable = frame.rewritable && SetupFileWalkerDefinition::GetFlag(child, rewritableName, 1);

        if (isDir) {
            const uint8_t remembered = options.flatten;
            if (options.flatten != 0) {
                if (!SetupFileWalkerHasDot(name)) {
                    // Flattened away: its entries land in the same folder; nothing is made or removed.
                    const NString same = frame.folder;
                    stack.Add(Frame{same, &child, childRewritable, 0, remembered, false, NString()});
                    continue;
                }
                options.flatten = 0;
            }
            if (options.removal == 0 && op.CompareNoCase(NString("create")) == 0) {
                ShowOperation("creating directory {0} ({1} of {2})", target);
                NFile::CreatePath(target);
            }
            stack.Add(Frame{target, &child, childRewritable, 0, remembered, true, op});
            continue;
        }
        HandleFile(child, target, op, frame.rewritable, options);
    }
}

void SetupFileWalker::HandleFile(const NXMLItem& child, const NString& target, const NString& op, bool rewritable,
                                 const SetupWalkOptions& options) {
    if (options.removal != 0 || op.CompareNoCase(NString("delete")) == 0) {
        if (options.removal != 0)
            ShowTotalFiles();
        else
            ShowOperation("deleting file {0} ({1} of {2})", target);
        ++filesDone;
        if (staged && options.removal == 0) {
            if (rewritable && NFile::Exists(target)) stagedFiles_.Add(StagedFile{target, NString(), NString()});
            return;
        }
        if (rewritable && NFile::Exists(target)) {
            try {
                NFile::Delete(target);
            } catch (const NException&) {
                ++errorCount;
            }
        }
        return;
    }
    if (op.CompareNoCase(NString("create")) != 0 && op.CompareNoCase(NString("update")) != 0) return;

    ShowOperation("creating file {0} ({1} of {2})", target);
    NFile::CreatePath(NFile::GetDirectory(target));
    const bool exists = NFile::Exists(target);
    if (exists && !rewritable) {
        // The user's file stays; a preset file gets the shipped presets it lacks.
        if (target.FindNoCase(NString("presets.")) >= 0 && library != nullptr) {
            if (staged)
                stagedMerges_.Add(StagedMerge{&child, target});
            else
                SetupMergePresetFile(*library, child, target);
        }
        return;
    }
    if (staged && !NFile::IsDirectory(target)) {
        // The old file stays in place, and a new one stays out of its place, until every new one is written.
        // (A folder in the file's place fails the write below, as in an installation, rather than being set
        // aside.)
        StagedFile file{target, UnusedNameBeside(target, ".new~"), NString()};
        stagedFiles_.Add(file);
        WriteTarget(child, file.temporary);
        return;
    }
    if (exists) {
        for (int32_t attempt = 1; attempt <= SetupFileWalkerDeleteAttempts; ++attempt) {
            try {
                NFile::Delete(target);
                break;
            } catch (const NException&) {
                // Another program may still hold the file for a moment; after the last attempt the
                // write below reports what is wrong.
                std::this_thread::sleep_for(std::chrono::milliseconds(SetupFileWalkerDeleteWaitMs));
            }
        }
    }
    WriteTarget(child, target);
}

void SetupFileWalker::WriteTarget(const NXMLItem& child, const NString& target) {
    if (library == nullptr) NThrowGeneral(TranslateText(NString("No setup library to install files from.")));
    NStdFileStream output(target, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    std::unique_ptr<NLargeResourceLibraryStream> entry = library->OpenEntry(child);
    const int64_t size = entry->GetSize();
    fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    fileBytesDone = 0;
    copyBuffer.Seek(0, NStream::FromStart);
    uint8_t* block = copyBuffer.GetCurrentData();
    for (;;) {
        ShowBytes();
        const int32_t got = entry->Read(block, CopyBlockSize);
        if (got <= 0) break;
        output.Write(block, got);
        bytesDone += static_cast<uint64_t>(got);
        fileBytesDone += static_cast<uint64_t>(got);
    }
    // Buffered bytes that cannot be written fail here, not silently in the close.
    output.Flush();
    ++filesDone;
}

void SetupFileWalker::CommitStaged() {
    // Plain renames within each file's folder: a move that fell back to copying could leave a file half
    // written in its place.
    try {
        for (int32_t i = 0; i < stagedFiles_.Count(); ++i) {
            StagedFile& file = stagedFiles_[i];
            if (NFile::Exists(file.target)) {
                file.aside = UnusedNameBeside(file.target, ".old~");
                if (file.temporary.IsEmpty()) {
                    // A deletion that is refused is only counted, as in an installation.
                    try {
                        NFile::Rename(file.target, file.aside);
                        file.setAside = true;
                    } catch (const NException&) {
                        ++errorCount;
                    }
                    continue;
                }
                NFile::Rename(file.target, file.aside);
                file.setAside = true;
            }
            if (file.temporary.IsEmpty()) continue;
            NFile::Rename(file.temporary, file.target);
            file.placed = true;
        }
    } catch (...) {
        RestoreStaged();
        DiscardStaged();
        throw;
    }
}

bool SetupFileWalker::FindStagedFile(const NString& target, NString& temporary) const {
    const NString wanted = NFile::MakeAbsolutePath(target);
    for (int32_t i = 0; i < stagedFiles_.Count(); ++i) {
        const StagedFile& file = stagedFiles_[i];
        if (file.temporary.IsEmpty() || NFile::MakeAbsolutePath(file.target).CompareNoCase(wanted) != 0) continue;
        temporary = file.temporary;
        return true;
    }
    return false;
}

void SetupFileWalker::RestoreStaged() noexcept {
    for (int32_t i = stagedFiles_.Count() - 1; i >= 0; --i) {
        StagedFile& file = stagedFiles_[i];
        try {
            if (file.placed) {
                NFile::Rename(file.target, file.temporary);
                file.placed = false;
            }
            if (file.setAside) {
                NFile::Rename(file.aside, file.target);
                file.setAside = false;
            }
        } catch (const NException& e) {
            LogDebugMessage(e.Message());
        } catch (...) {
            NReportSystemException("SetupFileWalker::RestoreStaged");
        }
    }
}

void SetupFileWalker::DiscardStaged() noexcept {
    for (int32_t i = 0; i < stagedFiles_.Count(); ++i) {
        const StagedFile& file = stagedFiles_[i];
        if (file.placed || file.temporary.IsEmpty()) continue;
        try {
            if (NFile::Exists(file.temporary)) NFile::Delete(file.temporary);
        } catch (const NException& e) {
            LogDebugMessage(e.Message());
        } catch (...) {
            NReportSystemException("SetupFileWalker::DiscardStaged");
        }
    }
    stagedFiles_.Clear();
    stagedFolderRemovals_.Clear();
    stagedMerges_.Clear();
}

void SetupFileWalker::FinishStaged() {
    for (int32_t i = 0; i < stagedFiles_.Count(); ++i) {
        const StagedFile& file = stagedFiles_[i];
        if (!file.setAside) continue;
        try {
            NFile::Delete(file.aside);
        } catch (const NException&) {
            ++errorCount;
        }
    }
    for (int32_t i = 0; i < stagedFolderRemovals_.Count(); ++i)
        if (NFile::Exists(stagedFolderRemovals_[i])) RemoveFolder(stagedFolderRemovals_[i]);
    for (int32_t i = 0; i < stagedMerges_.Count() && library != nullptr; ++i)
        SetupMergePresetFile(*library, *stagedMerges_[i].entry, stagedMerges_[i].target);
    stagedFiles_.Clear();
    stagedFolderRemovals_.Clear();
    stagedMerges_.Clear();
}

bool SetupFileWalker::FilesStayInside(const NXMLItem& root) {
    NList<NXMLItem*> groups;
    SetupFileWalkerDefinition::CollectElements(root, NString("files"), groups);
    for (int32_t g = 0; g < groups.Count(); ++g)
        if (!SetupFileWalkerDefinition::FilesStayInside(*groups[g])) return false;
    return true;
}

void SetupFileWalker::CheckStoredFiles(const NXMLItem& root, NLargeResourceLibrary& library, NProgressBar* progress) {
    NList<NXMLItem*> groups;
    SetupFileWalkerDefinition::CollectElements(root, NString("files"), groups);
    NList<const NXMLItem*> checked;
    uint64_t total = 0;
    for (int32_t g = 0; g < groups.Count(); ++g) {
        NList<const NXMLItem*> entries;
        SetupFileWalkerCollectFiles(*groups[g], entries);
        for (int32_t i = 0; i < entries.Count(); ++i) {
            const NString op = SetupFileWalkerDefinition::GetRequired(*entries[i], NString("op"));
            if (op.CompareNoCase(NString("create")) != 0 && op.CompareNoCase(NString("update")) != 0) continue;
            checked.Add(entries[i]);
            if (progress != nullptr)
                total += static_cast<uint64_t>(
                    SetupFileWalkerDefinition::GetRequiredNumber(*entries[i], NString("filesize")));
        }
    }
    // The bar moves with every block read, not only after each file: one large file would otherwise hold it
    // still for as long as it takes to unpack.
    struct Progress {
        NProgressBar* bar;
        double total;
        uint64_t done;
    } shown{progress, static_cast<double>(total), 0};
    auto onRead = [](void* context, int64_t read) {
        const auto* p = static_cast<const Progress*>(context);
        SetupFileWalkerProgress(p->bar, p->total, static_cast<double>(p->done + static_cast<uint64_t>(read)));
    };
    SetupFileWalkerProgress(progress, shown.total, 0.0);
    for (int32_t i = 0; i < checked.Count(); ++i) {
        library.CheckEntry(*checked[i], progress != nullptr ? +onRead : nullptr, &shown);
        if (progress == nullptr) continue;
        shown.done +=
            static_cast<uint64_t>(SetupFileWalkerDefinition::GetRequiredNumber(*checked[i], NString("filesize")));
        SetupFileWalkerProgress(progress, shown.total, static_cast<double>(shown.done));
    }
}

void SetupMergePresetFile(NLargeResourceLibrary& library, const NXMLItem& entry, const NString& target) {
    try {
        NXMLItem existing;
        NXMLItem::LoadFromFile(existing, target);
        NXMLItem shipped;
        {
            std::unique_ptr<NLargeResourceLibraryStream> stream = library.OpenEntry(entry);
            shipped.Load(*stream);
        }
        if (MergePresets(existing, shipped, 0) <= 0) return;
        const NString backup = target + NString("backup");
        if (NFile::Exists(backup)) SetupFileWalkerDeleteTree(backup);
        NFile::Rename(target, backup);
        try {
            NXMLItem::SaveToFile(existing, target, false, NString("utf-8"));
        } catch (...) {
            // The user's presets go back under their own name rather than stay only in the backup.
            if (NFile::Exists(target)) NFile::Delete(target);
            NFile::Rename(backup, target);
            throw;
        }
    } catch (...) {
        NReportSystemException("Merge presets");
    }
}
