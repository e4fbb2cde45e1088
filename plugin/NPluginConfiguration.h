#pragma once
// NPluginConfiguration: the two small XML documents that keep the settings
// outliving one plug-in instance, and the operations on their keys that the
// plug-in object calls.
//
//   "GlobalConfiguration.xml"  this product's own: the module's data folder
//                              (the maker's folder, then the module's name)
//   "NPluginConfiguration.xml" shared by every plug-in of the maker: the
//                              maker's folder itself
//
// Both have the root "Configuration", are written in UTF-8 with tab
// indentation, and keep every setting as an attribute of the root (the stored
// default settings alone are a sub-element). Nothing is cached: each read
// loads the file, each change loads it, changes one key and writes it back,
// so every instance and every process sees a change at its next read.
//
// Loading and writing go through NConfigurationFile, with its guards: a file
// that cannot be read is never written over, a write replaces the file in one
// step, and one process-wide lock covers every load-change-write.
//
// Calls run on the GUI thread or the thread creating a plug-in, never on the
// audio thread (they take a lock and touch the disk).

#include <cstdint>
#include <functional>

#include "core/NTabletMode.h"  // the flag "TabletMode" keeps
#include "core/text/NString.h"
#include "streams/xml/NConfigurationFile.h"

class NXMLItem;
struct NStorage;

class NPluginConfiguration {
public:
    // The configuration of the module named moduleName, in the per-user
    // application-data folder of the maker (NFile::GetSystemPath(1)), asked
    // for anew each time a path is needed.
    explicit NPluginConfiguration(const NString& moduleName);
    // The same with the maker's folder given (in the library's own form).
    NPluginConfiguration(const NString& makerFolder, const NString& moduleName);

    // ---- Paths -------------------------------------------------------------------------

    // The maker's folder; not created. Throws "Could not retrieve system path."
    // when the system names no application-data folder.
    NString GetMakerPath() const;
    // The module's data folder (the maker's folder and the module's name),
    // absolute, created level by level when missing.
    NString GetOwnDataPath() const;
    // GetOwnDataPath() joined with "GlobalConfiguration.xml" (the folder is created).
    NString GetGlobalConfigurationPath() const;
    // GetMakerPath() joined with "NPluginConfiguration.xml" (nothing is created).
    NString GetPluginConfigurationPath() const;

    // ---- Whole documents -----------------------------------------------------------------

    using LoadResult = NConfigurationFile::LoadResult;
    // Loads a document into the caller's item. The item is always named
    // "Configuration" afterwards; a damaged file leaves what the parser had
    // built before the failure, so getters read the keys before the damage.
    // Only NException is absorbed into the result; other failures pass.
    // Also known as NAudioPlugin::LoadGlobalConfiguration.
    LoadResult LoadGlobalConfiguration(NXMLItem& document) const;
    // Also known as NAudioPlugin::LoadPluginConfiguration.
    LoadResult LoadPluginConfiguration(NXMLItem& document) const;
    // Names the item "Configuration" and writes it over the file as described
    // above. Throws, leaving the file as it was: the file cannot be read or
    // parsed (see above), or the writing fails (folder missing, disk full...).
    // Also known as NModule::SaveGlobalConfiguration.
    void SaveGlobalConfiguration(NXMLItem& document) const;
    // Also known as NModule::SavePluginConfiguration.
    void SavePluginConfiguration(NXMLItem& document) const;

    // ---- Keys of the plug-in configuration ------------------------------------------------

    // "Surround" (default off): the low 8 bits of its integer, nonzero = on.
    // Also known as NAudioPlugin::IsSurroundEnabled.
    bool IsSurroundEnabled() const;
    // Also known as NAudioPlugin::SetSurroundEnabled.
    void SetSurroundEnabled(bool on) const;
    // "ConfirmationEnabled" (default on): as "Surround".
    // Also known as NAudioPlugin::IsConfirmationEnabled.
    bool IsConfirmationEnabled() const;
    // Also known as NAudioPlugin::SetConfirmationEnabled.
    void SetConfirmationEnabled(bool on) const;
    // "TabletMode": when present, sets the process-wide tablet-mode flag to
    // (integer != 0); when absent, leaves the flag as it is. Also known as
    // NAudioPlugin::IsTabletMode (which the product's plug-in forwards here).
    void IsTabletMode() const;
    // Writes the process-wide tablet-mode flag as "TabletMode".
    // Also known as NAudioPlugin::SetTabletMode.
    void SetTabletMode() const;
    // "OnlinePresetExchange": whether the user has been asked (the key is present).
    bool HasOnlinePresetExchange() const;
    void SetOnlinePresetExchange(bool on) const;

    // ---- Keys of the global configuration -------------------------------------------------

    // "EditorMode": "Sliders" 0, "Knobs" 1, "Buttons" 2 (compared without
    // regard to case or accents; an empty or unknown text gives 0); without the
    // key, or when reading fails, defaultMode. Never throws.
    // Also known as NAudioPlugin::GetEditorMode (defaultMode: the plug-in's default editor mode).
    int32_t GetEditorMode(int32_t defaultMode) const noexcept;
    // Writes the mode's name (mode 0..2; another mode throws "Index out of range.").
    // Also known as NAudioPlugin::SetEditorMode.
    void SetEditorMode(int32_t mode) const;
    // "DefaultSize" + the product name without characters of code 32 or less:
    // "width,height" ("width;height" is read too); (0, 0) without the key, 0
    // for a number that is not there. Also known as NAudioPlugin::GetDefaultEditorSize (which the
    // product's plug-in forwards here).
    void GetDefaultEditorSize(const NString& productName, int32_t& width, int32_t& height) const;
    // Written with the format "{0.6},{1.6}". Also known as NAudioPlugin::SetDefaultEditorSize.
    void SetDefaultEditorSize(const NString& productName, int32_t width, int32_t height) const;
    // "AutomationCompatibilityMode" (default 1) and "DefaultBandCount" (default 3).
    int32_t GetAutomationCompatibilityMode() const;
    void SetAutomationCompatibilityMode(int32_t mode) const;
    int32_t GetDefaultBandCount() const;
    void SetDefaultBandCount(int32_t count) const;

    // ---- Default settings -------------------------------------------------------------------

    // The plug-in's store operation: writes its whole state into the context's
    // item when saving, takes it over when loading.
    using StoreOperation = std::function<void(const NStorage&)>;
    // Stores the plug-in's current state (an item "Settings", as for the
    // host's state) zlib-compressed in hexadecimal as the text of the
    // sub-element "DefaultSettings" and saves. True when it was saved; an
    // NException gives false silently, another failure false after a report
    // through the debug-message hook.
    // Also known as NAudioPlugin::SetDefaultSettingsToCurrent and NAudioPlugin::SetDefaultSettings.
    bool SetDefaultSettingsToCurrent(const StoreOperation& store) const noexcept;
    // Hands the stored default settings to the store operation; true when
    // some were found and applied. Text that does not inflate or parse gives
    // false and the store operation is not called. Failures as above.
    // Also known as NAudioPlugin::LoadDefaultSettings.
    bool LoadDefaultSettings(const StoreOperation& store) const noexcept;

private:
    LoadResult LoadAt(NString (NPluginConfiguration::*where)() const, NXMLItem& document) const;
    static void SaveAt(const NString& path, NXMLItem& document);

    NString makerFolder_;  // empty: the system's application-data folder each time
    NString moduleName_;
};

// The document kept as hexadecimal text in holder's text (zlib-compressed
// when asked), parsed into document; the reverse of
// NXMLItem::WriteXMLAsBinary. Decoding and parsing failures throw.
void LoadXmlFromMemory(const NXMLItem& holder, NXMLItem& document, bool compressed);
