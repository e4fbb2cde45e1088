#pragma once
// The plug-in's windows as after its own start-up, for tests: the module with its resources and its file's
// path (beside which the build put the style library), the built-in style read from there, caption bars
// that hold their buttons, the off-screen window system, and a configuration in a fresh temporary folder.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/threads/NEvent.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "styles/NTexturedStyle.h"
#include "testhost/QdTestModule.h"

class QuindrelEditorFixture : public ::testing::Test {
protected:
    // prefix names the temporary folder.
    void StartSession(const char* prefix) {
        std::random_device random;
        folder = CombinePaths(NFile::GetSystemPath(15), NString::Printf("%s-%08x%08x", prefix, random(), random()));
        NFile::CreatePath(folder);
        configuration = NPluginConfiguration(folder, NString("Orvendel Quindrel"));
        module.LoadBuiltInResources();
        module.path = QdTestModulePath(QD_QUINDREL_MODULE);
        NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
        NCaptionBarButtonMaker::Install();
        system = new NWindowSystemOffscreen;
        NWindows::Create(&module, new NTexturedStyle, system);
    }
    // The plug-in goes first, then what its windows queued, then the windows' root.
    void TearDown() override {
        if (system == nullptr) return;
        plugin.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        delete NWindows::Root();
        NWindows::SetRoot(nullptr);
        NBaseStyle::SetModuleSourceReader(nullptr);
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }

    NWindowsModule module;
    NWindowSystemOffscreen* system = nullptr;  // owned by the root
    NString folder;
    NPluginConfiguration configuration{NString("unused")};
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
};
