// Control-tree definitions and window-state files on any bytes: the input, split at its first zero byte,
// is an XML definition built into a window by the registered element names of every control family that
// stays off the file system, and the window's state file ("<id>.winstate"), read and applied, then
// written and read again. The window is laid out, shown and painted, then destroyed. A definition the
// loader refuses leaves what it built before the refusal in the window, and the window is discarded, as
// every caller of the loader discards it: nothing of it may stay behind.

#include <memory>

#include "controls/buttons/NButtonCreators.h"
#include "controls/colors/NColorEditor.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEditCreators.h"
#include "controls/graphs/NGraphCreators.h"
#include "controls/lists/NListBox.h"
#include "controls/menus/NMenuBar.h"
#include "controls/meters/NVector2DEditor.h"
#include "controls/scrolling/NScrollingCreators.h"
#include "controls/tabs/NTabSet.h"
#include "controls/trees/NTreeControl.h"
#include "controls/values/NValueControlCreators.h"
#include "controls/views/NViewCreators.h"
#include "fuzz/FuzzGuiSupport.h"
#include "fuzz/FuzzSupport.h"
#include "gui/control/NControl.h"
#include "gui/control/NControlState.h"
#include "gui/control/NXmlLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return -1;
    static const NString folder = [] {
        FuzzGuiSupport::System();
        RegisterContentControlCreators();
        RegisterButtonCreators();
        RegisterGraphCreators();
        RegisterScrollingCreators();
        RegisterValueControlCreators();
        RegisterListCreators();
        RegisterMenuCreators();
        RegisterTreeCreators();
        RegisterEditCreators();
        RegisterTabCreators();
        RegisterViewCreators();
        RegisterColorCreators();
        RegisterVector2DEditorCreators();
        const NString made = FuzzSupport::ProcessFolder("controls");
        NSetStateFileFolder(made);
        return made;
    }();
    const auto pieces = FuzzSupport::Pieces(data, size, 2);
    NXMLItem definition;
    if (!FuzzSupport::LoadDocument(definition, pieces[0].first, pieces[0].second)) return 0;
    if (pieces.size() > 1)
        FuzzSupport::WriteFile(CombinePaths(folder, NString("fuzzwindow.winstate")), pieces[1].first, pieces[1].second);
    else
        FuzzSupport::RemoveFile(CombinePaths(folder, NString("fuzzwindow.winstate")));

    const NList<NControl*>& windows = NWindows::Root()->topLevelWindows;
    const int32_t windowsBefore = windows.Count();
    auto window = std::make_unique<NWindow>(nullptr, NString("fuzzwindow"));
    NWindow::InitializeWindow(window.get(), nullptr, NString("fuzzwindow"), false, 0, 0, 400, 300, 0);
    if (!FuzzSupport::Refusable([&] { NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0); })) {
        window.reset();
        FuzzGuiSupport::Settle();
        FuzzSupport::Check(windows.Count() == windowsBefore, "a refused definition's window stayed behind");
        return 0;
    }
    window->LoadStateFile();
    NXMLItem state(NString("ControlState"));
    if (FuzzSupport::Refusable([&] { window->SaveState(&state); }))
        FuzzSupport::Refusable([&] { window->LoadState(&state); });
    FuzzSupport::Refusable([&] { window->Show(nullptr); });
    FuzzGuiSupport::Settle();
    FuzzSupport::Refusable([&] { window->Redraw(); });
    window.reset();
    FuzzGuiSupport::Settle();
    return 0;
}
