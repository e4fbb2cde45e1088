// The host against plug-ins we did not write: Debian's lsp-plugins-vst (VST2 shared objects). The
// tests skip when the package is not installed.
//
// The third-party library keeps a few blocks until it is unloaded: the test holds its own
// reference so that the leak report can name the library and pass over it.
extern "C" const char* __lsan_default_suppressions() { return "leak:lsp-plugins\n"; }

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/files/NFileSystem.h"
#include "testhost/QdRender.h"
#include "testhost/QdVst2Plugin.h"

namespace {

constexpr const char* ThirdPartyPlugin = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";

std::unique_ptr<QdVst2Plugin> LoadThirdParty(std::string& error) {
    if (std::FILE* f = std::fopen(ThirdPartyPlugin, "rb")) {
        std::fclose(f);
    } else {
        error = std::string(ThirdPartyPlugin) + " is absent (Debian package lsp-plugins-vst)";
        return nullptr;
    }
    // The plug-in loads the package's shared core library itself: hold that one as well.
    static const bool kept = [] {
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/vst/lsp-plugins"))
            if (entry.path().filename().string().rfind("lsp-plugins-vst2-", 0) == 0)
                NFileSystem::OpenLibrary(NString::CopyText(entry.path().c_str()));
        return NFileSystem::OpenLibrary(NString::CopyText(ThirdPartyPlugin)) != nullptr;
    }();
    (void)kept;
    auto plugin = QdVst2Plugin::Load(NString::CopyText(ThirdPartyPlugin), error);
    if (!plugin) error = "loading failed: " + error;
    return plugin;
}

bool AllFinite(const QdChannels& channels) {
    for (const auto& channel : channels)
        for (float v : channel)
            if (!std::isfinite(v)) return false;
    return true;
}

TEST(QdThirdPartyHost, Vst2DescribesProcessesAndRoundTripsItsState) {
    std::string error;
    auto plugin = LoadThirdParty(error);
    if (!plugin && error.find("absent") != std::string::npos) GTEST_SKIP() << error;
    ASSERT_TRUE(plugin) << error;

    const QdPluginDescription d = plugin->Describe();
    EXPECT_EQ(d.interfaceName, "VST2");
    EXPECT_FALSE(d.name.empty());
    EXPECT_EQ(d.inputs, 2);
    EXPECT_EQ(d.outputs, 2);
    ASSERT_GT(d.parameters.size(), 0u);
    for (const QdParameterDescription& p : d.parameters) {
        EXPECT_FALSE(p.name.empty());
        EXPECT_GE(p.defaultValue, 0.0);
        EXPECT_LE(p.defaultValue, 1.0);
    }

    ASSERT_TRUE(plugin->Start(48000.0, 256));
    QdRenderOptions options;
    options.blockSize = 256;
    const QdChannels input = QdTestSignal(2, 4096, 48000.0);
    const QdChannels output = QdRender(*plugin, input, options);
    ASSERT_EQ(output.size(), 2u);
    ASSERT_EQ(output[0].size(), 4096u);
    EXPECT_TRUE(AllFinite(output));
    double energy = 0.0;
    for (float v : output[0]) energy += double(v) * v;
    EXPECT_GT(energy, 0.0) << "a delay at its defaults passes the signal";

    // Change a parameter, save, change it back, load: the saved value returns.
    const int32_t last = static_cast<int32_t>(d.parameters.size()) - 1;
    const double original = plugin->GetParameter(last);
    const double changed = original < 0.5 ? 0.75 : 0.25;
    plugin->SetParameter(last, changed);
    const double stored = plugin->GetParameter(last);
    std::vector<uint8_t> state;
    ASSERT_TRUE(plugin->SaveState(state));
    EXPECT_FALSE(state.empty());
    plugin->SetParameter(last, original);
    ASSERT_TRUE(plugin->LoadState(state));
    EXPECT_NEAR(plugin->GetParameter(last), stored, 1e-6);
    plugin->Stop();
}

TEST(QdThirdPartyHost, Vst2LoadFailuresAreReported) {
    std::string error;
    EXPECT_FALSE(QdVst2Plugin::Load(NString::CopyText("/nonexistent/plugin.so"), error));
    EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
    // A shared object without the entry: the C library itself.
    error.clear();
    EXPECT_FALSE(QdVst2Plugin::Load(NString::CopyText("libm.so.6"), error));
    EXPECT_NE(error.find("VSTPluginMain"), std::string::npos) << error;
}

}  // namespace
