#include "setup/download/NDownloader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/values/NProgressBar.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NProgressWindow.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "setup/app/NSetupApplication.h"
#include "setup/update/NUpdateTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/net/NHTTPStream.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;

std::string DownloaderTestMd5(const std::string& bytes) {
    return Utf8(NMD5Stream::HashData(bytes.data(), static_cast<int32_t>(bytes.size())));
}

// A mirror on 127.0.0.1 that answers each request by its path: a path's replies are used in turn and the
// last one stays; a path without replies gets 404. It serves connections until it is destroyed.
class DownloaderTestMirror {
public:
    explicit DownloaderTestMirror(std::map<std::string, std::vector<std::string>> routes) : routes_(std::move(routes)) {
        ok_ = NSocketTestSupport::Listen(listener_);
        if (ok_) thread_ = std::thread([this] { Serve(); });
    }
    ~DownloaderTestMirror() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        if (thread_.joinable()) thread_.join();
        NSocketPlatform::Close(listener_.handle);
    }
    bool Ok() const { return ok_; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(listener_.port) + "/base"; }
    // The paths requested so far, in order.
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }
    size_t Count(const std::string& path) {
        size_t n = 0;
        for (const std::string& p : Paths()) n += p == path ? 1 : 0;
        return n;
    }

private:
    void Serve() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (ending_) return;
            }
            const NSocketPlatform::Handle s = NSocketTestSupport::Accept(listener_, 50);
            if (s == NSocketPlatform::InvalidHandle) continue;
            NSocketPlatform::SetTimeouts(s, NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
            const std::string request = NSocketTestSupport::ReadRequest(s);
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            std::string reply = "HTTP/1.0 404 Not Found\r\n\r\n";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                paths_.push_back(path);
                auto found = routes_.find(path);
                if (found != routes_.end() && !found->second.empty()) {
                    reply = NUpdateTestSupport::Reply(found->second.front());
                    if (found->second.size() > 1) found->second.erase(found->second.begin());
                }
            }
            NSocketTestSupport::SendAll(s, reply);
            NSocketPlatform::Close(s);
        }
    }

    std::map<std::string, std::vector<std::string>> routes_;
    NSocketTestSupport::Listener listener_;
    bool ok_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    bool ending_ = false;
};

// A download of the files, each in its parts; the index document and a mirror's routes for it.
struct DownloaderTestFile {
    std::string name;
    std::string id;
    std::vector<std::string> parts;
    std::string Whole() const {
        std::string whole;
        for (const std::string& part : parts) whole += part;
        return whole;
    }
};

std::string DownloaderTestIndex(const std::vector<DownloaderTestFile>& files, const std::string& directories) {
    size_t size = 0;
    std::string body;
    for (const DownloaderTestFile& file : files) {
        size += file.Whole().size();
        body += "<File ID=\"" + file.id + "\" md5=\"" + DownloaderTestMd5(file.Whole()) + "\">" + file.name;
        for (size_t k = 0; k < file.parts.size(); ++k)
            body += "<Part md5=\"" + DownloaderTestMd5(file.parts[k]) + "\">" + std::to_string(k) + "</Part>";
        body += "</File>";
    }
    return "<index Size=\"" + std::to_string(size) + "\">" + directories + body + "</index>";
}

std::map<std::string, std::vector<std::string>> DownloaderTestRoutes(const std::vector<DownloaderTestFile>& files,
                                                                     const std::string& index) {
    std::map<std::string, std::vector<std::string>> routes;
    if (!index.empty()) {
        routes["/base/prod/INDEX.ZIP"] = {index};
        // The maker's signed list of the index and of every file's whole bytes.
        std::vector<NUpdateTestSupport::Entry> listed{{"INDEX.ZIP", index}};
        for (const DownloaderTestFile& file : files) listed.push_back({file.name, file.Whole()});
        routes["/base/prod/INDEX.DIGESTS"] = {NUpdateTestSupport::Digests(listed)};
    }
    for (const DownloaderTestFile& file : files)
        for (size_t k = 0; k < file.parts.size(); ++k)
            routes["/base/prod/" + file.id + "." + std::to_string(k) + ".zip"] = {file.parts[k]};
    return routes;
}

const std::vector<DownloaderTestFile> downloaderTestFiles = {
    {"Setup.exe", "s1", {"MZ-part-one|", "MZ-part-two|", "MZ-part-three"}},
    {"docs/readme.txt", "r1", {"read me"}},
};
const std::string downloaderTestDirectories = "<Directory>docs</Directory>";

std::vector<std::string>& DownloaderTestStarted() {
    static std::vector<std::string> started;
    return started;
}

class DownloaderTest : public NHelpTestSupport::FolderTest {
protected:
    DownloaderTest() : session(new NTestStyle), system(session.System()) {
        NTCPClient::SetDefaultTimeoutsMilliseconds(NSocketTestSupport::WaitMs, NSocketTestSupport::WaitMs);
        DownloaderTestStarted().clear();
        NUpdateTestSupport::UseTestKey();
        DownloaderHooks().startInstaller = [](const NString& path) { DownloaderTestStarted().push_back(Utf8(path)); };
    }
    ~DownloaderTest() override {
        DownloaderHooks() = saved_;
        NTCPClient::SetDefaultTimeouts(20, 30);
    }

    NString Program() const { return CombinePaths(root, NString("Product.exe")); }
    NString InFolder(const char* name) const {
        return CombinePaths(CombinePaths(root, NString("Product")), NString(name));
    }

    // Runs the downloader on document (plain XML) while the modal boxes are answered with buttons in
    // turn (0: Yes or Close, 1: No); the boxes' texts are kept in boxes.
    void Run(const std::string& document, std::vector<int32_t> answers = {0}) {
        std::vector<std::function<void()>> steps;
        for (int32_t button : answers)
            steps.push_back([this, button] {
                NGuiTestSupport::WakeOnExit wake{system};
                const NList<NControl*>& windows = session.Root().topLevelWindows;
                auto* box =
                    windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
                ASSERT_NE(box, nullptr);
                boxes.push_back(Utf8(box->infoControl->GetContent()->GetText()));
                system.AdvanceClock(1000);
                NControl* target = box->buttons[button];
                NGuiTestSupport::Click(system, target->topWindow, target->windowX + 3, target->windowY + 3);
                ASSERT_TRUE(NGuiTestSupport::Drain(system));
            });
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(system, std::move(steps));
        NMemoryStream source;
        source.Write(document.data(), static_cast<int32_t>(document.size()));
        source.Seek(0, NStream::FromStart);
        application.path = Program();
        RunDownloader(application, source);
    }

    static std::string Document(const std::vector<std::string>& mirrors) {
        std::string out = "<downloader ID=\"prod\">";
        for (const std::string& mirror : mirrors) out += "<Mirror>" + mirror + "</Mirror>";
        return out + "</downloader>";
    }

    void LoadState(NXMLItem& state) {
        NStdFileStream file(InFolder("downloader.dat"), NStdFileStream::OpenRead);
        NXMLItem::LoadCompressedOrPlain(state, file);
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::vector<std::string> boxes;
    // One program's module for the whole test, as in the program: a module's end stops the socket library,
    // which under Windows would cut off the test's mirror between two runs.
    NSetupApplication application;

private:
    NDownloaderHooks saved_ = DownloaderHooks();
};

TEST(NDownloader, MirrorEntries) {
    const struct {
        const char* mirror;
        const char* entry;
    } cases[] = {
        {"http://a.example/files", "http://a.example/files/prod/"},
        {"http://a.example/files/", "http://a.example/files/prod/"},
        {"", "/prod/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(DownloaderMirrorEntry(NString(c.mirror), NString("prod"))), c.entry) << c.mirror;
}

TEST_F(DownloaderTest, WholeDownloadStartsTheCheckedInstaller) {
    // The digest of the whole installer from an independent MD5 (Python's hashlib).
    EXPECT_EQ(DownloaderTestMd5(downloaderTestFiles[0].Whole()), "5686457D391F597C56EF5AFA4D2A9507");
    DownloaderTestMirror mirror(
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories)));
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {0});

    ASSERT_EQ(boxes, std::vector<std::string>{
                         "The software has successfuly been downloaded. Do you want to run the installer now?"});
    EXPECT_EQ(DownloaderTestStarted(), std::vector<std::string>{Utf8(InFolder("Setup.exe"))});
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("docs/readme.txt")), "read me");
    ASSERT_FALSE(mirror.Paths().empty());
    EXPECT_EQ(mirror.Paths()[0], "/base/prod/INDEX.ZIP");
    EXPECT_EQ(mirror.Paths()[1], "/base/prod/INDEX.DIGESTS");
    EXPECT_EQ(mirror.Paths().size(), 6u);

    NXMLItem state;
    LoadState(state);
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("Downloaded"), NString())), "44");
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("DownloadedTotal"), NString())), "44");
    for (int32_t i = 0; i < state.SubItemCount(); ++i) {
        if (state.SubItem(i)->name == NString("File")) {
            EXPECT_EQ(Utf8(state.SubItem(i)->GetAttributeOrDefault(NString("Finished"), NString())), "1");
        }
    }

    // A later run finds every file finished: nothing is asked of the mirror, the question comes again.
    const size_t asked = mirror.Paths().size();
    Run(Document({mirror.Base()}), {1});
    EXPECT_EQ(mirror.Paths().size(), asked);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(DownloaderTestStarted().size(), 1u);
}

namespace {

// The most the total bar showed above its range, over a run.
double downloaderTestOverrun = 0.0;

}  // namespace

// A finished file that has gone from disk is fetched again and counted once: the saved total ends at the
// size, and the bar never passes its range.
TEST_F(DownloaderTest, AFinishedFileGoneFromDiskIsCountedOnce) {
    DownloaderTestMirror mirror(
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories)));
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {1});
    NFile::Delete(InFolder("Setup.exe"));
    downloaderTestOverrun = 0.0;
    DownloaderHooks().partWritten = [](NProgressWindow& window) {
        const double over = window.bars[0]->GetValue() - window.bars[0]->GetMaximum();
        if (over > downloaderTestOverrun) downloaderTestOverrun = over;
    };
    Run(Document({mirror.Base()}), {1});
    DownloaderHooks().partWritten = nullptr;
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
    EXPECT_EQ(downloaderTestOverrun, 0.0);
    NXMLItem state;
    LoadState(state);
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("Downloaded"), NString())),
              Utf8(state.GetAttributeOrDefault(NString("Size"), NString())));
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("DownloadedTotal"), NString())), "44");
}

// The index is read only beside the maker's signed list that names its bytes, and the installer is started
// only with the bytes the list names for it: a mirror without the list, with a wrong signature or with a list
// of another index downloads nothing; an installer other than the listed one is not started.
TEST_F(DownloaderTest, WhatTheMakerDidNotSignIsNeitherReadNorStarted) {
    const std::string notSigned = "What the update server sent is not signed by the maker.";
    const std::string index = DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories);
    std::vector<NUpdateTestSupport::Entry> listed{{"INDEX.ZIP", index}};
    for (const DownloaderTestFile& file : downloaderTestFiles) listed.push_back({file.name, file.Whole()});
    struct Case {
        const char* name;
        std::string list;  // empty: none on the mirror
    };
    const Case cases[] = {
        {"no list", ""},
        {"a wrong signature", NUpdateTestSupport::Digests(listed, true)},
        {"another index", NUpdateTestSupport::Digests({{"INDEX.ZIP", index + " "}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        boxes.clear();
        auto routes = DownloaderTestRoutes(downloaderTestFiles, index);
        if (c.list.empty())
            routes.erase("/base/prod/INDEX.DIGESTS");
        else
            routes["/base/prod/INDEX.DIGESTS"] = {c.list};
        DownloaderTestMirror mirror(routes);
        ASSERT_TRUE(mirror.Ok());
        Run(Document({mirror.Base()}), {0});
        EXPECT_EQ(boxes, std::vector<std::string>{notSigned});
        EXPECT_EQ(mirror.Count("/base/prod/s1.0.zip"), 0u);
        EXPECT_FALSE(NFile::Exists(InFolder("Setup.exe")));
    }
}

// Every file of the download is kept and used only with the bytes the maker's list names for it, whatever
// the index's MD5 values say: a file with other bytes (the installer, or the library it reads) is refused and
// removed, and a file the list does not name is never fetched. Nothing is started.
TEST_F(DownloaderTest, EveryDownloadedFileMustHaveTheListedBytes) {
    const std::string notSigned = "What the update server sent is not signed by the maker.";
    const std::string index = DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories);
    const struct {
        const char* name;
        std::vector<NUpdateTestSupport::Entry> listed;  // besides the index
        const char* refused;                            // the file that must not be left, or none
        bool fetched;                                   // whether the installer's first part was asked for
    } cases[] = {
        {"another installer", {{"Setup.exe", "MZ-another"}, {"docs/readme.txt", "read me"}}, "Setup.exe", true},
        {"another library",
         {{"Setup.exe", downloaderTestFiles[0].Whole()}, {"docs/readme.txt", "read you"}},
         "docs/readme.txt",
         true},
        {"an unlisted file", {{"Setup.exe", downloaderTestFiles[0].Whole()}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        boxes.clear();
        DownloaderTestStarted().clear();
        std::vector<NUpdateTestSupport::Entry> listed{{"INDEX.ZIP", index}};
        listed.insert(listed.end(), c.listed.begin(), c.listed.end());
        auto routes = DownloaderTestRoutes(downloaderTestFiles, index);
        routes["/base/prod/INDEX.DIGESTS"] = {NUpdateTestSupport::Digests(listed)};
        DownloaderTestMirror mirror(routes);
        ASSERT_TRUE(mirror.Ok());
        Run(Document({mirror.Base()}), {0, 0});
        EXPECT_EQ(boxes, std::vector<std::string>{notSigned});
        EXPECT_TRUE(DownloaderTestStarted().empty());
        if (*c.refused != 0) {
            EXPECT_FALSE(NFile::Exists(InFolder(c.refused)));
        }
        EXPECT_EQ(mirror.Count("/base/prod/s1.0.zip") > 0, c.fetched);
    }
}

TEST_F(DownloaderTest, FailingMirrorsAreLeftForOneThatAnswers) {
    NSocketTestSupport::Listener closed;
    ASSERT_TRUE(NSocketTestSupport::Listen(closed));
    const uint16_t closedPort = closed.port;
    NSocketPlatform::Close(closed.handle);  // nothing listens there any more: the connection is refused
    DownloaderTestMirror missing({});       // answers 404 to everything
    // The index comes compressed from the mirror that has it.
    NMemoryStream packed;
    {
        NMemoryStream plain;
        const std::string index = DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories);
        plain.Write(index.data(), static_cast<int32_t>(index.size()));
        plain.Seek(0, NStream::FromStart);
        NXMLItem item;
        item.Load(plain);
        NXMLItem::SaveCompressed(item, packed, NString("utf-8"));
    }
    const std::string compressed(reinterpret_cast<const char*>(packed.Block()->data),
                                 static_cast<size_t>(packed.GetSize()));
    DownloaderTestMirror good(DownloaderTestRoutes(downloaderTestFiles, compressed));
    ASSERT_TRUE(missing.Ok() && good.Ok());

    Run(Document({"http://127.0.0.1:" + std::to_string(closedPort) + "/base", missing.Base(), good.Base()}), {1});

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(DownloaderTestStarted().empty());  // answered No
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("docs/readme.txt")), "read me");
    ASSERT_FALSE(missing.Paths().empty());
    EXPECT_EQ(missing.Paths()[0], "/base/prod/INDEX.ZIP");
    EXPECT_EQ(good.Paths()[0], "/base/prod/INDEX.ZIP");
}

TEST_F(DownloaderTest, PartWithWrongDigestIsFetchedAgain) {
    auto routes =
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories));
    routes["/base/prod/s1.1.zip"] = {"bad bytes", "MZ-part-two|"};
    DownloaderTestMirror mirror(routes);
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {1});

    EXPECT_EQ(mirror.Count("/base/prod/s1.1.zip"), 2u);
    EXPECT_EQ(mirror.Count("/base/prod/s1.0.zip"), 1u);
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
}

// A file whose whole digest never matches (its parts all do) is fetched again three times, no more; then
// the download ends with the failure shown, and the saved state starts that file over at its first part.
TEST_F(DownloaderTest, AFileThatNeverMatchesItsDigestEndsTheDownloadAfterThreeRetries) {
    const struct {
        size_t wrong;       // the file whose digest in the index is wrong
        const char* shown;  // the failure
        size_t setupFetches, readmeFetches;
        const char* downloaded;
    } cases[] = {
        {0, "The downloaded file Setup.exe is damaged. Please try again later.", 4, 0, "0"},
        {1, "The downloaded file docs/readme.txt is damaged. Please try again later.", 1, 4, "37"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wrong);
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        boxes.clear();
        std::string index = DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories);
        const std::string digest = DownloaderTestMd5(downloaderTestFiles[c.wrong].Whole());
        index.replace(index.find(digest), digest.size(), std::string(32, '0'));
        DownloaderTestMirror mirror(DownloaderTestRoutes(downloaderTestFiles, index));
        ASSERT_TRUE(mirror.Ok());
        Run(Document({mirror.Base()}), {0});

        EXPECT_EQ(boxes, std::vector<std::string>{c.shown});
        EXPECT_TRUE(DownloaderTestStarted().empty());
        for (const char* part : {"/base/prod/s1.0.zip", "/base/prod/s1.2.zip"})
            EXPECT_EQ(mirror.Count(part), c.setupFetches) << part;
        EXPECT_EQ(mirror.Count("/base/prod/r1.0.zip"), c.readmeFetches);
        NXMLItem state;
        LoadState(state);
        EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("Downloaded"), NString("0"))), c.downloaded);
        EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("DownloadedTotal"), NString())), c.downloaded);
        int32_t seen = 0;
        for (int32_t i = 0; i < state.SubItemCount(); ++i) {
            NXMLItem& file = *state.SubItem(i);
            if (file.name != NString("File") || seen++ != static_cast<int32_t>(c.wrong)) continue;
            EXPECT_FALSE(file.HasAttribute(NString("Finished")));
            EXPECT_EQ(Utf8(file.GetAttributeOrDefault(NString("NextPartIndex"), NString())), "0");
            EXPECT_EQ(Utf8(file.GetAttributeOrDefault(NString("NextPartSize"), NString())), "0");
        }
        EXPECT_EQ(seen, 2);
    }
}

TEST_F(DownloaderTest, InterruptedDownloadResumesFromItsState) {
    // The third part never arrives: ten attempts, then the position is saved and the failure shown.
    auto routes =
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories));
    routes.erase("/base/prod/s1.2.zip");
    {
        DownloaderTestMirror first(routes);
        ASSERT_TRUE(first.Ok());
        Run(Document({first.Base()}), {0});
        EXPECT_EQ(first.Count("/base/prod/s1.2.zip"), 10u);
    }
    ASSERT_EQ(boxes, std::vector<std::string>{"No mirrors are available. Please check your internet connection."});
    NXMLItem state;
    LoadState(state);
    NXMLItem* setup = state.FindSubItem(NString("File"));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(Utf8(setup->GetAttributeOrDefault(NString("NextPartIndex"), NString())), "2");
    EXPECT_EQ(Utf8(setup->GetAttributeOrDefault(NString("NextPartSize"), NString())), "24");
    EXPECT_EQ(Utf8(state.GetAttributeOrDefault(NString("DownloadedTotal"), NString())), "24");

    // Bytes written but never recorded are cut off before the next part.
    {
        NStdFileStream file(InFolder("Setup.exe"), NStdFileStream::OpenWrite);
        file.Seek(0, NStream::FromEnd);
        file.Write("junk", 4);
    }
    // The second run has neither the index nor the first parts on offer: it must take both from its state.
    auto rest = DownloaderTestRoutes(downloaderTestFiles, std::string());
    rest.erase("/base/prod/s1.0.zip");
    rest.erase("/base/prod/s1.1.zip");
    DownloaderTestMirror second(rest);
    ASSERT_TRUE(second.Ok());
    Run(Document({second.Base()}), {0});
    EXPECT_EQ(second.Paths(), (std::vector<std::string>{"/base/prod/s1.2.zip", "/base/prod/r1.0.zip"}));
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
    EXPECT_EQ(DownloaderTestStarted().size(), 1u);
}

TEST_F(DownloaderTest, PositionsTheFileCannotHoldStartItOver) {
    // A saved state is outside data too: positions beyond the parts or beyond the file on disk.
    const struct {
        const char* index;
        const char* size;
        const char* onDisk;
    } cases[] = {
        {"2", "24", nullptr}, {"2", "24", "MZ-part-one|"}, {"9", "0", ""}, {"-1", "0", ""}, {"0", "-5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + " " + c.size);
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        NFile::CreatePath(CombinePaths(root, NString("Product/docs")));
        const std::vector<DownloaderTestFile> files = {downloaderTestFiles[0]};
        const std::string xml = DownloaderTestIndex(files, "");
        NMemoryStream plain;
        plain.Write(xml.data(), static_cast<int32_t>(xml.size()));
        plain.Seek(0, NStream::FromStart);
        NXMLItem state;
        state.Load(plain);
        NXMLItem* file = state.FindSubItem(NString("File"));
        ASSERT_NE(file, nullptr);
        file->SetAttribute(NString("NextPartIndex"), NString(c.index));
        file->SetAttribute(NString("NextPartSize"), NString(c.size));
        NXMLItem::SaveCompressedToFile(state, InFolder("downloader.dat"), NString("utf-8"));
        // The signed list the index came with lies beside its state.
        NUpdateTestSupport::WriteText(
            InFolder("INDEX.DIGESTS"),
            NUpdateTestSupport::Digests({{"INDEX.ZIP", xml}, {files[0].name, files[0].Whole()}}));
        if (c.onDisk != nullptr) NUpdateTestSupport::WriteText(InFolder("Setup.exe"), c.onDisk);

        DownloaderTestMirror mirror(DownloaderTestRoutes(files, std::string()));
        ASSERT_TRUE(mirror.Ok());
        Run(Document({mirror.Base()}), {1});
        // Each part once: the file starts over at once rather than after a failed whole-file check.
        EXPECT_EQ(mirror.Count("/base/prod/s1.0.zip"), 1u);
        EXPECT_EQ(mirror.Count("/base/prod/s1.2.zip"), 1u);
        EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), files[0].Whole());
    }
}

TEST_F(DownloaderTest, CancelAfterAPartKeepsThePosition) {
    const std::vector<DownloaderTestFile> files = {{"Setup.exe", "big", {"p0", "p1", "p2", "p3", "p4", "p5", "p6"}}};
    DownloaderTestMirror mirror(DownloaderTestRoutes(files, DownloaderTestIndex(files, "")));
    ASSERT_TRUE(mirror.Ok());
    static std::string statistics;
    DownloaderHooks().partWritten = [](NProgressWindow& window) {
        static int32_t parts = 0;
        if (++parts == 4) statistics = Utf8(window.customStatistics);
        if (parts == 5) {
            *window.cancelFlag = true;
            parts = 0;
        }
    };
    // A clock that stands still: each part took the least time counted, 0.0001 s.
    const NProgressWindow::Clocks clocks = NProgressWindow::clocks;
    NProgressWindow::clocks.milliseconds = [] { return 7u; };
    Run(Document({mirror.Base()}), {});
    NProgressWindow::clocks = clocks;
    EXPECT_TRUE(boxes.empty());  // no message
    // Four rates of 2 bytes in 0.0001 s: 20000 bytes per second.
    EXPECT_EQ(statistics, "Speed: 19 kB/s\nDownloaded: 8 B\nTotal size: 14 B");
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), "p0p1p2p3p4");

    DownloaderHooks().partWritten = nullptr;
    Run(Document({mirror.Base()}), {0});
    EXPECT_EQ(mirror.Count("/base/prod/big.4.zip"), 1u);
    EXPECT_EQ(mirror.Count("/base/prod/big.5.zip"), 1u);
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), files[0].Whole());
}

TEST_F(DownloaderTest, NamesLeavingTheDownloadFolderAreRefused) {
    const struct {
        const char* file;
        const char* directories;
        const char* shown;
    } cases[] = {
        {"../evil.exe", "", "../evil.exe"},
        {"docs/../../evil.exe", "", "docs/../../evil.exe"},
        {"/evil.exe", "", "/evil.exe"},
        {"C:evil.exe", "", "C:evil.exe"},
        {"fine.exe", "<Directory>..</Directory>", ".."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        boxes.clear();
        const std::vector<DownloaderTestFile> files = {{c.file, "e", {"MZ"}}};
        DownloaderTestMirror mirror(DownloaderTestRoutes(files, DownloaderTestIndex(files, c.directories)));
        ASSERT_TRUE(mirror.Ok());
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        Run(Document({mirror.Base()}), {0});
        EXPECT_EQ(boxes, std::vector<std::string>{std::string("The download names a file outside its folder (") +
                                                  c.shown + ")."});
        EXPECT_EQ(mirror.Count("/base/prod/e.0.zip"), 0u);
        EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("evil.exe"))));
    }
}

TEST_F(DownloaderTest, OnlyACheckedSetupProgramOfTheDownloadIsOffered) {
    const struct {
        std::vector<DownloaderTestFile> files;
        const char* extra;  // a file laid into the folder by someone else
        int32_t answer;
        const char* box;
        bool started;
    } cases[] = {
        {{{"Setup.exe", "a", {"MZ"}}, {"readme.exe", "b", {"R"}}},
         "",
         0,
         "The software has successfuly been downloaded. Do you want to run the installer now?",
         true},
        {{{"readme.exe", "b", {"R"}}}, "", 0, "The software has successfuly been downloaded.", false},
        {{{"readme.exe", "b", {"R"}}}, "asetup.exe", 0, "The software has successfuly been downloaded.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        DownloaderTestStarted().clear();
        NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, true);
        if (*c.extra != 0) {
            NFile::CreatePath(CombinePaths(root, NString("Product")));
            NUpdateTestSupport::WriteText(InFolder(c.extra), "MZ");
        }
        DownloaderTestMirror mirror(DownloaderTestRoutes(c.files, DownloaderTestIndex(c.files, "")));
        ASSERT_TRUE(mirror.Ok());
        Run(Document({mirror.Base()}), {c.answer});
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(DownloaderTestStarted().size(), c.started ? 1u : 0u);
    }
}

TEST_F(DownloaderTest, ChangedInstallerIsNotStarted) {
    DownloaderTestMirror mirror(
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories)));
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {1});
    NUpdateTestSupport::WriteText(InFolder("Setup.exe"), "MZ-changed");
    Run(Document({mirror.Base()}), {0, 0});
    EXPECT_EQ(boxes.back(), "The installer is corrupt, please download it again.");
    EXPECT_TRUE(DownloaderTestStarted().empty());
}

TEST_F(DownloaderTest, OversizedIndexIsRefused) {
    std::string index = DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories);
    index += std::string(static_cast<size_t>(MaxDownloaderIndexSize) + 1 - index.size(), ' ');
    DownloaderTestMirror mirror(DownloaderTestRoutes(downloaderTestFiles, index));
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {0});
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Could not connect to any download server. Please check your internet connection."});
    EXPECT_EQ(mirror.Count("/base/prod/s1.0.zip"), 0u);
}

TEST_F(DownloaderTest, DocumentFailures) {
    // No XML at all: the caller hears of it.
    EXPECT_THROW(Run("not a document", {}), NException);
    EXPECT_TRUE(boxes.empty());
    const struct {
        const char* document;
        const char* box;
    } cases[] = {
        {"<downloader ID=\"prod\"/>", "No mirrors are available. Please check your internet connection."},
        {"<downloader><Mirror>http://127.0.0.1:1/</Mirror></downloader>", "Could not find required attribute (ID)."},
    };
    for (const auto& c : cases) {
        boxes.clear();
        Run(c.document, {0});
        EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.document;
    }
}

TEST_F(DownloaderTest, DamagedStateIsFetchedAgain) {
    NFile::CreatePath(CombinePaths(root, NString("Product")));
    NUpdateTestSupport::WriteText(InFolder("downloader.dat"), "\x78\x9c garbage");
    DownloaderTestMirror mirror(
        DownloaderTestRoutes(downloaderTestFiles, DownloaderTestIndex(downloaderTestFiles, downloaderTestDirectories)));
    ASSERT_TRUE(mirror.Ok());
    Run(Document({mirror.Base()}), {1});
    EXPECT_EQ(mirror.Count("/base/prod/INDEX.ZIP"), 1u);
    EXPECT_EQ(NUpdateTestSupport::FileText(InFolder("Setup.exe")), downloaderTestFiles[0].Whole());
}

}  // namespace
