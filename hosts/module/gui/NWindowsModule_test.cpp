// The GUI module: its three named services and the GUI root it deletes when it owns it. Handing the root to a
// loaded library is tested with the product's module (product/QuindrelModule_test.cpp), and what the loaded
// library's service is handed with a stand-in library below.

#include "hosts/module/gui/NWindowsModule.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/NFileSystem.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NWindows.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"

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

// What the loaded library's configuration service was handed: the four tags' kinds and the first payload.
int64_t handedKinds = 0;
void* handedRoot = nullptr;

int64_t RecordConfiguration(NModule*, NTag* arguments) {
    handedKinds = 0;
    for (int32_t k = 0; k < 4; ++k) handedKinds = handedKinds * 10 + arguments[k].Kind();
    handedRoot = arguments[0].Payload();
    return 0;
}

// A system library stands in for a loaded one: it has no module entry, so the record keeps the module
// it was given, whose configuration service records what it is handed.
TEST_F(NWindowsModuleTest, ALoadedLibraryIsHandedTheRootInFourNotOwnedTags) {
#ifdef _WIN32
    const NString system("kernel32.dll");
#else
    const NString system("libc.so.6");
#endif
    NWindows* root = NewRoot();
    NWindows::SetRoot(root);
    NModule loaded;
    loaded.RegisterService("NWindowsConfiguration", &RecordConfiguration);
    NLoadedLibrary record{system, NFileSystem::OpenLibrary(system), &loaded};
    ASSERT_NE(record.handle, nullptr);
    module.DLLLoaded(record);
    EXPECT_EQ(record.module, &loaded);
    EXPECT_EQ(handedKinds, 1111) << "the window system, then three not-owned nulls";
    EXPECT_EQ(handedRoot, static_cast<void*>(static_cast<NObject*>(root)));
    NFileSystem::CloseLibrary(record.handle);
    NWindows::SetRoot(nullptr);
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

// The GUI root's creation marks the module it was made for as the root's owner; a second creation, for another
// module, makes nothing and marks nothing. The owner deletes the root with itself.
TEST_F(NWindowsModuleTest, CreatingTheRootMakesTheModuleItsOwner) {
    {
        StyleModule first;
        NWindows::Create(&first, nullptr, new NWindowSystemOffscreen);
        NWindows* root = NWindows::Root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(first.ownsWindowSystem, 1);
        StyleModule second;
        auto* unused = new NWindowSystemOffscreen;
        NWindows::Create(&second, nullptr, unused);
        delete unused;
        EXPECT_EQ(NWindows::Root(), root);
        EXPECT_EQ(second.ownsWindowSystem, 0);
    }
    EXPECT_EQ(NWindows::Root(), nullptr);
}

}  // namespace
