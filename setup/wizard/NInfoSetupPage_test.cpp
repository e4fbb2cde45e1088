// The information and licence pages inside a running wizard: the texts they show, the actions they start
// (recorded instead of started), their check boxes and the marks these write into the definition, and the
// licence agreement gating Next.

#include "setup/wizard/NInfoSetupPage.h"

#include <gtest/gtest.h>

#include "controls/buttons/NCheckBox.h"
#include "controls/edit/NEdit.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "setup/wizard/NLicenceSetupPage.h"
#include "setup/wizard/NSetupElementLink.h"
#include "setup/wizard/NSetupWizardTestSupport.h"
#include "setup/wizard/NStaticHeader.h"

namespace {

using namespace NSetupWizardTestSupport;

class InfoSetupPageTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        RecordedActions::Started().clear();
        for (const char* name : {"a.exe", "b.exe", "xfail"})
            NLargeResourceLibraryTestSupport::WriteBytesToFile(File(name), {});
    }
    // An existing file of the test's folder.
    NString File(const char* name) const { return CombinePaths(root, NString(name)); }
    std::string Path(const char* name) const { return Utf8(File(name)); }
    // What a recorded start of that file looks like.
    std::string Started(const char* name, bool wait = false) const {
        return Path(name) + "|" + Utf8(root) + "|" + (wait ? "wait" : "nowait");
    }
    std::string Title() const { return ShownText(static_cast<NInfoSetupPage*>(Current())->header->GetContent()); }
    std::string Body() const { return ShownText(static_cast<NInfoSetupPage*>(Current())->text->GetContent()); }

    TestParts parts;
    RecordedActions actions;
};

TEST_F(InfoSetupPageTest, BuiltInTextsByTypeWithoutRegardToCase) {
    struct Case {
        const char* type;
        const char* title;
        const char* textStart;
    };
    const Case cases[] = {
        {"introduction", "Welcome to Prod installation wizard.", "<p>You are going to install Prod.</p> It is"},
        {"INTRODUCTION", "Welcome to Prod installation wizard.", "<p>You are going to install Prod.</p> It is"},
        {"Success", "Installation successfuly finished.", "<p>Thank you for choosing Prod. For more"},
        {"error", "Installation has not been completed.", "An error occured during installation."},
        {"aBoRt", "Installation has been aborted.", "You have aborted the installation. Launch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NString title;
        NString text;
        ASSERT_TRUE(NInfoSetupPage::GetBuiltInTexts(NString(c.type), NString("Prod"), title, text));
        EXPECT_EQ(Utf8(title), c.title);
        EXPECT_EQ(Utf8(text).rfind(c.textStart, 0), 0u) << Utf8(text);
    }
    NString title("kept");
    NString text("kept");
    EXPECT_FALSE(NInfoSetupPage::GetBuiltInTexts(NString("welcome"), NString("Prod"), title, text));
    EXPECT_EQ(Utf8(title), "kept");
    // Both placeholders of the welcome text name the product.
    NInfoSetupPage::GetBuiltInTexts(NString("introduction"), NString("Prod"), title, text);
    EXPECT_NE(Utf8(text).find("any previous version of Prod and exit"), std::string::npos);
}

TEST_F(InfoSetupPageTest, ShowsOneInfoItemPerNextThenLeaves) {
    Define(
        "<install name=\"Prod\"><onstart><info type=\"Introduction\" title=\"Ignored\">Ignored too</info>"
        "<info title=\"Second\">Body &lt;b&gt;two&lt;/b&gt;</info></onstart><configuration/>"
        "<onsuccess/><onabort/><onerror/></install>");
    std::vector<std::string> seen;
    Run({[&] {
        seen.push_back(CurrentId() + ": " + Title());
        EXPECT_NE(Body().find("You are going to install Prod."), std::string::npos);
        Current()->GoNext();
        seen.push_back(CurrentId() + ": " + Title() + " / " + Body());
        Current()->GoNext();
        seen.push_back(CurrentId());
        // Coming back starts again from the first text.
        Current()->GoPrevious();
        seen.push_back(CurrentId() + ": " + Title());
    }});
    EXPECT_EQ(seen,
              (std::vector<std::string>{"onstart: Welcome to Prod installation wizard.", "onstart: Second / Body two",
                                        "configuration", "onstart: Welcome to Prod installation wizard."}));
}

// A page of actions only is skipped, and its actions run whenever the wizard passes it, either way; the
// destination's path macros are expanded.
TEST_F(InfoSetupPageTest, ActionsOnlyPageIsSkippedAndRunsItsActionsEachPass) {
    const std::string inTemp = "{TEMP}/" + Utf8(NFile::GetFileName(root)) + "/a.exe";
    Define("<install name=\"Prod\"><onstart><execute destination=\"" + inTemp +
           "\"/></onstart><configuration/><onsuccess/><onabort/><onerror/></install>");
    std::string first;
    const int32_t result = Run({[&] {
        first = CurrentId();
        Current()->GoPrevious();  // back over the skipped first page: the wizard ends
    }});
    EXPECT_EQ(first, "configuration");
    EXPECT_EQ(result, 1);
    ASSERT_EQ(RecordedActions::Started().size(), 2u);
    for (const std::string& started : RecordedActions::Started())
        EXPECT_EQ(NFile::GetFileName(NString(started.substr(0, started.find('|')).c_str())), NString("a.exe"));
}

// On a final page Exit carries out every action still ahead; only enabled actions on existing files or web
// addresses run; one that fails to start shows its error and the walk goes on.
TEST_F(InfoSetupPageTest, ExitOnTheSuccessPageRunsTheRemainingActions) {
    Define("<install name=\"Prod\"><onsuccess><execute destination=\"" + Path("a.exe") +
           "\"/><info title=\"First\"/><execute destination=\"" + Path("b.exe") +
           "\" wait=\"1\"/><info title=\"Second\"/><execute destination=\"" + Path("xfail") +
           "\"/><execute destination=\"http://example.org/x\"/><execute destination=\"" + Path("missing.exe") +
           "\"/><execute destination=\"" + Path("a.exe") +
           "\" enabled=\"0\"/></onsuccess><onabort/><onerror/>"
           "</install>");
    std::string arrived;
    const int32_t result = Run({
        [&] {
            Current()->GoNext();  // from the test processing page
            arrived = CurrentId() + ": " + Title() + " " + Buttons();
            Current()->Exit();
        },
        Answer(0),
    });
    EXPECT_EQ(arrived, "onsuccess: First 01 01 1-");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(RecordedActions::Started(),
              (std::vector<std::string>{Started("a.exe"), Started("b.exe", true), Started("xfail"),
                                        "http://example.org/x|http://example.org|nowait"}));
    EXPECT_EQ(boxes, std::vector<std::string>{"Could not start " + Path("xfail")});
}

// An action without its destination fails where the walk meets it, once: the next Exit passes over it, runs
// what follows and ends the wizard.
TEST_F(InfoSetupPageTest, AnActionWithoutDestinationFailsOnceAndExitStillEnds) {
    SetupWindowParts().processing = nullptr;  // the success page is the first
    Define("<install name=\"Prod\"><onsuccess><info title=\"Done\"/><execute/><execute destination=\"" + Path("a.exe") +
           "\"/></onsuccess><onabort/><onerror/></install>");
    std::string afterFirst;
    const int32_t result = Run({[&] {
        ClickOn(window->exitButton);
        afterFirst = CurrentId() + " " + std::to_string(RecordedActions::Started().size());
        ClickOn(window->exitButton);
    }});
    EXPECT_EQ(afterFirst, "onsuccess 0");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(RecordedActions::Started(), std::vector<std::string>{Started("a.exe")});
}

TEST_F(InfoSetupPageTest, ActionBoxesWriteTheirActionsEnabledMark) {
    Define("<install name=\"Prod\"><onstart><info title=\"T\"/><execute destination=\"" + Path("a.exe") +
           "\">Run &lt;b&gt;A&lt;/b&gt;</execute><execute destination=\"" + Path("b.exe") +
           "\">Run B</execute><execute destination=\"" + Path("b.exe") +
           "\"/></onstart><configuration/><onsuccess/><onabort/><onerror/></install>");
    std::vector<std::string> captions;
    std::string mark;
    Run({[&] {
        auto* page = static_cast<NInfoSetupPage*>(Current());
        ASSERT_EQ(page->actionBoxes.Count(), 2);
        // Made from the last action to the first; shown in document order.
        NCheckBox* boxA = page->actionBoxes[1];
        NCheckBox* boxB = page->actionBoxes[0];
        for (NCheckBox* box : {boxA, boxB}) captions.push_back(ShownText(box->GetContent()));
        EXPECT_LT(boxA->windowY, boxB->windowY);
        EXPECT_LT(page->text->windowY + page->text->height, boxA->windowY);
        EXPECT_EQ(boxA->GetState(), 1);
        EXPECT_EQ(boxB->GetState(), 1);
        EXPECT_EQ(GetSetupElement(*boxA), page->element->SubItem(1));
        EXPECT_EQ(GetSetupElement(*boxB), page->element->SubItem(2));
        ClickOn(boxB);
        EXPECT_EQ(boxB->GetState(), 0);
        mark = Utf8(page->element->SubItem(2)->GetAttributeOrDefault(NString("enabled"), NString("none")));
        Current()->GoNext();
    }});
    EXPECT_EQ(captions, (std::vector<std::string>{"Run A", "Run B"}));
    EXPECT_EQ(mark, "0");
    // The unticked action is passed over; the one without a box runs.
    EXPECT_EQ(RecordedActions::Started(), (std::vector<std::string>{Started("a.exe"), Started("b.exe")}));
}

TEST_F(InfoSetupPageTest, UpdateBoxOnlyWithAnUpdateAddressAndUnticked) {
    for (const bool withAddress : {true, false}) {
        SCOPED_TRACE(withAddress);
        Define(std::string("<install name=\"Prod\"") + (withAddress ? " updateaddress=\"updates.example\"" : "") +
               "><onsuccess><info title=\"Done\"/><execute destination=\"http://example.org/readme\">Readme</execute>"
               "</onsuccess><onabort/><onerror/></install>");
        std::vector<std::string> marks;
        Run({[&] {
            Current()->GoNext();
            auto* page = static_cast<NInfoSetupPage*>(Current());
            NXMLItem* update = library->FindSubItem(NString("executeupdate"));
            ASSERT_EQ(update != nullptr, withAddress);
            ASSERT_EQ(page->actionBoxes.Count(), withAddress ? 2 : 1);
            if (!withAddress) return;
            // The update box is made last and shown first, above the action boxes.
            NCheckBox* box = page->actionBoxes[1];
            EXPECT_LT(box->windowY, page->actionBoxes[0]->windowY);
            EXPECT_EQ(ShownText(box->GetContent()).rfind("Search for updates", 0), 0u);
            EXPECT_EQ(GetSetupElement(*box), update);
            marks.push_back(Utf8(update->GetAttributeOrDefault(NString("enabled"), NString())));
            ClickOn(box);
            marks.push_back(Utf8(update->GetAttributeOrDefault(NString("enabled"), NString())));
        }});
        if (withAddress) {
            EXPECT_EQ(marks, (std::vector<std::string>{"0", "1"}));
        }
        window.reset();
    }
}

// Pages whose element is missing from the definition have nothing to show.
TEST_F(InfoSetupPageTest, MissingEndElementsGivePagesThatAreSkipped) {
    Define("<install name=\"Prod\"><configuration/></install>");
    const int32_t result = Run({[&] {
        EXPECT_EQ(window->errorPage->element, nullptr);
        EXPECT_EQ(window->errorPage->actionBoxes.Count(), 0);
        Current()->GoNext();  // to the test processing page
        Current()->GoNext();  // the success page is skipped: the chain runs out
    }});
    EXPECT_EQ(result, 1);
}

class LicenceSetupPageTest : public WizardTest {
protected:
    TestParts parts;
};

TEST_F(LicenceSetupPageTest, AgreementGatesNext) {
    struct Case {
        const char* attributes;
        const char* caption;
    };
    const std::string stored("Line one\r\nLine two\x01\0end", 23);
    for (const Case& c : {Case{"", "I agree to the licence terms."}, Case{" agreetext=\"Yes, I do.\"", "Yes, I do."}}) {
        SCOPED_TRACE(c.caption);
        Define(std::string("<install name=\"Prod\"><licence filestart=\"0\" filesize=\"23\"") + c.attributes +
                   "/><configuration/><onsuccess/><onabort/><onerror/></install>",
               stored);
        std::vector<std::string> states;
        Run({[&] {
            auto* page = dynamic_cast<NLicenceSetupPage*>(Current());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(Utf8(page->agreementText->GetText()), "Line one\nLine two\nend");
            EXPECT_TRUE(page->agreementText->Has(NEdit::ReadOnly));
            EXPECT_EQ(Utf8(page->agreementBox->GetContent()->GetText()), c.caption);
            EXPECT_EQ(ShownText(page->header->GetContent()),
                      "Please read the following Licence Agreement. Use the scrollbar to view the rest of the "
                      "agreement.");
            states.push_back(Buttons());
            Current()->GoNext();  // refused while unticked
            ClickOn(page->agreementBox);
            states.push_back(Buttons());
            ClickOn(page->agreementBox);
            states.push_back(Buttons());
            ClickOn(page->agreementBox);
            ClickOn(window->nextButton);
            states.push_back(CurrentId());
            // Going back shows the box as it was left.
            Current()->GoPrevious();
            states.push_back(CurrentId() + " " + Buttons());
        }});
        EXPECT_EQ(states,
                  (std::vector<std::string>{"10 10 1-", "10 11 1-", "10 10 1-", "configuration", "licence 10 11 1-"}));
        window.reset();
    }
}

TEST_F(LicenceSetupPageTest, AnAgreementWithoutPayloadFailsTheWizard) {
    Define("<install name=\"Prod\"><licence filesize=\"3\"/><onsuccess/><onabort/><onerror/></install>", "abc");
    try {
        NSetupWindow failing(library.get());
        FAIL() << "built";
    } catch (const NException& failure) {
        EXPECT_EQ(Utf8(failure.Message()), "Could not find required attribute (filestart).");
    }
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
}

}  // namespace
