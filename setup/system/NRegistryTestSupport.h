#pragma once
// The registry tests' own corner: a fresh key below HKEY_CURRENT_USER\Software, in the real
// registry on Windows and in a store inside the test's folder elsewhere. Test code only.

#include <random>

#include "core/text/NString.h"
#include "gui/help/NHelpTestSupport.h"
#include "setup/system/NRegistryKey.h"

namespace NRegistryTestSupport {

// Points the registry at a store in the folder (POSIX) or leaves the real one (Windows);
// the empty folder returns to the default (setup/system/*/NRegistryTestSupport*_test.cpp).
void UseStoreFolder(const NString& folder);

class RegistryTest : public NHelpTestSupport::FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        UseStoreFolder(CombinePaths(root, NString("store")));
        std::random_device random;
        testKey = NString::Printf("QdSetupTest-%08x%08x", random(), random());
        base = NString("Software\\") + testKey;
    }
    void TearDown() override {
        UseStoreFolder(NString());
        FolderTest::TearDown();
    }

    NString testKey;  // the test's own key name
    NString base;     // its path below HKEY_CURRENT_USER
};

}  // namespace NRegistryTestSupport
