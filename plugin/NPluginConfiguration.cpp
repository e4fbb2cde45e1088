#include "plugin/NPluginConfiguration.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NConfigurationFile.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace {

const char* const EditorModeNames[3] = {"Sliders", "Knobs", "Buttons"};

// A switch: the low 8 bits of the integer, as the byte the flag is kept in.
bool ReadSwitch(const NXMLItem& document, const char* key, bool defaultValue) {
    NString text = document.GetAttributeOrDefault(NString(key), NString(defaultValue ? "1" : "0"));
    return static_cast<uint8_t>(NStorageValues::ReadInteger(text)) != 0;
}

NString SizeKey(const NString& productName) {
    NString key("DefaultSize");
    for (int32_t i = 0; i < productName.Length(); ++i)
        if (productName.CharAt(i) > 32) key += productName.CharAt(i);
    return key;
}

}  // namespace

// ---- Paths ----------------------------------------------------------------------------------

NPluginConfiguration::NPluginConfiguration(const NString& moduleName) : moduleName_(moduleName) {}

NPluginConfiguration::NPluginConfiguration(const NString& makerFolder, const NString& moduleName)
    : makerFolder_(makerFolder), moduleName_(moduleName) {}

NString NPluginConfiguration::GetMakerPath() const {
    return makerFolder_.IsEmpty() ? NFile::GetSystemPath(1) : makerFolder_;
}

NString NPluginConfiguration::GetOwnDataPath() const {
    NString path = NFile::MakeAbsolutePath(CombinePaths(GetMakerPath(), moduleName_));
    NFile::CreatePath(path);
    return path;
}

NString NPluginConfiguration::GetGlobalConfigurationPath() const {
    return CombinePaths(GetOwnDataPath(), NString(NConfigurationFile::GlobalName));
}

NString NPluginConfiguration::GetPluginConfigurationPath() const {
    return CombinePaths(GetMakerPath(), NString(NConfigurationFile::PluginName));
}

// ---- Whole documents ------------------------------------------------------------------------

NPluginConfiguration::LoadResult NPluginConfiguration::LoadGlobalConfiguration(NXMLItem& document) const {
    return LoadAt(&NPluginConfiguration::GetGlobalConfigurationPath, document);
}

NPluginConfiguration::LoadResult NPluginConfiguration::LoadPluginConfiguration(NXMLItem& document) const {
    return LoadAt(&NPluginConfiguration::GetPluginConfigurationPath, document);
}

void NPluginConfiguration::SaveGlobalConfiguration(NXMLItem& document) const {
    SaveAt(GetGlobalConfigurationPath(), document);
}

void NPluginConfiguration::SavePluginConfiguration(NXMLItem& document) const {
    SaveAt(GetPluginConfigurationPath(), document);
}

NPluginConfiguration::LoadResult NPluginConfiguration::LoadAt(NString (NPluginConfiguration::*where)() const,
                                                              NXMLItem& document) const {
    NString path;
    try {
        path = (this->*where)();
    } catch (const NException&) {
        // No folder to look in: the same as a file that cannot be read.
        document.name = "Configuration";
        return LoadResult::Damaged;
    }
    return NConfigurationFile::Load(path, document);
}

void NPluginConfiguration::SaveAt(const NString& path, NXMLItem& document) { NConfigurationFile::Save(path, document); }

// ---- Keys of the plug-in configuration ------------------------------------------------------

bool NPluginConfiguration::IsSurroundEnabled() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return ReadSwitch(document, "Surround", false);
}

void NPluginConfiguration::SetSurroundEnabled(bool on) const {
    NConfigurationFile::Change(GetPluginConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("Surround", on ? 1 : 0); });
}

bool NPluginConfiguration::IsConfirmationEnabled() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return ReadSwitch(document, "ConfirmationEnabled", true);
}

void NPluginConfiguration::SetConfirmationEnabled(bool on) const {
    NConfigurationFile::Change(GetPluginConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("ConfirmationEnabled", on ? 1 : 0); });
}

void NPluginConfiguration::IsTabletMode() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    if (document.HasAttribute("TabletMode"))
        SetTabletModeFlag(NStorageValues::ReadInteger(document.GetAttribute()) != 0);
}

void NPluginConfiguration::SetTabletMode() const {
    NConfigurationFile::Change(GetPluginConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("TabletMode", GetTabletModeFlag() ? 1 : 0); });
}

bool NPluginConfiguration::HasOnlinePresetExchange() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return document.HasAttribute("OnlinePresetExchange");
}

void NPluginConfiguration::SetOnlinePresetExchange(bool on) const {
    NConfigurationFile::Change(GetPluginConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("OnlinePresetExchange", on ? 1 : 0); });
}

// ---- Keys of the global configuration -------------------------------------------------------

int32_t NPluginConfiguration::GetEditorMode(int32_t defaultMode) const noexcept {
    return NCatchAll("NAudioPlugin::GetEditorMode", defaultMode, [&]() -> int32_t {
        NXMLItem document;
        LoadGlobalConfiguration(document);
        if (!document.HasAttribute("EditorMode")) return defaultMode;
        const NString text = document.GetAttribute();
        for (int32_t mode = 0; mode < 3; ++mode)
            if (text.CompareNoCase(NString(EditorModeNames[mode])) == 0) return mode;
        return 0;
    });
}

void NPluginConfiguration::SetEditorMode(int32_t mode) const {
    if (mode < 0 || mode > 2) NThrowIndexOutOfRange();
    NConfigurationFile::Change(GetGlobalConfigurationPath(),
                               [&](NXMLItem& d) { d.SetAttribute("EditorMode", NString(EditorModeNames[mode])); });
}

void NPluginConfiguration::GetDefaultEditorSize(const NString& productName, int32_t& width, int32_t& height) const {
    width = height = 0;
    NXMLItem document;
    LoadGlobalConfiguration(document);
    if (!document.HasAttribute(SizeKey(productName))) return;
    ParseSizeText(document.GetAttribute(), width, height);
}

void NPluginConfiguration::SetDefaultEditorSize(const NString& productName, int32_t width, int32_t height) const {
    NConfigurationFile::Change(GetGlobalConfigurationPath(), [&](NXMLItem& d) {
        d.SetAttribute(SizeKey(productName), FormatSizeText(width, height));
    });
}

int32_t NPluginConfiguration::GetAutomationCompatibilityMode() const {
    NXMLItem document;
    LoadGlobalConfiguration(document);
    return NStorageValues::ReadInteger(document.GetAttributeOrDefault("AutomationCompatibilityMode", "1"));
}

void NPluginConfiguration::SetAutomationCompatibilityMode(int32_t mode) const {
    NConfigurationFile::Change(GetGlobalConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("AutomationCompatibilityMode", mode); });
}

int32_t NPluginConfiguration::GetDefaultBandCount() const {
    NXMLItem document;
    LoadGlobalConfiguration(document);
    return NStorageValues::ReadInteger(document.GetAttributeOrDefault("DefaultBandCount", "3"));
}

void NPluginConfiguration::SetDefaultBandCount(int32_t count) const {
    NConfigurationFile::Change(GetGlobalConfigurationPath(),
                               [&](NXMLItem& d) { d.SetIntegerAttribute("DefaultBandCount", count); });
}

// ---- Default settings -----------------------------------------------------------------------

bool NPluginConfiguration::SetDefaultSettingsToCurrent(const StoreOperation& store) const noexcept {
    return NCatchAll("NAudioPlugin::SetDefaultSettingsToCurrent", [&] {
        NXMLItem settings("Settings");
        store(NStorage{true, &settings});
        NConfigurationFile::Change(GetGlobalConfigurationPath(), [&](NXMLItem& d) {
            NXMLItem::WriteXMLAsBinary(*d.GetOrAddSubItem("DefaultSettings"), settings, true);
        });
    });
}

bool NPluginConfiguration::LoadDefaultSettings(const StoreOperation& store) const noexcept {
    return NCatchAll("NAudioPlugin::LoadDefaultSettings", false, [&] {
        NXMLItem document;
        LoadGlobalConfiguration(document);
        const NXMLItem* holder = document.FindSubItem("DefaultSettings");
        if (holder == nullptr) return false;
        NXMLItem settings;
        LoadXmlFromMemory(*holder, settings, true);
        store(NStorage{false, &settings});
        return true;
    });
}

// ---- Process-wide pieces --------------------------------------------------------------------

void LoadXmlFromMemory(const NXMLItem& holder, NXMLItem& document, bool compressed) {
    NMemoryStream memory;
    NXMLItem::ReadBinary(holder, memory, compressed);
    memory.Seek(0, NStream::FromStart);
    if (!document.Load(memory)) NThrowGeneral(TranslateText("The XML does not contain any elements."));
}
