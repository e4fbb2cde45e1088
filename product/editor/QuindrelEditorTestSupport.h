#pragma once
// The plug-in's windows as after its own start-up, for tests: the module with its resources and its file's
// path (beside which the build put the style library), the built-in style read from there, caption bars
// that hold their buttons, the off-screen window system, and a configuration in a fresh temporary folder.
// The editor opens as a host opens it; a band panel is read back through its controls.

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "core/text/NStringTestSupport.h"
#include "editor/multiband/NMultiBandBandPanel.h"
#include "editor/multiband/NMultiBandEditor.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/editor/NOrvendelEditor.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/threads/NEvent.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "presets/NPresetManagerBase.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "shapes/NSignalGenerator.h"
#include "styles/textured/NTexturedStyle.h"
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

    // The plug-in with the default settings (after construct, when given, has changed them), its editor
    // opened and shown as a host does it, everything queued run. Null when any step failed.
    NControl* OpenEditor(const std::function<void(NOrvendelAudioEffectPlugin&)>& after = nullptr) {
        // On the heap: the object is far larger than a thread's stack under Windows.
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        if (!plugin->Initialize("Quindrel", "Orvendel", bandEffect, 660, 0)) return nullptr;
        if (after) after(*plugin);
        if (!plugin->CreateEditor()) return nullptr;
        plugin->OpenEditor();
        int32_t width = 0, height = 0;
        if (!plugin->EditorServices()->GetEditorSize(*plugin, width, height)) return nullptr;
        if (!plugin->EditorServices()->ShowEditor(*plugin, nullptr)) return nullptr;
        Settle();
        return GetPluginEditor(*plugin);
    }
    // Runs what the windows and the GUI queue hold.
    void Settle() {
        EXPECT_TRUE(NGuiTestSupport::Drain(*system));
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_TRUE(NGuiTestSupport::Drain(*system));
    }
    // As Settle, while a host thread keeps automating: its changes reach the editor by one update every 100 ms,
    // each repainting what it shows, so on a build whose paint takes longer the queue never runs dry; what the
    // test waits for is checked after, and a Settle once the host stops checks that nothing keeps posting.
    void SettleWhileTheHostRuns() {
        NGuiTestSupport::Drain(*system);
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
        NGuiTestSupport::Drain(*system);
    }
    // The multiband contents of the open editor of p (the fixture's plug-in when null), or null.
    NMultiBandEditor* MultiBandContents(NOrvendelAudioEffectPlugin* p = nullptr) const {
        if (p == nullptr) p = plugin.get();
        return p != nullptr && p->EditorParts() != nullptr ? p->EditorParts()->multiBand.get() : nullptr;
    }
    using BandPanel = NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB;
    // Band b's panel in the open editor of p (the fixture's plug-in when null), or null.
    BandPanel* Panel(int32_t band, NOrvendelAudioEffectPlugin* p = nullptr) const {
        NMultiBandEditor* contents = MultiBandContents(p);
        return contents != nullptr ? contents->bandPanels[band] : nullptr;
    }
    // The band panel the editor shows (null: none or several).
    BandPanel* ShownPanel(NOrvendelAudioEffectPlugin* p = nullptr) const {
        BandPanel* shown = nullptr;
        for (int32_t b = 0; b < NMultiBandEditor::BandCount; ++b) {
            BandPanel* panel = Panel(b, p);
            if (panel == nullptr || !panel->GetFlag(NControlFlag::Visible)) continue;
            if (shown != nullptr) return nullptr;
            shown = panel;
        }
        return shown;
    }

    // The effect every band of the next OpenEditor runs.
    NPluginInterfaceFunction bandEffect = &VelmoraAudioEffectPluginInterface;
    NWindowsModule module;
    NWindowSystemOffscreen* system = nullptr;  // owned by the root
    NString folder;
    NPluginConfiguration configuration{NString("unused")};
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
};

// The signal shapes' preset file (kind "NSignalGenerator") in the preset folder, with two presets of harmonics
// (mode 1), which a shape mixed from them takes.
inline void QuindrelWriteHarmonicShapePresets() {
    NPresetManagerBase shapes;
    shapes.Kind = NString("NSignalGenerator");
    NXMLItem document(shapes.NewDocumentName());
    for (const char* name : {"first", "second"}) {
        NSignalGenerator harmonics;
        harmonics.Mode = 1;
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        preset->SetAttribute(NString("name"), NString(name));
        harmonics.SaveToXML(*preset);
    }
    NPresetManagerBase::WritePresetDocument(document, shapes.GetPresetFilePath());
}

// What one band panel shows, read through its controls: per parameter id the text its control shows (a
// value's face, a switch's label with its state), the captions of the groups and of the shape editors
// with each shape editor's main-shape text, and the controls read.
struct QuindrelBandPanelView {
    std::map<std::string, std::string> values;
    std::vector<std::string> groups;
    std::vector<std::string> shapeEditors;
    std::vector<std::string> shapes;
    std::vector<NControl*> controls;
};

inline std::string QuindrelShownText(NControl* control) {
    using NStringTestSupport::Utf8;
    if (auto* value = dynamic_cast<NControlValue*>(control)) return Utf8(value->content->GetText());
    if (auto* box = dynamic_cast<NCheckBox*>(control)) return box->GetState() != 0 ? "on" : "off";
    return std::string();
}

// Finds the control named id below root (depth first), or null.
inline NControl* QuindrelFindControl(NControl* root, const NString& id) {
    if (root->id == id) return root;
    for (NControl* child : root->children)
        if (NControl* found = QuindrelFindControl(child, id)) return found;
    return nullptr;
}

inline QuindrelBandPanelView QuindrelReadBandPanel(
    NAudioEffectPluginToAudioPluginMultiBandAdapter::PluginParametersExtMB& panel) {
    using NStringTestSupport::Utf8;
    QuindrelBandPanelView view;
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(panel.effect);
    if (effect == nullptr) return view;
    NPluginDescription& description = effect->Description();
    for (int32_t i = 0; i < description.parameterCount; ++i) {
        NControl* control = panel.ParameterControl(i);
        if (control == nullptr) continue;
        const NParameterInfo& info = description.parameters[i];
        view.controls.push_back(control);
        if (info.type == NParameterInfo::TypeGroup)
            view.groups.push_back(Utf8(control->GetCaption()));
        else
            view.values[Utf8(info.id)] = QuindrelShownText(control);
    }
    for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) {
        auto* shape = dynamic_cast<NSignalGeneratorEditor*>(
            QuindrelFindControl(&panel, NString("signaleditor") + NString::FormatInteger(k, 10)));
        if (shape == nullptr) continue;
        view.controls.push_back(shape);
        view.shapeEditors.push_back(Utf8(shape->GetCaption()));
        view.shapes.push_back(QuindrelShownText(shape->valueControls[0]));
    }
    return view;
}
