// Pictures of the install wizard's pages, painted by the program's built-in style on the off-screen window
// system, one PNG per page, for a person to look at. Runs only when QD_SCREEN_DIR names the folder:
//   QD_SCREEN_DIR=/tmp/screens build/setup/setup_tests --gtest_filter='SetupScreens*'

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "setup/app/NSetupApplication.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NSetupPage.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/xml/NXMLTestSupport.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

TEST(SetupScreens, WritesEveryPage) {
    const char* dir = std::getenv("QD_SCREEN_DIR");
    if (dir == nullptr || *dir == 0) GTEST_SKIP() << "QD_SCREEN_DIR names no folder";
    const std::string out = dir;
    NFile::CreatePath(NString(dir));

    NSetupApplication application;
    application.LoadBuiltInResources();
    NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
    NCaptionBarButtonMaker::Install();
    auto* system = new NWindowSystemOffscreen;  // owned by the root
    NWindows::Create(&application, new NTexturedStyle, system);
    const NSetupWindowParts saved = SetupWindowParts();
    SetupWindowParts() = NSetupWindowParts();
    InstallSetupChoicePages(SetupWindowParts());
    {
        NLargeResourceLibrary definition;
        ASSERT_TRUE(NXMLTestSupport::LoadBytes(
            definition,
            "<install name=\"Quindrel\">"
            "<onstart><info title=\"Welcome\">This wizard installs the plug-in on your computer.</info></onstart>"
            "<configuration id=\"full\" name=\"Full installation\">The plug-in for every host, its presets "
            "and its manual.</configuration>"
            "<configuration id=\"lite\" name=\"Plug-in only\" setup=\"1\">Only the plug-in.</configuration>"
            "<files name=\"VST2 plug-in (64-bit)\" destination=\"{vst}\"/>"
            "<files name=\"VST3 plug-in (64-bit)\" destination=\"{vst3}\"/>"
            "<files name=\"Presets\" destination=\"{app}\"/>"
            "<directory id=\"vst\" name=\"VST plug-in folder\" default=\"{temp}/qd-screens/vst\"/>"
            "<directory id=\"vst3\" name=\"VST3 plug-in folder\" default=\"{temp}/qd-screens/vst3\"/>"
            "<directory id=\"app\" name=\"Application folder\" default=\"{temp}/qd-screens/app\"/>"
            "<onsuccess><info type=\"success\"/></onsuccess><onerror><info type=\"error\"/></onerror>"
            "</install>"));
        NSetupWindow window(&definition);
        window.Show(nullptr);
        int32_t count = 0;
        const auto Write = [&](NSetupPage* page) {
            NGuiTestSupport::WritePng(
                *system, &window,
                NString((out + "/setup_" + std::to_string(count++) + "_" + NStringTestSupport::Utf8(page->id) + ".png")
                            .c_str()));
        };
        ASSERT_TRUE(NGuiTestSupport::Drain(*system));
        // Through the pages as a user pressing Next goes, then the pages a user meets only on the way out.
        std::vector<NSetupPage*> shown;
        for (NSetupPage* page = window.currentPage; page != nullptr && shown.size() < 16; page = window.currentPage) {
            if (!shown.empty() && shown.back() == page) break;
            shown.push_back(page);
            Write(page);
            page->GoNext();
            ASSERT_TRUE(NGuiTestSupport::Drain(*system));
        }
        for (NSetupPage* page : {window.abortPage, window.errorPage}) {
            if (page == nullptr) continue;
            window.currentPage->SetVisible(false);
            page->Activate(1);
            ASSERT_TRUE(NGuiTestSupport::Drain(*system));
            Write(page);
        }
        NWindow::Close(&window, 0);
        ASSERT_TRUE(NGuiTestSupport::Drain(*system));
    }
    SetupWindowParts() = saved;
    delete NWindows::Root();
    NWindows::SetRoot(nullptr);
    NBaseStyle::SetModuleSourceReader(nullptr);
}

}  // namespace
