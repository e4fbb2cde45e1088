#include "editor/multiparameters/NModulatorsMenu.h"

#include <memory>

#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "plugin/modulation/ModulationValues.h"

namespace {

struct NModulatorsMenuEntry {
    const char* caption;
    const char* info;
    int32_t icon;  // -1: the switch's check box
    int64_t value;
};

// value -1 marks the separator.
const NModulatorsMenuEntry NModulatorsMenuEntries[] = {
    {"Enable modulators", "Enables or disables the modulators.", -1, NModulatorsMenu::EnableCommand},
    {"Randomize", "Generates random settings for the modulators using full randomization.",
     NModulatorsMenu::ProcessIcon, NModulatorsMenu::RandomizeCommand},
    {"Randomize (only enabled)", "Generates random settings, but only for enabled modulators.",
     NModulatorsMenu::ProcessIcon, NModulatorsMenu::RandomizeEnabledCommand},
    {"Presets", "Shows modulator presets.", NModulatorsMenu::LoadIcon, NModulatorsMenu::PresetsCommand},
    {nullptr, nullptr, 0, -1},
    {"Randomize band limits", "Generates random band limit modulation.", NModulatorsMenu::ProcessIcon, 10},
    {"Randomize band limits (overlapping)",
     "Generates random band limit modulation without constraining their potential overlap.",
     NModulatorsMenu::ProcessIcon, 11},
    {"Randomize band gains", "Generates random band gain modulation.", NModulatorsMenu::ProcessIcon, 12},
    {"Randomize band panorama", "Generates random band panorama modulation.", NModulatorsMenu::ProcessIcon, 13},
};

}  // namespace

NModulatorsMenu::NModulatorsMenu(Adapter& owner) : adapter(owner) {
    // The adapter's own randomizations unless a caller puts others in: without them "Randomize" would
    // only switch modulators, and the band entries would do nothing even in a multiband plug-in.
    randomizeModulator = [this](NLFO& modulator, NControl*) {
        adapter.RandomizeModulator(static_cast<int32_t>(&modulator - adapter.modulators));
    };
    generateRandomBandModulation = [this](int32_t kind) { adapter.GenerateRandomBandModulation(kind); };
}

NModulatorsMenu::~NModulatorsMenu() { DropMenu(); }

void NModulatorsMenu::DropMenu() noexcept {
    // A shown menu reports its closing while it is deleted: this object must not hear it half-destroyed.
    if (NMenu* shown = menu.Get()) shown->closed.RemoveTarget(this);
    menu.Reset();
}

void NModulatorsMenu::ShowModulatorsMenu(NOnClickParams*) {
    DropMenu();
    auto* shown = new NMenu(editorWindow, NString());
    menu.Set(shown, true);
    for (const NModulatorsMenuEntry& entry : NModulatorsMenuEntries) {
        if (entry.value < 0) {
            NMenu::AddSeparator(shown);
            continue;
        }
        const int32_t icon =
            entry.icon >= 0 ? entry.icon : (adapter.modulatorsEnabled ? CheckBoxOnIcon : CheckBoxOffIcon);
        shown->AddItem(NMenuItem::CreateWithIconAndInfo(TranslateText(NString(entry.caption)),
                                                        TranslateText(NString(entry.info)), icon,
                                                        static_cast<uint64_t>(entry.value)));
    }
    // Connecting takes the global library lock itself.
    NEventBase::ConnectMember(&shown->closed, this, &NModulatorsMenu::OnModulatorsMenuChoice);
    shown->Show(editorWindow);
}

void NModulatorsMenu::OnModulatorsMenuChoice(NOnNotifyParams* params) {
    NMenu* closedMenu = menu.Get();
    if (closedMenu == nullptr || (params != nullptr && params->sender != nullptr && params->sender != closedMenu))
        return;
    ExecuteCommand(closedMenu->resultValue);
}

void NModulatorsMenu::Refresh() {
    if (editorWindow != nullptr) editorWindow->Refresh();
}

void NModulatorsMenu::ExecuteCommand(int64_t value) {
    switch (value) {
    case PresetsCommand:
        if (showModulatorPresets) showModulatorPresets(editorWindow);
        return;
    case RandomizeCommand: RandomizeModulators(); return;
    case RandomizeEnabledCommand: RandomizeEnabledModulators(); return;
    case EnableCommand:
        adapter.modulatorsEnabled = !adapter.modulatorsEnabled;
        if (!adapter.modulatorsEnabled)
            NModulators::RestoreModulatedParameters(adapter, adapter.modulators, Adapter::ModulatorCount);
        return;
    default:
        if (value >= FirstBandCommand && value <= LastBandCommand && generateRandomBandModulation)
            generateRandomBandModulation(static_cast<int32_t>(value - FirstBandCommand));
        return;
    }
}

void NModulatorsMenu::RandomizeModulators() {
    // The adapter's own: it randomises each modulator before switching it on. Switched on first, a modulator
    // that was off would put back the values its old targets had when it was last on, over what the user
    // set since.
    adapter.RandomizeModulators();
    Refresh();
}

void NModulatorsMenu::RandomizeEnabledModulators() {
    // The modulators' presets are read before the processing lock, which the audio thread waits on.
    const std::shared_ptr<void> presetsAhead = adapter.ReadModulatorPresetsAhead();
    {
        NSynchronizerHolder processing(adapter.ProcessingLock());
        NModulators::RestoreModulatedParameters(adapter, adapter.modulators, Adapter::ModulatorCount);
        for (NLFO& m : adapter.modulators) {
            if (!m.IsOn()) continue;
            if (randomizeModulator) randomizeModulator(m, editorWindow);
            SetSwitch(m.enabled, true);
            m.requestedOn = true;
        }
        adapter.RequestInterpolationReset();
    }
    Refresh();
}
