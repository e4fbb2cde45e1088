// The GUI module: its three named services, the GUI root it deletes when it owns it, and the name it gives
// an editor's help page. Handing the root to a
// loaded library is tested with the product's module (product/QuindrelModule_test.cpp).

#include "hosts/module/gui/NWindowsModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/NControlHelpPage.h"
#include "gui/NControlTestSupport.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NHelpTestSupport.h"
#include "gui/NStringPairHashMap.h"
#include "gui/NTestStyle.h"
#include "gui/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "streams/NMemoryStream.h"

namespace {

// Records what its style operations were asked.
class StyleModule : public NWindowsModule {
public:
    NStyle* CreateStyle(const NString& name) override {
        names.push_back(name);
        return name == NString("Rect") ? &style : nullptr;
    }
    void RegisterStyle(bool flag) override { registered.push_back(flag); }

    NControlTestSupport::RectStyle style;
    std::vector<NString> names;
    std::vector<bool> registered;
};

NWindows* NewRoot() { return new NWindows(nullptr, nullptr, new NWindowSystemOffscreen); }

class NWindowsModuleTest : public ::testing::Test {
protected:
    NWindowsModuleTest() { module.Initialize(); }
    ~NWindowsModuleTest() override { NWindows::SetRoot(nullptr); }

    StyleModule module;
    NTag arguments[4];
};

TEST_F(NWindowsModuleTest, TheStyleServicesCallTheModulesStyleOperations) {
    const char name[] = "Rect";
    arguments[0].SetNotOwned(reinterpret_cast<NObject*>(const_cast<char*>(name)));
    EXPECT_EQ(module.RunService("NWindowsCreateStyle", arguments),
              static_cast<int64_t>(reinterpret_cast<intptr_t>(&module.style)));
    EXPECT_EQ(module.RunService("nwindowsregisterstyle", arguments), 0);
    arguments[0].Reset();
    EXPECT_EQ(module.RunService("NWindowsCreateStyle", arguments), 0);
    EXPECT_EQ(module.RunService("NWindowsRegisterStyle", arguments), 0);
    EXPECT_EQ(module.names, (std::vector<NString>{NString("Rect"), NString()}));
    EXPECT_EQ(module.registered, (std::vector<bool>{true, false}));
}

TEST_F(NWindowsModuleTest, TheConfigurationServiceTakesTheGivenRoot) {
    NWindows* root = NewRoot();
    arguments[0].SetNotOwned(root);
    EXPECT_EQ(module.RunService("NWindowsConfiguration", arguments), 0);
    EXPECT_EQ(NWindows::Root(), root);
    arguments[0].Reset();
    EXPECT_EQ(module.RunService("NWindowsConfiguration", arguments), 0);
    EXPECT_EQ(NWindows::Root(), nullptr);
    delete root;
}

TEST_F(NWindowsModuleTest, AModuleDeletesTheRootOnlyWhenItOwnsIt) {
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns ? "owned" : "not owned");
        NWindows* root = NewRoot();
        NWindows::SetRoot(root);
        {
            StyleModule other;
            other.ownsWindowSystem = owns ? 1 : 0;
        }
        EXPECT_EQ(NWindows::Root(), owns ? nullptr : root);
        if (!owns) {
            NWindows::SetRoot(nullptr);
            delete root;
        }
    }
}

// A plug-in editor's help page is headed with the name of the module that shows it, not with its own name.
class NWindowsModuleHelpPageTest : public NHelpTestSupport::FolderTest {};

TEST_F(NWindowsModuleHelpPageTest, AnEditorIsHeadedWithTheModuleName) {
    StyleModule module;
    module.Initialize();
    module.name = NString("Quindrel");
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "editor" : "plain window");
        NGuiTestSupport::Session session(new NTestStyle);
        session.Root().module = &module;
        auto window = NGuiTestSupport::MakeWindow("Main", 0, 0, 60, 40);
        window->SetFlag(NControlFlag::PluginEditor, editor);
        window->SetHelp("<name>Settings</name> of the effect");
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
        NBitmap picture;
        ASSERT_TRUE(session.System().CaptureWindowBitmap(window.get(), picture));
        const NString images = CombinePaths(root, NString(editor ? "editor" : "plain"));
        NFile::CreatePath(images);
        NMemoryStream page;
        NStringPairHashMap types;
        WriteControlHelpPage(window.get(), page, picture, images, types);
        const std::string text(reinterpret_cast<const char*>(page.Block()->data), size_t(page.GetSize()));
        EXPECT_NE(text.find(editor ? "<h1>Quindrel</h1>" : "<h1>Settings</h1>"), std::string::npos) << text;
        session.Root().module = nullptr;
    }
}

}  // namespace
