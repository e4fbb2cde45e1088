// A walk through the plug-in as it ships, the way a user goes through it: the module's entries called as a
// host calls them (the entry source is linked into this program, so that the walk reaches the windows the
// module's own start-up and seams made), the editor opened in a host's off-screen window (VST2 effEditOpen,
// VST3 IPlugView::attached), and from there every window a user reaches by a click, a menu entry or a key,
// every control in it handed what its kind answers (dialogs/NUserWalkTestSupport.h). The walk runs in a
// process of its own, as a new user with the style installed where the setup program puts it, so that no
// other test's leftovers stand in for what the product installs; the system's page opener is a recorder.
// The table of what it reached is written beside the pictures of the windows ("walk.txt" in the screens
// folder, or in the folder QD_SCREEN_DIR names).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NControlValue.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NUserWalkTestSupport.h"
#include "editor/multiband/NMultiBandBandPanel.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/NSignalGeneratorViewer.h"
#include "gui/offscreen/NOffscreenHostWindow.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "gui/windows/NWindows.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"
#include "hosts/vst2/Vst2Abi.h"
#include "hosts/vst3/NVst3PluginFactory.h"
#include "testhost/QdTestModule.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Plugin.h"

extern char** environ;

namespace {

using NUserWalk::Act;
using NUserWalk::Inert;
using NUserWalk::Kind;

// Runs this test again in a new process, as a user whose home is a new folder, with a recorder in the
// place of the system's page opener; the child's output is shown and its exit code is the verdict.
void RunAsNewUserInChild(const std::string& test) {
    std::random_device random;
    const std::string home = NStringTestSupport::Utf8(
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-walk-%08x%08x", random(), random())));
    NFile::CreatePath(NString((home + "/bin").c_str()));
    {
        std::ofstream opener(home + "/bin/xdg-open");
        opener << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/opened.txt\"\n";
    }
    chmod((home + "/bin/xdg-open").c_str(), 0755);
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        for (const char* drop :
             {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_DIRS=", "PATH=", "QD_WALK_CHILD="})
            if (v.rfind(drop, 0) == 0) goto next;
        variables.push_back(v);
    next:;
    }
    const char* path = std::getenv("PATH");
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_DATA_DIRS=" + home + "/share");
    variables.push_back("PATH=" + home + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin"));
    variables.push_back("QD_WALK_CHILD=1");
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=" + test;
    char* argv[] = {program.data(), filter.data(), nullptr};
    const std::string log = home + "/walk.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s", output.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the walk failed (its output above)";
    NFile::ForEachInTree(NString(home.c_str()), NFile::DeleteTreeEntry, 0, false);
}

std::string OutputFolder() {
    const char* dir = std::getenv("QD_SCREEN_DIR");
    const std::string out = dir != nullptr && *dir != 0 ? dir : QD_SCREEN_DEFAULT_DIR;
    NFile::CreatePath(NString(out.c_str()));
    return out;
}

using NUserWalk::Is;

// The product's kinds of control and the interactions each answers, ahead of the class library's.
std::vector<Kind> ProductKinds() {
    std::vector<Kind> kinds{
        {"shape picture", Is<NSignalGeneratorViewer>(), {Act::Click, Act::DoubleClick, Act::RightClick}, false},
        {"shape editor", Is<NSignalGeneratorEditor>(), {}},
        {"envelope",
         Is<NEnvelopeEditorControl>(),
         {Act::Click, Act::DoubleClick, Act::RightClick, Act::Drag, Act::Wheel},
         false},
        {"band panel", Is<NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB>(), {}},
    };
    for (Kind& kind : NUserWalk::StandardKinds()) kinds.push_back(std::move(kind));
    return kinds;
}

// What shows nothing by the product's design, and why.
std::vector<Inert> ProductInert() {
    return {
        {"static text", Act::Click, "a static text"},
        {"axis", Act::Click, "the scale beside a meter"},
        {"meter", Act::Click, "a meter shows the signal's level"},
        {"value", Act::Click, "a press without a move keeps the value"},
        {"value", Act::DoubleClick, "a press without a move keeps the value"},
    };
}

TEST(QuindrelWalk, TheProductAsItShips) {
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        RunAsNewUserInChild("QuindrelWalk.TheProductAsItShips");
        return;
    }
    // What the setup program installs: the module's style as the default style of the user's folder.
    const NString styles = CombinePaths(NFile::GetSystemPath(1), NString("NTexturedStyles"));
    NFile::CreatePath(styles);
    NFile::CopyFile(CombinePaths(NFile::GetDirectory(QdTestModulePath(QD_QUINDREL_MODULE)), NString("nstyle.nrf")),
                    CombinePaths(styles, NString("Default (light).nrf")));
    ASSERT_EQ(NWindows::Root(), nullptr);

    std::string error;
    auto plugin = QdVst2Plugin::Enter(&VSTPluginMain, error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->Start(48000.0, 512));
    Vst2Rect* rect = nullptr;
    ASSERT_NE(plugin->Dispatch(Vst2EditGetRect, 0, 0, &rect), 0);
    ASSERT_NE(rect, nullptr);
    NOffscreenHostWindow host;
    host.width = rect->right - rect->left;
    host.height = rect->bottom - rect->top;
    std::vector<uint32_t> pixels(size_t(host.width) * size_t(host.height));
    host.pixels = pixels.data();
    ASSERT_EQ(plugin->Dispatch(Vst2EditOpen, 0, 0, &host), 1);
    for (int32_t i = 0; i < 4; ++i) plugin->Dispatch(Vst2EditIdle);
    ASSERT_NE(NWindows::Root(), nullptr);
    auto* system = dynamic_cast<NWindowSystemOffscreen*>(NWindows::Root()->WindowSystem());
    ASSERT_NE(system, nullptr);
    NControl* editor = nullptr;
    for (NControl* w : NWindows::Root()->topLevelWindows)
        if (system->GetNativeParent(w) == &host) editor = w;
    ASSERT_NE(editor, nullptr);

    const std::string opened =
        NStringTestSupport::Utf8(CombinePaths(NString(std::getenv("HOME")), NString("opened.txt")));
    size_t openedSeen = 0;
    {
        NUserWalk::Walker walker(*system, ProductKinds(), ProductInert());
        walker.watch = [&] {
            std::string seen;
            for (const auto& [index, value] : plugin->TakeAutomation())
                if (seen.empty()) seen = "the host is told of parameter " + std::to_string(index);
            std::ifstream in(opened);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.size() > openedSeen) {
                seen += (seen.empty() ? "" : "; ") + std::string("the system opens ") +
                        text.substr(openedSeen, text.find('\n', openedSeen) - openedSeen);
                openedSeen = text.size();
            }
            return seen;
        };
        walker.WalkOpenWindow(editor);

        const std::vector<std::string> unreached;
        walker.WriteTable(OutputFolder() + "/walk.txt", unreached);
        std::printf("The walk: %s\n", walker.Summary().c_str());
        for (const std::string& fault : walker.Failures()) ADD_FAILURE() << fault;
    }

    plugin->Dispatch(Vst2EditClose);
    plugin.reset();
}

}  // namespace
