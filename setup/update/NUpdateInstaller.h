#pragma once
// NUpdateInstaller: installs one offered update or optional package into an existing installation and
// records it in the installation state. The package is a large resource library whose index is the
// package's own setup definition; its "files" groups replace the file lists of the state's groups, the
// n-th with the n-th, and the install engine's walk then copies the files into the folders the state's
// groups name. The update manager window owns one and runs it on its processing thread.
//
// The package and the offered element come from the update server: a library whose tail, packed index
// or digest is wrong, or one of whose packed files does not unpack whole, is refused before anything
// changes, and so is one that names a file or folder outside its group's folder (an absolute name, a
// drive or a ".." step), or an element whose "execute" leaves the main folder or names a file the package
// does not write ("The update starts a file it does not install."). The started file is checked against
// the bytes written once more just before it starts.
//
// Only the groups the package pairs are walked, in the walker's update mode: every new file is written
// before any old one is replaced, so that a failure leaves the files, the state file and the state in
// memory as they were.

#include <cstdint>

#include "core/text/NString.h"
#include "core/time/NDateTime.h"
#include "gui/content/NContentData.h"
#include "setup/install/SetupFileWalker.h"

class NControl;
class NControlContent;
class NProgressBar;
class NSetupProgressText;
class NStream;
class NXMLItem;

class NUpdateInstaller {
public:
    // An information box owned by owner (may be null), shown from the processing thread.
    using InformationBox = void (*)(NControl* owner, const NSharedContent& text);
    // Opens file with no arguments in folder, waiting for the started process when wait is set.
    using Executor = void (*)(const NString& file, const NString& folder, bool wait);

    NUpdateInstaller() = default;
    NUpdateInstaller(const NUpdateInstaller&) = delete;
    NUpdateInstaller& operator=(const NUpdateInstaller&) = delete;

    // Installs the element's package from stream (read from position 0); true when the element's
    // "restart" is nonzero. Throws "This update is already installed." for an update not later than the
    // installation, "The update has not been downloaded correctly. Please try again." for a damaged
    // library, "The update names a file outside the installation's folders." for a refused one, the
    // walk's failures while copying, and the state file's failures; see the header comment for what has
    // changed by then.
    bool InstallUpdate(NXMLItem& element, NStream& stream);

    // Replaces the state groups' file lists by the package groups' (the n-th with the n-th, until either
    // runs out), cutting a file name from a group's "currentpath" where the package asks for it; the
    // package groups lose their own "copy" elements. Returns how many groups were paired: the first ones of
    // the state.
    static int32_t MergeFileGroups(NXMLItem& stateRoot, NXMLItem& packageRoot);

    // The installation state (root of "setup.state"), the folder it is saved to, the main folder, the
    // installation's date-time, and the single-item marker; none owned.
    NXMLItem* stateRoot = nullptr;
    NString stateFolder;
    NString mainFolder;
    NDateTime installed;
    bool singleItem = false;

    // The processing page's controls, any of them none; not owned.
    NControl* owner = nullptr;
    NControlContent* description = nullptr;
    // Its texts, the walk's lines among them, go to its caption content (NSetupProgressText::Show).
    NSetupProgressText* fileInfo = nullptr;
    NProgressBar* fileProgress = nullptr;
    NProgressBar* totalProgress = nullptr;

    // The walk's record with its copy buffer, reused for every package.
    SetupFileWalker walker;

    // Defaults: the standard information box, NFile::Execute.
    InformationBox informationBox = nullptr;
    Executor executor = nullptr;
};
