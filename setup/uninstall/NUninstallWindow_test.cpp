// The uninstaller window on the off-screen window system: the start-up failures (a state that cannot be
// loaded, a state without "name" or "mainpath"), the window a state builds, the survey sent only when
// something was ticked or written (a recording form sender), the removal of an installation (its files, its
// uninstall entry in a registry store of the test's own, its state) with the completion boxes, Cancel and
// Update. Each window runs modally under a script, in a folder of its own made the current folder.

#include "setup/uninstall/NUninstallWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/files/NPath.h"
#include "core/files/NFile.h"
#include "core/threads/NEvent.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NWindows.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "setup/system/NRegistryKey.h"
#include "setup/system/NRegistryTestSupport.h"
#include "setup/wizard/NSetupWizardTestSupport.h"
#include "streams/net/NWebForm.h"

namespace {

using NSetupWizardTestSupport::ShownText;
using NStringTestSupport::Utf8;

// ---- The recording form sender -------------------------------------------------------------------------

struct UninstallWindowTestPost {
    std::string address, subject, checkText, message, email, attachmentName, attachmentData;
    bool attachmentIsHex = false;
};

enum class UninstallWindowTestReply { Accept, Refuse, Crash };

struct UninstallWindowTestRecord {
    std::vector<UninstallWindowTestPost> posts;
    UninstallWindowTestReply reply = UninstallWindowTestReply::Accept;
    std::vector<std::string> debugMessages;
    int32_t updateManagerRuns = 0;
    bool uninstallerShownDuringUpdate = true;
    UninstallWindowTestReply updateFailure = UninstallWindowTestReply::Accept;  // how the update manager ends
    NUninstallWindow* window = nullptr;
};

UninstallWindowTestRecord& UninstallWindowTestRecorded() {
    static UninstallWindowTestRecord record;
    return record;
}

void UninstallWindowTestSend(const NString& address, const NString& subject, const NString& checkText,
                             const NString& message, const NString& email, const NString& attachmentName,
                             const NString& attachmentData, bool attachmentIsHex) {
    UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
    record.posts.push_back({Utf8(address), Utf8(subject), Utf8(checkText), Utf8(message), Utf8(email),
                            Utf8(attachmentName), Utf8(attachmentData), attachmentIsHex});
    if (record.reply == UninstallWindowTestReply::Refuse) throw NException(NString(), NString("Server down."));
    if (record.reply == UninstallWindowTestReply::Crash) throw std::runtime_error("crash");
}

void UninstallWindowTestSink(const NString& text) { UninstallWindowTestRecorded().debugMessages.push_back(Utf8(text)); }

void UninstallWindowTestUpdateManager() {
    UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
    ++record.updateManagerRuns;
    record.uninstallerShownDuringUpdate = record.window->GetFlag(NControlFlag::WindowShown);
    if (record.updateFailure == UninstallWindowTestReply::Refuse)
        throw NException(NString(), NString("Could not connect to the update server."));
    if (record.updateFailure == UninstallWindowTestReply::Crash) throw std::runtime_error("crash");
}

std::filesystem::path UninstallWindowTestFsPath(const NString& path) {
    const std::string utf8 = Utf8(path);
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// ---- The fixture ---------------------------------------------------------------------------------------

class UninstallWindowTest : public NHelpTestSupport::FolderTest {
protected:
    UninstallWindowTest() : session(new NTestStyle), system(session.System()) {}

    void SetUp() override {
        FolderTest::SetUp();
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(UninstallWindowTestFsPath(root));
        NRegistryTestSupport::UseStoreFolder(CombinePaths(root, NString("store")));
        std::random_device random;
        keyName = NString::Printf("QdUninstallTest-%08x%08x", random(), random());
        savedParts_ = UninstallWindowParts();
        NUninstallWindowParts& parts = UninstallWindowParts();
        parts.runUpdateManager = &UninstallWindowTestUpdateManager;
        parts.sendForm = &UninstallWindowTestSend;
        UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
        record.posts.clear();
        record.reply = UninstallWindowTestReply::Accept;
        record.debugMessages.clear();
        record.updateManagerRuns = 0;
        record.uninstallerShownDuringUpdate = true;
        record.updateFailure = UninstallWindowTestReply::Accept;
        record.window = nullptr;
        previousSink_ = SetDebugMessageSink(&UninstallWindowTestSink);
    }
    void TearDown() override {
        window.reset();
        SetDebugMessageSink(previousSink_);
        UninstallWindowParts() = savedParts_;
        NRegistryTestSupport::UseStoreFolder(NString());
        std::filesystem::current_path(previousFolder_);
        FolderTest::TearDown();
    }

    NString InFolder(const char* name) const { return CombinePaths(root, NString(name)); }
    void WriteState(const std::string& text) {
        using namespace NLargeResourceLibraryTestSupport;
        WriteBytesToFile(InFolder("setup.state"), ToBytes(text));
    }
    // An installation of "Demo" in the folder: the file "app/a.txt", its uninstall entry (unless withEntry is
    // false) and its state.
    void Install(bool withEntry = true) {
        using namespace NLargeResourceLibraryTestSupport;
        NFile::CreatePath(InFolder("app"));
        WriteBytesToFile(InFolder("app/a.txt"), ToBytes("A"));
        if (withEntry) {
            NRegistryKey entries;
            entries.Create(NRegistryKey::LocalMachine(),
                           NString("software\\microsoft\\windows\\currentversion\\uninstall"));
            NRegistryKey entry;
            entry.Create(entries.GetHandle(), keyName);
            entry.SetText(NString("DisplayName"), NString("Demo"));
        }
        WriteState("<install name=\"Demo\" installationname=\"" + Utf8(keyName) + "\" mainpath=\"" + Utf8(root) +
                   "\" adminrights=\"0\"><files enabled=\"1\" currentpath=\"" + Utf8(InFolder("app")) +
                   "\"><file name=\"a.txt\" op=\"create\"/></files></install>");
    }
    bool EntryExists() const {
        try {
            NRegistryKey entries;
            entries.Open(NRegistryKey::LocalMachine(),
                         NString("software\\microsoft\\windows\\currentversion\\uninstall"));
            NRegistryKey entry;
            entry.Open(entries.GetHandle(), keyName);
            return true;
        } catch (const NException&) {
            return false;
        }
    }

    // Steps that run one at a time whenever a loop is idle, message boxes included.
    std::unique_ptr<NGuiTestSupport::Script<NWindowSystemOffscreen>> Steps(std::vector<std::function<void()>> steps) {
        for (std::function<void()>& step : steps)
            step = [this, step] {
                NGuiTestSupport::WakeOnExit wake{system};
                step();
            };
        return std::make_unique<NGuiTestSupport::Script<NWindowSystemOffscreen>>(system, std::move(steps));
    }

    // Builds the uninstaller on the folder's state and runs it modally under steps; -1 when it was not built.
    int32_t Run(std::vector<std::function<void()>> steps) {
        auto script = Steps(std::move(steps));
        window = std::make_unique<NUninstallWindow>(nullptr);
        UninstallWindowTestRecorded().window = window.get();
        if (!window->stateLoaded) return -1;
        return window->ShowModal(nullptr);
    }

    NMessageDialogWindow* OpenBox() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
    }
    // Closes the open box with its first button, keeping its text.
    std::function<void()> CloseBox() {
        return [this] {
            NMessageDialogWindow* box = OpenBox();
            ASSERT_NE(box, nullptr);
            boxes.push_back(ShownText(box->infoControl->GetContent()));
            ClickOn(box->buttons[0]);
        };
    }
    void ClickOn(NControl* control) {
        system.AdvanceClock(1000);  // a click just after a box was hidden would be swallowed
        NGuiTestSupport::Click(system, control->topWindow, control->windowX + 3, control->windowY + 3);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    // Waits for the uninstall thread's body to end; the completion box its end opens is answered by the
    // following step. The end may also have been delivered before this step (when the thread finished while
    // the click was still being handled): this step then runs inside the box's own loop, the wait returns at
    // once and the following step answers the box all the same.
    std::function<void()> AwaitRemoval() {
        return [this] { EXPECT_TRUE(window->uninstallThread.WaitFor(-1)); };
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NUninstallWindow> window;
    std::vector<std::string> boxes;
    NString keyName;  // the installation's uninstall entry

private:
    std::filesystem::path previousFolder_;
    NUninstallWindowParts savedParts_;
    NDebugMessageSink previousSink_ = nullptr;
};

std::string UninstallWindowTestFailure(const std::function<void()>& body) {
    try {
        body();
    } catch (const NException& e) {
        return Utf8(e.Message());
    }
    return std::string();
}

// ---- Start-up --------------------------------------------------------------------------------------------

TEST_F(UninstallWindowTest, AStateWithoutNameOrMainPathCannotBuildTheWindow) {
    const struct {
        const char* state;
        const char* message;
    } cases[] = {
        {"<install mainpath=\"C:/Demo\"/>", "Could not find required attribute (name)."},
        {"<install name=\"Demo\"/>", "Could not find required attribute (mainpath)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        WriteState(c.state);
        EXPECT_EQ(UninstallWindowTestFailure([] { NUninstallWindow failing(nullptr); }), c.message);
        EXPECT_EQ(OpenBox(), nullptr);
    }
}

TEST_F(UninstallWindowTest, AStateThatCannotBeLoadedShowsItsOwnErrorAndBuildsNothing) {
    for (const char* state : {static_cast<const char*>(nullptr), "", "not <xml", "<install name=\"Demo\""}) {
        SCOPED_TRACE(state == nullptr ? "missing" : state);
        if (state != nullptr) WriteState(state);
        boxes.clear();
        EXPECT_EQ(Run({CloseBox()}), -1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Sorry. The software definition file has not been found."});
        EXPECT_FALSE(window->stateLoaded);
        EXPECT_EQ(window->children.Count(), 0);
        EXPECT_EQ(window->uninstallButton, nullptr);
        window.reset();
    }
}

// ---- The window --------------------------------------------------------------------------------------------

TEST_F(UninstallWindowTest, BuildsTheConfirmationForTheInstalledProduct) {
    Install();
    const int32_t result = Run({[&] {
        EXPECT_EQ(Utf8(window->GetId()), "uninstaller");
        EXPECT_EQ(Utf8(window->installationName), "Demo");
        EXPECT_EQ(Utf8(window->mainPath), Utf8(root));
        EXPECT_EQ(Utf8(window->state.name), "install");
        EXPECT_FALSE(window->GetFlag(NControlFlag::CloseOnEscape));
        EXPECT_FALSE(window->GetFlag(NControlFlag::SaveStateAutomatically));
        EXPECT_GE(window->minimalClientWidth, 400);
        ASSERT_GE(window->children.Count(), 1);
        NControl* header = window->children[0];
        EXPECT_EQ(Utf8(header->GetId()), "gradient");
        EXPECT_EQ(header->font, int32_t(NStdFont::Large3));
        EXPECT_EQ(ShownText(static_cast<NControlContent*>(header)->GetContent()), "Demo uninstaller");
        std::vector<std::string> ids;
        for (NControl* child : window->children) ids.push_back(Utf8(child->GetId()));
        EXPECT_EQ(ids, (std::vector<std::string>{"gradient", "top", "top2", "option0", "option1", "option2", "option3",
                                                 "option4", "option5", "option6", "details", "Uninstall", "Update",
                                                 "Cancel", "info", "progress"}));
        auto* question = static_cast<NControlContent*>(window->children[1]);
        EXPECT_EQ(ShownText(question->GetContent()), "Are you sure you want to uninstall Demo?");
        EXPECT_EQ(question->font, int32_t(NStdFont::Large1));
        EXPECT_TRUE(window->children[2]->GetFlag(NControlFlag::Plastic));
        for (int32_t i = 0; i < NUninstallWindow::ReasonCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(window->reasons[i]->GetState(), 0);
            EXPECT_EQ(window->reasons[i]->group, nullptr);
        }
        // The markup is shown as rich text.
        EXPECT_EQ(ShownText(window->reasons[4]->GetContent()), "It does not work... (please specify what it does)");
        EXPECT_EQ(Utf8(window->comments->GetText()), "");
        EXPECT_EQ(window->comments->layoutRatioY, 100);
        EXPECT_EQ(ShownText(window->statusText->GetContent()), "Preparing...");
        EXPECT_EQ(window->progressBar->GetValue(), 0.0);
        EXPECT_EQ(window->cancelButton->modalValue, NModalValue::Cancel);
        for (NButton* button : {window->uninstallButton, window->updateButton, window->cancelButton})
            EXPECT_TRUE(button->GetFlag(NControlFlag::Enabled));
        // Laid out whole: the comments at their least height, the status and the bar above the buttons.
        EXPECT_GE(window->comments->height, 64);
        EXPECT_LE(window->statusText->y + window->statusText->height, window->progressBar->y);
        EXPECT_LE(window->progressBar->y + window->progressBar->height, window->uninstallButton->y);
        EXPECT_LE(window->comments->y + window->comments->height, window->statusText->y);
        // Escape leaves the uninstaller open.
        NGuiTestSupport::Key(system, window.get(), NKeyCode::Escape);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
        ClickOn(window->cancelButton);
    }});
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(UninstallWindowTestRecorded().posts.empty());
    // Nothing removed.
    EXPECT_TRUE(NFile::Exists(InFolder("app/a.txt")));
    EXPECT_TRUE(NFile::Exists(InFolder("setup.state")));
    EXPECT_TRUE(EntryExists());
}

// ---- The survey and the removal ---------------------------------------------------------------------------

TEST_F(UninstallWindowTest, SendsTheSurveyOnlyWhenSomethingWasTickedOrWritten) {
    const struct {
        std::vector<int32_t> ticked;
        const char* comment;
        bool sent;
        const char* message;
    } cases[] = {
        {{}, "", false, ""},
        {{}, "  \n \r\n\t ", false, ""},
        {{}, "slow", true, "\n\nslow"},
        {{}, " \n slow \n", true, "\n\nslow"},
        {{1, 6}, "", true, "It is too complicated for me.\nSomething else... <i>(please specify)</i>\n\n\n"},
        {{0}, "again", true, "I like it, I will install it again.\n\n\nagain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        Install();
        UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
        record.posts.clear();
        boxes.clear();
        const int32_t result =
            Run({[&] {
                     for (int32_t index : c.ticked) ClickOn(window->reasons[index]);
                     window->comments->SetText(NString(c.comment));
                     ClickOn(window->uninstallButton);
                     for (NButton* button : {window->uninstallButton, window->updateButton, window->cancelButton})
                         EXPECT_FALSE(button->GetFlag(NControlFlag::Enabled));
                 },
                 AwaitRemoval(), CloseBox()});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Uninstallation has been completed."});
        EXPECT_EQ(ShownText(window->statusText->GetContent()), "Done.");
        EXPECT_EQ(window->progressBar->GetNormalized(), 1.0);
        // The installation is gone: its file and folder, its uninstall entry, its state.
        EXPECT_FALSE(NFile::Exists(InFolder("app")));
        EXPECT_FALSE(EntryExists());
        EXPECT_FALSE(NFile::Exists(InFolder("setup.state")));
        ASSERT_EQ(record.posts.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const UninstallWindowTestPost& post = record.posts[0];
            EXPECT_EQ(post.message, c.message);
            EXPECT_EQ(post.subject, "UNINSTALLATION - Demo");
            EXPECT_EQ(post.address, Utf8(WebFormSettings().noteFormAddress));
            EXPECT_EQ(post.checkText, Utf8(MakeFormCheckCode()));
            EXPECT_EQ(post.email + post.attachmentName + post.attachmentData, "");
            EXPECT_FALSE(post.attachmentIsHex);
        }
        window.reset();
    }
}

TEST_F(UninstallWindowTest, AFailedSurveyNeverStopsTheRemoval) {
    const struct {
        UninstallWindowTestReply reply;
        std::vector<std::string> reported;
    } cases[] = {
        {UninstallWindowTestReply::Refuse, {}},
        {UninstallWindowTestReply::Crash, {"SYSTEM EXCEPTION! NUninstallWindow::OnUninstall"}},
    };
    for (const auto& c : cases) {
        Install();
        UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
        record.reply = c.reply;
        record.debugMessages.clear();
        boxes.clear();
        const int32_t result = Run({[&] {
                                        window->comments->SetText(NString("slow"));
                                        ClickOn(window->uninstallButton);
                                    },
                                    AwaitRemoval(), CloseBox()});
        EXPECT_EQ(result, 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"Uninstallation has been completed."});
        EXPECT_FALSE(NFile::Exists(InFolder("setup.state")));
        EXPECT_EQ(record.debugMessages, c.reported);
        window.reset();
    }
}

TEST_F(UninstallWindowTest, RemovalsLeftBehindChangeTheCompletionText) {
    const std::string leftBehind =
        "Uninstallation has been completed.\nSome of the files could not be deleted. You may delete them manually, "
        "but they are completely harmless.";
    // A file of the user's keeps the folder: one removal failed, the rest of the removal goes on.
    Install();
    NLargeResourceLibraryTestSupport::WriteBytesToFile(InFolder("app/user.txt"), {'u'});
    EXPECT_EQ(Run({[&] { ClickOn(window->uninstallButton); }, AwaitRemoval(), CloseBox()}), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{leftBehind});
    EXPECT_EQ(window->uninstallThread.walker.errorCount, 1);
    EXPECT_FALSE(NFile::Exists(InFolder("app/a.txt")));
    EXPECT_TRUE(NFile::Exists(InFolder("app/user.txt")));
    EXPECT_FALSE(NFile::Exists(InFolder("setup.state")));
    window.reset();

    // An uninstall entry that is already gone ends the removal early: the state stays behind, which the
    // completion box says too.
    NFile::Delete(InFolder("app/user.txt"));
    Install(false);
    boxes.clear();
    EXPECT_EQ(Run({[&] { ClickOn(window->uninstallButton); }, AwaitRemoval(), CloseBox()}), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{leftBehind});
    EXPECT_EQ(window->uninstallThread.walker.errorCount, 0);
    EXPECT_FALSE(NFile::Exists(InFolder("app")));
    EXPECT_TRUE(NFile::Exists(InFolder("setup.state")));
}

TEST_F(UninstallWindowTest, UpdateLeavesForTheUpdateManagerAndRemovesNothing) {
    Install();
    const int32_t result = Run({[&] {
        window->reasons[2]->Toggle();
        window->comments->SetText(NString("slow"));
        ClickOn(window->updateButton);
    }});
    UninstallWindowTestRecord& record = UninstallWindowTestRecorded();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record.updateManagerRuns, 1);
    EXPECT_FALSE(record.uninstallerShownDuringUpdate);
    EXPECT_TRUE(record.posts.empty());
    EXPECT_FALSE(window->uninstallThread.HasSystemThread());
    EXPECT_TRUE(NFile::Exists(InFolder("app/a.txt")));
    EXPECT_TRUE(NFile::Exists(InFolder("setup.state")));
    EXPECT_TRUE(EntryExists());
}

// The system's close (the caption's close box, Alt+F4, the task bar) while the removal runs leaves the window
// open; the removal ends with its completion box and result 1.
TEST_F(UninstallWindowTest, TheSystemsCloseWaitsForTheRemoval) {
    Install();
    bool shownAfterClose = false;
    EXPECT_EQ(Run({[&] {
                       ClickOn(window->uninstallButton);
                       system.InjectClose(window.get());
                       ASSERT_TRUE(NGuiTestSupport::Drain(system));
                       shownAfterClose = window->GetFlag(NControlFlag::Visible);
                   },
                   AwaitRemoval(), CloseBox()}),
              1);
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(boxes, std::vector<std::string>{"Uninstallation has been completed."});
    EXPECT_FALSE(NFile::Exists(InFolder("setup.state")));
}

// The keyboard presses the buttons as the mouse does: Enter on the button that Tab gave the focus to.
TEST_F(UninstallWindowTest, EnterPressesTheFocusedButton) {
    Install();
    EXPECT_EQ(
        Run({[&] { ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->uninstallButton, NKeyCode::Enter)); },
             AwaitRemoval(), CloseBox()}),
        1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Uninstallation has been completed."});
    EXPECT_FALSE(NFile::Exists(InFolder("setup.state")));
    window.reset();

    Install();
    EXPECT_EQ(
        Run({[&] { ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->updateButton, NKeyCode::Enter)); }}), 1);
    EXPECT_EQ(UninstallWindowTestRecorded().updateManagerRuns, 1);
    EXPECT_TRUE(NFile::Exists(InFolder("app/a.txt")));
}

// The update manager's failure after Update is shown in an error box, its own message or, for a failure
// other than the library's, the general one; that one is also reported to the debug messages.
TEST_F(UninstallWindowTest, UpdateShowsTheUpdateManagersFailure) {
    const struct {
        UninstallWindowTestReply failure;
        const char* box;
        std::vector<std::string> reported;
    } cases[] = {
        {UninstallWindowTestReply::Refuse, "Could not connect to the update server.", {}},
        {UninstallWindowTestReply::Crash,
         "The installation has failed.",
         {"SYSTEM EXCEPTION! NUninstallWindow::OnUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Install();
        boxes.clear();
        UninstallWindowTestRecorded().debugMessages.clear();
        UninstallWindowTestRecorded().updateFailure = c.failure;
        EXPECT_EQ(Run({[&] { ClickOn(window->updateButton); }, CloseBox()}), 1);
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(UninstallWindowTestRecorded().debugMessages, c.reported);
        window.reset();
    }
}

}  // namespace
