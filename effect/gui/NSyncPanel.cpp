#include "effect/gui/NSyncPanel.h"

#include <algorithm>
#include <cmath>

#include "controls/values/NControlValue.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "plugin/parameters/NAudioPluginHostSync.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "values/NValueList.h"
#include "values/units/NValueUnits.h"

namespace {

// The standard icon of the "enabled" switch.
constexpr int32_t NSyncPanelEnableIcon = 31;

using NSyncPanelList = NValueList<const char*, const char* const*, int>;

NString NSyncPanelText(const char* text) { return TranslateText(NString(text)); }

// The index within 0..count - 1 (0 for a list without items).
int32_t NSyncPanelClamp(int32_t index, int32_t count) { return count > 0 ? std::clamp(index, 0, count - 1) : 0; }

// A switcher over the description's item list in a grid row with its label.
NSwitcher* NSyncPanelSwitcher(NControl* panel, const char16_t* id, const char* label, const NParameterInfo& info,
                              int32_t index, NValueChoice*& value) {
    auto* list = new NSyncPanelList(NValueLink<int32_t>(index), info.v.e.itemNames, info.v.e.itemCount);
    list->id = u"value";
    value = list;
    auto* switcher = new NSwitcher(panel, id, list, true);  // owned by panel, the value by the switcher
    NControl::AddLabel(
        panel, NContentData::CreateSharedFromString(NSyncPanelText(label), NControlValue::LabelTextFlags), switcher);
    return switcher;
}

}  // namespace

NSyncPanel::NSyncPanel(NControl* parent, NLFO& modulator) : NPanel(parent, u"Sync"), modulator(modulator) {
    const NLFO& m = modulator;
    const bool on = m.hostSync.Enabled != 0;
    const int32_t storedLength = m.syncLength.v.e.index;
    const int32_t storedType = m.syncType.v.e.index;
    const int32_t length = NSyncPanelClamp(storedLength, m.syncLength.v.e.itemCount);
    const int32_t type = NSyncPanelClamp(storedType, m.syncType.v.e.itemCount);
    const double storedPhase = m.syncPhase.v.f.value;
    // A stored phase that is not a number shows the default: clamped, it would stay not a number.
    const double phase = std::isfinite(storedPhase) ? std::clamp(storedPhase, 0.0, 1.0) : m.syncPhase.v.f.defaultValue;

    auto hold = LockExclusive();
    // The switch's description holds the translated caption and help.
    SetCaption(m.syncGroup.name, NCaptionType::Normal);
    SetHelp(m.syncGroup.help);

    // The button keeps its own state (a copy): the modulator's switch is written under the lock.
    enabledButton = new NCaptionButton(u"enabled", NContentData::CreateSharedWithStdIcon(NSyncPanelEnableIcon, 0), true,
                                       NValueLink<bool>(on));
    NEventBase::ConnectMember(&enabledButton->OnCaptionButtonClick, this, &NSyncPanel::OnEnabledChanged);
    NEventBase::ConnectMember(&enabledButton->OnCaptionButtonClick, this, &NSyncPanel::OnEnabledClicked);
    InsertCaptionButton(captionButtons.Count(), enabledButton);

    new NLayoutGrid(this, 2, 0);  // owned by the panel
    lengthSwitcher = NSyncPanelSwitcher(this, u"synclength", "Length", m.syncLength, length, lengthValue_);
    typeSwitcher = NSyncPanelSwitcher(this, u"synctype", "Type", m.syncType, type, typeValue_);
    phaseValue_ = new NValueDegreesFrom01(NValueLink<double>(phase), 0.0, 1.0);
    phaseValue_->id = u"value";
    phaseTracker = new NTracker(this, u"syncphase", phaseValue_, true);  // owned by the panel
    AddLabel(this, NContentData::CreateSharedFromString(NSyncPanelText("Phase"), NControlValue::LabelTextFlags),
             phaseTracker);
    for (NControl* control : {static_cast<NControl*>(lengthSwitcher), static_cast<NControl*>(typeSwitcher),
                              static_cast<NControl*>(phaseTracker)})
        NEventBase::ConnectMember(&control->changed, this, &NSyncPanel::OnChanged);
    // The controls that show the three settings (on the GUI thread, which alone reads them).
    modulator.syncLength.groupControl = static_cast<NControl*>(lengthSwitcher);
    modulator.syncType.groupControl = static_cast<NControl*>(typeSwitcher);
    modulator.syncPhase.groupControl = static_cast<NControl*>(phaseTracker);

    // The contents only: the caption's "enabled" switch must stay clickable while sync is off.
    SetContentEnabled(on);
    // The controls show the modulator's settings, which the modulator saves: a window state restored over
    // them would show, and on the next edit write, stale values.
    SetFlag(NControlFlag::StateSavingEnabled, false);

    if (length != storedLength || type != storedType) modulator.SetSyncSettings(on, length, type, storedPhase);
}

NSyncPanel::~NSyncPanel() {
    // The modulator outlives its editor: left pointing at these controls, its descriptions would hand a
    // deleted control to whoever reads them next.
    for (NParameterInfo* setting : {&modulator.syncLength, &modulator.syncType, &modulator.syncPhase})
        for (NControl* control : {static_cast<NControl*>(lengthSwitcher), static_cast<NControl*>(typeSwitcher),
                                  static_cast<NControl*>(phaseTracker)})
            if (setting->groupControl == control) setting->groupControl = nullptr;
}

void NSyncPanel::Commit(const NObject* sender) {
    // Only the edited setting comes from the panel: the others are taken as the modulator holds them, so that
    // an edit never writes back a value a host changed since the panel was built.
    const NLFO& m = modulator;
    bool on = m.hostSync.Enabled != 0;
    int32_t length = m.syncLength.v.e.index;
    int32_t type = m.syncType.v.e.index;
    double phase = m.syncPhase.v.f.value;
    if (sender == lengthSwitcher)
        length = lengthValue_->Get();
    else if (sender == typeSwitcher)
        type = typeValue_->Get();
    else if (sender == phaseTracker)
        phase = phaseValue_->Get();
    else
        on = enabledButton->IsSwitched();
    modulator.SetSyncSettings(on, length, type, phase);
}

void NSyncPanel::Announce(const NEventParams* cause) {
    NOnNotifyParams record;
    record.sender = cause != nullptr && cause->sender != nullptr ? cause->sender : this;
    record.object = this;
    OnSyncChange.CallNow(record);
}

void NSyncPanel::OnChanged(NOnNotifyParams* params) {
    Commit(params != nullptr ? params->sender : nullptr);
    if (params != nullptr)
        OnSyncChange.CallNow(*params);
    else
        Announce(nullptr);
}

void NSyncPanel::OnEnabledChanged(NOnItemParams<NCaptionButton*>* params) {
    Commit(nullptr);
    Announce(params);
}

void NSyncPanel::OnEnabledClicked(NOnItemParams<NCaptionButton*>* params) {
    SetContentEnabled(enabledButton->IsSwitched());
    Refresh();
    Announce(params);
}
