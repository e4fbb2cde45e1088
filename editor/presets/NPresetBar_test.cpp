// The preset bars of the plug-in's windows and the quick preset menu, on the plug-in's own managers.
#include "editor/presets/NPresetBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/text/NStringTestSupport.h"
#include "effect/NAdapterTestSupport.h"
#include "effect/NBandEffectTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NStyleTypes.h"
#include "gui/style/NTestStyle.h"
#include "gui/stml/NSTMLTestSupport.h"
#include "presets/NAdapterPresets.h"
#include "presets/PresetsTestSupport.h"

namespace {

using NPresetBarTestPluginWindow = NPresetManagerT<NAudioEffectPluginToAudioPluginAdapter>::PresetWindow;

class NPresetBarTest : public ::testing::Test {
protected:
    NPresetBarTest() : session(new NTestStyle), system(session.System()), presets(adapter, NString("QdTestPlugin")) {
        window = NGuiTestSupport::MakeWindow(NString("editor"), 10, 10, 400, 300);
    }
    ~NPresetBarTest() override { system.SetIdleHandler(nullptr); }

    double& Gain() { return adapter.Gain().parameters_[0].v.f.value; }
    // The whole plug-in's presets with these names and gains: top level, or all in a folder.
    void WritePresets(const std::vector<std::pair<const char*, double>>& presetList, bool inFolder = false) {
        NXMLItem document(presets.Plugin.NewDocumentName());
        NXMLItem* parent = &document;
        if (inFolder) {
            parent = document.AddSubItem(NString("Directory"));
            parent->SetAttribute(NString("Name"), NString("F"));
        }
        for (const auto& [name, gain] : presetList) {
            Gain() = gain;
            NXMLItem* preset = parent->AddSubItem(NString("preset"));
            preset->SetAttribute(NString("name"), NString(name));
            ASSERT_TRUE(adapter.CreatePresetFromSettings(*preset));
        }
        NPresetManagerBase::WritePresetDocument(document, presets.Plugin.GetPresetFilePath());
    }
    void Click(NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = window.get();
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    static std::string Ids(const NControl& control) {
        std::string out;
        for (NCaptionButton* button : control.captionButtons) out += NStringTestSupport::Utf8(button->id) + ";";
        return out;
    }
    int32_t PresetWindows() const {
        int32_t n = 0;
        for (NControl* top : session.Root().topLevelWindows)
            if (dynamic_cast<NPresetBarTestPluginWindow*>(top) != nullptr) ++n;
        return n;
    }
    // A menu row as "text=value"; rich-text rows by their parsed items.
    static std::string Row(const NMenuItem& item) {
        std::string text;
        const NSharedContent shared = item.GetContent();
        if (const NContentData* content = shared.Get()) {
            text = NStringTestSupport::Utf8(content->GetText());
            if (content->GetSTML() != nullptr) text += NSTMLTestSupport::DumpItems(content->GetSTML()->items);
        }
        return text + "=" + std::to_string(int64_t(item.value));
    }
    // Answers the next menu: records its rows as "text=value" and chooses the row (-1 dismisses).
    void AnswerMenu(int32_t choice) {
        menuRows.clear();
        system.SetIdleHandler([this, choice] {
            for (NControl* top : session.Root().topLevelWindows) {
                auto* menu = dynamic_cast<NMenu*>(top);
                if (menu == nullptr || !menu->GetFlag(NControlFlag::WindowShown) || menu->modalResult != 0) continue;
                for (int32_t i = 0; i < menu->GetCount(); ++i) menuRows.push_back(Row(*menu->GetItemAt(i)));
                if (choice < 0) {
                    menu->Cancel();
                } else {
                    menu->current = choice;
                    menu->ActivateCurrentItem();
                }
                return;
            }
        });
    }

    PresetsTestSupport::TemporaryPresetFolder folder;
    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    NAdapterTestSupport::TestAdapter adapter;
    NAdapterPresets presets;
    std::unique_ptr<NWindow> window;
    std::vector<std::string> menuRows;
};

// Each window's bar: three buttons after the caption buttons it has, the first with its caption and
// kept by the manager.
TEST_F(NPresetBarTest, BarsOfTheStoredObjectsFollowTheWindowsCaptionButtons) {
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    NControllerPresets midi(presets, adapter, nullptr);
    NBandEffectPresets band(&adapter, multiBand, nullptr);
    auto check = [&](auto& manager, const char* what) {
        std::unique_ptr<NWindow> own = NGuiTestSupport::MakeWindow(NString("own"), 10, 10, 300, 200);
        own->InsertCaptionButton(0, std::make_unique<NCaptionButton>(NString("copy")).release());  // owned by own
        NCaptionButton* button = CreatePresetBar(manager, own.get());
        EXPECT_EQ(Ids(*own), "copy;presetbutton;presetprevious;presetnext;") << what;
        EXPECT_EQ(button, manager.PresetButton) << what;
        EXPECT_EQ(button, own->captionButtons[1]) << what;
        EXPECT_NE(NStringTestSupport::Utf8(button->face->GetText()).find("Presets"), std::string::npos) << what;
        EXPECT_NE(own->captionButtons[3]->flags & NCaptionButton::GapBefore, 0) << what;
    };
    check(presets.Plugin, "plug-in");
    check(presets.Modulator[2], "modulator");
    check(midi.Manager, "MIDI settings");
    check(band.Manager, "band effect");
}

// The arrows step and wrap, Ctrl+click loads a random preset without a window, a click opens the
// preset window of the plug-in's manager.
TEST_F(NPresetBarTest, ButtonsCallTheManager) {
    WritePresets({{"soft", 0.2}, {"loud", 0.7}});
    CreatePresetBar(presets.Plugin, window.get());
    presets.Plugin.CurrentPresetIndex = 0;
    struct Step {
        int32_t button;
        int32_t index;
        double gain;
    };
    for (const Step& s : {Step{2, 1, 0.7}, Step{2, 0, 0.2}, Step{1, 1, 0.7}}) {
        Click(window->captionButtons[s.button]);
        EXPECT_EQ(presets.Plugin.CurrentPresetIndex, s.index);
        EXPECT_DOUBLE_EQ(Gain(), s.gain);
    }
    Gain() = 0.5;
    system.SetInputState(NSystemEvent::Ctrl);
    Click(window->captionButtons[0]);
    system.SetInputState(0);
    EXPECT_TRUE(Gain() == 0.2 || Gain() == 0.7);
    EXPECT_EQ(presets.Plugin.Window, nullptr);
    EXPECT_EQ(PresetWindows(), 0);

    Click(window->captionButtons[0]);
    ASSERT_NE(presets.Plugin.Window, nullptr);
    EXPECT_TRUE(presets.Plugin.Window->GetFlag(NControlFlag::WindowShown));
    Click(window->captionButtons[0]);  // replaces the first window
    EXPECT_EQ(PresetWindows(), 1);
}

// The quick menu lists every top-level preset, twins included, then "Add", "Edit" and "Close" with
// their icons; a chosen preset is applied without moving the current index.
TEST_F(NPresetBarTest, PresetMenuEntries) {
    const NString editInfo("Shows a preset editor providing additional features.");
    const NString closeInfo("Closes this menu.");
    struct Fixed {
        const char* title;
        const NString& info;
        NStdIcon icon;
        int64_t value;
    };
    std::vector<std::string> fixedRows;
    for (const Fixed& f :
         {Fixed{"Add", editInfo, NStdIcon::Add, 100001}, Fixed{"Edit", editInfo, NStdIcon::Process, 100000},
          Fixed{"Close", closeInfo, NStdIcon::Close, -1}}) {
        std::unique_ptr<NMenuItem> item(
            NMenuItem::CreateWithIconAndInfo(NString(f.title), f.info, int32_t(f.icon), uint64_t(f.value)));
        fixedRows.push_back(Row(*item));
    }
    WritePresets({{"twin", 0.2}, {"twin", 0.7}});
    presets.Plugin.CurrentPresetIndex = 0;
    CreatePresetBar(presets.Plugin, window.get(), true, true);
    Gain() = 0.5;
    AnswerMenu(1);
    Click(window->captionButtons[0]);
    std::vector<std::string> expected = {"twin=0", "twin=1"};
    expected.insert(expected.end(), fixedRows.begin(), fixedRows.end());
    EXPECT_EQ(menuRows, expected);
    EXPECT_DOUBLE_EQ(Gain(), 0.7);
    EXPECT_EQ(presets.Plugin.CurrentPresetIndex, 0);
    EXPECT_EQ(presets.Plugin.Window, nullptr);

    // Dismissed or "Close": nothing changes.
    for (int32_t choice : {-1, 4}) {
        Gain() = 0.5;
        AnswerMenu(choice);
        Click(window->captionButtons[0]);
        EXPECT_DOUBLE_EQ(Gain(), 0.5) << choice;
        EXPECT_EQ(presets.Plugin.Window, nullptr) << choice;
    }
    // Presets that all lie in folders leave the fixed entries only; "Edit" opens the window.
    WritePresets({{"deep", 0.3}}, true);
    AnswerMenu(1);
    Click(window->captionButtons[0]);
    EXPECT_EQ(menuRows, fixedRows);
    EXPECT_NE(presets.Plugin.Window, nullptr);
}

}  // namespace
