// The combo edit: its choices from code and from definitions, the menu opened by the button and the Up and
// Down keys, a chosen row's text taken into the field, the drop-down list's state and the help text.

#include "controls/edit/NComboEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/edit/NEditCreators.h"
#include "controls/menus/NMenu.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

std::vector<std::string> ComboTexts(const NStringList& list) {
    std::vector<std::string> texts;
    for (const NString& text : list) texts.push_back(NXMLTestSupport::Utf8(text));
    return texts;
}

NStringList ComboList(std::initializer_list<const char*> texts) {
    NStringList list;
    for (const char* text : texts) list.Add(NString(text));
    return list;
}

class ComboEdits : public ::testing::Test {
protected:
    ComboEdits() : session(new NTestStyle), system(session.System()) {
        RegisterEditCreators();
        window = MakeWindow(u"window", 0, 0, 300, 200);
    }
    ~ComboEdits() override { window.reset(); }

    NComboEdit* ShownCombo() {
        combo = AddChild<NComboEdit>(window.get(), u"combo", 10, 10, 160, 22);
        combo->SetItems(ComboList({"alpha", "beta", "Gamma"}));
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        combo->SetFocus();
        EXPECT_TRUE(Drain(system));
        // Clicks just after a window was hidden belong to that window: let that time pass.
        system.AdvanceClock(500);
        return combo;
    }
    bool MenuShown() {
        bool visible = false;
        system.IsVisible(combo->GetMenu(), visible);
        return visible;
    }
    // A press and release on the middle of a row of the open menu.
    void ChooseRow(int32_t row) {
        NComboEdit::Menu* menu = combo->GetMenu();
        const NRect r = menu->GetItemRect(row);
        ASSERT_FALSE(r.IsEmpty()) << row;
        const int32_t x = (r.left + r.right) / 2;
        const int32_t y = (r.top + r.bottom) / 2;
        Mouse(system, menu, NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
        Mouse(system, menu, NSystemEvent::LeftUp, x, y);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NComboEdit* combo = nullptr;
};

TEST_F(ComboEdits, BuiltWithItsMenuButton) {
    NComboEdit c(window.get(), u"c", NString("x"));
    ASSERT_NE(c.menuButton, nullptr);
    EXPECT_EQ(c.menuButton->id, NString("Menu"));
    EXPECT_TRUE(c.menuButton->GetFlag(NControlFlag::UseParentHelp));
    EXPECT_EQ(c.controlType, NControlType::Edit);
    EXPECT_EQ(c.GetMenu()->GetCount(), 0);
    // The button's layout comes after the scroll bars': it sits next to the text.
    ASSERT_EQ(c.layouts.Count(), 3);
    EXPECT_EQ(NXMLTestSupport::Utf8(c.GetText()), "x");
}

TEST_F(ComboEdits, SetItemsReplacesTheRows) {
    NComboEdit c(window.get(), u"c");
    c.SetItems(ComboList({"one", "two", "three"}));
    EXPECT_EQ(ComboTexts(c.GetItems()), (std::vector<std::string>{"one", "two", "three"}));
    NComboEdit::MenuItem* first = c.GetMenu()->GetItemAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 0u);
    // The drop-down's rows are the combo's own: found by their choice, without regard to case.
    EXPECT_EQ(c.GetMenu()->FindItemByText(NString("TWO")), 1);
    EXPECT_EQ(c.GetMenu()->FindItemByText(NString("five")), -1);
    c.SetItems(ComboList({"four"}));
    EXPECT_EQ(ComboTexts(c.GetItems()), (std::vector<std::string>{"four"}));
    c.SetItems(NStringList());
    EXPECT_EQ(c.GetMenu()->GetCount(), 0);
}

TEST_F(ComboEdits, ButtonAndKeysOpenTheMenuAndAChoiceTakesItsText) {
    ShownCombo();
    // The button.
    Click(system, window.get(), combo->menuButton->windowX + 3, combo->menuButton->windowY + 3);
    ASSERT_TRUE(Drain(system));
    ASSERT_TRUE(MenuShown());
    system.AdvanceClock(500);
    ChooseRow(1);
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(NXMLTestSupport::Utf8(combo->GetText()), "beta");
    EXPECT_EQ(combo->selectionEnd, -1);

    // Down opens it too, even in a read-only field; a choice still replaces the text.
    combo->SetReadOnly(true);
    combo->SetFocus();
    Key(system, window.get(), NKeyCode::Down);
    ASSERT_TRUE(Drain(system));
    ASSERT_TRUE(MenuShown());
    system.AdvanceClock(500);
    ChooseRow(2);
    EXPECT_EQ(NXMLTestSupport::Utf8(combo->GetText()), "Gamma");

    // A choice that differs from the text only in case replaces it; a cancelled menu changes nothing.
    combo->SetReadOnly(false);
    combo->SetItems(ComboList({"ABC", "beta"}));
    combo->SetText(NString("abc"));
    combo->ShowMenu();
    ASSERT_TRUE(Drain(system));
    system.AdvanceClock(500);
    ChooseRow(0);
    EXPECT_EQ(NXMLTestSupport::Utf8(combo->GetText()), "ABC");
    combo->ShowMenu();
    ASSERT_TRUE(Drain(system));
    Key(system, combo->GetMenu(), NKeyCode::Escape);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(NXMLTestSupport::Utf8(combo->GetText()), "ABC");
}

TEST_F(ComboEdits, KeyAnswers) {
    NComboEdit c(window.get(), u"c");
    c.SetMultiLine(true);
    struct Case {
        uint32_t type;
        uint32_t key;
    };
    // Up and Down are the combo's in both directions, even multi-line; Space types a blank.
    for (const Case& k : {Case{NSystemEvent::KeyUp, NKeyCode::Down}, Case{NSystemEvent::KeyUp, NKeyCode::Up}}) {
        NSystemEvent event;
        event.type = k.type;
        event.key = k.key;
        EXPECT_EQ(c.OnEvent(&event), 1) << k.key;
    }
    NSystemEvent space;
    space.type = NSystemEvent::KeyDown;
    space.key = NKeyCode::Space;
    EXPECT_EQ(c.OnEvent(&space), 1);
    space.type = NSystemEvent::Character;
    space.character = u' ';
    c.OnEvent(&space);
    EXPECT_EQ(NXMLTestSupport::Utf8(c.GetText()), " ");
}

TEST_F(ComboEdits, DefinitionGivesTheChoices) {
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, R"(<w>
        <comboedit id="a" text="two"><items><item text="one"/><ITEM text="two"/><other text="no"/></items>
                                     <items><item text="ignored"/></items></comboedit>
        <comboedit id="b" readonly="1"/>
        </w>)"));
    NControl::NXmlLoader::LoadChildren(window.get(), &element, 0);
    ASSERT_EQ(window->children.Count(), 2);
    auto* a = dynamic_cast<NComboEdit*>(window->children[0]);
    auto* b = dynamic_cast<NComboEdit*>(window->children[1]);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(ComboTexts(a->GetItems()), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(NXMLTestSupport::Utf8(a->GetText()), "two");
    EXPECT_EQ(b->GetMenu()->GetCount(), 0);
    EXPECT_TRUE(b->Has(NEdit::ReadOnly));
    // The definition without choices gained an empty "items" element.
    NXMLItem* bElement = element.SubItem(1);
    ASSERT_NE(bElement->FindSubItem(NString("items")), nullptr);
    EXPECT_EQ(bElement->FindSubItem(NString("items"))->SubItemCount(), 0);
}

TEST_F(ComboEdits, AnItemWithoutTextFailsAndKeepsTheChoices) {
    NComboEdit c(window.get(), u"c");
    c.SetItems(ComboList({"kept"}));
    NXMLItem element;
    ASSERT_TRUE(
        NXMLTestSupport::LoadBytes(element, R"(<comboedit><items><item text="a"/><item/></items></comboedit>)"));
    EXPECT_THROW(c.LoadFromXML(&element), NException);
    EXPECT_EQ(ComboTexts(c.GetItems()), (std::vector<std::string>{"kept"}));
}

TEST_F(ComboEdits, TheDropDownListKeepsNoItemState) {
    NComboEdit c(window.get(), u"c");
    c.SetItems(ComboList({"one", "two"}));
    NComboEdit::Menu* menu = c.GetMenu();
    using Bits = NListBoxItemBaseWithFeatures;
    menu->SetSelectedIndex(1, false);
    menu->GetItemAt(1)->flags |= Bits::Selected | 1;  // selected, checked
    NXMLItem state;
    menu->SaveState(&state);
    EXPECT_FALSE(state.HasAttribute(NString("selected")));
    EXPECT_EQ(state.FindSubItem(NString("item")), nullptr);
    NXMLItem loaded;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(loaded, R"(<s selected="one"><item id="one" check="1" selected="1"/></s>)"));
    menu->LoadState(&loaded);
    EXPECT_EQ(menu->current, 1);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(menu->GetItemAt(i)->flags & (Bits::Selected | Bits::CheckMask), 0) << i;
        EXPECT_TRUE(menu->GetItemAt(i)->IsEnabled()) << i;
    }
}

// Rows that count their deletions.
class ComboCountedItem : public NComboEdit::MenuItem {
public:
    ComboCountedItem(const char* text, int32_t* deletions) : NComboEdit::MenuItem(NString(text)), count(deletions) {}
    ~ComboCountedItem() override { ++*count; }
    int32_t* count;
};

TEST_F(ComboEdits, RowsAreDeletedOnceWithTheComboOrOnNewChoices) {
    int32_t deletions = 0;
    {
        NComboEdit c(window.get(), u"c");
        c.GetMenu()->AddItem(new ComboCountedItem("a", &deletions));
        c.GetMenu()->AddItem(new ComboCountedItem("b", &deletions));
        EXPECT_EQ(ComboTexts(c.GetItems()), (std::vector<std::string>{"a", "b"}));
        c.SetItems(ComboList({"c"}));
        EXPECT_EQ(deletions, 2);
        c.GetMenu()->AddItem(new ComboCountedItem("d", &deletions));
    }
    EXPECT_EQ(deletions, 3);
}

TEST_F(ComboEdits, HelpAddsTheMenuLine) {
    NComboEdit c(window.get(), u"c");
    NXMLItem info;
    c.GetHelpInfo(info);
    EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("controlname"), NString())), "Combo-edit");
    EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("control"), NString())),
              "Combo-edit control is editable like normal editor, however you can use button located on the right "
              "side to show a menu containing predefined values ");
    ASSERT_EQ(info.SubItemCount(), 6);
    EXPECT_EQ(NXMLTestSupport::Utf8(info.SubItem(5)->text),
              "<control>Up, Down or Space key</control> or a click on the button shows the menu.");
}

}  // namespace
