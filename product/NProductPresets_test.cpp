// The whole plug-in's presets of the product, through its preset manager.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "presets/NAdapterPresets.h"
#include "presets/PresetsTestSupport.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "streams/xml/NXMLItem.h"

namespace {

TEST(NProductPresets, PresetsRestoreTheSettingsAndKeepTheDryWetSwitches) {
    std::random_device random;
    const NString root =
        CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-product-presets-%08x%08x", random(), random()));
    NFile::CreatePath(root);
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    {
        // On the heap: the object is far larger than a thread's stack under Windows.
        auto plugin =
            std::make_unique<NOrvendelAudioEffectPlugin>(NPluginConfiguration(root, NString("Orvendel Quindrel")));
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        NAdapterPresets presets(*plugin, NString("Quindrel"));
        NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();

        bands.Link = true;
        bands.DryWet100 = true;
        bands.OnGlobalChange(false);
        NXMLItem document(presets.Plugin.NewDocumentName());
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        preset->SetAttribute(NString("name"), NString("Linked"));
        ASSERT_TRUE(NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>::Save(*plugin, *preset, 0, nullptr, true));
        NPresetManagerBase::WritePresetDocument(document, presets.Plugin.GetPresetFilePath());

        bands.Link = false;
        bands.DryWet100 = false;
        bands.DryWet0 = true;
        bands.OnGlobalChange(false);
        ASSERT_TRUE(presets.Plugin.LoadPresetAt(nullptr, 0));
        EXPECT_TRUE(bands.Link) << "the preset's settings are read";
        EXPECT_TRUE(bands.DryWet0) << "the DryWet switches stay as they were";
        EXPECT_FALSE(bands.DryWet100);
    }
    NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
}

}  // namespace
