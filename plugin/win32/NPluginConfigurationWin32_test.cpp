// Two processes writing one configuration file at the same time on Windows,
// where a file is replaced with MoveFileExW.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <random>
#include <thread>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"
#include "core/text/NStringTestSupport.h"
#include "plugin/NPluginConfiguration.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int Rounds = 60;

NString FromWide(const wchar_t* s) { return NString(reinterpret_cast<const char16_t*>(s), lstrlenW(s)); }

// The test executable doubles as the writing process: given
// "--qd-configuration-writer <maker folder> <n>", it changes its own key
// Rounds times and exits (code 0 when every change was written), before any
// test runs.
const bool writerChild = [] {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr || count < 4 || lstrcmpW(argv[1], L"--qd-configuration-writer") != 0) {
        if (argv != nullptr) LocalFree(argv);
        return false;
    }
    NPluginConfiguration config(FromWide(argv[2]), NString("Orvendel Quindrel"));
    const NString product = NString("W") + FromWide(argv[3]);
    int failures = 0;
    for (int i = 1; i <= Rounds; ++i) {
        try {
            config.SetDefaultEditorSize(product, 1, i);
        } catch (...) {
            ++failures;
        }
    }
    ExitProcess(failures == 0 ? 0 : 1);
}();

TEST(ConfigurationFilesWin32, TwoProcessesWritingNeverTearTheFile) {
    std::random_device random;
    const NString root =
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-config-procs-%08x%08x", random(), random()));
    const NString maker = CombinePaths(root, NString("Orvendel"));
    NPluginConfiguration config(maker, NString("Orvendel Quindrel"));
    config.SetDefaultBandCount(4);

    wchar_t exe[32768];
    const DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
    ASSERT_TRUE(n > 0 && n < 32768);
    std::atomic<int> running{2};
    int exitCodes[2] = {-1, -1};
    std::thread writers[2];
    for (int p = 0; p < 2; ++p) {
        writers[p] = std::thread([&, p] {
            NStringList arguments;
            arguments.Add(NString("--qd-configuration-writer"));
            arguments.Add(maker);
            arguments.Add(NString::Printf("%d", p));
            exitCodes[p] = NFile::Execute(FromWide(exe), &arguments, NString(), true);
            --running;
        });
    }
    int damaged = 0, reads = 0;
    while (running.load() > 0) {
        NXMLItem document;
        if (config.LoadGlobalConfiguration(document) != NPluginConfiguration::LoadResult::Loaded ||
            !(document.GetAttributeOrDefault("DefaultBandCount", "") == NString("4")))
            ++damaged;
        ++reads;
    }
    for (auto& w : writers) w.join();
    EXPECT_EQ(exitCodes[0], 0);
    EXPECT_EQ(exitCodes[1], 0);
    EXPECT_EQ(damaged, 0) << "of " << reads << " reads";
    NStringList names;
    NFile::GetFileList(false, true, maker, maker, true, names, nullptr);
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(NStringTestSupport::Utf8(names[0]), "Orvendel Quindrel/GlobalConfiguration.xml");
    NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
