// An update package's contents on any bytes, past the container the update manager checks: the input,
// split at its zero bytes, is the offered element (as the server's index lists it), the package's own
// setup definition and the stored bytes its files name. The harness packs them as a library whose tail
// and digest are right, and installs it into an installation of its own folder; a package the installer
// refuses is a refusal. Programs the package asks to start are only noted; packages naming a place
// outside the installation are passed over (FuzzSupport::CouldLeaveFolder).

#include <string>

#include "fuzz/FuzzSetupSupport.h"
#include "fuzz/FuzzSupport.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/update/NUpdateInstaller.h"
#include "setup/update/NUpdateServer.h"

namespace {

void UpdatePackageBox(NControl*, const NSharedContent&) {}
void UpdatePackageExecute(const NString&, const NString&, bool) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    const auto pieces = FuzzSupport::Pieces(data, size, 3);
    if (pieces.size() < 2) return 0;
    NXMLItem element, definition;
    if (!FuzzSupport::LoadDocument(element, pieces[0].first, pieces[0].second)) return 0;
    if (!FuzzSupport::LoadDocument(definition, pieces[1].first, pieces[1].second)) return 0;
    if (FuzzSupport::CouldLeaveFolder(element) || FuzzSupport::CouldLeaveFolder(definition)) return 0;

    static const NString root = FuzzSupport::ProcessFolder("update");
    const NString folder = CombinePaths(root, NString("installation"));
    if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    NFile::CreatePath(folder);
    // An installation with an enabled group installed to a file path with one copy, and a disabled group.
    NXMLItem state(NString("install"));
    state.SetAttribute(NString("name"), NString("Q"));
    state.SetAttribute(NString("time"), NString("2024-03-07 09:05:00"));
    state.SetAttribute(NString("mainpath"), folder);
    NXMLItem* main = state.AddSubItem(NString("files"));
    main->SetAttribute(NString("enabled"), NString("1"));
    main->SetAttribute(NString("currentpath"), CombinePaths(folder, NString("app/old.exe")));
    NXMLItem* copy = main->AddSubItem(NString("copy"));
    copy->SetAttribute(NString("enabled"), NString("1"));
    copy->SetAttribute(NString("currentpath"), CombinePaths(folder, NString("copy/x.dll")));
    NXMLItem* off = state.AddSubItem(NString("files"));
    off->SetAttribute(NString("enabled"), NString("0"));
    off->SetAttribute(NString("currentpath"), CombinePaths(folder, NString("off/y.z")));
    NSetupDefinition::SaveState(state, folder);

    namespace Payload = NLargeResourceLibraryTestSupport;
    const Payload::Bytes stored =
        pieces.size() > 2 ? Payload::Bytes(pieces[2].first, pieces[2].first + pieces[2].second) : Payload::Bytes();
    const Payload::Bytes package = FuzzSetupSupport::PlainLibrary(
        stored, std::string(reinterpret_cast<const char*>(pieces[1].first), pieces[1].second));
    NMemoryStream stream;
    stream.Write(package.data(), static_cast<int32_t>(package.size()));

    NUpdateInstaller installer;
    installer.stateRoot = &state;
    installer.stateFolder = folder;
    installer.mainFolder = folder;
    installer.installed = ReadInstallationDateTime(state);
    installer.informationBox = &UpdatePackageBox;
    installer.executor = &UpdatePackageExecute;
    if (!FuzzSupport::Refusable([&] { installer.InstallUpdate(element, stream); })) return 0;
    // An installed package is recorded: the state file reads back.
    NXMLItem saved;
    FuzzSupport::Check(FuzzSupport::Refusable([&] { NSetupDefinition::LoadState(saved, folder); }),
                       "the state written after an update does not read");
    return 0;
}
