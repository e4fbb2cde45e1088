#include "plugin/NPluginConfiguration.h"

#include <chrono>
#include <thread>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "core/text/format/NTextScanner.h"
#include "core/threads/NLock.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

const char* const EditorModeNames[3] = {"Sliders", "Knobs", "Buttons"};

// Every load and every load-change-save of both documents, so that two
// instances in one process never lose each other's change.
NLock& ConfigurationLock() {
    static NLock lock;
    return lock;
}

using LoadResult = NPluginConfiguration::LoadResult;

LoadResult LoadDocument(const NString& path, NXMLItem& document) {
    NSynchronizerHolder hold(&ConfigurationLock());
    LoadResult result = LoadResult::Loaded;
    for (int attempt = 0;; ++attempt) {
        try {
            if (!NFile::Exists(path)) {
                result = LoadResult::Missing;
            } else {
                NStdFileStream file(path, NStdFileStream::OpenRead);
                if (!document.Load(file)) result = LoadResult::Missing;
            }
            break;
        } catch (const NException& e) {
            // On Windows another process moving its new file over this one
            // keeps it from being opened for a moment: try again a while
            // before calling the file unreadable.
            if (e.Code() == NException::OpenFailure && attempt < 50 && NFile::Exists(path)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            result = LoadResult::Damaged;
            break;
        }
    }
    // Whatever happened, the caller works on a document with this root.
    document.name = "Configuration";
    return result;
}

[[noreturn]] void ThrowLeftUnchanged(const NString& path) {
    NString message =
        NFormatter(
            TranslateText(NString("Configuration file \"{0}\" could not be read; it was left unchanged."), NString()))
            .AddString(path)
            .GetResult();
    NThrowGeneral(message);
}

void WriteDocument(const NString& path, NXMLItem& document) {
    document.name = "Configuration";
    NXMLItem::SaveToFileAtomically(document, path, false, "utf-8");
}

// Loads, lets change edit the document, and writes it back; a file that is
// there but cannot be read is never written over.
template <class F>
void ChangeDocument(const NString& path, F&& change) {
    NSynchronizerHolder hold(&ConfigurationLock());
    NXMLItem document;
    if (LoadDocument(path, document) == LoadResult::Damaged) ThrowLeftUnchanged(path);
    change(document);
    WriteDocument(path, document);
}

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
    return CombinePaths(GetOwnDataPath(), NString("GlobalConfiguration.xml"));
}

NString NPluginConfiguration::GetPluginConfigurationPath() const {
    return CombinePaths(GetMakerPath(), NString("NPluginConfiguration.xml"));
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
    return LoadDocument(path, document);
}

void NPluginConfiguration::SaveAt(const NString& path, NXMLItem& document) {
    NSynchronizerHolder hold(&ConfigurationLock());
    NXMLItem onDisk;
    if (LoadDocument(path, onDisk) == LoadResult::Damaged) ThrowLeftUnchanged(path);
    WriteDocument(path, document);
}

// ---- Keys of the plug-in configuration ------------------------------------------------------

bool NPluginConfiguration::IsSurroundEnabled() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return ReadSwitch(document, "Surround", false);
}

void NPluginConfiguration::SetSurroundEnabled(bool on) const {
    ChangeDocument(GetPluginConfigurationPath(), [&](NXMLItem& d) { d.SetIntegerAttribute("Surround", on ? 1 : 0); });
}

bool NPluginConfiguration::IsConfirmationEnabled() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return ReadSwitch(document, "ConfirmationEnabled", true);
}

void NPluginConfiguration::SetConfirmationEnabled(bool on) const {
    ChangeDocument(GetPluginConfigurationPath(),
                   [&](NXMLItem& d) { d.SetIntegerAttribute("ConfirmationEnabled", on ? 1 : 0); });
}

void NPluginConfiguration::IsTabletMode() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    if (document.HasAttribute("TabletMode"))
        SetTabletModeFlag(NStorageValues::ReadInteger(document.GetAttribute()) != 0);
}

void NPluginConfiguration::SetTabletMode() const {
    ChangeDocument(GetPluginConfigurationPath(),
                   [&](NXMLItem& d) { d.SetIntegerAttribute("TabletMode", GetTabletModeFlag() ? 1 : 0); });
}

bool NPluginConfiguration::HasOnlinePresetExchange() const {
    NXMLItem document;
    LoadPluginConfiguration(document);
    return document.HasAttribute("OnlinePresetExchange");
}

void NPluginConfiguration::SetOnlinePresetExchange(bool on) const {
    ChangeDocument(GetPluginConfigurationPath(),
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
    ChangeDocument(GetGlobalConfigurationPath(),
                   [&](NXMLItem& d) { d.SetAttribute("EditorMode", NString(EditorModeNames[mode])); });
}

void NPluginConfiguration::GetDefaultEditorSize(const NString& productName, int32_t& width, int32_t& height) const {
    width = height = 0;
    NXMLItem document;
    LoadGlobalConfiguration(document);
    if (!document.HasAttribute(SizeKey(productName))) return;
    const NString text = document.GetAttribute();
    NTextScanner comma("{0},{1}", text);
    if (comma.MatchedCount() >= 2) {
        comma.ReadInt32(width).ReadInt32(height);
        return;
    }
    NTextScanner semicolon("{0};{1}", text);
    semicolon.ReadInt32(width).ReadInt32(height);
}

void NPluginConfiguration::SetDefaultEditorSize(const NString& productName, int32_t width, int32_t height) const {
    ChangeDocument(GetGlobalConfigurationPath(), [&](NXMLItem& d) {
        d.SetAttribute(SizeKey(productName),
                       NString::Printf("%d,%d", static_cast<int>(width), static_cast<int>(height)));
    });
}

int32_t NPluginConfiguration::GetAutomationCompatibilityMode() const {
    NXMLItem document;
    LoadGlobalConfiguration(document);
    return NStorageValues::ReadInteger(document.GetAttributeOrDefault("AutomationCompatibilityMode", "1"));
}

void NPluginConfiguration::SetAutomationCompatibilityMode(int32_t mode) const {
    ChangeDocument(GetGlobalConfigurationPath(),
                   [&](NXMLItem& d) { d.SetIntegerAttribute("AutomationCompatibilityMode", mode); });
}

int32_t NPluginConfiguration::GetDefaultBandCount() const {
    NXMLItem document;
    LoadGlobalConfiguration(document);
    return NStorageValues::ReadInteger(document.GetAttributeOrDefault("DefaultBandCount", "3"));
}

void NPluginConfiguration::SetDefaultBandCount(int32_t count) const {
    ChangeDocument(GetGlobalConfigurationPath(),
                   [&](NXMLItem& d) { d.SetIntegerAttribute("DefaultBandCount", count); });
}

// ---- Default settings -----------------------------------------------------------------------

bool NPluginConfiguration::SetDefaultSettingsToCurrent(const StoreOperation& store) const noexcept {
    return NCatchAll("NAudioPlugin::SetDefaultSettingsToCurrent", [&] {
        NXMLItem settings("Settings");
        store(NStorage{true, &settings});
        ChangeDocument(GetGlobalConfigurationPath(), [&](NXMLItem& d) {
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
