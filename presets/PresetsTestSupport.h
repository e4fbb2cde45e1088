#pragma once
// Test helpers of the preset library: a small stored type with a parameter table, its preset
// hooks, and a preset folder of its own in the temporary folder. Test code only.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"
#include "core/text/NStringTestSupport.h"
#include "presets/NPresetManagerT.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace PresetsTestSupport {

// A stored type: four parameters, and what the last load saw.
struct Synth {
    static constexpr int32_t Count = 4;
    double values[Count] = {0, 0, 0, 0};
    bool refuseSave = false;  // the name prompt is cancelled
    bool refuseLoad = false;  // the settings are not taken
    NString nameToGive;       // empty: the preset gets no "name"
    int32_t saves = 0;
    int32_t loads = 0;
    int32_t lastSaveIndex = -1;
    bool lastSaveQuiet = false;
    NString loadedAttributes;  // the loaded item's attribute names, ';'-separated
    bool loadedActivePreset = false;

    static NString Key(int32_t i) { return NString::Printf("p%d", static_cast<int>(i)); }
    void Store(const NStorage& storage) {
        for (int32_t i = 0; i < Count; ++i) NStorageValues::StoreDouble(storage, Key(i), values[i], 0, 6, false);
    }
};

// Counts refreshes.
struct CountingView : NPresetView {
    int32_t refreshes = 0;
    void RefreshPresetView() override { ++refreshes; }
};

// The whole file's bytes.
inline std::string ReadBytes(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

inline void WriteBytes(const NString& path, const std::string& bytes) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// Parses a document from text, written with single quotes for readability.
inline void Parse(NXMLItem& item, std::string text) {
    for (char& c : text) {
        if (c == '\'') c = '"';
    }
    NMemoryStream memory;
    memory.Write(text.data(), static_cast<int32_t>(text.size()));
    memory.Seek(0, NStream::FromStart);
    item.Load(memory);
}

// A plain preset element text with the four values.
inline std::string PresetText(const char* name, double a, double b, double c, double d) {
    std::string out = "<preset";
    if (name != nullptr) out += std::string(" name=\"") + name + "\"";
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, " p0=\"%.6f\" p1=\"%.6f\" p2=\"%.6f\" p3=\"%.6f\"/>", a, b, c, d);
    return out + buffer;
}

// A preset folder of its own for as long as it lives (the process-wide one is reset afterwards), for
// tests of the editors that keep presets.
class TemporaryPresetFolder {
public:
    TemporaryPresetFolder() {
        std::random_device random;
        folder = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-presets-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
        NPresetManagerBase::SetPresetFolder(folder);
    }
    ~TemporaryPresetFolder() {
        NPresetManagerBase::SetPresetFolder(NString());
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }
    TemporaryPresetFolder(const TemporaryPresetFolder&) = delete;
    TemporaryPresetFolder& operator=(const TemporaryPresetFolder&) = delete;

    NString folder;
};

// Each test gets a preset folder of its own, removed afterwards.
class PresetFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-presets-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
        NPresetManagerBase::SetPresetFolder(folder);
        manager.Kind = "NTestSynth";
        manager.Target = &synth;
        manager.View = &view;
        path = manager.GetPresetFilePath();
    }
    void TearDown() override {
        NPresetManagerBase::SetPresetFolder(NString());
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }
    // The names of the files and folders directly in the preset folder, ';'-separated and sorted.
    std::string FolderListing() const {
        NStringList list;
        NFile::GetFileList(true, true, folder, folder, false, list, nullptr);
        list.Sort();
        std::string out;
        for (int32_t i = 0; i < list.Count(); ++i) out += NStringTestSupport::Utf8(NFile::GetFileName(list[i])) + ";";
        return out;
    }

    NString folder;
    NString path;
    Synth synth;
    CountingView view;
    NPresetManagerT<Synth> manager;
};

}  // namespace PresetsTestSupport

template <>
struct NPresetHooks<PresetsTestSupport::Synth> {
    static bool Save(PresetsTestSupport::Synth& target, NXMLItem& preset, int32_t index, void*, bool quiet) {
        ++target.saves;
        target.lastSaveIndex = index;
        target.lastSaveQuiet = quiet;
        if (target.refuseSave && !quiet) return false;
        if (!target.nameToGive.IsEmpty() && !quiet) preset.SetAttribute(NString("name"), target.nameToGive);
        target.Store(NStorage{true, &preset});
        return true;
    }
    static bool Load(PresetsTestSupport::Synth& target, NXMLItem& preset, void*) {
        ++target.loads;
        target.loadedAttributes = NString();
        for (int32_t i = 0; i < preset.AttributeCount(); ++i) {
            target.loadedAttributes += preset.AttributeAt(i).name;
            target.loadedAttributes += u';';
        }
        NXMLItem* active = preset.FindSubItem(NString("ActivePreset"));
        target.loadedActivePreset =
            active != nullptr && active->GetAttributeOrDefault(NString("Edit"), NString()) == NString("1");
        if (target.refuseLoad) return false;
        target.Store(NStorage{false, &preset});
        return true;
    }
};
