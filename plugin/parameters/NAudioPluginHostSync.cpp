#include "plugin/parameters/NAudioPluginHostSync.h"

#include <algorithm>
#include <cmath>

#include "core/NException.h"
#include "shapes/NEnvelope.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/parameters/NParameterTexts.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The standard table is items 0 to 14, the alternative one items 1 to 15.
const char* const LengthNames[NAudioPluginHostSync::LengthCount + 1] = {
    "128",   "64",    "32",    "16",     "8",      "4",      "2",       "1",
    "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};
const char* const TypeNames[NAudioPluginHostSync::TypeCount] = {"Straight", "Triplets", "Dotted"};

NString AudioPluginHostSyncText(const char* text) { return TranslateText(NString(text), NString()); }

}  // namespace

NAudioPluginHostSync::NAudioPluginHostSync() {
    LengthDescription.v.e.index = 9;
    TypeDescription.v.e.index = 0;
    PhaseDescription.v.f.value = 0.25;
}

NAudioPluginHostSync& NAudioPluginHostSync::operator=(const NAudioPluginHostSync& other) noexcept {
    SwitchInfo = other.SwitchInfo;
    LengthInfo = other.LengthInfo;
    TypeInfo = other.TypeInfo;
    PhaseInfo = other.PhaseInfo;
    Enabled = other.Enabled;
    LengthIndex = other.LengthIndex;
    TypeIndex = other.TypeIndex;
    Phase = other.Phase;
    NoteFactor = other.NoteFactor;
    return *this;
}

void NAudioPluginHostSync::InitParameters(NParameterInfo* switchInfo, NParameterInfo* lengthInfo,
                                          NParameterInfo* typeInfo, NParameterInfo* phaseInfo, const NString& suffix,
                                          bool alternativeLengths) {
    SwitchInfo = switchInfo;
    LengthInfo = lengthInfo;
    TypeInfo = typeInfo;
    PhaseInfo = phaseInfo;
    switchInfo->InitSwitch(
        AudioPluginHostSyncText("Synchronization"),
        AudioPluginHostSyncText("<name>Synchronization panel</name> contains parameters for to-host synchronization."),
        false, NString("sync") + suffix, &Enabled);
    switchInfo->columns[0] = switchInfo->columns[1] = switchInfo->columns[2] = 3;
    lengthInfo->SetupEnum(AudioPluginHostSyncText("Length"), NString("synclength__") + suffix,
                          AudioPluginHostSyncText("<name>Length</name> defines note length, therefore speed."),
                          LengthNames + (alternativeLengths ? 1 : 0), LengthCount, 9, nullptr);
    typeInfo->SetupEnum(
        AudioPluginHostSyncText("Type"), NString("synctype") + suffix,
        AudioPluginHostSyncText("<name>Type</name> defines note type, such as straight notes or triplets."), TypeNames,
        TypeCount, 0, nullptr);
    phaseInfo->SetNumber(
        AudioPluginHostSyncText("Phase"), NString("syncphase") + suffix,
        AudioPluginHostSyncText("<name>Phase</name> defines phase offset of the to-host synchronization."), 0.0, 1.0,
        0.25, NString(), ConvertDegreesText);
}

NString NAudioPluginHostSync::GetLengthName(int32_t index, bool alternative) {
    if (index < 0 || index >= LengthCount) return NString();
    return NString(LengthNames[index + (alternative ? 1 : 0)]);
}

NString NAudioPluginHostSync::GetTypeName(int32_t index) {
    return index >= 0 && index < TypeCount ? NString(TypeNames[index]) : NString();
}

double NAudioPluginHostSync::ComputeNoteFactor(int32_t lengthIndex, int32_t typeIndex) noexcept {
    double f = std::ldexp(1.0, std::clamp(lengthIndex, 0, LengthCount - 1) - 7);
    if (typeIndex == 1) f *= 1.5;
    if (typeIndex == 2) f *= 4.0 / 3.0;
    return f;
}

void NAudioPluginHostSync::Store(const NStorage& storage) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        if (Enabled)
            item.SetAttribute("Enabled", "1");
        else
            item.RemoveAttribute("Enabled");
        item.SetIntegerAttribute("Length", LengthIndex - 7);
        if (TypeIndex != 0)
            item.SetIntegerAttribute("Type", TypeIndex);
        else
            item.RemoveAttribute("Type");
        if (PhaseInfo == nullptr) return;
        if (std::fabs(Phase - 0.25) >= 1e-50)
            item.SetAttribute("Phase", NString::FormatDouble(Phase, 12));
        else
            item.RemoveAttribute("Phase");
        return;
    }
    Enabled = item.HasAttribute("Enabled") && NStorageValues::ReadInteger(item.GetAttribute()) != 0 ? 1 : 0;
    const int64_t length =
        static_cast<int64_t>(NStorageValues::ReadInteger(item.GetAttributeOrDefault("Length", "0"))) + 7;
    LengthIndex = static_cast<int32_t>(std::clamp<int64_t>(length, 0, LengthCount - 1));
    TypeIndex =
        item.HasAttribute("Type") ? std::clamp(NStorageValues::ReadInteger(item.GetAttribute()), 0, TypeCount - 1) : 0;
    Phase = item.HasAttribute("Phase") ? ReadFiniteDouble(item.GetAttribute()) : 0.25;
    NoteFactor = ComputeNoteFactor(LengthIndex, TypeIndex);
    NOnNotifyParams loaded;
    changed.CallNow(loaded);
}
