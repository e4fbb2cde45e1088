#include "setup/update/NUpdateInstallerWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/values/NProgressBar.h"
#include "core/files/NPath.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/stml/NSTML.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/update/NUpdateTestSupport.h"
#include "setup/wizard/NSetupWizardTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NSocketTestSupport.h"

namespace {

using UpdateWindowTestServer = NSocketTestSupport::ScriptedServer;

constexpr const char* updateWindowTestState =
    "<install name='Quill' id='Q' updateaddress='127.0.0.1/updates' time='2024-03-07 09:05:00' mainpath='$'>"
    "<files name='Main' enabled='1' currentpath='$/app'/></install>";

// The texts of a rich-text content, table cells included: each paragraph on a line of its own.
std::string UpdateWindowTestShown(const NSharedContent& content) {
    const NSTML* document = content->GetSTML();
    if (document == nullptr) return NStringTestSupport::Utf8(content->GetText());
    std::string out;
    std::function<void(const NSTMLItemList&)> walk = [&](const NSTMLItemList& items) {
        for (const auto& item : items) {
            if (auto* paragraph = dynamic_cast<const NSTMLParagraph*>(item.get())) {
                std::string line;
                for (const auto& run : paragraph->runs)
                    if (run.object == nullptr) line += NStringTestSupport::Utf8(run.text);
                if (line.empty()) continue;
                if (!out.empty()) out += '\n';
                out += line;
            } else if (auto* row = dynamic_cast<const NSTMLTableRow*>(item.get())) {
                for (const auto& cell : row->cells) walk(cell->items);
            } else if (auto* container = dynamic_cast<const NSTMLContainer*>(item.get())) {
                walk(container->items);
            }
        }
    };
    walk(document->items);
    return out;
}

class NUpdateInstallerWindowTest : public NHelpTestSupport::FolderTest {
protected:
    NUpdateInstallerWindowTest() : session(new NTestStyle), system(session.System()) {
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
    }
    ~NUpdateInstallerWindowTest() override {
        window.reset();
        NTCPClient::SetDefaultTimeouts(20, 30);
    }
    void SetUp() override {
        FolderTest::SetUp();
        folder = NStringTestSupport::Utf8(root);
        NUpdateTestSupport::UseTestKey();
    }
    // The reply with the signed digest list of the index and the packages.
    static UpdateWindowTestServer::Reply Signed(const std::vector<NUpdateTestSupport::Entry>& entries) {
        return {NUpdateTestSupport::Reply(NUpdateTestSupport::Digests(entries))};
    }

    void WriteState(const std::string& xml = updateWindowTestState) {
        NUpdateTestSupport::WriteText(NSetupDefinition::StatePath(root), NUpdateTestSupport::Expand(xml, folder));
    }
    // A package installing one file into the group's folder.
    std::string Package(const std::string& file, const std::string& content) {
        return NUpdateTestSupport::Package(
            "<install><files><file name='" + file + "' op='create' @f@/></files></install>", {{"f", content}}, folder);
    }
    // The window in list mode on the server, its index queried while the steps answer any box.
    void Query(UpdateWindowTestServer& server, std::vector<std::function<void()>> steps = {}) {
        ASSERT_TRUE(server.Ok());
        window = std::make_unique<NUpdateInstallerWindow>(nullptr, root);
        window->serverPort = server.Port();
        NWindow::PrepareToShow(window.get());
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(system, Wrap(std::move(steps)));
        window->QueryUpdateIndex();
    }
    // Shows the window modally while the steps run, one whenever its loops are idle; the modal result.
    int32_t Show(std::vector<std::function<void()>> steps) {
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(system, Wrap(std::move(steps)));
        return window->ShowModal(nullptr);
    }
    std::vector<std::function<void()>> Wrap(std::vector<std::function<void()>> steps) {
        for (std::function<void()>& step : steps)
            step = [this, step] {
                NGuiTestSupport::WakeOnExit wake{system};
                step();
            };
        return steps;
    }

    NMessageDialogWindow* OpenBox() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
    }
    // Answers the open box with its button (0: Yes, OK or Close; 1: No), keeping its text.
    std::function<void()> Answer(int32_t button) {
        return [this, button] {
            NMessageDialogWindow* box = OpenBox();
            ASSERT_NE(box, nullptr);
            boxes.push_back(NSetupWizardTestSupport::ShownText(box->infoControl->GetContent()));
            ClickOn(box->buttons[button]);
        };
    }
    std::function<void()> Press(NButton* NUpdateInstallerWindow::*button) {
        return [this, button] { ClickOn(window.get()->*button); };
    }
    // Waits (bounded) for the processing thread's body to end; its completion then reaches the loop.
    std::function<void()> AwaitProcessing() {
        return [this] { EXPECT_TRUE(window->processingThread.WaitFor(NSocketTestSupport::WaitMs * 2)); };
    }
    void ClickOn(NControl* control) {
        system.AdvanceClock(1000);
        NGuiTestSupport::Click(system, control->topWindow, control->windowX + 3, control->windowY + 3);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    void Tick(int32_t index, bool on) {
        window->packageListControl->SetItemCheck(index, on ? 1 : 0, true);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    std::string Summary() const { return UpdateWindowTestShown(window->summaryText->GetContent()); }
    static std::string RequestLine(const std::string& request) { return request.substr(0, request.find('\n')); }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::string folder;
    std::unique_ptr<NUpdateInstallerWindow> window;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(NUpdateInstallerWindowTest, ListModeInstallsUpdatesAndTickedPackages) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='Fix' time='2024-03-08 10:00:00' size='10000' filename='dl/fix.lib'>Line one\nline "
        "two</update>"
        "<update name='Old' time='2024-01-01 00:00:00' size='1' filename='old.lib'/>"
        "<update name='Extra A' package='1' time='2024-02-01 00:00:00' size='10239' filename='a.lib'/>"
        "<update name='Extra B' package='1' time='2024-02-02 00:00:00' size='300' filename='b.lib'/></index>",
        "");
    const std::string fix = Package("fix.txt", "fixed"), bee = Package("b.txt", "bee");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"fix", fix}, {"b", bee}}),
                                   {NUpdateTestSupport::Reply(fix)},
                                   {NUpdateTestSupport::Reply(bee)}});
    Query(server);
    ASSERT_EQ(window->updateList.Count(), 1);
    ASSERT_EQ(window->packageList.Count(), 2);
    EXPECT_TRUE(window->processButton->GetFlag(NControlFlag::Enabled));
    window->updateList[0]->text = NString("Line one\nline two");
    EXPECT_EQ(NStringTestSupport::Utf8(NUpdateInstallerWindow::RowText(*window->updateList[0])),
              "<tr><td valign=center width=140><center>10000 B<center><i>8.3.2024 10:00:00</i></td><td><justify><b>Fix"
              "</b></justify>Line oneline two</td></tr>");
    EXPECT_EQ(Summary(),
              "Number of updates: 1\nSize: 10000 B\nNumber of packages: 0 of 2\nSize: 0 B\nTo download: 10000 B");
    Tick(1, true);
    EXPECT_EQ(window->itemsToProcess, 2);
    EXPECT_EQ(Summary(),
              "Number of updates: 1\nSize: 10000 B\nNumber of packages: 1 of 2\nSize: 300 B\nTo download: 10 kB");

    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), AwaitProcessing(), Answer(0)}), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Updates has been successfuly installed."}));
    EXPECT_EQ(window->totalProgress->GetMaximum(), 2.0);
    EXPECT_EQ(window->totalProgress->GetValue(), 2.0);
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/fix.txt"))), "fixed");
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/b.txt"))), "bee");
    const std::vector<std::string> requests = server.WaitForRequests(4);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(RequestLine(requests[0]), "GET /updates/?op=getindex HTTP/1.0");
    EXPECT_EQ(RequestLine(requests[1]), "GET /updates/?op=getdigests HTTP/1.0");
    EXPECT_EQ(RequestLine(requests[2]), "GET /updates/?op=getupdate&updatename=fix HTTP/1.0");
    EXPECT_EQ(RequestLine(requests[3]), "GET /updates/?op=getupdate&updatename=b HTTP/1.0");

    NXMLItem saved;
    NSetupDefinition::LoadState(saved, root);
    EXPECT_EQ(NStringTestSupport::Utf8(saved.GetRequiredAttribute(NString("time"))), "2024-03-08 10:00:00");
    const NXMLItem* record = saved.SubItem(saved.SubItemCount() - 1);
    EXPECT_EQ(NStringTestSupport::Utf8(record->name), "package");
    EXPECT_EQ(NStringTestSupport::Utf8(record->GetRequiredAttribute(NString("name"))), "Extra B");
}

// An update a fraction of a second newer than the installation is offered and installed; one of the same time,
// written with a fraction of zero, is not.
TEST_F(NUpdateInstallerWindowTest, AFractionOfASecondMakesAnUpdateNewer) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='Same' time='2024-03-07 09:05:00.000000' size='5' filename='same.lib'/>"
        "<update name='Later' time='2024-03-07 09:05:00.250000' size='5' filename='later.lib'/></index>",
        "");
    const std::string later = Package("later.txt", "later");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"later", later}}),
                                   {NUpdateTestSupport::Reply(later)}});
    Query(server);
    ASSERT_EQ(window->updateList.Count(), 1);
    EXPECT_EQ(NStringTestSupport::Utf8(window->updateList[0]->GetRequiredAttribute(NString("name"))), "Later");
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), AwaitProcessing(), Answer(0)}), 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Updates has been successfuly installed."}));
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/later.txt"))), "later");
}

TEST_F(NUpdateInstallerWindowTest, PackagesOnlyWaitForATick) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='P' package='1' time='2024-02-01 00:00:00' size='5' filename='p.lib'/></index>", "");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)}, Signed({{"index", index}})});
    Query(server);
    EXPECT_FALSE(window->processButton->GetFlag(NControlFlag::Enabled));
    Tick(0, true);
    EXPECT_TRUE(window->processButton->GetFlag(NControlFlag::Enabled));
    Tick(0, false);
    EXPECT_FALSE(window->processButton->GetFlag(NControlFlag::Enabled));
    // Exit before processing asks first; No keeps the window, Yes closes it.
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::exitButton), Answer(1), Press(&NUpdateInstallerWindow::exitButton),
                    Answer(0)}),
              1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you sure you want to close the application?",
                                               "Are you sure you want to close the application?"}));
}

// The keyboard presses the buttons as the mouse does: Enter on the button that Tab gave the focus to.
TEST_F(NUpdateInstallerWindowTest, EnterPressesTheFocusedButton) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='Fix' time='2024-03-08 10:00:00' size='5' filename='fix.lib'/></index>", "");
    const std::string fix = Package("fix.txt", "fixed");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"fix", fix}}),
                                   {NUpdateTestSupport::Reply(fix)}});
    Query(server);
    bool processing = false;
    EXPECT_EQ(Show({[this, &processing] {
                        ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->processButton, NKeyCode::Enter));
                        processing = window->processingPage->GetFlag(NControlFlag::Visible);
                    },
                    AwaitProcessing(), Answer(0)}),
              1);
    EXPECT_TRUE(processing);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Updates has been successfuly installed."}));
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/fix.txt"))), "fixed");
    window.reset();

    boxes.clear();
    UpdateWindowTestServer again({{NUpdateTestSupport::Reply(index)}, Signed({{"index", index}, {"fix", fix}})});
    Query(again);
    EXPECT_EQ(
        Show({[this] { ASSERT_TRUE(NGuiTestSupport::KeyOnTabbedTo(system, window->exitButton, NKeyCode::Enter)); },
              Answer(0)}),
        1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you sure you want to close the application?"}));
}

TEST_F(NUpdateInstallerWindowTest, FailuresEndProcessingWithAnErrorBox) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='U' time='2025-01-01 00:00:00' size='5' filename='u.lib'/>"
        "<update name='V' time='2025-02-01 00:00:00' size='5' filename='v.lib'/></index>",
        "");
    std::string damaged = Package("u.txt", "u");
    damaged[damaged.size() - 28] ^= 0x55;  // the index digest (as the maker signed it)
    const UpdateWindowTestServer::Reply signedDamaged = Signed({{"index", index}, {"u", damaged}});
    const UpdateWindowTestServer::Reply signedGood = Signed({{"index", index}, {"u", Package("u.txt", "u")}});
    struct Case {
        std::vector<UpdateWindowTestServer::Reply> replies;
        int32_t transferMs;
        std::string box;
    };
    const Case cases[] = {
        {{{NUpdateTestSupport::Reply(index)}, signedDamaged, {NUpdateTestSupport::Reply(damaged)}},
         NSocketTestSupport::WaitMs,
         "The update has not been downloaded correctly. Please try again."},
        // Re-packed on the way: a consistent library, but not the bytes the maker signed.
        {{{NUpdateTestSupport::Reply(index)}, signedGood, {NUpdateTestSupport::Reply(Package("u.txt", "v"))}},
         NSocketTestSupport::WaitMs,
         "What the update server sent is not signed by the maker."},
        {{{NUpdateTestSupport::Reply(index)}, signedGood, {NUpdateTestSupport::Reply("gone", "404 Not Found")}},
         NSocketTestSupport::WaitMs,
         "Could not download a file from the update server."},
        // A server that stops answering: the transfer time-out ends the download.
        {{{NUpdateTestSupport::Reply(index)}, signedGood, {std::string(), true}}, 300, ""},
    };
    for (const Case& c : cases) {
        boxes.clear();
        UpdateWindowTestServer server(c.replies);
        Query(server);
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, c.transferMs);
        EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), AwaitProcessing(), Answer(0)}), 1);
        ASSERT_EQ(boxes.size(), 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0], c.box);
        }
        EXPECT_NE(boxes[0], "Updates has been successfuly installed.");
        EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("app/u.txt"))));
        // Processing stopped at the failing item: the second update was never asked for.
        EXPECT_EQ(server.Requests().size(), 3u);
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
        window.reset();
    }
}

// A failure that is not the library's own (here from the information box the installation shows) still ends
// with an error box, never with the success text.
TEST_F(NUpdateInstallerWindowTest, AFailureOutsideTheLibraryEndsWithAnErrorBox) {
    WriteState();
    NXMLItem item(NString("update"));
    item.SetAttribute(NString("name"), NString("Odd"));
    item.SetAttribute(NString("package"), NString("1"));
    item.SetAttribute(NString("time"), NString("2020-01-01 00:00:00"));
    item.SetAttribute(NString("showinfo"), NString("Hi"));
    const std::string bytes = Package("odd.txt", "o");
    NMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    window = std::make_unique<NUpdateInstallerWindow>(&item, root);
    window->singleItemStream = &stream;
    window->installer.informationBox = [](NControl*, const NSharedContent&) {
        throw std::runtime_error("not the library's");
    };
    std::string caption;
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), AwaitProcessing(),
                    [this, &caption] {
                        if (OpenBox() != nullptr) caption = NStringTestSupport::Utf8(OpenBox()->GetCaption());
                    },
                    Answer(0)}),
              1);
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(boxes, (std::vector<std::string>{"The installation has failed."}));
}

TEST_F(NUpdateInstallerWindowTest, NothingToOfferOrNoServer) {
    struct Case {
        const char* state;
        std::string index;
        const char* box;
    };
    const Case cases[] = {
        {updateWindowTestState, "<index><other/><update name='Old' time='2020-01-01 00:00:00' size='1'/></index>",
         "No updates or packages are available at the moment."},
        {"<install name='Quill' mainpath='$'/>", "", "Sorry. This software does not support automatic updates."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        WriteState(c.state);
        const std::string index = NUpdateTestSupport::Expand(c.index, "");
        UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)}, Signed({{"index", index}})});
        Query(server, {Answer(0)});
        EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
        EXPECT_TRUE(window->updateList.IsEmpty());
        EXPECT_TRUE(window->packageList.IsEmpty());
        window.reset();
    }
    // A reply that is no XML document.
    WriteState();
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply("not xml")}, Signed({{"index", "not xml"}})});
    ASSERT_TRUE(server.Ok());
    window = std::make_unique<NUpdateInstallerWindow>(nullptr, root);
    window->serverPort = server.Port();
    EXPECT_EQ(NSocketTestSupport::FailureOf([&] { window->QueryUpdateIndex(); }),
              "Could not connect the server. Please try again later.");
}

// The index is read only with a digest list that the maker's key signed and that names the index's bytes:
// a missing list, a wrong signature, a list of another key and an index other than the one listed are
// refused before anything is offered.
TEST_F(NUpdateInstallerWindowTest, AnIndexTheMakerDidNotSignIsRefused) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='U' time='2025-01-01 00:00:00' size='5' filename='u.lib'/></index>", "");
    const std::string other = NUpdateTestSupport::Expand(
        "<index><update name='U' time='2025-01-01 00:00:00' size='5' filename='evil.lib'/></index>", "");
    const std::vector<UpdateWindowTestServer::Reply> lists[] = {
        {{NUpdateTestSupport::Reply("gone", "404 Not Found")}},
        {{NUpdateTestSupport::Reply(NUpdateTestSupport::Digests({{"index", index}}, true))}},
        {{NUpdateTestSupport::Reply("sha256 00 index\n")}},
        {Signed({{"index", other}})},
    };
    for (const auto& list : lists) {
        std::vector<UpdateWindowTestServer::Reply> replies{{NUpdateTestSupport::Reply(index)}};
        replies.insert(replies.end(), list.begin(), list.end());
        UpdateWindowTestServer server(replies);
        ASSERT_TRUE(server.Ok());
        window = std::make_unique<NUpdateInstallerWindow>(nullptr, root);
        window->serverPort = server.Port();
        EXPECT_EQ(NSocketTestSupport::FailureOf([&] { window->QueryUpdateIndex(); }),
                  "What the update server sent is not signed by the maker.");
        EXPECT_TRUE(window->updateList.IsEmpty());
        window.reset();
    }
    // Another key's signature of the same list.
    NSignedDigestList::SetPublicKey(NSignedDigestList::MakerPublicKey());
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)}, Signed({{"index", index}})});
    ASSERT_TRUE(server.Ok());
    window = std::make_unique<NUpdateInstallerWindow>(nullptr, root);
    window->serverPort = server.Port();
    EXPECT_EQ(NSocketTestSupport::FailureOf([&] { window->QueryUpdateIndex(); }),
              "What the update server sent is not signed by the maker.");
    NUpdateTestSupport::UseTestKey();
}

TEST_F(NUpdateInstallerWindowTest, MissingStateFailsTheConstruction) {
    for (const char* state : {"", "<install name='Quill'/>"}) {
        if (*state != 0) WriteState(state);
        EXPECT_EQ(NSocketTestSupport::FailureOf([&] { NUpdateInstallerWindow w(nullptr, root); }),
                  "Software definition file has not been found. Please reinstall the application.");
    }
}

TEST_F(NUpdateInstallerWindowTest, SingleItemModeInstallsThePackageGiven) {
    WriteState();
    NXMLItem item(NString("update"));
    item.SetAttribute(NString("name"), NString("Presets"));
    item.SetAttribute(NString("package"), NString("1"));
    item.SetAttribute(NString("time"), NString("2020-01-01 00:00:00"));
    item.SetAttribute(NString("restart"), NString("1"));
    item.text = NString("More presets");
    const std::string bytes = Package("presets.xml", "<presets/>");
    NMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    window = std::make_unique<NUpdateInstallerWindow>(&item, root);
    window->singleItemStream = &stream;
    EXPECT_EQ(NStringTestSupport::Utf8(window->processButton->GetContent()->GetText()), "Install");
    bool exitEnabled = true;
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton),
                    [this, &exitEnabled] {
                        exitEnabled = window->exitButton->GetFlag(NControlFlag::Enabled);
                        EXPECT_TRUE(window->processingThread.WaitFor(NSocketTestSupport::WaitMs));
                    },
                    Answer(0)}),
              1);
    EXPECT_FALSE(exitEnabled);
    // A restart in the single-item mode shows no message.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Updates has been successfuly installed."}));
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/presets.xml"))), "<presets/>");
}

TEST_F(NUpdateInstallerWindowTest, TheFileInfoLineFollowsTheInstallation) {
    // Where the installation ended shows in "fileinfo": after the state was written, or at the file whose copy
    // failed (a folder of that name stands in its way).
    struct Case {
        const char* file;
        bool blocked;
        std::string box;
        std::string fileInfo;
    };
    const Case cases[] = {
        {"done.txt", false, "Updates has been successfuly installed.", "Updating installation state..."},
        {"busy.txt", true, "", "creating file $/app/busy.txt (0 of 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        boxes.clear();
        WriteState();
        if (c.blocked) NFile::CreatePath(CombinePaths(root, NString("app/") + NString(c.file)));
        NXMLItem item(NString("update"));
        item.SetAttribute(NString("name"), NString("Busy"));
        item.SetAttribute(NString("package"), NString("1"));
        item.SetAttribute(NString("time"), NString("2020-01-01 00:00:00"));
        const std::string bytes = Package(c.file, "b");
        NMemoryStream stream;
        stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        window = std::make_unique<NUpdateInstallerWindow>(&item, root);
        window->singleItemStream = &stream;
        EXPECT_EQ(UpdateWindowTestShown(window->fileInfoText->GetContent()), "Processing files...");
        EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), AwaitProcessing(), Answer(0)}), 1);
        ASSERT_EQ(boxes.size(), 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0], c.box);
        }
        EXPECT_EQ(UpdateWindowTestShown(window->fileInfoText->GetContent()),
                  NUpdateTestSupport::Expand(c.fileInfo, folder));
        window.reset();
    }
}

namespace {

// Holds the processing thread inside the first item's information box until the test lets it go.
struct UpdateWindowTestGate {
    std::mutex mutex;
    std::condition_variable wake;
    bool entered = false;
    bool released = false;
};

UpdateWindowTestGate* updateWindowTestGate = nullptr;

void UpdateWindowTestHeldBox(NControl*, const NSharedContent&) {
    std::unique_lock<std::mutex> lock(updateWindowTestGate->mutex);
    updateWindowTestGate->entered = true;
    updateWindowTestGate->wake.notify_all();
    updateWindowTestGate->wake.wait_for(lock, std::chrono::milliseconds(NSocketTestSupport::WaitMs),
                                        [] { return updateWindowTestGate->released; });
}

}  // namespace

TEST_F(NUpdateInstallerWindowTest, ExitDuringProcessingStopsAfterTheCurrentItem) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='One' time='2025-01-01 00:00:00' size='5' filename='one.lib' showinfo='Hi'/>"
        "<update name='Two' time='2025-02-01 00:00:00' size='5' filename='two.lib'/></index>",
        "");
    const std::string one = Package("one.txt", "1"), two = Package("two.txt", "2");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"one", one}, {"two", two}}),
                                   {NUpdateTestSupport::Reply(one)},
                                   {NUpdateTestSupport::Reply(two)}});
    Query(server);
    UpdateWindowTestGate gate;
    updateWindowTestGate = &gate;
    window->installer.informationBox = &UpdateWindowTestHeldBox;
    auto awaitGate = [&] {
        std::unique_lock<std::mutex> lock(gate.mutex);
        EXPECT_TRUE(gate.wake.wait_for(lock, std::chrono::milliseconds(NSocketTestSupport::WaitMs),
                                       [&] { return gate.entered; }));
    };
    auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.released = true;
        }
        gate.wake.notify_all();
    };
    // No keeps processing; Yes asks the thread to stop before its next item.
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), awaitGate,
                    Press(&NUpdateInstallerWindow::exitButton), Answer(1), Press(&NUpdateInstallerWindow::exitButton),
                    Answer(0), Answer(0), release, AwaitProcessing(), Answer(0)}),
              1);
    release();
    updateWindowTestGate = nullptr;
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you sure you want to terminate the installation?",
                                               "Are you sure you want to terminate the installation?",
                                               "Program will terminate as soon as current update is installed.",
                                               "Updates has been successfuly installed."}));
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/one.txt"))), "1");
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("app/two.txt"))));
    EXPECT_EQ(server.Requests().size(), 3u);
}

// The system's close (the caption's close box, Alt+F4) while an item is processed does what Exit does: it
// asks, the window stays, and the outcome's box follows once the item is done.
TEST_F(NUpdateInstallerWindowTest, TheSystemsCloseDuringProcessingAsksAndKeepsTheWindow) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='One' time='2025-01-01 00:00:00' size='5' filename='one.lib' showinfo='Hi'/></index>", "");
    const std::string one = Package("one.txt", "1");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"one", one}}),
                                   {NUpdateTestSupport::Reply(one)}});
    Query(server);
    UpdateWindowTestGate gate;
    updateWindowTestGate = &gate;
    window->installer.informationBox = &UpdateWindowTestHeldBox;
    auto awaitGate = [&] {
        std::unique_lock<std::mutex> lock(gate.mutex);
        EXPECT_TRUE(gate.wake.wait_for(lock, std::chrono::milliseconds(NSocketTestSupport::WaitMs),
                                       [&] { return gate.entered; }));
    };
    auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.released = true;
        }
        gate.wake.notify_all();
    };
    bool shownAfterClose = false;
    EXPECT_EQ(Show({Press(&NUpdateInstallerWindow::processButton), awaitGate,
                    [this] {
                        system.InjectClose(window.get());
                        ASSERT_TRUE(NGuiTestSupport::Drain(system));
                    },
                    Answer(0), Answer(0),
                    [this, &shownAfterClose] { shownAfterClose = window->GetFlag(NControlFlag::Visible); }, release,
                    AwaitProcessing(), Answer(0)}),
              1);
    release();
    updateWindowTestGate = nullptr;
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you sure you want to terminate the installation?",
                                               "Program will terminate as soon as current update is installed.",
                                               "Updates has been successfuly installed."}));
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/one.txt"))), "1");
}

// A window destroyed while its processing thread is held in an item waits for the thread to end.
TEST_F(NUpdateInstallerWindowTest, DestroyingTheWindowWaitsForItsProcessing) {
    WriteState();
    const std::string index = NUpdateTestSupport::Expand(
        "<index><update name='One' time='2025-01-01 00:00:00' size='5' filename='one.lib' showinfo='Hi'/></index>", "");
    const std::string one = Package("one.txt", "1");
    UpdateWindowTestServer server({{NUpdateTestSupport::Reply(index)},
                                   Signed({{"index", index}, {"one", one}}),
                                   {NUpdateTestSupport::Reply(one)}});
    Query(server);
    UpdateWindowTestGate gate;
    updateWindowTestGate = &gate;
    window->installer.informationBox = &UpdateWindowTestHeldBox;
    window->OnProcess(nullptr);
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.wake.wait_for(lock, std::chrono::milliseconds(NSocketTestSupport::WaitMs),
                                       [&] { return gate.entered; }));
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.released = true;
        }
        gate.wake.notify_all();
    });
    window.reset();
    releaser.join();
    updateWindowTestGate = nullptr;
    EXPECT_EQ(NUpdateTestSupport::FileText(CombinePaths(root, NString("app/one.txt"))), "1");
}

TEST(NUpdateManagerEntry, NoInstallationStateInTheCurrentFolder) {
    // The tests run in a build folder, which holds no installation.
    ASSERT_FALSE(NSetupDefinition::HasState(NFile::GetCurrentDirectory()));
    NGuiTestSupport::Session session(new NTestStyle);
    EXPECT_EQ(NSocketTestSupport::FailureOf([] { RunUpdateManager(); }),
              "Software definition file has not been found. Please reinstall the application.");
}
