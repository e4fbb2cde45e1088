// The window systems the shared GUI tables run on here: the off-screen one only.
#include "gui/windows/NGuiTestSupport.h"

namespace NGuiTestSupport {

std::vector<WindowSystemMaker> WindowSystems() {
    return {{"Offscreen", [] { return std::unique_ptr<Driver>(new OffscreenDriver); }}};
}

}  // namespace NGuiTestSupport
