#pragma once
// Test helpers for the setup program's start-up: a fixture with a GUI session, a folder of its own, the
// wizard's test pages, a program file (with or without payload) in the folder, and the application's hooks
// replaced by recorders for one test. The current directory is put back after each test. Test code only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "setup/app/NSetupApplication.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "setup/wizard/NSetupWizardTestSupport.h"
#include "streams/NStdFileStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/xml/NXMLItem.h"

namespace NSetupApplicationTestSupport {

using NLargeResourceLibraryTestSupport::Bytes;
using NLargeResourceLibraryTestSupport::ToBytes;
using NStringTestSupport::Utf8;

// What the hooks were asked, in order: "update-manager <cwd>", "package <item name> <cwd>", "uninstaller",
// "downloader <stream position>", "error <text>", "question <text>", "text <info>|<text>", "wait <ms>",
// "wizard".
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

struct Answers {
    bool question = true;          // the answer to AskQuestion
    bool packageInstalled = true;  // what the package installer reports
    int32_t freeAfterWaits = -1;   // the wait that makes the locked target writable again (-1: never)
    std::string lockedTarget;      // a folder standing in the target's place, removed by that wait
    int32_t waits = 0;
};
inline Answers& TestAnswers() {
    static Answers answers;
    return answers;
}

inline std::string CurrentFolder() { return Utf8(NFile::GetCurrentDirectory()); }

// The application's hooks replaced by recorders; the GUI start-up keeps the session's root.
class RecordingHooks {
public:
    RecordingHooks() : saved_(SetupApplicationHooks()) {
        Log().clear();
        TestAnswers() = Answers();
        NSetupApplicationHooks& hooks = SetupApplicationHooks();
        hooks.runUpdateManager = [](NSetupApplication&) { Log().push_back("update-manager " + CurrentFolder()); };
        hooks.showPackageInstaller = [](NXMLItem& item, NStream&) {
            Log().push_back("package " + Utf8(item.GetAttributeOrDefault(NString("name"), NString())) + " " +
                            CurrentFolder());
            return TestAnswers().packageInstalled;
        };
        hooks.runUninstaller = [](NSetupApplication&) { Log().push_back("uninstaller"); };
        hooks.runDownloader = [](NSetupApplication&, NStream& source) {
            Log().push_back("downloader " + std::to_string(source.GetPosition()));
        };
        hooks.showError = [](const NString& text) { Log().push_back("error " + Utf8(text)); };
        hooks.showFatal = [](const NString& text) { Log().push_back("fatal " + Utf8(text)); };
        hooks.askQuestion = [](const NString& text) {
            Log().push_back("question " + Utf8(text));
            return TestAnswers().question;
        };
        hooks.showText = [](const NString& info, const NString& text) {
            Log().push_back("text " + Utf8(info) + "|" + Utf8(text));
        };
        hooks.wait = [](int32_t milliseconds) {
            Answers& answers = TestAnswers();
            if (++answers.waits == 1) Log().push_back("wait " + std::to_string(milliseconds));
            if (answers.waits == answers.freeAfterWaits)
                NFile::DeleteDirectory(NString::CopyText(answers.lockedTarget.c_str()));
        };
        hooks.startGui = [](NSetupApplication&) {};
    }
    ~RecordingHooks() { SetupApplicationHooks() = saved_; }
    // The hooks in place before the recorders (the program's own windows).
    const NSetupApplicationHooks& Saved() const noexcept { return saved_; }
    RecordingHooks(const RecordingHooks&) = delete;
    RecordingHooks& operator=(const RecordingHooks&) = delete;

private:
    NSetupApplicationHooks saved_;
};

inline std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

inline std::string Md5Text(const Bytes& bytes) {
    return Utf8(NMD5Stream::HashData(bytes.data(), static_cast<int32_t>(bytes.size())));
}

inline std::string ReadText(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    const Bytes bytes = NLargeResourceLibraryTestSupport::ReadAll(file, 4096);
    return NLargeResourceLibraryTestSupport::ToText(bytes);
}

// A wizard definition whose pages need nothing from other components.
inline std::string WizardDefinition(const std::string& rootAttributes = "", const std::string& body = "") {
    return "<install name=\"Prod\"" + rootAttributes + "><onstart><info title=\"Hello\"/></onstart>" + body +
           "<onsuccess><info title=\"Done\"/></onsuccess><onabort><info title=\"Aborted\"/></onabort>"
           "<onerror><info title=\"Failed\"/></onerror></install>";
}

// A library holding the definition (plain, nothing stored).
inline Bytes LibraryOf(const std::string& definition) {
    return NLargeResourceLibraryTestSupport::WithIndex(Bytes(), definition, 0);
}

// The helpers above are members too, so that test files reach them without a using-directive (which would
// reach every later file of a unity batch).
class ApplicationTest : public NSetupWizardTestSupport::WizardTest {
protected:
    using Bytes = NSetupApplicationTestSupport::Bytes;
    static std::string Utf8(const NString& text) { return NStringTestSupport::Utf8(text); }
    static std::vector<std::string>& Log() { return NSetupApplicationTestSupport::Log(); }
    static Answers& TestAnswers() { return NSetupApplicationTestSupport::TestAnswers(); }
    static Bytes ToBytes(const std::string& text) { return NLargeResourceLibraryTestSupport::ToBytes(text); }
    static std::string LowerCase(const std::string& text) { return NSetupApplicationTestSupport::LowerCase(text); }
    static std::string Md5Text(const Bytes& bytes) { return NSetupApplicationTestSupport::Md5Text(bytes); }
    static std::string ReadText(const NString& path) { return NSetupApplicationTestSupport::ReadText(path); }
    static std::string WizardDefinition(const std::string& rootAttributes = "", const std::string& body = "") {
        return NSetupApplicationTestSupport::WizardDefinition(rootAttributes, body);
    }
    static Bytes LibraryOf(const std::string& definition) {
        return NSetupApplicationTestSupport::LibraryOf(definition);
    }

    void SetUp() override {
        WizardTest::SetUp();
        savedDirectory_ = NFile::GetCurrentDirectory();
        Log().clear();
        TestAnswers() = Answers();
        app = std::make_unique<NSetupApplication>();
    }
    void TearDown() override {
        app.reset();
        NFile::SetCurrentDirectory(savedDirectory_);
        WizardTest::TearDown();
    }
    // A fresh folder, application and record, for the next case of a table.
    void NextCase() {
        TearDown();
        SetUp();
    }

    NString In(const std::string& name) const { return CombinePaths(root, NString::CopyText(name.c_str())); }
    void Write(const std::string& name, const Bytes& bytes) {
        NLargeResourceLibraryTestSupport::WriteBytesToFile(In(name), bytes);
    }
    // The program file: its own bytes, and the payload when there is one.
    void WriteProgram(const std::string& name, const Bytes& payload) {
        Write(name, payload.empty() ? program : NLargeResourceLibraryTestSupport::WithPayload(program, payload));
        app->path = In(name);
    }
    void SetArguments(const std::vector<std::string>& arguments) {
        app->arguments = NStringList();
        for (const std::string& a : arguments) app->arguments.Add(NString::CopyText(a.c_str()));
    }

    // Runs the application while a step logs a shown wizard, does what the test asks of it (the user's
    // choices, the install thread's marks) and then lets it end.
    int32_t RunApplication(std::function<void(NSetupWindow&)> onWizard = nullptr) {
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(
            system, {[this, onWizard] {
                NGuiTestSupport::WakeOnExit wake{system};
                for (NControl* w : session.Root().topLevelWindows)
                    if (auto* wizard = dynamic_cast<NSetupWindow*>(w)) {
                        Log().push_back("wizard");
                        if (onWizard) onWizard(*wizard);
                    }
            }});
        return app->Run();
    }

    NSetupWizardTestSupport::TestParts parts;
    RecordingHooks hooks;
    std::unique_ptr<NSetupApplication> app;
    const Bytes program = ToBytes("MZ program bytes");

private:
    NString savedDirectory_;
};

}  // namespace NSetupApplicationTestSupport
