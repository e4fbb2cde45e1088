// Control-tree definitions and window-state files on any bytes: the input, split at its first zero byte,
// is an XML definition built into a window by the registered element names of every control family that
// stays off the file system, and the window's state file ("<id>.winstate"), read and applied, then
// written and read again. The window is laid out, shown and painted, then destroyed. A definition the
// loader refuses leaves nothing it built.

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

    auto window = std::make_unique<NWindow>(nullptr, NString("fuzzwindow"));
    NWindow::InitializeWindow(window.get(), nullptr, NString("fuzzwindow"), false, 0, 0, 400, 300, 0);
    const int32_t before = window->children.Count();
    if (!FuzzSupport::Refusable([&] { NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0); }))
        FuzzSupport::Check(window->children.Count() == before, "a refused definition left controls behind");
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
