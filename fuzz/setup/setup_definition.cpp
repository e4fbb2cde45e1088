// The setup program's files on any bytes: the input, split at its zero bytes, is the setup definition,
// the installation state "setup.state" and the remembered folders "DefaultPaths.xml". The definition goes
// into a "setup.dat" whose tail and digest the harness makes right, which is opened as the installer opens
// it; the install wizard is built on it with its real choice pages and walked page by page as Next would
// walk it (the processing page, which installs, is a page that does nothing, and nothing the pages would
// start is started). The state is read, written and read again. Everything of the user's goes to a folder
// of the harness (XDG_DATA_HOME), and older installations are never looked up or removed.

#include <stdlib.h>

#include <memory>
#include <string>

#include "fuzz/FuzzGuiSupport.h"
#include "fuzz/FuzzSetupSupport.h"
#include "fuzz/FuzzSupport.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/pages/NDirectorySetupPage.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NSetupPage.h"
#include "setup/wizard/NSetupWindow.h"

namespace {

// The processing step: nothing is installed.
class SetupDefinitionProcessing : public NSetupPage {
public:
    explicit SetupDefinitionProcessing(NSetupWindow* window) : NSetupPage(window, NString("processing")) {}
};

NString SetupDefinitionNoUninstaller(const NString&) { return NString(); }
void SetupDefinitionRunNothing(const NString&) {}
void SetupDefinitionStartNothing(const NString&, const NString&, bool) {}

const NString& SetupDefinitionFolder() {
    static const NString folder = [] {
        const NString made = FuzzSupport::ProcessFolder("setup");
        const NDataBlockHolder utf8 = made.ToUTF8(true);
        setenv("XDG_DATA_HOME", reinterpret_cast<const char*>(utf8->data), 1);
        FuzzGuiSupport::System();
        NSetupWindowParts& parts = SetupWindowParts();
        InstallSetupChoicePages(parts);
        parts.processing = [](NSetupWindow* w, NXMLItem*) -> NSetupPage* { return new SetupDefinitionProcessing(w); };
        parts.uninstallerLookup = &SetupDefinitionNoUninstaller;
        parts.uninstallerRunner = &SetupDefinitionRunNothing;
        NInfoSetupPage::SetExecutor(&SetupDefinitionStartNothing);
        return made;
    }();
    return folder;
}

void SetupDefinitionWizard(const uint8_t* data, size_t size, const NString& folder) {
    namespace Payload = NLargeResourceLibraryTestSupport;
    const NString dat = CombinePaths(folder, NString("setup.dat"));
    const Payload::Bytes bytes =
        FuzzSetupSupport::PlainLibrary(Payload::Bytes(), std::string(reinterpret_cast<const char*>(data), size));
    FuzzSupport::WriteFile(dat, bytes.data(), bytes.size());
    NStdFileStream file(dat, NStdFileStream::OpenRead);
    NLargeResourceLibrary library;
    if (!FuzzSupport::Refusable([&] { library.Open(file); })) return;
    std::unique_ptr<NSetupWindow> window;
    if (!FuzzSupport::Refusable([&] { window = std::make_unique<NSetupWindow>(&library); })) return;
    for (int32_t i = 0; i < window->pages.Count(); ++i) {
        NSetupPage* page = window->pages[i];
        if (page == window->errorPage || page == window->abortPage) continue;
        bool skipped = false;
        if (!FuzzSupport::Refusable([&] { skipped = page->IsSkipped(1); })) break;
        if (skipped) continue;
        if (!FuzzSupport::Refusable([&] { page->OnNext(); })) break;
    }
    window.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    const NString& folder = SetupDefinitionFolder();
    const auto pieces = FuzzSupport::Pieces(data, size, 3);
    const NString remembered = NDirectorySetupPage::GetDefaultPathsFile();
    NFile::CreatePath(NFile::GetDirectory(remembered));
    if (pieces.size() > 2)
        FuzzSupport::WriteFile(remembered, pieces[2].first, pieces[2].second);
    else
        FuzzSupport::RemoveFile(remembered);

    SetupDefinitionWizard(pieces[0].first, pieces[0].second, folder);

    if (pieces.size() > 1) {
        FuzzSupport::WriteFile(NSetupDefinition::StatePath(folder), pieces[1].first, pieces[1].second);
        NXMLItem state;
        if (FuzzSupport::Refusable([&] { NSetupDefinition::LoadState(state, folder); })) {
            FuzzSupport::Refusable([&] { NUninstallEntry::FromDefinition(state, folder); });
            NSetupDefinition::SaveState(state, folder);
            NXMLItem again;
            NSetupDefinition::LoadState(again, folder);
            FuzzSupport::Check(FuzzSupport::SameTree(state, again), "a saved state reads back otherwise");
        }
    }
    FuzzGuiSupport::Settle();
    return 0;
}
