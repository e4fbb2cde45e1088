// The definition files of NLaidOutWindows_test on the Win32 window system: the native windows take the
// sizes asked of them, and every control gets the same rectangle as off-screen.

#include <windows.h>

#include <gtest/gtest.h>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NLaidOutWindowsTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/control/NXmlLoader.h"
#include "gui/win32/NWin32TestSupport.h"
#include "gui/win32/NWindowSystemMSWindows.h"

namespace {

using NWin32TestSupport::Pump;

TEST(NLaidOutWindowsWin32, DefinitionsGetTheSameGeometryAsOffscreen) {
    auto* system = new NWindowSystemMSWindows;
    auto* root = new NWindows(nullptr, new NTestStyle, system);
    NWindows::SetRoot(root);
    for (const NLaidOutWindows::Definition& d : NLaidOutWindows::Definitions()) {
        SCOPED_TRACE(d.file);
        auto definition = NLaidOutWindows::ReadDefinition(d.file);
        auto window = NGuiTestSupport::MakeWindow(NString(d.file), 60, 50, d.sizes[0].width, d.sizes[0].height);
        window->LoadFromXML(definition.get());
        window->Show(nullptr);
        Pump();
        void* handle = nullptr;
        system->GetNativeHandle(window.get(), handle);
        for (const NLaidOutWindows::Size& size : d.sizes) {
            SCOPED_TRACE(size.width);
            system->SetSize(window.get(), NVector2DT<int>{size.width, size.height});
            Pump();
            RECT client{};
            GetClientRect(static_cast<HWND>(handle), &client);
            EXPECT_EQ(client.right - client.left, size.width);
            EXPECT_EQ(client.bottom - client.top, size.height);
            NLaidOutWindows::LayOut(window.get());
            NLaidOutWindows::ExpectBoxes(window.get(), size);
        }
    }
    NWindows::SetRoot(nullptr);
    delete root;
}

}  // namespace
