#pragma once
// SetupFileWalker: the install engine's walk over the "files" groups of a setup definition. In install
// mode it makes the target folders, copies every stored file to be created or updated from the payload
// library into its group's folder and into the further folders its "copy" elements name, and deletes
// what the definition marks for deletion; in removal mode it walks an installation state and deletes
// what was installed. The install thread, the uninstall thread and the update installer run it on
// their worker thread; it reaches the page's controls only through their setters, which take the
// window lock.
//
// Two passes: the first counts the files and bytes (and makes the groups' folders), so the progress
// ranges are known before the first copy; the second does the work. Files that are kept (existing and
// not rewritable) do not advance the count, so the count shown may end below the total.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "streams/NMemoryStream.h"

class NControl;
class NLargeResourceLibrary;
class NProgressBar;
class NXMLItem;

// How one "files" or "copy" element is walked; handed down the recursion by reference.
struct SetupWalkOptions {
    // Removal mode.
    uint8_t removal = 0;
    // The "dir" structure is flattened into the target folder.
    uint8_t flatten = 0;
    // A copied file whose extension equals a source extension gets the destination extension of the
    // same index instead; the first matching pair wins. Empty for a "files" element.
    NStringList sourceExtensions;
    NStringList destinationExtensions;
};

struct SetupFileWalker {
    // The size of the copy block: one buffer per walk, reused for every file.
    static constexpr int32_t CopyBlockSize = 1048576;

    // Source of the stored files; none in removal mode. Not owned.
    NLargeResourceLibrary* library = nullptr;
    // The copy block, reserved to CopyBlockSize when the record is built.
    NMemoryStream copyBuffer;
    uint64_t totalBytes = 0;
    uint64_t bytesDone = 0;
    uint64_t fileSize = 0;
    uint64_t fileBytesDone = 0;
    int32_t totalFiles = 0;
    int32_t filesDone = 0;
    // Progress displays, any of them none; not owned.
    NControl* phaseText = nullptr;
    NControl* operationText = nullptr;
    NProgressBar* fileProgress = nullptr;
    NProgressBar* totalProgress = nullptr;
    // Removals that failed and were skipped.
    int32_t errorCount = 0;

    SetupFileWalker();

    // Walks the "files" groups of root (the "install" element). library is needed in install mode
    // only. Install mode: phaseText gets "Checking installation..." and "Copying files...",
    // operationText one line per file or folder operation, fileProgress the bytes of the file being
    // written, totalProgress the bytes of the walk. Removal mode: totalProgress counts the files.
    // Throws a missing required attribute, and in install mode any failure to create a folder, to
    // read a stored entry or to write a target (files written before stay); failed removals are only
    // counted in errorCount.
    void ProcessSetupFiles(NXMLItem& root, NLargeResourceLibrary* library, NControl* phaseText, NControl* operationText,
                           NProgressBar* fileProgress, NProgressBar* totalProgress, bool removal);

    // ---- Checks before a walk installs anything -----------------------------------------------------------

    // Whether everything root's "files" groups install stays inside the folders the groups go to
    // (NSetupDefinition::FilesStayInside).
    static bool FilesStayInside(const NXMLItem& root);
    // Reads every stored file that root's "files" groups create or update whole, in document order
    // (NLargeResourceLibrary::CheckEntry); throws the first failure. A damaged payload is so found
    // before the walk has written anything. progress (may be null) counts the stored bytes checked.
    static void CheckStoredFiles(const NXMLItem& root, NLargeResourceLibrary& library,
                                 NProgressBar* progress = nullptr);

    // ---- Update mode: nothing changes until every new file is written ---------------------------------------

    // Set by the update installer before its walk: every new file is written beside its target under a
    // temporary name, and deletions, folder removals and preset merges wait, so that a walk that fails
    // (a full disk, a file held open) leaves every installed file as it was. Then CommitStaged moves the
    // old files aside and the new ones into place, the caller saves the state, and FinishStaged deletes
    // what was set aside. A failure on the way is undone by RestoreStaged (after a commit) and
    // DiscardStaged (the temporary files).
    bool staged = false;
    // Moves each old file aside and its new one into place, in walk order; a file the walk deletes is only
    // set aside (a refusal is counted in errorCount). A move that fails puts back what was moved and
    // deletes the temporary files; its failure passes to the caller.
    void CommitStaged();
    // After CommitStaged: the new files go back under their temporary names and the old ones into place.
    // Never throws: what cannot be put back is reported to the debug-message hook.
    void RestoreStaged() noexcept;
    // Deletes the temporary files that are left (all of them before a commit) and forgets the walk's plan.
    void DiscardStaged() noexcept;
    // The temporary file that holds target's new bytes in the walk's plan (the same path by MakeAbsolutePath,
    // case ignored); false when the walk does not write target.
    bool FindStagedFile(const NString& target, NString& temporary) const;
    // After the state was saved: deletes the set-aside files, removes the folders the walk deletes and
    // merges the preset files that stay. Failures are counted in errorCount or logged.
    void FinishStaged();

    // A path beside target that nothing uses yet: target followed by tag, and by a number when that is taken.
    static NString UnusedNameBeside(const NString& target, const char* tag);

    // The migration of older preset folders into the per-user data folder, run before each entry
    // whose target folder is that folder (argument: the folder). Installed by the system layer; none:
    // nothing is migrated. Its failures are caught and logged by the walk.
    static void (*movePresetFolders)(const NString& userDataFolder);

private:
    void WalkElement(const NString& folder, const NXMLItem& element, bool inheritedRewritable,
                     SetupWalkOptions& options);
    void HandleFile(const NXMLItem& child, const NString& target, const NString& op, bool rewritable,
                    const SetupWalkOptions& options);
    void WriteTarget(const NXMLItem& child, const NString& target);
    void RemoveFolder(const NString& folder);
    void ShowOperation(const char* format, const NString& target);
    void ShowTotalFiles();
    void ShowBytes();

    // The per-user data folder (empty when the system has none), found once per walk.
    NString userDataFolder_;

    // One file of an update-mode walk: its new bytes under temporary (empty for a file the walk deletes),
    // the old file moved to aside while the commit holds it.
    struct StagedFile {
        NString target;
        NString temporary;
        NString aside;
        bool setAside = false;
        bool placed = false;
    };
    struct StagedMerge {
        const NXMLItem* entry;
        NString target;
    };
    NList<StagedFile> stagedFiles_;
    NList<NString> stagedFolderRemovals_;
    NList<StagedMerge> stagedMerges_;
};

// Merges the stored preset document into the existing preset file target (exchange index 0); when
// presets were added, the old file is kept as target + "backup" and the merged document saved as
// target (UTF-8, tab-indented). Failures are caught and logged as "SYSTEM EXCEPTION! Merge presets".
void SetupMergePresetFile(NLargeResourceLibrary& library, const NXMLItem& entry, const NString& target);
