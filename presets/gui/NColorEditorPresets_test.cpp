// The colour editor's presets: the caption's "Random" and "Presets" buttons, presets stored without a name
// and applied with the field, clicks that step to random presets or open the window, and the rows' swatches.

#include "presets/gui/NColorEditorPresets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/colors/NColorEditor.h"
#include "controls/menus/NMenu.h"
#include "controls/menus/NMenuItem.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/PresetsGuiTestSupport.h"

namespace {

struct ColorEditorPresetsCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

class ColorEditorPresetsTest : public ::testing::Test {
protected:
    ColorEditorPresetsTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        InstallColorEditorPresets();
        window = NGuiTestSupport::MakeWindow(NString("colours"), 0, 0, 500, 400);
        editor = new NColorEditor(window.get(), NString("editor"));  // owned by the window
        window->SetClientControl(editor);
        NEventBase::ConnectMember(&editor->changed, &changes, &ColorEditorPresetsCounter::On);
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    void TearDown() override {
        window.reset();
        NColorEditor::SetPresetsMaker(nullptr);
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    NPresetManagerT<NColorEditor>& Manager() {
        return static_cast<NColorEditorPresetManager&>(*editor->presets).manager;
    }
    void Set(NColor colour) {
        auto hold = editor->LockExclusive();
        editor->SetColor(NValueLink<NColor>(colour), true);
    }
    void Click(int32_t index) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = editor;
        params.item = editor->captionButtons[index];
        editor->captionButtons[index]->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    int32_t Changes() {
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
        return changes.count;
    }

    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NColorEditor* editor = nullptr;
    ColorEditorPresetsCounter changes;
};

const NColor ColorEditorPresetsRed = NColor::FromRGBA(255, 0, 0, 255);
const NColor ColorEditorPresetsBlue = NColor::FromRGBA(0, 0, 255, 128);

TEST_F(ColorEditorPresetsTest, CaptionHoldsRandomAndThePresetRowAfterCopyAndPaste) {
    std::vector<std::string> ids;
    for (NCaptionButton* button : editor->captionButtons) ids.push_back(NStringTestSupport::Utf8(button->id));
    EXPECT_EQ(ids,
              (std::vector<std::string>{"copy", "paste", "Random", "presetbutton", "presetprevious", "presetnext"}));
    EXPECT_EQ(Manager().Kind, NString("ncolor"));
    EXPECT_EQ(Manager().Target, editor);
    EXPECT_EQ(Manager().PresetButton, editor->captionButtons[3]);
    EXPECT_EQ(NStringTestSupport::Utf8(editor->captionButtons[3]->face->GetText()), "Presets");

    // Without an installed maker an editor has no presets.
    NColorEditor::SetPresetsMaker(nullptr);
    auto plain = std::make_unique<NColorEditor>(nullptr, NString("plain"));
    EXPECT_EQ(plain->presets, nullptr);
    EXPECT_EQ(plain->captionButtons.Count(), 2);
}

TEST_F(ColorEditorPresetsTest, PresetsStoreTheColourWithoutANameAndApplyIt) {
    {
        PresetsGuiTestSupport::Answers answers(session, {});
        Set(ColorEditorPresetsRed);
        Manager().AddPreset();
        Set(ColorEditorPresetsBlue);
        Manager().AddPreset();
        EXPECT_TRUE(answers.seen.empty());  // no name is asked
    }
    NXMLItem document;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(Manager().GetPresetFilePath(), document));
    EXPECT_EQ(document.name, NString("ncolorpresets"));
    NList<NXMLItem*> list;
    NPresetManagerBase::CollectPresets(document, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(NStringTestSupport::Utf8(list[0]->GetAttributeOrDefault(NString("value"), NString())), "FF0000FF");
    EXPECT_EQ(NStringTestSupport::Utf8(list[1]->GetAttributeOrDefault(NString("value"), NString())), "0000FF80");
    EXPECT_FALSE(list[0]->HasAttribute(NString("name")));

    Set(NColor::FromRGBA(0, 255, 0, 255));
    const int32_t before = Changes();
    ASSERT_TRUE(Manager().ApplyPreset(*list[1], nullptr));
    EXPECT_EQ(editor->GetColor(), ColorEditorPresetsBlue);
    EXPECT_EQ(editor->field->hue, 170);  // the field follows
    EXPECT_EQ(Changes(), before + 1);    // announced as the editor's change

    // A preset without "value" or with a damaged one still gives a colour.
    NXMLItem bare("preset");
    ASSERT_TRUE(Manager().ApplyPreset(bare, nullptr));
    NXMLItem damaged("preset");
    damaged.SetAttribute(NString("value"), NString("zz!"));
    ASSERT_TRUE(Manager().ApplyPreset(damaged, nullptr));
}

TEST_F(ColorEditorPresetsTest, ClicksApplyRandomPresetsAndOpenTheWindowWithSwatches) {
    Set(ColorEditorPresetsRed);
    Manager().AddPreset();
    Set(ColorEditorPresetsBlue);
    Manager().AddPreset();

    for (bool ctrl : {true, false}) {
        Set(NColor::FromRGBA(0, 255, 0, 255));
        system.SetInputState(ctrl ? NSystemEvent::Ctrl : 0);
        Click(ctrl ? 3 : 2);  // Ctrl+click picks a stored preset, "Random" mixes them
        system.SetInputState(0);
        const NColor shown = editor->GetColor();
        EXPECT_TRUE(shown == ColorEditorPresetsRed || shown == ColorEditorPresetsBlue) << ctrl;
        EXPECT_EQ(Manager().Window, nullptr);
    }

    // The arrows step through the stored colours and wrap.
    Manager().CurrentPresetIndex = 0;
    for (int32_t button : {5, 5, 4}) {
        Click(button);
        EXPECT_EQ(editor->GetColor(),
                  Manager().CurrentPresetIndex == 0 ? ColorEditorPresetsRed : ColorEditorPresetsBlue);
    }
    EXPECT_EQ(Manager().CurrentPresetIndex, 1);

    Click(3);
    auto* opened = Manager().Window;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->GetFlag(NControlFlag::WindowShown));
    ASSERT_EQ(opened->PresetList->GetCount(), 2);
    const NColor expected[] = {ColorEditorPresetsRed, ColorEditorPresetsBlue};
    for (int32_t i = 0; i < 2; ++i) {
        const NSharedContent& row = opened->PresetList->GetItemAt(i)->content;
        const NBitmap* swatch = row->GetOwnedBitmap();
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(row->picture, swatch);
        EXPECT_EQ(swatch->Size().x, 48);
        EXPECT_EQ(swatch->Size().y, 24);
        EXPECT_EQ(swatch->PixelAt(0, 0), expected[i]);
        EXPECT_EQ(swatch->PixelAt(47, 23), expected[i]);
    }
    opened->Invalidate();
    ASSERT_TRUE(NGuiTestSupport::Drain(system));  // the swatches are painted
}

// The preset menu lists the colour presets as swatches, then "Add", "Edit" and "Close"; a chosen swatch is
// applied.
TEST_F(ColorEditorPresetsTest, PresetMenuShowsSwatchesAndAppliesTheChosenOne) {
    Set(ColorEditorPresetsRed);
    Manager().AddPreset();
    Set(ColorEditorPresetsBlue);
    Manager().AddPreset();
    Set(NColor::FromRGBA(0, 255, 0, 255));
    std::vector<NColor> swatches;
    std::vector<int64_t> values;
    system.SetIdleHandler([&] {
        for (NControl* shown : session.Root().topLevelWindows) {
            auto* menu = dynamic_cast<NMenu*>(shown);
            if (menu == nullptr || !menu->GetFlag(NControlFlag::WindowShown) || menu->modalResult != 0) continue;
            for (int32_t i = 0; i < menu->GetCount(); ++i) {
                NMenuItem* item = menu->GetItemAt(i);
                values.push_back(int64_t(item->value));
                if (const NBitmap* swatch = item->GetContent() ? item->GetContent()->GetOwnedBitmap() : nullptr)
                    swatches.push_back(swatch->PixelAt(0, 0));
            }
            menu->SetSelectedIndex(1, false);
            menu->ActivateCurrentItem();
            return;
        }
    });
    EXPECT_FALSE(Manager().RunPresetMenu(editor, NString(), NString()));
    system.SetIdleHandler(nullptr);
    EXPECT_EQ(values, (std::vector<int64_t>{0, 1, 100001, 100000, -1}));
    EXPECT_EQ(swatches, (std::vector<NColor>{ColorEditorPresetsRed, ColorEditorPresetsBlue}));
    EXPECT_EQ(editor->GetColor(), ColorEditorPresetsBlue);
}

}  // namespace
