#pragma once
// Helpers of the settings tests: configuration files in a folder of their own, an adapter that counts its
// re-initialisations beside a multiband layer, a plug-in link that records what the windows ask of the
// plug-in, and dialogs that record every box instead of showing it. Test code only.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "effect/NAdapterTestSupport.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/control/NControl.h"
#include "plugin/NPluginConfiguration.h"

namespace NSettingsTestSupport {

using NStringTestSupport::Utf8;

// The control of that id in the tree below top (top included), null when there is none.
inline NControl* FindById(NControl* top, const char* id) {
    if (top->id == NString(id)) return top;
    for (NControl* child : top->children)
        if (NControl* found = FindById(child, id)) return found;
    return nullptr;
}

// A maker's folder of its own in the temporary folder, removed with the object.
struct Files {
    Files() {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-settings-test-%08x%08x", random(), random()));
        maker = CombinePaths(root, NString("Orvendel"));
        NFile::CreatePath(maker);
        configuration = NPluginConfiguration(maker, NString("Orvendel Quindrel"));
    }
    ~Files() {
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    // An attribute of the root of the global ("GlobalConfiguration.xml") or the plug-in configuration,
    // "(none)" when it is missing.
    std::string Global(const char* key) const {
        NXMLItem document;
        configuration.LoadGlobalConfiguration(document);
        return Read(document, key);
    }
    std::string Plugin(const char* key) const {
        NXMLItem document;
        configuration.LoadPluginConfiguration(document);
        return Read(document, key);
    }
    static std::string Read(NXMLItem& document, const char* key) {
        return document.HasAttribute(NString(key)) ? Utf8(document.GetAttributeOrDefault(NString(key), NString()))
                                                   : std::string("(none)");
    }

    NString root;
    NString maker;
    NPluginConfiguration configuration{NString("unused"), NString("unused")};
};

class CountingAdapter : public NAdapterTestSupport::TestAdapter {
public:
    void InitProcessing() override {
        ++inits;
        TestAdapter::InitProcessing();
    }
    int32_t inits = 0;
};

// The link with every seam recorded: one word per call ("global", "exchange <address>", "button", "preset").
class RecordingLink : public NSettingsPluginLink {
public:
    RecordingLink(CountingAdapter& plugin, NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand,
                  const NPluginConfiguration& configuration)
        : NSettingsPluginLink(plugin, multiBand, configuration) {}
    void GlobalChange() override {
        calls.push_back("global");
        NSettingsPluginLink::GlobalChange();
    }
    void ExchangeNow(const NString& address, NControl*) override { calls.push_back("exchange " + Utf8(address)); }
    void UpdateChannelModeButton() override { calls.push_back("button"); }
    void ChangePreset() override { calls.push_back("preset"); }
    NControl* EditorWindow() override { return editor; }

    std::vector<std::string> calls;
    NControl* editor = nullptr;
};

// What the recording dialogs saw, one entry per box: "info: text", "error: text", "question: text",
// "browser: address", "mail: address | subject", "modal <window id>"; with the parent of each box.
struct DialogLog {
    std::vector<std::string> entries;
    std::vector<NControl*> parents;
    // Runs in place of a modal loop; its answer is the modal result (default: 2, Cancel).
    std::function<int32_t(NControl& window)> modal;
    bool answerYes = false;
    bool mailFails = false;
};

inline DialogLog*& CurrentDialogLog() {
    static DialogLog* log = nullptr;
    return log;
}

// Installs the recording dialogs for its lifetime.
class RecordedDialogs {
public:
    RecordedDialogs() {
        CurrentDialogLog() = &log;
        NSettingsDialogs& d = SettingsDialogs();
        d.showInformation = [](const NString& text, NControl* parent) { Add("info: " + Utf8(text), parent); };
        d.showError = [](const NString& text, NControl* parent) { Add("error: " + Utf8(text), parent); };
        d.askQuestion = [](const NString& text, NControl* parent) {
            Add("question: " + Utf8(text), parent);
            return CurrentDialogLog()->answerYes;
        };
        d.runModal = [](NControl& window, NControl* owner) {
            Add("modal " + Utf8(window.GetId()), owner);
            return CurrentDialogLog()->modal ? CurrentDialogLog()->modal(window) : 2;
        };
        d.openBrowser = [](const NString& address) { Add("browser: " + Utf8(address), nullptr); };
        d.openMail = [](const NString& address, const NString& subject) {
            Add("mail: " + Utf8(address) + " | " + Utf8(subject), nullptr);
            if (CurrentDialogLog()->mailFails) NThrowGeneral(NString("no mail client"));
        };
    }
    ~RecordedDialogs() {
        SettingsDialogs() = DefaultSettingsDialogs();
        CurrentDialogLog() = nullptr;
    }
    RecordedDialogs(const RecordedDialogs&) = delete;
    RecordedDialogs& operator=(const RecordedDialogs&) = delete;

    DialogLog log;

private:
    static void Add(const std::string& entry, NControl* parent) {
        CurrentDialogLog()->entries.push_back(entry);
        CurrentDialogLog()->parents.push_back(parent);
    }
};

}  // namespace NSettingsTestSupport
