// The plug-in's multiband randomisation and the "Auto" output gain.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/threads/NLock.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NProgressWindow.h"
#include "editor/header/NEditorHeader.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyleTypes.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "plugin/parameters/NParameterInfo.h"
#include "presets/NAdapterPresets.h"
#include "presets/NPresetDocumentCache.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "shapes/NSignalGenerator.h"

namespace {

NString OrvendelRandomNumbered(const char* prefix, int32_t n) {
    return NString(prefix) + NString::FormatInteger(n, 10);
}

}  // namespace

NControl* NOrvendelAudioEffectPlugin::EditorHeaderWindow() const noexcept {
    return editorHeader_ != nullptr ? editorHeader_->window : nullptr;
}

void NOrvendelAudioEffectPlugin::GenerateRandomModulators() {
    const uint32_t k = NextRandom() % 6;
    if (k == 0) {
        DisableModulators();
    } else if (k == 1) {
        RandomizeModulators();
    } else {
        const uint32_t a = NextRandom();
        const uint32_t b = NextRandom();
        GenerateRandomBandModulation(static_cast<int32_t>((a & 1) != 0 ? (b & 3) : (b & 1)));
    }
}

void NOrvendelAudioEffectPlugin::GenerateRandomSettings(double amount) {
    Guard("NAudioEffectPluginToAudioPluginMultiBandAdapter::GenerateRandomSettings", [&] {
        // The modulators' presets are read before the locks, as for the smart Random.
        const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
        {
            NReinitialisationHolder hold(*this);
            // Limits beyond the layout are not kept by the settings store (the undo could not put them
            // back), and a band added later takes a limit of its own anyway: they stay as they are.
            double unused[BandCount - 1];
            {
                NSynchronizerHolder settings(multiBand_.SettingsLock());
                for (int32_t i = 0; i < BandCount - 1; ++i) unused[i] = multiBand_.BandLimit(i).v.f.value;
            }
            NAudioEffectPluginToAudioPluginAdapter::GenerateRandomSettings(amount);
            {
                NSynchronizerHolder settings(multiBand_.SettingsLock());
                for (int32_t i = std::max(multiBand_.BandCount - 1, 0); i < BandCount - 1; ++i)
                    multiBand_.BandLimit(i).v.f.value = unused[i];
            }
            multiBand_.TidyRandomizedLayout();
            multiBand_.ApplyEffectParameters();
        }
        // The host follows the new values (outside the locks: a host may call back).
        NotifyAllParameterValues();
    });
}

int32_t NOrvendelAudioEffectPlugin::GenerateRandomSettingsSmart() {
    constexpr int32_t smartCount = 65536;
    const bool done = Guard("NAudioEffectPluginToAudioPluginMultiBandAdapter::GenerateRandomSettingsSmart", [&] {
        // The preset files the bands, their shapes and the modulators are mixed from are read here, before
        // the locks: the host's audio thread waits on the processing lock (parameter changes, controllers)
        // and must not wait on the disk and the parser. Under the locks the reads are served from memory.
        NPresetDocumentCache documents;
        documents.Preload(NBandEffectPresets(this, multiBand_, nullptr).Manager.GetPresetFilePath());
        documents.Preload(NPresetManagerBase::PresetFilePathOf(NString(NSignalGenerator::PresetKind)));
        const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
        {
            NReinitialisationHolder hold(*this);
            int32_t count;
            {
                NSynchronizerHolder settings(multiBand_.SettingsLock());
                count = std::clamp(multiBand_.BandCount, 1, BandCount);
            }
            for (int32_t b = 0; b < count; ++b) {
                NAudioEffectPlugin* effect = multiBand_.BandEffect(b);
                if (effect == nullptr) continue;
                NBandEffectPresets presets(this, multiBand_, nullptr);
                presets.Band.band = b;
                const int32_t d = presets.Manager.GenerateRandomSettings();
                if (d > 1 && NextRandom() % static_cast<uint32_t>(d) != 0)
                    effect->RandomizeSpecialItems();
                else
                    effect->RandomizeParameters(1.0);
            }
            GenerateRandomModulators();
            multiBand_.OnGlobalChange(false);
            multiBand_.ApplyEffectParameters();
            InitProcessing();
            RequestNoSmoothing();
        }
        NotifyAllParameterValues();
    });
    return done ? smartCount : 0;
}

void NOrvendelAudioEffectPlugin::GenerateRandomBandModulation(int32_t type) {
    if (type < 0 || type > 3) return;
    // The modulators' presets are read before the locks, as for the smart Random (which holds them
    // already when it comes here).
    const std::shared_ptr<void> presetsAhead = ReadModulatorPresetsAhead();
    {
        NReinitialisationHolder hold(*this);
        DisableModulators();
        int32_t bands;
        {
            NSynchronizerHolder settings(multiBand_.SettingsLock());
            bands = std::clamp(multiBand_.BandCount, 1, BandCount);
        }
        const char* prefix = type <= 1 ? "Band limit " : type == 2 ? "Band gain " : "Band panorama ";
        const int32_t c = type <= 1 ? bands - 1 : bands;
        if (c <= 0) return;

        // Interval ends on a 0..1 scale, one per band, ascending.
        double positions[BandCount] = {};
        if (bands == 2) {
            const double g = DrawUniform() - 0.5;
            const double h = (g * g + 0.5) * 0.5;
            positions[0] = h;
            positions[1] = 1.0 - h;
        } else {
            const double w = 1.0 / (bands + 1);
            for (int32_t i = 1; i <= bands; ++i) {
                const double u = DrawUniform() - 0.5;
                positions[i - 1] = u * u * w + i * w;
            }
            std::sort(positions, positions + bands);
        }
        double depth = static_cast<double>(NextRandom() & 7) * 0.1 + 0.3;
        if (type == 2) depth *= 0.5;

        int32_t candidates[BandCount];
        int32_t left = c;
        for (int32_t i = 0; i < c; ++i) candidates[i] = i + 1;
        for (int32_t m = 0; m < ModulatorCount && left > 0; ++m) {
            NLFO& modulator = modulators[m];
            RandomizeModulator(m);
            NSynchronizerHolder list(NLFOParameter::ListLock());
            modulator.RemoveAllButFirst();
            const int32_t assign = m == ModulatorCount - 1 ? left : static_cast<int32_t>(NextRandom() % left) + 1;
            for (int32_t k = 0; k < assign && left > 0; ++k) {
                NLFOParameter& t =
                    k == 0 ? modulator.TargetAt(0) : modulator.AppendTarget(std::make_unique<NLFOParameter>());
                if (k > 0) t.restoreValue = -1.0;
                const int32_t at = static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(left));
                const int32_t n = candidates[at];
                std::copy(candidates + at + 1, candidates + left, candidates + at);
                --left;
                const NString id = OrvendelRandomNumbered(prefix, n);
                const int32_t index = FindParameterByID(id);
                t.parameterIndex = index >= 0 ? index : 0;
                t.parameterID = id;
                t.enabled = index >= 0;
                t.restoreValue = GetParameter(t.parameterIndex);
                t.invert = k > 0 && (NextRandom() & 1) != 0;
                if (type == 0) {
                    t.rangeMode = 4;
                    t.value.v.f.value = positions[n - 1];
                    t.maxValue.v.f.value = positions[n];
                } else if (type == 1) {
                    t.rangeMode = 4;
                    t.value.v.f.value = positions[NextRandom() % static_cast<uint32_t>(n)];
                    t.maxValue.v.f.value =
                        n < c ? positions[n + static_cast<int32_t>(NextRandom() % static_cast<uint32_t>(c - n))]
                              : positions[n];
                } else {
                    t.rangeMode = 1;
                    t.value.v.f.value = 0.5;
                    t.range.v.f.value = depth;
                }
            }
            modulator.requestedOn = true;
            modulator.CommitSwitch();
        }
        RequestNoSmoothing();
        UpdateModulatorTitles();
    }
    if (NAdapterEditorView* editor = EditorView()) editor->Refresh();
}

// ---- "Auto" output gain ---------------------------------------------------------------------------------

double NOrvendelAudioEffectPlugin::CorrectOutputGainFromAGC() {
    NBoundParameterInfo& output = multiBand_.OutputGain();
    const double factor = GainCompensationGain();
    // Before anything was measured the gain may be 0 (or not finite): its logarithm would drive the
    // output gain to the bottom of its range (or to NaN), silencing the plug-in for no reason.
    if (std::isfinite(factor) && factor > 0.0) {
        const double db = output.v.f.value + 20.0 * std::log10(factor);
        output.v.f.value =
            std::clamp(std::isfinite(db) ? db : output.v.f.value, output.v.f.minimum, output.v.f.maximum);
        multiBand_.OnParameterValueChange(output);
    }
    return output.v.f.value;
}

void NOrvendelAudioEffectPlugin::OnAutoGain(uint8_t modifiers) noexcept {
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::OnAutoGain", [&] {
        constexpr uint8_t all = NSystemEvent::Ctrl | NSystemEvent::Alt | NSystemEvent::Shift;
        if ((modifiers & all) == all) {
            RunAutoGainOverPresets();
            return;
        }
        if (automaticGainCompensation) {
            CorrectOutputGainFromAGC();
        } else {
            automaticGainCompensation = true;
            InitProcessing();
            // Switched back off however the measuring ends.
            struct Restore {
                NOrvendelAudioEffectPlugin& plugin;
                ~Restore() {
                    plugin.automaticGainCompensation = false;
                    plugin.InitProcessing();
                }
            } restore{*this};
            // The wait cursor while the GUI thread waits for the measurement, however it ends.
            struct Busy {
                Busy() { SetApplicationCursor(static_cast<int32_t>(NStdCursor::Wait)); }
                ~Busy() { SetApplicationCursor(-1); }
            } busy;
            if (autoGainWait)
                autoGainWait(autoGainMeasureMs);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(autoGainMeasureMs));
            CorrectOutputGainFromAGC();
        }
        if (NControl* window = EditorHeaderWindow()) window->Refresh();
    });
}

void NOrvendelAudioEffectPlugin::RunAutoGainOverPresets() {
    {
        NSynchronizerHolder processing(NAudioPlugin::ProcessingLock());
        automaticGainCompensation = true;
        SetGainCompensationWindow(autoGainPresetWindow);
    }
    InitProcessing();
    NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter>& manager = presets_.Plugin;
    const int32_t count = manager.CountPresets();
    NControl* owner = EditorHeaderWindow();
    std::unique_ptr<NProgressWindow> progress;
    if (owner != nullptr) {
        NSharedContent info = NSharedContent::Create();
        info.Edit().SetSTMLFromText(TranslateText(NString("Processing presets")));
        progress = std::make_unique<NProgressWindow>(info, owner, 0.0, static_cast<double>(count - 1), 0.0, true, 1,
                                                     NString());
        progress->Show(owner);
    }
    try {
        for (int32_t i = 0; i < count; ++i) {
            if (progress != nullptr && progress->IsCancelled()) break;
            manager.LoadPresetAt(nullptr, i);
            if (autoGainWait)
                autoGainWait(autoGainPresetMs);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(autoGainPresetMs));
            CorrectOutputGainFromAGC();
            manager.ReplaceCurrentPreset(nullptr);
            if (progress != nullptr) progress->SetProgress(static_cast<double>(i), 0);
        }
    } catch (const NException& e) {
        // The error box first; the progress window is destroyed after the box was closed.
        NSharedContent info = NSharedContent::Create();
        info.Edit().SetSTMLFromText(e.Message());
        if (owner != nullptr) NMessageDialogWindow::ShowError(info, owner, NString());
        progress.reset();
    }
}
