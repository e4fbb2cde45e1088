// The one count of live adapters of every kind, and the module object it keeps alive.

#include "hosts/module/NInstanceCount.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/threads/NThread.h"
#include "hosts/module/NLibraryEntry.h"

namespace {

TEST(NInstanceCount, TheModuleLivesWhileAnyInstanceLives) {
    DestroyModuleInstance();
    ASSERT_EQ(NInstanceCount::Live(), 0);

    NInstanceCount::Acquire();  // say a VST2 adapter
    NModule* module = GetModule();
    ASSERT_NE(module, nullptr);
    NInstanceCount::Acquire();  // and a VST3 adapter
    EXPECT_EQ(GetModule(), module) << "one module for both";
    NInstanceCount::Release();  // the VST2 adapter goes: the VST3 one still needs the module
    EXPECT_EQ(GetModule(), module);
    EXPECT_EQ(NInstanceCount::Live(), 1);
    NInstanceCount::Release();
    EXPECT_EQ(GetModule(), nullptr);
    EXPECT_EQ(NInstanceCount::Live(), 0);

    NInstanceCount::Release();  // unmatched: the count stays at 0
    EXPECT_EQ(NInstanceCount::Live(), 0);
    NInstanceCount::Acquire();
    EXPECT_NE(GetModule(), nullptr) << "made again by the next instance";
    NInstanceCount::Release();
    EXPECT_EQ(GetModule(), nullptr);
}

TEST(NInstanceCount, InstancesComingAndGoingOnManyThreadsNeverLoseTheModule) {
    DestroyModuleInstance();
    NInstanceCount::Acquire();  // one instance stays throughout
    NModule* const module = GetModule();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([module] {
            for (int i = 0; i < 200; ++i) {
                NInstanceCount::Acquire();
                EXPECT_EQ(GetModule(), module);
                NInstanceCount::Release();
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(GetModule(), module);
    EXPECT_EQ(NInstanceCount::Live(), 1);
    NInstanceCount::Release();
    EXPECT_EQ(GetModule(), nullptr);
}

// Unloading ends the module whatever the count; the adapters still alive at that point (a host that
// never released them) release into nothing.
TEST(NInstanceCount, UnloadingDestroysTheModuleEvenWhileInstancesLive) {
    DestroyModuleInstance();
    NInstanceCount::Acquire();
    ASSERT_NE(GetModule(), nullptr);
    NLibraryProcessDetach();
    EXPECT_EQ(GetModule(), nullptr);
    EXPECT_EQ(NInstanceCount::Live(), 1);
    NInstanceCount::Release();
    EXPECT_EQ(GetModule(), nullptr);
    EXPECT_EQ(NInstanceCount::Live(), 0);
    SetLibraryDetaching(false);
}

}  // namespace
