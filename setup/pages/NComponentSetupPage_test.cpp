// The component page inside a wizard on the off-screen window system: which elements it offers and how it
// groups them, the pre-selection from the chosen configuration, and the "enabled" marks it writes.

#include "setup/pages/NComponentSetupPage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/buttons/NCheckBox.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/stml/NSTML.h"
#include "gui/style/NStyle.h"
#include "setup/pages/NConfigurationSetupPage.h"
#include "setup/pages/NSetupPagesTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NSetupPagesTestSupport;

// Two configurations ("full" offers every component page, "lite" skips it), then the components.
std::string ComponentPageDefinition(const std::string& files, const char* liteSetup = "0") {
    return std::string(
               "<install name=\"Product\">"
               "<configuration id=\"full\" name=\"Full\">Everything</configuration>"
               "<configuration id=\"lite\" name=\"Lite\" setup=\"") +
           liteSetup + "\">Less</configuration>" + files + "</install>";
}

// The rows' names in order, '|' between them.
std::string ComponentPageRows(NComponentSetupPage& page) {
    std::string rows;
    for (int32_t i = 0; i < page.GetItemCount(); ++i) rows += (i == 0 ? "" : "|") + Utf8(page.list->GetItemAt(i)->name);
    return rows;
}

// Picks the configuration box of that id and presses Next on the configuration page.
void ComponentPageChoose(Wizard& wizard, const char* configurationId) {
    auto* configuration = wizard.PageById<NConfigurationSetupPage>("configuration");
    ASSERT_NE(configuration, nullptr);
    auto* box = dynamic_cast<NCheckBox*>(FindById(configuration, configurationId));
    ASSERT_NE(box, nullptr);
    box->SetCheck(NValueLink<int8_t>(int8_t(1)));
    ASSERT_EQ(wizard.Current(), "configuration");
    configuration->GoNext();
}

TEST(ComponentSetupPage, OffersTheWindowsComponentsThatAreNotRequiredGroupedByName) {
    Wizard wizard(ComponentPageDefinition(
        "<files name=\"Core\" required=\"1\" destination=\"{app}\"><copy destination=\"{app}/x\"/>"
        "<copy name=\"Extras\" destination=\"{app}/e\">First extras</copy></files>"
        "<files name=\"Mac\" windows=\"0\" destination=\"{app}\"/>"
        "<files name=\"Manual\" required=\"256\" destination=\"{app}\">The manual</files>"
        "<files name=\"EXTRAS\" destination=\"{app}\">Second extras</files>"
        "<files name=\"Odd\" required=\"x\" windows=\"0x\" destination=\"{app}\"/>"));
    NSetupWindow& window = wizard.Open();
    auto* page = wizard.PageById<NComponentSetupPage>("components");
    ASSERT_NE(page, nullptr);
    // The nameless copy takes its files' name; names differing in case share a row, described by the first.
    EXPECT_EQ(ComponentPageRows(*page), "Core|Extras|Manual");
    ASSERT_EQ(page->list->GetItemAt(1)->elements.Count(), 2);
    EXPECT_EQ(Utf8(page->list->GetItemAt(1)->description), "First extras");
    NXMLItem* core = wizard.Element("files", "Core");
    EXPECT_EQ(Wizard::Attribute(core, "enabled"), "1");  // required: decided at once, never listed
    EXPECT_EQ(Wizard::Attribute(core->SubItem(0), "enabled"), "1");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Mac"), "enabled"), "0");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Odd"), "enabled"), "0");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Manual"), "enabled"), "1");
    // Up to eight rows: check boxes, the list hidden.
    ASSERT_EQ(page->checkBoxes.Count(), 3);
    EXPECT_FALSE(page->list->GetFlag(NControlFlag::Visible));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page->checkBoxes[i]->id, NString::Printf("CheckBox%d", int(i)));
        EXPECT_EQ(page->checkBoxes[i]->content->alignment, 1);
    }
    EXPECT_EQ(page->list->GetItemAt(0)->GetContent()->alignment, NContentData::DefaultAlignment);

    // Unticking a shared row marks both of its elements.
    ComponentPageChoose(wizard, "full");
    EXPECT_EQ(wizard.Current(), "components");
    page->checkBoxes[1]->SetCheck(NValueLink<int8_t>(int8_t(0)));
    page->GoNext();
    EXPECT_EQ(Wizard::Attribute(core->SubItem(1), "enabled"), "0");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "EXTRAS"), "enabled"), "0");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Manual"), "enabled"), "1");
    EXPECT_EQ(Wizard::Attribute(core, "enabled"), "1");
    EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Mac"), "enabled"), "0");
    (void)window;
}

TEST(ComponentSetupPage, EightRowsAreBoxesAndNineAreAList) {
    for (int32_t count : {8, 9}) {
        SCOPED_TRACE(count);
        std::string files;
        for (int32_t i = 0; i < count; ++i)
            files += "<files name=\"C" + std::to_string(i) + "\" destination=\"{app}\" configurations=\"lite\"/>";
        Wizard wizard(ComponentPageDefinition(files, "1"));
        wizard.Open();
        auto* page = wizard.PageById<NComponentSetupPage>("components");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetItemCount(), count);
        EXPECT_EQ(page->checkBoxes.Count(), count == 8 ? 8 : 0);
        EXPECT_EQ(page->list->GetFlag(NControlFlag::Visible), count == 9);
        EXPECT_EQ(FindById(page, "CheckBox7") != nullptr, count == 8);
        EXPECT_EQ(FindById(page, "CheckBox8"), nullptr);
        // "lite" pre-checks every row; the list keeps the state in its items.
        ComponentPageChoose(wizard, "lite");
        EXPECT_EQ(wizard.Current(), "components");
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(page->GetItemState(i), 1) << i;
        page->list->SetItemCheck(count - 1, 0, false);
        if (count == 8) page->checkBoxes[7]->SetCheck(NValueLink<int8_t>(int8_t(0)));
        page->GoNext();
        EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "C0"), "enabled"), "1");
        EXPECT_EQ(Wizard::Attribute(wizard.Element("files", ("C" + std::to_string(count - 1)).c_str()), "enabled"),
                  "0");
    }
}

TEST(ComponentSetupPage, PreSelectsFromTheChosenConfiguration) {
    struct Case {
        const char* configurations;  // null: the attribute is missing
        bool full, lite;             // pre-checked for "full" / for "lite"
    };
    const Case cases[] = {
        {nullptr, true, true},     {"", false, false},          {"full", true, false},
        {"FULL,Lite", true, true}, {"full, lite", true, false},  // the second part keeps its space
        {"lite,", false, true},
    };
    for (const Case& c : cases) {
        for (const char* chosen : {"full", "lite"}) {
            SCOPED_TRACE(std::string(c.configurations != nullptr ? c.configurations : "(missing)") + " / " + chosen);
            const std::string attribute =
                c.configurations != nullptr ? std::string(" configurations=\"") + c.configurations + "\"" : "";
            Wizard wizard(ComponentPageDefinition("<files name=\"Tools\" destination=\"{app}\"" + attribute +
                                                  "/><files name=\"Docs\" destination=\"{app}\"/>"));
            wizard.Open();
            ComponentPageChoose(wizard, chosen);
            const bool expected = std::string(chosen) == "full" ? c.full : c.lite;
            // "lite" turns the page off: it is passed over, and its marks written all the same.
            EXPECT_EQ(wizard.Current(), std::string(chosen) == "full" ? "components" : "onsuccess");
            auto* page = wizard.PageById<NComponentSetupPage>("components");
            EXPECT_EQ(page->GetItemState(0), expected ? 1 : 0);
            if (wizard.Current() == "components") page->GoNext();
            EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Tools"), "enabled"), expected ? "1" : "0");
            EXPECT_EQ(Wizard::Attribute(wizard.Element("files", "Docs"), "enabled"), "1");
        }
    }
}

TEST(ComponentSetupPage, ComingBackKeepsTheUsersChoiceAndForwardReappliesTheConfiguration) {
    Wizard wizard(
        ComponentPageDefinition("<files name=\"Tools\" destination=\"{app}\" configurations=\"full\"/>"
                                "<files name=\"Base\" destination=\"{app}\"/>"
                                "<directory id=\"app\" name=\"Application\" default=\"{temp}/qd-none\"/>",
                                "1"));
    wizard.Open();
    ComponentPageChoose(wizard, "full");
    auto* page = wizard.PageById<NComponentSetupPage>("components");
    page->checkBoxes[0]->SetCheck(NValueLink<int8_t>(int8_t(0)));
    page->GoNext();
    ASSERT_EQ(wizard.Current(), "directories");
    wizard.window->currentPage->GoPrevious();
    ASSERT_EQ(wizard.Current(), "components");
    EXPECT_EQ(page->GetItemState(0), 0);  // backward: the user's choice stays
    page->GoPrevious();
    ASSERT_EQ(wizard.Current(), "configuration");
    wizard.window->currentPage->GoNext();
    EXPECT_EQ(page->GetItemState(0), 1);  // forward again: the configuration's
}

TEST(ComponentSetupPage, NamelessElementsTakeTheirParentsName) {
    Wizard named(
        "<install name=\"P\"><files destination=\"{app}\"/><files name=\"N\" destination=\"{app}\">"
        "<copy destination=\"y\"/></files></install>");
    named.Open();
    auto* page = named.PageById<NComponentSetupPage>("components");
    ASSERT_NE(page, nullptr);
    // A nameless <files> is named after the root, a nameless copy after its <files>.
    EXPECT_EQ(ComponentPageRows(*page), "P|N");
    ASSERT_EQ(page->list->GetItemAt(1)->elements.Count(), 2);

    // A nameless copy of a nameless <files>: the page, and with it the wizard, cannot be built.
    Wizard broken("<install name=\"P\"><files destination=\"{app}\"><copy destination=\"x\"/></files></install>");
    try {
        broken.Open();
        ADD_FAILURE() << "no failure";
    } catch (const NException& failure) {
        EXPECT_EQ(Utf8(failure.Message()), "Could not find required attribute (name).");
    }
}

// The row shows the name in bold and the description as its justified paragraph, both as they stand: a
// component without a description keeps its (empty) paragraph below the name.
TEST(ComponentSetupPage, ANameWithoutDescriptionKeepsItsParagraph) {
    const struct Case { const char* description; } cases[] = {{""}, {"  "}, {"Factory presets."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("description \"") + c.description + "\"");
        Wizard wizard(ComponentPageDefinition(std::string("<files name=\"Presets\" destination=\"{app}\">") +
                                              c.description + "</files>"));
        NSetupWindow& window = wizard.Open();
        window.Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
        ComponentPageChoose(wizard, "full");
        ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
        auto* page = wizard.PageById<NComponentSetupPage>("components");
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->checkBoxes.Count(), 1);
        const NSTML* document = page->checkBoxes[0]->GetContent()->GetSTML();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->items.Count(), 2);
    }
}

}  // namespace
