#pragma once
// The product's plug-in object for tests: its configuration files in a maker's folder of the test's own,
// removed with everything in it after the test.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NString.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "product/NOrvendelAudioEffectPlugin.h"

class ProductPluginFixture : public ::testing::Test {
protected:
    // prefix names the folder.
    explicit ProductPluginFixture(const char* prefix) : prefix_(prefix) {}

    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("%s-%08x%08x", prefix_, random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
    }
    void TearDown() override {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }

    // On the heap: the object is far larger than a thread's stack under Windows.
    std::unique_ptr<NOrvendelAudioEffectPlugin> Construct() {
        return std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
    }
    // Constructed and initialised as the module's entry does, every band running the ring modulator.
    std::unique_ptr<NOrvendelAudioEffectPlugin> Make() {
        auto plugin = Construct();
        EXPECT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        return plugin;
    }

    NString root;
    NPluginConfiguration configuration{NString("unused")};

private:
    const char* prefix_;
};
