// The configuration page inside a wizard on the off-screen window system: the choices it offers, the
// exclusive selection, and what the choice decides in the window.

#include "setup/pages/NConfigurationSetupPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphTestSupport.h"
#include "setup/pages/NSetupPagesTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NSetupPagesTestSupport;

// Records the rows that rich text inks: its glyphs arrive as alpha masks.
class GlyphRowsDrawer : public NGraphTestSupport::RecordingDrawer {
public:
    void AlphaMask(NRect dest, const NAlphaMask&, NVector2DT<int>, const NColor&, NColorOp) override {
        top = std::min(top, dest.top);
        bottom = std::max(bottom, dest.bottom);
    }
    int32_t top = INT32_MAX;
    int32_t bottom = INT32_MIN;
};

NCheckBox* ConfigurationPageBox(NConfigurationSetupPage* page, const char* id) {
    return dynamic_cast<NCheckBox*>(FindById(page, id));
}

TEST(ConfigurationSetupPage, OffersTheWindowsConfigurationsTheFirstSelected) {
    Wizard wizard(
        "<install name=\"P\">"
        "<configuration id=\"typical\" name=\"Typical\">Most users</configuration>"
        "<configuration id=\"mac\" name=\"Mac\" windows=\"0\"/>"
        "<configuration id=\"custom\" name=\"Custom\" setup=\"1\"/>"
        "<configuration id=\"mini\" name=\"Minimal\" setup=\"0\" x64=\"0\"/>"
        "</install>");
    NSetupWindow& window = wizard.Open();
    auto* page = wizard.PageById<NConfigurationSetupPage>("configuration");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(wizard.Current(), "configuration");
    EXPECT_EQ(page->count, 3);
    EXPECT_EQ(ConfigurationPageBox(page, "mac"), nullptr);
    NCheckBox* typical = ConfigurationPageBox(page, "typical");
    NCheckBox* mini = ConfigurationPageBox(page, "mini");
    ASSERT_NE(typical, nullptr);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(page->choices.checked, typical);
    EXPECT_EQ(typical->GetState(), 1);
    EXPECT_EQ(mini->GetState(), 0);
    EXPECT_EQ(NConfigurationSetupPage::GetConfigurationElement(*mini), wizard.Element("configuration", "mini"));
    EXPECT_TRUE(window.nextButton->GetFlag(NControlFlag::Enabled));

    // Ticking another unticks the first; Next goes on with it.
    mini->SetCheck(NValueLink<int8_t>(int8_t(1)));
    EXPECT_EQ(page->choices.checked, mini);
    EXPECT_EQ(typical->GetState(), 0);
    EXPECT_TRUE(page->CanGoNext());
    page->GoNext();
    EXPECT_EQ(Utf8(window.configurationId), "mini");
    EXPECT_EQ(window.componentSelection, 0);
    EXPECT_EQ(window.x64, 0);
    EXPECT_EQ(wizard.Current(), "onsuccess");

    // Back on the page, the last choice shows.
    window.currentPage->GoPrevious();
    EXPECT_EQ(wizard.Current(), "configuration");
    EXPECT_EQ(page->choices.checked, mini);
}

TEST(ConfigurationSetupPage, AClickOnAChoiceSelectsIt) {
    Wizard wizard(
        "<install name=\"P\"><configuration id=\"one\" name=\"One\"/>"
        "<configuration id=\"two\" name=\"Two\" x64=\"0\" setup=\"0\"/></install>");
    NSetupWindow& window = wizard.Open();
    window.Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
    auto* page = wizard.PageById<NConfigurationSetupPage>("configuration");
    NCheckBox* two = ConfigurationPageBox(page, "two");
    ASSERT_GT(two->width, 0);
    ClickOn(wizard.system, two);
    ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
    EXPECT_EQ(page->choices.checked, two);
    EXPECT_EQ(ConfigurationPageBox(page, "one")->GetState(), 0);
    EXPECT_TRUE(window.nextButton->GetFlag(NControlFlag::Enabled));
    ClickOn(wizard.system, window.nextButton);
    ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
    EXPECT_EQ(Utf8(window.configurationId), "two");
    EXPECT_EQ(window.componentSelection, 0);
    EXPECT_EQ(wizard.Current(), "onsuccess");
}

TEST(ConfigurationSetupPage, ASingleChoiceIsAppliedWithoutBeingShown) {
    struct Case {
        const char* configurations;
        const char* id;  // the window's configuration id afterwards
        int32_t componentSelection;
    };
    const Case cases[] = {
        {"<configuration id=\"one\" name=\"One\" setup=\"0\"/><configuration id=\"two\" name=\"Two\" windows=\"0\"/>",
         "one", 0},
        // Nothing for Windows: nothing applied, the window keeps its defaults.
        {"<configuration id=\"two\" name=\"Two\" windows=\"0\"/>", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configurations);
        Wizard wizard(std::string("<install name=\"P\">") + c.configurations + "</install>");
        NSetupWindow& window = wizard.Open();
        EXPECT_EQ(wizard.Current(), "onsuccess");
        EXPECT_EQ(Utf8(window.configurationId), c.id);
        EXPECT_EQ(window.componentSelection, c.componentSelection);
        EXPECT_EQ(window.x64, 0);
    }
}

TEST(ConfigurationSetupPage, AChoiceWithoutNameOrIdFailsTheWizard) {
    for (const char* configuration : {"<configuration id=\"a\"/>", "<configuration name=\"A\"/>"}) {
        Wizard wizard(std::string("<install name=\"P\">") + configuration + "</install>");
        EXPECT_THROW(wizard.Open(), NException) << configuration;
    }
    // One for another system is never read.
    Wizard other("<install name=\"P\"><configuration windows=\"0\"/></install>");
    EXPECT_NO_THROW(other.Open());
}

TEST(ConfigurationSetupPage, EachChoicesTextStandsBesideItsMark) {
    // The boxes share the page's height; the style draws each mark centred in its box's height.
    Wizard wizard(
        "<install name=\"P\"><configuration id=\"one\" name=\"One\">For every host.</configuration>"
        "<configuration id=\"two\" name=\"Two\">Only the plug-in.</configuration></install>");
    NSetupWindow& window = wizard.Open();
    window.Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(wizard.system));
    auto* page = wizard.PageById<NConfigurationSetupPage>("configuration");
    for (const char* id : {"one", "two"}) {
        SCOPED_TRACE(id);
        NCheckBox* box = ConfigurationPageBox(page, id);
        ASSERT_NE(box, nullptr);
        GlyphRowsDrawer drawer;
        box->Paint(drawer);
        const int32_t top = drawer.top;
        const int32_t bottom = drawer.bottom;
        ASSERT_LE(top, bottom) << "the box draws its text";
        ASSERT_GT(box->height, 2 * (bottom - top + 1)) << "a box taller than its text";
        const double markCentre = (box->ShownHeight() - 1) / 2.0;
        EXPECT_LE(top, markCentre);
        EXPECT_GE(bottom, markCentre);
    }
}

}  // namespace
