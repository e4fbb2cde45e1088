// The plug-in module loaded through its exported entry, given an instance that processes a few
// blocks, closed and unloaded at once, again and again in one process, as plug-in scanners and hosts
// that reload projects do: no crash, no thread left behind once the module is gone, and no memory
// kept per cycle.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "testhost/QdProcessProbe.h"
#include "testhost/QdRender.h"
#include "testhost/QdVst2Plugin.h"
#include "testhost/QdVst3Module.h"
#include "testhost/QdVst3Plugin.h"

namespace {

// A host's scan loads and unloads a module many times in quick succession: two hundred cycles make a
// rare fault at teardown (a thread still in the module's code as it goes) show. Each load costs about a
// third of a second under the sanitizers (the loader writes over a million of their records into place)
// and a fifth under Wine; under the sanitizers their leak check at exit also finds a single byte that any
// cycle kept.
constexpr int32_t Cycles = 200;
// Cycles before the memory is first measured: the process's own first-use allocations (the system
// loader's and the heap's tables) settle in them.
constexpr int32_t WarmCycles = 10;
// What the later cycles may add up to in all: a module state kept per cycle (over 100 KB) passes it
// within ten cycles.
constexpr int64_t AllowedGrowth = 1 << 20;

struct CycleCase {
    const char* name;
    bool vst3;
};

// The module beside this program (the VST3 bundle is a folder beside it), not kept loaded.
NString ModuleBeside(bool vst3) {
    const NString folder = NFile::GetDirectory(NFile::MakeAbsolutePath(NFileSystem::ModuleFileName(nullptr)));
    const NString file = CombinePaths(folder, NString::CopyText(QD_QUINDREL_MODULE));
    if (!vst3) return file;
    return CombinePaths(folder, NFile::GetFileNameWithoutExtension(file) + ".vst3");
}

std::unique_ptr<QdHostedPlugin> Load(bool vst3, const NString& path, std::string& error) {
    if (vst3) return QdVst3Plugin::Load(path, error);
    return QdVst2Plugin::Load(path, error);
}

class QdModuleCycles : public ::testing::TestWithParam<CycleCase> {};

TEST_P(QdModuleCycles, LoadProcessCloseUnloadLeavesNothingBehind) {
    const bool vst3 = GetParam().vst3;
    const NString path = ModuleBeside(vst3);
    const NString binary = vst3 ? QdVst3BundleBinary(path) : path;
    ASSERT_FALSE(QdModuleIsLoaded(binary)) << "nothing else may hold the module";
    const int32_t threads = QdProcessThreadCount();
    ASSERT_GT(threads, 0);

    const QdChannels input = QdTestSignal(2, 256, 48000.0);
    const float* const in[2] = {input[0].data(), input[1].data()};
    std::vector<float> left(256), right(256);
    float* const out[2] = {left.data(), right.data()};
    int64_t warm = -1;
    for (int32_t cycle = 0; cycle < Cycles; ++cycle) {
        {
            std::string error;
            std::unique_ptr<QdHostedPlugin> plugin = Load(vst3, path, error);
            ASSERT_TRUE(plugin) << "cycle " << cycle << ": " << error;
            ASSERT_TRUE(plugin->Start(48000.0, 256)) << "cycle " << cycle;
            for (int32_t block = 0; block < 2; ++block)
                ASSERT_TRUE(plugin->Process(const_cast<float* const*>(in), out, 256, {}, {}, QdTransport{}))
                    << "cycle " << cycle;
        }  // closed and unloaded here
        ASSERT_FALSE(QdModuleIsLoaded(binary)) << "cycle " << cycle << ": the module stayed loaded";
        ASSERT_EQ(QdProcessThreadCount(), threads) << "cycle " << cycle << ": a thread outlived its module";
        if (cycle + 1 == WarmCycles) warm = QdProcessMemoryInUse();
    }
    const int64_t end = QdProcessMemoryInUse();
    ASSERT_GE(warm, 0) << "the process's memory cannot be read here";
    EXPECT_LT(end - warm, AllowedGrowth) << "the process grew by " << (end - warm) << " bytes over "
                                         << (Cycles - WarmCycles) << " cycles";
}

INSTANTIATE_TEST_SUITE_P(Interfaces, QdModuleCycles,
                         ::testing::Values(CycleCase{"Vst2", false}, CycleCase{"Vst3", true}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.name); });

}  // namespace
