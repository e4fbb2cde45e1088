// Windows built from definition files, laid out at two sizes on the off-screen window system: every
// control where the layouts put it, to the pixel, and painted there. Each picture is kept as a PNG
// artefact in "artefacts" of the working directory.

#include <gtest/gtest.h>

#include <string>

#include "core/files/NFile.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NLaidOutWindowsTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"

namespace {

using NGuiTestSupport::Drain;
using NGuiTestSupport::MakeWindow;
using NGuiTestSupport::Pixel;

// Every control that paints itself and has no children over it shows its flat colour at its centre.
void ExpectPainted(NWindowSystemOffscreen& system, NControl* window, const NLaidOutWindows::Size& size) {
    for (const NLaidOutWindows::Box& b : size.boxes) {
        NControl* c = NLaidOutWindows::Find(window, b.id);
        if (c == nullptr || c->controlType == NControlType::Empty || !c->children.IsEmpty()) continue;
        const int32_t cx = c->windowX + c->width / 2;
        const int32_t cy = c->windowY + c->height / 2;
        EXPECT_EQ(Pixel(system, window, cx, cy), NTestStyle::FlatColor(c->controlType, c->GetVisualState())) << b.id;
    }
}

TEST(NLaidOutWindows, DefinitionsLaidOutAtTwoSizes) {
    NGuiTestSupport::Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    NFile::CreatePath(NString("artefacts"));
    for (const NLaidOutWindows::Definition& d : NLaidOutWindows::Definitions()) {
        SCOPED_TRACE(d.file);
        auto definition = NLaidOutWindows::ReadDefinition(d.file);
        auto window = MakeWindow(NString(d.file), 40, 30, d.sizes[0].width, d.sizes[0].height);
        window->LoadFromXML(definition.get());
        window->Show(nullptr);
        Drain(system);
        for (const NLaidOutWindows::Size& size : d.sizes) {
            SCOPED_TRACE(size.width);
            system.SetSize(window.get(), NVector2DT<int>{size.width, size.height});
            Drain(system);
            NLaidOutWindows::LayOut(window.get());
            NLaidOutWindows::ExpectBoxes(window.get(), size);
            window->Invalidate();
            Drain(system);
            ExpectPainted(system, window.get(), size);
            const std::string name = std::string(d.file).substr(0, std::string(d.file).find('.'));
            NGuiTestSupport::WritePng(system, window.get(),
                                      NString(("artefacts/NLaidOutWindows_" + name + "_" + std::to_string(size.width) +
                                               "x" + std::to_string(size.height) + ".png")
                                                  .c_str()));
        }
    }
}

}  // namespace
