#pragma once
// Helpers of the processing page's tests: a setup program file with its payload written into the test's
// folder and opened the way the setup program opens itself, the wizard built with the real processing page,
// and the wizard run modally under a script once it is built. Test code only.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/values/NProgressBar.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/pages/NSetupPagesTestSupport.h"
#include "setup/payload/NLargeResourceLibraryTestSupport.h"
#include "setup/payload/NSizeStream.h"
#include "setup/wizard/NSetupWizardTestSupport.h"

namespace NProcessingSetupPageTestSupport {

using NStringTestSupport::Utf8;

// The bytes that stand for the setup program in front of its payload.
inline const std::string& ProgramBytes() {
    static const std::string program = "MZ-program-of-the-test";
    return program;
}

// One stored entry: the token "@name@" in a definition becomes its "filestart"/"filesize" pair.
struct Stored {
    std::string name;
    std::string content;
};

class ProcessingTest : public NSetupWizardTestSupport::WizardTest {
protected:
    ProcessingTest() : saved_(SetupWindowParts()) {
        SetupWindowParts() = NSetupWindowParts();
        InstallProcessingSetupPage(SetupWindowParts());
    }
    ~ProcessingTest() override { SetupWindowParts() = saved_; }
    // The program file is closed before the folder goes: Windows deletes no open file.
    void TearDown() override {
        window.reset();  // before the payload it reads from
        library.reset();
        payload.reset();
        WizardTest::TearDown();
    }

    // Writes "setup-program.exe" (the program bytes, then a library of the entries with definition as its
    // index, entries packed with bzip2) into the folder and opens its payload as the wizard's library.
    void Program(std::string definition, const std::vector<Stored>& entries,
                 const std::string& program = ProgramBytes()) {
        namespace Payload = NLargeResourceLibraryTestSupport;
        Payload::Bytes stored;
        for (const Stored& entry : entries) {
            const std::string token = "@" + entry.name + "@";
            const std::string pair = "filestart=\"" + std::to_string(stored.size()) + "\" filesize=\"" +
                                     std::to_string(entry.content.size()) + "\"";
            for (size_t at = definition.find(token); at != std::string::npos; at = definition.find(token))
                definition.replace(at, token.size(), pair);
            const Payload::Bytes packed =
                Payload::PackAs(Payload::ToBytes(entry.content), 7, NLargeResourceLibrary::FlagEntriesPacked);
            stored.insert(stored.end(), packed.begin(), packed.end());
        }
        const Payload::Bytes library =
            Payload::WithIndex(std::move(stored), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + definition, 7);
        programPath = At("setup-program.exe");
        Payload::WriteBytesToFile(programPath, Payload::WithPayload(Payload::ToBytes(program), library));
        payload = std::make_unique<NSfx>(programPath);
        this->library = std::make_unique<NLargeResourceLibrary>();
        this->library->Open(*payload);
    }

    // A path in the test's folder; as text with '"' around it removed, for definitions.
    NString At(const std::string& relative) const { return CombinePaths(root, NSetupPagesTestSupport::Text(relative)); }
    std::string Folder(const std::string& relative) const { return Utf8(At(relative)); }

    // Builds the wizard (its first page is entered), then runs it modally while steps run.
    void Build() { window = std::make_unique<NSetupWindow>(library.get()); }
    int32_t RunBuilt(std::vector<std::function<void()>> steps) {
        for (std::function<void()>& step : steps)
            step = [this, step] {
                NGuiTestSupport::WakeOnExit wake{system};
                step();
            };
        NGuiTestSupport::Script<NWindowSystemOffscreen> script(system, std::move(steps));
        return window->ShowModal(nullptr);
    }

    NProcessingSetupPage* Processing() const { return dynamic_cast<NProcessingSetupPage*>(Page("processing")); }
    // A step that waits until the install thread has ended; its end reaches the page once the step is over.
    std::function<void()> AwaitInstallation() {
        return [this] { EXPECT_TRUE(Processing()->installThread.WaitFor(-1)); };
    }
    // The text a control shows.
    static std::string Shown(NControl* control) {
        auto* content = dynamic_cast<NControlContent*>(control);
        return content != nullptr ? Utf8(content->GetContent()->GetText()) : std::string("(no content control)");
    }

    NString programPath;
    std::unique_ptr<NSfx> payload;

private:
    NSetupWindowParts saved_;
};

}  // namespace NProcessingSetupPageTestSupport
