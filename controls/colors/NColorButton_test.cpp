// Colour buttons: the colour binding, the swatch, definitions and saved state, and the select button's
// modal colour window, driven through the off-screen window system.

#include "controls/colors/NColorButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "controls/colors/NColorEditor.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NControlState.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

struct ColorButtonCounter : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

class ColorButtons : public ::testing::Test {
protected:
    ColorButtons() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~ColorButtons() override {
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    template <class T>
    T* Add(const char16_t* id, NValueLink<NColor> link = NValueLink<NColor>()) {
        auto* button = new T(window.get(), id, NSharedContent(), link);
        button->x = 10;
        button->y = 10;
        button->width = 60;
        button->height = 30;
        button->UpdateWindowPosition();
        NEventBase::ConnectMember(&button->changed, &changes, &ColorButtonCounter::On);
        return button;
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    // The colour button the window makes from a definition, as a loaded window does.
    NColorSelectButton* Build(NXMLItem& definition) {
        NControl::NXmlLoader::LoadChildren(window.get(), &definition, 0);
        NColorSelectButton* made = nullptr;
        for (NControl* child : window->children)
            if (auto* b = dynamic_cast<NColorSelectButton*>(child)) made = b;
        return made;
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    ColorButtonCounter changes;
};

TEST_F(ColorButtons, SetColorBindsWritesAndUnbinds) {
    auto* button = Add<NColorButton>(u"b", NValueLink<NColor>(NColor::FromRGBA(1, 2, 3, 4)));
    EXPECT_EQ(button->GetColor(), NColor::FromRGBA(1, 2, 3, 4));
    NColor outside = NColor::FromRGBA(9, 9, 9, 9);
    button->SetColor(NValueLink<NColor>(&outside));
    EXPECT_EQ(button->GetColor(), outside);
    button->SetColor(NValueLink<NColor>(NColor::FromRGBA(5, 6, 7, 8)));
    EXPECT_EQ(outside, NColor::FromRGBA(5, 6, 7, 8));
    // Back to its own colour, which kept the last value written there.
    button->SetColor(NValueLink<NColor>());
    EXPECT_EQ(button->GetColor(), NColor::FromRGBA(1, 2, 3, 4));
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColorButtons, StateRestoresTheColourFromItsHexText) {
    auto* button = Add<NColorSelectButton>(u"b", NValueLink<NColor>(NColor::FromRGBA(1, 2, 3, 4)));
    struct Case {
        const char* text;  // null: no attribute
        NColor colour;
    };
    const Case cases[] = {
        {"FF000080", NColor::FromRGBA(255, 0, 0, 0x80)}, {"00FF00", NColor::FromRGBA(0, 255, 0, 255)},
        {"ff00", NColor::FromRGBA(0, 255, 0, 255)},      {nullptr, NColor::FromRGBA(0, 255, 0, 255)},
        {"zz", NColor::FromRGBA(0, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(absent)");
        NXMLItem state;
        if (c.text != nullptr) state.SetAttribute(NString("color"), NString(c.text));
        button->LoadState(&state);
        EXPECT_EQ(button->GetColor(), c.colour);
    }
    button->SetColor(NValueLink<NColor>(NColor::FromRGBA(0xAB, 0xCD, 0xEF, 0x01)));
    NXMLItem saved;
    ASSERT_TRUE(button->SaveState(&saved));
    EXPECT_EQ(Utf8(saved.GetAttributeOrDefault(NString("color"), NString())), "ABCDEF01");
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(ColorButtons, TheSwatchShowsTheColourAtTheStateColoursAlpha) {
    // Alpha 0 still shows: the swatch takes the frame colour's alpha.
    auto* button = Add<NColorButton>(u"b", NValueLink<NColor>(NColor::FromRGBA(10, 200, 30, 0)));
    Show();
    const int32_t cx = button->windowX + button->width / 2, cy = button->windowY + button->height / 2;
    EXPECT_EQ(Pixel(system, window.get(), cx, cy), NColor::FromRGBA(10, 200, 30, 255));
    button->SetColor(NValueLink<NColor>(NColor::FromRGBA(200, 0, 0, 255)));
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixel(system, window.get(), cx, cy), NColor::FromRGBA(200, 0, 0, 255));
    int32_t w = 0, h = 0;
    button->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
}

TEST_F(ColorButtons, IsBuiltFromTheColorSelectButtonElement) {
    RegisterColorCreators();
    NXMLItem definition;
    NXMLItem* element = definition.AddSubItem(NString("colorselectbutton"));
    element->SetAttribute(NString("id"), NString("bg"));
    element->SetAttribute(NString("color"), NString("10203040"));
    NColorSelectButton* made = Build(definition);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetColor(), NColor::FromRGBA(0x10, 0x20, 0x30, 0x40));
}

TEST_F(ColorButtons, TheWindowStateFileKeepsTheColourAndNoSwitchedState) {
    // A definition may make the button switchable; the window's state file still holds only its colour.
    struct StateFolder {
        StateFolder() {
            std::random_device random;
            path =
                CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-colorstate-%08x%08x", random(), random()));
            NFile::CreatePath(path);
            NSetStateFileFolder(path);
        }
        ~StateFolder() {
            NSetStateFileFolder(NString());
            NFile::ForEachInTree(path, NFile::DeleteTreeEntry, 0, false);
        }
        NString path;
    } folder;
    RegisterColorCreators();
    NXMLItem definition;
    NXMLItem* element = definition.AddSubItem(NString("colorselectbutton"));
    element->SetAttribute(NString("id"), NString("bg"));
    element->SetAttribute(NString("switchable"), NString("1"));
    element->SetAttribute(NString("switched"), NString("1"));
    element->SetAttribute(NString("color"), NString("10203040"));
    NColorSelectButton* made = Build(definition);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsSwitched());

    window->SaveStateFile();
    const NString path = CombinePaths(folder.path, NString("window.winstate"));
    NXMLItem stored;
    NXMLItem::LoadFromFile(stored, path);
    NXMLItem* saved = stored.FindSubItem(NString("bg"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Utf8(saved->GetAttributeOrDefault(NString("color"), NString())), "10203040");
    EXPECT_FALSE(saved->HasAttribute(NString("switched")));

    // A file that does say "switched" leaves the button as it is and restores the colour.
    saved->SetAttribute(NString("switched"), NString("0"));
    saved->SetAttribute(NString("color"), NString("A0B0C0D0"));
    NXMLItem::SaveToFile(stored, path, true, NString("utf-8"));
    EXPECT_EQ(window->LoadStateFile(), 0);
    EXPECT_TRUE(made->IsSwitched());
    EXPECT_EQ(made->GetColor(), NColor::FromRGBA(0xA0, 0xB0, 0xC0, 0xD0));
}

// The selection window on a button of colour (1, 2, 3, 4): a palette click on red, then a click on the
// window's icon button closeId. The button follows the edit at once and ends on after; it announced the
// edit and the end.
void ColorButtonsRunSelection(NWindowSystemOffscreen& system, NWindow* window, ColorButtonCounter& changes,
                              NColorSelectButton* button, const char* closeId, NColor after) {
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NColorEditor* editor = nullptr;
    int32_t duringEdit = 0;
    NColor shownDuringEdit;
    Script<NWindowSystemOffscreen> script(
        system, {[&] {
                     for (NControl* w : NWindows::Root()->topLevelWindows)
                         if (auto* e = dynamic_cast<NColorEditor*>(w)) editor = e;
                     ASSERT_NE(editor, nullptr);
                     EXPECT_EQ(Utf8(editor->id), "bgEditor");
                     EXPECT_EQ(Utf8(editor->caption), "Select a color");
                     EXPECT_TRUE(system.IsAppWindow(editor)) << "a task-bar button, as dialogs have";
                     EXPECT_EQ(editor->GetColor(), NColor::FromRGBA(1, 2, 3, 4));
                     NColorButton* red = editor->paletteButtons[1];
                     Click(system, editor, red->windowX + red->width / 2, red->windowY + red->height / 2);
                 },
                 [&] {
                     duringEdit = changes.count;
                     shownDuringEdit = button->GetColor();
                     NControl* close = nullptr;
                     for (NControl* child : editor->children)
                         if (Utf8(child->id) == closeId) close = child;
                     if (close == nullptr) {
                         ADD_FAILURE() << "no icon button " << closeId;
                         NWindow::Close(editor, 0);
                         return;
                     }
                     Click(system, editor, close->windowX + close->width / 2, close->windowY + close->height / 2);
                 }});
    Click(system, window, button->windowX + 5, button->windowY + 5);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(duringEdit, 1);
    EXPECT_EQ(shownDuringEdit, NColor::FromRGBA(255, 0, 0, 255));
    EXPECT_EQ(button->GetColor(), after);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 2);
}

TEST_F(ColorButtons, TheSelectionWindowRestoresTheColourOnCancel) {
    auto* button = Add<NColorSelectButton>(u"bg", NValueLink<NColor>(NColor::FromRGBA(1, 2, 3, 4)));
    ColorButtonsRunSelection(system, window.get(), changes, button, "buttoncancel", NColor::FromRGBA(1, 2, 3, 4));
}

TEST_F(ColorButtons, TheSelectionWindowKeepsTheChosenColourOnOk) {
    auto* button = Add<NColorSelectButton>(u"bg", NValueLink<NColor>(NColor::FromRGBA(1, 2, 3, 4)));
    ColorButtonsRunSelection(system, window.get(), changes, button, "buttonok", NColor::FromRGBA(255, 0, 0, 255));
}

}  // namespace
