// A whole installation and its removal on the off-screen window system, with the system's folders (HOME and
// the XDG folders) and the registry store pointed into the test's folder: the wizard's processing page
// installs a program with its payload, then the uninstall thread takes it away again.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/posix/NEnvironmentTestSupport.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/install/UninstallThread.h"
#include "setup/pages/NProcessingSetupPageTestSupport.h"
#include "setup/system/NRegistryKey.h"
#include "setup/system/NRegistryTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NProcessingSetupPageTestSupport;
using NSetupPagesTestSupport::FindById;

const char* const processingPosixUninstallKey = "software\\microsoft\\windows\\currentversion\\uninstall";

// Receives the uninstall thread's end on the window thread and closes the window that waits for it.
struct ProcessingPosixEndReceiver : NEventTarget {
    void OnEnd(NOnThreadNotifyParams*) {
        exitCode = thread->GetExitCode();
        ++ends;
        NWindow::Close(window, 1);
    }
    UninstallThread* thread = nullptr;
    NControl* window = nullptr;
    int32_t exitCode = -2;
    int32_t ends = 0;
};

// While it lives, files can grow to limit bytes and no further, as on a disk that fills there: a write beyond
// fails instead of ending the process.
struct ProcessingPosixFileSizeLimit {
    explicit ProcessingPosixFileSizeLimit(rlim_t limit) : signal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit cut = previous;
        cut.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    }
    ~ProcessingPosixFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, signal);
    }
    ProcessingPosixFileSizeLimit(const ProcessingPosixFileSizeLimit&) = delete;
    ProcessingPosixFileSizeLimit& operator=(const ProcessingPosixFileSizeLimit&) = delete;
    rlimit previous{};
    void (*signal)(int);
};

// What a removal of the installation that state describes did, run on the uninstaller's thread with the
// uninstaller's two controls in a window that waits for its end.
struct Removal {
    int32_t allUsers = -1;
    int32_t ends = 0;
    int32_t exitCode = -2;
    int32_t errors = -1;
    std::string shown;
    double progress = -1.0;
};

class ProcessingSetupPagePosix : public ProcessingTest {
protected:
    void SetUp() override {
        ProcessingTest::SetUp();
        environment.Set("HOME", Folder("home"));
        environment.Set("XDG_DATA_HOME", Folder("data"));
        environment.Set("XDG_DATA_DIRS", Folder("shared"));
        environment.Set("XDG_CONFIG_HOME", Folder("config"));
        NFile::CreatePath(At("shared/applications"));  // the start menus of all users
        NFile::CreatePath(At("data/applications"));    // and of the user
        NRegistryTestSupport::UseStoreFolder(At("store"));
        NRegistryKey list;  // the system's list of uninstall entries is always there
        list.Create(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey));
    }
    void TearDown() override {
        NRegistryTestSupport::UseStoreFolder(NString());
        ProcessingTest::TearDown();
    }

    // Two chosen folders; a group to install with a nested folder and a copy, a group not chosen whose copy
    // is; a program link and a folder of links with the uninstaller's.
    void Define(const std::string& rootAttributes, const std::string& moreShortcuts = "") {
        Program("<install name=\"Demo Product\"" + rootAttributes + "><directory id=\"app\" name=\"App\" path=\"" +
                    Folder("Program Files/Demo") + "\"/><directory id=\"shared\" name=\"Shared\" path=\"" +
                    Folder("Shared/Demo") +
                    "\"/>"
                    "<files name=\"Main\" enabled=\"1\" destination=\"{app}\">"
                    "<file name=\"demo.exe\" op=\"create\" @demo@/>"
                    "<dir name=\"docs\" op=\"create\"><file name=\"readme.txt\" op=\"create\" @readme@/></dir>"
                    "<copy enabled=\"1\" destination=\"{shared}\"/></files>"
                    "<files name=\"Extra\" destination=\"{app}/extra\">"
                    "<file name=\"extra.txt\" op=\"create\" @readme@/>"
                    "<copy enabled=\"1\" destination=\"{shared}/fromextra\"/></files>"
                    "<shortcut name=\"Demo\" destination=\"{app}/demo.exe\"/>"
                    "<shortcutdirectory name=\"Demo Folder\"><shortcut name=\"Uninstall Demo\" preset=\"uninstall\"/>"
                    "</shortcutdirectory>" +
                    moreShortcuts +
                    "<onsuccess><info title=\"Done\"/></onsuccess><onerror><info title=\"Failed\"/></onerror>"
                    "</install>",
                {{"demo", "DEMO-PROGRAM"}, {"readme", "read me"}});
    }

    // Runs the wizard through the installation; the page it ends on.
    std::string Install() {
        Build();
        std::string ended;
        RunBuilt({AwaitInstallation(), [&] {
                      ended = CurrentId();
                      Current()->Exit();
                  }});
        // A failure shows its box before the page changes: name it.
        const NString error = Processing()->installThread.errorText;
        return error.IsEmpty() ? ended : ended + " (" + Utf8(error) + ")";
    }

    std::string Read(const std::string& relative) const {
        std::ifstream file(Folder(relative), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relative) const { return NFile::Exists(At(relative)); }
    static std::string Value(NRegistryKey& key, const char* name) { return Utf8(key.GetValue(NString(name))); }
    static std::string Backslashed(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }

    // Removes the installation that state describes (see Removal).
    static Removal Remove(NXMLItem& state) {
        auto uninstaller = NGuiTestSupport::MakeWindow(u"uninstaller", 0, 0, 400, 200);
        auto* info = new NSetupProgressText(uninstaller.get(), NString("info"));  // owned by the window
        auto* progress = new NProgressBar(uninstaller.get(), NString("progress"));
        ProcessingPosixEndReceiver receiver;
        Removal removal;
        {
            UninstallThread thread;
            thread.state = &state;
            thread.mainPath = NSetupDefinition::GetText(state, NString("mainpath"), NString());
            thread.statusText = info;
            thread.progress = progress;
            receiver.thread = &thread;
            receiver.window = uninstaller.get();
            NEventBase::ConnectMember(&thread.EndEvent(), &receiver, &ProcessingPosixEndReceiver::OnEnd);
            thread.Start();
            uninstaller->ShowModal(nullptr);  // until the end has arrived on this thread
            EXPECT_TRUE(thread.WaitFor(-1));
            removal.allUsers = thread.allUsers;
            removal.errors = thread.walker.errorCount;
        }
        removal.ends = receiver.ends;
        removal.exitCode = receiver.exitCode;
        removal.shown = Shown(info);
        removal.progress = progress->GetNormalized();
        return removal;
    }

    NEnvironmentTestSupport::Environment environment;
};

TEST_F(ProcessingSetupPagePosix, InstallsThenTheUninstallThreadRemovesTheInstallation) {
    Define(" installationname=\"Demo\"");
    ASSERT_EQ(Install(), "onsuccess");
    EXPECT_TRUE(boxes.empty());
    const std::string app = Folder("Program Files/Demo");

    // Files, copies (also the copy of the group not chosen), the program stub without its payload.
    EXPECT_EQ(Read("Program Files/Demo/demo.exe"), "DEMO-PROGRAM");
    EXPECT_EQ(Read("Program Files/Demo/docs/readme.txt"), "read me");
    EXPECT_EQ(Read("Shared/Demo/demo.exe"), "DEMO-PROGRAM");
    EXPECT_EQ(Read("Shared/Demo/fromextra/extra.txt"), "read me");
    EXPECT_FALSE(Exists("Program Files/Demo/extra"));
    EXPECT_EQ(Read("Program Files/Demo/setup.exe"), ProgramBytes());
    EXPECT_EQ(Utf8(window->installedSetupProgram), app + "/setup.exe");

    // What the page showed last.
    NProcessingSetupPage* page = Processing();
    EXPECT_EQ(Shown(page->phaseText), "Creating shortcuts...");
    EXPECT_EQ(page->totalProgress->GetNormalized(), 1.0);

    // The uninstall entry, named by "installationname".
    {
        NRegistryKey key;
        key.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey) + NString("\\Demo"));
        EXPECT_EQ(Value(key, "DisplayName"), "Demo Product");
        EXPECT_EQ(Value(key, "InstallLocation"), Backslashed(app));
        EXPECT_EQ(Value(key, "UninstallString"), Backslashed(app + "/setup.exe"));
        EXPECT_EQ(Value(key, "DisplayIcon"), Backslashed(app + "/setup.exe"));
        EXPECT_EQ(Value(key, "Publisher"), "Orvendel");
        EXPECT_EQ(Value(key, "NoModify"), "1");
        EXPECT_EQ(Value(key, "NoRepair"), "1");
    }

    // Links in the all-users start menu (the wizard installs for all users).
    EXPECT_TRUE(Exists("shared/applications/Demo.lnk"));
    EXPECT_TRUE(Exists("shared/applications/Demo Folder/Uninstall Demo.lnk"));
    EXPECT_NE(Read("shared/applications/Demo Folder/Uninstall Demo.lnk").find("Arguments=uninstall"),
              std::string::npos);

    // The state with its marks.
    NXMLItem state;
    NSetupDefinition::LoadState(state, At("Program Files/Demo"));
    EXPECT_EQ(Utf8(NSetupDefinition::GetText(state, NString("mainpath"), NString())), app);
    EXPECT_EQ(Utf8(NSetupDefinition::GetText(state, NString("adminrights"), NString())), "1");
    NList<NXMLItem*> groups;
    NSetupDefinition::CollectElements(state, NString("files"), groups);
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(Utf8(NSetupDefinition::GetText(*groups[0], NString("currentpath"), NString())), app);
    EXPECT_FALSE(groups[1]->HasAttribute(NString("currentpath")));  // not chosen
    window.reset();

    // The removal, on the uninstaller's thread, with the uninstaller's two controls.
    const Removal removal = Remove(state);
    EXPECT_EQ(removal.allUsers, 1);
    EXPECT_EQ(removal.ends, 1);
    EXPECT_EQ(removal.exitCode, 0);
    EXPECT_EQ(removal.shown, "Done.");
    EXPECT_GT(removal.progress, 0.0);  // the walk counted its removals there
    // The state file is the last trace; the program stub, and so the main folder, stay.
    for (const char* gone : {"Program Files/Demo/demo.exe", "Program Files/Demo/docs", "Shared/Demo/demo.exe",
                             "Shared/Demo/fromextra/extra.txt", "Program Files/Demo/setup.state",
                             "shared/applications/Demo.lnk", "shared/applications/Demo Folder"})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists("Program Files/Demo/setup.exe"));
    NRegistryKey entries;
    entries.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey));
    NRegistryKey key;
    EXPECT_THROW(key.Open(entries.GetHandle(), NString("Demo")), NException);
}

// A system without desktop folders loses the desktop's link and no other: the installation ends on the
// success page with its state saved, and the removal takes the start-menu links and ends as it does on a
// system with them.
TEST_F(ProcessingSetupPagePosix, WithoutDesktopFoldersOnlyTheDesktopLinkIsLost) {
    Define(" installationname=\"Demo\"", "<shortcut name=\"Demo Desk\" destination=\"{app}/demo.exe\" desktop=\"1\"/>");
    struct Outcome {
        std::string ended;
        bool desktopLink = false;
        int32_t removalErrors = -1;
        int32_t removalExit = -2;
    };
    auto installAndRemove = [&](NFile::SystemPathHook hook) {
        Outcome outcome;
        struct HookRestore {
            NFile::SystemPathHook previous;
            ~HookRestore() { NFile::SetSystemPathHook(previous); }
        } restore{NFile::SetSystemPathHook(hook)};
        window.reset();
        boxes.clear();
        outcome.ended = Install();
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(Exists("shared/applications/Demo.lnk"));
        EXPECT_TRUE(Exists("shared/applications/Demo Folder/Uninstall Demo.lnk"));
        outcome.desktopLink = Exists("data/Orvendel/desktop/Demo Desk.lnk");
        NXMLItem state;
        NSetupDefinition::LoadState(state, At("Program Files/Demo"));
        window.reset();

        const Removal removal = Remove(state);
        outcome.removalErrors = removal.errors;
        outcome.removalExit = removal.exitCode;
        EXPECT_FALSE(Exists("shared/applications/Demo.lnk"));
        EXPECT_FALSE(Exists("shared/applications/Demo Folder"));
        return outcome;
    };
    NFile::CreatePath(At("data/Orvendel/desktop"));  // the all-users desktop, where the system has one
    const Outcome with = installAndRemove(nullptr);
    const Outcome without = installAndRemove([](int32_t kind) { return kind != 11 && kind != 12; });
    EXPECT_EQ(with.ended, "onsuccess");
    EXPECT_TRUE(with.desktopLink);
    EXPECT_EQ(without.ended, "onsuccess");
    EXPECT_FALSE(without.desktopLink);
    EXPECT_EQ(without.removalErrors, with.removalErrors);
    EXPECT_EQ(without.removalExit, 0);
}

// A payload whose stored file is damaged or does not hold its size, or that names a file outside its folder,
// is refused when the installation starts: the error page after a box with the message, and nothing made,
// not even the chosen folders.
TEST_F(ProcessingSetupPagePosix, ADamagedPayloadEndsOnTheErrorPageHavingMadeNothing) {
    const std::string corrupt = "The installer is corrupt, please download it again.";
    struct Case {
        const char* name;
        const char* file;  // the file element, "@demo@" standing for its stored entry
        bool damage;       // a byte of the stored entry flipped
        std::string message;
    };
    const Case cases[] = {
        {"a stored byte damaged", "<file name=\"demo.exe\" op=\"create\" @demo@/>", true, corrupt},
        {"a size beyond the content", "<file name=\"demo.exe\" op=\"create\" filestart=\"0\" filesize=\"999\"/>", false,
         corrupt},
        {"a name leading out",
         "<dir name=\"sub\" op=\"create\"><file name=\"..\\..\\..\\escaped.exe\" op=\"create\" @demo@/></dir>", false,
         "The installer names a file outside the installation's folders."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        library.reset();
        payload.reset();
        boxes.clear();
        Program(
            "<install name=\"Demo\"><onstart><info title=\"Hello\"/></onstart><directory id=\"app\" name=\"App\" "
            "path=\"" +
                Folder("Program Files/Demo") + "\"/><files name=\"Main\" enabled=\"1\" destination=\"{app}\">" +
                c.file +
                "<file name=\"other.txt\" op=\"create\" @other@/></files>"
                "<onsuccess><info title=\"Done\"/></onsuccess><onerror><info title=\"Failed\"/></onerror></install>",
            {{"demo", std::string(5000, 'x') + "DEMO-PROGRAM"}, {"other", "other"}});
        if (c.damage) {
            payload.reset();
            library.reset();
            std::string bytes = Read("setup-program.exe");
            bytes[ProgramBytes().size() + 30] ^= 0x55;
            NLargeResourceLibraryTestSupport::WriteBytesToFile(programPath,
                                                               NLargeResourceLibraryTestSupport::ToBytes(bytes));
            payload = std::make_unique<NSfx>(programPath);
            library = std::make_unique<NLargeResourceLibrary>();
            library->Open(*payload);
        }
        Build();
        std::string ended;
        // The stored files are the install thread's first step; the names are refused before it starts.
        RunBuilt({[&] { Current()->GoNext(); },
                  [&] {
                      if (c.message == corrupt) AwaitInstallation()();
                  },
                  Answer(0),
                  [&] {
                      ended = CurrentId();
                      Current()->Exit();
                  }});
        EXPECT_EQ(ended, "onerror");
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
        EXPECT_FALSE(Exists("Program Files"));
        EXPECT_FALSE(Exists("escaped.exe"));
        NRegistryKey entries;
        entries.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey));
        NRegistryKey key;
        EXPECT_THROW(key.Open(entries.GetHandle(), NString("Demo")), NException);
    }
}

// A disk that takes all of a file but its last bytes fails the installation: the error page after a box that
// names the file, and no state saved, whether the file cut short is an installed one or the program stub.
TEST_F(ProcessingSetupPagePosix, AFileTheDiskCutsShortFailsTheInstallation) {
    constexpr rlim_t limit = 8192;  // every other file of the installation stays below it
    const std::string large(limit + 1, 'x');
    struct Case {
        const char* name;
        std::string program;
        std::string stored;
        const char* cut;
    };
    const Case cases[] = {
        {"an installed file", ProgramBytes(), large, "Program Files/Demo/demo.exe"},
        {"the program stub", large, "DEMO-PROGRAM", "Program Files/Demo/setup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        library.reset();
        payload.reset();
        boxes.clear();
        Program(
            "<install name=\"Demo\"><directory id=\"app\" name=\"App\" path=\"" + Folder("Program Files/Demo") +
                "\"/><files name=\"Main\" enabled=\"1\" destination=\"{app}\">"
                "<file name=\"demo.exe\" op=\"create\" @demo@/></files>"
                "<onsuccess><info title=\"Done\"/></onsuccess><onerror><info title=\"Failed\"/></onerror></install>",
            {{"demo", c.stored}}, c.program);
        std::string ended;
        {
            const ProcessingPosixFileSizeLimit full(limit);
            Build();  // the installation starts with the wizard
            RunBuilt({AwaitInstallation(), Answer(0), [&] {
                          ended = CurrentId();
                          Current()->Exit();
                      }});
        }
        EXPECT_EQ(ended, "onerror");
        EXPECT_EQ(boxes,
                  std::vector<std::string>{"Error writing to file \"" + Folder(c.cut) + "\". Probably disk full."});
        EXPECT_FALSE(Exists("Program Files/Demo/setup.state"));
    }
}

// Without "installationname" the entry is named after "name"; when it is gone before the removal, the body
// fails with the registry's message after the files, and the state file stays.
TEST_F(ProcessingSetupPagePosix, ARemovalWhoseEntryIsGoneFailsAndKeepsTheState) {
    Define("");
    ASSERT_EQ(Install(), "onsuccess");
    window.reset();
    {
        NRegistryKey key;
        key.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey) + NString("\\Demo Product"));
    }
    NRegistryKey entries;
    entries.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey));
    NRegistryKey::DeleteKey(entries.GetHandle(), NString("Demo Product"));

    NXMLItem state;
    NSetupDefinition::LoadState(state, At("Program Files/Demo"));
    UninstallThread thread;
    thread.state = &state;
    thread.mainPath = At("Program Files/Demo");
    std::string message;
    try {
        thread.Run();
    } catch (const NException& failure) {
        message = Utf8(failure.Message());
    }
    EXPECT_EQ(message, "Cannot delete registry key Demo Product.");
    EXPECT_FALSE(Exists("Program Files/Demo/demo.exe"));
    EXPECT_TRUE(Exists("Program Files/Demo/setup.state"));
    // Run on its thread, the same failure ends it with -1 and its end still comes.
    EXPECT_EQ(NThread::ThreadProc(&thread), uint32_t(-1));
}

// Without <directory> nothing is made and no macro added: the program stub and the state go to the
// system's "data" folder, and the installation runs at once.
TEST_F(ProcessingSetupPagePosix, WithoutDirectoriesTheDataFolderIsTheMainPath) {
    NFile::CreatePath(At("shared/Orvendel"));
    Program("<install name=\"Bare\"><onsuccess><info title=\"Done\"/></onsuccess></install>", {});
    ASSERT_EQ(Install(), "onsuccess");
    EXPECT_EQ(Read("shared/Orvendel/setup.exe"), ProgramBytes());
    EXPECT_TRUE(Exists("shared/Orvendel/setup.state"));
    NRegistryKey key;
    key.Open(NRegistryKey::LocalMachine(), NString(processingPosixUninstallKey) + NString("\\Bare"));
    EXPECT_EQ(Value(key, "InstallLocation"), Backslashed(Folder("shared/Orvendel")));
}

}  // namespace
