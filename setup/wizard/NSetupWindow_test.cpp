// The wizard window and its navigation on the off-screen window system: the pages a definition asks for,
// the chain with skipped pages, the buttons' states, the exit confirmation, the final pages, the error
// page, and the removal of older installations. Each wizard runs modally under a script.

#include "setup/wizard/NSetupWindow.h"

#include <gtest/gtest.h>

#include "controls/content/NColorBox.h"
#include "core/files/NFile.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayoutSwitch.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/wizard/NSetupWizardTestSupport.h"

namespace {

using namespace NSetupWizardTestSupport;

class SetupWindowTest : public WizardTest {
protected:
    TestParts parts;
};

// One <info> makes the success, abort and error pages show something.
const std::string setupWindowTestEnds =
    "<onsuccess><info title=\"Done\"/></onsuccess><onabort><info title=\"Aborted\"/></onabort>"
    "<onerror><info title=\"Failed\"/></onerror>";

std::string SetupWindowTestDefinition(const std::string& body, const std::string& rootAttributes = "") {
    return "<install name=\"Prod\"" + rootAttributes + ">" + body + setupWindowTestEnds + "</install>";
}

TEST_F(SetupWindowTest, BuildsOnePagePerStepInOrderWithTheFrame) {
    Define(SetupWindowTestDefinition(
        "<directory/><files/><configuration/><onstart><info title=\"Hello\"/></onstart><processing next=\"0\"/>"));
    std::vector<std::string> ids;
    Run({[&] {
        for (NSetupPage* page : window->pages) ids.push_back(Utf8(page->GetId()));
        for (int32_t i = 0; i < window->pages.Count(); ++i) {
            SCOPED_TRACE(i);
            NSetupPage* page = window->pages[i];
            const bool inChain = i < 6;
            EXPECT_EQ(page->previousPage, inChain && i > 0 ? window->pages[i - 1] : nullptr);
            EXPECT_EQ(page->nextPage, inChain && i < 5 ? window->pages[i + 1] : nullptr);
            EXPECT_EQ(page->finalPage != 0, i >= 5);
            EXPECT_EQ(page->GetFlag(NControlFlag::Visible), i == 0);
            EXPECT_EQ(page->parent, window.get());
        }
        EXPECT_EQ(window->abortPage, window->pages[6]);
        EXPECT_EQ(window->errorPage, window->pages[7]);
        EXPECT_EQ(Current(), window->pages[0]);
        EXPECT_EQ(Utf8(window->GetCaption()), "Prod installer");
        EXPECT_EQ(Utf8(window->productName), "Prod");
        EXPECT_EQ(window->componentSelection, 1);
        EXPECT_EQ(window->allUsers, 1);
        EXPECT_FALSE(window->GetFlag(NControlFlag::CloseOnEscape));
        EXPECT_FALSE(window->GetFlag(NControlFlag::SaveStateAutomatically));
        EXPECT_GE(window->minimalClientWidth, 750);
        // Header with the title, the button bar, no side picture.
        ASSERT_GE(window->children.Count(), 1);
        EXPECT_EQ(Utf8(window->children[0]->GetId()), "gradient");
        EXPECT_EQ(ShownText(static_cast<NControlContent*>(window->children[0])->GetContent()), "Prod installer");
        bool bar = false;
        for (NControl* child : window->children) {
            EXPECT_NE(Utf8(child->GetId()), "leftimage");
            if (child->GetId() == NString("Buttons")) bar = dynamic_cast<NColorBox*>(child) != nullptr;
        }
        EXPECT_TRUE(bar);
        EXPECT_EQ(Utf8(window->previousButton->GetId()), "Prev");
        EXPECT_EQ(Utf8(window->nextButton->GetContent()->GetText()), "Next >");
        EXPECT_EQ(Utf8(window->previousButton->GetContent()->GetText()), "< Previous");
        EXPECT_EQ(Utf8(window->exitButton->GetContent()->GetText()), "Exit");
    }});
    EXPECT_EQ(ids, (std::vector<std::string>{"onstart", "configuration", "components", "directories", "processing",
                                             "onsuccess", "onabort", "onerror"}));
}

TEST_F(SetupWindowTest, StepsWithoutPagesAreLeftOut) {
    SetupWindowParts() = NSetupWindowParts();
    Define(SetupWindowTestDefinition("<configuration/><files/><directory/>"));
    std::vector<std::string> ids;
    Run({[&] {
        for (NSetupPage* page : window->pages) ids.push_back(Utf8(page->GetId()));
    }});
    EXPECT_EQ(ids, (std::vector<std::string>{"onsuccess", "onabort", "onerror"}));
}

// A 2 x 1 true-colour TGA picture, top row first.
std::string SetupWindowTestPicture() {
    std::string tga(18, '\0');
    tga[2] = 2;  // true colour, raw
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga[17] = 0x20;
    return tga + std::string("\x10\x20\x30\x40\x50\x60", 6);
}

TEST_F(SetupWindowTest, PicturesComeFromThePayload) {
    const std::string picture = SetupWindowTestPicture();
    Define(SetupWindowTestDefinition("<topimage filestart=\"0\" filesize=\"24\"/>"
                                     "<leftimage filestart=\"24\" filesize=\"24\"/><configuration/>"),
           picture + picture);
    Run({[&] {
        EXPECT_EQ(window->headerPicture.Width(), 2);
        EXPECT_EQ(window->sidePicture.Width(), 2);
        auto* header = static_cast<NControlContent*>(window->children[0]);
        EXPECT_EQ(header->GetContent()->picture, &window->headerPicture);
        NControl* side = nullptr;
        for (NControl* child : window->children)
            if (child->GetId() == NString("leftimage")) side = child;
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(static_cast<NControlContent*>(side)->GetContent()->picture, &window->sidePicture);
        // The page area starts right of the side picture.
        EXPECT_GT(Current()->windowX, side->windowX);
    }});
}

TEST_F(SetupWindowTest, ADamagedPictureFailsTheConstruction) {
    Define(SetupWindowTestDefinition("<topimage filestart=\"0\" filesize=\"4\"/>"), "junk");
    EXPECT_THROW(NSetupWindow failing(library.get()), NException);
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
}

TEST_F(SetupWindowTest, AMissingNameFailsTheConstruction) {
    Define("<install><onstart><info/></onstart></install>");
    try {
        NSetupWindow failing(library.get());
        FAIL() << "built";
    } catch (const NException& failure) {
        EXPECT_EQ(Utf8(failure.Message()), "Could not find required attribute (name).");
    }
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
}

TEST_F(SetupWindowTest, ProcessingAloneIsTheFirstPageWithPreviousDisabled) {
    Define(SetupWindowTestDefinition("<processing next=\"0\" back=\"0\" exit=\"0\"/>"));
    Run({[&] {
        EXPECT_EQ(CurrentId(), "processing");
        EXPECT_EQ(Buttons(), "10 10 0-");
    }});
}

// A close from the system (Alt+F4) is refused while the page cannot be left, and ends the wizard's loop
// where it can, with the result unchanged.
TEST_F(SetupWindowTest, ASystemCloseWaitsForAPageThatCannotBeLeft) {
    Define(SetupWindowTestDefinition("<processing next=\"0\" back=\"0\" exit=\"0\"/>"));
    Run({[&] {
        system.InjectClose(window.get());
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_TRUE(window->GetFlag(NControlFlag::ShownModally));
        EXPECT_EQ(CurrentId(), "processing");
    }});
    window.reset();
    Define(SetupWindowTestDefinition("<onstart><info/></onstart>"));
    EXPECT_EQ(Run({[&] { system.InjectClose(window.get()); }}), 0);
}

// The buttons' states by kind of page, going forward with the Next button.
TEST_F(SetupWindowTest, ButtonsFollowThePages) {
    Define(SetupWindowTestDefinition("<onstart><info/></onstart><configuration next=\"0\"/>"));
    std::vector<std::string> seen;
    const int32_t result = Run({
        [&] {
            seen.push_back(CurrentId() + " " + Buttons());
            ClickOn(window->nextButton);
            seen.push_back(CurrentId() + " " + Buttons());
            ClickOn(window->nextButton);  // disabled: stays
            seen.push_back(CurrentId() + " " + Buttons());
            ClickOn(window->previousButton);
            seen.push_back(CurrentId() + " " + Buttons());
            ClickOn(window->nextButton);
            static_cast<TestPage*>(Page("configuration"))->element->SetAttribute(NString("next"), NString("1"));
            Current()->UpdateButtons();
            ClickOn(window->nextButton);  // the test processing page
            ClickOn(window->nextButton);
            seen.push_back(CurrentId() + " " + Buttons());
            ClickOn(window->exitButton);
        },
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"onstart 10 11 1-", "configuration 11 10 1-", "configuration 11 10 1-",
                                              "onstart 10 11 1-", "onsuccess 01 01 1-"}));
}

// Skipped pages are passed in the direction of travel and still run their leaving step.
TEST_F(SetupWindowTest, SkippedPagesArePassedBothWays) {
    Define(
        SetupWindowTestDefinition("<onstart><info/></onstart><configuration skip=\"1\"/><files skip=\"1\"/>"
                                  "<directory/>"));
    Run({[&] {
        Log().clear();
        Current()->GoNext();
        EXPECT_EQ(CurrentId(), "directories");
        EXPECT_FALSE(Page("configuration")->GetFlag(NControlFlag::Visible));
        EXPECT_FALSE(Page("onstart")->GetFlag(NControlFlag::Visible));
        Current()->GoPrevious();
        EXPECT_EQ(CurrentId(), "onstart");
    }});
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"configuration:IsSkipped0", "configuration:OnNext", "components:IsSkipped0",
                                        "components:OnNext", "directories:IsSkipped0", "components:IsSkipped1",
                                        "components:OnNext", "configuration:IsSkipped1", "configuration:OnNext"}));
}

TEST_F(SetupWindowTest, ChainRunningOutClosesWithOne) {
    struct Case {
        const char* name;
        std::string body;
        bool back;  // go back from the second page
    };
    const Case cases[] = {
        {"skipped first page, going back", "<configuration skip=\"1\" stay=\"0\"/><files/>", true},
        {"last page skipped", "<configuration/><processing skip=\"1\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define(c.body.find("processing") != std::string::npos
                   ? "<install name=\"Prod\">" + c.body + "<onsuccess/><onabort/><onerror/></install>"
                   : SetupWindowTestDefinition(c.body));
        const int32_t result = Run({[&] {
            if (c.back) {
                // The first page was skipped on the way in: Previous goes back to it.
                ASSERT_EQ(CurrentId(), "components");
                Current()->GoPrevious();
            } else {
                Current()->GoNext();
            }
        }});
        EXPECT_EQ(result, 1);
        window.reset();
    }
}

TEST_F(SetupWindowTest, ExitAsksFirstAndEndsOnTheAbortPage) {
    struct Case {
        const char* name;
        std::string rootAttributes;
        bool yes;
        const char* question;
    };
    const Case cases[] = {
        {"no", "", false, "Are you sure you want to exit the installation."},
        {"yes", "", true, "Are you sure you want to exit the installation."},
        {"own text", " exitconfirm=\"Really leave {0}?\"", true, "Really leave {0}?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Define(SetupWindowTestDefinition("<configuration/>", c.rootAttributes));
        std::string after;
        const int32_t result = Run({
            [&] {
                Log().clear();
                Current()->Exit();
                after = CurrentId() + " " + Buttons() + " " +
                        (Page("configuration")->GetFlag(NControlFlag::Visible) ? "shown" : "hidden");
                if (c.yes) Current()->Exit();  // final: no question
            },
            Answer(c.yes ? 0 : 1),
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.question);
        if (c.yes) {
            EXPECT_EQ(after, "onabort 01 01 1- hidden");
            EXPECT_EQ(Log(), std::vector<std::string>{"configuration:OnExit"});
            EXPECT_EQ(result, 2);
        } else {
            EXPECT_EQ(after, "configuration 10 11 1- shown");
            EXPECT_TRUE(Log().empty());
        }
        window.reset();
    }
}

TEST_F(SetupWindowTest, AFailingPageLeadsToTheErrorPage) {
    Define(SetupWindowTestDefinition("<onstart><info/></onstart><configuration throw=\"1\"/>"));
    std::string after;
    Run({
        [&] {
            Current()->GoNext();
            after = CurrentId() + " " + Buttons();
            EXPECT_FALSE(Page("configuration")->GetFlag(NControlFlag::Visible));
            // On the error page (last of the list) Next is never enabled.
            Current()->GoNext();
            EXPECT_EQ(CurrentId(), "onerror");
        },
        Answer(0),
    });
    EXPECT_EQ(after, "onerror 01 00 1-");
    EXPECT_EQ(boxes, std::vector<std::string>{"Broken page."});
}

TEST_F(SetupWindowTest, AFirstPageFailingWhileTheWindowIsBuiltShowsTheErrorPage) {
    Define(SetupWindowTestDefinition("<configuration throw=\"1\"/>"));
    std::string shown;
    const int32_t result = Run({Answer(0), [&] {
                                    shown = CurrentId();
                                    Current()->Exit();
                                }});
    EXPECT_EQ(shown, "onerror");
    EXPECT_EQ(boxes, std::vector<std::string>{"Broken page."});
    EXPECT_EQ(result, 2);
}

// An error page that fails on its own entry is not entered again: it stays as far as it got.
TEST_F(SetupWindowTest, TheErrorPageFailingOnEntryStaysWithItsMessage) {
    Define(
        "<install name=\"Prod\"><configuration throw=\"1\"/><onsuccess/><onabort/>"
        "<onerror><execute/><info title=\"Failed\"/></onerror></install>");
    std::string shown;
    const int32_t result = Run({Answer(0), Answer(0), [&] {
                                    shown = CurrentId() + " " + Buttons();
                                    Current()->Exit();
                                }});
    EXPECT_EQ(shown, "onerror 01 00 1-");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Could not find required attribute (destination).", "Broken page."}));
    EXPECT_EQ(result, 2);
}

// The wizard with the pages the setup program installs, driven by the keyboard: Enter on the button that has
// the focus presses it, Next from the start and the others after Tab.
class SetupWindowKeysTest : public WizardTest {
protected:
    SetupWindowKeysTest() : saved_(SetupWindowParts()) {
        SetupWindowParts() = NSetupWindowParts();
        InstallSetupChoicePages(SetupWindowParts());
        InstallProcessingSetupPage(SetupWindowParts());
    }
    ~SetupWindowKeysTest() override {
        window.reset();
        SetupWindowParts() = saved_;
    }
    void Enter() {
        NGuiTestSupport::Key(system, window.get(), NKeyCode::Enter);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }

private:
    NSetupWindowParts saved_;
};

TEST_F(SetupWindowKeysTest, EnterPressesTheFocusedButton) {
    Define(SetupWindowTestDefinition(
               "<onstart><info title=\"Hello\"/></onstart><licence filestart=\"0\" filesize=\"3\"/>"),
           "abc");
    std::vector<std::string> seen;
    const int32_t result = Run({
        [&] {
            EXPECT_TRUE(window->nextButton->IsFocused());
            Enter();
            seen.push_back(CurrentId());
            ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->previousButton, NKeyCode::Enter));
            seen.push_back(CurrentId());
            ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->exitButton, NKeyCode::Enter));
        },
        Answer(0),
        [&] {
            seen.push_back(CurrentId());
            ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->exitButton, NKeyCode::Enter));
        },
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"licence", "onstart", "onabort"}));
    EXPECT_EQ(boxes, std::vector<std::string>{"Are you sure you want to exit the installation."});
    EXPECT_EQ(result, 2);
}

// Older installations: a registered uninstaller whose file exists is offered; Yes runs it with
// "uninstall", No runs nothing, and the wizard opens in both cases.
class SetupWindowOlderInstallations : public SetupWindowTest {
protected:
    static NString Lookup(const NString& name) {
        if (name == NString("Gone")) return NString("/nonexistent/qd-setup-test/uninstall.exe");
        if (name == NString("Broken")) throw NException(NString(), NString("Could not open registry key."));
        return lookupFolder + NString("/") + name + NString(".exe");
    }
    static void RunUninstaller(const NString& path) {
        Log().push_back("uninstall:" + Utf8(NFile::GetFileName(path)));
        if (NFile::GetFileName(path) == NString("Fails.exe"))
            throw NException(NString(), NString("Could not execute."));
    }

    void SetUp() override {
        SetupWindowTest::SetUp();
        lookupFolder = root;
        for (const char* name : {"Old", "Fails"})
            NLargeResourceLibraryTestSupport::WriteBytesToFile(root + NString("/") + NString(name) + NString(".exe"),
                                                               {});
        SetupWindowParts().uninstallerLookup = &Lookup;
        SetupWindowParts().uninstallerRunner = &RunUninstaller;
    }
    static inline NString lookupFolder;
};

TEST_F(SetupWindowOlderInstallations, OffersOnlyInstalledOnesAndRunsThemOnYes) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        boxes.clear();
        Log().clear();
        Define(SetupWindowTestDefinition(
            "<uninstall>Gone</uninstall><uninstall>Old</uninstall><uninstall>Broken</uninstall>"
            "<uninstall>Fails</uninstall><configuration/>"));
        std::string shown;
        Run({Answer(yes ? 0 : 1), [&] { shown = CurrentId(); }});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0],
                  "Setup needs to uninstall following software from your computer.\n\nOld\nFails\n\n"
                  "Do you want to proceed?");
        std::vector<std::string> uninstalled;
        for (const std::string& entry : Log())
            if (entry.rfind("uninstall:", 0) == 0) uninstalled.push_back(entry);
        EXPECT_EQ(uninstalled, yes ? (std::vector<std::string>{"uninstall:Old.exe", "uninstall:Fails.exe"})
                                   : std::vector<std::string>{});
        EXPECT_EQ(shown, "configuration");
        window.reset();
    }
}

TEST_F(SetupWindowOlderInstallations, NothingInstalledAsksNothing) {
    Define(SetupWindowTestDefinition("<uninstall>Gone</uninstall><configuration/>"));
    std::string shown;
    Run({[&] { shown = CurrentId(); }});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(shown, "configuration");
}

}  // namespace
