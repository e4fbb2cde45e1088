// The setup program's start-up: the mode each run takes from its arguments, its payload and the files
// beside it; the checksum command; the integrity check of "setup.dat"; the self-replacement; the wizard
// road with the update manager after it. Modal windows run under a script on the off-screen system; the
// other components' windows and the boxes are recorders.

#include "setup/app/NSetupApplication.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"
#include "setup/app/NSetupApplicationTestSupport.h"
#include "setup/app/NSetupProgram.h"
#include "streams/clipboard/NClipboard.h"

namespace {

class SetupApplicationTest : public NSetupApplicationTestSupport::ApplicationTest {};

const char* const setupApplicationCorrupt = "error The installer is corrupt, please download it again.";
const char* const setupApplicationNoInstallation =
    "error No installation has been found on this computer. You either didn't install the software or a buggy "
    "antivirus/registry cleaner removed important components. Please reinstall the software.";

std::string SetupApplicationJoined(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& line : log) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// The run's mode by arguments, program name, payload and the files beside the program.
TEST_F(SetupApplicationTest, ChoosesTheModeFromArgumentsPayloadAndNeighbours) {
    enum Beside { Nothing = 0, State = 1, SetupDat = 2, GoodMd5 = 4, BadMd5 = 8, BrokenSetupDat = 16 };
    struct Case {
        const char* name;
        const char* program;
        const char* payload;  // definition in the payload ("" none; "junk": not a library)
        int beside;
        std::vector<std::string> arguments;  // "<self>": the program's own path
        bool answer;
        int32_t result;
        std::string log;  // "<root>": the folder
    };
    const std::string wizard = WizardDefinition();
    const std::string package =
        "<install name=\"Demo\" installationname=\"Nowhere\"><updateinformation name=\"u1\"/></install>";
    const std::vector<Case> cases = {
        {"uninstaller", "prog.exe", "", State, {"<self>"}, true, 0, "uninstaller"},
        {"update", "prog.exe", "", State, {"update"}, true, 0, "update-manager <root>"},
        {"UPDATE", "prog.exe", "", State, {"UPDATE"}, true, 0, "update-manager <root>"},
        {"updatesetup argument", "prog.exe", "", State, {"UpdateSetup"}, true, 0, ""},
        {"updatesetup by name", "updatesetup.exe", "", State, {"<self>"}, true, 0, ""},
        {"payload before state", "prog.exe", "wizard", State | SetupDat, {"update"}, true, 0, "wizard"},
        {"package", "prog.exe", "package", State, {"<self>"}, true, 0, setupApplicationNoInstallation},
        {"setup.dat without digest", "prog.exe", "", SetupDat, {"<self>"}, true, 0, "wizard"},
        {"setup.dat with digest", "prog.exe", "", SetupDat | GoodMd5, {"<self>"}, true, 0, "wizard"},
        {"corrupt, install anyway", "prog.exe", "", SetupDat | BadMd5, {"<self>"}, true, 0, "question\nwizard"},
        {"corrupt, declined", "prog.exe", "", SetupDat | BadMd5, {"<self>"}, false, -1, "question"},
        {"no setup.dat", "prog.exe", "", Nothing, {"<self>"}, true, 0, setupApplicationCorrupt},
        {"payload no library", "prog.exe", "junk", Nothing, {"<self>"}, true, 0, "downloader 0"},
        {"setup.dat no library", "prog.exe", "", BrokenSetupDat, {"<self>"}, true, 0, "downloader 0"},
        {"update without state", "prog.exe", "", SetupDat, {"update"}, true, 0, "wizard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        TestAnswers().question = c.answer;
        const std::string payloadText = c.payload;
        Bytes payload;
        if (payloadText == "wizard") payload = LibraryOf(wizard);
        if (payloadText == "package") payload = LibraryOf(package);
        if (payloadText == "junk") payload = ToBytes("not a library at all, but long enough for a tail");
        WriteProgram(c.program, payload);
        if (c.beside & State) Write("setup.state", ToBytes("<state/>"));
        const Bytes setupDat = (c.beside & BrokenSetupDat) ? ToBytes("damaged") : LibraryOf(wizard);
        if (c.beside & (SetupDat | BrokenSetupDat)) Write("setup.dat", setupDat);
        if (c.beside & GoodMd5) Write("setup.dat.md5", ToBytes(LowerCase(Md5Text(setupDat)) + "\r\n"));
        if (c.beside & BadMd5) Write("setup.dat.md5", ToBytes("00112233445566778899AABBCCDDEEFF\n"));
        std::vector<std::string> arguments = c.arguments;
        for (std::string& a : arguments)
            if (a == "<self>") a = Utf8(app->path);
        SetArguments(arguments);

        EXPECT_EQ(RunApplication(), c.result);

        std::vector<std::string> log;
        for (const std::string& line : Log()) log.push_back(line.rfind("question ", 0) == 0 ? "question" : line);
        std::string expected = c.log;
        for (size_t at; (at = expected.find("<root>")) != std::string::npos;) expected.replace(at, 6, Utf8(root));
        EXPECT_EQ(SetupApplicationJoined(log), expected);
        // The self-replacement copies the whole program over the installed one; no other mode writes it.
        EXPECT_EQ(NFile::Exists(In("setup.exe")), expected.empty());
        if (expected.empty()) {
            EXPECT_EQ(ReadText(In("setup.exe")), ReadText(app->path));
        }
    }
}

// The installed copy's own windows: a "setup.state" without the installation's name or main folder cannot
// make the uninstaller or the update manager, and the user is told that the installer is corrupt.
TEST_F(SetupApplicationTest, TheInstalledCopysWindowsRefuseAnIncompleteState) {
    for (const char* argument : {"uninstall", "update"}) {
        SCOPED_TRACE(argument);
        NextCase();
        SetupApplicationHooks().runUninstaller = hooks.Saved().runUninstaller;
        SetupApplicationHooks().runUpdateManager = hooks.Saved().runUpdateManager;
        WriteProgram("setup.exe", Bytes());
        Write("setup.state", ToBytes("<install/>"));
        SetArguments({argument});
        EXPECT_EQ(RunApplication(), 0);
        // The update manager tells its own failure; the uninstaller's passes to the corrupt-installer box.
        EXPECT_EQ(SetupApplicationJoined(Log()),
                  std::string(argument) == "update"
                      ? "error Software definition file has not been found. Please reinstall the application."
                      : setupApplicationCorrupt);
    }
}

TEST_F(SetupApplicationTest, TheIntegrityQuestionNamesTheCorruptInstaller) {
    WriteProgram("prog.exe", Bytes());
    Write("setup.dat", LibraryOf(WizardDefinition()));
    Write("setup.dat.md5", ToBytes("D41D8CD98F00B204E9800998ECF8427E\n"));
    TestAnswers().question = false;
    SetArguments({"x"});
    EXPECT_EQ(RunApplication(), -1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0],
              "question We are very sorry, but the installer is corrupt. It is strongly recommended to download it "
              "again.\n\nDo you want to try to install the software anyway?");
}

// "md5" [file]: the digest on the console's lines, in file + ".md5" with a line feed, and in the text box.
TEST_F(SetupApplicationTest, TheChecksumCommandWritesTheDigestBesideTheFile) {
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
    };
    const Bytes content = ToBytes("The quick brown fox jumps over the lazy dog");
    const std::string digest = "9E107D9D372BB6826BD81D3542A419D6";  // RFC 1321's reference value
    for (const Case& c : {Case{{"md5", "data.bin"}, "data.bin"}, Case{{"MD5"}, "setup.dat"}}) {
        SCOPED_TRACE(c.file);
        NextCase();
        WriteProgram("prog.exe", Bytes());
        Write(c.file, content);
        NFile::SetCurrentDirectory(root);
        // What an earlier copy left on the clipboard goes: the digest is all it holds afterwards.
        NClipboard::SetData(NClipboard::TextFormat, NString::WidenToUTF16Data(NString("earlier"), true));
        SetArguments(c.arguments);
        EXPECT_EQ(RunApplication(), 0);
        EXPECT_EQ(SetupApplicationJoined(Log()), "text Resulting MD5 hash is|" + digest);
        EXPECT_EQ(ReadText(In(std::string(c.file) + ".md5")), digest + "\n");
        // The digest file is what the integrity check reads.
        // The 8-bit text "earlier" was under is gone; a system that makes 8-bit text from the Unicode text
        // offers the digest there instead.
        NDataBlockHolder earlier;
        bool hasEightBitText = true;
        try {
            NClipboard::GetData(NClipboard::TextFormat, earlier);
        } catch (const NException&) {
            hasEightBitText = false;
        }
        if (hasEightBitText) {
            ASSERT_NE(earlier.Get(), nullptr);
            const std::string text(reinterpret_cast<const char*>(earlier->data), size_t(earlier->size));
            EXPECT_EQ(text.find("earlier"), std::string::npos) << text;
            EXPECT_NE(text.find(digest), std::string::npos) << text;
        }
        EXPECT_EQ(Utf8(NClipboard::GetText()), digest);
    }
}

TEST_F(SetupApplicationTest, TheChecksumCommandOnAMissingFileShowsTheErrorAndWritesNothing) {
    WriteProgram("prog.exe", Bytes());
    NFile::SetCurrentDirectory(root);
    SetArguments({"md5", "absent.bin"});
    EXPECT_EQ(RunApplication(), 0);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].rfind("error ", 0), 0u);
    EXPECT_NE(Log()[0].find("absent.bin"), std::string::npos) << Log()[0];
    EXPECT_FALSE(NFile::Exists(In("absent.bin.md5")));
}

// A locked target is tried again after each wait, until it can be written or the attempts are used up.
TEST_F(SetupApplicationTest, TheSelfReplacementWaitsForALockedTarget) {
    struct Case {
        int32_t freeAfterWaits;
        int32_t waits;
        bool replaced;
    };
    for (const Case& c : {Case{3, 3, true}, Case{-1, NSetupApplication::MaxReplaceAttempts - 1, false}}) {
        SCOPED_TRACE(c.freeAfterWaits);
        NextCase();
        WriteProgram("prog.exe", Bytes());
        Write("setup.state", ToBytes("<state/>"));
        // A folder in the target's place cannot be replaced by a file.
        NFile::CreatePath(In("setup.exe"));
        TestAnswers().freeAfterWaits = c.freeAfterWaits;
        TestAnswers().lockedTarget = Utf8(In("setup.exe"));
        SetArguments({"updatesetup"});
        EXPECT_EQ(RunApplication(), 0);
        EXPECT_EQ(TestAnswers().waits, c.waits);
        EXPECT_EQ(SetupApplicationJoined(Log()), "wait 1000");
        EXPECT_EQ(NFile::Exists(In("setup.exe")) && !NFile::IsDirectory(In("setup.exe")), c.replaced);
        EXPECT_FALSE(NFile::Exists(In("setup.exe.new~")));  // the copy written beside it is gone either way
        if (c.replaced) {
            EXPECT_EQ(ReadText(In("setup.exe")), ReadText(app->path));
        }
    }
}

// The installed program started with "updatesetup" would copy itself onto itself: nothing is done.
TEST_F(SetupApplicationTest, TheInstalledProgramNeverReplacesItself) {
    WriteProgram("setup.exe", Bytes());
    Write("setup.state", ToBytes("<state/>"));
    SetArguments({"updatesetup"});
    EXPECT_EQ(RunApplication(), 0);
    EXPECT_TRUE(Log().empty()) << SetupApplicationJoined(Log());
    EXPECT_EQ(ReadText(In("setup.exe")), NLargeResourceLibraryTestSupport::ToText(program));
}

// After the wizard the update manager runs in the installation's folder when the definition has an update
// address, the user left <executeupdate enabled> not 0 (the success page's box writes it) and the wizard
// installed something.
TEST_F(SetupApplicationTest, TheWizardRoadStartsTheUpdateManagerWhenAsked) {
    struct Case {
        const char* name;
        bool updateAddress;
        const char* enabled;  // written by the step; null: the element removed, so the default counts
        bool installed;
        bool updateManager;
    };
    const std::vector<Case> cases = {
        {"ticked", true, "1", true, true},
        {"default", true, nullptr, true, true},
        {"unticked", true, "0", true, false},
        {"not a number", true, "yes", true, false},
        {"nothing installed", true, "1", false, false},
        {"no update address", false, "1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        WriteProgram("prog.exe",
                     LibraryOf(WizardDefinition(c.updateAddress ? " updateaddress=\"http://updates.invalid\"" : "")));
        NFile::CreatePath(In("installed"));
        SetArguments({"x"});
        EXPECT_EQ(RunApplication([&](NSetupWindow& wizard) {
                      NXMLItem* root = wizard.GetDefinitionRoot();
                      if (c.enabled == nullptr) {
                          for (int32_t i = root->SubItemCount() - 1; i >= 0; --i)
                              if (root->SubItem(i)->name == NString("executeupdate")) root->RemoveSubItem(i, false);
                      } else {
                          root->GetOrAddSubItem(NString("executeupdate"))
                              ->SetAttribute(NString("enabled"), NString(c.enabled));
                      }
                      if (c.installed) wizard.installedSetupProgram = In("installed/setup.exe");
                  }),
                  0);
        std::string expected = "wizard";
        if (c.updateManager) expected += "\nupdate-manager " + Utf8(NFile::MakeAbsolutePath(In("installed")));
        EXPECT_EQ(SetupApplicationJoined(Log()), expected);
    }
}

}  // namespace

namespace {

class SetupProgramTest : public NSetupApplicationTestSupport::ApplicationTest {};

// The program's body makes the module, hands it the arguments, runs it and destroys it again; a failure
// other than NException out of the run gives -1.
TEST_F(SetupProgramTest, RunsTheApplicationAsTheProgramsModule) {
    Write("data.bin", ToBytes("abc"));
    NStringList arguments;
    arguments.Add(NString("md5"));
    arguments.Add(In("data.bin"));
    EXPECT_EQ(RunSetupProgram(arguments), 0);
    EXPECT_EQ(ReadText(In("data.bin.md5")), "900150983CD24FB0D6963F7D28E17F72\n");  // RFC 1321
    EXPECT_EQ(GetModule(), nullptr);

    SetupApplicationHooks().showText = [](const NString&, const NString&) { throw std::runtime_error("boom"); };
    EXPECT_EQ(RunSetupProgram(arguments), -1);
    EXPECT_EQ(GetModule(), nullptr);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back(), "fatal Fatal exception occured. Please contact the developer.");
}

// Without a GUI root the default error box hands the text to the program's last word (the system's box).
TEST(SetupApplicationHooks, AnErrorWithoutAGuiGoesToTheProgramsLastWord) {
    ASSERT_EQ(NWindows::Root(), nullptr);
    const NSetupApplicationHooks saved = SetupApplicationHooks();
    static std::string shown;
    shown.clear();
    SetupApplicationHooks().showFatal = [](const NString& text) { shown = NStringTestSupport::Utf8(text); };
    SetupApplicationHooks().showError(NString("The installer is corrupt, please download it again."));
    SetupApplicationHooks() = saved;
    EXPECT_EQ(shown, "The installer is corrupt, please download it again.");
}

}  // namespace

namespace {

// An update manager that cannot reach its server, after the wizard installed.
TEST_F(SetupApplicationTest, TheWizardRoadShowsTheUpdateManagersOwnFailure) {
    WriteProgram("prog.exe", LibraryOf(WizardDefinition(" updateaddress=\"http://updates.invalid\"")));
    NFile::CreatePath(In("installed"));
    SetupApplicationHooks().runUpdateManager = [](NSetupApplication&) {
        Log().push_back("update-manager");
        NThrowGeneral(NString("Could not connect to the update server."));
    };
    SetArguments({"x"});
    EXPECT_EQ(RunApplication([&](NSetupWindow& wizard) {
                  wizard.GetDefinitionRoot()
                      ->GetOrAddSubItem(NString("executeupdate"))
                      ->SetAttribute(NString("enabled"), NString("1"));
                  wizard.installedSetupProgram = In("installed/setup.exe");
              }),
              0);
    // Its message, and no downloader for an installer that worked.
    EXPECT_EQ(SetupApplicationJoined(Log()), "wizard\nupdate-manager\nerror Could not connect to the update server.");
}

}  // namespace

namespace {

// Once the library has opened, no failure of the wizard's road reaches the downloader: the wizard's own
// failure shows its message, and a failure of the update manager other than the library's leaves the run for
// the program's fatal-exception box (whose exit code is -1), never passed as success.
TEST_F(SetupApplicationTest, TheWizardRoadsFailuresAreShownAndStartNoDownloader) {
    const struct {
        const char* name;
        std::string definition;
        const char* log;
        bool passedOn;
    } cases[] = {
        {"a wizard that cannot be built", "<install><onstart><info title=\"Hello\"/></onstart></install>",
         "error Could not find required attribute (name).", false},
        {"an update manager failing otherwise", WizardDefinition(" updateaddress=\"http://updates.invalid\""),
         "wizard\nupdate-manager", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log().clear();
        WriteProgram("prog.exe", LibraryOf(c.definition));
        NFile::CreatePath(In("installed"));
        SetupApplicationHooks().runUpdateManager = [](NSetupApplication&) {
            Log().push_back("update-manager");
            throw std::runtime_error("crash");
        };
        SetArguments({"x"});
        const auto run = [&] {
            return RunApplication([&](NSetupWindow& wizard) {
                wizard.GetDefinitionRoot()
                    ->GetOrAddSubItem(NString("executeupdate"))
                    ->SetAttribute(NString("enabled"), NString("1"));
                wizard.installedSetupProgram = In("installed/setup.exe");
            });
        };
        if (c.passedOn)
            EXPECT_THROW(run(), std::runtime_error);
        else
            EXPECT_EQ(run(), 0);
        EXPECT_EQ(SetupApplicationJoined(Log()), c.log);
    }
}

}  // namespace
