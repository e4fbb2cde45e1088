#pragma once
// NAdapterPresets: the preset managers an effect plug-in keeps for as long as it lives, with or
// without an editor: the whole plug-in's (kind: the product's name), all four modulators'
// ("NModulators") and each modulator's ("NModulator", four managers on one file). The MIDI settings
// window and the band parameter panels keep managers of their own (ControllersKind, BandEffectKind),
// which exist while they do.
//
// It is the adapter's preset stepper (installed by the constructor, removed by the destructor), so the
// preset triggers and the previous/next preset controller step the whole plug-in's presets. The
// adapter calls StepPreset on the audio thread when no GUI link is installed; reading a preset file
// and the plug-in's whole settings store there would allocate and take the editor lock inside the
// processing lock, so the step is handed to a stepping thread of this object instead. A GUI link
// steps on the GUI thread with StepNow.

#include <atomic>
#include <cstdint>

#include "core/text/NString.h"
#include "core/threads/NLock.h"
#include "core/threads/NThread.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "presets/NModulatorPresetHooks.h"
#include "presets/NPluginPresetHooks.h"
#include "presets/NPresetManagerT.h"

class NAdapterPresets;

// The presets of the MIDI settings, kept by the MIDI settings window while it exists; view (the
// window) refreshes its controls after a preset was applied.
class NControllerPresets {
public:
    NControllerPresets(const NAdapterPresets& plugin, NAudioEffectPluginToAudioPluginAdapter& adapter,
                       NPresetView* view);

    NControllersPresetBase Controllers;
    NPresetManagerT<NControllersPresetBase> Manager;
};

// The presets of the band effect, kept by a band parameter panel while it exists: it sets Band.band
// to the band it shows (-1 while none). adapter may be null.
class NBandEffectPresets {
public:
    NBandEffectPresets(NAudioEffectPluginToAudioPluginAdapter* adapter,
                       NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand, NPresetView* view);

    NBandEffectPresetBase Band;
    NPresetManagerT<NBandEffectPresetBase> Manager;
};

class NAdapterPresets final : public NAdapterPresetStepper {
public:
    // The managers of adapter, the whole plug-in's named productName ("Quindrel"); installs itself as
    // the adapter's preset stepper and starts the stepping thread.
    NAdapterPresets(NAudioEffectPluginToAudioPluginAdapter& adapter, const NString& productName);
    // Removes itself from the adapter and stops the stepping thread (a step under way is finished).
    ~NAdapterPresets();
    // The same without going: an owner stops the steps before it takes apart what they load into.
    void StopStepping();
    NAdapterPresets(const NAdapterPresets&) = delete;
    NAdapterPresets& operator=(const NAdapterPresets&) = delete;

    // The kind of the MIDI settings' presets: the whole plug-in's kind followed by "Controllers".
    NString ControllersKind() const { return Plugin.Kind + NString("Controllers"); }
    // The kind of the band effect's presets, shared with the single-band effect: its product name. A
    // constant, not the plug-in's name without "MultiBand": this product's name does not hold the band
    // effect's, and would give another collection.
    static NString BandEffectKind() { return NString("Velmora"); }

    // Any thread, the audio thread included: the step (-1 previous, +1 next) is done on the stepping
    // thread; a step asked for while one waits replaces it. Allocates nothing, waits for nothing.
    void StepPreset(int32_t step) override;
    // GUI thread: steps the whole plug-in's presets at once. False when the file holds no preset.
    // Exceptions of the load (a damaged preset) reach the caller; the index then stays.
    bool StepNow(int32_t step) { return Plugin.StepPreset(nullptr, step); }
    int32_t CurrentPresetIndex() override { return Plugin.CurrentPresetIndex; }
    void SetCurrentPresetIndex(int32_t index) override { Plugin.CurrentPresetIndex = index; }
    // GUI thread: the whole plug-in's (-1) or modulator m's randomizer.
    int32_t GenerateRandomSettingsFromPresets(int32_t modulator) override;
    std::shared_ptr<void> ReadModulatorPresetsAhead() override;
    // Steps handed to the stepping thread and finished (done or failed), for callers that wait.
    int32_t FinishedSteps() const noexcept { return finishedSteps_.load(std::memory_order_acquire); }

    NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter> Plugin;
    NLFOsPresetBase AllModulators;
    NPresetManagerT<NLFOsPresetBase> Modulators;
    NPresetManagerT<NLFO> Modulator[NAudioEffectPluginToAudioPluginAdapter::ModulatorCount];

private:
    class Stepper : public NThread {
    public:
        explicit Stepper(NAdapterPresets& owner) : owner_(owner) {}
        ~Stepper() override;
        void Stop();

    protected:
        int32_t Thread() override;

    private:
        NAdapterPresets& owner_;
    };

    NAudioEffectPluginToAudioPluginAdapter& adapter_;
    std::atomic<int32_t> pendingStep_{0};
    std::atomic<int32_t> finishedSteps_{0};
    NSemaphore wake_{0, 0x7FFFFFFF};
    Stepper stepper_{*this};
};
