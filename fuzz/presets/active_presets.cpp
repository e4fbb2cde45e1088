// The active-preset chain on any bytes: the input is the product's active-presets file, read into the
// plug-in's list (ReadActivePresetsFile), and each entry's settings text (hexadecimal, a compressed or plain
// document) is loaded into the whole plug-in the way the editor's selector loads it, the multiparameters'
// controllers assigned after it. A damaged entry is refused; after every entry the plug-in plays finite
// audio.

#include <memory>

#include "editor/multiparameters/NActivePresetsPanel.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "fuzz/FuzzPluginSupport.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/modulation/controllers/AssignMultiParameterControllers.h"
#include "presets/NActivePresetsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 262144) return -1;
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    static std::unique_ptr<NAudioPlugin> plugin = FuzzPluginSupport::MakePlugin();
    static const NString path =
        CombinePaths(FuzzSupport::ProcessFolder("activepresets"), NString("Quindrelpresets.active"));
    Adapter& adapter = dynamic_cast<Adapter&>(*plugin);
    FuzzSupport::WriteFile(path, data, size);
    adapter.activePresets.clear();
    const int32_t count = ReadActivePresetsFile(path, [&](const NString& name, const NString& settings) {
        adapter.activePresets.push_back({name, settings});
    });
    FuzzSupport::Check(count == static_cast<int32_t>(adapter.activePresets.size()), "the count of entries read");

    NMultiParameterControls controls(adapter);
    NActivePresetsPanel panel(adapter, controls);
    panel.assignMultiParameterControllers = [](Adapter& a) {
        AssignMultiParameterControllers(a.controllerSlots, a.multiParameters);
    };
    for (int32_t i = 0; i < count && i < 8; ++i) {
        adapter.currentActivePreset = i;
        panel.LoadActivePreset();
        FuzzPluginSupport::PlayTone(*plugin, 1);
    }
    panel.ForgetControls();
    controls.ForgetControls();
    adapter.activePresets.clear();
    return 0;
}
